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
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>

namespace pgadmin {
namespace {

std::atomic<int> connectionCounter{0};

// A tool's own complaint that the card it read is none it can load.
bool unreadableCard(const QString& toolText) {
    static const QRegularExpression re(QStringLiteral("not a valid archive|could not read from input file|"
                                                      "did not find magic string|unsupported version|"
                                                      "unrecognized data block|input file is too short"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(toolText).hasMatch();
}

// Runs a tool without a shell. A failure throws `what` in the system's words, with the cause where the tool's text
// shows a common one; a tool that crashed is named as such, with `likelyCause` (what it read that may have broken
// it). The tool's command line, exit and own text go to the log.
void runTool(const QString& settingKey, const QStringList& arguments, const QString& what,
             const QString& likelyCause = QString()) {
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
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return;
    dberror::log(QStringLiteral("%1 %2\n%3\n%4")
                     .arg(program, arguments.join(QLatin1Char(' ')),
                          p.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit code %1").arg(p.exitCode())
                                                                 : QStringLiteral("crashed"),
                          err.isEmpty() ? QStringLiteral("(nothing on stderr)") : err));
    // Only the causes a tool's text names plainly; the rest is the log's.
    sql::Error::Cause cause = dberror::classify(QSqlError(QString(), err, QSqlError::UnknownError));
    if (cause != sql::Error::Cause::LoginRefused && cause != sql::Error::Cause::ConnectionLost &&
        cause != sql::Error::Cause::DiskFull)
        cause = sql::Error::Cause::Other;
    QString why = dberror::causeText(cause);
    if (why.isEmpty() && unreadableCard(err))
        why = QStringLiteral("备份卡已损坏，或不是本系统的备份卡。");
    if (why.isEmpty() && p.exitStatus() == QProcess::CrashExit) {
        // A crash says nothing of itself; the tool is named by its setting, whatever file stands in for it.
        QString parts = settingKey.section(QLatin1Char('/'), -1) + QStringLiteral("意外终止");
        if (err.isEmpty())
            parts += QStringLiteral("，没有说明原因");
        if (!likelyCause.isEmpty())
            parts += QStringLiteral("，") + likelyCause;
        why = parts + QStringLiteral("。");
    }
    QString text = what;
    if (!why.isEmpty())
        text += QLatin1Char('\n') + why;
    text += QLatin1Char('\n') + QStringLiteral("详细原因已记入日志文件%1。").arg(QFileInfo(dberror::logFile()).fileName());
    throw sql::Error(text, cause);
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

DatabaseExists::DatabaseExists(const QString& name)
    : sql::Error(QStringLiteral("服务器上已有名为【%1】的数据库！").arg(name)), m_name(name) {}

void createDatabase(const QSqlDatabase& maintenance, const QString& name) {
    const QString statement =
        QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quotedDatabase(name));
    try {
        sql::exec(maintenance, statement);
    } catch (const sql::Error& e) {
        if (e.code() == QLatin1String("42P04")) // duplicate_database; the server's own text is in the log
            throw DatabaseExists(name);
        throw;
    }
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
    runTool(QStringLiteral("tools/pg_dump"), args,
            QStringLiteral("数据库【%1】的数据未能读出，备份卡没有写成。").arg(database));
}

void restoreInto(const QString& server, const QString& fragment, const QString& database, const QString& file) {
    QStringList args = connectionArguments(server, fragment);
    quotedDatabase(database);
    if (!QFileInfo(file).isFile())
        throw sql::Error(QStringLiteral("备份文件不存在：") + file);
    args << QStringLiteral("--no-owner") << QStringLiteral("--exit-on-error") << QStringLiteral("--dbname=") + database
         << absoluteFile(file);
    runTool(QStringLiteral("tools/pg_restore"), args,
            QStringLiteral("备份卡【%1】未能载入数据库。").arg(QFileInfo(file).fileName()),
            QStringLiteral("备份卡很可能已损坏"));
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

// A run's lock: held by the run while it lives, taken by a sweep before it touches the run's databases, so that
// neither meets the other half-way. Advisory locks belong to one database, so every VIVA of a server takes them on
// the one database kept for them, whatever maintenance database it was set up with.
constexpr int runLockClass = 0x56495641;
const QString lockDatabase = QStringLiteral("vorda_restore_locks");

int runLockKey(const QString& run) {
    return int(run.toUInt(nullptr, 16));
}

bool databaseExists(const QSqlDatabase& maintenance, const QString& name) {
    return sql::scalar(maintenance, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).isValid();
}

// A replacing restore loads the card into a database of its own (CREATEDB) and renames the set's database, which only
// its owner may; a login lacking either is told which before anything is made.
void refuseWithoutRestoreRights(const QSqlDatabase& maintenance, const QString& database) {
    const QList<QVariantList> rights = sql::rowValues(
        maintenance, QStringLiteral("SELECT r.rolsuper OR r.rolcreatedb, coalesce((SELECT pg_has_role(current_user, "
                                    "d.datdba, 'MEMBER') FROM pg_database d WHERE d.datname = ?), true) "
                                    "FROM pg_roles r WHERE r.rolname = current_user"),
        {database});
    if (rights.isEmpty())
        return; // a role the catalogue does not list: the server answers for itself
    if (!rights.first().at(0).toBool())
        throw sql::Error(QStringLiteral("此登录没有建立数据库的权限（CREATEDB），不能恢复帐套【%1】：恢复要先把备份卡载入"
                                        "一个新建的数据库。请用有此权限的登录，或请服务器管理员授予此权限。")
                             .arg(database));
    if (!rights.first().at(1).toBool())
        throw sql::Error(QStringLiteral("此登录不是数据库【%1】的所有者，不能恢复帐套：恢复要替换这个数据库，只有它的所有者"
                                        "可以。请用其所有者的登录，或请服务器管理员更改所有者。")
                             .arg(database));
}

const QString freshPrefix = QStringLiteral("vorda_new_");
const QString oldPrefix = QStringLiteral("vorda_old_");

// A run's record names the set and the place of the caller's other work; only names and hexadecimal digits, so the
// comment's text (which a statement cannot bind) holds nothing typed.
QString recordText(const QString& run, const QString& set, const QString& place) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]*$"));
    quotedDatabase(set);
    if (!hex.match(run).hasMatch() || !hex.match(place).hasMatch())
        throw sql::Error(QStringLiteral("恢复记录无效"));
    return QStringLiteral("vorda-restore run=%1 set=%2 place=%3").arg(run, set, place);
}

struct Record {
    QString run, set, place;
};

std::optional<Record> parseRecord(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^vorda-restore run=([0-9a-f]{8}) set=([A-Za-z_][A-Za-z0-9_]{0,62}) place=([0-9a-f]*)$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return Record{m.captured(1), m.captured(2), m.captured(3)};
}

void writeRecord(const QSqlDatabase& db, const QString& database, const QString& text) {
    sql::exec(db, QStringLiteral("COMMENT ON DATABASE %1 IS %2")
                      .arg(quotedDatabase(database),
                           text.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + text + QLatin1Char('\'')));
}

void admitConnections(const QSqlDatabase& db, const QString& database, bool admit) {
    sql::exec(db, QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS %2")
                      .arg(quotedDatabase(database), admit ? QStringLiteral("true") : QStringLiteral("false")));
}

// The old set takes its name back and the restored copy becomes the run's scratch database again, in one
// transaction.
void putOldBack(const QSqlDatabase& db, const QString& database, const QString& fresh, const QString& old,
                const QString& record) {
    sql::Transaction tx(db);
    renameDatabase(db, database, fresh);
    renameDatabase(db, old, database);
    writeRecord(db, database, QString());
    writeRecord(db, fresh, record);
    tx.commit();
}

} // namespace

// A program's run locks. This version takes them on the database kept for them (made by the first login that may
// create databases) and on its maintenance database, where the previous version took them; a login that may not
// make the database before anyone has takes them on its maintenance database alone, without asking for it. A lock is
// free only when no other session of the server holds it on any database, so that runs of either version and of any
// maintenance database are left to whoever runs them.
class RunLocks {
public:
    // `make`: the database is made when missing and this login may make it; else a missing one is done without.
    RunLocks(const QString& server, const QString& fragment, const QSqlDatabase& maintenance, bool make = true)
        : m_maintenance(maintenance) {
        if (!databaseExists(maintenance, lockDatabase) && make && mayCreateDatabases(maintenance)) {
            try {
                createDatabase(maintenance, lockDatabase);
            } catch (const sql::Error& e) {
                if (e.cause() == sql::Error::Cause::ConnectionLost)
                    throw;
                // another program made it meanwhile, or the server refused it all the same
                if (!databaseExists(maintenance, lockDatabase))
                    dberror::log(QStringLiteral("run locks on the maintenance database alone: ") + e.text());
            }
        }
        if (databaseExists(maintenance, lockDatabase)) {
            try {
                m_connection.emplace(server, fragment, lockDatabase);
            } catch (const sql::Error& e) {
                dberror::log(QStringLiteral("run locks on the maintenance database alone: ") + e.text());
            }
        }
        m_pids << backendPid(maintenance);
        if (m_connection)
            m_pids << backendPid(m_connection->db());
    }
    // Takes the run's lock where this program takes it, and keeps it only when no other session holds it anywhere.
    bool tryLock(const QString& run) const {
        if (m_connection && !take(m_connection->db(), run))
            return false;
        if (!take(m_maintenance, run)) {
            if (m_connection)
                release(m_connection->db(), run);
            return false;
        }
        const QString others =
            QStringLiteral("SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 2 "
                           "AND classid::bigint = ? AND objid::bigint = ? AND pid <> ? AND pid <> ? LIMIT 1");
        if (sql::scalar(m_maintenance, others, {qint64(runLockClass), qint64(run.toUInt(nullptr, 16)),
                                                m_pids.first(), m_pids.last()})
                .isValid()) {
            unlock(run);
            return false;
        }
        return true;
    }
    void unlock(const QString& run) const {
        release(m_maintenance, run);
        if (m_connection)
            release(m_connection->db(), run);
    }

private:
    // Only a login the server lets create databases asks for one: any other would be refused, every time.
    static bool mayCreateDatabases(const QSqlDatabase& db) {
        return sql::scalar(db,
                           QStringLiteral("SELECT rolsuper OR rolcreatedb FROM pg_roles WHERE rolname = current_user"))
            .toBool();
    }
    static int backendPid(const QSqlDatabase& db) {
        return sql::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toInt();
    }
    static bool take(const QSqlDatabase& db, const QString& run) {
        return sql::scalar(db, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {runLockClass, runLockKey(run)})
            .toBool();
    }
    static void release(const QSqlDatabase& db, const QString& run) {
        sql::scalar(db, QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {runLockClass, runLockKey(run)});
    }
    QSqlDatabase m_maintenance;
    std::optional<Connection> m_connection;
    QList<int> m_pids;
};

ReplacingRestore::ReplacingRestore(const QString& server, const QString& fragment, const QString& database,
                                   const QString& file, const QString& place, RestoreHook hook)
    : m_maintenance(checkedServer(server, fragment, database, file), fragment, maintenanceDatabase()),
      m_locks(std::make_unique<RunLocks>(server, fragment, m_maintenance.db())), m_hook(std::move(hook)),
      m_database(database), m_place(place) {
    const QSqlDatabase db = m_maintenance.db();
    refuseWithoutRestoreRights(db, database);
    // A set in use would refuse the swap at the end; say so before a long restore. The swap checks again.
    refuseInUse(db, database);
    do
        m_run = QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    while (!m_locks->tryLock(m_run));
    m_fresh = freshPrefix + m_run;
    m_old = oldPrefix + m_run;
    createDatabase(db, m_fresh);
    m_freshMade = true;
    try {
        writeRecord(db, m_fresh, recordText(m_run, m_database, m_place));
        step(RestoreStep::Loading);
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
        // left behind under its recorded name for the next sweep; the first error is reported
    }
}

void ReplacingRestore::swapIn(bool held) {
    const QSqlDatabase db = m_maintenance.db();
    sql::Transaction tx(db);
    refuseInUse(db, m_database); // the renames wait a moment for users to leave, then refuse as well
    renameDatabase(db, m_database, m_old);
    step(RestoreStep::BetweenRenames);
    renameDatabase(db, m_fresh, m_database);
    if (held)
        admitConnections(db, m_database, false);
    writeRecord(db, m_old, recordText(m_run, m_database, m_place));
    writeRecord(db, m_database, QString());
    tx.commit();
    m_swapped = true;
}

void ReplacingRestore::takeBack() {
    if (!m_swapped)
        return;
    putOldBack(m_maintenance.db(), m_database, m_fresh, m_old, recordText(m_run, m_database, m_place));
    m_swapped = false;
}

void ReplacingRestore::open() {
    admitConnections(m_maintenance.db(), m_database, true);
}

void ReplacingRestore::finish() {
    if (!m_swapped)
        return;
    try {
        dropDatabase(m_maintenance.db(), m_old);
    } catch (const sql::Error&) {
        // someone reached the old set in the moment between; it stays under its recorded name for the next sweep
    }
}

void restoreReplacing(const QString& server, const QString& fragment, const QString& database, const QString& file) {
    ReplacingRestore restore(server, fragment, database, file);
    restore.swapIn(false);
    restore.finish();
}

QList<SweptRestore> sweepRestores(const QString& server, const QString& fragment, const RunConfirmation& confirmed) {
    Connection maintenance(server, fragment, maintenanceDatabase());
    const QSqlDatabase db = maintenance.db();
    const RunLocks locks(server, fragment, db);
    static const QRegularExpression name(QStringLiteral("^vorda_(new|old)_([0-9a-f]{8})?"));
    QList<SweptRestore> out;
    const QList<QVariantList> leftovers = sql::rowValues(
        db, QStringLiteral("SELECT datname::text, coalesce(shobj_description(oid, 'pg_database'), '') FROM pg_database "
                           "WHERE datname ~ '^vorda_(new|old)_' ORDER BY datname"));
    for (const QVariantList& row : leftovers) {
        const QString database = row.at(0).toString();
        const QRegularExpressionMatch m = name.match(database);
        const bool old = m.captured(1) == QLatin1String("old");
        // A run's own name is its prefix and key alone; anything else is a database of an earlier version.
        const QString run = database.size() == freshPrefix.size() + 8 ? m.captured(2) : QString();
        const std::optional<Record> record = parseRecord(row.at(1).toString());
        SweptRestore swept;
        swept.database = database;
        if (record && record->run == run) {
            swept.set = record->set;
            swept.run = run;
        }
        if (run.isEmpty()) {
            swept.why = QStringLiteral("没有恢复记录，是早先版本留下的");
            out << swept;
            continue;
        }
        if (!locks.tryLock(run))
            continue; // its run is still under way
        try {
            if (!old) {
                // Never swapped in: the set is as it was.
                dropDatabase(db, database);
                swept.outcome = swept.set.isEmpty() ? SweptRestore::Outcome::Cleared : SweptRestore::Outcome::Undone;
            } else if (swept.set.isEmpty()) {
                swept.why = QStringLiteral("没有恢复记录");
            } else {
                const QVariant admits = sql::scalar(
                    db, QStringLiteral("SELECT datallowconn FROM pg_database WHERE datname = ?"), {swept.set});
                if (!admits.isValid()) {
                    swept.why = QStringLiteral("服务器上已没有帐套【%1】，此数据库是它恢复前的数据").arg(swept.set);
                } else if (admits.toBool()) {
                    dropDatabase(db, database); // the restore was completed; only its old set was left
                    swept.outcome = SweptRestore::Outcome::Completed;
                } else if (const std::optional<bool> done = confirmed(run, swept.set, record->place); !done) {
                    swept.why = QStringLiteral("帐套【%1】的恢复由另一台电脑进行，须在那里处理").arg(swept.set);
                } else if (*done) {
                    admitConnections(db, swept.set, true);
                    dropDatabase(db, database);
                    swept.outcome = SweptRestore::Outcome::Completed;
                } else {
                    const QString fresh = freshPrefix + run;
                    putOldBack(db, swept.set, fresh, database, recordText(run, swept.set, record->place));
                    dropDatabase(db, fresh);
                    swept.outcome = SweptRestore::Outcome::Undone;
                }
            }
        } catch (const sql::Error& e) {
            if (e.cause() == sql::Error::Cause::ConnectionLost)
                throw;
            swept.why = e.text();
        }
        locks.unlock(run);
        out << swept;
    }
    return out;
}

RestoreHold restoreHold(const QString& server, const QString& fragment, const QString& database) {
    quotedDatabase(database);
    Connection maintenance(server, fragment, maintenanceDatabase());
    const QSqlDatabase db = maintenance.db();
    const QVariant admits =
        sql::scalar(db, QStringLiteral("SELECT datallowconn FROM pg_database WHERE datname = ?"), {database});
    // The swap's renames hold the set's database exclusively until they commit.
    const bool renaming =
        sql::scalar(db,
                    QStringLiteral("SELECT 1 FROM pg_locks l JOIN pg_database d ON d.oid = l.objid "
                                   "WHERE l.locktype = 'object' AND l.classid = 'pg_database'::regclass "
                                   "AND l.mode = 'AccessExclusiveLock' AND l.granted AND d.datname = ?"),
                    {database})
            .isValid();
    const RunLocks locks(server, fragment, db, false);
    bool running = false, cut = false;
    for (const QVariantList& row :
         sql::rowValues(db, QStringLiteral("SELECT datname::text, coalesce(shobj_description(oid, 'pg_database'), '') "
                                           "FROM pg_database WHERE datname ~ '^vorda_(new|old)_' ORDER BY datname"))) {
        const QString name = row.at(0).toString();
        const std::optional<Record> record = parseRecord(row.at(1).toString());
        if (!record || record->set != database || !name.endsWith(QLatin1Char('_') + record->run))
            continue;
        if (!locks.tryLock(record->run)) {
            running = true;
            continue;
        }
        locks.unlock(record->run);
        cut = cut || name.startsWith(oldPrefix);
    }
    const bool held = !admits.isValid() || !admits.toBool();
    if (running && (held || renaming))
        return RestoreHold::Running;
    if (cut && held)
        return RestoreHold::Cut;
    return RestoreHold::None;
}

QString holdText(const QString& database, RestoreHold hold) {
    switch (hold) {
    case RestoreHold::Running:
        return QStringLiteral("帐套【%1】正在由VIVA恢复，暂不能使用，请等恢复完成后再试！").arg(database);
    case RestoreHold::Cut:
        return QStringLiteral("帐套【%1】上次的恢复被中断，暂不能使用，请启动VIVA完成恢复！").arg(database);
    case RestoreHold::None:
        break;
    }
    return QString();
}

} // namespace pgadmin
