#pragma once
#include "exactsum.h"
#include "statements.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <string>
#include <vector>

// The rows a list window shows, read-only, read through the connection's prepared statement (prepared once per
// connection and text, so that running a list again prepares nothing). No read stays open while the list is shown:
// under the rollback journal an open read holds the file's shared lock and every other program's save waits on it.
// A list a query describes (sql::List) is what was listed: one read gives the keys of its rows in its order, their
// count and the sums of its summed columns, and in the same read its first batch of rows by their keys; a long list
// then reads each further batch by its keys in a short read of its own, under the list's own condition, so a row
// changed out of the list or deleted since is not shown, and a batch that finds its rows changed or gone says so
// (changed()). The rows shown are of one moment: where anything the list reads was committed since they were read, they
// are read again, a batch a read, and one that differs in any cell makes the list changed. The rows are kept as the
// engine gives them: on a SQLite file a number as its number and a text as its UTF-8 bytes in one buffer, a value is
// made only for the cell asked for; on a server as the driver's values. A cell reads as the QSQLITE / QPSQL query would
// give it (an INTEGER a qlonglong, a REAL a double, a text a QString, NULL a null QVariant), in the display and edit
// roles. The horizontal headers are the field names, until setHeaderData gives a column a title.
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

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read at once by a list fetched as its grid scrolls, and by each further fetch.
    static constexpr int kBatch = 256;
    // The longest list read whole as it is listed unless it says otherwise.
    static constexpr int kWhole = kListReadWhole;

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // Runs `statement` with its values and holds every row; with `lazy` they are shown a batch at a time as
    // fetchMore() asks. Titles set by setHeaderData stay. Throws Error: a statement that cannot run leaves the rows
    // held as they were, one that fails while its rows are read leaves none.
    void open(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {}, bool lazy = false);
    // Lists `list`: its keys, count and sums in one read, then its rows (every one of a list of up to
    // List::wholeUpTo rows, the first batch of a longer one), all of one moment. A table without a key column is read
    // whole. Throws Error as open() does.
    ListTotals open(const QSqlDatabase& db, const List& list);
    // Reads every row not read yet, all in one short read with the rows read before checked once: a printout's rows
    // and its totals agree. Throws Error
    // (the list then ends where it was, with lastError()).
    void readToEnd();
    // The count and sums as listed.
    const ListTotals& totals() const { return m_totals; }
    // Whether a batch found rows listed changed out of the list, changed in a summed column or gone since.
    bool changed() const { return m_changed; }
    // No rows, no columns, no titles.
    void clear();

    // The fields (names and kinds), without values.
    QSqlRecord record() const { return m_fields; }
    // One row with its fields by name; an empty record outside the rows held.
    QSqlRecord record(int row) const;
    // The column of a field (as QSqlRecord::indexOf finds it); -1 where there is none.
    int fieldIndex(const QString& name) const;
    QVariant value(int row, int column) const;
    // The failure that ended a read fetched as the grid scrolled; null when none.
    QString lastError() const { return m_error; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

signals:
    // A batch found the rows listed changed since (once per listing).
    void changedSinceListed();
    // A batch fetched as the grid scrolled could not be read: the list ends there; the text as a clerk reads it.
    void readFailed(const QString& text);

private:
    struct Cell {
        enum Kind : quint8 { Null, Integer, Real, Text, Blob, Other };
        Kind kind = Null;
        quint32 size = 0; // a text's or blob's bytes
        union {
            qint64 integer = 0;
            double real;
            quint64 offset; // into m_bytes (Text, Blob) or m_others (Other)
        };
    };
    // A list read by the keys of its rows: the statement of a batch, the keys listed in the list's order and, per
    // batch of keys, the sums of the summed columns as listed.
    struct Keyed {
        QString connection;  // the connection's name: the list holds no copy of it
        QString batch;       // "SELECT key, <sums>, <columns> FROM ... WHERE key IN (?, ...) AND (<condition>)"
        QString byKey;       // the same without the condition, for rows read in the moment the keys were; empty: none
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
    };
    class Sums;
    // Reads the keys `text` lists, in its order, with the sums of each batch of keys (and the list's, to `totals`).
    static void readKeys(const QSqlDatabase& db, const QString& text, const QVariantList& values, int summed, Keyed& k,
                         Sums* totals);
    // Reads a sorted list's first screen, its keys with it: by a bounded sort in `text`, or, with `keys`, the rows of
    // those keys put in their order.
    void readFirstPage(const QString& text, const std::vector<qint64>& keys = {});
    // Reads a sorted list's keys in its order once its first screen is shown: keys other than those listed, or
    // another first screen, make the list changed.
    void readLaterKeys();
    // Reads every row of a statement read whole.
    void readWhole(Cursor& read);
    // The next batch fetched as the grid asks; a failure ends the list and is told.
    void fetchBatch();
    // Reads the rows of the next batch of keys, in the order listed. With `asListed` (in the read that listed the
    // keys) a row is read by its key alone where the list's rows are a table's.
    void readBatch(bool asListed = false);
    // Reads the next batch as the grid asks. Where something the list reads was committed since the rows held were
    // of one moment, they are read again each time the rows held have doubled, while those read again stay within an
    // eighth of the rows listed, and at the end: a whole scroll reads its rows again at most once and an eighth,
    // however busy the set.
    void readChecked();
    // The change mark now, read after the reads it vouches for: of the list's tables where the set counts their
    // commits, else of the whole database.
    static QString markNow(Keyed& k);
    // Names the list's connection, and the tables whose commits it watches where the set counts them.
    static void watch(const QSqlDatabase& db, const List& list, Keyed& k);
    // Reads every row held again, by its key under the list's condition, a batch a read (each its own unless the
    // caller has one): a row changed or gone makes the list changed. All as held within one moment moves the mark.
    void checkHeld();
    // Whether the held rows from `from` on, `n` of them, read now as they were read.
    bool heldAsNow(size_t from, size_t n);
    // Ends the keyed read once every key was read.
    void endWhenRead();
    // The values of the batch statement for the `n` keys from `from` on (without the condition's for one by key
    // alone), and each key's place among them by key.
    QVariantList batchValues(size_t from, size_t n, std::vector<std::pair<qint64, int>>& places,
                             bool byKeyAlone = false) const;
    // Whether held row `at` has the row's cells from column `first` on, `columns` of them (the rest NULL).
    bool sameCells(size_t at, const Row& row, int first, int columns) const;
    // The fields of a read's columns, without the `skipped` first (a key, the sums it checks) and the `trailing` last.
    void takeFields(const QSqlRecord& columns, int skipped, int trailing);
    // Puts the rows held from cell `first` on, read in another order, each in its place; the rows read, in place order.
    std::vector<int> putInOrder(size_t first, const std::vector<int>& placeOf);
    // Appends the row's cells from column `first` on, `columns` of them (the rest NULL): a row read by key has its
    // key first.
    void append(std::vector<Cell>& to, const Row& row, int first, int columns);
    // Drops the rows held; their room is given back when it is large, unless `keepRoom` (rows are read again).
    void dropRows(bool keepRoom = false);
    // Room for `rows` more rows, grown no further than the rows listed take.
    void makeRoom(size_t rows);
    // Gives back room far larger than the rows held need, or, where more are listed than held, the `listed` rows.
    void fitRoom(qint64 listed = 0);

    QSqlRecord m_fields;
    int m_columns = 0;
    int m_rows = 0;                            // the rows shown
    int m_held = 0;                            // the rows read; more than shown while a whole read is shown by batch
    std::vector<Cell> m_cells;                 // row by row
    std::string m_bytes;                       // the texts' UTF-8 and the blobs, one after another
    QList<QVariant> m_others;                  // a server's values
    QHash<int, QHash<int, QVariant>> m_titles; // by column, by role
    std::optional<Keyed> m_keyed;              // while keys are left to read
    std::vector<qint64> m_spareKeys;           // room for the next listing's keys
    ListTotals m_totals;
    bool m_changed = false;
    QString m_error;
};

// A list's status line once a later batch found the rows listed changed since, and once one could not be read.
QString listChangedText();
QString listCutText();

// One row of a table model whose fields a ListModel's record() names, or, for any other model, whose horizontal
// headers name its fields (a QSqlQueryModel): the fields with that row's values; row -1 gives the fields only.
QSqlRecord recordOf(const QAbstractItemModel& model, int row = -1);
// Reads the rest of a list fetched as its grid scrolls (a ListModel's in one short read). Throws Error.
void fetchAll(QAbstractItemModel& model);

} // namespace sql
