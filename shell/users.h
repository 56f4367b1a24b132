#pragma once
#include <QSqlDatabase>
#include <QString>

// The users of the open set: adding a user with its rights rows, changing a password, deleting a user.
namespace users {

QString superAdministrator(); // "超级管理员": shown with every right, never changed by the rights window

enum class Added { Done, EmptyName, Mismatch, Exists };

// Adds `name` as typed with the hash of the numeric password and its 176 rights rows, all refused, in one
// transaction. A name found by the set's case-insensitive comparison is refused. Throws sql::Error when the
// addition fails (nothing is left of it), Failure for a password that is no number.
Added addUser(const QSqlDatabase& set, const QString& name, const QString& password, const QString& confirmation);

enum class Changed { Done, WrongOld, Mismatch };

// Changes the password of `user` (the operator) after its old password; a user that has no row is refused like a
// wrong password. Throws sql::Error, or Failure for a new password that is no number.
Changed changePassword(const QSqlDatabase& set, const QString& user, const QString& oldPassword,
                       const QString& newPassword, const QString& check);

enum class Deleted { Done, WrongPassword, Refused };

// Deletes `user` and its rights rows in one transaction after that user's own password. The super administrator
// is refused. Throws sql::Error.
Deleted deleteUser(const QSqlDatabase& set, const QString& user, const QString& password);

} // namespace users
