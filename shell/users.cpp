/*
 * User administration on an open set's user table: adding a user, changing a password and deleting
 * a user. Expected refusals come back as an outcome enum, while database errors and non-numeric
 * passwords throw. Passwords are stored only as the hash of the canonical numeric form that encode
 * produces.
 */
#include "users.h"

#include "accountsets.h"
#include "rights.h"

#include "common/password.h"
#include "common/sql.h"

namespace users {
namespace {
// The stored form of a password field's text; a field that is not a number cannot be stored.
QString encode(const QString& typed) {
    // Text that canonicalPassword rejects throws Failure before anything is written.
    const auto canonical = password::canonicalPassword(typed);
    if (!canonical)
        throw Failure(QStringLiteral("口令必须是数字"));
    return password::hashPassword(*canonical);
}
} // namespace

QString superAdministrator() {
    return QStringLiteral("超级管理员");
}

Added addUser(const QSqlDatabase& set, const QString& name, const QString& password, const QString& confirmation) {
    if (name.trimmed().isEmpty())
        return Added::EmptyName;
    if (password != confirmation)
        return Added::Mismatch;
    // The existence check, insert and rights seeding share one transaction. A throw from encode or
    // seedNewUser leaves before commit, so no part of the user is kept.
    sql::Transaction tx(set);
    if (sql::scalar(set, QStringLiteral("SELECT 1 FROM 用户信息表 WHERE yhmc=? LIMIT 1"), {name}).isValid())
        return Added::Exists;
    const QString stored = encode(password);
    sql::insertRow(set, QStringLiteral("用户信息表"), {{"yhmc", name}, {"yhkl", stored}});
    rights::seedNewUser(set, name);
    tx.commit();
    return Added::Done;
}

Changed changePassword(const QSqlDatabase& set, const QString& user, const QString& oldPassword,
                       const QString& newPassword, const QString& check) {
    // The old password is checked before the new pair, so a wrong old password is reported even
    // when the two new texts differ.
    if (!login::checkPassword(set, user, oldPassword))
        return Changed::WrongOld;
    if (newPassword != check)
        return Changed::Mismatch;
    sql::updateWhere(set, QStringLiteral("用户信息表"), {{"yhkl", encode(newPassword)}}, {{"yhmc", user}});
    return Changed::Done;
}

Deleted deleteUser(const QSqlDatabase& set, const QString& user, const QString& typed) {
    // The super administrator is refused by name, before any password is checked.
    if (user == superAdministrator())
        return Deleted::Refused;
    if (!login::checkPassword(set, user, typed))
        return Deleted::WrongPassword;
    sql::Transaction tx(set);
    sql::run(set, QStringLiteral("DELETE FROM 用户信息表 WHERE yhmc=?"), {user});
    sql::run(set, QStringLiteral("DELETE FROM 用户权限表 WHERE yhmc=?"), {user});
    tx.commit();
    return Deleted::Done;
}

} // namespace users
