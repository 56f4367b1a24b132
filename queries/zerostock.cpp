/*
 * Queries and upkeep for rows of 库存信息表 with quantity 0. condition builds a goods filter whose text
 * is appended after "sl=0" for the count, the list statement and the list description.
 * deleteListed removes rows by seq in chunks inside one transaction. archive copies every stock
 * row, not only zero rows, into the help database through SqliteFile.
 */
#include "zerostock.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QSqlQuery>

namespace queries {

Condition ZeroStock::condition(const ZeroCriteria& c) {
    Condition w;
    addGoodsFilter(w, c);
    return w;
}

qint64 ZeroStock::count(const QSqlDatabase& db, const Condition& w) {
    return sql::scalar(db, QStringLiteral("select count(*) from 库存信息表 where sl=0") + w.text, w.values)
        .toLongLong();
}

QString ZeroStock::listStatement(const Condition& w) {
    return QStringLiteral("select * from 库存信息表 where sl=0") + w.text + QStringLiteral(" order by seq");
}

sql::List ZeroStock::list(const Condition& w) {
    sql::List list;
    list.table = QStringLiteral("库存信息表");
    list.where = QStringLiteral("sl=0") + w.text;
    list.values = w.values;
    list.order = QStringLiteral("seq");
    return list;
}

QString ZeroStock::status(qint64 count) {
    return QString::number(count) + QStringLiteral("条记录。");
}

// For example, 1,234 seqs give three deletes of 500, 500 and 234 placeholders. An empty list runs
// no delete and returns 0. The repeated sl=0 keeps any row that received stock after it was
// listed.
int ZeroStock::deleteListed(const QSqlDatabase& db, const QList<qint64>& seqs) {
    // Chunks keep the bound values under every driver's limit; the transaction makes them one change.
    constexpr int kChunk = 500;
    int deleted = 0;
    sql::Transaction tx(db);
    for (int from = 0; from < seqs.size(); from += kChunk) {
        const QList<qint64> part = seqs.mid(from, kChunk);
        QStringList marks;
        QVariantList values;
        for (qint64 s : part) {
            marks << QStringLiteral("?");
            values << s;
        }
        deleted += sql::run(
            db, QStringLiteral("delete from 库存信息表 where sl=0 and seq in (%1)").arg(marks.join(QLatin1Char(','))),
            values);
    }
    tx.commit();
    return deleted;
}

// Any exception, including one from opening the file, gives false, and so does a failed prepare or
// insert before the commit is reached.
bool ZeroStock::archive(const QSqlDatabase& db, const QString& helpPath, const QDateTime& when) {
    try {
        SqliteFile help = SqliteFile::open(helpPath);
        const QSqlDatabase h = help.db();
        const QString stamp = dates::dateTimeText(when);
        QSqlQuery source = sql::exec(db, QStringLiteral("select bm,jm,xh,gg,dw,sl,pjdj,je,ckmc from 库存信息表"));
        sql::Transaction tx(h);
        QSqlQuery insert(h);
        if (!insert.prepare(QStringLiteral(
                "insert into 库存信息表(bm,jm,xh,gg,dw,sl,pjdj,je,ckmc,bfrq) values (?,?,?,?,?,?,?,?,?,?)")))
            return false;
        while (source.next()) {
            // The nine source columns map in order to the first nine placeholders. Columns 5 to 7
            // (sl, pjdj, je) are written as num::plainNumber text and the rest as strings. A NULL
            // is bound as a string-typed null.
            for (int i = 0; i < 9; ++i) {
                const QVariant v = source.value(i);
                const bool number = i >= 5 && i <= 7;
                if (v.isNull())
                    insert.bindValue(i, QVariant(QMetaType::fromType<QString>()));
                else
                    insert.bindValue(i, number ? num::plainNumber(v.toDouble()) : v.toString());
            }
            // The tenth placeholder, bfrq, gets the same stamp on every copied row.
            insert.bindValue(9, stamp);
            if (!insert.exec())
                return false;
        }
        tx.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace queries
