/*
 * Runs a private PostgreSQL server through a shell script and hands out named Qt SQL connections
 * to databases on it. The constructor reads the socket, port and user from the key=value state
 * file the script writes, or records in m_whyNot why the server is unusable. The destructor closes
 * every tracked connection and stops the server. Two free helpers pin processes to one CPU and
 * read a process's CPU time.
 */
#include "pgserver.h"

#include "common/sql.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <cerrno>
#include <cstring>
#include <sched.h>

namespace pgbench {
namespace {

const QString script = QStringLiteral(PROJECT_SOURCE_DIR "/scripts/pg-test-server.sh");

QSqlDatabase openOn(const QString& connection, const QString& socket, int port, const QString& user,
                    const QString& database) {
    // addDatabase replaces any existing connection of the same name, and a failed open throws
    // sql::Error.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(socket);
    db.setPort(port);
    db.setUserName(user);
    db.setDatabaseName(database);
    if (!db.open())
        throw sql::Error(db.lastError().text());
    return db;
}

} // namespace

Server::Server(const QString& stateFile) : m_state(stateFile) {
    QProcess start;
    start.start(script, {QStringLiteral("start"), m_state});
    // The wait is two minutes (120000 ms), and a timeout or a nonzero exit leaves m_ok false.
    if (!start.waitForFinished(120000) || start.exitCode() != 0) {
        m_whyNot =
            QStringLiteral("the private server did not start: ") + QString::fromUtf8(start.readAllStandardError());
        return;
    }
    QFile state(m_state);
    if (!state.open(QIODevice::ReadOnly)) {
        m_whyNot = QStringLiteral("no server state");
        return;
    }
    // A line without '=' yields the whole line as key and an empty value, and unknown keys are
    // skipped.
    for (const QString& line : QString::fromUtf8(state.readAll()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        // This key ends parsing at once, even if the other keys were already read.
        if (key == QLatin1String("PGTEST_ABSENT")) {
            m_whyNot = QStringLiteral("PostgreSQL server binaries are not installed");
            return;
        }
        if (key == QLatin1String("PGTEST_DIR"))
            m_dir = value;
        else if (key == QLatin1String("PGTEST_SOCKET"))
            m_socket = value;
        else if (key == QLatin1String("PGTEST_PORT"))
            m_port = value.toInt();
        else if (key == QLatin1String("PGTEST_USER"))
            m_user = value;
    }
    // Only the port decides success: a missing or non-numeric PGTEST_PORT gives toInt() == 0.
    m_ok = m_port != 0;
    if (!m_ok)
        m_whyNot = QStringLiteral("the server state is incomplete");
}

Server::~Server() {
    for (const QString& c : m_connections) {
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
    // The stop step runs even when start failed.
    QProcess::execute(script, {QStringLiteral("stop"), m_state});
}

QSqlDatabase Server::createDatabase(const QString& name) {
    {
        // The inner scope destroys this handle before removeDatabase, so Qt does not see the
        // connection as still in use.
        QSqlDatabase admin =
            openOn(QStringLiteral("pgbench-admin"), m_socket, m_port, m_user, QStringLiteral("postgres"));
        sql::exec(admin, QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(name));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pgbench-admin"));
    m_connections << name;
    return openOn(name, m_socket, m_port, m_user, name);
}

QSqlDatabase Server::copyDatabase(const QString& from, const QString& name) {
    // Our own connection is closed first so the drop does not cut it off and a fresh one is opened
    // afterwards.
    closeDatabase(name);
    {
        QSqlDatabase admin =
            openOn(QStringLiteral("pgbench-admin"), m_socket, m_port, m_user, QStringLiteral("postgres"));
        sql::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        sql::exec(admin, QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(name, from));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pgbench-admin"));
    return openDatabase(name);
}

QSqlDatabase Server::openDatabase(const QString& name) {
    // Passing false returns the tracked connection without reopening it.
    if (m_connections.contains(name))
        return QSqlDatabase::database(name, false);
    m_connections << name;
    return openOn(name, m_socket, m_port, m_user, name);
}

void Server::closeDatabase(const QString& name) {
    // removeAll returns 0 for names that are not tracked, which are then ignored.
    if (!m_connections.removeAll(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

QString pinTogether(const QList<int>& pids) {
    // All pids share the caller's current CPU; on the first failure the loop stops, and earlier
    // pids stay pinned.
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return QString::fromLocal8Bit(strerror(errno));
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    for (const int pid : pids)
        if (sched_setaffinity(pid, sizeof one, &one) != 0)
            return QString::fromLocal8Bit(strerror(errno));
    return {};
}

qint64 cpuNs(int pid) {
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid)); // "<ns on a processor> <ns waiting> <slices>"
    // An unreadable file, for example after the process exits, gives 0.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(0).toLongLong();
}

} // namespace pgbench
