#pragma once
#include "documentkind.h"
#include "postingdata.h"

#include "common/stocksteps.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sql {
class Statement;
}

// The parts of posting and saving in which SQLite and PostgreSQL differ (array binds, round trips, statement texts),
// behind one interface with one implementation per engine: stockstoresqlite.cpp and stockstorepostgres.cpp, chosen
// once from the connection. Posting and saving read as one sequence of steps above it: the rows, in-prices and queued
// documents a posting will use are asked for together, and each store reads them its own fastest way.
namespace documents {

// The first row of a key and goods, with its key column.
struct FoundRow {
    qint64 seq = 0;
    stock::Row row;
};

// A stock or lent-goods row a posting holds: read once, changed in memory, written once when the posting ends.
struct HeldRow {
    StockTable table;
    bool inTable = false; // read from the table (else new, or not there at all)
    qint64 seq = 0;
    stock::Row row;
    bool changed = false;
    bool named = false; // a new row's names are set
    QString key, code;  // as first asked
    QVariant jm, xh, gg, dw;
};

// A queued document of a chunk as read: whether it is still to be posted, and its lines.
struct Queued {
    bool pending = false;
    QList<PostingLine> lines;
};

class StockStore {
public:
    // The store of the connection's engine.
    static std::unique_ptr<StockStore> of(const QSqlDatabase& db);
    virtual ~StockStore() = default;

    // The most documents of a batch read together: where a statement costs a round trip, many, each read costing a
    // few whatever their count; where it costs none, few enough that what they read is still in the processor's
    // cache when they are posted.
    virtual qsizetype mostPerSlice() const = 0;
    // Whether two names are one as the database compares texts.
    virtual bool sameName(const QString& a, const QString& b) const = 0;

    // The first row of a key and goods.
    virtual std::optional<FoundRow> readRow(StockTable table, const QString& key, const QString& code) = 0;
    // The first rows of many keys and goods, in their order.
    virtual std::vector<std::optional<FoundRow>> readRows(StockTable table, const QStringList& keys,
                                                          const QStringList& codes) = 0;
    // The in-prices (rbdj) of many codes into `prices`, 0 where unknown.
    virtual void readPrices(const QStringList& codes, QHash<QString, double>& prices) = 0;
    // Writes every changed row.
    virtual void writeRows(const std::vector<HeldRow>& held) = 0;

    // The queue rows and lines of work[from, end), a number of the list at most once.
    virtual std::vector<Queued> readQueued(const QList<QueueEntry>& work, qsizetype from, qsizetype end,
                                           bool checkStock, bool batchOnly) = 0;
    // Marks the documents posted (see StockPosting::markPosted).
    virtual void markAllPosted(const QList<QueueEntry>& posted) = 0;

    // The lines of a saved document, in the state they are to stay.
    virtual void writeLines(const DocumentKind& kind, const Draft& d, const QString& mask, const QString& state) = 0;
};

std::unique_ptr<StockStore> sqliteStockStore(const QSqlDatabase& db);
std::unique_ptr<StockStore> postgresStockStore(const QSqlDatabase& db);

// The statement texts and values that posting, saving and both stores share.
namespace store {

extern const QString stockTable, lentTable, queueTable, openState, postedState;

// The statements of one table of rows (stock or lent goods), made once.
struct RowTexts {
    QString table, keyColumn, read, update, insert;
};
const RowTexts& textsOf(StockTable t);

// The statements of one kind of document, made once.
struct KindTexts {
    QString lines;      // its stored lines for posting, in the order written
    QString markHeader; // shbz of the header
    QString markLines;  // shbz of the lines (where they carry one)
    QString audited;    // whether the header is "已审核"
    QString summary;    // the header's zy
    // The columns of the lines `l` as a batch posts them (warehouse, target, partner, code, quantity, amount), [1]
    // with the names a new stock row takes (jm, xh, gg, dw); and the column that orders them. The partner only where
    // the kind moves lent goods: no other step reads it.
    std::array<QString, 2> postColumns;
    QString lineOrder;
};
const KindTexts& textsOf(const DocumentKind& kind);

// The first row of a key and goods, by the connection's cached statement.
std::optional<FoundRow> readFirst(const QSqlDatabase& db, StockTable table, const QString& key, const QString& code);

// The marks of posted documents, table by table: `mark(table, which)` for the queue and then each kind's headers and
// lines (where they carry a state), `which` the indexes into `posted` whose rows of `table` are marked.
void eachMark(const QList<QueueEntry>& posted,
              const std::function<void(const QString& table, const std::vector<qsizetype>& which)>& mark);

// Whether a posting of `kind` may write a stock or lent-goods row that is not there yet, which takes the names of
// its line. A checked issue posts only onto rows that exist (else it is refused).
bool namesWanted(const DocumentKind& kind, bool checkStock);

// The statements of one kind's save, made once: the columns of a line and of a header in the order their values
// are added.
struct SaveTexts {
    QString lineTable;
    QString lineColumns;
    int lineColumnCount = 0;
    QString insertLine;
    QString insertHeader;
    QString exists;
};
const SaveTexts& saveTextsOf(const DocumentKind& kind);

// An amount as the kind stores it.
double stored(const DocumentKind& kind, double amount, const QString& mask);
// A value the window filled, or NULL: the columns of an empty field stay NULL.
void addFilled(sql::Statement& s, const QString& text);
void addFilled(sql::Statement& s, const QVariant& value);
// The values every line takes from its document, after the line's own: date … type, in SaveTexts' column order.
void addDocumentValues(sql::Statement& s, const DocumentKind& kind, const Draft& d, const QString& state);
// One line's values in the order of SaveTexts' line columns.
void addLine(sql::Statement& s, const DocumentKind& kind, const Draft& d, const DraftLine& l, const QString& mask,
             const QString& state);

} // namespace store

} // namespace documents
