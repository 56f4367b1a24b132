#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A private PostgreSQL server for a benchmark, started and stopped by the same script as the tests' one.
namespace pgbench {

class Server {
public:
    explicit Server(const QString& stateFile);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    bool ok() const { return m_ok; }
    QString whyNot() const { return m_whyNot; }
    QString socket() const { return m_socket; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    // The server's log file (its statements are logged where a session asks for it).
    QString logFile() const { return m_dir + QStringLiteral("/server.log"); }
    // A new empty database on the server and an open connection to it (named after the database).
    QSqlDatabase createDatabase(const QString& name);
    // A copy of database `from` (no connection may hold it) under `name`, replacing one of that name, and an open
    // connection to it.
    QSqlDatabase copyDatabase(const QString& from, const QString& name);
    // An open connection to a database of the server (named after it), and its end.
    QSqlDatabase openDatabase(const QString& name);
    void closeDatabase(const QString& name);

private:
    QString m_state;
    QString m_dir, m_socket, m_user;
    int m_port = 0;
    bool m_ok = false;
    QString m_whyNot;
    QStringList m_connections;
};

// Binds the processes (0: this one) to the processor this one runs on, so that the two sides of a measure meet the
// same machine rather than each keeping the processor it was given for the whole run. Empty, or why it could not.
QString pinTogether(const QList<int>& pids);
// The processor time a process has used so far, in nanoseconds (0 when the system does not say).
qint64 cpuNs(int pid);

} // namespace pgbench
