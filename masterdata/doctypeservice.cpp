/*
 * Reads and writes one of the two document-type tables, chosen by the Table value given at
 * construction. Every table and column name in the statements comes from tableName and nameColumn.
 * The user's values travel as bound parameters through the sql helpers.
 */
#include "doctypeservice.h"

#include "common/sql.h"

QString DocTypeService::tableName(Table table) {
    return table == Table::GoodsIn ? QStringLiteral("入库单据类型表") : QStringLiteral("出库单据类型表");
}

QString DocTypeService::nameColumn(Table table) {
    return table == Table::GoodsIn ? QStringLiteral("rkdj") : QStringLiteral("ckdj");
}

QList<DocTypeService::Row> DocTypeService::rows() const {
    // Both names come from the fixed pair above, never from input.
    const QString statement =
        QStringLiteral("select seq, %1, sm from %2 order by seq").arg(nameColumn(m_table), tableName(m_table));
    QList<Row> out;
    for (const QSqlRecord& r : sql::rows(m_db, statement))
        out << Row{r.value(0), r.value(1).toString(), r.value(2).toString()};
    return out;
}

QStringList DocTypeService::names() const {
    QStringList out;
    for (const Row& r : rows())
        out << r.name;
    return out;
}

void DocTypeService::add(const QString& name, const QString& sm) {
    // No duplicate check is made, so the same name can be added twice.
    sql::insertRow(m_db, tableName(m_table), {{nameColumn(m_table), name}, {"sm", sm}});
}

int DocTypeService::modify(const QVariant& id, const QString& name, const QString& sm) {
    return sql::updateWhere(m_db, tableName(m_table), {{nameColumn(m_table), name}, {"sm", sm}}, {{"seq", id}});
}

int DocTypeService::remove(const QString& name) {
    // Rows are matched by name, so every type sharing that name is deleted in the same call.
    const QString statement = QStringLiteral("delete from %1 where %2=?").arg(tableName(m_table), nameColumn(m_table));
    return sql::run(m_db, statement, {name});
}
