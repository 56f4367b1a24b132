/*
 * Builds the fixtures tests share: a temporary program folder, SQLite account sets, PostgreSQL
 * servers and databases, other programs' connections and clerk logins, and a PDF text reader.
 * PostgreSQL access starts from a state file of key=value lines written by the server script,
 * which fromState turns into a PgServer; OwnPgServer runs that script itself in a folder of its
 * own. Named Qt connections get unique names from pgCounter, and each owner closes and removes its
 * connections in its destructor before dropping roles or databases. ProgramFolder changes the
 * process-wide program folder for its lifetime, and OtherConnection changes the SQLite busy
 * timeout only while it opens a file.
 */
#include "testsupport.h"

#include "common/connection.h"
#include "common/paths.h"
#include "common/sql.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QUuid>
#include <atomic>

namespace testsupport {

// Both folders are made inside the temporary folder before it becomes the program folder, so code
// under test finds them at once.
ProgramFolder::ProgramFolder() {
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("resrore"));
    paths::setProgramFolder(m_dir.path());
}

ProgramFolder::~ProgramFolder() {
    // Set back to an empty path, not to any earlier folder: an outer ProgramFolder's folder is not
    // restored when an inner one goes.
    paths::setProgramFolder(QString());
}

TempAccountSet::TempAccountSet(bool seeded) {
    // The file lies in this object's temporary folder; the schema comes first, and the seeded rows
    // go in only after it.
    m_file = SqliteFile::create(m_dir.filePath(QStringLiteral("set.mdb")));
    datagen::createSchema(m_file.db(), schema::Database::AccountSet);
    if (seeded)
        datagen::seedAccountSet(m_file.db());
}

// An unset PGTEST_STATE gives an empty path, which fromState reports as no state.
std::optional<PgServer> PgServer::get(QString* whyNot) {
    return fromState(qEnvironmentVariable("PGTEST_STATE"), whyNot);
}

std::optional<PgServer> PgServer::fromState(const QString& statePath, QString* whyNot) {
    QFile state(statePath);
    // `whyNot` is written on every failure, so callers must pass a valid pointer.
    if (statePath.isEmpty() || !state.open(QIODevice::ReadOnly)) {
        *whyNot = QStringLiteral("no PostgreSQL test server state (run the tests through ctest)");
        return std::nullopt;
    }
    PgServer s;
    // Each line splits at its first '=': "PGTEST_PORT=5433" gives key PGTEST_PORT and value
    // "5433", and a value may itself hold '='. Lines without '=' and unknown keys change nothing.
    for (const QString& line : QString::fromUtf8(state.readAll()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        // PGTEST_ABSENT ends the parse wherever it stands, whatever keys came before it.
        if (key == QLatin1String("PGTEST_ABSENT")) {
            *whyNot = QStringLiteral("PostgreSQL server binaries are not installed");
            return std::nullopt;
        }
        if (key == QLatin1String("PGTEST_SOCKET"))
            s.socket = value;
        else if (key == QLatin1String("PGTEST_HOST"))
            s.host = value;
        else if (key == QLatin1String("PGTEST_PORT"))
            s.port = value.toInt();
        else if (key == QLatin1String("PGTEST_USER"))
            s.user = value;
        else if (key == QLatin1String("PGTEST_PASSWORD"))
            s.password = value;
    }
    // Only the port is checked; a port that failed toInt() is 0 and is refused here too.
    if (s.port == 0) {
        *whyNot = QStringLiteral("PostgreSQL test server state is incomplete");
        return std::nullopt;
    }
    return s;
}

namespace {
QString pgScript() {
    return QStringLiteral(PROJECT_SOURCE_DIR "/scripts/pg-test-server.sh");
}
} // namespace

OwnPgServer::OwnPgServer() {
    const QString state = m_dir.filePath(QStringLiteral("state"));
    QProcess p;
    // Merged channels let readAll() below carry the script's errors as well as its output into the
    // reason.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(pgScript(), {QStringLiteral("start"), state});
    // A timeout after 120 s, a crash or a non-zero exit leaves m_server empty.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_whyNot = QStringLiteral("a server of its own did not start: ") + QString::fromUtf8(p.readAll());
        return;
    }
    m_server = PgServer::fromState(state, &m_whyNot);
}

OwnPgServer::~OwnPgServer() {
    // The stop runs even when the start failed; execute() blocks until the script ends.
    QProcess::execute(pgScript(), {QStringLiteral("stop"), m_dir.filePath(QStringLiteral("state"))});
}

bool OwnPgServer::restart() {
    // Without a server the script is never run and the answer is false.
    return m_server &&
           QProcess::execute(pgScript(), {QStringLiteral("restart"), m_dir.filePath(QStringLiteral("state"))}) == 0;
}

namespace {
// One counter for all connection names in the process, so no two names clash.
std::atomic<int> pgCounter{0};

QSqlDatabase openOnSocket(const PgServer& s, const QString& connection, const QString& database) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(s.socket);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setDatabaseName(database);
    if (!db.open())
        throw sql::Error(db.lastError(), QStringLiteral("connect ") + database);
    return db;
}
} // namespace

OtherConnection::OtherConnection(const QString& path) {
    // The busy timeout is a process-wide setting, lowered to 2000 ms only while this file opens;
    // the guard puts the usual value back even when open() throws.
    const int usual = SqliteFile::busyTimeout();
    SqliteFile::setBusyTimeout(2000);
    const auto restore = qScopeGuard([usual] { SqliteFile::setBusyTimeout(usual); });
    m_file = SqliteFile::open(path);
}

OtherConnection::OtherConnection(const PgServer& server, const QString& database)
    : m_connection(QStringLiteral("other-%1").arg(++pgCounter)) {
    server::openDatabase(m_connection, QStringLiteral("%1:%2").arg(server.socket).arg(server.port),
                         QStringLiteral("User ID=%1;").arg(server.user), database);
}

OtherConnection::~OtherConnection() {
    // A SQLite connection has an empty m_connection, so it stops after releasing the file.
    m_file.reset();
    if (m_connection.isEmpty())
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

PgClerk::PgClerk(const PgServer& server, const QSqlDatabase& owner)
    : m_server(server), m_owner(owner), m_role(uniqueDatabaseName(QStringLiteral("clerk"))) {
    sql::exec(owner, QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(m_role));
    // ALL TABLES and ALL SEQUENCES cover only what exists now: tables made after the clerk get no
    // grants.
    sql::exec(
        owner,
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO \"%1\"").arg(m_role));
    sql::exec(owner,
              QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO \"%1\"").arg(m_role));
}

PgClerk::~PgClerk() {
    // The clerk's connections go first; the results of both drops below are not checked.
    for (const QString& c : m_connections) {
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
    // DROP OWNED also revokes the role's granted rights, which lets DROP ROLE go through.
    QSqlQuery(m_owner).exec(QStringLiteral("DROP OWNED BY \"%1\"").arg(m_role));
    QSqlQuery(m_owner).exec(QStringLiteral("DROP ROLE \"%1\"").arg(m_role));
}

QSqlDatabase PgClerk::connect(const QString& connectionName) {
    // The name is kept before opening so the destructor removes it.
    m_connections << connectionName;
    return server::openDatabase(connectionName, QStringLiteral("%1:%2").arg(m_server.socket).arg(m_server.port),
                                QStringLiteral("User ID=%1;").arg(m_role), m_owner.databaseName());
}

QSqlDatabase OtherConnection::db() const {
    // The server connection is looked up without opening it again.
    return m_file ? m_file->db() : QSqlDatabase::database(m_connection, false);
}

QString serverKindsStatement() {
    return QStringLiteral(
        "SELECT * FROM (VALUES "
        "(32767::int2, '-2147483648'::int4, 9223372036854775807::int8, -9007199254740993::int8, 0.1::float4, "
        "0.30000000000000004::float8, 5e-324::float8, 'Infinity'::float8, '-Infinity'::float8, 'NaN'::float8, "
        "-0.0::float8, 1.7976931348623157e308::float8, 123456789.123456789::float8, "
        "12345678901234567890.123456789::numeric, 1e-30::numeric, '2024-02-29'::date, '0099-12-31'::date, "
        "'infinity'::date, '2000-01-01 BC'::date, 'ab'::char(4), '长文本'::varchar, 'x'::text, true, "
        "'2024-03-01 12:34:56'::timestamp, '23:59:59'::time, '\\x00ff'::bytea, '{\"a\": 1}'::json, "
        "'00000000-0000-0000-0000-000000000001'::uuid, 7::oid), "
        "(0::int2, 0, 0::int8, -1::int8, -1e38::float4, 1e22::float8, 1e23::float8, 9007199254740993::float8, "
        "-123.45::float8, 4.35::float8, 1e-7::float8, 100::float8, 2.5e-10::float8, -0.5::numeric, 0::numeric, "
        "'1970-01-01'::date, '9999-12-31'::date, NULL, NULL, NULL, '', NULL, false, NULL, NULL, NULL, NULL, "
        "NULL, NULL), "
        "(NULL::int2, NULL::int4, NULL::int8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"
        ") AS v");
}

QString uniqueDatabaseName(const QString& stem) {
    // Id128 gives the UUID as 32 hex digits without braces or hyphens; the first 8 follow the
    // process id.
    return QStringLiteral("%1_%2_%3")
        .arg(stem)
        .arg(QCoreApplication::applicationPid())
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
}

bool databaseExists(const QSqlDatabase& maintenance, const QString& name) {
    return sql::scalar(maintenance, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name})
               .toInt() > 0;
}

PgDatabase::PgDatabase(const PgServer& server, const QString& name) : m_server(server), m_name(name) {
    // The admin handle lives in an inner scope so that no QSqlDatabase copy remains when
    // removeDatabase() runs.
    const QString admin = QStringLiteral("pgadmin-%1").arg(++pgCounter);
    {
        QSqlDatabase db = openOnSocket(server, admin, QStringLiteral("postgres"));
        // TEMPLATE template0 lets the UTF8 encoding differ from the template's own.
        sql::exec(db, QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(name));
    }
    QSqlDatabase::removeDatabase(admin);
    m_connection = QStringLiteral("pgtest-%1").arg(++pgCounter);
    // This connection stays open for db() until the destructor.
    openOnSocket(server, m_connection, name);
}

PgDatabase::~PgDatabase() {
    {
        // The handle must go out of scope before removeDatabase().
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    const QString admin = QStringLiteral("pgadmin-%1").arg(++pgCounter);
    try {
        QSqlDatabase db = openOnSocket(m_server, admin, QStringLiteral("postgres"));
        // FORCE ends other sessions still on the database; any error is swallowed so the
        // destructor never throws.
        sql::exec(db, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
    } catch (const sql::Error&) {
        // the server is going away with the fixture anyway
    }
    QSqlDatabase::removeDatabase(admin);
}

QSqlDatabase PgDatabase::db() const {
    return QSqlDatabase::database(m_connection, false);
}

Boxes::Boxes()
    : dialogs::Recorder([](const dialogs::Event& e) {
          ADD_FAILURE() << "unanswered question: " << e.title.toStdString() << ": " << e.text.toStdString();
      }) {}

} // namespace testsupport

namespace testsupport {

QString pdfText(const QString& path) {
    QProcess p;
    // "-" sends the text to standard output, read as UTF-8 to match -enc.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // A missing tool, a timeout after 60 s or a non-zero exit all give a null string.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace testsupport
