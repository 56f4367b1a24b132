#pragma once
#include "common/filecopy.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// The account-set list of the system database: listing, creating and attaching sets, and deleting a set after its
// password.
namespace accountsets {

struct SetRow {
    qlonglong seq = 0;
    QString ztbh, ztmc, bclj, kl, net;
    QString zjmc; // the server of a server set (ZELMAR lists them here too); empty for a file set
};

QList<SetRow> list(const QSqlDatabase& system);

enum class Deleted {
    WrongPassword,
    RowOnly,    // an attached set (net not empty): its file stays
    RowAndFile, // the list owned the file
};

// Deletes the list row of `row` when `typed` (trimmed) is its password; the file goes too when the list owns it,
// with the journal files beside it. The built-in set's marker is never used as a path: its row goes, no file does.
// While another program has the file open, idle or at work, nothing is deleted: filecopy::Error with the busy
// text. A program ended midway leaves the row naming no file, or no row, never the set's file without a row.
// Throws std::exception.
Deleted deleteSet(const QSqlDatabase& system, const SetRow& row, const QString& typed);

// The fields of the new-set window as typed.
struct NewSet {
    QString ztbh, ztmc, date, kl;
};

// Makes a new file set at `target` as a copy of `templatePath` whose system-only tables are emptied, and lists it:
// number, name and password trimmed (the password stored hashed), the date as ISO text. The copy is made under a
// temporary name beside the target and moved into place after the row is written (see placeListed), so a failure
// leaves neither the file nor the row. Throws std::exception (a date that is not a date included).
void createSet(const QSqlDatabase& system, const QString& templatePath, const QString& target, const NewSet& set,
               const filecopy::Progress& progress = {});

// Lists an existing file as an attached set (net "net"); the file is neither examined nor copied, and may be
// listed twice. Throws sql::Error, or Failure for a date that is not a date.
void attachSet(const QSqlDatabase& system, const QString& path, const NewSet& set);

// Removes the rows of `table` (the set list or the backup register) naming `path` while no file is there: rows
// whose file was removed outside the programs.
void dropRowsWithoutFile(const QSqlDatabase& system, const QString& table, const QString& path);

// Lists a finished copy (filecopy::PendingFile::placeListed): `row` goes into `table` (the set list or the backup
// register; rows naming `target` without a file are dropped), then `pending` is moved to `target`, where no file
// may be (the leftover journals of a file that was there go first). Two programs making the same file at once
// leave exactly one file and one row; a program ended midway leaves at most a row naming no file and a pending
// file, both taken over by the next file made there. Throws std::exception; nothing is left then.
void placeListed(const QSqlDatabase& system, const QString& table, const QVariantMap& row,
                 filecopy::PendingFile& pending, const QString& target);

// The list row's date: the typed short date as ISO text; throws Failure for anything else.
QString isoDate(const QString& typed);

} // namespace accountsets

// Logging in to an open set.
namespace login {

QStringList userNames(const QSqlDatabase& set);
// The typed password (canonical numeric form) against the user's stored hash; an unknown user never matches.
bool checkPassword(const QSqlDatabase& set, const QString& user, const QString& typed);

struct SetSettings {
    QString xsdcd, sffs, shf, fkc;
};
// The set's settings row; throws sql::Error when it cannot be read, gives empty texts when there is no row.
SetSettings readSettings(const QSqlDatabase& set);

// Records the login in the set's settings row and in the system database's last-login row (each row made when
// missing); empty values are not written.
void recordLogin(const QSqlDatabase& set, const QSqlDatabase& system, const QString& user, const QString& setPath);

// What a login writes once the password is right: recordLogin, then the columns a later version added to the set. A
// set that cannot take those at once (another program holds the table) is opened without them and gains them at a
// later opening: the login goes on. Returns what the login is to be told of the set's change counts (empty: nothing;
// see setupgrade::addLaterColumns). Throws sql::Error when the login itself cannot be written.
QString openForWriting(const QSqlDatabase& set, const QSqlDatabase& system, const QString& user,
                       const QString& setPath);

// Writes the operator into the set's settings row before a print; failures are ignored.
void stampOperator(const QSqlDatabase& set, const QString& user);

} // namespace login
