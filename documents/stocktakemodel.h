#pragma once
#include "stocktake.h"

#include <QAbstractTableModel>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace documents {

// The count grid's rows: compact rows whose figures stay numbers until a cell is shown, the counted columns
// editable and the three summed amount columns kept as running totals, so that typing costs the same on any number
// of rows.
class StocktakeModel : public QAbstractTableModel {
public:
    explicit StocktakeModel(QObject* parent = nullptr);

    void setRows(StocktakeRows rows);
    // The rows of a listing, which the count's writes may then take as whole statements over its stock rows.
    void setListing(StocktakeListing listing);
    const StocktakeRows& rows() const { return m_rows; }
    // The memory of the listing shown before the present one, empty, for the next listing to write into: listing
    // again then writes pages already mapped instead of tens of megabytes of fresh ones.
    StocktakeListing spareListing() { return std::exchange(m_spare, {}); }
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // The cells `columns` of row `row` as they stand in `from`.
    void setCells(int row, const StocktakeRow& from, std::initializer_list<int> columns);
    // Row `row` counted again: when it shows the book it was counted against and the stock has moved since, it is
    // counted against the book now from here on. Whether it was.
    bool rebook(int row);
    // Whether row `row` shows the book it was counted against, which the stock has left since.
    bool movedSinceCounted(int row) const { return m_moved.contains(row); }
    // Changes every row at once (new count, discard ...).
    void changeAll(const std::function<void(StocktakeRow&)>& change);
    // A new count on every row, none counted yet (Stocktake::resetCount), as changeAll() would make it.
    void resetCount(const QString& mask, const QString& today);
    // Every row counted as its book shows no difference (Stocktake::zeroUnchanged) and, when `today` is given, dated
    // today, as changeAll() would make it.
    void zeroUnchanged(const QString& mask, const QString& today = {});
    // 新盘点: every row's count started from its book (Stocktake::startCount). On a listing the rows are then
    // known to hold their book as started, so that keeping them is one statement.
    void startCount(const QString& mask, const QString& today);
    // The rows changed since they were listed, started or last saved, in row order; clearChanged() after a save,
    // which also takes what the save wrote as what the count last saw of its stock rows.
    QList<int> changedRows() const;
    // `kept`: what the save read back of the rows it wrote with an empty counted figure (Stocktake::saveTemporary).
    void clearChanged(const StocktakeKept& kept = {});
    // Of a listing: what it lists (all rows, or those of 查询).
    const StocktakeCriteria& criteria() const { return m_criteria; }
    // The count as the writes take it: rows, listing, changed rows and a count started and not kept since.
    StocktakeCount count() const;
    // The three totals in the amount format from the running sums.
    StocktakeTotals totals(const QString& mask) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Asked before a typed counted figure is stored (setData); false keeps the cell as it is.
    std::function<bool(int row, int column, const QString& text)> acceptTyped;

    static const QStringList& titles();
    static QList<int> widths();

private:
    void recount() const;
    // Row `row` out of the totals (-1) before a change to a cell they read, back in (+1) after it.
    void account(const StocktakeRow& row, int sign);
    // Whether a change to `column` changes what a row adds to the totals: an amount summed, or the counted quantity
    // that makes the row one counted.
    static bool summed(int column);
    void changed(int row, int column);
    // Every row that shows the book it was counted against takes the book now (a count started anew or dropped).
    void takeBookNow(const QString& mask);

    StocktakeRows m_rows;
    StocktakeListing m_spare;    // see spareListing()
    StocktakeNames m_names;      // of a listing: where its rows' names are kept
    std::vector<char> m_changed; // a byte per row: the changed ones are found a block of memory at a time
    bool m_listed = false;
    StocktakeCriteria m_criteria;
    QList<qint64> m_seqs;        // of a listing: each row's stock row
    QList<StocktakeSeen> m_seen; // of a listing: each stock row's count as last listed or kept
    qint64 m_lastSeq = 0;
    qint64 m_lastStocktake = -1;
    QHash<int, stock::Row> m_moved;       // rows showing the book they were counted against: the book now
    QString m_mask;                       // of a listing: the amount format its rows are shown in
    QString m_started;                    // the day 新盘点 started every row from its book, until the rows are kept
    mutable StocktakeSums m_sums;         // the running totals
    mutable bool m_summed = true;         // false until the rows set are summed
};

} // namespace documents
