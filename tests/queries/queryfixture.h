#pragma once
#include "queries/documentkinds.h"

#include "common/sql.h"

#include <QSqlDatabase>

// Documents of any of the five query members written straight into their tables.
namespace querytest {

struct Line {
    QString bm;
    double sl;
    double je;
};

// The header column of the member's warehouse criterion (the lines of the stocktake carry it too).
inline QString warehouseColumn(queries::Member m) {
    for (const queries::Criterion& c : queries::headerQuery(m).criteria)
        if (c.box == QLatin1String(m == queries::Member::Stocktake ? "CheckBox2" : "CheckBox4"))
            return c.column;
    return {};
}

// A document with its lines and, for the kinds with an audit state, its queue row. The stocktake's counted
// amount is twice the book amount.
inline void addDocument(const QSqlDatabase& db, queries::Member m, const QString& number, const QString& date,
                        const QString& state, const QString& warehouse, const QList<Line>& lines) {
    const queries::HeaderQuery& h = queries::headerQuery(m);
    const bool stocktake = m == queries::Member::Stocktake;
    double sl = 0, je = 0;
    for (const Line& l : lines) {
        QVariantMap row{{h.key, number}, {h.dateColumn, date}, {"bm", l.bm},
                        {"sl", l.sl},    {"je", l.je},         {warehouseColumn(m), warehouse}};
        if (stocktake) {
            row.insert("sjje", 2 * l.je);
            row.insert("syje", l.je);
        } else {
            row.insert("shbz", state);
        }
        sql::insertRow(db, h.lineTable, row);
        sl += l.sl;
        je += l.je;
    }
    QVariantMap head{{h.key, number}, {h.dateColumn, date}};
    if (stocktake) {
        head.insert("je", je);
        head.insert("sjje", 2 * je);
        head.insert("syje", je);
    } else {
        head.insert("shbz", state);
        head.insert("hjsl", sl);
        head.insert("hjje", je);
        head.insert(warehouseColumn(m), warehouse);
        sql::insertRow(db, "单据审核表", {{"djbh", number}, {"shbz", state}});
    }
    sql::insertRow(db, h.table, head);
}

} // namespace querytest
