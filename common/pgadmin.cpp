#include "pgadmin.h"

#include "connection.h"
#include "connectionstate.h"
#include "dberror.h"
#include "settings.h"
#include "sql.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlError>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <atomic>

namespace pgadmin {
namespace {

std::atomic<int> connectionCounter{0};

// Runs a tool without a shell; a non-zero exit throws with what the tool wrote on stderr.
void runTool(const QString& settingKey, const QStringList& arguments) {
    const QString program = toolPath(settingKey);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD")); // the password file is the only source of a password
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        throw sql::Error(QStringLiteral("无法启动 %1：%2").arg(program, p.errorString()));
    p.waitForFinished(-1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Logged with its cause, as every entry of the log is.
        const QString line = dberror::clerkText(QSqlError(QString(), err, QSqlError::UnknownError),
                                                program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        throw sql::Error(err.isEmpty() ? QStringLiteral("%1 失败（退出码 %2）").arg(program).arg(p.exitCode()) : line);
    }
}

QString absoluteFile(const QString& file) {
    return QFileInfo(file).absoluteFilePath();
}

} // namespace

bool isValidDatabaseName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

QString databaseNameRule() {
    return QStringLiteral("数据库名称只能由英文字母、数字和下划线组成，且不能以数字开头！");
}

QString quotedDatabase(const QString& name) {
    if (!isValidDatabaseName(name))
        throw sql::Error(databaseNameRule());
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString maintenanceDatabase() {
    return settings::value(QStringLiteral("server/maintenance_database"));
}

Credentials credentialsOf(const QString& fragment) {
    const server::FragmentResult f = server::parseFragment(fragment);
    if (!f.login)
        throw sql::Error(f.error.isEmpty() ? QStringLiteral("没有登录服务器的方式") : f.error);
    Credentials c;
    c.integrated = f.login->integrated;
    c.user = f.login->user;
    return c;
}

Connection::Connection(const QString& server, const QString& fragment, const QString& database) {
    open(server, credentialsOf(fragment), database);
}

Connection::Connection(const QString& server, const Credentials& login, const QString& database) {
    open(server, login, database);
}

void Connection::open(const QString& serverName, const Credentials& login, const QString& database) {
    const server::Address a = server::parseServerName(serverName);
    if (!a.valid)
        throw sql::Error(QStringLiteral("服务器名称无效：") + dberror::cutForMessage(serverName));
    m_name = QStringLiteral("pgadmin-%1").arg(++connectionCounter);
    bool opened = false;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(a.host);
        db.setPort(a.port);
        if (!login.integrated) {
            db.setUserName(login.user);
            db.setPassword(login.password);
        }
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        opened = db.open();
        if (!opened)
            error = dberror::clerkText(db.lastError(), QStringLiteral("connect %1/%2").arg(a.host, database));
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
        throw sql::Error(error.isEmpty() ? QStringLiteral("无法连接服务器") : error);
    }
}

Connection::~Connection() {
    close();
}

QSqlDatabase Connection::db() const {
    return QSqlDatabase::database(m_name, false);
}

void Connection::close() {
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        sql::dropStatements(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
}

void createDatabase(const QSqlDatabase& maintenance, const QString& name) {
    sql::exec(maintenance,
              QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quotedDatabase(name)));
}

void dropDatabase(const QSqlDatabase& maintenance, const QString& name, bool ifExists) {
    sql::exec(maintenance, QStringLiteral("DROP DATABASE %1%2")
                               .arg(ifExists ? QStringLiteral("IF EXISTS ") : QString(), quotedDatabase(name)));
}

void refuseInUse(const QSqlDatabase& maintenance, const QString& name) {
    const QString users =
        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = ? AND backend_type = 'client backend'");
    if (sql::scalar(maintenance, users, {name}).toInt() > 0)
        throw sql::Error(QStringLiteral("数据库【%1】正在被其他程序使用，请先关闭使用它的程序。").arg(name));
}

void renameDatabase(const QSqlDatabase& maintenance, const QString& from, const QString& to) {
    sql::exec(maintenance,
              QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotedDatabase(from), quotedDatabase(to)));
}

QString scratchDatabaseName(const QString& stem) {
    const QString random = QUuid::createUuid().toString(QUuid::Id128).left(16);
    return (QStringLiteral("vorda_") + stem + QLatin1Char('_') + random).left(63);
}

QString toolPath(const QString& settingKey) {
    const QString configured = settings::value(settingKey);
    if (configured.isEmpty() || QDir::isAbsolutePath(configured))
        return configured;
    // The newest installed PostgreSQL, as the test server script finds it; its tools read every older server.
    QStringList folders = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& version : folders) {
        const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, configured);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    const QString found = QStandardPaths::findExecutable(configured);
    return found.isEmpty() ? configured : found;
}

QStringList connectionArguments(const QString& serverName, const QString& fragment) {
    const Credentials login = credentialsOf(fragment);
    const server::Address a = server::parseServerName(serverName);
    if (!a.valid)
        throw sql::Error(QStringLiteral("服务器名称无效：") + dberror::cutForMessage(serverName));
    QStringList args{QStringLiteral("--host=") + a.host, QStringLiteral("--port=") + QString::number(a.port)};
    if (!login.integrated)
        args << QStringLiteral("--username=") + login.user;
    args << QStringLiteral("--no-password");
    return args;
}

void dump(const QString& server, const QString& fragment, const QString& database, const QString& file,
          const QString& snapshot) {
    QStringList args = connectionArguments(server, fragment);
    quotedDatabase(database); // a name that is not a plain identifier never reaches the tool
    args << QStringLiteral("--format=custom") << QStringLiteral("--file=") + absoluteFile(file);
    if (!snapshot.isEmpty())
        args << QStringLiteral("--snapshot=") + snapshot;
    args << QStringLiteral("--dbname=") + database;
    runTool(QStringLiteral("tools/pg_dump"), args);
}

void restoreInto(const QString& server, const QString& fragment, const QString& database, const QString& file) {
    QStringList args = connectionArguments(server, fragment);
    quotedDatabase(database);
    if (!QFileInfo(file).isFile())
        throw sql::Error(QStringLiteral("备份文件不存在：") + file);
    args << QStringLiteral("--no-owner") << QStringLiteral("--exit-on-error") << QStringLiteral("--dbname=") + database
         << absoluteFile(file);
    runTool(QStringLiteral("tools/pg_restore"), args);
}

void restoreAsNew(const QString& server, const QString& fragment, const QString& database, const QString& file) {
    connectionArguments(server, fragment); // no login method: fail before anything is created
    if (!QFileInfo(file).isFile())
        throw sql::Error(QStringLiteral("备份文件不存在：") + file);
    Connection maintenance(server, fragment, maintenanceDatabase());
    createDatabase(maintenance.db(), database);
    try {
        restoreInto(server, fragment, database, file);
    } catch (const sql::Error&) {
        try {
            dropDatabase(maintenance.db(), database, true);
        } catch (const sql::Error&) {
            // the restore's own message is the one that matters
        }
        throw;
    }
}

namespace {

// The server of a replacing restore once everything it needs is checked: nothing connects for one that cannot run.
const QString& checkedServer(const QString& server, const QString& fragment, const QString& database,
                             const QString& file) {
    connectionArguments(server, fragment);
    quotedDatabase(database);
    if (!QFileInfo(file).isFile())
        throw sql::Error(QStringLiteral("备份文件不存在：") + file);
    return server;
}

} // namespace

ReplacingRestore::ReplacingRestore(const QString& server, const QString& fragment, const QString& database,
                                   const QString& file)
    : m_maintenance(checkedServer(server, fragment, database, file), fragment, maintenanceDatabase()),
      m_database(database) {
    const QSqlDatabase db = m_maintenance.db();
    // A set in use would refuse the rename at the end; say so before a long restore. The rename stays the guard.
    refuseInUse(db, database);
    m_fresh = scratchDatabaseName(QStringLiteral("new"));
    m_old = scratchDatabaseName(QStringLiteral("old"));
    createDatabase(db, m_fresh);
    m_freshMade = true;
    try {
        restoreInto(server, fragment, m_fresh, file);
    } catch (const sql::Error&) {
        dropFresh(); // no destructor runs for an object that was never made
        throw;
    }
}

ReplacingRestore::~ReplacingRestore() {
    if (!m_swapped)
        dropFresh();
}

void ReplacingRestore::dropFresh() {
    if (!m_freshMade)
        return;
    try {
        dropDatabase(m_maintenance.db(), m_fresh, true);
        m_freshMade = false;
    } catch (const sql::Error&) {
        // left behind under its scratch name; the first error is reported
    }
}

void ReplacingRestore::swapIn() {
    const QSqlDatabase db = m_maintenance.db();
    renameDatabase(db, m_database, m_old); // refused while anyone uses the set
    try {
        renameDatabase(db, m_fresh, m_database);
    } catch (const sql::Error&) {
        try {
            renameDatabase(db, m_old, m_database);
        } catch (const sql::Error&) {
            // nothing more can be done here; the first error is reported
        }
        throw;
    }
    m_swapped = true;
}

void ReplacingRestore::takeBack() {
    if (!m_swapped)
        return;
    const QSqlDatabase db = m_maintenance.db();
    renameDatabase(db, m_database, m_fresh);
    m_swapped = false;
    renameDatabase(db, m_old, m_database);
}

void ReplacingRestore::finish() {
    if (!m_swapped)
        return;
    try {
        dropDatabase(m_maintenance.db(), m_old);
    } catch (const sql::Error&) {
        // someone reached the old set in the moment between; it stays under its scratch name
    }
}

void restoreReplacing(const QString& server, const QString& fragment, const QString& database, const QString& file) {
    ReplacingRestore restore(server, fragment, database, file);
    restore.swapIn();
    restore.finish();
}

} // namespace pgadmin
