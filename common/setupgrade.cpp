#include "setupgrade.h"

#include "driver.h"
#include "schema.h"
#include "sql.h"

#include <QHash>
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

// Tables rebuilt or staged whole by a window, never a list's rows worth watching: their writes are not counted.
const QStringList& scratchTables() {
    static const QStringList tables{QStringLiteral("打印内容表"),     QStringLiteral("打印初始表"),
                                    QStringLiteral("日期表"),         QStringLiteral("bxb"),
                                    QStringLiteral("物品流向信息表"), QStringLiteral("物品流向信息表1"),
                                    QStringLiteral("jylc"),           QStringLiteral("警戒线信息表")};
    return tables;
}

// The set's tables whose commits are counted, as the set has them.
QStringList countedTables(const QSqlDatabase& db) {
    const QStringList present = db.tables();
    QStringList out;
    for (const schema::Table& t : schema::tables(schema::Database::AccountSet))
        if (!scratchTables().contains(t.name) && present.contains(t.name, Qt::CaseInsensitive))
            out << t.name;
    return out;
}

// A file's writers take turns on its lock: one row a table, counted by a trigger per row written. A trigger finds its
// row by the integer key (one b-tree step, where a text key took an index's and then the row's); the key is the
// table's INTEGER PRIMARY KEY, which VACUUM keeps. The count has no constraint to check: a trigger that could fail
// makes a statement that checks nothing itself (a delete) keep a statement journal.
const QString kSqliteCountsTable =
    QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, bm TEXT NOT NULL UNIQUE, cs INTEGER DEFAULT 0)");

// The name and text of the trigger counting `event` on `table`, whose count row has the key `id`.
std::pair<QString, QString> sqliteTrigger(const QString& table, const char* event, qint64 id) {
    const QString name = sql::kChangeCounts + QLatin1Char('_') + table + QLatin1Char('_') + QLatin1String(event);
    return {name,
            QStringLiteral("CREATE TRIGGER \"%1\" AFTER %2 ON %3 BEGIN UPDATE %4 SET cs = ifnull(cs, 0) + 1 WHERE id = "
                           "%5; END")
                .arg(name, QLatin1String(event), schema::quoteIdentifier(table), sql::kChangeCounts)
                .arg(id)};
}

// The counting triggers the file holds, by name, and their texts.
QHash<QString, QString> sqliteTriggersHeld(const QSqlDatabase& db) {
    QHash<QString, QString> held;
    sql::Statement(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                      "'%1\\_%' ESCAPE '\\'")
                           .arg(sql::kChangeCounts))
        .each([&](const sql::Row& r) { held.insert(r.value(0).toString(), r.value(1).toString()); });
    return held;
}

// The counting triggers the file should hold for `tables`, by name; empty when a table lacks its count row.
QHash<QString, QString> sqliteTriggersWanted(const QSqlDatabase& db, const QStringList& tables) {
    QHash<QString, qint64> ids;
    sql::Statement(db, QStringLiteral("SELECT bm, id FROM %1").arg(sql::kChangeCounts)).each([&](const sql::Row& r) {
        ids.insert(r.value(0).toString(), r.value(1).toLongLong());
    });
    QHash<QString, QString> wanted;
    for (const QString& t : tables) {
        if (!ids.contains(t))
            return {};
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            auto [name, text] = sqliteTrigger(t, event, ids.value(t));
            wanted.insert(name, text);
        }
    }
    return wanted;
}

// Whether the counts' table is of this version's form (an earlier one keyed it by the table's name, its count checked).
bool sqliteCountsKeyed(const QSqlDatabase& db) {
    return sql::scalar(db, QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE (name = 'id' AND pk = 1) "
                                          "OR (name = 'cs' AND \"notnull\" = 0)")
                               .arg(sql::kChangeCounts))
               .toInt() == 2;
}

bool sqliteCountsComplete(const QSqlDatabase& db, const QStringList& tables) {
    if (!sql::Driver::of(db).countsChanges(db) || !sqliteCountsKeyed(db))
        return false;
    const QHash<QString, QString> wanted = sqliteTriggersWanted(db, tables);
    return (!wanted.isEmpty() || tables.isEmpty()) && wanted == sqliteTriggersHeld(db);
}

// Brings the file's counts to this version's form inside the caller's write transaction, read afresh under its lock
// (another program may have done it meanwhile): an earlier version's table is keyed again, its counts kept, so that a
// list open in another program sees no change; triggers of another form are replaced, those of a table no longer
// counted dropped.
void keepSqliteCounts(const QSqlDatabase& db, const QStringList& tables) {
    if (!sql::Driver::of(db).countsChanges(db)) {
        sql::exec(db, kSqliteCountsTable.arg(sql::kChangeCounts));
    } else if (!sqliteCountsKeyed(db)) {
        for (const QString& name : sqliteTriggersHeld(db).keys())
            sql::exec(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
        sql::exec(db,
                  QStringLiteral("CREATE TEMP TABLE 改动计数_升级 AS SELECT bm, cs FROM %1").arg(sql::kChangeCounts));
        sql::exec(db, QStringLiteral("DROP TABLE %1").arg(sql::kChangeCounts));
        sql::exec(db, kSqliteCountsTable.arg(sql::kChangeCounts));
        sql::exec(
            db,
            QStringLiteral("INSERT INTO %1 (bm, cs) SELECT bm, cs FROM temp.改动计数_升级").arg(sql::kChangeCounts));
        sql::exec(db, QStringLiteral("DROP TABLE temp.改动计数_升级"));
    }
    for (const QString& t : tables)
        sql::run(db, QStringLiteral("INSERT OR IGNORE INTO %1 (bm, cs) VALUES (?, 0)").arg(sql::kChangeCounts), {t});
    const QHash<QString, QString> wanted = sqliteTriggersWanted(db, tables);
    const QHash<QString, QString> held = sqliteTriggersHeld(db);
    for (auto it = held.begin(); it != held.end(); ++it)
        if (wanted.value(it.key()) != it.value())
            sql::exec(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(it.key()));
    for (auto it = wanted.begin(); it != wanted.end(); ++it)
        if (held.value(it.key()) != it.value())
            sql::exec(db, it.value());
}

// A server's writers run side by side: each transaction counts in a row of its own, once per statement, so that
// none waits for another's count; the rows of ended transactions are summed into one now and then.
QStringList postgresCounts(const QSqlDatabase& db, const QStringList& tables) {
    QStringList out{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (bm text NOT NULL, xid bigint NOT NULL, cs bigint NOT NULL, "
                       "PRIMARY KEY (bm, xid))")
            .arg(sql::kChangeCounts),
        QStringLiteral("CREATE OR REPLACE FUNCTION %1_count() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "INSERT INTO %1 (bm, xid, cs) VALUES (TG_TABLE_NAME, txid_current(), 1) "
                       "ON CONFLICT (bm, xid) DO UPDATE SET cs = %1.cs + 1; RETURN NULL; END $$")
            .arg(sql::kChangeCounts)};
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

// Whether every counted table has its count and trigger on the server.
bool postgresCountsComplete(const QSqlDatabase& db, const QStringList& tables) {
    if (!sql::Driver::of(db).countsChanges(db))
        return false;
    return sql::scalar(db, QStringLiteral("SELECT count(DISTINCT tgrelid) FROM pg_trigger WHERE tgname = '%1'")
                               .arg(sql::kChangeCounts))
                   .toInt() >= int(tables.size()) &&
           sql::scalar(db, QStringLiteral("SELECT count(DISTINCT bm) FROM %1").arg(sql::kChangeCounts)).toInt() >=
               int(tables.size());
}

// The rows of a server's ended transactions, summed into the table's one row: the counts read the same.
void sumEndedCounts(const QSqlDatabase& db) {
    if (sql::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(sql::kChangeCounts)).toLongLong() < 10000)
        return;
    sql::Transaction tx(db);
    sql::exec(db, QStringLiteral("WITH gone AS (DELETE FROM %1 WHERE xid <> 0 RETURNING bm, cs) "
                                 "INSERT INTO %1 (bm, xid, cs) SELECT bm, 0, sum(cs) FROM gone GROUP BY bm "
                                 "ON CONFLICT (bm, xid) DO UPDATE SET cs = %1.cs + excluded.cs")
                      .arg(sql::kChangeCounts));
    tx.commit();
}

} // namespace

void addChangeCounts(const QSqlDatabase& set) {
    const QStringList tables = countedTables(set);
    const bool server = sql::isPostgres(set);
    if (server ? postgresCountsComplete(set, tables) : sqliteCountsComplete(set, tables)) {
        if (server)
            sumEndedCounts(set);
        return;
    }
    sql::Transaction tx(set);
    if (server) {
        sql::exec(set, QStringLiteral("SET LOCAL lock_timeout = 2000")); // a trigger waits for the table's writers
        for (const QString& statement : postgresCounts(set, tables))
            sql::exec(set, statement);
    } else {
        keepSqliteCounts(set, tables);
    }
    tx.commit();
}

void addLaterColumns(const QSqlDatabase& set) {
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
    addChangeCounts(set);
}

} // namespace setupgrade
