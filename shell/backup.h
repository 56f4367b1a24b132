#pragma once
#include "common/filecopy.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Backups of file sets and their register 备份信息表 in the system database; the three ways back into the
// account-set list.
namespace backup {

struct BackupRow {
    qlonglong seq = 0;
    QString bfmc, bclj, bfrq, hylj;
};

QList<BackupRow> list(const QSqlDatabase& system);

// Copies the open set (`setPath` as listed) to `target` and registers it under `name` as typed with the typed
// date, in one step: the copy is made under a temporary name beside the target, the register row committed, then
// the file renamed into place. The built-in set's marker names no file, so its backup fails. A failure leaves neither
// file nor row. Throws std::exception.
void backupSet(const QSqlDatabase& system, const QString& setPath, const QString& target, const QString& name,
               const QString& date, const filecopy::Progress& progress = {});

// True when a list row names `path` (compared exactly: file names keep their case).
bool isListed(const QSqlDatabase& system, const QString& path);

enum class Restored { Done, AlreadyListed, NoRestorePath, OverOpenSet, RowMissing };

// Mode 1: the backup file itself becomes a new listed set named after the backup, dated today. A backup path
// that is listed already is refused. Throws sql::Error.
Restored restoreAsNewSet(const QSqlDatabase& system, const BackupRow& backup);

// Modes 2 and 3: the list row of `hylj` is renamed `name`, names the backup file and is dated today, and the file
// at `hylj` is replaced by a copy of the backup. The copy is made beside `hylj` and renamed over it inside the
// transaction that edits the row, so a failed copy leaves both as they were. Refused without `hylj`, and when
// `hylj` is the open set's file (`openSetFile`, empty when none). RowMissing: no list row names `hylj`; nothing
// is written. Throws std::exception.
Restored restoreOver(const QSqlDatabase& system, const BackupRow& backup, const QString& name,
                     const QString& openSetFile, const filecopy::Progress& progress = {});

// After RowMissing, on the user's word: appends the list row with the same four values; no file is copied.
void relist(const QSqlDatabase& system, const BackupRow& backup, const QString& name);

// Removes one register row, leaving any file alone.
void removeRow(const QSqlDatabase& system, const BackupRow& backup);

// Removes the register rows whose backup file is missing, in one transaction; returns how many went.
int removeMissing(const QSqlDatabase& system);

// Deletes a backup: its file (never the open set's file; a failed deletion is ignored), then its register row.
void deleteBackup(const QSqlDatabase& system, const BackupRow& backup, const QString& openSetFile);

// The same file, by canonical path; false when either is missing.
bool sameFile(const QString& a, const QString& b);

} // namespace backup
