#include "recordquery.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"

#include <QSqlQuery>

namespace queries {

const RecordDescriptor& RecordQuery::initialStock() {
    static const RecordDescriptor d{
        QStringLiteral("csrk"),
        QStringLiteral("ADOcsrkcx"),
        {{"bm", "货品编码", 64},
         {"jm", "货品简名", 64},
         {"dw", "单位", 30},
         {"xh", "型号", 64},
         {"gg", "规格", 64},
         {"ckmc", "仓库名称", 64},
         {"sl", "数量", 50},
         {"pjdj", "平均单价", 64},
         {"je", "金额", 84}},
        {{"货品编码", "bm"},
         {"货品简名", "jm"},
         {"型号", "xh"},
         {"规格", "gg"},
         {"单位", "dw"},
         {"数量", "sl"},
         {"平均单价", "pjdj"},
         {"金额", "je"},
         {"仓库名称", "ckmc"}},
        {QStringLiteral("je")},
        true,
        false,
        QStringLiteral("初始入库查询-选择货品"),
        QStringLiteral("recsrkcx"),
    };
    return d;
}

const RecordDescriptor& RecordQuery::priceAdjustment() {
    static const RecordDescriptor d{
        QStringLiteral("kctjb"),
        QStringLiteral("ADOkctjb"),
        {{"bm", "货品编码", 64},
         {"jm", "货品简名", 80},
         {"ckmc", "仓库名称", 80},
         {"sl", "数量", 60},
         {"pjdj", "调整后均价", 60},
         {"je", "调价差额", 60},
         {"tjje", "调前金额", 60},
         {"thje", "调后金额", 60},
         {"rdrq", "调价日期", 70}},
        {{"货品编码", "bm"},
         {"货品简名", "jm"},
         {"调前金额", "tjje"},
         {"调后金额", "thje"},
         {"成本均价", "pjdj"},
         {"数量", "sl"},
         {"调价差额", "je"},
         {"仓库名称", "ckmc"}},
        {QStringLiteral("tjje"), QStringLiteral("thje"), QStringLiteral("je")},
        false,
        true,
        QStringLiteral("库存查询-选择货品"),
        QStringLiteral("rekctjb"),
    };
    return d;
}

QString RecordQuery::sortColumn(const RecordDescriptor& d, const QString& caption) {
    for (const SortEntry& e : d.sort)
        if (e.caption == caption)
            return e.column;
    return {};
}

Condition RecordQuery::condition(const RecordDescriptor& d, const RecordCriteria& c, bool refresh) {
    Condition w;
    if (refresh && !d.dateCriterion)
        return w;
    w.text = QStringLiteral(" where bm<>'000000000'");
    if (!refresh) {
        w.addEqual(QStringLiteral("bm"), c.code.ticked, c.code.text);
        w.addEqual(QStringLiteral("ckmc"), c.warehouse.ticked, c.warehouse.text);
        if (d.unitCriterion)
            w.addEqual(QStringLiteral("dw"), c.unit.ticked, c.unit.text);
    }
    if (d.dateCriterion && c.dateTicked)
        w.add(QStringLiteral("and rdrq>=? and rdrq<=?"), {dates::shortDate(c.from), dates::shortDate(c.to)});
    return w;
}

RecordTotals RecordQuery::count(const QSqlDatabase& db, const RecordDescriptor& d, const Condition& w) {
    QString statement = QStringLiteral("select count(*)");
    for (const QString& s : d.sums)
        statement += QStringLiteral(",sum(%1)").arg(s);
    statement += QStringLiteral(" from ") + d.table + w.text;
    QSqlQuery q = sql::exec(db, statement, w.values);
    RecordTotals t;
    if (q.next()) {
        t.count = q.value(0).toLongLong();
        for (int i = 0; i < d.sums.size(); ++i)
            t.sums << q.value(i + 1).toDouble();
    }
    while (t.sums.size() < d.sums.size())
        t.sums << 0;
    return t;
}

QString RecordQuery::listStatement(const RecordDescriptor& d, const Condition& w, const QString& sortColumn,
                                   bool descending) {
    QString statement = QStringLiteral("select * from ") + d.table + w.text;
    if (sortColumn.isEmpty())
        return statement + QStringLiteral(" order by seq");
    QString column = d.sort.first().column;
    for (const SortEntry& e : d.sort)
        if (e.column == sortColumn)
            column = e.column;
    return statement + QStringLiteral(" order by ") + column + (descending ? QStringLiteral(" desc") : QString()) +
           QStringLiteral(", seq");
}

QString RecordQuery::status(const RecordDescriptor& d, const RecordTotals& t, bool refresh) {
    const QString n = QString::number(t.count) + QStringLiteral("条记录,");
    if (!d.dateCriterion)
        return n + QStringLiteral("合计总金额") + num::plainNumber(t.sums.value(0)) + QStringLiteral("元");
    return n + QStringLiteral("合计调价前总金额") + num::plainNumber(t.sums.value(0)) +
           QStringLiteral("元,合计调价后总金额") + num::plainNumber(t.sums.value(1)) +
           (refresh ? QStringLiteral("元,合计总调价总差额") : QStringLiteral("元,合计调价总差额")) +
           num::plainNumber(t.sums.value(2)) + QStringLiteral("元");
}

} // namespace queries
