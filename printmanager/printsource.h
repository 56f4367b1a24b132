#pragma once
#include "common/currentset.h"
#include "common/sqlitefile.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <memory>
#include <optional>

namespace qxprinter {

// Where the print manager's rows come from: the system database names the current account set, whose staged rows
// (打印内容表) are copied into report1 of data/report.mdb at start and deleted from the set when the program ends.
class PrintSource {
public:
    PrintSource();
    ~PrintSource();

    // The guarded start: reads the system database, opens report.mdb and the current set, and copies the set's
    // staged rows in the order staged into report1, replacing it, in one transaction. Throws sql::Error; what was
    // opened before the failure stays open, and a failed copy leaves report1 as it was.
    void open();

    bool hasReport() const { return m_report.isOpen(); }
    bool hasSet() const { return m_set != nullptr; }
    QSqlDatabase reportDb() const; // throws sql::Error when report.mdb was not opened
    QSqlDatabase setDb() const;    // throws sql::Error when the set was not opened
    const currentset::Names& names() const { return m_names; }

    // report1 in the order written, fields "1" to "20" of every row.
    QList<QStringList> report1() const;
    // The rows open() just wrote to report1, as report1() would read them back, handed over once; afterwards, or
    // when the copy failed, report1() itself.
    QList<QStringList> takeCopied();
    // The printed columns: "1" … up to the last before the first empty caption of the first row, at most 20.
    static int printedColumns(const QList<QStringList>& rows);

    int loadedCount() const { return int(m_loaded.size()); }
    // Deletes exactly the staged rows that open() copied, in one transaction; rows staged since stay. Throws.
    void deleteLoaded();

private:
    void copyStaged();
    currentset::Names m_names;
    SqliteFile m_report;
    std::unique_ptr<currentset::Connection> m_set;
    QList<qlonglong> m_loaded; // seq of every copied row, ascending
    std::optional<QList<QStringList>> m_copied; // the rows copyStaged() wrote, until taken
};

} // namespace qxprinter
