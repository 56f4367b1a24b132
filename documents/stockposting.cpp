#include "stockposting.h"
#include "namecheck.h"

#include "common/number.h"
#include "common/schema.h"
#include "common/sql.h"
#include "common/sqlarrays.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <array>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace documents {
namespace {

const QString stockTable = QStringLiteral("库存信息表");
const QString lentTable = QStringLiteral("借货统计表");
const QString queueTable = QStringLiteral("单据审核表");
const QString openState = QStringLiteral("未审核");
const QString postedState = QStringLiteral("已审核");

// SQLite: the numbers one mark statement takes (a shorter list is filled up with its last number), so that each
// table's mark of a chunk is one text, prepared once.
constexpr int marksPerStatement = 64;

// The mark of the rows of a table whose number is one of a list: one statement per table for PostgreSQL (an array)
// and per marksPerStatement numbers for SQLite.
QString markText(const QString& table, bool postgres) {
    return QStringLiteral("UPDATE %1 SET shbz=? WHERE djbh %2")
        .arg(schema::quoteIdentifier(table),
             postgres ? QStringLiteral("= ANY(?::citext[])")
                      : QStringLiteral("IN (%1)").arg(sql::valuesRows(marksPerStatement, QStringLiteral("?"))));
}

// The statements of one table of rows (stock or lent goods), made once.
struct RowTexts {
    QString table, keyColumn, read, update, insert;
    QString readMany, updateMany, insertMany; // PostgreSQL: many rows in one statement, their values as arrays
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
            r.readMany = QStringLiteral("SELECT v.i, t.seq, t.sl, t.je, t.pjdj FROM unnest(?::citext[], ?::citext[]) "
                                        "WITH ORDINALITY AS v(k, c, i) CROSS JOIN LATERAL (SELECT seq, sl, je, pjdj "
                                        "FROM %1 WHERE %2 = v.k AND bm = v.c ORDER BY seq LIMIT 1) AS t")
                             .arg(r.table, r.keyColumn);
            r.updateMany = QStringLiteral("UPDATE %1 AS t SET sl = v.sl, je = v.je, pjdj = v.pjdj FROM "
                                          "unnest(?::bigint[], ?::float8[], ?::float8[], ?::float8[]) AS v(seq, sl, "
                                          "je, pjdj) WHERE t.seq = v.seq")
                               .arg(r.table);
            r.insertMany =
                QStringLiteral("INSERT INTO %1 (%2, bm, jm, xh, gg, dw, sl, je, pjdj) SELECT k, c, jm, xh, gg, dw, sl, "
                               "je, pjdj FROM unnest(?::citext[], ?::citext[], ?::citext[], ?::citext[], ?::citext[], "
                               "?::citext[], ?::float8[], ?::float8[], ?::float8[]) WITH ORDINALITY AS v(k, c, jm, xh, "
                               "gg, dw, sl, je, pjdj, n) ORDER BY n")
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
    // The lines as a batch posts them (the columns of postedLine), of one document and, on PostgreSQL, of the
    // documents of an array in its order; [1] with the names a new stock row takes.
    std::array<QString, 2> postLines, chunkLines;
    // shbz of the headers and lines of many numbers (markText), [1] on PostgreSQL
    std::array<QString, 2> markHeaders, markAllLines;
};

// A text array of PostgreSQL, bound as one value: one statement text for any count of items.
QVariant textArray(const QStringList& items) {
    sql::ArrayText out;
    for (const QString& item : items)
        out.add(item);
    return out.value();
}

// A line as a batch posts it: warehouse, target, partner, code, quantity, amount and, where asked, the names.
PostingLine postedLine(const sql::Row& r, int first, bool named) {
    PostingLine l;
    l.warehouse = r.text(first);
    if (!r.isNull(first + 1))
        l.target = r.text(first + 1);
    if (!r.isNull(first + 2))
        l.partner = r.text(first + 2);
    l.bm = r.text(first + 3);
    l.sl = r.real(first + 4);
    l.je = r.real(first + 5);
    if (named) {
        l.jm = r.text(first + 6);
        l.xh = r.text(first + 7);
        l.gg = r.text(first + 8);
        l.dw = r.text(first + 9);
    }
    return l;
}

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
            const QString order = k.orderedLines ? QStringLiteral("bh") : QStringLiteral("seq");
            for (const bool named : {false, true}) {
                const QString columns = QStringLiteral("l.%1, %2, %3, l.bm, l.sl, l.je")
                                            .arg(k.transfer ? QStringLiteral("chck") : QStringLiteral("ckmc"),
                                                 k.transfer ? QStringLiteral("l.shck") : QStringLiteral("NULL"),
                                                 k.hasPartner ? QStringLiteral("l.dwjc") : QStringLiteral("NULL")) +
                                        (named ? QStringLiteral(", l.jm, l.xh, l.gg, l.dw") : QString());
                t.postLines[named] =
                    QStringLiteral("SELECT %1 FROM %2 AS l WHERE l.djbh=? ORDER BY l.%3").arg(columns, lines, order);
                t.chunkLines[named] =
                    QStringLiteral("SELECT v.i, %1 FROM unnest(?::citext[]) WITH ORDINALITY AS v(n, i) "
                                   "JOIN %2 AS l ON l.djbh = v.n ORDER BY v.i, l.%3")
                        .arg(columns, lines, order);
            }
            for (const bool postgres : {false, true}) {
                t.markHeaders[postgres] = markText(k.headerTable, postgres);
                t.markAllLines[postgres] = markText(k.lineTable, postgres);
            }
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
    QList<Name> wantedStock, wantedLent;     // to be read by readWanted (PostgreSQL)
    QStringList wantedPrices;
    QSet<Name> asked;
    QSet<QString> askedPrices;
    std::array<std::optional<sql::Statement>, 2> reads; // SQLite: the read of one row of each table, made once

    // SQLite: the first row of a key and goods, its names bound as UTF-8 (the file's own encoding, so that SQLite
    // compares them without translating them).
    std::optional<Found> readOne(Table table, const QString& key, const QString& code) {
        std::optional<sql::Statement>& read = reads[table == Table::Stock ? 0 : 1];
        if (!read)
            read.emplace(db, textsOf(table).read);
        std::optional<Found> out;
        read->each(
            [&out](const sql::Row& r) {
                out = Found{r.integer(0), {true, r.real(1), r.real(2), r.real(3)}};
            },
            key.toUtf8(), code.toUtf8());
        return out;
    }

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

    // PostgreSQL: the first row of each name not yet known, in one statement per table of one text whatever the
    // count: the names go as two arrays and each row comes back with its name's place.
    void readMany(Table table, const QList<Name>& names) {
        if (names.isEmpty())
            return;
        const RowTexts& t = textsOf(table);
        sql::ArrayText keys, codes;
        for (const Name& n : names) {
            keys.add(n.key);
            codes.add(n.code);
        }
        std::vector<std::optional<Found>> found(names.size());
        sql::Statement(db, t.readMany)
            .each(
                [&](const sql::Row& r) {
                    found[size_t(r.integer(0) - 1)] = Found{r.integer(1), {true, r.real(2), r.real(3), r.real(4)}};
                },
                keys.value(), codes.value());
        for (qsizetype i = 0; i < names.size(); ++i)
            resolve(names.at(i), found[size_t(i)]);
    }

    void readPrices(const QStringList& codes) {
        if (codes.isEmpty())
            return;
        sql::ArrayText asked;
        for (const QString& code : codes) {
            prices.insert(code, 0);
            asked.add(code);
        }
        sql::Statement(db, QStringLiteral("SELECT v.i, t.rbdj FROM unnest(?::citext[]) WITH ORDINALITY AS v(c, i) "
                                          "CROSS JOIN LATERAL (SELECT rbdj FROM 货品信息表 WHERE bm = v.c ORDER BY "
                                          "seq LIMIT 1) AS t"))
            .each([&](const sql::Row& r) { prices.insert(codes.at(r.integer(0) - 1), r.real(1)); }, asked.value());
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

    // PostgreSQL: the changed rows of each table in one UPDATE and the new ones in one INSERT, their figures as
    // arrays.
    void writePostgres() {
        for (const Table table : {Table::Stock, Table::Lent}) {
            const RowTexts& t = textsOf(table);
            sql::ArrayText seqs, sl, je, pjdj;
            sql::ArrayText keys, codes, jm, xh, gg, dw, newSl, newJe, newPjdj;
            for (const Slot& s : held) {
                if (!s.changed || s.table != table)
                    continue;
                if (s.inTable) {
                    seqs.add(s.seq);
                    sl.add(s.row.sl);
                    je.add(s.row.je);
                    pjdj.add(s.row.pjdj);
                } else {
                    keys.add(s.key);
                    codes.add(s.code);
                    jm.add(s.jm.toString());
                    xh.add(s.xh.toString());
                    gg.add(s.gg.toString());
                    dw.add(s.dw.toString());
                    newSl.add(s.row.sl);
                    newJe.add(s.row.je);
                    newPjdj.add(s.row.pjdj);
                }
            }
            if (seqs.size() > 0)
                sql::Statement(db, t.updateMany).run(seqs.value(), sl.value(), je.value(), pjdj.value());
            if (keys.size() > 0)
                sql::Statement(db, t.insertMany)
                    .run(keys.value(), codes.value(), jm.value(), xh.value(), gg.value(), dw.value(), newSl.value(),
                         newJe.value(), newPjdj.value());
        }
    }
};

StockRows::StockRows(const QSqlDatabase& db) : d(std::make_unique<Data>()) {
    d->db = db;
    d->postgres = sql::isPostgres(db);
}

StockRows::~StockRows() = default;

void StockRows::prefetch(const DocumentKind& kind, const QList<PostingLine>& lines, bool reversal) {
    want(kind, lines, reversal);
    readWanted();
}

void StockRows::readWanted() {
    d->readMany(Table::Stock, std::exchange(d->wantedStock, {}));
    d->readMany(Table::Lent, std::exchange(d->wantedLent, {}));
    d->readPrices(std::exchange(d->wantedPrices, {}));
    d->asked.clear();
    d->askedPrices.clear();
}

void StockRows::want(const DocumentKind& kind, const QList<PostingLine>& lines, bool reversal) {
    if (!d->postgres)
        return; // each read costs no round trip: the rows are read when asked
    const auto want = [&](Table table, const QString& key, const QString& code) {
        const Data::Name n{table, key, code};
        if (d->byName.contains(n) || d->asked.contains(n))
            return;
        d->asked.insert(n);
        (table == Table::Stock ? d->wantedStock : d->wantedLent) << n;
    };
    const auto price = [&](const QString& code) {
        if (!d->prices.contains(code) && !d->askedPrices.contains(code)) {
            d->askedPrices.insert(code);
            d->wantedPrices << code;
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
}

int StockRows::find(Table table, const QString& key, const QString& code) {
    const Data::Name n{table, key, code};
    if (const auto it = d->byName.constFind(n); it != d->byName.constEnd())
        return *it;
    return d->resolve(n, d->postgres ? readFirst(d->db, table, key, code) : d->readOne(table, key, code));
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

// The notice a kind's posting ends with; empty for most.
QString noticeOf(const QString& djmc) {
    static const QHash<QString, QString> notices{{"退货入库", "退货入库单过帐成功！"},
                                                 {"退货出库", "退货出库单过帐成功！"},
                                                 {"借货单据", "借货单过帐成功！"},
                                                 {"还货单据", "还货单过帐成功！"}};
    return notices.value(djmc);
}

} // namespace

bool stockCheckRequired(const QString& fkc) {
    return fkc != QLatin1String("true");
}

stock::Row StockPosting::readStock(const QSqlDatabase& db, const QString& warehouse, const QString& code) {
    const auto r = readFirst(db, StockRows::Table::Stock, warehouse, code);
    return r ? r->row : stock::Row{};
}

stock::Row StockPosting::readLent(const QSqlDatabase& db, const QString& partner, const QString& code) {
    const auto r = readFirst(db, StockRows::Table::Lent, partner, code);
    return r ? r->row : stock::Row{};
}

QString StockPosting::checkStock(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines,
                                 StockRows* read) {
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
            return QStringLiteral("仓库【%1】中,没有货品【%2】的信息,")
                       .arg(quotedName(line.warehouse), quotedName(line.jm)) +
                   kind.checkEnding;
        double& total = wanted[found];
        total = stock::round15(total + stock::round15(line.sl));
        if (stock::round15(row.sl) < total)
            return QStringLiteral("仓库【%1】中,货品【%2】的数量仅为【%3】,数量不够，")
                       .arg(quotedName(line.warehouse), quotedName(line.jm), num::plainNumber(row.sl)) +
                   kind.checkEnding;
    }
    return {};
}

namespace {

// Each line's stock and lent-goods steps, in order, on the rows held (written by the caller's flush).
void applySteps(StockRows& rows, const DocumentKind& kind, const QList<PostingLine>& lines, const stock::Precision& p) {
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
}

} // namespace

void StockPosting::applyLines(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines,
                              const stock::Precision& p, StockRows* read) {
    std::optional<StockRows> own;
    if (!read) {
        own.emplace(db);
        own->prefetch(kind, lines);
    }
    StockRows& rows = read ? *read : *own;
    applySteps(rows, kind, lines, p);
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

void StockPosting::markPosted(const QSqlDatabase& db, const DocumentKind& kind, const QString& number) {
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

PostResult StockPosting::postQueued(const QSqlDatabase& db, const QString& number, const QString& djmc, bool checkStock,
                                    bool batchOnly) {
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
    return {PostResult::Posted, noticeOf(djmc)};
}

namespace {

// The kinds of document (Kind's values count from 0).
constexpr size_t kindCount = size_t(Kind::ReturnOut) + 1;

// A queued document of a chunk as read: whether it is still to be posted, and its lines.
struct Queued {
    bool pending = false;
    QList<PostingLine> lines;
};

// Whether a posting of `kind` may write a stock or lent-goods row that is not there yet, which takes the names of
// its line. A checked issue posts only onto rows that exist (else it is refused).
bool namesWanted(const DocumentKind& kind, bool checkStock) {
    return !(checkStock && !kind.checkEnding.isEmpty() && kind.step == StockStep::Issue && kind.lent == LentStep::None);
}

bool pendingRow(const sql::Row& r, int first, bool batchOnly) {
    return r.text(first) == openState &&
           (!batchOnly || r.text(first + 1).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
}

// PostgreSQL: the queue rows and lines of work[from, end) in one statement for the queue and one per kind.
std::vector<Queued> readQueued(const QSqlDatabase& db, const QList<QueueEntry>& work, qsizetype from, qsizetype end,
                               bool checkStock, bool batchOnly) {
    std::vector<Queued> out(end - from);
    QStringList numbers;
    QHash<QString, std::vector<qsizetype>> chunkAt; // by the number as citext compares it
    for (qsizetype i = from; i < end; ++i) {
        numbers << work.at(i).djbh;
        chunkAt[work.at(i).djbh.toLower()].push_back(i - from);
    }
    // "= ANY" takes the queue's index from the first run; a join on unnest scans the queue while plans are custom.
    sql::Statement(db,
                   QStringLiteral("SELECT q.djbh, q.shbz, q.plgz FROM 单据审核表 AS q WHERE q.djbh = ANY(?::citext[])"))
        .each(
            [&](const sql::Row& r) {
                if (pendingRow(r, 1, batchOnly))
                    for (const qsizetype at : chunkAt.value(r.text(0).toLower()))
                        out[at].pending = true;
            },
            textArray(numbers));
    for (const DocumentKind& k : kinds()) {
        QStringList ofKind;
        std::vector<qsizetype> at; // the chunk's document of each number asked
        for (qsizetype i = from; i < end; ++i)
            if (out[i - from].pending && kindByName(work.at(i).djmc) == &k) {
                ofKind << work.at(i).djbh;
                at.push_back(i - from);
            }
        if (ofKind.isEmpty())
            continue;
        const bool named = namesWanted(k, checkStock);
        sql::Statement(db, textsOf(k).chunkLines[named])
            .each([&](const sql::Row& r) { out[at[r.integer(0) - 1]].lines << postedLine(r, 1, named); },
                  textArray(ofKind));
    }
    return out;
}

// SQLite: the queue rows and lines of each document of a chunk, in turn (no statement costs a round trip), by
// statements made once per chunk. The numbers go and the names come as UTF-8, the file's own encoding, so that
// SQLite translates nothing; a name read again in the chunk is the same shared QString.
class SqliteReads {
public:
    SqliteReads(const QSqlDatabase& db, bool checkStock, bool batchOnly)
        : m_db(db), m_checkStock(checkStock), m_batchOnly(batchOnly),
          m_queue(db, QStringLiteral("SELECT shbz, plgz FROM 单据审核表 WHERE djbh=?")) {}

    // The document `number` (its number in UTF-8) of `kind`.
    Queued read(const QByteArray& number, const DocumentKind& kind) {
        Queued out;
        // Read by the number's own index and judged here, as isPending does.
        m_queue.each(
            [&](const sql::Row& r) {
                if (r.utf8(0) == openUtf8() &&
                    (!m_batchOnly || r.text(1).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0))
                    out.pending = true;
            },
            number);
        if (!out.pending)
            return out;
        const bool named = namesWanted(kind, m_checkStock);
        std::optional<sql::Statement>& lines = m_lines[2 * size_t(kind.kind) + named];
        if (!lines)
            lines.emplace(m_db, textsOf(kind).postLines[named]);
        lines->each(
            [&](const sql::Row& r) {
                PostingLine l;
                l.warehouse = text(r, 0);
                l.target = text(r, 1);
                l.partner = text(r, 2);
                l.bm = text(r, 3);
                l.sl = r.real(4);
                l.je = r.real(5);
                if (named) {
                    l.jm = text(r, 6);
                    l.xh = text(r, 7);
                    l.gg = text(r, 8);
                    l.dw = text(r, 9);
                }
                out.lines << l;
            },
            number);
        return out;
    }

private:
    static QByteArrayView openUtf8() {
        static const QByteArray bytes = openState.toUtf8();
        return bytes;
    }

    // A text column as Row::text reads it (NULL a null QString), made once per chunk for each text.
    QString text(const sql::Row& r, int column) {
        const QByteArrayView bytes = r.utf8(column);
        if (bytes.isNull())
            return QString();
        if (const auto it = m_texts.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
            it != m_texts.constEnd())
            return *it;
        const QString t = QString::fromUtf8(bytes);
        m_texts.insert(bytes.toByteArray(), t);
        return t;
    }

    QSqlDatabase m_db;
    bool m_checkStock, m_batchOnly;
    sql::Statement m_queue;
    std::array<std::optional<sql::Statement>, 2 * kindCount> m_lines; // per kind, without and with the names
    QHash<QByteArray, QString> m_texts;
};

// Marks the documents posted (see markPosted), each table in one statement on PostgreSQL and one per
// marksPerStatement documents on SQLite. `numbers` holds the posted numbers in UTF-8 (SQLite).
void markAllPosted(const QSqlDatabase& db, const QList<QueueEntry>& posted, const QList<QByteArray>& numbers) {
    if (posted.isEmpty())
        return;
    const bool postgres = sql::isPostgres(db);
    static const std::array<QString, 2> queueMark{markText(queueTable, false), markText(queueTable, true)};
    // The numbers at `which` (indexes into posted).
    const auto mark = [&](const QString& text, const std::vector<qsizetype>& which) {
        sql::Statement statement(db, text);
        if (postgres) {
            QStringList all;
            for (const qsizetype i : which)
                all << posted.at(i).djbh;
            statement.run(postedState, textArray(all));
            return;
        }
        for (size_t from = 0; from < which.size(); from += marksPerStatement) {
            statement.add(postedState);
            for (size_t k = from; k < from + marksPerStatement; ++k)
                statement.add(numbers.at(which[std::min(k, which.size() - 1)]));
            statement.run();
        }
    };
    std::vector<qsizetype> all(posted.size());
    for (qsizetype i = 0; i < posted.size(); ++i)
        all[i] = i;
    mark(queueMark[postgres], all);
    for (const DocumentKind& k : kinds()) {
        std::vector<qsizetype> ofKind;
        for (qsizetype i = 0; i < posted.size(); ++i)
            if (kindByName(posted.at(i).djmc) == &k)
                ofKind.push_back(i);
        if (ofKind.empty())
            continue;
        const KindTexts& t = textsOf(k);
        mark(t.markHeaders[postgres], ofKind);
        if (k.linesCarryState)
            mark(t.markAllLines[postgres], ofKind);
    }
}

} // namespace

QList<PostResult> StockPosting::postChunk(const QSqlDatabase& db, const QList<QueueEntry>& work, qsizetype from,
                                          int limit, bool checkStock, bool batchOnly, int holdMs, int* tried) {
    const bool postgres = sql::isPostgres(db);
    QElapsedTimer held;
    held.start();
    // The documents it may take: a number met twice is posted the first time, so the second begins the next chunk.
    // PostgreSQL reads its documents together and so knows them first; SQLite takes them one at a time until the
    // time is up, and looks no further down the worklist than that.
    const qsizetype most = std::min<qsizetype>(work.size(), from + std::max(limit, 1));
    QSet<QString> taken;
    const auto takes = [&](qsizetype i) {
        const QString folded = work.at(i).djbh.toCaseFolded();
        if (taken.contains(folded))
            return false;
        taken.insert(folded);
        return true;
    };
    qsizetype end = most;
    if (postgres) {
        for (end = from; end < most && takes(end);)
            ++end;
    }
    *tried = postgres ? int(end - from) : 0;
    stock::lockForPosting(db);
    std::vector<Queued> read;
    std::optional<SqliteReads> reads;
    StockRows rows(db);
    if (postgres) {
        read = readQueued(db, work, from, end, checkStock, batchOnly);
        for (qsizetype i = from; i < end; ++i)
            if (const DocumentKind* k = kindByName(work.at(i).djmc); k && read[i - from].pending)
                rows.want(*k, read[i - from].lines);
        rows.readWanted();
    } else {
        reads.emplace(db, checkStock, batchOnly);
    }
    // The names the chunk's documents carry, read together on PostgreSQL (one statement per 500 names).
    NameCheck names(db);
    if (postgres)
        for (qsizetype i = from; i < end; ++i)
            if (const DocumentKind* k = kindByName(work.at(i).djmc); k && read[i - from].pending)
                names.add(*k, read[i - from].lines);
    QList<PostResult> out;
    QList<QueueEntry> posted;
    QList<QByteArray> postedNumbers; // SQLite: their numbers in UTF-8, for the marks
    for (qsizetype i = from; i < end; ++i) {
        if (!postgres && ((i > from && held.elapsed() >= holdMs) || !takes(i)))
            break;
        *tried = int(i - from + 1);
        const QueueEntry& entry = work.at(i);
        const DocumentKind* kind = kindByName(entry.djmc);
        if (!kind) {
            out << PostResult{PostResult::NotPending, QString()};
            continue;
        }
        QByteArray number;
        if (!postgres)
            number = entry.djbh.toUtf8();
        Queued q = postgres ? std::move(read[i - from]) : reads->read(number, *kind);
        if (!q.pending) {
            out << PostResult{PostResult::NotPending, QString()};
            continue;
        }
        if (QString why = names.refusal(*kind, q.lines, NameCheck::postingEnding()); !why.isEmpty()) {
            if (!namesWanted(*kind, checkStock)) // the text names the goods: read as a posting of one reads them
                why = names.refusal(*kind, storedLines(db, *kind, entry.djbh), NameCheck::postingEnding());
            out << PostResult{PostResult::Refused, why};
            break;
        }
        if (checkStock) {
            QString refusal = StockPosting::checkStock(db, *kind, q.lines, &rows);
            if (!refusal.isEmpty()) {
                if (!namesWanted(*kind, checkStock)) // the text names the goods: read as a posting of one reads them
                    refusal = StockPosting::checkStock(db, *kind, storedLines(db, *kind, entry.djbh), &rows);
                out << PostResult{PostResult::Refused, refusal};
                break;
            }
        }
        applySteps(rows, *kind, q.lines, stock::Precision::full());
        posted << entry;
        postedNumbers << number;
        out << PostResult{PostResult::Posted, noticeOf(entry.djmc)};
        if (!out.last().message.isEmpty())
            break;
    }
    rows.flush();
    markAllPosted(db, posted, postedNumbers);
    return out;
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
