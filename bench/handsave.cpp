/*
 * Saves goods-in and goods-out documents straight into the stock tables of an SQLite file (Lite)
 * and a PostgreSQL server (Pq), posts queued goods-out documents in chunks, and renders whole
 * tables as text rows so two stores can be compared. Each direct save runs in one transaction: it
 * checks that the number is free and the names are master rows, writes the lines, moves each
 * touched stock row through hand::receipt or hand::issue line by line, writes each row once, then
 * writes the header with the lines' totals. The statement texts of a kind are built by savedKind
 * and held in function-local statics, because Lite caches prepared statements by the address of
 * their text. On the server, per-line values travel as array literals unnested in one statement,
 * each statement with values is prepared once and run again by name, and every round trip is
 * counted in Pq::roundTrips.
 */
#include "handsave.h"
#include "handnumber.h"

#include "common/sql.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace handsave {
namespace {

// The status text that every direct save and posting writes into the shbz columns.
const QString posted = QStringLiteral("已审核");

// A column of the draft's lines summed in their order.
double sum(const documents::Draft& d, double documents::DraftLine::*column) {
    double total = 0;
    for (const documents::DraftLine& l : d.lines)
        total += l.*column;
    return total;
}

// ---- SQLite ----

[[noreturn]] void failLite(sqlite3* db, const char* what) {
    // Throws with the caller's label, or the failing statement's SQL, followed by SQLite's last
    // error message on that connection; it never returns, so callers need no value after it.
    throw sql::Error(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// Binds a text as it stands (its UTF-16, no copy), or NULL for an empty one, as the windows leave empty fields.
void text(sqlite3_stmt* s, int i, const QString& v) {
    // SQLITE_STATIC makes SQLite read the QString's own buffer when the statement steps, so v must
    // outlive the step; the byte count is size times two because QString holds UTF-16 code units.
    if (v.isEmpty())
        sqlite3_bind_null(s, i);
    else
        sqlite3_bind_text16(s, i, v.constData(), int(v.size() * 2), SQLITE_STATIC);
}

// Runs a statement that returns no rows, throwing with its SQL text on any result but SQLITE_DONE,
// then resets it so the cached statement can be bound and stepped again.
void done(Lite& db, sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE)
        failLite(db.db(), sqlite3_sql(s));
    sqlite3_reset(s);
}

// The first stock row of one warehouse and goods code: its seq key for the later update, and its
// quantity, amount and average price.
struct LiteRow {
    qint64 seq = 0; // 0: not in the table
    hand::StockRow row;
};

// Reads the stock row with the lowest seq for the warehouse and code; with no row the result keeps
// seq 0, which writeSlots takes to mean insert. Any step result other than a row or the end
// throws.
LiteRow readStock(Lite& db, const QString& warehouse, const QString& bm) {
    sqlite3_stmt* s =
        db.statement("SELECT seq, sl, je, pjdj FROM 库存信息表 WHERE ckmc=? AND bm=? ORDER BY seq LIMIT 1");
    text(s, 1, warehouse);
    text(s, 2, bm);
    LiteRow r;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        r = {sqlite3_column_int64(s, 0),
             {true, sqlite3_column_double(s, 1), sqlite3_column_double(s, 2), sqlite3_column_double(s, 3)}};
    else if (rc != SQLITE_DONE)
        failLite(db.db(), "stock read");
    sqlite3_reset(s);
    return r;
}

// The rows of one document: the lines' names as written, each row once.
struct Slot {
    QString warehouse, bm, jm, xh, gg, dw;
    // before is the row as read, kept for its seq and for the goods-out stock check; after starts
    // as a copy of it and takes every line's step.
    LiteRow before;
    hand::StockRow after;
    double wanted = 0; // goods out: the running total the document's lines draw on the row
};

// What a direct save of one kind writes: its statements (kept for the life of the program, since a Lite knows its
// statements by the text's address) and its stock step.
struct SavedKind {
    // Statement texts for SQLite; each SavedKind lives in a function-local static, so the address
    // of these bytes stays fixed as Lite's cache key.
    QByteArray taken, line, header;
    QString namesServer, linesServer, headerServer; // PostgreSQL
    bool issue; // goods out: each line issued at the row's average from a row that holds enough, else refused
};

// Builds every statement text of one document kind from its header table, line table and price
// column; saveDirect binds the nineteen line columns and twelve header columns by position, so
// their order here and there must match.
SavedKind savedKind(const char* headerTable, const char* lineTable, const char* priceColumn, bool issue) {
    SavedKind k;
    k.issue = issue;
    k.taken = QByteArray("SELECT count(*) FROM ") + headerTable + " WHERE djbh=?";
    k.line =
        QByteArray("INSERT INTO ") + lineTable + " (djbh, jm, bm, xh, gg, dw, sl, " + priceColumn +
        ", je, hw, rkbz, rdrq, jsr, zy, dwjc, czy, ckmc, shbz, djlx) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    k.header = QByteArray("INSERT INTO ") + headerTable +
               " (djbh, bh, czy, shbz, dwjc, ckmc, rdrq, jsr, zy, hjsl, hjje, djlx) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)";
    // namesServer returns one row per found name carrying its 1-based place in the arrays (the
    // warehouse is place 1, the lines' codes follow), plus -1 when the number already has a header
    // and -2 when the queue table holds it; a NULL name matches nothing.
    k.namesServer = QStringLiteral("SELECT v.i FROM unnest($1::int[], $2::citext[]) WITH ORDINALITY AS v(t, n, i) "
                                   "WHERE (v.t = 0 AND EXISTS (SELECT 1 FROM 仓库信息表 WHERE ckmc = v.n)) OR (v.t = "
                                   "2 AND EXISTS (SELECT 1 FROM 货品信息表 WHERE bm = v.n)) UNION ALL SELECT -1 WHERE "
                                   "EXISTS (SELECT 1 FROM %1 WHERE djbh = $3::citext) UNION ALL SELECT -2 WHERE "
                                   "EXISTS (SELECT 1 FROM 单据审核表 WHERE djbh = $3::citext)")
                        .arg(QString::fromUtf8(headerTable));
    // linesServer takes the nine document-wide values once as scalars and the ten per-line columns
    // as arrays of equal length; ordering by the ordinality inserts the lines in the draft's
    // order.
    k.linesServer =
        QStringLiteral("INSERT INTO %1 (djbh, rdrq, jsr, zy, dwjc, czy, ckmc, shbz, djlx, jm, bm, xh, gg, dw, sl, %2, "
                       "je, hw, rkbz) SELECT $1::text, $2::text, $3::text, $4::text, $5::text, $6::text, $7::text, "
                       "$8::text, $9::text, u.jm, u.bm, u.xh, u.gg, u.dw, u.sl, u.pr, u.je, u.hw, u.rkbz FROM "
                       "unnest($10::text[], $11::text[], $12::text[], $13::text[], $14::text[], $15::float8[], "
                       "$16::float8[], $17::float8[], $18::text[], $19::text[]) WITH ORDINALITY AS u(jm, bm, xh, gg, "
                       "dw, sl, pr, je, hw, rkbz, n) ORDER BY u.n")
            .arg(QString::fromUtf8(lineTable), QString::fromUtf8(priceColumn));
    k.headerServer = QStringLiteral("INSERT INTO %1 (djbh, bh, czy, shbz, dwjc, ckmc, rdrq, jsr, zy, hjsl, hjje, "
                                    "djlx) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12)")
                         .arg(QString::fromUtf8(headerTable));
    return k;
}

// Built on first use, then the same object, and so the same text addresses, on every later call.
const SavedKind& goodsIn() {
    static const SavedKind k = savedKind("入库信息表", "入库信息详表", "jhdj", false);
    return k;
}

const SavedKind& goodsOut() {
    static const SavedKind k = savedKind("出库信息表", "出库信息详表", "chdj", true);
    return k;
}

// One line's stock step on its row. A goods-out line wants the row there and holding the running total of the
// document's lines on it; else the save is refused.
void step(const SavedKind& k, Slot& s, const documents::DraftLine& l, int decimals) {
    // Goods in: the line is received into the running row with no stock check.
    if (!k.issue) {
        s.after = hand::receipt(s.after, l.sl, l.je, decimals);
        return;
    }
    // Each quantity goes through hand::quantity before and after adding, so both sides of the
    // comparison are rounded alike. Example: lines of 4 and 7 on one row make wanted 4, then 11;
    // with a row holding 10 before the document, the second line throws.
    s.wanted = hand::quantity(s.wanted + hand::quantity(l.sl));
    // The check is against the row as it stood before this document, not against after; earlier
    // lines on the row are counted through wanted.
    if (!s.before.row.exists || hand::quantity(s.before.row.sl) < s.wanted)
        throw sql::Error(QStringLiteral("too little stock of %1 in %2").arg(s.bm, s.warehouse));
    // Reached only when the row holds enough for all lines so far; the issue is taken from the
    // running row.
    s.after = hand::issue(s.after, l.sl, l.je, decimals);
}

// Linear search over the rows this document has touched, comparing the code first; -1 means the
// pair is new.
int slotOf(std::vector<Slot>& held, const QString& warehouse, const QString& bm) {
    for (int i = 0; i < int(held.size()); ++i)
        if (held[i].bm == bm && held[i].warehouse == warehouse)
            return i;
    return -1;
}

// Writes each touched row once, after all lines have stepped: an update by seq for a row that was
// read, an insert for one that was not.
void writeSlots(Lite& db, const std::vector<Slot>& held) {
    for (const Slot& s : held) {
        if (s.before.seq) {
            sqlite3_stmt* u = db.statement("UPDATE 库存信息表 SET sl=?, je=?, pjdj=? WHERE seq=?");
            sqlite3_bind_double(u, 1, s.after.sl);
            sqlite3_bind_double(u, 2, s.after.je);
            sqlite3_bind_double(u, 3, s.after.pjdj);
            sqlite3_bind_int64(u, 4, s.before.seq);
            done(db, u);
        } else {
            sqlite3_stmt* i = db.statement(
                "INSERT INTO 库存信息表 (ckmc, bm, jm, xh, gg, dw, sl, je, pjdj) VALUES (?,?,?,?,?,?,?,?,?)");
            // Warehouse and code are bound as they stand, not through text(), so an empty value is
            // not turned into NULL.
            sqlite3_bind_text16(i, 1, s.warehouse.constData(), int(s.warehouse.size() * 2), SQLITE_STATIC);
            sqlite3_bind_text16(i, 2, s.bm.constData(), int(s.bm.size() * 2), SQLITE_STATIC);
            // A new row takes the line's names as they are (empty, not NULL).
            for (int c = 0; c < 4; ++c) {
                // Takes jm, xh, gg and dw in turn for parameters 3 to 6; a null QString binds
                // NULL, an empty but non-null one binds empty text.
                const QString& v = c == 0 ? s.jm : c == 1 ? s.xh : c == 2 ? s.gg : s.dw;
                if (v.isNull())
                    sqlite3_bind_null(i, 3 + c);
                else
                    sqlite3_bind_text16(i, 3 + c, v.constData(), int(v.size() * 2), SQLITE_STATIC);
            }
            sqlite3_bind_double(i, 7, s.after.sl);
            sqlite3_bind_double(i, 8, s.after.je);
            sqlite3_bind_double(i, 9, s.after.pjdj);
            done(db, i);
        }
    }
}

// ---- PostgreSQL ----

// The parameters of one libpq statement, as texts.
class Params {
public:
    // Empty or null becomes a NULL parameter, as text() does for SQLite.
    void text(const QString& v) {
        if (v.isEmpty())
            null();
        else
            add(v.toUtf8());
    }
    // Only a null QString becomes NULL; an empty one is sent as empty text.
    void textAsIs(const QString& v) {
        if (v.isNull())
            null();
        else
            add(v.toUtf8());
    }
    // The shortest text that reads back to the same double, so values survive the trip through
    // text.
    void number(double v) { add(QByteArray::number(v, 'g', QLocale::FloatingPointShortest)); }
    void array(const class PqArray& a);
    void integer(qint64 v) { add(QByteArray::number(v)); }
    void null() {
        m_values.emplace_back();
        m_null.push_back(true);
    }
    int count() const { return int(m_values.size()); }
    // Placeholder text for a run of parameters; from is zero-based, the placeholders one-based.
    // Example: marks(2, 3) gives $3,$4,$5.
    QString marks(int from, int count) const {
        QStringList m;
        for (int i = 0; i < count; ++i)
            m << QStringLiteral("$%1").arg(from + i + 1);
        return m.join(QLatin1Char(','));
    }
    // The pointers point into m_values, so they are valid only while this Params lives unchanged;
    // NULL entries are nullptr, as libpq takes them.
    std::vector<const char*> pointers() const {
        std::vector<const char*> p;
        for (size_t i = 0; i < m_values.size(); ++i)
            p.push_back(m_null[i] ? nullptr : m_values[i].constData());
        return p;
    }

private:
    void add(const QByteArray& v) {
        m_values.push_back(v);
        m_null.push_back(false);
    }
    // m_values and m_null grow together, one entry per parameter in order; a NULL's place in
    // m_values is an empty array.
    std::vector<QByteArray> m_values;
    std::vector<bool> m_null;
};

// An array literal in UTF-8, every text quoted; NULL as a whole when every element is NULL.
class PqArray {
public:
    // Quotes every element and backslash-escapes quotes and backslashes byte by byte in UTF-8.
    // Example: the text a"b followed by null() gives {"a\"b",NULL}.
    void text(const QString& v) {
        if (v.isNull()) {
            null();
            return;
        }
        next();
        m_any = true;
        m_text += '"';
        for (const char c : v.toUtf8()) {
            if (c == '"' || c == '\\')
                m_text += '\\';
            m_text += c;
        }
        m_text += '"';
    }
    // As Params::text: an empty or null value becomes a NULL element.
    void filled(const QString& v) {
        if (v.isEmpty())
            null();
        else
            text(v);
    }
    void number(double v) {
        next();
        m_any = true;
        m_text += QByteArray::number(v, 'g', QLocale::FloatingPointShortest); // the shortest text that reads back
    }
    void integer(qint64 v) {
        next();
        m_any = true;
        m_text += QByteArray::number(v);
    }
    // A NULL element keeps its place in the array but does not set m_any.
    void null() {
        next();
        m_text += "NULL";
    }
    bool any() const { return m_any; }
    // The closing brace is added on each call, so the builder can keep growing after a read; an
    // array with no elements gives {}.
    QByteArray literal() const { return m_text + '}'; }

private:
    // A comma goes before every element but the first.
    void next() {
        if (m_count++)
            m_text += ',';
    }
    QByteArray m_text = "{";
    int m_count = 0;
    bool m_any = false;
};

// An array with no elements, or only NULL ones, is sent as one NULL parameter instead of a
// literal; the direct save checks any() itself to skip stock statements whose arrays would be
// empty.
void Params::array(const PqArray& a) {
    if (a.any())
        add(a.literal());
    else
        null();
}

// The result of a statement, or an error with the server's text (the result freed).
PGresult* checked(PGresult* r) {
    // Only command and row results pass; any other status throws with the server's message after
    // the result is freed, so callers only clear results that passed.
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        throw sql::Error(QStringLiteral("hand PostgreSQL: ") + error);
    }
    return r;
}

// A statement with values runs prepared (prepared on its first run); one without runs as it stands. Prepared through
// SQL and run by EXECUTE with the values as quoted literals, as the project's driver does: measured on one processor
// with the same values, PQexecPrepared with text parameters cost the server process about a third more.
PGresult* pq(Pq& db, const QString& statement, const Params& params = {}) {
    // Counts the round trip of the EXECUTE or plain run; a first PREPARE is counted separately
    // inside preparedBySql.
    ++db.roundTrips;
    const QByteArray text = statement.toUtf8();
    // Without values the text runs as it stands, which lets one text hold several statements, as
    // the BEGIN and lock text does.
    if (!params.count())
        return checked(PQexec(db.conn(), text.constData()));
    // preparedBySql prepares the text on its first use and returns its name; later runs reuse it.
    QByteArray execute = "EXECUTE " + db.preparedBySql(text) + " (";
    const std::vector<const char*> values = params.pointers();
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            execute += ", ";
        // A nullptr from Params::pointers is a NULL parameter and is written as the bare keyword
        // NULL.
        if (!values[i]) {
            execute += "NULL";
            continue;
        }
        // PQescapeLiteral adds the quotes and escapes by the connection's encoding; its buffer is
        // freed with PQfreemem once copied.
        char* literal = PQescapeLiteral(db.conn(), values[i], strlen(values[i]));
        if (!literal)
            throw sql::Error(QStringLiteral("hand PostgreSQL: ") + QString::fromUtf8(PQerrorMessage(db.conn())));
        execute += literal;
        PQfreemem(literal);
    }
    execute += ')';
    return checked(PQexec(db.conn(), execute.constData()));
}

// For statements whose result the caller does not read.
void pqDone(Pq& db, const QString& statement, const Params& params = {}) {
    PQclear(pq(db, statement, params));
}

// The value of a row as both readers give it.
QString cellText(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("∅");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

} // namespace

// ---- Lite ----

Lite::Lite(const QString& path) {
    // NOMUTEX drops SQLite's locking on the connection, so one Lite must be used by one thread at
    // a time.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        failLite(m_db, "open");
    // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 10000);
    // A rollback journal and a full sync on each commit; a negative cache_size is in KiB, so this
    // asks for 64 MiB of page cache.
    exec("PRAGMA journal_mode=DELETE");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA cache_size=-65536");
}

Lite::~Lite() {
    // Every cached statement is finalized first, since sqlite3_close refuses a connection that
    // still has unfinalized statements.
    for (sqlite3_stmt* s : std::as_const(m_statements))
        sqlite3_finalize(s);
    sqlite3_close(m_db);
}

// Cached by the pointer value of text, not its contents: callers must pass texts whose storage
// outlives the Lite, and two equal texts at different addresses are prepared twice. PERSISTENT
// tells SQLite the statement will be kept and reused.
sqlite3_stmt* Lite::statement(const char* text) {
    auto it = m_statements.constFind(text);
    if (it != m_statements.constEnd())
        return *it;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(m_db, text, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        failLite(m_db, text);
    m_statements.insert(text, s);
    return s;
}

// For texts with no values; sqlite3_exec may run several statements, and it allocates the message,
// which is freed after it is copied.
void Lite::exec(const char* text) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, text, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        throw sql::Error(QStringLiteral("%1: %2").arg(QString::fromUtf8(text), message));
    }
}

namespace {

// Whether a master table holds a name (an empty name is not asked), by its prepared probe.
bool known(Lite& db, const char* probe, const QString& name) {
    // An empty name counts as known, so an empty warehouse or code is not refused.
    if (name.isEmpty())
        return true;
    sqlite3_stmt* s = db.statement(probe);
    text(s, 1, name);
    const int rc = sqlite3_step(s);
    // Reset before the result is judged, so the cached probe is ready for the next name even when
    // this call throws.
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failLite(db.db(), probe);
    return rc == SQLITE_ROW;
}

// A document saved and posted directly: lines and header written "已审核", its warehouse and each goods checked as
// master rows, each stock row read once by warehouse and goods and written once by its key (or inserted).
void saveDirect(Lite& db, const SavedKind& k, const documents::Draft& d, const QString& mask) {
    // IMMEDIATE takes the write lock at once, so the stock rows read here cannot change before
    // they are written back.
    done(db, db.statement("BEGIN IMMEDIATE"));
    try {
        sqlite3_stmt* taken = db.statement(k.taken.constData());
        text(taken, 1, d.number);
        // The number counts as taken only when the count is above zero; a step that returns no row
        // counts as free.
        const bool exists = sqlite3_step(taken) == SQLITE_ROW && sqlite3_column_int(taken, 0) > 0;
        sqlite3_reset(taken);
        if (exists)
            throw sql::Error("number taken");
        if (!known(db, "SELECT 1 FROM 仓库信息表 WHERE ckmc=?", d.warehouse))
            throw sql::Error("a name missing");
        // The mask's decimals round each line's amount and the header's total amount.
        const int decimals = hand::maskDecimals(mask);
        sqlite3_stmt* line = db.statement(k.line.constData());
        std::vector<Slot> held;
        // Room for one slot per line, the most a document can touch.
        held.reserve(d.lines.size());
        for (const documents::DraftLine& l : d.lines) {
            // All nineteen parameters are bound again for each line; the line is inserted before
            // its stock step, so a refused step leaves it to the rollback.
            text(line, 1, d.number);
            text(line, 2, l.jm);
            text(line, 3, l.bm);
            text(line, 4, l.xh);
            text(line, 5, l.gg);
            text(line, 6, l.dw);
            sqlite3_bind_double(line, 7, l.sl);
            sqlite3_bind_double(line, 8, l.price);
            // Only the amount is rounded to the mask's decimals; quantity and price are stored as
            // given.
            sqlite3_bind_double(line, 9, hand::roundAmount(l.je, decimals));
            text(line, 10, l.hw);
            text(line, 11, l.remark);
            text(line, 12, d.date);
            text(line, 13, d.handler);
            text(line, 14, d.summary);
            text(line, 15, d.partner);
            text(line, 16, d.operatorName);
            text(line, 17, d.warehouse);
            text(line, 18, posted);
            text(line, 19, d.type);
            done(db, line);
            // Every line draws on the document's warehouse, so the slot key is that warehouse and
            // the line's code.
            int s = slotOf(held, d.warehouse, l.bm);
            if (s < 0) {
                // A goods code is checked against its master table only the first time it appears
                // in the document.
                if (!known(db, "SELECT 1 FROM 货品信息表 WHERE bm=?", l.bm))
                    throw sql::Error("a name missing");
                // The slot's names come from the first line with this code; later lines with the
                // same code do not change them.
                held.push_back(Slot{d.warehouse, l.bm, l.jm, l.xh, l.gg, l.dw, readStock(db, d.warehouse, l.bm), {}});
                held.back().after = held.back().before.row;
                s = int(held.size()) - 1;
            }
            step(k, held[s], l, decimals);
        }
        // Stock rows are written after every line has stepped, so a row touched by many lines is
        // written once.
        writeSlots(db, held);
        sqlite3_stmt* header = db.statement(k.header.constData());
        text(header, 1, d.number);
        sqlite3_bind_int(header, 2, d.serial);
        text(header, 3, d.operatorName);
        text(header, 4, posted);
        text(header, 5, d.partner);
        text(header, 6, d.warehouse);
        text(header, 7, d.date);
        text(header, 8, d.handler);
        text(header, 9, d.summary);
        // hjsl is the plain sum of the quantities, while hjje rounds the sum of the unrounded
        // amounts once; it need not equal the sum of the rounded line amounts.
        sqlite3_bind_double(header, 10, sum(d, &documents::DraftLine::sl));
        sqlite3_bind_double(header, 11, hand::roundAmount(sum(d, &documents::DraftLine::je), decimals));
        text(header, 12, d.type);
        done(db, header);
        done(db, db.statement("COMMIT"));
    } catch (...) {
        db.exec("ROLLBACK");
        throw;
    }
}

} // namespace

// Goods in: the in tables with the jhdj price column, stock received without checks.
void saveGoodsIn(Lite& db, const documents::Draft& d, const QString& mask) {
    saveDirect(db, goodsIn(), d, mask);
}

// Goods out: the out tables with the chdj price column, each line refused unless its row holds
// enough.
void saveGoodsOut(Lite& db, const documents::Draft& d, const QString& mask) {
    saveDirect(db, goodsOut(), d, mask);
}

// Posts the given numbers in order, chunk by chunk: each chunk is one IMMEDIATE transaction that
// takes documents until holdMs has passed, then writes its stock rows, marks its posted numbers in
// three tables, commits, and sleeps pauseMs before the next. A document is skipped and stays open
// when no queue row of it is open, a warehouse or code is not a master row, or a row holds too
// little. Returns how many were posted.
int postGoodsOut(Lite& db, const QStringList& numbers, int holdMs, int pauseMs) {
    int count = 0;
    sqlite3_stmt* begin = db.statement("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = db.statement("COMMIT");
    sqlite3_stmt* pending = db.statement("SELECT shbz FROM 单据审核表 WHERE djbh=?");
    sqlite3_stmt* lines = db.statement("SELECT ckmc, bm, sl, je FROM 出库信息详表 WHERE djbh=? ORDER BY bh");
    // The names a posting must find as master rows, each asked once a chunk.
    sqlite3_stmt* warehouseKnown = db.statement("SELECT 1 FROM 仓库信息表 WHERE ckmc=?");
    sqlite3_stmt* goodsKnown = db.statement("SELECT 1 FROM 货品信息表 WHERE bm=?");
    QHash<QByteArray, bool> known; // a table's tag + the name -> whether it is a master row
    sqlite3_stmt* read =
        db.statement("SELECT seq, sl, je, pjdj FROM 库存信息表 WHERE ckmc=? AND bm=? ORDER BY seq LIMIT 1");
    sqlite3_stmt* write = db.statement("UPDATE 库存信息表 SET sl=?, je=?, pjdj=? WHERE seq=?");
    // The marks of a chunk, 64 numbers a statement (the last list filled up with its last number).
    constexpr int marksPerStatement = 64;
    // An IN list of 64 placeholders, so one prepared statement marks up to 64 numbers.
    const auto markText = [](const char* table) {
        QByteArray text = QByteArray("UPDATE ") + table + " SET shbz='已审核' WHERE djbh IN (?";
        for (int i = 1; i < marksPerStatement; ++i)
            text += ",?";
        return text + ")";
    };
    // Kept for the life of the program: the connection knows its statements by the text's address.
    static const QByteArray markTexts[] = {markText("单据审核表"), markText("出库信息表"), markText("出库信息详表")};
    sqlite3_stmt* marks[] = {db.statement(markTexts[0].constData()), db.statement(markTexts[1].constData()),
                             db.statement(markTexts[2].constData())};
    // Copies the column as UTF-8 bytes, so the value stays valid after the statement steps or
    // resets.
    const auto bytes = [](sqlite3_stmt* s, int c) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    };
    // SQLITE_STATIC again: v must stay alive until the statement is stepped.
    const auto bind = [](sqlite3_stmt* s, int i, const QByteArray& v) {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_STATIC);
    };
    // Answers from the chunk's cache when it can; the tag byte keeps a warehouse and a goods code
    // of the same text apart. An empty name counts as known and is not cached.
    const auto isKnown = [&](sqlite3_stmt* s, char tag, const QByteArray& name) {
        if (name.isEmpty())
            return true;
        const QByteArray key = tag + name;
        auto it = known.constFind(key);
        if (it == known.constEnd()) {
            bind(s, 1, name);
            const int rc = sqlite3_step(s);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                failLite(db.db(), "name read");
            sqlite3_reset(s);
            it = known.insert(key, rc == SQLITE_ROW);
        }
        return *it;
    };
    // The queue status that marks a document as waiting to be posted.
    const QByteArray open = QByteArrayLiteral("未审核");
    // The stock rows of a chunk, each read once by its key and written once when the chunk commits.
    struct Row {
        qint64 seq;
        hand::StockRow before, now;
    };
    std::vector<Row> rows;
    QHash<QByteArray, int> byKey; // warehouse + '\0' + code -> row
    // When two different keys read the same seq, bySeq gives them one entry so the row's running
    // values are not split; rows not found, with seq 0, are never shared.
    QHash<qint64, int> bySeq;
    struct Line {
        int row;
        double sl, je;
    };
    // The current document's lines, each pointing at its entry in rows.
    std::vector<Line> doc;
    QList<QByteArray> chunkPosted;
    qsizetype next = 0;
    try {
        while (next < numbers.size()) {
            done(db, begin);
            QElapsedTimer held;
            held.start();
            rows.clear();
            // The caches are cleared at each chunk's start, so names and stock rows are asked
            // again after the lock has been released.
            known.clear();
            byKey.clear();
            bySeq.clear();
            chunkPosted.clear();
            // The chunk keeps going while under holdMs, but never ends with nothing posted: while
            // chunkPosted is empty the time is not checked.
            for (; next < numbers.size() && (chunkPosted.isEmpty() || held.elapsed() < holdMs); ++next) {
                const QByteArray number = numbers.at(next).toUtf8();
                bind(pending, 1, number);
                bool isOpen = false;
                // A document is open if any of its queue rows carries the open status; a number
                // with no queue row is skipped.
                while (sqlite3_step(pending) == SQLITE_ROW)
                    isOpen = isOpen || bytes(pending, 0) == open;
                sqlite3_reset(pending);
                if (!isOpen)
                    continue;
                doc.clear();
                bool named = true;
                bind(lines, 1, number);
                // All lines are stepped through even after a name fails, so the statement is read
                // to its end before the reset.
                while (sqlite3_step(lines) == SQLITE_ROW) {
                    named = named && isKnown(warehouseKnown, 'w', bytes(lines, 0)) &&
                            isKnown(goodsKnown, 'g', bytes(lines, 1));
                    // The key is warehouse, a zero byte, then code; the zero byte keeps ab with c
                    // apart from a with bc.
                    const QByteArray key = bytes(lines, 0) + '\0' + bytes(lines, 1);
                    int at = byKey.value(key, -1);
                    if (at < 0) {
                        // Warehouse and code are split back out of the key, so they are bound from
                        // bytes that live until the step.
                        const int split = int(key.indexOf('\0'));
                        const QByteArray warehouse = key.left(split), code = key.mid(split + 1);
                        bind(read, 1, warehouse);
                        bind(read, 2, code);
                        Row r{0, {}, {}};
                        const int rc = sqlite3_step(read);
                        if (rc == SQLITE_ROW)
                            r = {sqlite3_column_int64(read, 0),
                                 {true, sqlite3_column_double(read, 1), sqlite3_column_double(read, 2),
                                  sqlite3_column_double(read, 3)},
                                 {}};
                        else if (rc != SQLITE_DONE)
                            failLite(db.db(), "stock read");
                        sqlite3_reset(read);
                        r.now = r.before;
                        // A found row whose seq is already held under another key takes that
                        // entry.
                        at = r.seq ? bySeq.value(r.seq, -1) : -1;
                        if (at < 0) {
                            at = int(rows.size());
                            rows.push_back(r);
                            if (r.seq)
                                bySeq.insert(r.seq, at);
                        }
                        byKey.insert(key, at);
                    }
                    doc.push_back(Line{at, sqlite3_column_double(lines, 2), sqlite3_column_double(lines, 3)});
                }
                sqlite3_reset(lines);
                // Enough stock for the running total of the document's lines on each row.
                QHash<int, double> wanted;
                bool enough = named;
                for (const Line& l : doc) {
                    // Unlike the direct save, the total is checked against now, which already
                    // carries the issues of the chunk's earlier documents. Example: lines of 3 and
                    // 2 on one row need it to hold at least 3, then at least 5.
                    double& total = wanted[l.row];
                    total = hand::quantity(total + hand::quantity(l.sl));
                    if (!rows[l.row].now.exists || hand::quantity(rows[l.row].now.sl) < total) {
                        enough = false;
                        break;
                    }
                }
                // A skipped document changes no row, since issues are applied only after every
                // line has passed.
                if (!enough)
                    continue;
                for (const Line& l : doc)
                    rows[l.row].now = hand::issue(rows[l.row].now, l.sl, l.je, -1);
                chunkPosted << number;
            }
            for (const Row& r : rows) {
                // Rows never found are not written, and a row equal in all three values to what
                // was read is skipped.
                if (!r.seq || (r.now.sl == r.before.sl && r.now.je == r.before.je && r.now.pjdj == r.before.pjdj))
                    continue;
                sqlite3_bind_double(write, 1, r.now.sl);
                sqlite3_bind_double(write, 2, r.now.je);
                sqlite3_bind_double(write, 3, r.now.pjdj);
                sqlite3_bind_int64(write, 4, r.seq);
                done(db, write);
            }
            // For each of the three tables the posted numbers go in runs of 64, a short last run
            // repeating its last number, which IN ignores. Example: 70 numbers make two runs, the
            // second holding numbers 64 to 69 and then number 69 again 58 times.
            for (sqlite3_stmt* mark : marks)
                for (qsizetype from = 0; from < chunkPosted.size(); from += marksPerStatement) {
                    for (int i = 0; i < marksPerStatement; ++i)
                        bind(mark, i + 1, chunkPosted.at(std::min(from + i, chunkPosted.size() - 1)));
                    done(db, mark);
                }
            done(db, commit);
            // Counted only after the commit succeeded.
            count += int(chunkPosted.size());
            // No pause after the last chunk.
            if (next < numbers.size())
                QThread::msleep(pauseMs);
        }
    } catch (...) {
        // Rolls back the open chunk only; chunks already committed stay posted.
        db.exec("ROLLBACK");
        throw;
    }
    return count;
}

// ---- Pq ----

Pq::Pq(const QString& socket, int port, const QString& user, const QString& database) {
    // socket goes in as host, and libpq takes a host starting with a slash as a socket directory;
    // each value is single-quoted in the connection string.
    const QByteArray info =
        QStringLiteral("host='%1' port=%2 user='%3' dbname='%4'").arg(socket).arg(port).arg(user, database).toUtf8();
    m_conn = PQconnectdb(info.constData());
    // PQconnectdb returns a connection object even on failure; its status tells whether it
    // connected, and its message is thrown when not.
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw sql::Error(QStringLiteral("hand PostgreSQL: ") + QString::fromUtf8(PQerrorMessage(m_conn)));
}

Pq::~Pq() {
    PQfinish(m_conn);
}

void Pq::exec(const QByteArray& text) {
    PQclear(checked(PQexec(m_conn, text.constData())));
}

int Pq::backendPid() const {
    return PQbackendPID(m_conn);
}

// Maps each SQL-prepared name back to its statement text, the reverse of the cache.
QHash<QString, QString> Pq::preparedTexts() const {
    QHash<QString, QString> out;
    for (auto it = m_preparedBySql.constBegin(); it != m_preparedBySql.constEnd(); ++it)
        out.insert(QString::fromUtf8(it.value()), QString::fromUtf8(it.key()));
    return out;
}

// Prepares a text once per connection with SQL PREPARE under a name numbered by the cache size
// (handsql0, handsql1 and on); the PREPARE is its own counted round trip.
QByteArray Pq::preparedBySql(const QByteArray& text) {
    auto it = m_preparedBySql.constFind(text);
    if (it == m_preparedBySql.constEnd()) {
        ++roundTrips;
        const QByteArray name = "handsql" + QByteArray::number(m_preparedBySql.size());
        PQclear(checked(PQexec(m_conn, "PREPARE " + name + " AS " + text)));
        it = m_preparedBySql.insert(text, name);
    }
    return *it;
}

// The same caching through PQprepare, with its own numbering (hand0 and on), so names from the two
// caches never clash; no types are given, so the server takes each parameter's type from the text
// and its casts.
const char* Pq::prepared(const QByteArray& text, int params) {
    auto it = m_prepared.constFind(text);
    if (it == m_prepared.constEnd()) {
        ++roundTrips;
        const QByteArray name = "hand" + QByteArray::number(m_prepared.size());
        PGresult* r = PQprepare(m_conn, name.constData(), text.constData(), params, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        if (!ok)
            throw sql::Error(QStringLiteral("hand PostgreSQL: ") + error);
        it = m_prepared.insert(text, name);
    }
    // The pointer points into the cached QByteArray and stays valid while the entry does.
    return it->constData();
}

namespace {

// The direct save on the server in 7 round trips (see saveGoodsIn).
void saveDirect(Pq& db, const SavedKind& k, const documents::Draft& d, const QString& mask) {
    // The advisory lock holds until COMMIT or ROLLBACK and serializes this save with every
    // transaction here that takes the same key, the posting included.
    pqDone(db, "BEGIN; SELECT pg_advisory_xact_lock(1263489622)"); // one round trip: no values
    try {
        bool queued = false;
        {
            // The names as master rows (warehouse 0, each goods code 2 by its place), the number not yet
            // taken (-1) and a queue row of it (-2: left by a purge of its old document, it is marked with the
            // posting), in the one read: a row for each that is there.
            PqArray kinds, names;
            // The warehouse is place 1 in both arrays, each line's code the next place; empty
            // names go as NULL and so are never found.
            kinds.integer(0);
            names.filled(d.warehouse);
            for (const documents::DraftLine& l : d.lines) {
                kinds.integer(2);
                names.filled(l.bm);
            }
            Params p;
            p.array(kinds);
            p.array(names);
            p.text(d.number);
            PGresult* r = pq(db, k.namesServer, p);
            int named = 0;
            bool taken = false;
            for (int row = 0; row < PQntuples(r); ++row) {
                const qint64 i = QByteArray(PQgetvalue(r, row, 0)).toLongLong();
                taken = taken || i == -1;
                queued = queued || i == -2;
                // Every found place counts, so a code used on two lines counts twice, as it does
                // in asked.
                named += i > 0;
            }
            PQclear(r);
            // asked counts the non-empty names sent. Example: a warehouse and three lines, one
            // without a code, ask 3; if only 2 places come back, the save is refused.
            const int asked = int(!d.warehouse.isEmpty()) +
                              int(std::count_if(d.lines.cbegin(), d.lines.cend(),
                                                [](const documents::DraftLine& l) { return !l.bm.isEmpty(); }));
            if (taken || named != asked)
                throw sql::Error("number taken or a name missing");
        }
        // The document's stock rows, one read: the first row of each goods in the warehouse.
        std::vector<Slot> held;
        // All lines share the document's warehouse, so slots are keyed by code alone; slotOfLine
        // maps each line to its slot for the step loop.
        QHash<QString, int> slotByCode;
        std::vector<int> slotOfLine;
        slotOfLine.reserve(size_t(d.lines.size()));
        for (const documents::DraftLine& l : d.lines) {
            auto it = slotByCode.constFind(l.bm);
            if (it == slotByCode.constEnd()) {
                it = slotByCode.insert(l.bm, int(held.size()));
                held.push_back(Slot{d.warehouse, l.bm, l.jm, l.xh, l.gg, l.dw, {}, {}});
            }
            slotOfLine.push_back(*it);
        }
        {
            PqArray codes;
            // Codes go in slot order, so the ordinality returned with each found row is its slot's
            // index plus one.
            for (const Slot& s : held)
                codes.text(s.bm);
            Params p;
            p.text(d.warehouse);
            p.array(codes);
            // Each code's first row by its own index probe: "bm = ANY($2)" in a generic plan searches the array
            // for every stock row of the warehouse, and a join reads them all.
            PGresult* r = pq(db,
                             "SELECT v.i, t.seq, t.sl, t.je, t.pjdj FROM unnest($2::citext[]) WITH ORDINALITY AS v(c, "
                             "i) CROSS JOIN LATERAL (SELECT seq, sl, je, pjdj FROM 库存信息表 WHERE ckmc = $1 AND bm = "
                             "v.c ORDER BY seq LIMIT 1) AS t",
                             p);
            // A code with no stock row returns nothing and keeps seq 0, so its slot is inserted
            // below.
            for (int row = 0; row < PQntuples(r); ++row)
                held[size_t(QByteArray(PQgetvalue(r, row, 0)).toLongLong() - 1)].before = {
                    QByteArray(PQgetvalue(r, row, 1)).toLongLong(),
                    {true, QByteArray(PQgetvalue(r, row, 2)).toDouble(), QByteArray(PQgetvalue(r, row, 3)).toDouble(),
                     QByteArray(PQgetvalue(r, row, 4)).toDouble()}};
            PQclear(r);
        }
        // after starts from the stored row, as in the SQLite save.
        for (Slot& s : held)
            s.after = s.before.row;
        const int decimals = hand::maskDecimals(mask);
        {
            // The lines' own columns as arrays, the document's values once.
            PqArray jm, bm, xh, gg, dw, sl, price, je, hw, remark;
            for (qsizetype i = 0; i < d.lines.size(); ++i) {
                const documents::DraftLine& l = d.lines.at(i);
                jm.filled(l.jm);
                bm.filled(l.bm);
                xh.filled(l.xh);
                gg.filled(l.gg);
                dw.filled(l.dw);
                sl.number(l.sl);
                price.number(l.price);
                je.number(hand::roundAmount(l.je, decimals));
                hw.filled(l.hw);
                remark.filled(l.remark);
                // Steps run while the arrays are built, before any write, so a refused goods-out
                // line throws with nothing yet written.
                step(k, held[size_t(slotOfLine[size_t(i)])], l, decimals);
            }
            Params p;
            // The nine scalars fill linesServer's $1 to $9 in order, the ten arrays its $10 to
            // $19.
            for (const QString& v :
                 {d.number, d.date, d.handler, d.summary, d.partner, d.operatorName, d.warehouse, posted, d.type})
                p.text(v);
            for (const PqArray* a : {&jm, &bm, &xh, &gg, &dw, &sl, &price, &je, &hw, &remark})
                p.array(*a);
            pqDone(db, k.linesServer, p);
        }
        {
            Params p;
            p.text(d.number);
            p.integer(d.serial);
            p.text(d.operatorName);
            p.text(posted);
            p.text(d.partner);
            p.text(d.warehouse);
            p.text(d.date);
            p.text(d.handler);
            p.text(d.summary);
            // Header totals as in the SQLite save: the plain quantity sum and the amount sum
            // rounded once.
            p.number(sum(d, &documents::DraftLine::sl));
            p.number(hand::roundAmount(sum(d, &documents::DraftLine::je), decimals));
            p.text(d.type);
            pqDone(db, k.headerServer, p);
        }
        // Slots split by whether a row was read: updates by seq and inserts of new rows, each kind
        // in one statement.
        PqArray seqs, sl, je, pjdj;
        PqArray keys, codes, jm, xh, gg, dw, newSl, newJe, newPjdj;
        for (const Slot& s : held) {
            if (s.before.seq) {
                seqs.integer(s.before.seq);
                sl.number(s.after.sl);
                je.number(s.after.je);
                pjdj.number(s.after.pjdj);
            } else {
                // New rows' names go through text, not filled: an empty name is stored as empty
                // text and a null one as NULL, as in writeSlots.
                keys.text(s.warehouse);
                codes.text(s.bm);
                jm.text(s.jm);
                xh.text(s.xh);
                gg.text(s.gg);
                dw.text(s.dw);
                newSl.number(s.after.sl);
                newJe.number(s.after.je);
                newPjdj.number(s.after.pjdj);
            }
        }
        // A stock statement runs only when its arrays hold an element.
        if (seqs.any()) {
            Params p;
            for (const PqArray* a : {&seqs, &sl, &je, &pjdj})
                p.array(*a);
            pqDone(db,
                   "UPDATE 库存信息表 AS t SET sl = v.sl, je = v.je, pjdj = v.pjdj FROM unnest($1::bigint[], "
                   "$2::float8[], $3::float8[], $4::float8[]) AS v(seq, sl, je, pjdj) WHERE t.seq = v.seq",
                   p);
        }
        if (keys.any()) {
            Params p;
            for (const PqArray* a : {&keys, &codes, &jm, &xh, &gg, &dw, &newSl, &newJe, &newPjdj})
                p.array(*a);
            pqDone(db,
                   "INSERT INTO 库存信息表 (ckmc, bm, jm, xh, gg, dw, sl, je, pjdj) SELECT k, c, jm, xh, gg, dw, sl, "
                   "je, pjdj FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[], "
                   "$7::float8[], $8::float8[], $9::float8[]) WITH ORDINALITY AS v(k, c, jm, xh, gg, dw, sl, je, "
                   "pjdj, n) ORDER BY n",
                   p);
        }
        // A queue row of the number is set to posted in the same transaction, only when
        // namesServer reported one.
        if (queued) {
            Params p;
            p.text(posted);
            p.text(d.number);
            pqDone(db, "UPDATE 单据审核表 SET shbz=$1 WHERE djbh=$2", p);
        }
        pqDone(db, "COMMIT");
    } catch (...) {
        // ROLLBACK runs without checked, so its own failure cannot replace the first error; the
        // advisory lock ends with the transaction.
        PQclear(PQexec(db.conn(), "ROLLBACK"));
        throw;
    }
}

} // namespace

void saveGoodsIn(Pq& db, const documents::Draft& d, const QString& mask) {
    saveDirect(db, goodsIn(), d, mask);
}

void saveGoodsOut(Pq& db, const documents::Draft& d, const QString& mask) {
    saveDirect(db, goodsOut(), d, mask);
}

namespace {

// A statement of the connection prepared once; the values of each run as UTF-8 texts.
PGresult* prepared(Pq& db, const char* text, const std::vector<QByteArray>& values) {
    const char* name = db.prepared(QByteArray(text), int(values.size()));
    std::vector<const char*> pointers;
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    // A first use's PQprepare is counted inside Pq::prepared.
    ++db.roundTrips;
    return checked(PQexecPrepared(db.conn(), name, int(values.size()), pointers.data(), nullptr, nullptr, 0));
}

// A PostgreSQL array literal of texts or numbers.
QByteArray arrayOf(const std::vector<QByteArray>& items, bool quoted) {
    QByteArray out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        if (!quoted) {
            out += items[i];
            continue;
        }
        out += '"';
        for (const char c : items[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + '}';
}

// A NULL field reads as an empty string in libpq, and so as 0 here.
double real(PGresult* r, int row, int column) {
    return std::strtod(PQgetvalue(r, row, column), nullptr);
}

} // namespace

// Posts chunk numbers per transaction under the same advisory lock as the direct save: four reads
// get which numbers are open, their lines, the master names and the stock rows, each document is
// decided in memory, then four statements write stock and marks. chunk must be positive, since
// from advances by it.
int postGoodsOut(Pq& db, const QStringList& numbers, int chunk) {
    int count = 0;
    for (qsizetype from = 0; from < numbers.size(); from += chunk) {
        const qsizetype end = std::min<qsizetype>(numbers.size(), from + chunk);
        std::vector<QByteArray> docs;
        for (qsizetype i = from; i < end; ++i)
            docs.push_back(numbers.at(i).toUtf8());
        const QByteArray docArray = arrayOf(docs, true);
        pqDone(db, "BEGIN; SELECT pg_advisory_xact_lock(1263489622)");
        try {
            // The documents still open, and their lines in order.
            std::vector<bool> open(docs.size(), false);
            QHash<QByteArray, std::vector<size_t>> docAt; // the bench's numbers compare as they are written
            // Duplicate numbers keep every position, so each copy is found open.
            for (size_t i = 0; i < docs.size(); ++i)
                docAt[docs[i]].push_back(i);
            // By the queue's index from the first chunk on.
            PGresult* r =
                prepared(db, "SELECT q.djbh, q.shbz FROM 单据审核表 AS q WHERE q.djbh = ANY($1::citext[])", {docArray});
            // Only rows whose status is exactly the open text mark their positions; they are
            // matched back by the djbh bytes the server returns.
            for (int row = 0; row < PQntuples(r); ++row)
                if (qstrcmp(PQgetvalue(r, row, 1), "未审核") == 0)
                    for (const size_t i : docAt.value(QByteArray(PQgetvalue(r, row, 0))))
                        open[i] = true;
            PQclear(r);
            // openDocs keeps the order of numbers; its positions are the doc indexes of the lines
            // read next.
            std::vector<QByteArray> openDocs;
            for (size_t i = 0; i < docs.size(); ++i)
                if (open[i])
                    openDocs.push_back(docs[i]);
            struct Line {
                int doc, row;
                double sl, je;
            };
            std::vector<Line> lines;
            std::vector<QByteArray> warehouses, codes; // each row asked once
            QHash<QByteArray, int> byKey;
            // Lines come ordered by document position, then bh, so each document's lines are
            // contiguous, as the grouping loop below needs.
            r = prepared(db,
                         "SELECT v.i, l.ckmc, l.bm, l.sl, l.je FROM unnest($1::citext[]) WITH ORDINALITY AS v(n, i) "
                         "JOIN 出库信息详表 AS l ON l.djbh = v.n ORDER BY v.i, l.bh",
                         {arrayOf(openDocs, true)});
            for (int row = 0; row < PQntuples(r); ++row) {
                const QByteArray w = PQgetvalue(r, row, 1), c = PQgetvalue(r, row, 2);
                const QByteArray key = w + '\0' + c;
                int at = byKey.value(key, -1);
                if (at < 0) {
                    at = int(warehouses.size());
                    byKey.insert(key, at);
                    warehouses.push_back(w);
                    codes.push_back(c);
                }
                // The ordinality is 1-based, so doc is the index into openDocs.
                lines.push_back(Line{int(std::atoll(PQgetvalue(r, row, 0))) - 1, at, real(r, row, 3), real(r, row, 4)});
            }
            PQclear(r);
            // The warehouses and goods a posting must find as master rows, each asked once, in one read.
            std::vector<QByteArray> askedWarehouses, askedGoods;
            {
                // Each distinct warehouse and code once, in first-seen order, for the one master
                // read.
                QSet<QByteArray> w, g;
                for (size_t i = 0; i < warehouses.size(); ++i) {
                    if (!w.contains(warehouses[i])) {
                        w.insert(warehouses[i]);
                        askedWarehouses.push_back(warehouses[i]);
                    }
                    if (!g.contains(codes[i])) {
                        g.insert(codes[i]);
                        askedGoods.push_back(codes[i]);
                    }
                }
            }
            QSet<QByteArray> knownWarehouses, knownGoods;
            r = prepared(db,
                         "SELECT 0, v.n FROM unnest($1::citext[]) AS v(n) WHERE EXISTS (SELECT 1 FROM 仓库信息表 AS w "
                         "WHERE w.ckmc = v.n) UNION ALL SELECT 1, v.n FROM unnest($2::citext[]) AS v(n) WHERE EXISTS "
                         "(SELECT 1 FROM 货品信息表 AS g WHERE g.bm = v.n)",
                         {arrayOf(askedWarehouses, true), arrayOf(askedGoods, true)});
            // Tag 0 rows are warehouses, tag 1 goods codes.
            for (int row = 0; row < PQntuples(r); ++row)
                (qstrcmp(PQgetvalue(r, row, 0), "0") == 0 ? knownWarehouses : knownGoods)
                    .insert(QByteArray(PQgetvalue(r, row, 1)));
            PQclear(r);
            // The stock rows, one read.
            struct Row {
                qint64 seq = 0;
                hand::StockRow now;
            };
            // One entry per distinct warehouse and code key, by the same index as warehouses and
            // codes; a key with no stock row keeps seq 0.
            std::vector<Row> rows(warehouses.size());
            r = prepared(db,
                         "SELECT v.i, t.seq, t.sl, t.je, t.pjdj FROM unnest($1::citext[], $2::citext[]) WITH "
                         "ORDINALITY AS v(k, c, i) CROSS JOIN LATERAL (SELECT seq, sl, je, pjdj FROM 库存信息表 "
                         "WHERE ckmc = v.k AND bm = v.c ORDER BY seq LIMIT 1) AS t",
                         {arrayOf(warehouses, true), arrayOf(codes, true)});
            // The ordinality minus one is the key's index.
            for (int row = 0; row < PQntuples(r); ++row)
                rows[std::atoll(PQgetvalue(r, row, 0)) - 1] = {
                    std::atoll(PQgetvalue(r, row, 1)), {true, real(r, row, 2), real(r, row, 3), real(r, row, 4)}};
            PQclear(r);
            // In queue order: a document with too little stock on a row is left as it is.
            std::vector<QByteArray> posted;
            // Walks the lines one document at a time, end moving past every line with the same
            // doc; an open document with no lines forms no group and is not posted.
            for (size_t l = 0; l < lines.size();) {
                const int doc = lines[l].doc;
                size_t end = l;
                while (end < lines.size() && lines[end].doc == doc)
                    ++end;
                QHash<int, double> wanted;
                bool enough = true;
                // Every line's warehouse and code must be master rows before stock is looked at.
                for (size_t k = l; k < end && enough; ++k)
                    enough = knownWarehouses.contains(warehouses[size_t(lines[k].row)]) &&
                             knownGoods.contains(codes[size_t(lines[k].row)]);
                for (size_t k = l; k < end && enough; ++k) {
                    double& total = wanted[lines[k].row];
                    total = hand::quantity(total + hand::quantity(lines[k].sl));
                    const hand::StockRow& now = rows[lines[k].row].now;
                    // As in the SQLite posting: the document's running total on a row against the
                    // row as left by the chunk's earlier documents.
                    enough = now.exists && hand::quantity(now.sl) >= total;
                }
                if (enough) {
                    // Issues apply only once every line of the document has passed.
                    for (size_t k = l; k < end; ++k)
                        rows[lines[k].row].now = hand::issue(rows[lines[k].row].now, lines[k].sl, lines[k].je, -1);
                    posted.push_back(openDocs[doc]);
                }
                l = end;
            }
            std::vector<QByteArray> seqs, sl, je, pjdj;
            // Every found row is written, changed or not; with none, the update still runs and
            // matches nothing.
            for (const Row& row : rows)
                if (row.seq) {
                    seqs.push_back(QByteArray::number(row.seq));
                    sl.push_back(QByteArray::number(row.now.sl, 'g', QLocale::FloatingPointShortest));
                    je.push_back(QByteArray::number(row.now.je, 'g', QLocale::FloatingPointShortest));
                    pjdj.push_back(QByteArray::number(row.now.pjdj, 'g', QLocale::FloatingPointShortest));
                }
            PQclear(prepared(db,
                             "UPDATE 库存信息表 AS t SET sl = v.sl, je = v.je, pjdj = v.pjdj FROM unnest($1::bigint[], "
                             "$2::float8[], $3::float8[], $4::float8[]) AS v(seq, sl, je, pjdj) WHERE t.seq = v.seq",
                             {arrayOf(seqs, false), arrayOf(sl, false), arrayOf(je, false), arrayOf(pjdj, false)}));
            // The three tables are marked from the same array; an empty array marks nothing.
            const QByteArray postedArray = arrayOf(posted, true);
            PQclear(prepared(db, "UPDATE 单据审核表 SET shbz='已审核' WHERE djbh = ANY($1::citext[])", {postedArray}));
            PQclear(prepared(db, "UPDATE 出库信息表 SET shbz='已审核' WHERE djbh = ANY($1::citext[])", {postedArray}));
            PQclear(
                prepared(db, "UPDATE 出库信息详表 SET shbz='已审核' WHERE djbh = ANY($1::citext[])", {postedArray}));
            pqDone(db, "COMMIT");
            count += int(posted.size());
        } catch (...) {
            // Only this chunk is rolled back; earlier chunks stay committed.
            PQclear(PQexec(db.conn(), "ROLLBACK"));
            throw;
        }
    }
    return count;
}

// ---- comparing ----

QStringList tableRows(const QSqlDatabase& db, const QString& table, const QString& order, const QString& where,
                      const QVariantList& values) {
    // Reads a table, filtered when where is given, in the given order, and renders each row as its
    // cells joined by the character 0x1F; table, where and order are pasted into the SQL as they
    // stand.
    QStringList out;
    QSqlQuery q = sql::exec(db,
                            QStringLiteral("SELECT * FROM %1%2 ORDER BY %3")
                                .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, order),
                            values);
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << cellText(q.value(c));
        out << cells.join(QChar(0x1f));
    }
    return out;
}

QStringList tableRows(Lite& db, const QString& table, const QString& order, const QString& where,
                      const QStringList& values) {
    // The same SQL text as the Qt reader, so both give their rows in the same order and form.
    const QByteArray text = QStringLiteral("SELECT * FROM %1%2 ORDER BY %3")
                                .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, order)
                                .toUtf8();
    sqlite3_stmt* s = nullptr;
    // Prepared afresh and finalized at the end rather than cached, since the text is built on each
    // call.
    if (sqlite3_prepare_v2(db.db(), text.constData(), -1, &s, nullptr) != SQLITE_OK)
        failLite(db.db(), text.constData());
    for (int i = 0; i < values.size(); ++i)
        sqlite3_bind_text16(s, i + 1, values.at(i).constData(), int(values.at(i).size() * 2), SQLITE_STATIC);
    QStringList out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            // Each cell is formatted by its storage type, in the forms cellText gives for the Qt
            // reader.
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL:
                cells << QStringLiteral("∅");
                break;
            case SQLITE_INTEGER:
                cells << QString::number(sqlite3_column_int64(s, c));
                break;
            case SQLITE_FLOAT:
                cells << QString::number(sqlite3_column_double(s, c), 'g', 17);
                break;
            default:
                // Text and blobs are read as UTF-16; the byte count over two gives the code units.
                cells << QString(static_cast<const QChar*>(sqlite3_column_text16(s, c)),
                                 sqlite3_column_bytes16(s, c) / 2);
            }
        }
        out << cells.join(QChar(0x1f));
    }
    sqlite3_finalize(s);
    return out;
}

// Empty when both lists match; otherwise the two row counts, or the index and both texts of the
// first differing row with 0x1F shown as |.
QString firstDifference(const QStringList& project, const QStringList& baseline) {
    if (project.size() != baseline.size())
        return QStringLiteral("%1 rows against %2").arg(project.size()).arg(baseline.size());
    for (qsizetype i = 0; i < project.size(); ++i)
        if (project.at(i) != baseline.at(i))
            return QStringLiteral("row %1: project [%2] baseline [%3]")
                .arg(i)
                .arg(QString(project.at(i)).replace(QChar(0x1f), QLatin1Char('|')),
                     QString(baseline.at(i)).replace(QChar(0x1f), QLatin1Char('|')));
    return {};
}

} // namespace handsave
