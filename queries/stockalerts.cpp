/*
 * Rebuilds and reads the work table 警戒线信息表. rebuild copies in the stock rows outside their goods'
 * limits, count and list read the table back, and status turns a count into text. The readers show
 * whatever the last rebuild left.
 */
#include "stockalerts.h"

#include "common/sql.h"

namespace queries {

void StockAlerts::rebuild(const QSqlDatabase& db, const AlertCriteria& c) {
    Condition w;
    // The columns carry the 库存信息表. prefix because bm is in both joined tables. Each piece starts
    // with " and", so it follows the fixed where guard.
    addGoodsFilter(w, c, QStringLiteral("库存信息表."));
    sql::Transaction tx(db);
    sql::run(db, QStringLiteral("delete from 警戒线信息表"));
    // With jjxx 10 and jjsx 100, sl 5 alerts and so does sl 120, but sl 50 does not. With jjsx 0,
    // sl 120 alerts only if it lies below jjxx.
    sql::run(db,
             QStringLiteral(
                 "insert into 警戒线信息表(bm,jm,xh,gg,dw,sl,jjxx,jjsx,pjdj,je,ckmc) "
                 "select 库存信息表.bm,库存信息表.jm,库存信息表.xh,库存信息表.gg,库存信息表.dw,库存信息表.sl,"
                 "货品信息表.jjxx,货品信息表.jjsx,库存信息表.pjdj,库存信息表.je,库存信息表.ckmc "
                 "from 库存信息表 join 货品信息表 on 库存信息表.bm=货品信息表.bm "
                 "where ((库存信息表.sl>货品信息表.jjsx and 货品信息表.jjsx<>0) or 库存信息表.sl<货品信息表.jjxx)") +
                 w.text + QStringLiteral(" order by 库存信息表.seq"),
             w.values);
    tx.commit();
}

qint64 StockAlerts::count(const QSqlDatabase& db) {
    return sql::scalar(db, QStringLiteral("select count(*) from 警戒线信息表")).toLongLong();
}

QString StockAlerts::status(qint64 count) {
    return QString::number(count) + QStringLiteral("条记录。");
}

sql::List StockAlerts::list() {
    sql::List list;
    list.table = QStringLiteral("警戒线信息表");
    return list;
}

QString StockAlerts::listStatement() {
    return QStringLiteral("select * from 警戒线信息表");
}

} // namespace queries
