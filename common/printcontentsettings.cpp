/*
 * Keeps the tick state of a print list as two rows of 打印初始表: one of captions and one of column
 * names, each filling columns "1".."20". load reads back only the column-name row and ticks each
 * box whose column name appears there. save rewrites both rows from the tick list in one
 * transaction. defaults, all and cleared build tick lists without touching the database.
 */
#include "printcontentsettings.h"

#include "common/sql.h"

#include <QSqlRecord>

namespace {
const QString kTable = QStringLiteral("打印初始表");

QString column(int i) {
    return QString::number(i);
}
} // namespace

QStringList PrintContentSettings::readRow(const QSqlDatabase& db, const QString& dyll) {
    const auto rows =
        sql::rows(db, QStringLiteral("SELECT * FROM 打印初始表 WHERE dyll=? ORDER BY seq LIMIT 1"), {dyll});
    QStringList values;
    if (rows.isEmpty())
        return values;
    for (int i = 1; i <= printcat::kMaxColumns; ++i)
        values << rows.first().value(column(i)).toString();
    return values;
}

QList<bool> PrintContentSettings::load(const printcat::PrintList& list) const {
    // Starting from cleared keeps fixed boxes ticked even when the stored row leaves them out or
    // does not exist.
    QList<bool> ticks = cleared(list);
    const QStringList names = readRow(m_db, list.key + QStringLiteral("yw"));
    for (qsizetype b = 0; b < list.boxes.size(); ++b)
        if (names.contains(list.boxes.at(b).column, Qt::CaseSensitive))
            ticks[b] = true;
    return ticks;
}

void PrintContentSettings::writeRow(const QString& dyll, const QStringList& values) const {
    QVariantMap row;
    for (int i = 1; i <= printcat::kMaxColumns; ++i)
        row.insert(column(i), i <= values.size() ? values.at(i - 1) : QString(QLatin1String("")));
    const QVariant seq =
        sql::scalar(m_db, QStringLiteral("SELECT seq FROM 打印初始表 WHERE dyll=? ORDER BY seq LIMIT 1"), {dyll});
    // The row is matched by its seq, the same first row readRow reads, so further rows under one
    // key stay untouched.
    if (seq.isValid()) {
        sql::updateWhere(m_db, kTable, row, {{QStringLiteral("seq"), seq}});
    } else {
        row.insert(QStringLiteral("dyll"), dyll);
        sql::insertRow(m_db, kTable, row);
    }
}

void PrintContentSettings::save(const printcat::PrintList& list, const QList<bool>& ticked) const {
    sql::Transaction t(m_db);
    writeRow(list.key + QStringLiteral("zw"), printcat::tickedCaptions(list, ticked));
    writeRow(list.key + QStringLiteral("yw"), printcat::tickedColumns(list, ticked));
    t.commit();
}

QList<bool> PrintContentSettings::defaults(const printcat::PrintList& list) {
    QList<bool> ticks;
    for (const printcat::Box& box : list.boxes)
        ticks << (box.defaultTicked || box.fixed);
    return ticks;
}

QList<bool> PrintContentSettings::all(const printcat::PrintList& list) {
    return QList<bool>(list.boxes.size(), true);
}

QList<bool> PrintContentSettings::cleared(const printcat::PrintList& list) {
    QList<bool> ticks;
    for (const printcat::Box& box : list.boxes)
        ticks << box.fixed;
    return ticks;
}
