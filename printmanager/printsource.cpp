/*
 * Reads the current account set's names from the system database, then holds open the report
 * database and a connection to that account set; open() must run first, since reportDb() and
 * setDb() throw when unconnected. copyStaged() empties report1 and refills it from the staged
 * print table in one transaction, keeping each row's seq and its texts. takeCopied() hands those
 * texts out once and afterwards falls back to reading report1. deleteLoaded() later removes
 * exactly the staged rows that were copied.
 */
#include "printsource.h"

#include "common/paths.h"
#include "common/sql.h"

#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace qxprinter {
namespace {

// The staged and report tables share twenty text columns, named by the numbers 1 to 20.
constexpr int kFields = 20;

// Gives "\"1\", \"2\", …, \"20\""; the quotes are needed because the column names are numbers.
QString fieldList() {
    QStringList names;
    for (int i = 1; i <= kFields; ++i)
        names << QStringLiteral("\"%1\"").arg(i);
    return names.join(QStringLiteral(", "));
}

} // namespace

PrintSource::PrintSource() = default;
PrintSource::~PrintSource() = default;

void PrintSource::open() {
    {
        // The system database is closed again at the end of this block, once the names are read.
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        m_names = currentset::read(system.db());
    }
    m_report = SqliteFile::open(paths::reportDatabase());
    m_set = std::make_unique<currentset::Connection>(m_names);
    copyStaged();
}

QSqlDatabase PrintSource::reportDb() const {
    if (!m_report.isOpen())
        throw sql::Error(QStringLiteral("report.mdb 没有连接"));
    return m_report.db();
}

QSqlDatabase PrintSource::setDb() const {
    if (!m_set)
        throw sql::Error(QStringLiteral("当前帐套没有连接"));
    return m_set->db();
}

void PrintSource::copyStaged() {
    // Cleared first, so that if the copy throws, takeCopied() reads report1 rather than stale
    // rows.
    m_copied.reset();
    QList<qlonglong> seqs;
    QList<QStringList> rows;
    const QSqlDatabase report = reportDb();
    sql::Transaction tx(report);
    sql::run(report, QStringLiteral("DELETE FROM report1"));
    QStringList marks(kFields, QStringLiteral("?"));
    sql::Statement insert(report,
                          QStringLiteral("INSERT INTO report1 (%1) VALUES (%2)").arg(fieldList(), marks.join(',')));
    // One pass: each staged row is written as the UTF-8 it is stored in while it is read, and kept for the grid.
    sql::Statement read(setDb(), QStringLiteral("SELECT seq, %1 FROM 打印内容表 ORDER BY seq").arg(fieldList()));
    read.each([&](const sql::Row& r) {
        seqs << r.integer(0);
        QStringList row;
        row.reserve(kFields);
        for (int i = 1; i <= kFields; ++i) {
            const QByteArrayView v = r.utf8(i);
            insert.add(QByteArray::fromRawData(v.data(), v.size())); // valid until the read moves on
            // A null field stays a null string in the grid rows; any other field is decoded from
            // its UTF-8.
            row << (v.isNull() ? QString() : QString::fromUtf8(v));
        }
        insert.run();
        rows << std::move(row);
    });
    // The delete and all the inserts are committed together.
    tx.commit();
    // The keys and rows are stored only after the commit succeeds.
    m_loaded = std::move(seqs);
    m_copied = std::move(rows);
}

QList<QStringList> PrintSource::takeCopied() {
    if (!m_copied)
        return report1();
    // Leaves the copy empty, so a second call reads report1 instead.
    return *std::exchange(m_copied, std::nullopt);
}

QList<QStringList> PrintSource::report1() const {
    QList<QStringList> out;
    sql::Statement read(reportDb(), QStringLiteral("SELECT %1 FROM report1 ORDER BY seq").arg(fieldList()));
    read.each([&](const sql::Row& r) {
        QStringList row;
        row.reserve(kFields);
        for (int i = 0; i < kFields; ++i)
            row << r.text(i);
        out << row;
    });
    return out;
}

int PrintSource::printedColumns(const QList<QStringList>& rows) {
    if (rows.isEmpty())
        return 0;
    int n = 0;
    // Counts the leading non-empty fields of the first row only, e.g. "a", "b", "", "d" gives 2;
    // no rows gives 0.
    while (n < kFields && n < rows.first().size() && !rows.first().at(n).isEmpty())
        ++n;
    return n;
}

void PrintSource::deleteLoaded() {
    if (m_loaded.isEmpty())
        return;
    const QSqlDatabase set = setDb();
    sql::Transaction tx(set);
    // The loaded keys as runs of consecutive numbers: one statement per run, whatever the count.
    sql::Statement remove(set, QStringLiteral("DELETE FROM 打印内容表 WHERE seq BETWEEN ? AND ?"));
    // Relies on the ascending keys from the ordered read: seqs 3, 4, 5, 9 give BETWEEN 3 AND 5,
    // then BETWEEN 9 AND 9.
    for (int i = 0; i < m_loaded.size();) {
        int j = i;
        while (j + 1 < m_loaded.size() && m_loaded[j + 1] == m_loaded[j] + 1)
            ++j;
        remove.run(m_loaded[i], m_loaded[j]);
        i = j + 1;
    }
    tx.commit();
    // Cleared so that a second call deletes nothing.
    m_loaded.clear();
}

} // namespace qxprinter
