/*
 * Builds the database and settings files the program folder ships, and copies them into a program
 * folder where they are absent. Each database build starts with freshFile, which yields an empty
 * SQLite file. createSchema then runs the engine's DDL, and the seed helpers turn lists of SeedRow
 * into inserts. The same SeedRow lists feed live inserts through sql::insertRow and the text of
 * the PostgreSQL server-set script through insertStatement, so file sets and the script share the
 * super administrator and print column rows. buildShipped must set the program folder and write
 * settings.ini before any database, because initialPasswordHash reads the settings.
 */
#include "datagen.h"

#include "assembly/scmodelschema.h"

#include "common/filecopy.h"
#include "common/password.h"
#include "common/paths.h"
#include "common/printcatalogue.h"
#include "common/settings.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace datagen {
namespace {

// One row to insert: the target table and a column-to-value map. QVariantMap keeps its keys
// sorted, so generated column lists come out in key order, not in the order written.
struct SeedRow {
    QString table;
    QVariantMap values;
};

// One user row holding the given hash, then one right row per key of rightKeys, with pd set to the
// string "true". That makes 176 right rows for n5 to n180.
QList<SeedRow> superAdministratorRows(const QString& passwordHash) {
    QList<SeedRow> rows;
    rows << SeedRow{QStringLiteral("用户信息表"), {{"yhmc", superAdministrator()}, {"yhkl", passwordHash}}};
    for (const QString& key : rightKeys())
        rows << SeedRow{QStringLiteral("用户权限表"),
                        {{"yhmc", superAdministrator()}, {"yhqx", key}, {"pd", QStringLiteral("true")}}};
    return rows;
}

// The single settings row. Every value is a string literal, so literal() quotes each of them in
// the server script, numbers like "0.00" included.
QList<SeedRow> settingsRows() {
    return {SeedRow{QStringLiteral("系统信息表"),
                    {{"xsdcd", "0.00"},
                     {"sffs", "0"},
                     {"shf", "false"},
                     {"fkc", "false"},
                     {"hpcx", "bm"},
                     {"sfgz", "false"},
                     {"gzqx", "true"}}}};
}

// Two rows per print list, the caption row then the column row. The first entry goes to dyll and
// the rest to columns named by position, so a row {c, a, b} becomes dyll=c, "1"=a, "2"=b.
QList<SeedRow> printColumnRows() {
    QList<SeedRow> rows;
    for (const printcat::PrintList& list : printcat::printLists()) {
        for (const QStringList& row : {printcat::defaultCaptionRow(list), printcat::defaultColumnRow(list)}) {
            QVariantMap values{{"dyll", row.first()}};
            for (int i = 1; i < row.size(); ++i)
                values.insert(QString::number(i), row.at(i));
            rows << SeedRow{QStringLiteral("打印初始表"), values};
        }
    }
    return rows;
}

// Inserts in list order and opens no transaction; callers that need all rows or none wrap it in
// sql::Transaction.
void insertAll(const QSqlDatabase& db, const QList<SeedRow>& rows) {
    for (const SeedRow& r : rows)
        sql::insertRow(db, r.table, r.values);
}

// Null becomes NULL, and Int, LongLong and Double go out unquoted through toString. Anything else
// is single-quoted with each quote doubled, so O'Neil becomes 'O''Neil'.
QString literal(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        return v.toString();
    QString s = v.toString();
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Columns and values are collected in the same pass over the map, so each value stays at the
// position of its column. Table and column names go through schema::quoteIdentifier.
QString insertStatement(const SeedRow& r) {
    QStringList cols, vals;
    for (auto it = r.values.begin(); it != r.values.end(); ++it) {
        cols << schema::quoteIdentifier(it.key());
        vals << literal(it.value());
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(schema::quoteIdentifier(r.table), cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
}

// Hashes the canonical form of the configured initial password. The settings come from the program
// folder, so paths::setProgramFolder must run first.
QString initialPasswordHash() {
    return password::hashPassword(*password::canonicalPassword(settings::value("superadmin/initial_password")));
}

// Creates the parent folder, then deletes the old file and its journals before creating the empty
// file, so nothing of a previous build remains.
SqliteFile freshFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    filecopy::removeJournalFiles(path); // an old journal would be played into the new file
    return SqliteFile::create(path);
}

} // namespace

QString superAdministrator() {
    return QStringLiteral("超级管理员");
}

// n5 through n180 inclusive, 176 keys in ascending order.
QStringList rightKeys() {
    QStringList keys;
    for (int i = 5; i <= 180; ++i)
        keys << QStringLiteral("n%1").arg(i);
    return keys;
}

// The dialect follows the connection. On PostgreSQL the citext extension is created before any DDL
// statement runs, and all statements share one transaction committed after the last.
void createSchema(const QSqlDatabase& db, schema::Database which) {
    const schema::Engine engine = sql::isPostgres(db) ? schema::Engine::Postgres : schema::Engine::Sqlite;
    sql::Transaction tx(db);
    if (engine == schema::Engine::Postgres)
        sql::exec(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    for (const QString& statement : schema::ddl(which, engine))
        sql::exec(db, statement);
    tx.commit();
}

void seedSuperAdministrator(const QSqlDatabase& db, const QString& passwordHash) {
    insertAll(db, superAdministratorRows(passwordHash));
}

void seedSettingsRow(const QSqlDatabase& db) {
    insertAll(db, settingsRows());
}

void seedPrintColumns(const QSqlDatabase& db) {
    insertAll(db, printColumnRows());
}

// Super administrator, settings row, then print columns, all under one commit.
void seedAccountSet(const QSqlDatabase& db) {
    sql::Transaction tx(db);
    seedSuperAdministrator(db, initialPasswordHash());
    seedSettingsRow(db);
    seedPrintColumns(db);
    tx.commit();
}

// The system schema is committed on its own first. Then come the seed rows and one set-info row
// for the built-in set, whose bclj is paths::builtinMarker(), in a second transaction.
void buildSystemDatabase(const QString& path) {
    SqliteFile f = freshFile(path);
    createSchema(f.db(), schema::Database::System);
    sql::Transaction tx(f.db());
    seedAccountSet(f.db());
    sql::insertRow(f.db(), QStringLiteral("帐套信息表"),
                   {{"ztbh", "00"},
                    {"ztmc", QStringLiteral("演示帐套")},
                    {"bclj", paths::builtinMarker()},
                    {"jlrq", "2026-01-01"},
                    {"kl", ""},
                    {"net", ""}});
    tx.commit();
}

// Tables and seed rows come from ScModelSchema rather than createSchema, and no transaction is
// opened here.
void buildScModel(const QString& path) {
    SqliteFile f = freshFile(path);
    zelmar::ScModelSchema::create(f.db());
    zelmar::ScModelSchema::seedSuperAdministrator(f.db());
}

// AccountSet schema first. Then the standard seed and the demo content go in one transaction,
// since fillDemoContent writes onto the seeded settings row.
void buildBuiltinSet(const QString& path) {
    SqliteFile f = freshFile(path);
    createSchema(f.db(), schema::Database::AccountSet);
    sql::Transaction tx(f.db());
    seedAccountSet(f.db());
    fillDemoContent(f.db());
    tx.commit();
}

void buildSysBase(const QString& path) {
    SqliteFile f = freshFile(path);
    createSchema(f.db(), schema::Database::SysBase);
    // The one template row: a new server set starts with the settings of a new file set.
    insertAll(f.db(), settingsRows());
}

// Schema only; the report and help builds insert no rows.
void buildReportDatabase(const QString& path) {
    SqliteFile f = freshFile(path);
    createSchema(f.db(), schema::Database::Report);
}

void buildHelpDatabase(const QString& path) {
    SqliteFile f = freshFile(path);
    createSchema(f.db(), schema::Database::Help);
}

// The old file is deleted first so that keys no longer declared do not survive. sync flushes every
// declared default to disk before returning.
void writeDefaultSettings(const QString& path) {
    QFile::remove(path);
    QSettings ini(path, QSettings::IniFormat);
    for (const auto& [key, value] : settings::declaredDefaults())
        ini.setValue(key, value);
    ini.sync();
}

// Header comment, citext extension, the PostgreSQL AccountSet DDL, then INSERTs for the super
// administrator and print column rows. Each statement ends with ';', statements are joined by
// newlines, and a final newline ends the text.
QString serverSetScript() {
    QStringList out;
    out << QStringLiteral("-- Creates the tables of a server account set and its first rows.");
    out << QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext;");
    for (const QString& statement : schema::ddl(schema::Database::AccountSet, schema::Engine::Postgres))
        out << statement + QLatin1Char(';');
    // The settings row is a template row: it comes from SysBase.mdb when the set is made.
    QList<SeedRow> rows = superAdministratorRows(initialPasswordHash()) + printColumnRows();
    for (const SeedRow& r : rows)
        out << insertStatement(r) + QLatin1Char(';');
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Paths relative to the program folder with '/' separators. installMissing copies exactly these,
// so the list has to name each file buildShipped writes.
QStringList shippedFiles() {
    return {QStringLiteral("data/KORVEX.mdb"),
            QStringLiteral("data/report.mdb"),
            QStringLiteral("data/help.mdb"),
            QStringLiteral("data/settings.ini"),
            QStringLiteral("data/KELTRASQLB.ini"),
            QStringLiteral("data/SysBase.mdb"),
            QStringLiteral("resrore/vorda_soft 2000.mdb"),
            QStringLiteral("sc_model.mdb")};
}

// Writes settings before the databases, because initialPasswordHash reads them. The script is
// written last through QSaveFile, which replaces the target only when commit succeeds.
void buildShipped(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("/data"));
    QDir().mkpath(folder + QStringLiteral("/resrore"));
    // The generator reads its settings (the initial password) from the folder it builds.
    paths::setProgramFolder(folder);
    writeDefaultSettings(folder + QStringLiteral("/data/settings.ini"));
    buildSystemDatabase(folder + QStringLiteral("/data/KORVEX.mdb"));
    buildReportDatabase(folder + QStringLiteral("/data/report.mdb"));
    buildHelpDatabase(folder + QStringLiteral("/data/help.mdb"));
    buildSysBase(folder + QStringLiteral("/data/SysBase.mdb"));
    buildBuiltinSet(folder + QStringLiteral("/resrore/vorda_soft 2000.mdb"));
    buildScModel(folder + QStringLiteral("/sc_model.mdb"));
    QSaveFile script(folder + QStringLiteral("/data/KELTRASQLB.ini"));
    if (!script.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("cannot write ") + script.fileName());
    script.write(serverSetScript().toUtf8());
    if (!script.commit())
        throw Failure(QStringLiteral("cannot write ") + script.fileName());
}

// A target that already exists is skipped, so a user's file is never overwritten. A missing one is
// copied to target.part and renamed into place, so a failed copy never leaves a partial file under
// the real name. The first failure throws, and files installed before it stay.
QStringList installMissing(const QString& shippedFolder, const QString& programFolder) {
    QStringList copied;
    for (const QString& rel : shippedFiles()) {
        const QString target = programFolder + QLatin1Char('/') + rel;
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QString temp = target + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a .part left by an earlier failed run must go first.
        QFile::remove(temp);
        filecopy::removeJournalFiles(target); // what a deleted file left beside it is not the new file's
        if (!QFile::copy(shippedFolder + QLatin1Char('/') + rel, temp) || !QFile::rename(temp, target))
            throw Failure(QStringLiteral("cannot install ") + target);
        // Owner read/write; group and others read only.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther);
        copied << rel;
    }
    return copied;
}

} // namespace datagen
