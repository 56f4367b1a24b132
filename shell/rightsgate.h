#pragma once
#include <QSqlDatabase>
#include <QString>

class QWidget;

// The right to use a menu command: a 用户权限表 row of the operator with the item's Name as key and pd "true".
namespace rights {

// True when granted. Keys compare without regard to case ("N27" matches "n27"). Throws sql::Error when the
// question cannot be asked.
bool granted(const QSqlDatabase& set, const QString& user, const QString& key);

// The gate of a menu command for the logged-in operator: refused beeps and says why (title "警告").
// shortMessage: the text without "！". Throws sql::Error when the set cannot be asked.
bool check(QWidget* parent, const QString& key, bool shortMessage = false);

// The 176 rows of a new user, "n5" to "n180", all "false", in that order. Inside a caller's transaction on the
// same connection the rows land or fail with the caller's change.
void seedNewUser(const QSqlDatabase& set, const QString& user);

} // namespace rights
