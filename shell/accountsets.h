#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The account-set list of the system database: listing, and deleting a set after its password.
namespace accountsets {

struct SetRow {
    qlonglong seq = 0;
    QString ztbh, ztmc, bclj, kl, net;
};

QList<SetRow> list(const QSqlDatabase& system);

enum class Deleted {
    WrongPassword,
    RowOnly,    // an attached set (net not empty): its file stays
    RowAndFile, // the list owned the file
};

// Deletes the list row of `row` when `typed` (trimmed) is its password; the file goes too when the list owns it.
// The built-in set's marker is never used as a path: its row goes, no file does. Throws sql::Error.
Deleted deleteSet(const QSqlDatabase& system, const SetRow& row, const QString& typed);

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

// Writes the operator into the set's settings row before a print; failures are ignored.
void stampOperator(const QSqlDatabase& set, const QString& user);

} // namespace login
