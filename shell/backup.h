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
// date, in one step: the copy is made under a temporary name beside the target and moved into place once the
// register row is written (accountsets::placeListed). The built-in set's marker names no file, so
// its backup fails. A failure leaves neither file nor row. Throws std::exception.
void backupSet(const QSqlDatabase& system, const QString& setPath, const QString& target, const QString& name,
               const QString& date, const filecopy::Progress& progress = {});

// True when a list row names `path` (compared exactly: file names keep their case).
bool isListed(const QSqlDatabase& system, const QString& path);

enum class Restored { Done, AlreadyListed, NoRestorePath, OverOpenSet, RowMissing };

// Mode 1: the backup file itself becomes a new listed set named after the backup, dated today. A backup path
// that is listed already is refused. Throws sql::Error, or filecopy::Error for a file that is no account set.
Restored restoreAsNewSet(const QSqlDatabase& system, const BackupRow& backup);

// Modes 2 and 3: the backup's content goes into the set at `hylj` (filecopy::restore: through SQLite's online
// backup; while another program has the set open, idle or at work, the restore waits the busy timeout and stops
// with the busy text), and in the same transaction the list row of `hylj` is renamed `name` and dated today; it
// keeps naming the set's own file, and the backup file is only read. A failed restore leaves the row and the set
// as they were. Refused without `hylj`, and when `hylj` is the open set's file (`openSetFile`, empty when none).
// RowMissing: no list row names `hylj`; nothing is written. A backup that is no account set of this system (see
// requireAccountSet) is refused with filecopy::Error before anything is written. Throws std::exception.
Restored restoreOver(const QSqlDatabase& system, const BackupRow& backup, const QString& name,
                     const QString& openSetFile, const filecopy::Progress& progress = {});

// After RowMissing, on the user's word: appends the list row with the same four values; no file is copied.
void relist(const QSqlDatabase& system, const BackupRow& backup, const QString& name);

// Removes one register row, leaving any file alone.
void removeRow(const QSqlDatabase& system, const BackupRow& backup);

// Removes the register rows whose backup file is missing, in one transaction; returns how many went.
int removeMissing(const QSqlDatabase& system);

// Deletes a backup: its file with its journals (never the open set's file; a failed deletion is ignored), then its
// register row. While another program works in the file nothing is deleted: filecopy::Error with the busy text.
void deleteBackup(const QSqlDatabase& system, const BackupRow& backup, const QString& openSetFile);

// Throws filecopy::Error unless the file at `path` is an account set of this system: an SQLite database holding
// every table of the account-set schema.
void requireAccountSet(const QString& path);

// The same file, by canonical path; false when either is missing.
bool sameFile(const QString& a, const QString& b);

} // namespace backup
