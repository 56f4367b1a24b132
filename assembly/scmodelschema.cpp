/*
 * Builds the module's SQLite schema as text and applies it in one transaction, then brings older
 * files up to date in place. `ddl()` expands the placeholders in the table templates into full
 * CREATE TABLE statements and appends the indexes, and `create` runs them in order.
 * `seedSuperAdministrator` fills the rights table for a fresh file. `preparePendingTable` and
 * `prepareOrigins` share one pattern: they read the columns outside a transaction and return early
 * when nothing is missing, and otherwise check again inside a write transaction before each ALTER.
 * `hasTables` reports false both when a table is missing and when the lookup itself fails.
 */
#include "scmodelschema.h"

#include "rights.h"

#include "common/sql.h"
#include "common/zelmarrows.h"

namespace zelmar {
namespace {

// Text compares without regard to case (the rights gate matches "N6" against "n6"); quantities and amounts are
// numbers; dates are ISO text.
const char* const kTables[] = {
    "CREATE TABLE sc_model (seq INTEGER PRIMARY KEY AUTOINCREMENT, ztmc TEXT COLLATE NOCASE, "
    "zzbm TEXT COLLATE NOCASE, jm TEXT COLLATE NOCASE, qm TEXT COLLATE NOCASE, xh TEXT COLLATE NOCASE, "
    "gg TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE, dj REAL, rbdj REAL, cshw TEXT COLLATE NOCASE, "
    "sslb TEXT COLLATE NOCASE, jjsx REAL, jjxx REAL, bz TEXT COLLATE NOCASE, py TEXT COLLATE NOCASE, pjzs REAL, "
    "pjje REAL)",
    "CREATE TABLE sc_pl (seq INTEGER PRIMARY KEY AUTOINCREMENT, ztmc TEXT COLLATE NOCASE, zzbm TEXT COLLATE NOCASE, "
    "zzmc TEXT COLLATE NOCASE, bm TEXT COLLATE NOCASE, jm TEXT COLLATE NOCASE, xh TEXT COLLATE NOCASE, "
    "gg TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE, sl REAL, rbdj REAL, je REAL, bz TEXT COLLATE NOCASE)",
    "CREATE TABLE sczzd (%HEADER%, %ORIGIN%)",
    "CREATE TABLE sczzd_xx (%LINE%)",
    "CREATE TABLE sccxd (%HEADER%, %ORIGIN%)",
    "CREATE TABLE sccxd_xx (%LINE%)",
    "CREATE TABLE pgxxb (seq INTEGER PRIMARY KEY AUTOINCREMENT, bm TEXT COLLATE NOCASE, jm TEXT COLLATE NOCASE, "
    "xh TEXT COLLATE NOCASE, gg TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE, sl REAL, sxsl REAL, slce REAL)",
    "CREATE TABLE yhqxb (seq INTEGER PRIMARY KEY AUTOINCREMENT, yhmc TEXT COLLATE NOCASE, ztmc TEXT COLLATE NOCASE, "
    "yhqx TEXT COLLATE NOCASE, pd TEXT COLLATE NOCASE)",
    "CREATE TABLE sjbf (seq INTEGER PRIMARY KEY AUTOINCREMENT, bfmc TEXT COLLATE NOCASE, bflj TEXT COLLATE NOCASE, "
    "bfrq TEXT COLLATE NOCASE)",
    "CREATE TABLE sys (seq INTEGER PRIMARY KEY AUTOINCREMENT, bghs INTEGER)",
};

// Shared by both document headers and, with `id` swapped for `seq`, by their line tables. The
// `zzrq` check lets a NULL through, and otherwise only a ten-character text that SQLite's date()
// returns unchanged, which keeps the column to valid ISO day strings.
const char* const kHeaderColumns =
    "id INTEGER PRIMARY KEY AUTOINCREMENT, zzbh TEXT COLLATE NOCASE, ztmc TEXT COLLATE NOCASE, "
    "czy TEXT COLLATE NOCASE, chck TEXT COLLATE NOCASE, shck TEXT COLLATE NOCASE, "
    "zzrq TEXT CHECK (zzrq IS NULL OR (length(zzrq) = 10 AND date(zzrq, '+0 days') IS zzrq)), "
    "zy TEXT COLLATE NOCASE, zzjm TEXT COLLATE NOCASE, zzbm TEXT COLLATE NOCASE, zzsl REAL, zzdj REAL, zzje REAL, "
    "syje REAL, pjzs REAL, pjje REAL";

// The set a transfer took a document from, whose stock holds its movement (see zelmarrows::originColumn).
const char* const kOriginColumn = "origin TEXT COLLATE NOCASE";

// Starts with a comma because it is appended directly after the header's columns to form a line
// table.
const char* const kLineOwnColumns =
    ", jm TEXT COLLATE NOCASE, bm TEXT COLLATE NOCASE, xh TEXT COLLATE NOCASE, gg TEXT COLLATE NOCASE, "
    "dw TEXT COLLATE NOCASE, sl REAL, dj REAL, je REAL, bz TEXT COLLATE NOCASE";

// The unique indexes on `zzbm` and `zzbh` reject a second bill of materials or document with the
// same code, so inserting a duplicate fails with an error rather than adding a row.
const char* const kIndexes[] = {
    "CREATE UNIQUE INDEX sc_model_zzbm ON sc_model (zzbm)", "CREATE INDEX sc_model_set ON sc_model (ztmc, sslb)",
    "CREATE INDEX sc_pl_model ON sc_pl (ztmc, zzbm)",       "CREATE UNIQUE INDEX sczzd_zzbh ON sczzd (zzbh)",
    "CREATE INDEX sczzd_set ON sczzd (ztmc, zzrq)",         "CREATE INDEX sczzd_list ON sczzd (ztmc, id)",
    "CREATE INDEX sczzd_xx_doc ON sczzd_xx (ztmc, zzbh)",   "CREATE UNIQUE INDEX sccxd_zzbh ON sccxd (zzbh)",
    "CREATE INDEX sccxd_set ON sccxd (ztmc, zzrq)",         "CREATE INDEX sccxd_list ON sccxd (ztmc, id)",
    "CREATE INDEX sccxd_xx_doc ON sccxd_xx (ztmc, zzbh)",   "CREATE INDEX yhqxb_user ON yhqxb (yhmc, ztmc)",
};

} // namespace

QStringList ScModelSchema::tables() {
    return {"sc_model", "sc_pl", "sczzd", "sczzd_xx", "sccxd", "sccxd_xx", "pgxxb", "yhqxb", "sjbf", "sys"};
}

// Builds each statement by text substitution. For example, "CREATE TABLE sczzd_xx (%LINE%)"
// becomes the header's columns with `seq` as key, followed by the line's own columns. Tables come
// first in `kTables` order and indexes after them, because every index needs its table to exist.
QStringList ScModelSchema::ddl() {
    // The line tables repeat the header's columns (without its counter) and add their own.
    QString line = QString::fromLatin1(kHeaderColumns);
    // Only the leading key definition matches this pattern, so every other header column stays
    // unchanged in the line tables.
    line.replace(QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"),
                 QStringLiteral("seq INTEGER PRIMARY KEY AUTOINCREMENT"));
    line += QString::fromLatin1(kLineOwnColumns);
    QStringList out;
    for (const char* t : kTables) {
        QString s = QString::fromLatin1(t);
        s.replace(QStringLiteral("%HEADER%"), QString::fromLatin1(kHeaderColumns));
        s.replace(QStringLiteral("%LINE%"), line);
        s.replace(QStringLiteral("%ORIGIN%"), QString::fromLatin1(kOriginColumn));
        out << s;
    }
    for (const char* i : kIndexes)
        out << QString::fromLatin1(i);
    return out;
}

// If any statement throws, the commit is never reached, so a half-built schema is never committed.
void ScModelSchema::create(const QSqlDatabase& db) {
    sql::Transaction tx(db);
    for (const QString& statement : ddl())
        sql::exec(db, statement);
    tx.commit();
}

// Writes fifty rows, `n1` to `n50`, for the super administrator. `pd` is "true" only for keys that
// `Rights::keys()` lists, so the result is eleven granted rows and thirty-nine denied ones. The
// empty `ztmc` marks rows that apply to every set.
void ScModelSchema::seedSuperAdministrator(const QSqlDatabase& db) {
    const QStringList granted = Rights::keys();
    sql::Transaction tx(db);
    sql::Statement insert(db, QStringLiteral("INSERT INTO yhqxb (yhmc, ztmc, yhqx, pd) VALUES (?, '', ?, ?)"));
    for (int n = 1; n <= 50; ++n) {
        const QString key = QStringLiteral("n%1").arg(n);
        insert.run(Rights::superAdministrator(), key,
                   granted.contains(key) ? QStringLiteral("true") : QStringLiteral("false"));
    }
    tx.commit();
}

namespace {

// The pending table's columns after the first four, the set as the server names it, the set's name and whether
// the clerk has been told having come later.
const char* const kPendingColumns[][2] = {
    {"server", "TEXT"}, {"txid", "INTEGER"}, {"cluster", "TEXT"}, {"dboid", "INTEGER"}, {"ztmc", "TEXT COLLATE NOCASE"},
    {"told", "INTEGER"}};

QStringList pendingColumnsMissing(const QSqlDatabase& db) {
    QStringList have;
    for (const QList<QVariant>& r : sql::rowValues(db, QStringLiteral("PRAGMA table_info(pending_saves)")))
        have << r.at(1).toString();
    QStringList missing;
    for (const auto& [name, type] : kPendingColumns)
        if (!have.contains(QLatin1String(name)))
            missing << QLatin1String(name) + QLatin1Char(' ') + QLatin1String(type);
    return missing;
}

} // namespace

void ScModelSchema::preparePendingTable(const QSqlDatabase& db) {
    // The common case, an up-to-date file, returns here without opening a write transaction.
    if (pendingColumnsMissing(db).isEmpty())
        return;
    // In one write transaction, so that two programs bringing the table up to date at once do not collide.
    sql::Transaction tx(db);
    // Creates only the first three columns, because the loop below adds the rest. A file that
    // already has the table goes straight to the ALTERs.
    sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS pending_saves (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "kind INTEGER, zzbh TEXT COLLATE NOCASE)"));
    // Recomputed inside the transaction, so columns that another program added after the first
    // check are not added twice.
    for (const QString& column : pendingColumnsMissing(db))
        sql::exec(db, QStringLiteral("ALTER TABLE pending_saves ADD COLUMN ") + column);
    tx.commit();
}

// Uses the same check-then-recheck pattern as `preparePendingTable`: the first pass only decides
// whether a transaction is needed at all.
void ScModelSchema::prepareOrigins(const QSqlDatabase& db) {
    QStringList missing;
    for (const zelmarrows::DocumentTables& kind : zelmarrows::documentTables())
        if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"),
                         {kind.header, zelmarrows::originColumn()})
                 .isValid())
            missing << kind.header;
    if (missing.isEmpty())
        return;
    sql::Transaction tx(db);
    // Checks each header again inside the transaction, because another program may have added the
    // column since the first pass.
    for (const QString& header : missing)
        if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"),
                         {header, zelmarrows::originColumn()})
                 .isValid())
            sql::exec(db,
                      QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(header, QString::fromLatin1(kOriginColumn)));
    tx.commit();
}

// Answers "is this a complete module file". An unreadable file therefore counts the same as one
// that lacks a table.
bool ScModelSchema::hasTables(const QSqlDatabase& db) {
    try {
        for (const QString& table : tables())
            if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                             {table})
                     .isValid())
                return false;
        return true;
    } catch (const sql::Error&) {
        return false;
    }
}

QString ScModelSchema::fileName() {
    return zelmarrows::scModelFileName();
}

QString ScModelSchema::path() {
    return zelmarrows::scModelPath();
}

} // namespace zelmar
