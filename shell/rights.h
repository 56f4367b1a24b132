#pragma once
#include <QSqlDatabase>
#include <QString>

// The rights of a user: 用户权限表 rows of the user with a menu item's Name as key and pd "true".
namespace rights {

// True when granted. Keys compare without regard to case ("N27" matches "n27"). Throws sql::Error when the
// question cannot be asked.
bool granted(const QSqlDatabase& set, const QString& user, const QString& key);

// The 176 rows of a new user, "n5" to "n180", all "false", in that order. Inside a caller's transaction on the
// same connection the rows land or fail with the caller's change.
void seedNewUser(const QSqlDatabase& set, const QString& user);

} // namespace rights
