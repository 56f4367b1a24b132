/*
 * Handles the backup register of the system database and the restores made from it. backupSet
 * copies a set's file under a pending name beside the target and lists it through
 * accountsets::placeListed. Before either restore, requireAccountSet confirms the backup holds
 * every account-set table. restoreAsNewSet only lists the backup file as a new set. restoreOver
 * copies the backup over the set's own file inside a transaction that also renames its row.
 * Deleting or pruning backups removes register rows, and deleteBackup also removes the file unless
 * it is the open set.
 */
#include "backup.h"

#include "accountsets.h"

#include "common/dates.h"
#include "common/paths.h"
#include "common/schema.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QFileInfo>

namespace backup {
namespace {
QString today() {
    return dates::shortDate(dates::Clock::today());
}

QVariantMap listValues(const BackupRow& backup, const QString& name) {
    // Both the number and the name of the listed set take `name`, the path is the backup file
    // itself, and the date is today.
    return {{"ztbh", name}, {"ztmc", name}, {"bclj", backup.bclj}, {"jlrq", today()}};
}
} // namespace

void requireAccountSet(const QString& path) {
    const QString refused = QStringLiteral("备份文件不是本系统的帐套，不能恢复：") + path;
    QStringList present;
    try {
        // Opening read-only only reads the table names. An open failure becomes filecopy::Error
        // carrying the database's reason.
        const SqliteFile file = SqliteFile::openReadOnly(path);
        present = file.db().tables();
    } catch (const sql::Error& e) {
        throw filecopy::Error(refused + QLatin1Char('\n') + e.text());
    }
    // Every account-set table must be present, with letter case ignored; extra tables are allowed.
    for (const schema::Table& table : schema::tables(schema::Database::AccountSet))
        if (!present.contains(table.name, Qt::CaseInsensitive))
            throw filecopy::Error(refused);
}

QList<BackupRow> list(const QSqlDatabase& system) {
    QList<BackupRow> out;
    for (const QSqlRecord& r :
         sql::rows(system, QStringLiteral("SELECT seq, bfmc, bclj, bfrq, hylj FROM 备份信息表 ORDER BY seq"))) {
        BackupRow row;
        row.seq = r.value(0).toLongLong();
        row.bfmc = r.value(1).toString();
        row.bclj = r.value(2).toString();
        row.bfrq = r.value(3).toString();
        row.hylj = r.value(4).toString();
        out << row;
    }
    return out;
}

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    // A path that does not exist gives an empty canonical path, so two missing files are never the
    // same file. Links are resolved before the comparison.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

void backupSet(const QSqlDatabase& system, const QString& setPath, const QString& target, const QString& name,
               const QString& date, const filecopy::Progress& progress) {
    // The built-in marker and relative paths are refused before any date check or copy.
    if (paths::isBuiltinMarker(setPath) || QFileInfo(setPath).isRelative())
        throw filecopy::Error(QStringLiteral("此帐套没有可备份的文件：") + setPath);
    // isoDate throws for a bad date before anything is copied.
    const QVariantMap row{{"bfmc", name}, {"bclj", target}, {"bfrq", accountsets::isoDate(date)}, {"hylj", setPath}};
    filecopy::PendingFile pending(QFileInfo(target).absolutePath());
    filecopy::copy(setPath, pending.path(), progress);
    accountsets::placeListed(system, QStringLiteral("备份信息表"), row, pending, target);
}

bool isListed(const QSqlDatabase& system, const QString& path) {
    // A valid QVariant means a row exists with that exact path text.
    return sql::scalar(system, QStringLiteral("SELECT 1 FROM 帐套信息表 WHERE bclj=? COLLATE BINARY LIMIT 1"), {path})
        .isValid();
}

Restored restoreAsNewSet(const QSqlDatabase& system, const BackupRow& backup) {
    requireAccountSet(backup.bclj);
    // The check and the insert share one transaction, so the path cannot be listed between them.
    sql::Transaction tx(system);
    if (isListed(system, backup.bclj))
        return Restored::AlreadyListed;
    sql::insertRow(system, QStringLiteral("帐套信息表"), listValues(backup, backup.bfmc));
    tx.commit();
    return Restored::Done;
}

Restored restoreOver(const QSqlDatabase& system, const BackupRow& backup, const QString& name,
                     const QString& openSetFile, const filecopy::Progress& progress) {
    // A backup with no recorded set path cannot say which file to restore over.
    if (backup.hylj.isEmpty())
        return Restored::NoRestorePath;
    const QString targetFile = paths::resolveSetPath(backup.hylj);
    // An empty openSetFile means no set is open, so this check is skipped.
    if (!openSetFile.isEmpty() && sameFile(targetFile, openSetFile))
        return Restored::OverOpenSet;
    requireAccountSet(backup.bclj);
    // The row and the content change together: a restore that fails or is refused leaves the row as it was.
    sql::Transaction tx(system);
    // The row is found by the stored path text, not by the resolved path.
    const QVariant seq = sql::scalar(
        system, QStringLiteral("SELECT seq FROM 帐套信息表 WHERE bclj=? COLLATE BINARY ORDER BY seq LIMIT 1"),
        {backup.hylj});
    if (!seq.isValid())
        return Restored::RowMissing;
    // The row keeps naming the set's own file: the backup stays a backup, untouched by later work.
    sql::updateWhere(system, QStringLiteral("帐套信息表"), {{"ztbh", name}, {"ztmc", name}, {"jlrq", today()}},
                     {{"seq", seq}});
    // If the restore throws, the commit is never reached, so the row's changes go with it.
    filecopy::restore(backup.bclj, targetFile, progress);
    tx.commit();
    return Restored::Done;
}

void relist(const QSqlDatabase& system, const BackupRow& backup, const QString& name) {
    // No check for an existing row here: calling it twice lists the backup twice.
    sql::insertRow(system, QStringLiteral("帐套信息表"), listValues(backup, name));
}

void removeRow(const QSqlDatabase& system, const BackupRow& backup) {
    sql::run(system, QStringLiteral("DELETE FROM 备份信息表 WHERE seq=?"), {backup.seq});
}

int removeMissing(const QSqlDatabase& system) {
    sql::Transaction tx(system);
    int removed = 0;
    for (const BackupRow& b : list(system)) {
        // isFile is false for a missing path and for a folder, so both rows go.
        if (QFileInfo(b.bclj).isFile())
            continue;
        sql::run(system, QStringLiteral("DELETE FROM 备份信息表 WHERE seq=?"), {b.seq});
        ++removed;
    }
    // All removals commit together; the count says how many rows went.
    tx.commit();
    return removed;
}

void deleteBackup(const QSqlDatabase& system, const BackupRow& backup, const QString& openSetFile) {
    // The file is removed only when a path is recorded and it is not the open set's file; the row
    // goes in every case.
    if (!backup.bclj.isEmpty() && !sameFile(backup.bclj, openSetFile))
        filecopy::removeDatabase(backup.bclj); // a file that cannot be removed is left, as before
    removeRow(system, backup);
}

} // namespace backup
