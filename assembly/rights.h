#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace zelmar {

// The module's operators' rights in sc_model.mdb's `yhqxb`: fifty keys "n1" … "n50" per user and set, eleven of
// which guard a command of the main window (the key is the menu item's name).
class Rights {
public:
    explicit Rights(const QSqlDatabase& sc);

    // The eleven keys that carry a right, in the order of the rights window's pages.
    static QStringList keys();
    static QString superAdministrator(); // "超级管理员"

    // The gate: a row of the user with that key granted, in the set (any set for the super administrator). Runs
    // every time; throws sql::Error when the query fails.
    bool allowed(const QString& user, const QString& set, const QString& key) const;
    // The keys granted to the user in the set.
    QStringList granted(const QString& user, const QString& set) const;
    // Creates the user's fifty rows in the set on the first grant, then sets every key; one transaction.
    void grant(const QString& user, const QString& set, const QStringList& ticked);
    // The user's rights in every set.
    void removeUser(const QString& user);

private:
    QSqlDatabase m_sc;
};

// The login against the set's `用户信息表`: a counter of tries, three wrong passwords end the program.
class Login {
public:
    enum class Outcome { LoggedIn, Wrong, LastTryFailed };

    explicit Login(const QSqlDatabase& server);
    static QStringList userNames(const QSqlDatabase& server);
    // The typed password (digits as the field leaves them) against the user's stored hash; a user without a row
    // never matches. Throws sql::Error.
    static bool passwordMatches(const QSqlDatabase& server, const QString& user, const QString& typed);

    void reset() { m_counter = 1; }
    // Counts the try, then checks.
    Outcome check(const QString& user, const QString& typed);
    int counter() const { return m_counter; }

private:
    QSqlDatabase m_server;
    int m_counter = 1;
};

} // namespace zelmar
