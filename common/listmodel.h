#pragma once
#include "statements.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <string>
#include <vector>

// The rows a list window shows, read-only, read through the connection's prepared statement (prepared once per
// connection and text, so that running a list again prepares nothing). No read stays open while the list is shown:
// under the rollback journal an open read holds the file's shared lock and every other program's save waits on it.
// A list fetched as its grid scrolls reads the keys of its rows once, in its order, and then each batch of rows by
// its keys in a short read of its own; its rows are those it listed, with their values as each batch finds them (a
// row deleted meanwhile is left out). The rows are kept as the engine gives them:
// on a SQLite file a number as its number and a text as its UTF-8 bytes in one buffer, a value is made only for the
// cell asked for; on a server as the driver's values. A cell reads as the QSQLITE / QPSQL query would give it (an
// INTEGER a qlonglong, a REAL a double, a text a QString, NULL a null QVariant), in the display and edit roles.
// The horizontal headers are the field names, until setHeaderData gives a column a title.
namespace sql {

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read at once by a list fetched as its grid scrolls, and by each further fetch.
    static constexpr int kBatch = 256;

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // Runs `statement` with its values and holds every row; with `lazy` the first batch, the rest as fetchMore()
    // asks for it. A lazy list of the shape "SELECT <columns> FROM <table> [WHERE ...] [ORDER BY ...]" (the columns
    // named, or *) reads its keys (on SQLite the rowid, on a server the numbering column of a table the schema
    // knows) and then its batches by key; any other statement is read whole at once and shown a batch at a time.
    // Under a sql::Snapshot the keys are read with the reads around them (a status line's count and sums). Titles
    // set by setHeaderData stay. Throws Error: a statement that cannot run leaves the rows held as they were, one
    // that fails while its rows are read leaves none.
    void open(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {}, bool lazy = false);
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
    // A list read by the keys of its rows: the statement of a batch and the keys listed, in the list's order.
    struct Keyed {
        QString connection; // the connection's name: the list holds no copy of it
        QString batch;      // "SELECT key, <columns> FROM <table> WHERE key IN (?, ...)", kBatch places
        std::vector<qint64> keys;
        size_t next = 0; // the first key not read yet
    };
    // Reads every row of a statement read whole.
    void readWhole(Cursor& read);
    // Reads the rows of the next batch of keys, in the order listed.
    void readBatch();
    void takeFields(const QSqlRecord& columns, int skipped);
    // Appends the row's cells from column `first` on, `columns` of them (the rest NULL): a row read by key has its
    // key first.
    void append(std::vector<Cell>& to, const Row& row, int first, int columns);
    // Drops the rows held; their room is given back when it is large, unless `keepRoom` (rows are read again).
    void dropRows(bool keepRoom = false);
    // Gives back room far larger than the rows held need.
    void fitRoom();

    QSqlRecord m_fields;
    int m_columns = 0;
    int m_rows = 0;                            // the rows shown
    int m_held = 0;                            // the rows read; more than shown while a whole read is shown by batch
    std::vector<Cell> m_cells;                 // row by row
    std::string m_bytes;                       // the texts' UTF-8 and the blobs, one after another
    QList<QVariant> m_others;                  // a server's values
    QHash<int, QHash<int, QVariant>> m_titles; // by column, by role
    std::optional<Keyed> m_keyed;              // while keys are left to read
    QString m_error;
};

// One row of a table model whose fields a ListModel's record() names, or, for any other model, whose horizontal
// headers name its fields (a QSqlQueryModel): the fields with that row's values; row -1 gives the fields only.
QSqlRecord recordOf(const QAbstractItemModel& model, int row = -1);
// Reads the rest of a list fetched as its grid scrolls.
void fetchAll(QAbstractItemModel& model);

} // namespace sql
