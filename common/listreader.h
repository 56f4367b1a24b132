#pragma once
#include "exactsum.h"
#include "listcells.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sql {

// The longest list read whole as it is listed, unless it says otherwise.
inline constexpr int kListReadWhole = 5000;

// A list as a query describes it: the table whose rows it shows (one row each), what it reads them from, its
// columns, its condition with the condition's values, its order and the columns it sums. Names and pieces are the
// query's own, never a user's text; the user's values are in `values`.
struct List {
    QString table;       // the table whose rows are listed, by its name
    QString from;        // where the rows are read from when more than the table (a join naming it); empty: the table
    QString columns;     // the columns shown, as the statement names them; empty: every column
    QString where;       // the condition without WHERE; empty: every row
    QVariantList values; // the condition's values, in order
    QString order;       // the order without ORDER BY; rows in equal places keep the table's order
    QStringList sums;    // columns summed with the count
    // The longest list read whole as it is listed; a longer one shows its first batch, the rest as asked.
    int wholeUpTo = kListReadWhole;
};

// A list's count and the exact sums of its summed columns, as listed; a sum of no value has nothing added (any()).
struct ListTotals {
    qint64 count = 0;
    std::vector<num::ExactSum> sums;
};

// Lists, fetches and checks the rows of a list into the cells a model shows, with no read left open between its
// steps: under the rollback journal an open read holds the file's shared lock and every other program's save waits on
// it. A list (List) is what was listed: one read gives the keys of its rows in its order, their count and the sums of
// its summed columns, and in the same moment its first batch of rows by their keys; a long list then reads each
// further batch by its keys in a short read of its own, under the list's own condition, so a row changed out of the
// list or deleted since is not held, a row added since is never among them, and a batch that finds its rows changed or
// gone says so (changed()). The rows held are of one moment, whatever the list's length: where anything the list
// reads was committed since they were read, they are read again, a batch a read spread over the fetches (no fetch
// reads more than a batch of rows, its check included), and one that differs in any cell makes the list changed, at
// the latest once its end is shown or it is read to its end.
class ListReader {
public:
    // Rows read at once by a list fetched as its grid scrolls, and by each further fetch.
    static constexpr int kBatch = 256;

    // A list being opened: its keys, count and sums read, its rows not yet, in a moment that lasts until end().
    struct Opening;
    struct OpeningGone {
        void operator()(Opening* opening) const;
    };
    using Listing = std::unique_ptr<Opening, OpeningGone>;

    // Reads into `cells`; `changed` is told the first time a listing is found changed since.
    ListReader(ListCells& cells, std::function<void()> changed);
    ~ListReader();

    // Reads `list`'s keys, count and sums in one read, the rows held left as they are. Throws Error.
    Listing list(const QSqlDatabase& db, const List& list);
    // Reads the listing's rows into the cells, dropped by the caller since list(): every row of a list of up to
    // List::wholeUpTo rows, the first batch of a longer one, all of the keys' moment. The rows listed the cells' room
    // is fitted to: none for a list read whole. Throws Error; the caller then drops what was read.
    qint64 readFirst(Opening& opening);
    // Ends the listing's moment, once its rows are shown.
    static void end(Opening& opening);
    // Reads every row of a statement read whole, into cells dropped by the caller.
    void readWhole(Cursor& read);

    // Whether keys are left to read.
    bool reading() const { return m_keyed && (m_keyed->next < m_keyed->keys.size() || !m_keyed->keysText.isEmpty()); }
    // Whether the rows held are still to be read again (a check begun), or to be looked at once their end is shown.
    bool checking() const;
    // Whether a check of the rows held is under way.
    bool checkUnderWay() const { return m_keyed && m_keyed->checkAt < m_keyed->checkEnd; }
    // Reads the next batch as the grid asks, with what is due of the check where the batch leaves room: the fetch
    // reads at most a batch of rows. Throws Error.
    void readNext();
    // The next step of the check while no rows are left to read: the look at the end of the list, or the next batch
    // of rows held read again. `showing` rows are shown with it (a list read whole shown a batch at a time). Throws
    // Error.
    void checkNext(int showing = 0);
    // Reads every row not read yet, all in one short read with the rows read before checked once, whatever the
    // list's length and however far it was read: a printout's rows and its totals agree, and a list whose rows
    // changed since says so before it is printed. Throws Error.
    void readToEnd();
    // Reads no more: what is held stays as it is.
    void stop() { m_keyed.reset(); }
    // The rows of the list read so far (the rows shown and those read again), keys not counted.
    qint64 rowsRead() const { return m_rowsRead; }
    // Forgets the listing; the keys' room is kept for the next with `keepRoom`.
    void drop(bool keepRoom);

    // The count and sums as listed.
    const ListTotals& totals() const { return m_totals; }
    // Whether a batch found rows listed changed out of the list, changed in a summed column or gone since.
    bool changed() const { return m_changed; }

private:
    // A list read by the keys of its rows: the statement of a batch, the keys listed in the list's order and, per
    // batch of keys, the sums of the summed columns as listed.
    struct Keyed {
        QString connection;  // the connection's name: the list holds no copy of it
        QString batch;       // "SELECT key, <sums>, <columns> FROM ... WHERE key IN (?, ...) AND (<condition>)"
                             // (on a server "key = ANY(?::bigint[])")
        QString byKey;       // the same without the condition, for rows read in the moment the keys were; empty: none
        QString range;       // "... WHERE key BETWEEN ? AND ? AND (<condition>)", for keys close together in order
        QString rangeByKey;  // the same without the condition, where byKey is
        QVariantList values; // the condition's
        int checked = 0;     // the summed columns the batch reads first, after the key
        std::vector<qint64> keys;
        std::vector<double> sums; // per batch, per summed column
        size_t next = 0;          // the first key not read yet
        QString mark;             // the change mark of the moment the rows held are of
        QStringList watched;      // the tables whose commits the set counts, all the list reads; empty: none
        QString lastWhole;        // the file's mark when `lastMark` was read (free to read: it tells when to)
        QString lastMark;         // the mark read last
        size_t spare = 0;         // rows the list may still read again before its end: an eighth of those listed
        size_t lookAt = 0;        // the rows held once the list next looks whether it is still of its moment
        bool owed = false;        // something was committed since the rows held were of one moment
        QString keysText;         // a sorted list's keys in its order, while they are still to be read
        qint64 listed = 0;        // the count listed
        quint64 keyHash = 0;      // the keys listed, in no order
        bool keysArray = false;   // a server's batch takes its keys as one array ("key = ANY(?::bigint[])")

        // The check of the rows held, and what a sorted list's keys are read against.
        std::vector<qint64> listedKeys; // a sorted list's keys as counted, in no order, while its keys are to be read
        size_t checkAt = 0;             // the next row held a check reads again
        size_t checkEnd = 0; // the rows held when the check began: a check is under way while checkAt is short
        QString checkMark;   // the change mark when the check began
        QString touch;       // a read of one row of the list's table
        bool endLook = true; // the look whether the rows held are still of their moment, owed at the list's end
    };
    class Sums;

    // Counts and sums a sorted list in one read of its rows as they lie, keeping the first screen's keys where it is
    // ordered by one column of the table's own; a short list's keys are then read in its order.
    void countSorted(Opening& o);
    // Begins the read of a list read whole, in the keys' moment: a statement that cannot run leaves the rows held.
    static void beginWhole(Opening& o);
    // The statements a long list's batches are read by.
    static void prepareBatches(Opening& o);
    // Reads a list read whole: a short list's rows each in its key's place, a table without keys as it comes.
    void readWholeListed(Opening& o);
    // Reads a long list's first screen and takes its change mark.
    void readFirstKeyed(Opening& o);
    // Reads the keys `text` lists, in its order, with the sums of each batch of keys (and the list's, to `totals`);
    // with `listed` (sorted) only the keys among them. Whether a key not among them came.
    static bool readKeys(const QSqlDatabase& db, const QString& text, const QVariantList& values, int summed, Keyed& k,
                         Sums* totals, const std::vector<qint64>* listed = nullptr);
    // Reads a sorted list's first screen, its keys with it: by a bounded sort in `text`, or, with `keys`, the rows of
    // those keys put in their order.
    void readFirstPage(const QString& text, const std::vector<qint64>& keys = {});
    // Reads a sorted list's keys in its order once its first screen is shown: keys other than those listed, or
    // another first screen, make the list changed.
    void readLaterKeys();
    // Reads the rows of the next batch of keys, in the order listed. With `asListed` (in the read that listed the
    // keys) a row is read by its key alone where the list's rows are a table's.
    void readBatch(bool asListed = false);
    // Whether the next batch's rows, `order` their list order and `checks` their summed columns as read, add up in the
    // list's order to the sums listed.
    bool sumsAsListed(const std::vector<int>& order, const std::vector<double>& checks) const;
    // What is due of the check, reading at most `room` rows. Where something the list reads was committed since the
    // rows held were of one moment, they are read again each time the rows held have doubled, while those read again
    // stay within an eighth of the rows listed, and once at the end: a whole scroll reads its rows again at most once
    // and an eighth, however busy the set. The check goes a batch at a time, each its own read.
    void checkDue(size_t room);
    // Reads the next rows of the check under way, at most `room` of them and a batch.
    void checkSome(size_t room);
    // Reads the file where its change mark is the one of its last read: the mark then tells what was committed.
    static void touch(const Keyed& k);
    // The change mark now, read after the reads it vouches for: of the list's tables where the set counts their
    // commits, else of the whole database.
    static QString markNow(Keyed& k);
    // Names the list's connection, and the tables whose commits it watches where the set counts them.
    static void watch(const QSqlDatabase& db, const List& list, Keyed& k);
    // Reads every row held again, by its key under the list's condition, a batch a read (each its own unless the
    // caller has one): a row changed or gone makes the list changed. All as held within one moment moves the mark.
    void checkHeld();
    // Begins a check of the rows held, the mark now `mark`; false where the rows held are no longer the keys read.
    bool beginCheck(const QString& mark);
    // Whether the held rows from `from` on, `n` of them, read now as they were read.
    bool heldAsNow(size_t from, size_t n);
    // The statement that reads the rows of the `n` keys from `from` on (by key alone: without the condition), and
    // its values; each key's place among them by key.
    struct BatchRead {
        const QString& text;
        QVariantList values;
    };
    BatchRead batchRead(size_t from, size_t n, std::vector<std::pair<qint64, int>>& places,
                        bool byKeyAlone = false) const;
    // Room for `rows` more rows, grown no further than the rows listed take.
    void makeRoom(size_t rows);
    // Makes the list changed, told once per listing.
    void sayChanged();

    ListCells& m_cells;
    std::function<void()> m_told;
    std::optional<Keyed> m_keyed;    // while keys are left to read
    std::vector<qint64> m_spareKeys; // room for the next listing's keys
    ListTotals m_totals;
    bool m_changed = false;
    qint64 m_rowsRead = 0;
};

} // namespace sql
