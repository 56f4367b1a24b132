#pragma once
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// A statement for a dataset of the data module, with its values.
struct Statement {
    QString text;
    QVariantList values;
};

// One mode of the goods picker, by the caption the opener gives the goods list.
struct GoodsPick {
    // Where the price written into a document line comes from.
    enum class Price {
        None,
        InPrice,         // rbdj when it has a value, else the cell keeps its text
        OutPrice,        // dj when it has a value, else the cell keeps its text
        StockOrOutPrice, // pjdj of the warehouse's stock row; else as OutPrice
        StockOrInPrice,  // pjdj of the warehouse's stock row; else rbdj, empty when it has no value
    };
    QString caption;
    QStringList callers;                   // enabled by the pick; document modes write the first one's line
    bool line = false;                     // writes the current line of the caller's grid StringGrid1
    QList<QPair<QString, QString>> fields; // query modes: control of every caller := column of the goods
    Price price = Price::None;
    QString warehouseControl; // caller's control naming the warehouse of the stock-row price
    QStringList handlers;     // caller's handlers run after the write, in order
};

// One value a pick writes: a cell of the caller's line (column >= 0) or a named control.
struct PickWrite {
    int column = -1;
    QString control;
    QString text;
    bool operator==(const PickWrite&) const = default;
};

// One stock row of the stock panel, the values as stored.
struct StockPanelRow {
    QString ckmc, sl, pjdj;
    bool operator==(const StockPanelRow&) const = default;
};

// The goods list's business rules: filter and sort statements for ADOhp, delete, the stock panel and the picker
// hand-over.
class GoodsListService {
public:
    explicit GoodsListService(const QSqlDatabase& db) : m_db(db) {}

    // The sort list's captions in order, and the column of one; an unknown caption sorts by the first.
    static QStringList sortCaptions();
    static QString sortColumn(const QString& caption);

    // A click on a category node; with sub-category summing the category's level in 货品类别表 widens it (root
    // or an unknown name: every goods).
    Statement categoryFilter(const QString& category, bool summing, const QString& sortCaption, bool descending) const;
    // A click on a location node: the location reference (ckmc-hwmc) of the location shown as `bs`.
    std::optional<QString> locationReference(const QString& bs) const;
    static Statement locationFilter(const QString& reference, const QString& sortCaption, bool descending);
    // A click on 升序/降序: the filter text by the category (categoryMode) or the location, or every goods.
    static Statement directionFilter(const QString& filter, bool categoryMode, const QString& sortCaption,
                                     bool descending);
    static Statement refresh(); // every goods by code

    // Deletes the goods (and, withStock, its stock rows) in one transaction; throws sql::Error and changes
    // nothing when any step fails.
    void remove(const QString& code, bool withStock) const;

    static constexpr int StockPanelRows = 149;
    QList<StockPanelRow> stockRows(const QString& code) const;
    // The sum of the goods' stock quantities; empty when it has no stock row.
    QString stockTotal(const QString& code) const;

    static const QList<GoodsPick>& picks();
    static const GoodsPick* pick(const QString& caption);
    // Document lines: columns 0 jm, 1 bm, 2 xh, 3 gg, 4 dw, 6 price (absent when the cell keeps its text),
    // 8 cshw. Query modes: the pick's fields. `warehouse` is the caller's warehouse for the stock-row price.
    // Prices are written as the stored number's plain text; the caller formats them where it formats (Enter, totals).
    QList<PickWrite> pickWrites(const GoodsPick& pick, const QSqlRecord& goods, const QString& warehouse) const;

private:
    QSqlDatabase m_db;
};
