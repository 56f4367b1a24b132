#include "setupgrade.h"

#include "driver.h"
#include "schema.h"
#include "sql.h"
#include "writecounts.h"

#include "dberror.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QStringList>

namespace setupgrade {
namespace {

// The tables whose columns grew since the first sets were made.
const QStringList& grownTables() {
    static const QStringList tables{QStringLiteral("库存信息表")};
    return tables;
}

// The statements that give a table the columns it lacks; none when it has them all (or the set lacks the table).
QStringList missing(const QSqlDatabase& db, const QString& table) {
    const QSqlRecord record = db.record(table);
    if (record.isEmpty())
        return {};
    QStringList present;
    for (int i = 0; i < record.count(); ++i)
        present << record.fieldName(i);
    return schema::addedColumnsDdl(*schema::findTable(schema::Database::AccountSet, table), present,
                                   sql::isPostgres(db) ? schema::Engine::Postgres : schema::Engine::Sqlite);
}

// The set's tables whose commits are counted, as the set has them.
QStringList countedTables(const QSqlDatabase& db) {
    const QStringList present = db.tables();
    QStringList out;
    for (const schema::Table& t : schema::tables(schema::Database::AccountSet))
        if (!sql::writecounts::scratch(t.name) && present.contains(t.name, Qt::CaseInsensitive))
            out << t.name;
    return out;
}

// A file's counts: one row a table, found by its integer key (the table's INTEGER PRIMARY KEY, which VACUUM keeps),
// counted by the program's own commits (writecounts.h), never by a trigger: a trigger per row written made every
// writer pay an UPDATE per row.
const QString kSqliteCountsTable =
    QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, bm TEXT NOT NULL UNIQUE, cs INTEGER DEFAULT 0)");

// The counting triggers the file holds, by name, and their texts.
QHash<QString, QString> sqliteTriggersHeld(const QSqlDatabase& db) {
    QHash<QString, QString> held;
    sql::Statement(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                      "'%1\\_%' ESCAPE '\\'")
                           .arg(sql::kChangeCounts))
        .each([&](const sql::Row& r) { held.insert(r.value(0).toString(), r.value(1).toString()); });
    return held;
}

// The rows the file's counts should hold: one per counted table and the two of the commits themselves.
QStringList sqliteRowsWanted(const QStringList& tables) {
    return QStringList{sql::writecounts::kCountedCommit, sql::writecounts::kUncountedCommits} + tables;
}

bool sqliteRowsHeld(const QSqlDatabase& db, const QStringList& rows) {
    QSet<QString> held;
    sql::Statement(db, QStringLiteral("SELECT bm FROM %1").arg(sql::kChangeCounts)).each([&](const sql::Row& r) {
        held.insert(r.text(0));
    });
    for (const QString& row : rows)
        if (!held.contains(row))
            return false;
    return true;
}

// Whether the counts' table is of this version's form (an earlier one keyed it by the table's name, its count checked).
bool sqliteCountsKeyed(const QSqlDatabase& db) {
    return sql::scalar(db, QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE (name = 'id' AND pk = 1) "
                                          "OR (name = 'cs' AND \"notnull\" = 0)")
                               .arg(sql::kChangeCounts))
               .toInt() == 2;
}

bool sqliteCountsComplete(const QSqlDatabase& db, const QStringList& tables) {
    return sql::Driver::of(db).countsChanges(db) && sqliteCountsKeyed(db) &&
           sqliteRowsHeld(db, sqliteRowsWanted(tables)) && sqliteTriggersHeld(db).isEmpty();
}

// Brings the file's counts to this version's form inside the caller's write transaction, read afresh under its lock
// (another program may have done it meanwhile): an earlier version's table is keyed again, its counts kept, so that a
// list open in another program sees no change; every counting trigger an earlier version added is dropped.
void keepSqliteCounts(const QSqlDatabase& db, const QStringList& tables) {
    for (const QString& name : sqliteTriggersHeld(db).keys())
        sql::exec(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
    if (!sql::Driver::of(db).countsChanges(db)) {
        sql::exec(db, kSqliteCountsTable.arg(sql::kChangeCounts));
    } else if (!sqliteCountsKeyed(db)) {
        sql::exec(db,
                  QStringLiteral("CREATE TEMP TABLE 改动计数_升级 AS SELECT bm, cs FROM %1").arg(sql::kChangeCounts));
        sql::exec(db, QStringLiteral("DROP TABLE %1").arg(sql::kChangeCounts));
        sql::exec(db, kSqliteCountsTable.arg(sql::kChangeCounts));
        sql::exec(
            db,
            QStringLiteral("INSERT INTO %1 (bm, cs) SELECT bm, cs FROM temp.改动计数_升级").arg(sql::kChangeCounts));
        sql::exec(db, QStringLiteral("DROP TABLE temp.改动计数_升级"));
    }
    for (const QString& row : sqliteRowsWanted(tables))
        sql::run(db, QStringLiteral("INSERT OR IGNORE INTO %1 (bm, cs) VALUES (?, 0)").arg(sql::kChangeCounts), {row});
}

// A server's writers run side by side: each transaction counts in a row of its own, so that none waits for another's
// count. A table is counted once per transaction (its later statements find, in a setting of the transaction, that it
// was), which is all a reader needs: the count moves when the transaction commits. The trigger itself runs with the
// writer's rights and costs a statement little more than a look at that setting; the count is written by a function
// that runs with the rights of whoever added the counts (the set's owner, as a rule), never the writer's: a clerk's
// login needs nothing on the counts' table beyond reading it, which every login may, and calling that function, which
// every login may. Its search path is fixed and every name it uses is qualified, so that no login can put an object
// of its own in the way. A count that finds a row of the table's ended
// transactions older than kFoldAfter transactions sums them into its one row (skipped while another transaction is
// doing so, so that none waits), which keeps a look at the counts a read of a bounded number of rows however many
// commits came since the set was last opened.
// The schema the set's tables live in.
QString setSchema(const QSqlDatabase& db) {
    return sql::scalar(db, QStringLiteral("SELECT current_schema()")).toString();
}

// The lock a transaction holds while it sums a table's ended rows (with the table's hash as its second key).
constexpr int kFoldLock = 0x4b43;
// A table's ended rows are summed once one of them is older than this many transactions: a writer sums them now and
// then, not at every commit, and a look reads at most about as many rows.
constexpr int kFoldAfter = 64;

// The body of the function that counts a table (the set's own, running with the rights of whoever added the counts),
// its names qualified by the set's schema. A name that is not a counted table counts nothing: every login may call it.
QString postgresAddBody(const QString& schemaName) {
    const QString table = schema::quoteIdentifier(schemaName) + QLatin1Char('.') + sql::kChangeCounts;
    return QStringLiteral(" DECLARE tx bigint := txid_current(); BEGIN "
                          "IF NOT EXISTS (SELECT 1 FROM %1 WHERE bm = counted AND xid = 0) THEN RETURN; END IF; "
                          "INSERT INTO %1 AS c (bm, xid, cs) VALUES (counted, tx, 1) "
                          "ON CONFLICT (bm, xid) DO UPDATE SET cs = c.cs + 1; "
                          "IF EXISTS (SELECT 1 FROM %1 WHERE bm = counted AND xid > 0 AND xid < least(tx - %3, "
                          "txid_snapshot_xmin(txid_current_snapshot()))) "
                          "AND pg_try_advisory_xact_lock(%2, hashtext(counted)) THEN "
                          "WITH gone AS (DELETE FROM %1 WHERE bm = counted AND xid <> 0 "
                          "AND xid < txid_snapshot_xmin(txid_current_snapshot()) RETURNING cs) "
                          "INSERT INTO %1 AS c (bm, xid, cs) SELECT counted, 0, sum(cs) FROM gone HAVING count(*) > 0 "
                          "ON CONFLICT (bm, xid) DO UPDATE SET cs = c.cs + excluded.cs; "
                          "END IF; END ")
        .arg(table)
        .arg(kFoldLock)
        .arg(kFoldAfter);
}

// The body of the trigger: it runs with the writer's rights and touches nothing but settings of the writer's own
// transaction, every name qualified, until a table's first write in a transaction, which it has counted.
QString postgresCountBody(const QString& schemaName) {
    return QStringLiteral(
               " DECLARE seen pg_catalog.text := 'vorda.counted_' OPERATOR(pg_catalog.||) TG_RELID::pg_catalog.text; "
               "tx pg_catalog.text := pg_catalog.txid_current()::pg_catalog.text; BEGIN "
               "IF pg_catalog.current_setting(seen, true) OPERATOR(pg_catalog.=) tx THEN RETURN NULL; END IF; "
               "PERFORM pg_catalog.set_config(seen, tx, true); "
               "PERFORM %1.%2_add(TG_TABLE_NAME); RETURN NULL; END ")
        .arg(schema::quoteIdentifier(schemaName), sql::kChangeCounts);
}

const QString kCountSearchPath = QStringLiteral("pg_catalog, pg_temp");

QStringList postgresCountFunctions(const QString& schemaName) {
    const QString in = schema::quoteIdentifier(schemaName);
    return {QStringLiteral("CREATE OR REPLACE FUNCTION %1.%2_add(counted text) RETURNS void LANGUAGE plpgsql "
                           "SECURITY DEFINER SET search_path = %3 AS $$%4$$")
                .arg(in, sql::kChangeCounts, kCountSearchPath, postgresAddBody(schemaName)),
            QStringLiteral("GRANT EXECUTE ON FUNCTION %1.%2_add(text) TO PUBLIC").arg(in, sql::kChangeCounts),
            QStringLiteral("CREATE OR REPLACE FUNCTION %1.%2_count() RETURNS trigger LANGUAGE plpgsql SECURITY INVOKER "
                           "AS $$%3$$")
                .arg(in, sql::kChangeCounts, postgresCountBody(schemaName)),
            QStringLiteral("REVOKE ALL ON FUNCTION %1.%2_count() FROM PUBLIC").arg(in, sql::kChangeCounts)};
}

// Whether the counting functions are there in this version's form (an earlier one ran with the writer's rights, a
// later one counted in the trigger itself), the count open to every login.
bool postgresFunctionCurrent(const QSqlDatabase& db, const QString& schemaName) {
    const QString in = schema::quoteIdentifier(schemaName) + QLatin1Char('.') + sql::kChangeCounts;
    return sql::scalar(db,
                       QStringLiteral("SELECT count(*) FROM pg_proc WHERE oid = to_regprocedure(?) AND prosecdef AND "
                                      "prosrc = ? AND array_to_string(proconfig, ';') = ? AND "
                                      "has_function_privilege('public', oid, 'EXECUTE')"),
                       {in + QStringLiteral("_add(text)"), postgresAddBody(schemaName),
                        QStringLiteral("search_path=") + kCountSearchPath})
                   .toInt() == 1 &&
           sql::scalar(db,
                       QStringLiteral("SELECT count(*) FROM pg_proc WHERE oid = to_regprocedure(?) AND NOT prosecdef "
                                      "AND prosrc = ? AND proconfig IS NULL"),
                       {in + QStringLiteral("_count()"), postgresCountBody(schemaName)})
                   .toInt() == 1;
}

QStringList postgresCounts(const QSqlDatabase& db, const QStringList& tables) {
    const QString schemaName = setSchema(db);
    QStringList out{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (bm text NOT NULL, xid bigint NOT NULL, cs bigint NOT NULL, "
                       "PRIMARY KEY (bm, xid))")
            .arg(sql::kChangeCounts),
        QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(sql::kChangeCounts)};
    if (!postgresFunctionCurrent(db, schemaName))
        out << postgresCountFunctions(schemaName);
    const QString present = QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = '%1' AND tgrelid = "
                                           "to_regclass('%2')");
    for (const QString& t : tables) {
        out << QStringLiteral("INSERT INTO %1 (bm, xid, cs) VALUES ('%2', 0, 0) ON CONFLICT DO NOTHING")
                   .arg(sql::kChangeCounts, t);
        if (sql::scalar(db, present.arg(sql::kChangeCounts, schema::quoteIdentifier(t))).toInt() == 0)
            out << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 FOR EACH "
                                  "STATEMENT EXECUTE FUNCTION %1_count()")
                       .arg(sql::kChangeCounts, schema::quoteIdentifier(t));
    }
    return out;
}

// Whether every counted table has its count and trigger on the server, the function counting in this version's form
// and the counts readable by every login.
bool postgresCountsComplete(const QSqlDatabase& db, const QStringList& tables) {
    // Read from the catalogue itself, never from the session's cache of names: that cache may still say the table is
    // missing when another program added it while this one waited for its turn (reading the catalogue also brings the
    // cache up to date for the reads after it).
    if (!sql::scalar(db,
                     QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_class WHERE relname = ? AND relnamespace = "
                                    "current_schema()::regnamespace)"),
                     {sql::kChangeCounts})
             .toBool())
        return false;
    return postgresFunctionCurrent(db, setSchema(db)) &&
           sql::scalar(db, QStringLiteral("SELECT has_table_privilege('public', to_regclass(?), 'SELECT')"),
                       {sql::kChangeCounts})
               .toBool() &&
           sql::scalar(db, QStringLiteral("SELECT count(DISTINCT tgrelid) FROM pg_trigger WHERE tgname = '%1'")
                               .arg(sql::kChangeCounts))
                   .toInt() >= int(tables.size()) &&
           sql::scalar(db, QStringLiteral("SELECT count(DISTINCT bm) FROM %1").arg(sql::kChangeCounts)).toInt() >=
               int(tables.size());
}

// The lock every program takes while it adds a server set's counts, so that programs opening the set at once take
// turns and each finds what the one before it added.
constexpr qint64 kAddingLock = 0x4b434e54;

// The rights this login lacks for adding a server set's counts, in words; empty where it lacks none (the counts then
// failed for another reason, a busy table, and are tried again at the next opening).
QStringList missingRights(const QSqlDatabase& db, const QStringList& tables) {
    QStringList lacking;
    const QString schemaName = setSchema(db);
    if (!sql::scalar(db, QStringLiteral("SELECT has_schema_privilege(current_schema(), 'CREATE')")).toBool())
        lacking << QStringLiteral("在架构【%1】中创建对象的权限（CREATE）").arg(schemaName);
    QStringList noTrigger;
    for (const QString& t : tables)
        if (!sql::scalar(db, QStringLiteral("SELECT has_table_privilege(to_regclass(?), 'TRIGGER')"),
                         {schema::quoteIdentifier(t)})
                 .toBool())
            noTrigger << t;
    if (!noTrigger.isEmpty())
        lacking << QStringLiteral("表【%1】%2的触发器权限（TRIGGER）")
                       .arg(noTrigger.first(),
                            noTrigger.size() > 1 ? QStringLiteral("等%1个表").arg(noTrigger.size()) : QString());
    const bool foreignCounts =
        sql::scalar(db,
                    QStringLiteral("SELECT count(*) FROM pg_class WHERE oid = to_regclass(?) AND NOT "
                                   "pg_has_role(relowner, 'USAGE')"),
                    {sql::kChangeCounts})
                .toInt() > 0 ||
        sql::scalar(db,
                    QStringLiteral("SELECT count(*) FROM pg_proc WHERE oid = to_regprocedure(?) AND NOT "
                                   "pg_has_role(proowner, 'USAGE')"),
                    {sql::kChangeCounts + QStringLiteral("_count()")})
                .toInt() > 0;
    if (foreignCounts)
        lacking << QStringLiteral("%1及其计数函数的所有权").arg(sql::kChangeCounts);
    return lacking;
}

// Whether this login administers the server set: its superuser or the owner of its database, who can give the
// rights a login lacks.
bool mayMend(const QSqlDatabase& db) {
    return sql::scalar(db,
                       QStringLiteral("SELECT rolsuper OR pg_has_role(current_user, (SELECT datdba FROM pg_database "
                                      "WHERE datname = current_database()), 'MEMBER') FROM pg_roles WHERE "
                                      "rolname = current_user"))
        .toBool();
}

// The words a login that can mend the failure is told, once in a program's life for each set and login; empty for
// every other login and every later time.
QString failureToTell(const QSqlDatabase& db) {
    if (!sql::isPostgres(db))
        return {};
    try {
        const QStringList lacking = missingRights(db, countedTables(db));
        if (lacking.isEmpty() || !mayMend(db))
            return {};
        static QSet<QString> told;
        const QString key =
            QStringLiteral("%1:%2/%3@%4").arg(db.hostName()).arg(db.port()).arg(db.databaseName(), db.userName());
        if (told.contains(key))
            return {};
        told.insert(key);
        return QStringLiteral("帐套的改动计数未能加入：此登录缺少%1。帐套照常使用，列表改为比对整个帐套的改动；"
                              "授予此权限后再次登录即加入。")
            .arg(lacking.join(QStringLiteral("、")));
    } catch (const sql::Error&) {
        return {}; // the failure itself is in the log
    }
}

} // namespace

void addChangeCounts(const QSqlDatabase& set) {
    const QStringList tables = countedTables(set);
    const bool server = sql::isPostgres(set);
    if (server ? postgresCountsComplete(set, tables) : sqliteCountsComplete(set, tables))
        return;
    sql::Transaction tx(set);
    if (server) {
        // This program waits for another one adding the counts (as long as for any lock: nobody else waits on that),
        // then reads afresh what is there. A trigger waits for the table's writers, and every reader queues behind
        // it: only briefly, the next opening tries again.
        sql::exec(set, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kAddingLock));
        sql::exec(set, QStringLiteral("SET LOCAL lock_timeout = 2000"));
        if (!postgresCountsComplete(set, tables))
            for (const QString& statement : postgresCounts(set, tables))
                sql::exec(set, statement);
    } else {
        keepSqliteCounts(set, tables);
    }
    tx.commit();
}

void addColumns(const QSqlDatabase& set) {
    for (const QString& table : grownTables()) {
        if (missing(set, table).isEmpty())
            continue;
        sql::Transaction tx(set);
        if (sql::isPostgres(set)) {
            // A change waiting for the table holds up every reader queued behind it: a set in use tries next time.
            sql::exec(set, QStringLiteral("SET LOCAL lock_timeout = 2000"));
            sql::exec(set,
                      QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(schema::quoteIdentifier(table)));
        }
        // Read again inside the transaction: another program may have added them meanwhile.
        for (const QString& statement : missing(set, table))
            sql::exec(set, statement);
        tx.commit();
    }
}

QString addLaterColumns(const QSqlDatabase& set) {
    addColumns(set);
    try {
        addChangeCounts(set);
    } catch (const sql::Error& e) {
        dberror::log(QStringLiteral("change counts left for a later opening: ") + e.text());
        return failureToTell(set);
    }
    return {};
}

} // namespace setupgrade
