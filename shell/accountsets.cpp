/*
 * Works on the account-set list in the system database and on the login rows of an open set.
 * Creating a set first builds the list row, then copies a template into a pending file beside the
 * target and empties the copy's system-only tables. placeListed then writes the row and moves the
 * file into place through filecopy::PendingFile. Deleting checks the password first. For a file
 * the list owns, it claims the file, sets it aside, deletes the row and removes the file, putting
 * the file back when the row deletion throws. The login functions read users and settings and
 * write the last-login values into both databases.
 */
#include "accountsets.h"

#include "common/dates.h"
#include "common/dberror.h"
#include "common/password.h"
#include "common/paths.h"
#include "common/schema.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace accountsets {

// Columns are read by position in the SELECT order; rows come in seq order.
QList<SetRow> list(const QSqlDatabase& system) {
    QList<SetRow> out;
    for (const QSqlRecord& r : sql::rows(
             system, QStringLiteral("SELECT seq, ztbh, ztmc, bclj, kl, net, zjmc FROM 帐套信息表 ORDER BY seq"))) {
        SetRow row;
        row.seq = r.value(0).toLongLong();
        row.ztbh = r.value(1).toString();
        row.ztmc = r.value(2).toString();
        row.bclj = r.value(3).toString();
        row.kl = r.value(4).toString();
        row.net = r.value(5).toString();
        row.zjmc = r.value(6).toString();
        out << row;
    }
    return out;
}

Deleted deleteSet(const QSqlDatabase& system, const SetRow& row, const QString& typed) {
    // The typed text is trimmed and checked against the stored hash; a wrong password leaves both
    // the row and the file untouched.
    if (!password::verifyPassword(row.kl, typed.trimmed()))
        return Deleted::WrongPassword;
    const QString deleteRow = QStringLiteral("DELETE FROM 帐套信息表 WHERE seq=?");
    // The list owns the file only for a file set (net empty) whose path is neither empty nor the
    // built-in marker.
    const bool ownsFile = row.net.isEmpty() && !paths::isBuiltinMarker(row.bclj) && !row.bclj.isEmpty();
    if (!ownsFile) {
        sql::run(system, deleteRow, {row.seq});
        // A file set with an empty or marker path reports RowAndFile, although no file is touched.
        return row.net.isEmpty() ? Deleted::RowAndFile : Deleted::RowOnly;
    }
    // What a deletion ended midway left in the folder goes first.
    filecopy::PendingFile::removeStale(QFileInfo(row.bclj).absolutePath());
    // No other program may have the file open; while it is claimed, none can open it.
    filecopy::FileClaim claim(row.bclj);
    // The file goes aside, then the row: a program ended in between leaves a row naming no file (the next set made
    // at that path takes it over) and a pending file (the next copy into the folder removes it), never a file that
    // no row names.
    claim.setAside();
    // If the row cannot be deleted, the file returns under its name and the error goes on to the
    // caller, so the row still names a real file.
    try {
        sql::run(system, deleteRow, {row.seq});
    } catch (...) {
        claim.putBack();
        throw;
    }
    claim.removeFile(); // a pending file that cannot be removed now goes with the next copy into the folder
    return Deleted::RowAndFile;
}

QString isoDate(const QString& typed) {
    const auto date = dates::parseShortDate(typed.trimmed());
    if (!date)
        throw Failure(QStringLiteral("“") + dberror::cutForMessage(typed) + QStringLiteral("”不是有效的日期"));
    return dates::shortDate(*date);
}

void dropRowsWithoutFile(const QSqlDatabase& system, const QString& table, const QString& path) {
    // Rows are removed only while nothing exists at the path. COLLATE BINARY matches the path text
    // exactly, so paths differing only in letter case are not removed.
    if (QFileInfo::exists(path))
        return;
    sql::run(system, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE bclj=? COLLATE BINARY"), {path});
}

void placeListed(const QSqlDatabase& system, const QString& table, const QVariantMap& row,
                 filecopy::PendingFile& pending, const QString& target) {
    // Holds the rowid of the inserted row, so the second lambda deletes exactly that row and no
    // other row naming the same path.
    qlonglong listed = 0;
    pending.placeListed(
        system, target,
        [&] {
            dropRowsWithoutFile(system, table, target);
            sql::insertRow(system, table, row);
            // last_insert_rowid is read on the same connection right after the insert, so it is
            // that insert's rowid.
            listed = sql::scalar(system, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        },
        [&] { sql::run(system, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid=?"), {listed}); });
}

namespace {
QVariantMap listRow(const NewSet& set, const QString& path, const QString& net) {
    return {{"ztbh", set.ztbh.trimmed()},
            {"ztmc", set.ztmc.trimmed()},
            {"bclj", path},
            {"jlrq", isoDate(set.date)},
            {"kl", password::hashPassword(set.kl.trimmed())},
            {"net", net}};
}
} // namespace

void createSet(const QSqlDatabase& system, const QString& templatePath, const QString& target, const NewSet& set,
               const filecopy::Progress& progress) {
    // The row is built first, so a typed date that is not a date throws Failure before any file is
    // copied.
    const QVariantMap row = listRow(set, target, QString());
    filecopy::PendingFile pending(QFileInfo(target).absolutePath());
    // The template is copied under the pending name, never straight onto the target.
    filecopy::copy(templatePath, pending.path(), progress);
    {
        // The block ends the SqliteFile and its transaction before placeListed moves the file.
        SqliteFile copy = SqliteFile::open(pending.path());
        sql::Transaction tx(copy.db());
        // Table names are quoted because they are not plain identifiers.
        for (const QString& table : schema::systemOnlyTables())
            sql::run(copy.db(), QStringLiteral("DELETE FROM ") + schema::quoteIdentifier(table));
        tx.commit();
    }
    placeListed(system, QStringLiteral("帐套信息表"), row, pending, target);
}

void attachSet(const QSqlDatabase& system, const QString& path, const NewSet& set) {
    // No file is copied or checked here. The same path can be listed more than once.
    sql::insertRow(system, QStringLiteral("帐套信息表"), listRow(set, path, QStringLiteral("net")));
}

} // namespace accountsets

namespace login {

namespace {

// The users of a set; a file without the users' table (an empty file, another program's database) is no set.
QList<QSqlRecord> users(const QSqlDatabase& set, const QString& statement, const QVariantList& values = {}) {
    try {
        return sql::rows(set, statement, values);
    } catch (const sql::Error& e) {
        // Only a Cause::Other error in a file that lacks the users' table is turned into Damaged.
        // Any other error is rethrown as it is.
        if (e.cause() != sql::Error::Cause::Other || set.tables().contains(QStringLiteral("用户信息表")))
            throw;
        throw sql::Error(dberror::causeText(sql::Error::Cause::Damaged), sql::Error::Cause::Damaged);
    }
}

} // namespace

QStringList userNames(const QSqlDatabase& set) {
    QStringList out;
    for (const QSqlRecord& r : users(set, QStringLiteral("SELECT yhmc FROM 用户信息表 ORDER BY seq")))
        out << r.value(0).toString();
    return out;
}

bool checkPassword(const QSqlDatabase& set, const QString& user, const QString& typed) {
    // Typed text with no canonical numeric form fails before any query runs.
    const auto canonical = password::canonicalPassword(typed);
    if (!canonical)
        return false;
    // When a name appears more than once, the first row by seq decides.
    const auto rows = users(set, QStringLiteral("SELECT yhkl FROM 用户信息表 WHERE yhmc=? ORDER BY seq"), {user});
    if (rows.isEmpty())
        return false;
    return password::verifyPassword(rows.first().value(0).toString(), *canonical);
}

SetSettings readSettings(const QSqlDatabase& set) {
    const auto rows =
        sql::rows(set, QStringLiteral("SELECT xsdcd, sffs, shf, fkc FROM 系统信息表 ORDER BY seq LIMIT 1"));
    // A set without a settings row gives all four texts empty.
    if (rows.isEmpty())
        return {};
    const QSqlRecord& r = rows.first();
    return {r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()};
}

void recordLogin(const QSqlDatabase& set, const QSqlDatabase& system, const QString& user, const QString& setPath) {
    QVariantMap values;
    if (!user.isEmpty())
        values.insert(QStringLiteral("yhmc"), user);
    if (!setPath.isEmpty())
        values.insert(QStringLiteral("sjlj"), setPath);
    // With both values empty, nothing is written and no row is created.
    if (values.isEmpty())
        return;
    // The set is written first; if that throws, the system database is not written.
    sql::editFirstOrAppend(set, QStringLiteral("系统信息表"), values);
    sql::editFirstOrAppend(system, QStringLiteral("系统信息表"), values);
}

QString openForWriting(const QSqlDatabase& set, const QSqlDatabase& system, const QString& user,
                       const QString& setPath) {
    recordLogin(set, system, user, setPath);
    // recordLogin stays outside the try, so its errors reach the caller; only a failure to add the
    // columns is logged, and the login then returns an empty text.
    try {
        return setupgrade::addLaterColumns(set);
    } catch (const sql::Error& e) {
        dberror::log(QStringLiteral("later columns left for a later opening: ") + e.text());
        return {};
    }
}

void stampOperator(const QSqlDatabase& set, const QString& user) {
    try {
        // Only sql::Error is caught here; other exceptions still propagate.
        sql::editFirstOrAppend(set, QStringLiteral("系统信息表"), {{QStringLiteral("yhmc"), user}});
    } catch (const sql::Error& e) {
        // the print goes on with whatever operator the row holds; the user is not told
        qWarning("operator stamp failed: %s", qUtf8Printable(e.text()));
    }
}

} // namespace login
