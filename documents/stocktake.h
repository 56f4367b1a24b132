#pragma once
#include "numbering.h"
#include "stocktakerow.h"

#include "common/exactsum.h"
#include "common/failure.h"
#include "common/stocksteps.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace documents {

// The restriction of 查询: goods code and warehouse; an empty text does not restrict.
struct StocktakeCriteria {
    QString code;
    QString warehouse;
    bool restricted = false; // 查询 lists only goods rows (bm<>'0000000000') and words its status its own way
};

struct StocktakeTotals {
    QString book, counted, difference; // Label1, Label2, Label3 in the amount format
    bool ok = true;                    // false when a non-empty amount cell is no number
};

// The count's totals, summed exactly and rounded once when written, over every row of the grid: the book amounts,
// the counted amounts and the surplus amounts. A row not counted (Stocktake::counted) keeps its stock, as 结束盘点
// leaves it: it adds its book to the counted total and nothing to the surplus, so that counted less book is the
// surplus. Rows may be taken out again (sign −1) as they change.
struct StocktakeSums {
    num::ExactSum book, counted, difference;

    void add(const StocktakeRow& row, int sign = 1);
    StocktakeTotals totals(const QString& mask) const;
};

struct StocktakeHeader {
    QString number; // pdhm
    int serial = 0; // bh
    QString date;   // pdrq
    QString operatorName;
};

// What a count last saw of a stock row's count (listed, or kept by it): a row whose count differs from it has been
// counted by another clerk since.
struct StocktakeSeen {
    double quantity = 0, price = 0;                                 // sjsl, sjdj
    quint8 flags = 0;                                               // see the bits below
    static constexpr quint8 NoQuantity = 1, NoPrice = 2, Ended = 4; // sjsl NULL, sjdj NULL, its count ended
    bool operator==(const StocktakeSeen&) const = default;
};

// What a keep left in the stock rows of the rows it wrote with an empty counted quantity or price, where the stock row
// keeps a figure the grid does not show (by index into the count's rows).
using StocktakeKept = QList<std::pair<int, StocktakeSeen>>;

// Called with the rows done so far and the total, for the progress bar.
using Progress = std::function<void(int done, int total)>;

// The stock rows listed for counting, from one read: the grid's rows, what they were listed by, and the figures the
// window shows with them.
struct StocktakeListing {
    StocktakeRows rows;
    QList<qint64> seqs;        // each row's stock row (seq), in the order listed
    QList<StocktakeSeen> seen; // each row's count as listed
    StocktakeNames names;      // where the rows' names are kept
    StocktakeCriteria criteria;
    qint64 lastSeq = 0;      // the newest stock row listed: rows written since are no part of the count
    // The newest stocktake stored when the rows were read (its seq; 0 for none): a count ended since stores a newer
    // one, so that a keep looks for rows another clerk's end has marked only when there is one.
    qint64 lastStocktake = 0;
    QString status;          // the status bar's count and sums of the rows listed
    bool inProgress = false; // some listed row's working figures differ from its book
    // The rows that show the book they were counted against where the stock has moved since: the stock's book now
    // (by index into rows).
    QHash<int, stock::Row> moved;
    QString mask; // the amount format the rows are shown in
};

// A count that cannot be kept or ended as it stands: a warehouse or goods it counts is gone. Nothing is written.
class StocktakeRefused : public Failure {
public:
    using Failure::Failure;
};

// The grid's count against the stock rows it lists, so that writes can be whole statements over those rows: every
// row outside `changed` shows its stock row as listed (or, when `started` is a date, as 新盘点 started it from the
// book that day, not kept since). Only a listing is written: each row goes to the stock row it was listed from.
struct StocktakeCount {
    const StocktakeRows* rows = nullptr;
    bool listed = false;                 // the rows are a listing (seqs, seen, criteria and lastSeq hold)
    const QList<qint64>* seqs = nullptr; // of a listing: each row's stock row
    // Of a listing: each stock row's count as this count last saw it; a keep or end refuses a row counted since by
    // another clerk (or whose unit has changed) instead of writing over it.
    const QList<StocktakeSeen>* seen = nullptr;
    StocktakeCriteria criteria;
    qint64 lastSeq = 0;
    qint64 lastStocktake = -1; // of a listing: see StocktakeListing; -1 unknown (a keep looks at every listed row)
    QList<int> changed;        // indexes into rows
    QString started;
};

// Counting the stock against the book: the listing, the in-progress test, the temporary save into the stock's
// working columns, the stored stocktake and its posting into the stock.
class Stocktake {
public:
    // The stock rows (all, or those of the criteria) as grid rows, with the status text and the in-progress test of
    // the rows listed, from one read, written into the memory of `storage`, a listing no longer shown
    // (StocktakeModel::spareListing()). A count is in progress when some listed row's working figures differ from its
    // book figures; a row whose count has been ended only once its stock has left the book that count was counted
    // against.
    static StocktakeListing listing(const QSqlDatabase& db, const StocktakeCriteria& criteria, const QString& mask,
                                    StocktakeListing storage = {});
    static DocumentNumber nextNumber(const QSqlDatabase& db, const QDate& today);

    // Whether a stocktake already holds `number` (another clerk ended one under it).
    static bool numberTaken(const QSqlDatabase& db, const QString& number);

    // The fresh working figures of a row: counted as nothing, date today (no count in progress, 废弃).
    static void resetCount(StocktakeRow& row, const QString& mask, const QString& today);
    // The counted figures copied from the book (新盘点).
    static void startCount(StocktakeRow& row, const QString& mask, const QString& today);
    // A row counted as the book shows no difference (the texts compared as they stand).
    static void zeroUnchanged(StocktakeRow& row, const QString& mask);
    // Counted less book to the figures' own decimals (600.2 - 600 is 0.2).
    static double difference(double counted, double book);
    // Counted amount and differences of a row whose counted quantity and price are both filled; a row whose counted
    // quantity is empty reads as not counted (amount and differences empty); false when one of them is no number
    // (nothing changed then).
    static bool recompute(StocktakeRow& row, const QString& mask);
    static StocktakeTotals totals(const StocktakeRows& rows, const QString& mask);
    static QString totalsText(int rows, const StocktakeTotals& totals);
    // 查询's shorter form: the rows and their book amount.
    static QString bookTotalText(int rows, const StocktakeTotals& totals);
    // A row the count has a figure for: its counted quantity is filled. A row without one (stocked after the last
    // 临时存盘 of a count continued since) keeps its stock and gets no line.
    static bool counted(const StocktakeRow& row);
    // The line after "此次盘点成功！" that names the goods whose stock moved during the count; empty when none did.
    static QString movedNotice(const QStringList& goods);

    // The book a row is counted against from here on: the stock's book now (a row counted again, 新盘点).
    static void setBook(StocktakeRow& row, const stock::Row& book, const QString& mask);

    // 临时存盘 of the grid's count: the non-empty working cells of its counted rows, with the book each was counted
    // against, into their stock rows, in one transaction; a count started by 新盘点 and not kept since in one
    // statement over the rows listed, then the rows changed since one by one. Throws sql::Error, Failure for a working
    // cell that is no number or a count that is no listing, or StocktakeRefused (nothing is written then) when a
    // counted row's stock row, warehouse or goods is gone, or another clerk has counted a row since this count listed
    // or kept it, or its unit has changed since. What the stock rows hold of the rows written with an empty counted
    // figure, as read back in the same transaction.
    static StocktakeKept saveTemporary(const QSqlDatabase& db, const StocktakeCount& count, const QString& mask,
                                       const Progress& progress = {});

    enum class EndStatus { Ended, NumberTaken };
    struct EndResult {
        EndStatus status = EndStatus::Ended;
        bool posted = false;
        QString postError;      // why the posting asked for failed; the stocktake is ended all the same
        QStringList moved;      // posted: the goods of the counted rows whose stock moved since they were listed
        StocktakeTotals totals; // the stored header's totals
    };
    // 结束盘点 of the grid's count once the user has answered whether to post, in one transaction that re-checks the
    // number first, so that a crash leaves it either not ended or ended and posted as chosen. The stored stocktake
    // holds one line per counted row with a warehouse and a code, and the header with the sums of those lines. The
    // posting moves a counted row whose stock is still as listed to its counted figures, and one that moved since by
    // its line's difference against the book as listed, in quantity and in amount (its goods named in `moved`); a
    // row never counted keeps its stock; every row's working figures then read as its book. A posting that fails is
    // undone alone and the ended stocktake kept. Not posted, the count is ended all the same: the working figures
    // stay as last kept and no longer read as a count in progress.
    //
    // One way of writing, two speeds: the rows changed since the last 临时存盘 come from the grid, the others from
    // their stock rows, which hold what the grid shows of them, in whole statements over the rows listed; when the
    // listed rows are no longer where the listing found them, every row is written from the grid one by one, by the
    // stock row it was listed from. A row another clerk has counted since this count listed or kept it, or whose unit
    // has changed since, refuses the end (StocktakeRefused naming its goods), as a counted row whose goods, warehouse
    // or stock row is gone does. Throws sql::Error when the stocktake cannot be stored.
    static EndResult endAndPost(const QSqlDatabase& db, const StocktakeHeader& header, const StocktakeCount& count,
                                const QString& mask, bool post, const Progress& progress = {});

    struct Loaded {
        QString status;
        QString book, counted, difference; // the sums as plain numbers
        StocktakeRows rows;
    };
    // An ended stocktake for viewing.
    static Loaded load(const QSqlDatabase& db, const QString& number);
};

} // namespace documents
