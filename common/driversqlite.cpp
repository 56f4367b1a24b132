#include "binding.h"
#include "dates.h"
#include "driver.h"
#include "statements.h"
#include "writecounts.h"

#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <utility>

namespace sql {

namespace {

// Rows of more than this part of the table's dates are read in file order.
constexpr double kIndexedPart = 0.2;

class SqliteDriver final : public Driver {
public:
    bool writersSideBySide() const override { return false; }
    QString lockRead() const override { return {}; }
    void lockStockWriters(const QSqlDatabase&) const override {}
    bool othersWait(const QSqlDatabase&) const override { return true; }
    bool statementsLocal() const override { return true; }
    QString textParameter() const override { return QStringLiteral("?"); }
    QString rowKey(const QString&) const override { return QStringLiteral("rowid"); }
    // The pager's data version, as the file was when last read (a commit of this connection or, found as the file
    // is next read, of another moves it): no statement, no lock taken again.
    QString changeMark(const QSqlDatabase& db) const override {
        unsigned version = 0;
        if (sqlite3* h = binding::sqliteOf(db);
            !h || sqlite3_file_control(h, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
            throw Error(QStringLiteral("无法读取数据库的改动标记"));
        return QString::number(version);
    }

    bool changeMarkFree() const override { return true; }
    // The tables' counts, with the count of commits found uncounted and, where the last commit to the file was not
    // counted, the file's change counter: read in one read, the header while the read holds the file.
    QString tablesMark(const QSqlDatabase& db, const QStringList& tables) const override {
        QVariantList names{writecounts::kCountedCommit, writecounts::kUncountedCommits};
        for (const QString& t : tables)
            names << t;
        sqlite3* h = binding::sqliteOf(db);
        std::optional<quint32> counter;
        bool first = true;
        qint64 countedAt = -1;
        QString mark;
        int counted = 0;
        Statement(db, QStringLiteral("SELECT bm, cs FROM %1 WHERE bm IN (%2) ORDER BY bm")
                          .arg(kChangeCounts, valuesRows(int(names.size()), QStringLiteral("?"))))
            .each(
                [&](const Row& r) {
                    if (std::exchange(first, false))
                        counter = writecounts::fileCounter(h);
                    ++counted;
                    const QString name = r.text(0);
                    if (name == writecounts::kCountedCommit)
                        countedAt = r.isNull(1) ? -1 : r.integer(1);
                    else
                        mark += name + QLatin1Char(':') + QString::number(r.integer(1)) + QLatin1Char(';');
                },
                names);
        if (counted != int(names.size()) || !counter)
            return {};
        if (countedAt != qint64(*counter))
            mark += QStringLiteral("#%1").arg(*counter); // the last commit went uncounted
        return mark;
    }
    bool countsChanges(const QSqlDatabase& db) const override {
        return scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                      {kChangeCounts})
                   .toInt() > 0;
    }

    QString rowsTable(const QList<ValuesColumn>& columns, const QString& alias, QVariantList& values) const override {
        QStringList names{QStringLiteral("i")};
        for (const ValuesColumn& c : columns)
            names << c.name;
        const int count = columns.isEmpty() ? 0 : int(columns.first().values.size());
        values.reserve(values.size() + count * names.size());
        for (int r = 0; r < count; ++r) {
            values << r;
            for (const ValuesColumn& c : columns)
                values << c.values.at(r);
        }
        const QString row = QLatin1Char('(') +
                            QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                            QLatin1Char(')');
        return QStringLiteral("(WITH %1(%2) AS (VALUES %3) SELECT * FROM %1) AS %1")
            .arg(alias, names.join(QStringLiteral(", ")), valuesRows(count, row));
    }

    QString summedRows(const QString& keys, int, const QStringList& sums, const QString& from) const override {
        return QStringLiteral("select ") + keys + QLatin1Char(',') + sums.join(QLatin1Char(',')) + from;
    }

    QString dateTerm(const QSqlDatabase& db, const QString& table, const QString& column, const QDate& from,
                     const QDate& to) const override {
        // Two single-ended reads of the date index.
        const std::optional<QDate> first =
            dates::parseShortDate(scalar(db, QStringLiteral("select min(%1) from %2").arg(column, table)).toString());
        const std::optional<QDate> last =
            dates::parseShortDate(scalar(db, QStringLiteral("select max(%1) from %2").arg(column, table)).toString());
        if (!first || !last)
            return column;
        const QDate start = std::max(from, *first);
        const QDate end = to.isValid() ? std::min(to, *last) : *last;
        if (start > end)
            return column;
        const double part = double(start.daysTo(end) + 1) / double(first->daysTo(*last) + 1);
        // "+column" keeps the index out.
        return part > kIndexedPart ? QStringLiteral("+") + column : column;
    }

    bool namesTransactions() const override { return false; }
    TransactionName currentTransaction(const QSqlDatabase&) const override { return {}; }
    ServerIdentity identity(const QSqlDatabase&) const override { return {}; }
    TransactionOutcome outcome(const QSqlDatabase&, qint64) const override { return TransactionOutcome::Unknown; }
};

} // namespace

const Driver& sqliteDriver() {
    static const SqliteDriver driver;
    return driver;
}

} // namespace sql
