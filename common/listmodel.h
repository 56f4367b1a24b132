#pragma once
#include "listcells.h"
#include "listreader.h"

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

// The rows a list window shows, read-only: the model shows the cells (ListCells) a reader (ListReader) lists, fetches
// and checks, read through the connection's prepared statements (prepared once per connection and text, so that
// running a list again prepares nothing), no read left open while the list is shown. A list a query describes
// (sql::List) is what was listed: its count and sums as listed (totals()), its rows of one moment, and a batch that
// finds its rows changed or gone says so (changed()). A cell reads as the QSQLITE / QPSQL query would give it (an
// INTEGER a qlonglong, a REAL a double, a text a QString, NULL a null QVariant), in the display and edit roles. The
// horizontal headers are the field names, until setHeaderData gives a column a title.
namespace sql {

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read at once by a list fetched as its grid scrolls, and by each further fetch.
    static constexpr int kBatch = ListReader::kBatch;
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
    // and its totals agree; a list whose rows changed since says so, whatever its length. Throws Error (the list then
    // ends where it was, with lastError()).
    void readToEnd();
    // The rows of the list read so far, its rows read again included (keys not counted).
    qint64 rowsRead() const { return m_reader.rowsRead(); }
    // The count and sums as listed.
    const ListTotals& totals() const { return m_reader.totals(); }
    // Whether a batch found rows listed changed out of the list, changed in a summed column or gone since.
    bool changed() const { return m_reader.changed(); }
    // No rows, no columns, no titles.
    void clear();

    // The fields (names and kinds), without values.
    QSqlRecord record() const { return m_cells.fields(); }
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
    // The next batch fetched as the grid asks; a failure ends the list and is told.
    void fetchBatch();
    // The next step of the check of the rows held, `showing` rows shown with it; a failure ends the list and is told.
    void checkStep(int showing = 0);
    void failed(const Error& e);
    // Goes on with a check under way once the events waiting are handled.
    void checkLater();
    // Drops the rows held and what was listed; their room is given back when it is large, unless `keepRoom` (rows
    // are read again).
    void dropRows(bool keepRoom = false);

    ListCells m_cells;
    ListReader m_reader;                       // lists, fetches and checks the rows into m_cells
    int m_rows = 0;                            // the rows shown; fewer than held while a whole read is shown by batch
    QHash<int, QHash<int, QVariant>> m_titles; // by column, by role
    QString m_error;
    bool m_checkQueued = false;
};

// A list's status line once a later batch found the rows listed changed since, and once one could not be read.
QString listChangedText();
QString listCutText();

// One row of a table model whose fields a ListModel's record() names, or, for any other model, whose horizontal
// headers name its fields (a QSqlQueryModel): the fields with that row's values; row -1 gives the fields only.
QSqlRecord recordOf(const QAbstractItemModel& model, int row = -1);
// Reads the rest of a list fetched as its grid scrolls (a ListModel's in one short read). Throws Error.
void fetchAll(QAbstractItemModel& model);
// The note a printout of a model's rows carries under them (read after fetchAll): the list's changed text once a
// read found the rows listed changed or gone since, as its status line says; empty for a list that has not changed
// and for any other model.
QString printNote(const QAbstractItemModel& model);

} // namespace sql
