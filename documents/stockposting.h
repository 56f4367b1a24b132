#pragma once
#include "documentkind.h"
#include "postingdata.h"

#include "common/stocksteps.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

namespace documents {

// The stock and lent-goods rows one posting works on, inside its transaction: each row is read once (with its key),
// a later line of the same row goes on from the figures the line before left, and every changed row is written once
// when the posting ends (flush). The rows and in-prices a posting will use are asked for together beforehand
// (prefetch, or want and readWanted) and read by the connection's StockStore its own way (on PostgreSQL one statement
// each, on SQLite by their keys through statements made once); a row asked for afterwards is read when asked.
class StockRows {
public:
    using Table = StockTable;
    explicit StockRows(const QSqlDatabase& db);
    ~StockRows();
    StockRows(const StockRows&) = delete;
    StockRows& operator=(const StockRows&) = delete;

    // Reads beforehand what postings (or, with `reversal`, un-audits) of `lines` by `kind` will ask for.
    void prefetch(const DocumentKind& kind, const QList<PostingLine>& lines, bool reversal = false);
    // The same in two steps, so that the postings of many documents read their rows together: want() notes what
    // they will ask for, readWanted() reads it.
    void want(const DocumentKind& kind, const QList<PostingLine>& lines, bool reversal = false);
    void readWanted();
    // The row of `key` (a warehouse, or a unit of the lent table) and goods `code`, the first by its key; a row not
    // in the table has figures that do not exist.
    int find(Table table, const QString& key, const QString& code);
    const stock::Row& row(int found) const;
    // The row's new figures; a new row takes `key` and the names of `line`. Figures that do not exist change
    // nothing.
    void set(int found, const QString& key, const PostingLine& line, const stock::Row& after);
    // The in-price (rbdj) of goods `code`; 0 when unknown.
    double inPrice(const QString& code);
    // Writes every changed row.
    void flush();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Negative stock is allowed only when the set says "true"; any other text forbids it.
bool stockCheckRequired(const QString& fkc);

// How stock documents change the stock balance and the lent-goods balance at moving average cost.
class StockPosting {
public:
    // The refusal text when the lines would take a warehouse's goods below zero (running total per warehouse and
    // goods over the lines, against the balance before posting); empty when they may be posted.
    // The rows it reads are kept in `rows` when given, so that the posting after it reads none again.
    static QString checkStock(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines,
                              StockRows* rows = nullptr);
    // Applies each line's stock and lent-goods steps, in order, inside the caller's transaction; the rows are
    // written before it returns.
    static void applyLines(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines,
                           const stock::Precision& precision, StockRows* rows = nullptr);
    // The stored lines of a document, in the order written.
    static QList<PostingLine> storedLines(const QSqlDatabase& db, const DocumentKind& kind, const QString& number);
    // Marks header, lines (where they carry a state) and the queue row (when there is one) "已审核".
    static void markPosted(const QSqlDatabase& db, const DocumentKind& kind, const QString& number);

    // Whether the queue holds the number "未审核" (and batch-marked when batchOnly).
    static bool isPending(const QSqlDatabase& db, const QString& number, bool batchOnly = false);
    // Posts a queued document: re-reads its queue row (still "未审核", and batch-marked when batchOnly), refuses a
    // warehouse or goods that is gone (NameCheck), checks stock when required, applies the stored lines at
    // full precision and marks everything, in one transaction.
    static PostResult postQueued(const QSqlDatabase& db, const QString& number, const QString& djmc, bool checkStock,
                                 bool batchOnly = false);
    // Posts queued documents of `work` from `from` on, as postQueued would one after another, inside the caller's
    // transaction: up to `limit` documents, and no more once `holdMs` have passed and another clerk waits for the
    // set (where the driver cannot tell, always; else it holds on, a few holds at most). They are taken in slices, each
    // slice's queue rows and lines, stock rows, in-prices and names read together (StockStore), the first slice
    // `perHold` documents and each one after as many as fit in what is left of the hold at the pace so far (at most
    // twice the one before, and at most StockStore::mostPerSlice); `perHold` comes back as many as would take the whole
    // hold at this chunk's pace. The stock rows are read once and written once at the end, and the marks written
    // together. It ends after the first document the clerk is to be told of (a refusal, which writes nothing of its
    // own, or a kind's notice), and before a number it has taken already. The results of the documents taken, in order;
    // `tried` counts the documents it had taken when it threw, so that the caller can post them one by one instead.
    static QList<PostResult> postChunk(const QSqlDatabase& db, const QList<QueueEntry>& work, qsizetype from, int limit,
                                       bool checkStock, bool batchOnly, int holdMs, int* perHold, int* tried);
    // Un-audit: queue row back to "未审核" (made when missing), header and lines "未审核", every line reversed; one
    // transaction. Only goods in, goods out, transfer and loss can be reversed. False (nothing written) when the
    // header is not "已审核" inside the transaction: another user reversed it first; or when a warehouse, goods or
    // partner of its lines is no longer there: `refused` then gets the refusal.
    static bool reverse(const QSqlDatabase& db, const DocumentKind& kind, const QString& number,
                        QString* refused = nullptr);

    static stock::Row readStock(const QSqlDatabase& db, const QString& warehouse, const QString& code);
    // What a unit still holds of a goods (借货统计表).
    static stock::Row readLent(const QSqlDatabase& db, const QString& partner, const QString& code);
};

} // namespace documents
