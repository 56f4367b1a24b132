/*
 * Saves, checks, evaluates and loads assembly and dismantling documents, whose rows live in the
 * local database (sc) while their stock moves are posted on the server database. A save goes from
 * Documents::save through firstChecks, settlePending and the stored model into one SaveRun. The
 * SaveRun locks and checks the server's stock rows, moves the stock, commits the document locally
 * with a pending_saves record naming the server transaction, commits the server and deletes the
 * record. settlePending asks the server about records a cut-off save left behind. evaluate fills
 * pgxxb, which listEvaluation reads back with totals; DocKind supplies tables, number prefix and
 * verb.
 */
#include "documents.h"

#include "scmodelschema.h"

#include "common/dates.h"
#include "common/dberror.h"
#include "common/driver.h"
#include "common/exactsum.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/stocksteps.h"
#include "common/zelmarrows.h"

#include <QMap>
#include <QSqlRecord>
#include <map>

namespace zelmar {
namespace {

// The pattern every amount here is rounded or formatted with; receiptStep also passes it to
// stock::Precision::amounts.
const QString twoDecimals = QStringLiteral("0.00");

double round2(double v) {
    return num::roundAmount(v, twoDecimals);
}

QString warehousePart(const QString& name, const QString& warehouse) {
    return QStringLiteral("请注意：货品【") + name + QStringLiteral("】在仓库【") + warehouse + QStringLiteral("】中");
}

// focus names the entry box meant to take the cursor, such as "Edit15"; an empty string names
// none.
Message notice(const QString& text, const QString& focus = QString()) {
    return {Message::Notice, text, focus, false};
}

// The text is trimmed before parsing; callers treat an empty result as text that is not a number.
std::optional<double> number(const QString& text) {
    return num::parseNumber(text.trimmed());
}

// The stock row of the set, locked for this transaction when asked; the first row of the pair.
struct LockedRow {
    // The row's own key, by which writeStock updates it.
    qint64 seq = 0;
    StockFigures figures;
};

// The lock clause comes from the server's driver and is appended only when asked, so check() locks
// the rows and later reads in the same transaction read them plainly. With several rows for one
// warehouse and code, only the lowest seq is read or written; no row gives an empty result.
std::optional<LockedRow> readStock(const QSqlDatabase& db, const QString& warehouse, const QString& bm, bool lock) {
    const QString statement =
        QStringLiteral("SELECT seq, sl, je, pjdj FROM 库存信息表 WHERE ckmc = ? AND bm = ? ORDER BY seq LIMIT 1") +
        (lock ? sql::Driver::of(db).lockRead() : QString());
    const QList<QSqlRecord> rows = sql::rows(db, statement, {warehouse, bm});
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord& r = rows.first();
    return LockedRow{r.value(0).toLongLong(),
                     {true, r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble()}};
}

// An existing row is updated in place by its seq and keeps its descriptive columns; with no row, a
// new one is inserted with the goods' jm, bm, xh, gg and dw, so a receipt into an empty warehouse
// creates the stock row.
void writeStock(const QSqlDatabase& db, const std::optional<LockedRow>& before, const StockFigures& after,
                const QString& warehouse, const PartLine& goods) {
    if (before) {
        sql::run(db, QStringLiteral("UPDATE 库存信息表 SET sl = ?, je = ?, pjdj = ? WHERE seq = ?"),
                 {after.sl, after.je, after.pjdj, before->seq});
        return;
    }
    sql::insertRow(db, QStringLiteral("库存信息表"),
                   {{"jm", goods.jm},
                    {"bm", goods.bm},
                    {"xh", goods.xh},
                    {"gg", goods.gg},
                    {"dw", goods.dw},
                    {"sl", after.sl},
                    {"je", after.je},
                    {"pjdj", after.pjdj},
                    {"ckmc", warehouse}});
}

// Which server set a pending record belongs to, as the server names it (sql::ServerIdentity): a transaction id is
// only ever asked about on the cluster and database that gave it.
struct SetIdentity {
    sql::ServerIdentity server; // no cluster when the server would not say: then no record counts as this set's
    // An empty cluster never matches, so an unknown identity claims no record; both the cluster
    // and the database oid must agree.
    bool is(const QVariant& cluster, const QVariant& dboid) const {
        return !server.cluster.isEmpty() && cluster.toString() == server.cluster &&
               dboid.toLongLong() == server.database;
    }
};

// A lost connection propagates to the caller, which abandons the whole pass; any other refusal is
// logged and gives an empty identity, under which no record is settled and adoptSpelledRecords
// does nothing.
SetIdentity identityOf(const QSqlDatabase& server) {
    try {
        return {sql::Driver::of(server).identity(server)};
    } catch (const sql::Error& e) {
        if (e.cause() == sql::Error::Cause::ConnectionLost)
            throw;
        dberror::log(QStringLiteral("pending saves: the server does not name its cluster: ") + e.text());
        return {};
    }
}

// The key of records written before the identity was kept: host, port and database as the connection spelled them.
QString spelledKey(const QSqlDatabase& server) {
    // For example host "srv", port 5432 and database "main" give "srv:5432/main"; sameSpelledSet
    // reads the same shape back.
    return QStringLiteral("%1:%2/%3").arg(server.hostName()).arg(server.port()).arg(server.databaseName());
}

// A socket folder, localhost and the loopback addresses are one host.
QString hostOf(const QString& host) {
    const QString h = host.trimmed().toLower();
    if (h.isEmpty() || h.startsWith(QLatin1Char('/')) || h == QLatin1String("localhost") ||
        h == QLatin1String("127.0.0.1") || h == QLatin1String("::1") || h == QLatin1String("[::1]"))
        return QStringLiteral("local");
    return h;
}

// The port and database must match exactly; only the host part before the tail goes through
// hostOf. Example: key "localhost:5432/main" against a connection with an empty host name, port
// 5432 and database "main" gives the tail ":5432/main", leaves "localhost", and both sides become
// "local", so they match.
bool sameSpelledSet(const QString& key, const QSqlDatabase& server) {
    const QString tail = QStringLiteral(":%1/%2").arg(server.port()).arg(server.databaseName());
    return key.endsWith(tail) && hostOf(key.chopped(tail.size())) == hostOf(server.hostName());
}

// Older records take this set's identity where their spelling names this server and database.
void adoptSpelledRecords(const QSqlDatabase& sc, const QSqlDatabase& server, const SetIdentity& here) {
    if (here.server.cluster.isEmpty())
        return;
    for (const QList<QVariant>& r :
         sql::rowValues(sc, QStringLiteral("SELECT seq, server FROM pending_saves WHERE cluster IS NULL")))
        if (sameSpelledSet(r.at(1).toString(), server))
            sql::run(sc, QStringLiteral("UPDATE pending_saves SET cluster = ?, dboid = ? WHERE seq = ?"),
                     {here.server.cluster, here.server.database, r.at(0)});
}

// Unanswerable covers both an id the server does not know and a lookup it refused.
enum class Answer { Committed, Aborted, Running, Unanswerable };

// What became of a transaction of this cluster, as the server itself answers. An id the cluster has not given yet or
// no longer remembers, or one it refuses to look up, has no answer; only a lost connection ends the question.
Answer askServer(const QSqlDatabase& server, qint64 txid, QString* why) {
    try {
        switch (sql::Driver::of(server).outcome(server, txid)) {
        case sql::TransactionOutcome::Committed:
            return Answer::Committed;
        case sql::TransactionOutcome::Aborted:
            return Answer::Aborted;
        case sql::TransactionOutcome::Running:
            return Answer::Running;
        case sql::TransactionOutcome::Unknown:
            break;
        }
        *why = QStringLiteral("unknown to the server (too old)");
    } catch (const sql::Error& e) {
        // Rethrown so that a lost connection ends the whole settling pass instead of marking
        // records unanswerable.
        if (e.cause() == sql::Error::Cause::ConnectionLost)
            throw;
        *why = e.text();
    }
    return Answer::Unanswerable;
}

void removeDocument(const QSqlDatabase& sc, const DocKind& kind, const QString& zzbh) {
    zelmarrows::removeDocument(sc, {kind.header, kind.lines}, zzbh);
}

// One pending_saves row as settlePending reads it; told is set once the clerk has been warned, and
// kind refers to one of the two static DocKind objects.
struct PendingRecord {
    qint64 seq = 0;
    const DocKind& kind;
    QString zzbh;
    qint64 txid = 0;
    bool told = false;
};

// A record the server cannot answer for stays, so that nothing is settled against the wrong transaction; the log
// and the clerk hear of it once.
void unanswered(const QSqlDatabase& sc, const PendingRecord& r, const QString& why, QList<Message>* notices) {
    // With no notice list the record is neither logged nor marked, so a later pass that has a list
    // still warns once.
    if (r.told || !notices)
        return;
    dberror::log(QStringLiteral("pending save %1 (server transaction %2) cannot be confirmed: %3; kept")
                     .arg(r.zzbh)
                     .arg(r.txid)
                     .arg(why));
    *notices << Message{Message::Notice,
                        QStringLiteral("请注意：先前保存的") + r.kind.verb + QStringLiteral("单【") + r.zzbh +
                            QStringLiteral("】无法在当前服务器上确认其库存变动，请核对该单据与库存！"),
                        QString(), false};
    // Marking told keeps later passes from repeating the warning; the record itself stays in the
    // table.
    sql::run(sc, QStringLiteral("UPDATE pending_saves SET told = 1 WHERE seq = ?"), {r.seq});
}

Message plainMessage(const QString& text) {
    return {Message::Plain, text, QString(), false};
}

// One save of a checked draft through the two databases, in named steps: check the locked stock rows, move the
// stock, commit the document locally with the pending record, commit the server, settle the record.
class SaveRun {
public:
    SaveRun(const DocKind& kind, const QSqlDatabase& sc, const QSqlDatabase& server, const QString& set,
            const QString& user, const std::function<void(SaveStep)>& step)
        : m_kind(kind), m_sc(sc), m_server(server), m_set(set), m_user(user), m_step(step) {}

    // Takes the draft by value and keeps it, since claimNumber may rewrite its number. Every
    // refusal returns m_out with saved false; a sql::Error anywhere, a lost connection included,
    // becomes failure's message. On success the outcome's number is the one finally written, which
    // may differ from the draft's.
    SaveOutcome save(DocDraft d, const std::function<void()>& beforeCommit) {
        m_d = std::move(d);
        prepare();
        try {
            // Opened before the locks and left open across the local commit, so the server's stock
            // moves stay uncommitted until commitServer; a refusal returns without committing it.
            sql::Transaction server(m_server);
            stock::lockForPosting(m_server);
            // A refusal here or from commitLocal ends the save before anything is committed on
            // either side.
            if (auto refusal = check()) {
                m_out.messages << *refusal;
                return m_out;
            }
            moveStock();
            if (auto refusal = commitLocal()) {
                m_out.messages << *refusal;
                return m_out;
            }
            commitServer(server, beforeCommit);
            settle();
        } catch (const sql::Error& e) {
            return failure(m_d.zzbh, e);
        }
        // Reached only after the server commit; a failure inside settle alone does not stop it.
        m_out.saved = true;
        m_out.number = m_d.zzbh;
        const QString& v = m_kind.verb;
        m_out.messages << plainMessage(v + QStringLiteral("单据编号【") + m_d.zzbh + QStringLiteral("】") + v +
                                       QStringLiteral("单已经") + v + QStringLiteral("成功！"));
        return m_out;
    }

    // What ended the save says so after the failure, unless it was the statement's own fault.
    SaveOutcome failure(const QString& zzbh, const sql::Error& e) {
        const QString failed = failedText(zzbh);
        m_out.messages << plainMessage(e.cause() == sql::Error::Cause::Other ? failed
                                                                             : failed + QLatin1Char('\n') + e.text());
        return m_out;
    }

    // Messages shown before the save's own.
    void tell(const QList<Message>& messages) { m_out.messages << messages; }
    // Adds the message after anything already told and returns with saved false.
    SaveOutcome refuse(const Message& m) {
        m_out.messages << m;
        return m_out;
    }

private:
    bool assembly() const { return m_kind.id == DocKind::Assembly; }
    QString failedText(const QString& zzbh) const {
        const QString& v = m_kind.verb;
        return v + QStringLiteral("单据编号【") + zzbh + QStringLiteral("】") + v + QStringLiteral("单") + v +
               QStringLiteral("出错，请重新") + v + QStringLiteral("！");
    }
    // The step hook is optional; with none set, the named steps pass silently.
    void step(SaveStep s) const {
        if (m_step)
            m_step(s);
    }

    // Dereferences zzsl and zzdj unchecked because firstChecks with forSave has already required
    // both to parse and be above zero. Only lines with complete() are kept for writing and moving,
    // and the product becomes a PartLine built from the head fields with the line-only fields left
    // empty.
    void prepare() {
        m_q = *number(m_d.zzsl);
        m_price = *number(m_d.zzdj);
        for (const PartLine& l : m_d.lines)
            if (l.complete())
                m_complete << l;
        m_product = PartLine{m_d.zzjm, m_d.zzbm, m_d.xh, m_d.gg, m_d.dw, {}, {}, {}, {}, {}};
    }

    // Every row the document touches locked in one fixed order, then the stock check on them, then the number and
    // the lines. A refusal leaves the server transaction to roll back.
    std::optional<Message> check() {
        // Keyed by (warehouse, code) in a sorted map, so duplicates collapse and every save locks
        // its rows in the same order, whatever the line order.
        std::map<std::pair<QString, QString>, bool> touched;
        // Assembly takes parts from chck and puts the product into shck; dismantling takes the
        // product from chck and puts parts into shck.
        const QString parts = assembly() ? m_d.chck : m_d.shck;
        const QString productWarehouse = assembly() ? m_d.shck : m_d.chck;
        for (const PartLine& l : m_d.lines)
            if (l.used())
                touched[{parts, l.bm}] = true;
        touched[{productWarehouse, m_d.zzbm}] = true;
        // The read results are dropped: the call is made only to take the lock.
        for (const auto& [key, _] : touched)
            readStock(m_server, key.first, key.second, true);
        if (auto shortage = assembly() ? partsShortage() : productShortage())
            return shortage;
        // A proposed number is not checked here, because claimNumber replaces it if it is taken.
        if (!renumberable() && taken(m_d.zzbh))
            return numberTaken();
        if (m_complete.isEmpty())
            return plainMessage(failedText(m_d.zzbh)); // nothing to write: the moves are not made
        return std::nullopt;
    }

    // A part listed twice needs its summed quantity.
    std::optional<Message> partsShortage() const {
        // Keys are case-folded, so "ab1" and "AB1" count as one part. Example: a part on two lines
        // with sl 2 and 3 and zzsl 4 needs (2+3)*4 = 20, and each of its lines compares 20 against
        // the stock.
        QMap<QString, double> need;
        for (const PartLine& l : m_d.lines)
            if (l.used())
                need[l.bm.toCaseFolded()] += number(l.sl).value_or(0) * m_q;
        for (const PartLine& l : m_d.lines) {
            if (!l.used())
                continue;
            const auto row = readStock(m_server, m_d.chck, l.bm, false);
            if (!row)
                return plainMessage(warehousePart(l.jm, m_d.chck) + QStringLiteral("不存在，无法组装！"));
            // Both sides are rounded with stock::round15 before comparing, so that tiny floating
            // differences do not count as a shortage.
            if (stock::round15(need.value(l.bm.toCaseFolded())) > stock::round15(row->figures.sl))
                return plainMessage(warehousePart(l.jm, m_d.chck) + QStringLiteral("数量不够,无法组装！"));
        }
        return std::nullopt;
    }

    // The product must exist in chck with at least zzsl on hand; both quantities are rounded with
    // round15 before comparing.
    std::optional<Message> productShortage() const {
        const auto row = readStock(m_server, m_d.chck, m_d.zzbm, false);
        if (!row)
            return plainMessage(warehousePart(m_d.zzbm, m_d.chck) + QStringLiteral("不存在，无法拆卸！"));
        if (stock::round15(m_q) > stock::round15(row->figures.sl))
            return plainMessage(warehousePart(m_d.zzbm, m_d.chck) + QStringLiteral("数量不够,无法拆卸！"));
        return std::nullopt;
    }

    // An issue from a row that does not exist moves nothing; a receipt into one creates it,
    // starting from empty StockFigures. The read is unlocked because check() already locked the
    // row in this transaction.
    void move(const QString& warehouse, const PartLine& goods, bool receipt, double quantity, double value) {
        const auto before = readStock(m_server, warehouse, goods.bm, false);
        if (!receipt && !before)
            return;
        const StockFigures now = before ? before->figures : StockFigures{};
        writeStock(m_server, before, receipt ? receiptStep(now, quantity, value) : issueStep(now, quantity), warehouse,
                   goods);
    }

    // Assembly: each complete part leaves chck as its sl times zzsl, and the product enters shck
    // as zzsl at value zzje. Dismantling: the product leaves chck as zzsl, and each part enters
    // shck scaled by zzsl; zzsl 3 with sl 2 and je 10 receives 6 units worth 30. Issues carry no
    // value of their own.
    void moveStock() {
        if (assembly()) {
            for (const PartLine& l : m_complete)
                move(m_d.chck, l, false, *number(l.sl) * m_q, 0);
            move(m_d.shck, m_product, true, m_q, *number(m_d.zzje));
        } else {
            move(m_d.chck, m_product, false, m_q, 0);
            for (const PartLine& l : m_complete)
                move(m_d.shck, l, true, *number(l.sl) * m_q, *number(l.je) * m_q);
        }
    }

    // Looks in the header table of every set: the query has no ztmc condition.
    bool taken(const QString& zzbh) const {
        return sql::scalar(m_sc, QStringLiteral("SELECT 1 FROM %1 WHERE zzbh = ?").arg(m_kind.header), {zzbh})
            .isValid();
    }
    // The number the window proposed may be replaced; one the clerk typed may not.
    bool renumberable() const { return !m_d.proposed.isEmpty() && m_d.zzbh == m_d.proposed; }
    Message numberTaken() const {
        return plainMessage(QStringLiteral("请注意：") + m_kind.verb + QStringLiteral("单据编号【") + m_d.zzbh +
                            QStringLiteral("】已存在，请更改单据编号！"));
    }

    // Inside the local write transaction, so that no other program takes the number between this look and the
    // document's rows: a proposed number taken meanwhile gives way to the next free one.
    std::optional<Message> claimNumber() {
        if (!taken(m_d.zzbh))
            return std::nullopt;
        if (!renumberable())
            return numberTaken();
        // The counter starts from the highest id in the header table and steps up until a free
        // number is found. Example: max(id) 41 gives the counter 00042; if that number is taken,
        // 00043 is tried next. The notice goes into m_out ahead of the success message.
        qint64 last = sql::scalar(m_sc, QStringLiteral("SELECT max(id) FROM %1").arg(m_kind.header)).toLongLong();
        QString next = Documents::numberFor(m_kind.prefix, dates::Clock::today(), last);
        while (taken(next))
            next = Documents::numberFor(m_kind.prefix, dates::Clock::today(), ++last);
        m_out.messages << plainMessage(QStringLiteral("请注意：单据编号【") + m_d.zzbh +
                                       QStringLiteral("】已被其它用户使用，本") + m_kind.verb +
                                       QStringLiteral("单改用单据编号【") + next + QStringLiteral("】！"));
        // From here the draft carries the new number, so writeDocument, the pending record and the
        // outcome all use it.
        m_d.zzbh = next;
        return std::nullopt;
    }

    // The document, committed before the server so that a failure up to here leaves nothing anywhere; with it the
    // pending record that names the server's transaction and its set.
    std::optional<Message> commitLocal() {
        // The server transaction's name is read before the local transaction begins; with a driver
        // that does not name transactions no pending record is written and m_pending stays 0.
        const sql::Driver& driver = sql::Driver::of(m_server);
        m_onServer = driver.namesTransactions();
        const sql::TransactionName server = m_onServer ? driver.currentTransaction(m_server) : sql::TransactionName{};
        sql::Transaction local(m_sc); // BEGIN IMMEDIATE
        // A refusal returns before the commit, leaving the local transaction uncommitted.
        if (auto refusal = claimNumber())
            return refusal;
        writeDocument();
        if (m_onServer) {
            sql::run(m_sc,
                     QStringLiteral("INSERT INTO pending_saves (kind, zzbh, server, txid, cluster, dboid, ztmc) "
                                    "VALUES (?,?,?,?,?,?,?)"),
                     {int(m_kind.id), m_d.zzbh, spelledKey(m_server), server.id, server.server.cluster,
                      server.server.database, m_set});
            // The rowid of the record just inserted, so that settle or commitServer later deletes
            // exactly this record.
            m_pending = sql::scalar(m_sc, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        }
        // The hook sees the document written but not yet committed.
        step(SaveStep::BeforeLocalCommit);
        local.commit();
        return std::nullopt;
    }

    // Writes one line-table row per complete line, each repeating the head values, then one header
    // row. Empty zzrq and zy are stored as null strings. The parts count and amount are scaled by
    // zzsl on line rows but stored as given on the header: pjzs 2 with zzsl 3 gives 6 on each line
    // row and 2 on the header.
    void writeDocument() {
        const DocDraft& d = m_d;
        const double pjzs = number(d.pjzs).value_or(0);
        const double pjje = number(d.pjje).value_or(0);
        const QVariant zzrq = d.zzrq.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(d.zzrq);
        const QVariant zy = d.zy.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(d.zy);
        const QVariantList head{d.zzbh,
                                m_set,
                                m_user,
                                d.chck,
                                d.shck,
                                zzrq,
                                zy,
                                d.zzjm,
                                d.zzbm,
                                m_q,
                                m_price,
                                *number(d.zzje),
                                number(d.syje).value_or(0)};
        for (const PartLine& l : m_complete) {
            QVariantList values = head;
            // The line amount is rounded to two decimals; quantity and price are stored as parsed.
            values << stock::round15(pjzs * m_q) << stock::round15(pjje * m_q) << l.jm << l.bm << l.xh << l.gg << l.dw
                   << *number(l.sl) << *number(l.price) << round2(*number(l.je)) << l.bz;
            sql::run(m_sc,
                     QStringLiteral("INSERT INTO %1 (zzbh, ztmc, czy, chck, shck, zzrq, zy, zzjm, zzbm, zzsl, "
                                    "zzdj, zzje, syje, pjzs, pjje, jm, bm, xh, gg, dw, sl, dj, je, bz) "
                                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                         .arg(m_kind.lines),
                     values);
        }
        QVariantList values = head;
        values << pjzs << pjje;
        sql::run(m_sc,
                 QStringLiteral("INSERT INTO %1 (zzbh, ztmc, czy, chck, shck, zzrq, zy, zzjm, zzbm, zzsl, zzdj, "
                                "zzje, syje, pjzs, pjje) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                     .arg(m_kind.header),
                 values);
    }

    // Runs after the local commit, so the document already exists locally; the beforeCommit hook
    // and the BetweenCommits step both fall between the two commits.
    void commitServer(sql::Transaction& server, const std::function<void()>& beforeCommit) {
        try {
            if (beforeCommit)
                beforeCommit();
            step(SaveStep::BetweenCommits);
            server.commit();
        } catch (const sql::Error& e) {
            // The server said no, so nothing moved there: the document goes again. Without an answer (the
            // connection went during the commit) the pending record stays, and the next save or login asks the
            // server what became of it.
            if (e.cause() != sql::Error::Cause::ConnectionLost || !m_onServer) {
                // A separate local transaction removes the document's rows and its pending record
                // together.
                sql::Transaction undo(m_sc);
                removeDocument(m_sc, m_kind, m_d.zzbh);
                sql::run(m_sc, QStringLiteral("DELETE FROM pending_saves WHERE seq = ?"), {m_pending});
                undo.commit();
            }
            // The error goes on to save, which turns it into the failure message.
            throw;
        }
        step(SaveStep::AfterCommits);
    }

    void settle() {
        try {
            sql::run(m_sc, QStringLiteral("DELETE FROM pending_saves WHERE seq = ?"), {m_pending});
        } catch (const sql::Error&) {
            // Both databases hold the whole save; the record is settled as committed later.
        }
    }

    const DocKind& m_kind;
    QSqlDatabase m_sc, m_server;
    QString m_set, m_user;
    // Kept by reference, so the caller's function must outlive this run; Documents::save passes
    // its own member.
    const std::function<void(SaveStep)>& m_step;
    // Collects messages in order: notices told beforehand, a renumbering notice, then the result.
    SaveOutcome m_out;
    DocDraft m_d;
    // Lines with complete(); only these are written and moved, while check() and the shortage
    // tests look at every used() line.
    QList<PartLine> m_complete;
    PartLine m_product;
    double m_q = 0, m_price = 0;
    bool m_onServer = false;
    // Seq of this save's pending_saves record; 0 until commitLocal inserts one.
    qint64 m_pending = 0;
};

} // namespace

// Amounts are rounded to two decimals inside stock::receipt, the quantity is rounded with round15,
// and the average price is recomputed from the new totals to three decimals. The result always
// exists, so writeStock either updates or inserts.
StockFigures receiptStep(StockFigures row, double q, double a) {
    stock::Row r{row.exists, row.sl, row.je, row.pjdj};
    r = stock::receipt(r, q, a, stock::Precision::amounts(twoDecimals));
    r.sl = stock::round15(r.sl);
    r.pjdj = num::roundAmount(stock::average(r.je, r.sl), QStringLiteral("0.000"));
    return {true, r.sl, r.je, r.pjdj};
}

// A missing row is returned as it is, and move() never writes it. The average price is kept from
// the row rather than recomputed, and the issue carries no value of its own.
StockFigures issueStep(StockFigures row, double q) {
    if (!row.exists)
        return row;
    stock::Row r{true, row.sl, row.je, row.pjdj};
    r = stock::issue(r, q, 0, stock::Precision::amounts(twoDecimals));
    return {true, r.sl, r.je, row.pjdj};
}

// Function-local statics: made on first call, and the references handed out stay valid for the
// program's life, which PendingRecord and SaveRun rely on.
const DocKind& DocKind::assembly() {
    static const DocKind k{Assembly,
                           QStringLiteral("sczzd"),
                           QStringLiteral("sczzd_xx"),
                           QStringLiteral("ZZD-"),
                           QStringLiteral("组装"),
                           QStringLiteral("商品组装单"),
                           QStringLiteral("商品组装单查询详细")};
    return k;
}

const DocKind& DocKind::dismantling() {
    static const DocKind k{Dismantling,
                           QStringLiteral("sccxd"),
                           QStringLiteral("sccxd_xx"),
                           QStringLiteral("CXD-"),
                           QStringLiteral("拆卸"),
                           QStringLiteral("商品拆卸单"),
                           QStringLiteral("商品拆卸单查询详细")};
    return k;
}

// Any id but Assembly gives dismantling.
const DocKind& DocKind::of(Id id) {
    return id == Assembly ? assembly() : dismantling();
}

Documents::Documents(const DocKind& kind, const QSqlDatabase& sc, const QSqlDatabase& server, const QString& set,
                     const QString& user)
    : m_kind(kind), m_sc(sc), m_server(server), m_set(set), m_user(user) {}

// The counter is lastId plus one, padded with zeros to at least five digits. Example: prefix
// "ZZD-" and lastId 41 give "ZZD-", the short date, then "-00042"; lastId 99999 gives the
// six-digit 100000.
QString Documents::numberFor(const QString& prefix, const QDate& day, qint64 lastId) {
    return prefix + dates::shortDate(day) + QLatin1Char('-') +
           QStringLiteral("%1").arg(lastId + 1, 5, 10, QLatin1Char('0'));
}

QString Documents::nextNumber(const QDate& day) const {
    // Counted from the documents that exist: the newest one's counter plus one.
    const qint64 highest = sql::scalar(m_sc, QStringLiteral("SELECT max(id) FROM %1").arg(m_kind.header)).toLongLong();
    return numberFor(m_kind.prefix, day, highest);
}

// An unlocked read of the first row for the warehouse and code, with the fields reordered to
// warehouse, sl, pjdj, je.
std::optional<StockRow> Documents::stock(const QString& warehouse, const QString& bm) const {
    const auto r = readStock(m_server, warehouse, bm, false);
    if (!r)
        return std::nullopt;
    return StockRow{warehouse, r->figures.sl, r->figures.pjdj, r->figures.je};
}

// total, when asked for, is the driver's exact sum of sl over every row of the code in every
// warehouse, and stays empty with no rows. The listed rows are capped at limit in seq order, so
// they may be fewer than the sum covers.
QList<StockRow> Documents::stockRows(const QString& bm, int limit, QString* total) const {
    if (total) {
        const QVariant sum = sql::scalar(
            m_server,
            QStringLiteral("SELECT %1 FROM 库存信息表 WHERE bm = ?").arg(sql::exactSum(m_server, QStringLiteral("sl"))),
            {bm});
        *total = sum.isNull() ? QString() : num::plainNumber(sum);
    }
    QList<StockRow> out;
    for (const QSqlRecord& r : sql::rows(
             m_server, QStringLiteral("SELECT ckmc, sl, pjdj, je FROM 库存信息表 WHERE bm = ? ORDER BY seq LIMIT ?"),
             {bm, limit}))
        out << StockRow{r.value(0).toString(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble()};
    return out;
}

// Changes lines in place: each used line with a stock row in the warehouse gets the row's average
// price and an amount recomputed from its quantity. A line without a row keeps its price and adds
// one warning.
QList<Message> Documents::pricesFromStock(QList<PartLine>& lines, const QString& warehouse) const {
    QList<Message> warnings;
    for (PartLine& l : lines) {
        if (!l.used())
            continue;
        const auto row = stock(warehouse, l.bm);
        if (!row) {
            warnings << plain(warehousePart(l.jm, warehouse) +
                              QStringLiteral("不存在！原材料单价将以配料单价格为准，") + m_kind.verb +
                              QStringLiteral("时请务必注意此产品变化！"));
            continue;
        }
        l.price = num::plainNumber(row->pjdj);
        l.je = amount(l.sl, l.price);
    }
    return warnings;
}

// Empty text when either side is not a number; otherwise the product formatted with two decimals.
QString Documents::amount(const QString& quantity, const QString& price) {
    const auto q = number(quantity), p = number(price);
    if (!q || !p)
        return {};
    return num::formatAmount(*q * *p, twoDecimals);
}

// Assembly: amount minus quantity times parts amount; dismantling: the reverse. Example: quantity
// 2, parts amount 10 and amount 25 give 5.00 for assembly and -5.00 for dismantling. Any text that
// is not a number gives empty text.
QString Documents::lossGain(const DocKind& kind, const QString& quantity, const QString& amountText,
                            const QString& partsAmount) {
    const auto q = number(quantity), a = number(amountText), parts = number(partsAmount);
    if (!a || !q || !parts)
        return {};
    const double v = kind.id == DocKind::Assembly ? *a - *q * *parts : *q * *parts - *a;
    return num::formatAmount(v, twoDecimals);
}

QString Documents::missingModelText() const {
    return QStringLiteral("没有此") + m_kind.verb + QStringLiteral("编码的配料单信息，请先登记配料单资料！");
}

// This set's model first, then one from any set.
std::optional<Model> Documents::storedModel(const QString& zzbm) const {
    const Models models(m_sc, m_server, m_set);
    if (auto m = models.load(zzbm))
        return m;
    return models.findAnySet(zzbm);
}

// Checks run in a fixed order and the first failure is returned, most with the entry box to focus.
// forSave adds the price, the dismantling line checks, the date and the head amounts; the
// quantity, the product code and the first line are checked either way.
std::optional<Message> Documents::firstChecks(const DocDraft& d, bool forSave) const {
    const QString& v = m_kind.verb;
    const Message badNumber = notice(QStringLiteral("数量或单价为非法数字！"));
    if (d.zzsl.trimmed().isEmpty())
        return notice(QStringLiteral("请先录入") + v + QStringLiteral("数量！"), QStringLiteral("Edit15"));
    const auto q = number(d.zzsl);
    if (!q)
        return badNumber;
    if (*q <= 0)
        return notice(v + QStringLiteral("数理不可以小于或等于0"), QStringLiteral("Edit15"));
    if (forSave) {
        if (d.zzdj.trimmed().isEmpty())
            return notice(QStringLiteral("请先录入") + v + QStringLiteral("单价！"), QStringLiteral("Edit16"));
        const auto p = number(d.zzdj);
        if (!p)
            return badNumber;
        if (*p <= 0)
            return notice(v + QStringLiteral("单价不可以小于或等于0"), QStringLiteral("Edit16"));
    }
    if (d.zzbm.isEmpty())
        return notice(v + QStringLiteral("编码不可以为空！"));
    // Only the first line must carry a name and a code.
    if (d.lines.isEmpty() || d.lines.first().jm.isEmpty() || d.lines.first().bm.isEmpty())
        return notice(QStringLiteral("无配料单资料信息，无法") + v + QStringLiteral("！"));
    // Dismantling lines need all three figures because moveStock receives their je as stock value;
    // a line without name or code is skipped, and the row number in the message is one-based.
    if (forSave && m_kind.id == DocKind::Dismantling) {
        for (int i = 0; i < d.lines.size(); ++i) {
            const PartLine& l = d.lines.at(i);
            if (l.jm.isEmpty() || l.bm.isEmpty())
                continue;
            if (l.sl.isEmpty() || l.price.isEmpty() || l.je.isEmpty())
                return Message{Message::YesOnly,
                               QStringLiteral("第【%1】行有错误。数量、金额、单价不可以为空！").arg(i + 1), QString(),
                               true};
            const auto ls = number(l.sl), lp = number(l.price), la = number(l.je);
            if (!ls || !lp || !la)
                return badNumber;
            if (*ls <= 0 || *lp < 0 || *la < 0)
                return Message{
                    Message::YesOnly,
                    QStringLiteral("第【%1】行有错误。数量不可以小于等于0,金额、单价不可以小于0！").arg(i + 1),
                    QString(), true};
        }
    }
    // For both kinds, a used line's non-empty figures must parse; empty ones pass.
    for (const PartLine& l : d.lines)
        if (l.used() && ((!l.sl.isEmpty() && !number(l.sl)) || (!l.price.isEmpty() && !number(l.price)) ||
                         (!l.je.isEmpty() && !number(l.je))))
            return badNumber;
    if (forSave && !d.zzrq.isEmpty() && !dates::parseShortDate(d.zzrq))
        return notice(v + QStringLiteral("日期为非法日期！"), QStringLiteral("Edit14"));
    // Empty pjzs and pjje are read as 0; empty zzje and syje pass because save fills them in.
    if (forSave && ((!d.zzje.isEmpty() && !number(d.zzje)) || (!d.syje.isEmpty() && !number(d.syje)) ||
                    !number(d.pjzs.isEmpty() ? QStringLiteral("0") : d.pjzs) ||
                    !number(d.pjje.isEmpty() ? QStringLiteral("0") : d.pjje)))
        return badNumber;
    return std::nullopt;
}

// Returns how many records still belong to running transactions; with a driver that does not name
// transactions it does nothing and returns 0. A lost connection propagates from identityOf or
// askServer. Committed records are deleted, aborted ones take their document with them, and
// unanswerable ones stay and are reported once.
int Documents::settlePending(const QSqlDatabase& sc, const QSqlDatabase& server, const QString& set,
                             QList<Message>* notices) {
    if (!sql::Driver::of(server).namesTransactions())
        return 0;
    ScModelSchema::preparePendingTable(sc);
    const SetIdentity here = identityOf(server);
    adoptSpelledRecords(sc, server, here);
    // The set of a record: its own column, or (older records) its document's.
    const QList<QList<QVariant>> records = sql::rowValues(
        sc, QStringLiteral("SELECT seq, kind, zzbh, txid, cluster, dboid, told, coalesce(ztmc, CASE kind WHEN %1 "
                           "THEN (SELECT ztmc FROM sccxd WHERE zzbh = p.zzbh) ELSE (SELECT ztmc FROM sczzd WHERE "
                           "zzbh = p.zzbh) END) FROM pending_saves p ORDER BY seq")
                .arg(int(DocKind::Dismantling)));
    int running = 0;
    for (const QList<QVariant>& r : records) {
        // Any kind value but Dismantling is read as assembly.
        const DocKind& kind =
            DocKind::of(r.at(1).toInt() == DocKind::Dismantling ? DocKind::Dismantling : DocKind::Assembly);
        const PendingRecord record{r.at(0).toLongLong(), kind, r.at(2).toString(), r.at(3).toLongLong(),
                                   r.at(6).toInt() != 0};
        QString why;
        // With an unknown identity every record takes this path. Set names compare
        // case-insensitively, and with an empty set name no record is reported.
        if (!here.is(r.at(4), r.at(5))) {
            // Another set's record waits for that set; this set's, made on another cluster, has no answer here.
            if (!set.isEmpty() && r.at(7).toString().compare(set, Qt::CaseInsensitive) == 0)
                unanswered(sc, record, QStringLiteral("made on another server, cluster or database"), notices);
            continue;
        }
        switch (askServer(server, record.txid, &why)) {
        case Answer::Committed:
            // The server kept the stock moves, so only the record goes.
            sql::run(sc, QStringLiteral("DELETE FROM pending_saves WHERE seq = ?"), {record.seq});
            break;
        case Answer::Aborted: {
            // The server dropped the moves, so the document and its record are removed together in
            // one local transaction.
            sql::Transaction tx(sc);
            removeDocument(sc, kind, record.zzbh);
            sql::run(sc, QStringLiteral("DELETE FROM pending_saves WHERE seq = ?"), {record.seq});
            tx.commit();
            break;
        }
        case Answer::Running:
            ++running; // another save still on its way: it stays for a later look
            break;
        case Answer::Unanswerable:
            unanswered(sc, record, why, notices);
            break;
        }
    }
    return running;
}

// The order matters: first checks before any database work, then settling earlier saves so their
// records are resolved before this save locks the same rows, then the product from the stored
// model, then derived amounts, then the SaveRun. Notices from settling are told even when settling
// fails.
SaveOutcome Documents::save(DocDraft d, const std::function<void()>& beforeCommit) {
    if (auto refusal = firstChecks(d, true))
        return SaveOutcome{false, {*refusal}, QString()};
    SaveRun run(m_kind, m_sc, m_server, m_set, m_user, m_step);
    QList<Message> notices;
    try {
        // A save cut off earlier between its two commits is settled before this one touches the same rows.
        settlePending(m_sc, m_server, m_set, &notices);
        run.tell(notices);
    } catch (const sql::Error& e) {
        run.tell(notices);
        return run.failure(d.zzbh, e);
    }
    // The product is the model stored under the code at this moment, never what the boxes still show of another.
    const std::optional<Model> model = storedModel(d.zzbm);
    if (!model)
        return run.refuse(notice(missingModelText(), QStringLiteral("Edit1")));
    // The draft's product fields are overwritten from the stored model.
    d.zzbm = model->zzbm;
    d.zzjm = model->jm;
    d.xh = model->xh;
    d.gg = model->gg;
    d.dw = model->dw;
    // Clears the listing left by evaluate before the save.
    sql::run(m_sc, QStringLiteral("DELETE FROM pgxxb"));
    // Derived only when empty: zzsl 4 and zzdj 2.5 give zzje "10.00"; syje follows from that, with
    // an empty pjje counted as 0.
    if (d.zzje.isEmpty())
        d.zzje = amount(d.zzsl, d.zzdj);
    if (d.syje.isEmpty())
        d.syje = lossGain(d.zzsl, d.zzje, d.pjje.isEmpty() ? QStringLiteral("0") : d.pjje);
    return run.save(std::move(d), beforeCommit);
}

// Replaces pgxxb in one local transaction with a row per used part (assembly) or one row for the
// product (dismantling): stock on hand, quantity needed and the remainder. Shortages and missing
// rows become messages, but the rows are written anyway. Example: part sl 2, zzsl 3, stock 5 gives
// need 6 and remainder -1 with a shortage message; with no stock row, stock 0 and remainder -6.
EvaluationOutcome Documents::evaluate(const DocDraft& d) {
    EvaluationOutcome out;
    if (auto refusal = firstChecks(d, false)) {
        out.messages << *refusal;
        return out;
    }
    const double q = *number(d.zzsl);
    sql::Transaction tx(m_sc);
    sql::run(m_sc, QStringLiteral("DELETE FROM pgxxb"));
    const QString insert =
        QStringLiteral("INSERT INTO pgxxb (bm, jm, xh, gg, dw, sl, sxsl, slce) VALUES (?,?,?,?,?,?,?,?)");
    if (m_kind.id == DocKind::Assembly) {
        for (const PartLine& l : d.lines) {
            if (!l.used())
                continue;
            const double need = stock::round15(number(l.sl).value_or(0) * q);
            const auto row = stock(d.chck, l.bm);
            if (row && need > stock::round15(row->sl))
                out.messages << plain(warehousePart(l.jm, d.chck) + QStringLiteral("数量不够！"));
            if (!row)
                out.messages << plain(warehousePart(l.jm, d.chck) + QStringLiteral("不存在！"));
            const double sl = row ? row->sl : 0;
            sql::exec(m_sc, insert, {l.bm, l.jm, l.xh, l.gg, l.dw, sl, need, stock::round15(sl - need)});
        }
    } else {
        const auto row = stock(d.chck, d.zzbm);
        if (row && row->sl < q)
            out.messages << plain(warehousePart(d.zzbm, d.chck) + QStringLiteral("数量不够！"));
        if (!row)
            out.messages << plain(warehousePart(d.zzbm, d.chck) + QStringLiteral("不存在！"));
        // A missing product row stores a null stock quantity, while the remainder is computed as
        // if it were 0.
        sql::exec(m_sc, insert,
                  {d.zzbm, d.zzjm, d.xh, d.gg, d.dw, row ? QVariant(row->sl) : QVariant(QMetaType(QMetaType::Double)),
                   q, stock::round15((row ? row->sl : 0) - q)});
    }
    tx.commit();
    out.filled = true;
    return out;
}

// filter 1 lists rows whose remainder is below zero, 2 those at or above zero, and any other value
// lists all rows; the totals cover only the rows listed.
EvaluationListing Documents::listEvaluation(const QSqlDatabase& sc, int filter) {
    const QString where = filter == 1   ? QStringLiteral(" WHERE slce < 0")
                          : filter == 2 ? QStringLiteral(" WHERE slce >= 0")
                                        : QString();
    EvaluationListing out;
    num::ExactSum sl, sxsl, slce; // the totals as a clerk adds the rows shown
    for (const QSqlRecord& r : sql::rows(
             sc, QStringLiteral("SELECT jm, bm, xh, gg, dw, sl, sxsl, slce FROM pgxxb%1 ORDER BY seq").arg(where))) {
        out.rows << EvaluationRow{r.value(0).toString(),  r.value(1).toString(), r.value(2).toString(),
                                  r.value(3).toString(),  r.value(4).toString(), numberText(r.value(5)),
                                  numberText(r.value(6)), numberText(r.value(7))};
        sl.add(r.value(5));
        sxsl.add(r.value(6));
        slce.add(r.value(7));
    }
    out.totals = QStringLiteral("合计库存数量为：") + sl.totalText(-1) + QStringLiteral(" 合计所需数量为：") +
                 sxsl.totalText(-1) + QStringLiteral("  合计剩余数量为：") + slce.totalText(-1);
    return out;
}

// Header and lines are read for this set only, and nothing is returned when the header is missing.
// The model is tried only through Models::load, not findAnySet as in storedModel, and its lines
// are cleared so the document's own lines stand alone.
std::optional<StoredDocument> Documents::load(const QString& zzbh) const {
    const QList<QSqlRecord> heads =
        sql::rows(m_sc,
                  QStringLiteral("SELECT zzbm, zzjm, chck, shck, zzrq, zzsl, zzdj, zzje, syje, zy, pjzs, pjje FROM %1 "
                                 "WHERE zzbh = ? AND ztmc = ?")
                      .arg(m_kind.header),
                  {zzbh, m_set});
    if (heads.isEmpty())
        return std::nullopt;
    const QSqlRecord& h = heads.first();
    StoredDocument doc;
    DocDraft& d = doc.draft;
    d.zzbh = zzbh;
    d.zzbm = h.value(0).toString();
    d.zzjm = h.value(1).toString();
    d.chck = h.value(2).toString();
    d.shck = h.value(3).toString();
    d.zzrq = h.value(4).toString();
    d.zzsl = numberText(h.value(5));
    d.zzdj = numberText(h.value(6));
    // Amounts read as the entry window writes them ("0.00"), wherever the document is opened.
    d.zzje = amountText(h.value(7));
    d.syje = amountText(h.value(8));
    d.zy = h.value(9).toString();
    d.pjzs = numberText(h.value(10));
    d.pjje = amountText(h.value(11));
    if (const auto model = Models(m_sc, m_server, m_set).load(d.zzbm)) {
        doc.model = *model;
        doc.model.lines.clear();
    }
    for (const QSqlRecord& r :
         sql::rows(m_sc,
                   QStringLiteral("SELECT jm, bm, xh, gg, dw, sl, dj, je, bz FROM %1 WHERE ztmc = ? AND zzbh = ? "
                                  "ORDER BY seq")
                       .arg(m_kind.lines),
                   {m_set, zzbh}))
        d.lines << PartLine{r.value(0).toString(),  r.value(1).toString(),
                            r.value(2).toString(),  r.value(3).toString(),
                            r.value(4).toString(),  numberText(r.value(5)),
                            numberText(r.value(6)), amountText(r.value(7)),
                            r.value(8).toString(),  QString()};
    return doc;
}

} // namespace zelmar
