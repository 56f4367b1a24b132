#pragma once
#include "common/sqlitefile.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace zelmar {

// The login state: written by the chooser and the login, shown in the main window's status bar, read by every
// window (operator and set name tag every row ZELMAR writes).
class Session : public QObject {
    Q_OBJECT
public:
    static Session& instance();
    QString user() const { return m_user; }
    QString server() const { return m_server; }
    QString set() const { return m_set; }
    QString date() const { return m_date; }
    void setOpenedSet(const QString& server, const QString& set);
    void setLogin(const QString& user, const QString& date);
    void clear();

signals:
    void changed();

private:
    QString m_user, m_server, m_set, m_date;
};

// ZELMAR's three connections: the system database, the chosen server account set and the module's sc_model.mdb.
class Tform_data {
public:
    static Tform_data& instance();

    // data/KORVEX.mdb, opened without create on first use. Throws sql::Error.
    QSqlDatabase system();
    // Sets up the server set's connection; nothing connects until conn() is first called.
    void setServerSet(const QString& server, const QString& fragment, const QString& database);
    // The server set, connected on first use (short timeout). Throws sql::Error, also for an empty fragment.
    QSqlDatabase conn();
    // sc_model.mdb of the program folder, without create; a file without the module's tables is refused.
    // Throws sql::Error.
    void openScModel();
    QSqlDatabase sc();
    bool scOpen() const { return m_sc.isOpen(); }
    void closeScModel() { m_sc.close(); }
    // Drops every connection (end of a test, end of the run).
    void closeAll();

private:
    SqliteFile m_system;
    SqliteFile m_sc;
    QString m_server, m_fragment, m_database;
    bool m_configured = false;
};

} // namespace zelmar
