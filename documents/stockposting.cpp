#include "stockposting.h"
#include "namecheck.h"

#include "common/number.h"
#include "common/schema.h"
#include "common/sql.h"

#include <QHash>
#include <QSet>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace documents {
namespace {

const QString stockTable = QStringLiteral("库存信息表");
const QString lentTable = QStringLiteral("借货统计表");
const QString queueTable = QStringLiteral("单据审核表");
const QString openState = QStringLiteral("未审核");
const QString postedState = QStringLiteral("已审核");

// PostgreSQL statements of many rows take at most this many rows each.
constexpr int rowsPerStatement = 500;

// The statements of one table of rows (stock or lent goods), made once.
struct RowTexts {
    QString table, keyColumn, read, update, insert;
};

const RowTexts& textsOf(StockRows::Table t) {
    static const std::array<RowTexts, 2> all = [] {
        std::array<RowTexts, 2> out;
        const QString keys[] = {QStringLiteral("ckmc"), QStringLiteral("dwjc")};
        const QString tables[] = {stockTable, lentTable};
        for (int i = 0; i < 2; ++i) {
            RowTexts& r = out[i];
            r.table = tables[i];
            r.keyColumn = keys[i];
            r.read = QStringLiteral("SELECT seq, sl, je, pjdj FROM %1 WHERE %2=? AND bm=? ORDER BY seq LIMIT 1")
                         .arg(r.table, r.keyColumn);
            r.update = QStringLiteral("UPDATE %1 SET sl=?, je=?, pjdj=? WHERE seq=?").arg(r.table);
            r.insert =
                QStringLiteral("INSERT INTO %1 (%2, bm, jm, xh, gg, dw, sl, je, pjdj) VALUES (?,?,?,?,?,?,?,?,?)")
                    .arg(r.table, r.keyColumn);
        }
        return out;
    }();
    return all[t == StockRows::Table::Stock ? 0 : 1];
}

// The statements of one kind of document, made once.
struct KindTexts {
    QString lines;      // its stored lines for posting, in the order written
    QString markHeader; // shbz of the header
    QString markLines;  // shbz of the lines (where they carry one)
    QString audited;    // whether the header is "已审核"
    QString summary;    // the header's zy
};

const KindTexts& textsOf(const DocumentKind& kind) {
    static const QList<KindTexts> all = [] {
        QList<KindTexts> out;
        for (const DocumentKind& k : kinds()) {
            const QString header = schema::quoteIdentifier(k.headerTable);
            const QString lines = schema::quoteIdentifier(k.lineTable);
            KindTexts t;
            t.lines =
                QStringLiteral("SELECT %1, %2, %3, jm, bm, xh, gg, dw, sl, je, %4 FROM %5 WHERE djbh=? ORDER BY %6")
                    .arg(k.transfer ? QStringLiteral("chck") : QStringLiteral("ckmc"),
                         k.transfer ? QStringLiteral("shck") : QStringLiteral("NULL"),
                         k.hasPartner ? QStringLiteral("dwjc") : QStringLiteral("NULL"), k.priceColumn, lines,
                         k.orderedLines ? QStringLiteral("bh") : QStringLiteral("seq"));
            t.markHeader = QStringLiteral("UPDATE %1 SET shbz=? WHERE djbh=?").arg(header);
            t.markLines = QStringLiteral("UPDATE %1 SET shbz=? WHERE djbh=?").arg(lines);
            t.audited = QStringLiteral("SELECT shbz FROM %1 WHERE djbh=?").arg(header);
            t.summary = QStringLiteral("SELECT zy FROM %1 WHERE djbh=? ORDER BY seq LIMIT 1").arg(header);
            out << t;
        }
        return out;
    }();
    return all.at(int(kind.kind));
}

// Whether two names are one as the database compares texts: SQLite's NOCASE folds ASCII letters only; PostgreSQL's
// citext folds through lower().
bool sameName(const QString& a, const QString& b, bool postgres) {
    if (a.size() != b.size() && !postgres)
        return false;
    if (postgres)
        return a.compare(b, Qt::CaseInsensitive) == 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (fold(x) != fold(y))
            return false;
    }
    return true;
}

// The first row of a key and goods with its key column.
struct Found {
    qint64 seq = 0;
    stock::Row row;
};

std::optional<Found> readFirst(const QSqlDatabase& db, StockRows::Table table, const QString& key,
                               const QString& code) {
    std::optional<Found> out;
    sql::Statement(db, textsOf(table).read)
        .each(
            [&out](const sql::Row& r) {
                out = Found{r.integer(0), {true, r.real(1), r.real(2), r.real(3)}};
            },
            key, code);
    return out;
}

// PostgreSQL: `statement` over `count` items, up to rowsPerStatement of them in one round trip. Its "%1" becomes
// the VALUES rows, each `row` with "%1" the item's number in the chunk; `add` gives item i's values; `read` (for a
// query) gets each row it returns and the chunk's first item.
void inChunks(const QSqlDatabase& db, const QString& statement, const QString& row, qsizetype count,
              const std::function<void(QVariantList&, qsizetype)>& add,
              const std::function<void(const sql::Row&, qsizetype)>& read = {}) {
    for (qsizetype from = 0; from < count; from += rowsPerStatement) {
        const int n = int(std::min<qsizetype>(rowsPerStatement, count - from));
        QVariantList values;
        for (int i = 0; i < n; ++i)
            add(values, from + i);
        sql::Statement s(db, statement.arg(sql::valuesRows(n, row)));
        if (read)
            s.each([&](const sql::Row& r) { read(r, from); }, values);
        else
            s.run(values);
    }
}

} // namespace

struct StockRows::Data {
    struct Slot {
        Table table;
        bool inTable = false; // read from the table (else new, or not there at all)
        qint64 seq = 0;
        stock::Row row;
        bool changed = false;
        bool named = false; // a new row's names are set
        QString key, code;  // as first asked
        QVariant jm, xh, gg, dw;
    };
    struct Name {
        Table table;
        QString key, code;
        bool operator==(const Name& o) const { return table == o.table && key == o.key && code == o.code; }
    };
    friend size_t qHash(const Name& n, size_t seed = 0) { return qHashMulti(seed, int(n.table), n.key, n.code); }

    QSqlDatabase db;
    bool postgres = false;
    std::vector<Slot> held;
    QHash<Name, int> byName;                 // every spelling asked -> its slot
    std::array<QHash<qint64, int>, 2> bySeq; // a row of the table -> its slot
    QHash<QString, double> prices;           // in-prices by code as written

    // The slot of a name, given what the table holds for it.
    int resolve(const Name& n, const std::optional<Found>& found) {
        int slot = -1;
        QHash<qint64, int>& seqs = bySeq[n.table == Table::Stock ? 0 : 1];
        if (found) {
            if (const auto it = seqs.constFind(found->seq); it != seqs.constEnd()) {
                slot = *it; // another spelling of a row already read: it goes on from the figures so far
            } else {
                slot = int(held.size());
                held.push_back(
                    Slot{n.table, true, found->seq, found->row, false, false, n.key, n.code, {}, {}, {}, {}});
                seqs.insert(found->seq, slot);
            }
        } else {
            // Not in the table: a row that an earlier line makes is found under any spelling the database takes
            // for the same.
            for (int i = 0; i < int(held.size()) && slot < 0; ++i) {
                const Slot& s = held[i];
                if (s.table == n.table && !s.inTable && sameName(s.key, n.key, postgres) &&
                    sameName(s.code, n.code, postgres))
                    slot = i;
            }
            if (slot < 0) {
                slot = int(held.size());
                held.push_back(Slot{n.table, false, 0, {}, false, false, n.key, n.code, {}, {}, {}, {}});
            }
        }
        byName.insert(n, slot);
        return slot;
    }

    // PostgreSQL: the first row of each name not yet known, in one statement per table (and 500 names).
    void readMany(Table table, const QList<Name>& names) {
        const RowTexts& t = textsOf(table);
        std::vector<std::optional<Found>> found(names.size());
        inChunks(
            db,
            QStringLiteral("SELECT v.i, t.seq, t.sl, t.je, t.pjdj FROM (VALUES %1) AS v(i, k, c) CROSS JOIN LATERAL "
                           "(SELECT seq, sl, je, pjdj FROM %2 WHERE %3 = v.k AND bm = v.c ORDER BY seq LIMIT 1) AS t")
                .arg(QStringLiteral("%1"), t.table, t.keyColumn),
            QStringLiteral("(%1, ?::citext, ?::citext)"), names.size(),
            [&](QVariantList& values, qsizetype i) { values << names.at(i).key << names.at(i).code; },
            [&](const sql::Row& r, qsizetype first) {
                found[first + r.integer(0)] = Found{r.integer(1), {true, r.real(2), r.real(3), r.real(4)}};
            });
        for (qsizetype i = 0; i < names.size(); ++i)
            resolve(names.at(i), found[i]);
    }

    void readPrices(const QStringList& codes) {
        for (const QString& code : codes)
            prices.insert(code, 0);
        inChunks(
            db,
            QStringLiteral("SELECT v.i, t.rbdj FROM (VALUES %1) AS v(i, c) CROSS JOIN LATERAL (SELECT rbdj FROM "
                           "货品信息表 WHERE bm = v.c ORDER BY seq LIMIT 1) AS t"),
            QStringLiteral("(%1, ?::citext)"), codes.size(),
            [&](QVariantList& values, qsizetype i) { values << codes.at(i); },
            [&](const sql::Row& r, qsizetype first) { prices.insert(codes.at(first + r.integer(0)), r.real(1)); });
    }

    void writeSqlite() {
        std::array<std::optional<sql::Statement>, 2> update, insert;
        for (Slot& s : held) {
            if (!s.changed)
                continue;
            const int t = s.table == Table::Stock ? 0 : 1;
            if (s.inTable) {
                if (!update[t])
                    update[t].emplace(db, textsOf(s.table).update);
                update[t]->run(s.row.sl, s.row.je, s.row.pjdj, s.seq);
            } else {
                if (!insert[t])
                    insert[t].emplace(db, textsOf(s.table).insert);
                insert[t]->run(QVariant(s.key), QVariant(s.code), s.jm, s.xh, s.gg, s.dw, s.row.sl, s.row.je,
                               s.row.pjdj);
            }
        }
    }

    void writePostgres() {
        for (const Table table : {Table::Stock, Table::Lent}) {
            const RowTexts& t = textsOf(table);
            QList<const Slot*> updates, inserts;
            for (const Slot& s : held)
                if (s.changed && s.table == table)
                    (s.inTable ? updates : inserts) << &s;
            inChunks(db,
                     QStringLiteral("UPDATE %2 AS t SET sl = v.sl, je = v.je, pjdj = v.pjdj FROM (VALUES %1) AS "
                                    "v(seq, sl, je, pjdj) WHERE t.seq = v.seq")
                         .arg(QStringLiteral("%1"), t.table),
                     QStringLiteral("(?::bigint, ?::float8, ?::float8, ?::float8)"), updates.size(),
                     [&](QVariantList& values, qsizetype i) {
                         const Slot& s = *updates.at(i);
                         values << s.seq << s.row.sl << s.row.je << s.row.pjdj;
                     });
            inChunks(
                db,
                QStringLiteral("INSERT INTO %2 (%3, bm, jm, xh, gg, dw, sl, je, pjdj) VALUES %1")
                    .arg(QStringLiteral("%1"), t.table, t.keyColumn),
                QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)"), inserts.size(), [&](QVariantList& values, qsizetype i) {
                    const Slot& s = *inserts.at(i);
                    values << s.key << s.code << s.jm << s.xh << s.gg << s.dw << s.row.sl << s.row.je << s.row.pjdj;
                });
        }
    }
};

StockRows::StockRows(const QSqlDatabase& db) : d(std::make_unique<Data>()) {
    d->db = db;
    d->postgres = sql::isPostgres(db);
}

StockRows::~StockRows() = default;

void StockRows::prefetch(const DocumentKind& kind, const QList<PostingLine>& lines, bool reversal) {
    if (!d->postgres)
        return; // each read costs no round trip: the rows are read when asked
    QList<Data::Name> stock, lent;
    QStringList priced;
    QSet<Data::Name> asked;
    QSet<QString> pricedCodes;
    const auto want = [&](Table table, const QString& key, const QString& code) {
        const Data::Name n{table, key, code};
        if (d->byName.contains(n) || asked.contains(n))
            return;
        asked.insert(n);
        (table == Table::Stock ? stock : lent) << n;
    };
    const auto price = [&](const QString& code) {
        if (!d->prices.contains(code) && !pricedCodes.contains(code)) {
            pricedCodes.insert(code);
            priced << code;
        }
    };
    for (const PostingLine& l : lines) {
        if (reversal) {
            if (kind.step == StockStep::Transfer)
                want(Table::Stock, l.target, l.bm);
            want(Table::Stock, l.warehouse, l.bm);
            if (kind.step == StockStep::Issue || kind.step == StockStep::Transfer)
                price(l.bm);
            continue;
        }
        want(Table::Stock, l.warehouse, l.bm);
        if (kind.step == StockStep::Transfer)
            want(Table::Stock, l.target, l.bm);
        if (kind.step == StockStep::ReturnedReceipt)
            price(l.bm);
        if (kind.lent != LentStep::None)
            want(Table::Lent, l.partner, l.bm);
    }
    d->readMany(Table::Stock, stock);
    d->readMany(Table::Lent, lent);
    d->readPrices(priced);
}

int StockRows::find(Table table, const QString& key, const QString& code) {
    const Data::Name n{table, key, code};
    if (const auto it = d->byName.constFind(n); it != d->byName.constEnd())
        return *it;
    return d->resolve(n, readFirst(d->db, table, key, code));
}

const stock::Row& StockRows::row(int found) const {
    return d->held[found].row;
}

void StockRows::set(int found, const QString& key, const PostingLine& line, const stock::Row& after) {
    if (!after.exists)
        return;
    Data::Slot& s = d->held[found];
    s.row = after;
    s.changed = true;
    if (!s.inTable && !s.named) {
        // A new row: named as the line that makes it names it.
        s.named = true;
        s.key = key;
        s.code = line.bm;
        s.jm = line.jm;
        s.xh = line.xh;
        s.gg = line.gg;
        s.dw = line.dw;
    }
}

double StockRows::inPrice(const QString& code) {
    if (const auto it = d->prices.constFind(code); it != d->prices.constEnd())
        return *it;
    const QVariant v =
        sql::Statement(d->db, QStringLiteral("SELECT rbdj FROM 货品信息表 WHERE bm=? ORDER BY seq LIMIT 1"))
            .scalar(code);
    const double price = v.isValid() ? v.toDouble() : 0;
    d->prices.insert(code, price);
    return price;
}

void StockRows::flush() {
    if (d->postgres)
        d->writePostgres();
    else
        d->writeSqlite();
    // Written: a later posting on this object reads the rows afresh.
    d->held.clear();
    d->byName.clear();
    d->bySeq[0].clear();
    d->bySeq[1].clear();
}

namespace {

template <typename Step> void onStock(StockRows& rows, const QString& warehouse, const PostingLine& line, Step step) {
    const int found = rows.find(StockRows::Table::Stock, warehouse, line.bm);
    rows.set(found, warehouse, line, step(rows.row(found)));
}

} // namespace

bool stockCheckRequired(const QString& fkc)
{
    return fkc != QLatin1String("true");
}

stock::Row StockPosting::readStock(const QSqlDatabase& db, const QString& warehouse, const QString& code)
{
    const auto r = readFirst(db, StockRows::Table::Stock, warehouse, code);
    return r ? r->row : stock::Row{};
}

stock::Row StockPosting::readLent(const QSqlDatabase& db, const QString& partner, const QString& code)
{
    const auto r = readFirst(db, StockRows::Table::Lent, partner, code);
    return r ? r->row : stock::Row{};
}

QString StockPosting::checkStock(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines,
                                 StockRows* read)
{
    if (kind.checkEnding.isEmpty())
        return {};
    std::optional<StockRows> own;
    if (!read) {
        own.emplace(db);
        own->prefetch(kind, lines);
    }
    StockRows& rows = read ? *read : *own;
    // The running total per row read: two lines of one goods (however spelled) draw on one row.
    QHash<int, double> wanted;
    for (const PostingLine& line : lines) {
        const int found = rows.find(StockRows::Table::Stock, line.warehouse, line.bm);
        const stock::Row& row = rows.row(found);
        if (!row.exists)
            return QStringLiteral("仓库【%1】中,没有货品【%2】的信息,").arg(line.warehouse, line.jm) + kind.checkEnding;
        double& total = wanted[found];
        total = stock::round15(total + stock::round15(line.sl));
        if (stock::round15(row.sl) < total)
            return QStringLiteral("仓库【%1】中,货品【%2】的数量仅为【%3】,数量不够，")
                       .arg(line.warehouse, line.jm, num::plainNumber(row.sl)) +
                   kind.checkEnding;
    }
    return {};
}

void StockPosting::applyLines(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines,
                              const stock::Precision& p, StockRows* read)
{
    std::optional<StockRows> own;
    if (!read) {
        own.emplace(db);
        own->prefetch(kind, lines);
    }
    StockRows& rows = read ? *read : *own;
    for (const PostingLine& line : lines) {
        switch (kind.step) {
        case StockStep::Receipt:
            onStock(rows, line.warehouse, line, [&](stock::Row r) { return stock::receipt(r, line.sl, line.je, p); });
            break;
        case StockStep::Issue:
            onStock(rows, line.warehouse, line, [&](stock::Row r) { return stock::issue(r, line.sl, line.je, p); });
            break;
        case StockStep::ReturnedReceipt: {
            const double price = rows.inPrice(line.bm);
            onStock(rows, line.warehouse, line,
                    [&](stock::Row r) { return stock::returnedReceipt(r, line.sl, price, p); });
            break;
        }
        case StockStep::Removal:
            onStock(rows, line.warehouse, line, [&](stock::Row r) { return stock::removal(r, line.sl, p); });
            break;
        case StockStep::Transfer:
            onStock(rows, line.warehouse, line, [&](stock::Row r) { return stock::issue(r, line.sl, line.je, p); });
            onStock(rows, line.target, line, [&](stock::Row r) { return stock::receipt(r, line.sl, line.je, p); });
            break;
        }
        if (kind.lent == LentStep::None)
            continue;
        const int found = rows.find(StockRows::Table::Lent, line.partner, line.bm);
        const stock::Row& before = rows.row(found);
        rows.set(found, line.partner, line,
                 kind.lent == LentStep::Lend ? stock::lend(before, line.sl, line.je, p)
                                             : stock::giveBack(before, line.sl, p));
    }
    rows.flush();
}

QList<PostingLine> StockPosting::storedLines(const QSqlDatabase& db, const DocumentKind& kind, const QString& number) {
    QList<PostingLine> out;
    sql::Statement(db, textsOf(kind).lines)
        .each(
            [&out](const sql::Row& r) {
                out << PostingLine{r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5),
                                   r.text(6), r.text(7), r.real(8), r.real(9), r.real(10)};
            },
            number);
    return out;
}

void StockPosting::markPosted(const QSqlDatabase& db, const DocumentKind& kind, const QString& number)
{
    const KindTexts& t = textsOf(kind);
    sql::Statement(db, QStringLiteral("UPDATE 单据审核表 SET shbz=? WHERE djbh=?")).run(postedState, number);
    sql::Statement(db, t.markHeader).run(postedState, number);
    if (kind.linesCarryState)
        sql::Statement(db, t.markLines).run(postedState, number);
}

bool StockPosting::isPending(const QSqlDatabase& db, const QString& number, bool batchOnly) {
    // Read by the number's own index and judged here: a condition on shbz would let the planner walk every
    // unaudited row through the state index instead, once per document of a batch.
    bool pending = false;
    sql::Statement(db, QStringLiteral("SELECT shbz, plgz FROM 单据审核表 WHERE djbh=?"))
        .each(
            [&](const sql::Row& r) {
                if (r.text(0) == openState &&
                    (!batchOnly || r.text(1).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0))
                    pending = true;
            },
            number);
    return pending;
}

PostResult StockPosting::postQueued(const QSqlDatabase& db, const QString& number, const QString& djmc,
                                    bool checkStock, bool batchOnly)
{
    const DocumentKind* kind = kindByName(djmc);
    if (!kind)
        return {PostResult::NotPending, QString()};
    sql::Transaction tx(db);
    stock::lockForPosting(db);
    // Returns without a change commit the empty transaction (or release the savepoint inside a batch).
    if (!isPending(db, number, batchOnly)) {
        tx.commit();
        return {PostResult::NotPending, QString()};
    }
    const QList<PostingLine> lines = storedLines(db, *kind, number);
    if (const QString refusal = NameCheck(db).refusal(*kind, lines, NameCheck::postingEnding()); !refusal.isEmpty()) {
        tx.commit();
        return {PostResult::Refused, refusal};
    }
    StockRows rows(db);
    rows.prefetch(*kind, lines);
    if (checkStock) {
        const QString refusal = StockPosting::checkStock(db, *kind, lines, &rows);
        if (!refusal.isEmpty()) {
            tx.commit();
            return {PostResult::Refused, refusal};
        }
    }
    applyLines(db, *kind, lines, stock::Precision::full(), &rows);
    markPosted(db, *kind, number);
    tx.commit();
    static const QHash<QString, QString> notices{{"退货入库", "退货入库单过帐成功！"},
                                                 {"退货出库", "退货出库单过帐成功！"},
                                                 {"借货单据", "借货单过帐成功！"},
                                                 {"还货单据", "还货单过帐成功！"}};
    return {PostResult::Posted, notices.value(djmc)};
}

bool StockPosting::reverse(const QSqlDatabase& db, const DocumentKind& kind, const QString& number, QString* refused) {
    if (!kind.canUnaudit)
        throw sql::Error(QStringLiteral("this kind of document cannot be un-audited: ") + kind.djmc);
    sql::Transaction tx(db);
    stock::lockForPosting(db);
    const KindTexts& t = textsOf(kind);
    bool audited = false;
    sql::Statement(db, t.audited)
        .each([&](const sql::Row& r) { audited = audited || r.text(0) == postedState; }, number);
    if (!audited) {
        tx.commit();
        return false;
    }
    const QList<PostingLine> lines = storedLines(db, kind, number);
    if (const QString refusal = NameCheck(db).refusal(kind, lines, NameCheck::unauditEnding()); !refusal.isEmpty()) {
        tx.commit();
        if (refused)
            *refused = refusal;
        return false;
    }
    if (sql::Statement(db, QStringLiteral("UPDATE 单据审核表 SET shbz=? WHERE djbh=?")).run(openState, number) == 0) {
        const QVariant summary = sql::Statement(db, t.summary).scalar(number);
        sql::Statement(db, QStringLiteral("INSERT INTO 单据审核表 (djbh, djmc, shbz, zy) VALUES (?, ?, ?, ?)"))
            .run(number, kind.djmc, openState, summary);
    }
    sql::Statement(db, t.markHeader).run(openState, number);
    StockRows rows(db);
    rows.prefetch(kind, lines, true);
    for (const PostingLine& line : lines) {
        const auto reverseReceiptAt = [&](const QString& warehouse) {
            onStock(rows, warehouse, line,
                    [&](stock::Row r) { return stock::reverseReceipt(r, line.sl, line.je, line.price); });
        };
        const auto reverseIssueAt = [&](const QString& warehouse) {
            const double price = rows.inPrice(line.bm);
            onStock(rows, warehouse, line, [&](stock::Row r) { return stock::reverseIssue(r, line.sl, price); });
        };
        switch (kind.step) {
        case StockStep::Receipt:
            reverseReceiptAt(line.warehouse);
            break;
        case StockStep::Issue:
            reverseIssueAt(line.warehouse);
            break;
        case StockStep::Transfer:
            reverseReceiptAt(line.target);
            reverseIssueAt(line.warehouse);
            break;
        default:
            break;
        }
    }
    rows.flush();
    if (kind.linesCarryState)
        sql::Statement(db, t.markLines).run(openState, number);
    tx.commit();
    return true;
}

} // namespace documents
