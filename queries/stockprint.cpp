/*
 * Writes a summary's text rows to 打印内容表 in one transaction, cell c going to column c+1, unless an
 * installed runner takes the rows instead.
 */
#include "stockprint.h"

#include "common/printcatalogue.h"
#include "common/sql.h"

#include <QVariantMap>

namespace queries {

namespace {
RowsStagingRunner& runner() {
    static RowsStagingRunner r;
    return r;
}
} // namespace

void setRowsStagingRunner(RowsStagingRunner r) {
    runner() = std::move(r);
}

void stageTextRows(const QSqlDatabase& db, const QList<QStringList>& rows) {
    if (runner()) {
        runner()(rows);
        return;
    }
    sql::Transaction tx(db);
    for (const QStringList& row : rows) {
        QVariantMap values;
        for (int c = 0; c < row.size() && c < printcat::kMaxColumns; ++c)
            values.insert(QString::number(c + 1), row.at(c));
        // An empty row still gets a record, with column "1" empty, so every input row yields
        // exactly one record.
        if (values.isEmpty())
            values.insert(QStringLiteral("1"), QString());
        sql::insertRow(db, QStringLiteral("打印内容表"), values);
    }
    tx.commit();
}

} // namespace queries
