#include "stockposting.h"
#include "namecheck.h"
#include "stockstore.h"

#include "common/driver.h"
#include "common/number.h"
#include "common/schema.h"
#include "common/sql.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace documents {

using namespace store;

struct StockRows::Data {
    using Slot = HeldRow;
    struct Name {
        Table table;
        QString key, code;
        bool operator==(const Name& o) const { return table == o.table && key == o.key && code == o.code; }
    };
    friend size_t qHash(const Name& n, size_t seed = 0) { return qHashMulti(seed, int(n.table), n.key, n.code); }

    QSqlDatabase db;
    std::unique_ptr<StockStore> store;
    std::vector<Slot> held;
    QHash<Name, int> byName;                 // every spelling asked -> its slot (unread: -1, until readWanted)
    std::array<QHash<qint64, int>, 2> bySeq; // a row of the table -> its slot
    QHash<QString, double> prices;           // in-prices by code as written
    QList<Name> wantedStock, wantedLent;     // to be read by readWanted
    QStringList wantedPrices;
    QSet<QString> askedPrices;

    // The slot of a name, given what the table holds for it.
    int resolve(const Name& n, const std::optional<FoundRow>& found) {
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
                if (s.table == n.table && !s.inTable && store->sameName(s.key, n.key) &&
                    store->sameName(s.code, n.code))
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

    // The first row of each name not yet known, read together.
    void readMany(Table table, const QList<Name>& names) {
        if (names.isEmpty())
            return;
        QStringList keys, codes;
        for (const Name& n : names) {
            keys << n.key;
            codes << n.code;
        }
        const std::vector<std::optional<FoundRow>> found = store->readRows(table, keys, codes);
        // Room for them at once, growing by at least double: a chunk of a long batch holds tens of thousands of rows.
        if (const size_t need = held.size() + size_t(names.size()); held.capacity() < need)
            held.reserve(std::max(need, 2 * held.capacity()));
        if (QHash<qint64, int>& seqs = bySeq[table == Table::Stock ? 0 : 1];
            seqs.capacity() < seqs.size() + names.size())
            seqs.reserve(std::max(seqs.size() + names.size(), 2 * seqs.capacity()));
        for (qsizetype i = 0; i < names.size(); ++i)
            resolve(names.at(i), found[size_t(i)]);
    }

    void readPrices(const QStringList& codes) {
        if (!codes.isEmpty())
            store->readPrices(codes, prices);
    }
};

StockRows::StockRows(const QSqlDatabase& db) : d(std::make_unique<Data>()) {
    d->db = db;
    d->store = StockStore::of(db);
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
    d->askedPrices.clear();
}

void StockRows::want(const DocumentKind& kind, const QList<PostingLine>& lines, bool reversal) {
    const auto want = [&](Table table, const QString& key, const QString& code) {
        const Data::Name n{table, key, code};
        const qsizetype before = d->byName.size();
        int& slot = d->byName[n]; // one look-up: a name known or asked already keeps its entry
        if (d->byName.size() > before) {
            slot = -1;
            (table == Table::Stock ? d->wantedStock : d->wantedLent) << n;
        }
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
    if (const auto it = d->byName.constFind(n); it != d->byName.constEnd() && *it >= 0)
        return *it;
    return d->resolve(n, d->store->readRow(table, key, code));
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
    d->store->writeRows(d->held);
    // Written: a later posting on this object reads the rows afresh.
    d->held.clear();
    d->byName.clear();
    d->bySeq[0].clear();
    d->bySeq[1].clear();
}

namespace {

// The holds a batch's chunk runs on for while no other clerk waits for it.
constexpr int mostHolds = 10;

template <typename Step> void onStock(StockRows& rows, const QString& warehouse, const PostingLine& line, Step step) {
    const int found = rows.find(StockRows::Table::Stock, warehouse, line.bm);
    rows.set(found, warehouse, line, step(rows.row(found)));
}

// A total per row a document's lines draw on: the rows of most documents are few, looked for in a list without a
// hash's allocation; past a few dozen, by hash.
class RunningTotals {
public:
    double& of(int row) {
        if (!m_many.isEmpty())
            return m_many[row];
        for (auto& [at, total] : m_few)
            if (at == row)
                return total;
        if (m_few.size() < fewest) {
            m_few.append({row, 0.0});
            return m_few.back().second;
        }
        for (const auto& [at, total] : std::as_const(m_few))
            m_many.insert(at, total);
        m_few.clear();
        return m_many[row];
    }

private:
    static constexpr qsizetype fewest = 32;
    QVarLengthArray<std::pair<int, double>, fewest> m_few;
    QHash<int, double> m_many;
};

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
    RunningTotals wanted;
    for (const PostingLine& line : lines) {
        const int found = rows.find(StockRows::Table::Stock, line.warehouse, line.bm);
        const stock::Row& row = rows.row(found);
        if (!row.exists)
            return QStringLiteral("仓库【%1】中,没有货品【%2】的信息,")
                       .arg(quotedName(line.warehouse), quotedName(line.jm)) +
                   kind.checkEnding;
        double& total = wanted.of(found);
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

// The document numbers of a chunk met so far, equal when folded to one case, held as indexes into the work list:
// no folded copy and no node is made per number.
class NumbersMet {
public:
    NumbersMet(const QList<QueueEntry>& work, qsizetype most) : m_work(work) {
        size_t size = 16;
        while (size < size_t(std::max<qsizetype>(most, 1)) * 2)
            size *= 2;
        m_slots.assign(size, -1);
    }
    // Takes the number at `i`; false when an equal one was taken already.
    bool take(qsizetype i) {
        const QString& number = m_work.at(i).djbh;
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hashOf(number) & mask;; at = (at + 1) & mask) {
            if (m_slots[at] < 0) {
                m_slots[at] = i;
                return true;
            }
            if (same(m_work.at(m_slots[at]).djbh, number))
                return false;
        }
    }

private:
    // The code points of `s` folded, one by one (a pair of surrogates is one code point).
    template <typename Each> static void eachFolded(QStringView s, Each&& each) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            char32_t c = s.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(s.at(i).unicode(), s.at(i + 1).unicode());
                ++i;
            }
            each(QChar::toCaseFolded(c));
        }
    }
    static size_t hashOf(QStringView s) {
        size_t h = 1469598103934665603ull;
        eachFolded(s, [&h](char32_t c) { h = (h ^ c) * 1099511628211ull; });
        return h ^ (h >> 29);
    }
    static bool same(QStringView a, QStringView b) {
        if (a == b)
            return true;
        char32_t buffer[64];
        qsizetype n = 0;
        bool fits = true;
        eachFolded(a, [&](char32_t c) {
            if (n < 64)
                buffer[n] = c;
            else
                fits = false;
            ++n;
        });
        if (!fits) // a number that long is compared as its folded copies
            return a.toString().toCaseFolded() == b.toString().toCaseFolded();
        qsizetype k = 0;
        bool equal = true;
        eachFolded(b, [&](char32_t c) { equal = equal && k < n && buffer[k++] == c; });
        return equal && k == n;
    }

    const QList<QueueEntry>& m_work;
    std::vector<qsizetype> m_slots; // an index into the work list, or -1
};

} // namespace

QList<PostResult> StockPosting::postChunk(const QSqlDatabase& db, const QList<QueueEntry>& work, qsizetype from,
                                          int limit, bool checkStock, bool batchOnly, int holdMs, int* perHold,
                                          int* tried) {
    const std::unique_ptr<StockStore> store = StockStore::of(db);
    QElapsedTimer whole, held;
    whole.start();
    held.start();
    int holds = 0;
    const qsizetype most = std::min<qsizetype>(work.size(), from + std::max(limit, 1));
    // A number met twice is posted the first time, so the second begins the next chunk.
    NumbersMet taken(work, most - from);
    *tried = 0;
    stock::lockForPosting(db);
    StockRows rows(db);
    NameCheck names(db);
    QList<PostResult> out;
    QList<QueueEntry> posted;
    std::vector<const DocumentKind*> kinds; // of the slice's documents
    bool ended = false;
    qsizetype slice = std::clamp<qsizetype>(*perHold, 1, store->mostPerSlice());
    for (qsizetype next = from; !ended && next < most;) {
        // The slice's documents, read together: their queue rows and lines, then the stock rows, in-prices and names
        // they carry.
        qsizetype end = next;
        const qsizetype sliceEnd = std::min<qsizetype>(most, next + slice);
        while (end < sliceEnd && taken.take(end))
            ++end;
        ended = end < sliceEnd; // at a number taken already
        *tried = int(end - from);
        std::vector<Queued> read = store->readQueued(work, next, end, checkStock, batchOnly);
        kinds.clear();
        for (qsizetype i = next; i < end; ++i) {
            kinds.push_back(kindByName(work.at(i).djmc));
            if (const DocumentKind* k = kinds.back(); k && read[i - next].pending) {
                rows.want(*k, read[i - next].lines);
                names.add(*k, read[i - next].lines);
            }
        }
        rows.readWanted();
        for (qsizetype i = next; i < end; ++i) {
            const QueueEntry& entry = work.at(i);
            const DocumentKind* kind = kinds[size_t(i - next)];
            const Queued& q = read[i - next];
            if (!kind || !q.pending) {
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
                    if (!namesWanted(*kind, checkStock)) // the text names the goods: as a posting of one reads them
                        refusal = StockPosting::checkStock(db, *kind, storedLines(db, *kind, entry.djbh), &rows);
                    out << PostResult{PostResult::Refused, refusal};
                    break;
                }
            }
            applySteps(rows, *kind, q.lines, stock::Precision::full());
            posted << entry;
            out << PostResult{PostResult::Posted, noticeOf(entry.djmc)};
            if (!out.last().message.isEmpty())
                break;
        }
        ended = ended || out.size() < end - from; // at a document the clerk is to be told of
        next = end;
        // Once the hold is over the chunk ends if another clerk waits for it (or may: a file cannot tell), else it
        // holds on for another, so that a commit and the rows read again after it cost only what a waiting clerk
        // needs; at most mostHolds, so that the progress shown moves.
        if (!ended && held.elapsed() >= holdMs) {
            ended = ++holds >= mostHolds || sql::Driver::of(db).othersWait(db);
            held.restart();
        }
        // The next slice as many as fit in what is left of the hold at this chunk's pace, at most twice this one.
        const qint64 pace = std::max<qint64>(whole.elapsed(), 1);
        slice = std::clamp<qint64>(qint64(out.size()) * std::max<qint64>(holdMs - held.elapsed(), 1) / pace, 1,
                                   std::min(2 * slice, store->mostPerSlice()));
    }
    // The next chunk as many as would take the hold at this one's pace, at most twice as many as this one took.
    if (!out.isEmpty())
        *perHold = int(std::clamp<qint64>(qint64(out.size()) * holdMs / std::max<qint64>(whole.elapsed(), 1), 1,
                                          std::max<qint64>(2 * qint64(out.size()), *perHold)));
    rows.flush();
    store->markAllPosted(posted);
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
