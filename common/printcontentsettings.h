#pragma once
#include "common/printcatalogue.h"

#include <QList>
#include <QSqlDatabase>

// The printed columns of the fifteen lists, kept in the set's 打印初始表 as a caption row (key + "zw") and a
// column-name row (key + "yw"). Works on the connection it is given, so both programs use it.
class PrintContentSettings {
public:
    explicit PrintContentSettings(const QSqlDatabase& db) : m_db(db) {}

    // The boxes ticked by the list's column-name row: a box is ticked when its column name stands in one of the
    // columns "1".."20" exactly (case-sensitive); the fixed boxes are always ticked. No row: only the fixed ones.
    // Throws sql::Error.
    QList<bool> load(const printcat::PrintList& list) const;
    // Writes the ticked boxes in catalogue order into columns "1".."n" of both rows and empties the rest, in one
    // transaction; a missing row is added under its key. Throws sql::Error and leaves both rows as they were.
    void save(const printcat::PrintList& list, const QList<bool>& ticked) const;

    // The tick patterns of 默认值, 全选 and 全清 (fixed boxes stay ticked).
    static QList<bool> defaults(const printcat::PrintList& list);
    static QList<bool> all(const printcat::PrintList& list);
    static QList<bool> cleared(const printcat::PrintList& list);

    // The columns "1".."20" of the first row with the key, as text; empty when there is none. Throws sql::Error.
    static QStringList readRow(const QSqlDatabase& db, const QString& dyll);

private:
    void writeRow(const QString& dyll, const QStringList& values) const;
    QSqlDatabase m_db;
};
