/*
 * The count grid's model: it keeps the rows, a changed byte per row and running totals in step
 * with every edit. setListing (by way of setRows) replaces the rows and clears the changed bytes
 * and the started day. Single edits take a row out of the totals, change it and add it back. The
 * whole-grid changes (changeAll, resetCount, zeroUnchanged, startCount) sum again in one pass.
 * count() gives the writes the rows, the changed indexes and the listing state, and clearChanged()
 * after a keep records what the stock rows now hold. Rows in m_moved show their book in red until
 * rebook or takeBookNow gives them the book now.
 */
#include "stocktakemodel.h"

#include "common/number.h"

#include <QColor>
#include <cstring>
#include <numeric>

namespace documents {
namespace {

// The ranges assume the book columns, and the counted columns, are consecutive in pd; an invalid
// colour means the view's own background.
QColor background(int column) {
    if (column >= pd::BookQuantity && column <= pd::BookAmount)
        return QColor(255, 208, 162);
    if (column >= pd::Quantity && column <= pd::Amount)
        return QColor(30, 255, 142);
    if (column == pd::DiffQuantity || column == pd::DiffAmount)
        return QColor(191, 255, 255);
    return {};
}

// Text on the light fixed colours stays black when the grid is disabled, whose own text colour is a light grey.
QVariant foreground(int column) {
    return background(column).isValid() ? QVariant(QColor(Qt::black)) : QVariant();
}

} // namespace

StocktakeModel::StocktakeModel(QObject* parent) : QAbstractTableModel(parent) {}

const QStringList& StocktakeModel::titles() {
    // The order must match the pd column indexes, since headerData looks titles up by section;
    // widths() gives one width per title, 15 in all.
    static const QStringList t{" 仓库名称", " 货品简名",   " 货品编码", "        型    号", "        规    格",
                               " 单位",     " 帐面数量",   " 帐面单价", "   帐面金额",      " 实际数量",
                               " 实际单价", "   实际金额", " 损溢数量", "   损溢金额",      "  盘点日期"};
    return t;
}

QList<int> StocktakeModel::widths() {
    return {80, 90, 70, 90, 90, 40, 70, 70, 85, 70, 70, 85, 70, 85, 90};
}

// The swap leaves the old rows in the local `rows`. The listing state is emptied, so rows set here
// are no listing until setListing fills it again.
void StocktakeModel::setRows(StocktakeRows rows) {
    beginResetModel();
    std::swap(m_rows, rows);
    QList<qint64> seqs = std::exchange(m_seqs, {});
    QList<StocktakeSeen> seen = std::exchange(m_seen, {});
    StocktakeNames names = std::exchange(m_names, {});
    m_changed.assign(m_rows.size(), false);
    m_listed = false;
    m_started.clear();
    m_moved.clear();
    m_summed = false; // summed when first asked: a new count sums the rows as it goes
    endResetModel();
    // The memory of the rows before is kept for the next listing, unless someone else still holds them.
    if (rows.isDetached() && rows.capacity() >= m_spare.rows.capacity()) {
        rows.clear();
        m_spare.rows = std::move(rows);
        m_spare.seqs = std::move(seqs);
        m_spare.seen = std::move(seen);
        m_spare.names = std::move(names);
    }
}

// setRows must run first: it clears the listing fields that are then filled in here, and done the
// other way round it would wipe them.
void StocktakeModel::setListing(StocktakeListing listing) {
    setRows(std::move(listing.rows));
    m_listed = true;
    m_seqs = std::move(listing.seqs);
    m_seen = std::move(listing.seen);
    m_names = std::move(listing.names);
    m_criteria = listing.criteria;
    m_lastSeq = listing.lastSeq;
    m_lastStocktake = listing.lastStocktake;
    m_moved = std::move(listing.moved);
    m_mask = listing.mask;
}

// The book amount is summed, so the row leaves the totals before its book changes and rejoins
// after. Marking it changed makes the next keep write the new book.
bool StocktakeModel::rebook(int row) {
    const auto it = m_moved.constFind(row);
    if (it == m_moved.constEnd())
        return false;
    const stock::Row now = *it;
    m_moved.erase(it);
    StocktakeRow& stored = m_rows[row];
    account(stored, -1);
    Stocktake::setBook(stored, now, m_mask);
    account(stored, +1);
    m_changed[row] = true;
    emit dataChanged(index(row, pd::BookQuantity), index(row, pd::BookAmount));
    return true;
}

// This neither touches the totals nor marks rows changed, so each caller sums again afterwards.
void StocktakeModel::takeBookNow(const QString& mask) {
    for (auto it = m_moved.constBegin(); it != m_moved.constEnd(); ++it)
        Stocktake::setBook(m_rows[it.key()], it.value(), mask);
    m_moved.clear();
}

QString StocktakeModel::cell(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= pd::Columns)
        return {};
    return m_rows.at(row).text(column);
}

// Quantity is included because filling it makes a row counted, which moves its book into the
// counted total.
bool StocktakeModel::summed(int column) {
    return column == pd::BookAmount || column == pd::Amount || column == pd::DiffAmount || column == pd::Quantity;
}

// When the totals are not yet summed, recount() includes the row first, so that a −1 taken before
// a change subtracts what was added.
void StocktakeModel::account(const StocktakeRow& row, int sign) {
    if (!m_summed)
        recount();
    m_sums.add(row, sign);
}

void StocktakeModel::changed(int row, int column) {
    m_changed[row] = true;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

// Equal text returns early, so retyping a cell as it was marks nothing changed.
void StocktakeModel::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= pd::Columns)
        return;
    StocktakeRow& stored = m_rows[row];
    if (stored.text(column) == text)
        return;
    // A row counted again is counted against the book as it is now.
    if (column == pd::Quantity || column == pd::Price)
        rebook(row);
    const bool s = summed(column);
    if (s)
        account(stored, -1);
    stored.setText(column, text);
    if (s)
        account(stored, +1);
    changed(row, column);
}

// Unlike setCell, copying cells never rebooks the row.
void StocktakeModel::setCells(int row, const StocktakeRow& from, std::initializer_list<int> columns) {
    if (row < 0 || row >= m_rows.size())
        return;
    StocktakeRow& stored = m_rows[row];
    for (int column : columns) {
        if (column < 0 || column >= pd::Columns || stored.sameCell(column, from))
            continue;
        const bool s = summed(column);
        if (s)
            account(stored, -1);
        stored.copyCell(column, from, column);
        if (s)
            account(stored, +1);
        changed(row, column);
    }
}

// A row already changed stays changed without a snapshot. The others are compared before and
// after, so a change that leaves the working cells as they were marks nothing.
void StocktakeModel::changeAll(const std::function<void(StocktakeRow&)>& change) {
    // A row counts as changed when one of its working cells (what 临时存盘 writes) does.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        StocktakeRow& r = m_rows[i];
        if (m_changed[i]) {
            change(r);
            continue;
        }
        const StocktakeRow::Work before = r.work();
        change(r);
        m_changed[i] = !r.sameWork(before);
    }
    recount();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, pd::Columns - 1), {Qt::DisplayRole, Qt::EditRole});
}

// The totals are rebuilt in the same pass as the reset, saving the second walk a recount() would
// take.
void StocktakeModel::resetCount(const QString& mask, const QString& today) {
    takeBookNow(mask);
    const StocktakeRow::Reset reset(num::maskDecimals(mask), today);
    StocktakeRow* rows = m_rows.data();
    m_sums = {};
    // Summed in the same pass, as recount() sums them.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (rows[i].resetWork(reset))
            m_changed[i] = true;
        m_sums.add(rows[i]);
    }
    m_summed = true;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, pd::Columns - 1), {Qt::DisplayRole, Qt::EditRole});
}

void StocktakeModel::zeroUnchanged(const QString& mask, const QString& today) {
    const StocktakeRow::Reset reset(num::maskDecimals(mask), today);
    // A null `today` (the default) leaves the dates as they are.
    const bool dated = !today.isNull();
    StocktakeRow* rows = m_rows.data();
    m_sums = {};
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (rows[i].zeroUnchanged(reset, dated))
            m_changed[i] = true;
        m_sums.add(rows[i]);
    }
    m_summed = true;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, pd::Columns - 1), {Qt::DisplayRole, Qt::EditRole});
}

// Off a listing, changeAll marks only the rows that really changed. On a listing, every row is
// known to hold its book, so the changed bytes are cleared and m_started makes the next keep write
// all the rows in one statement.
void StocktakeModel::startCount(const QString& mask, const QString& today) {
    takeBookNow(mask);
    if (!m_listed) {
        changeAll([&](StocktakeRow& r) { Stocktake::startCount(r, mask, today); });
        return;
    }
    // Every row now holds its book as started: a change from here on is one against that.
    for (StocktakeRow& r : m_rows)
        Stocktake::startCount(r, mask, today);
    m_changed.assign(m_rows.size(), false);
    m_started = today;
    recount();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, pd::Columns - 1), {Qt::DisplayRole, Qt::EditRole});
}

// The pointers point into this model's members and stay valid only while the rows are not
// replaced; seqs and seen are null off a listing.
StocktakeCount StocktakeModel::count() const {
    StocktakeCount c;
    c.rows = &m_rows;
    c.listed = m_listed;
    c.seqs = m_listed ? &m_seqs : nullptr;
    c.seen = m_listed ? &m_seen : nullptr;
    c.criteria = m_criteria;
    c.lastSeq = m_lastSeq;
    c.lastStocktake = m_lastStocktake;
    c.changed = changedRows();
    c.started = m_started;
    return c;
}

// memchr jumps to the next byte equal to 1, and the loop's ++ steps past it. For {0,1,0,1} it
// finds 1, then 3, then stops at the end. The bytes are only ever 0 or 1.
QList<int> StocktakeModel::changedRows() const {
    QList<int> out;
    const char* const first = m_changed.data();
    const char* const end = first + m_changed.size();
    for (const char* at = first; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, 1, size_t(end - at)));
        if (!at)
            break;
        out << int(at - first);
    }
    return out;
}

// m_seen matches the row count only on a listing, since setRows empties it. Elsewhere only the
// changed bytes and the started day are cleared.
void StocktakeModel::clearChanged(const StocktakeKept& kept) {
    // A save writes every row of a count started and not kept since, otherwise the rows changed; a figure only where
    // its cell is filled.
    if (m_seen.size() == m_rows.size()) {
        QList<int> written = changedRows();
        if (!m_started.isEmpty()) {
            // After a start every row was written, so `written` becomes 0..n−1.
            written.resize(m_rows.size());
            std::iota(written.begin(), written.end(), 0);
        }
        for (int i : written) {
            const StocktakeRow& r = m_rows.at(i);
            StocktakeSeen& seen = m_seen[i];
            // A filled cell becomes the seen figure and clears its NULL bit; an empty cell leaves
            // the seen figure as it was. Every written row loses the Ended bit.
            if (const std::optional<double> q = r.number(pd::Quantity)) {
                seen.quantity = *q;
                seen.flags &= ~StocktakeSeen::NoQuantity;
            }
            if (const std::optional<double> p = r.number(pd::Price)) {
                seen.price = *p;
                seen.flags &= ~StocktakeSeen::NoPrice;
            }
            seen.flags &= ~StocktakeSeen::Ended;
        }
        // An empty cell wrote nothing of its own: the stock row holds what was there, or the book a start wrote.
        for (const auto& [i, now] : kept)
            if (i >= 0 && i < m_seen.size())
                m_seen[i] = now;
    }
    m_changed.assign(m_rows.size(), false);
    m_started.clear();
}

// Const because totals() sums on demand; m_sums and m_summed are mutable for this.
void StocktakeModel::recount() const {
    m_sums = {};
    for (const StocktakeRow& r : m_rows)
        m_sums.add(r);
    m_summed = true;
}

StocktakeTotals StocktakeModel::totals(const QString& mask) const {
    if (!m_summed)
        recount();
    return m_sums.totals(mask);
}

int StocktakeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StocktakeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : pd::Columns;
}

QVariant StocktakeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows.at(index.row()).text(index.column());
    if (role == Qt::BackgroundRole) {
        const QColor c = background(index.column());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    // Only the book cells of a row whose stock moved since it was counted are red, and only they
    // carry the tooltip with the book now.
    const bool movedBook =
        index.column() >= pd::BookQuantity && index.column() <= pd::BookAmount && m_moved.contains(index.row());
    if (role == Qt::ForegroundRole)
        return movedBook ? QVariant(QColor(Qt::red)) : foreground(index.column());
    if (role == Qt::ToolTipRole && movedBook) {
        const stock::Row& now = m_moved[index.row()];
        return QStringLiteral("盘点后库存已变动，现帐面数量%1，帐面单价%2，帐面金额%3")
            .arg(num::plainNumber(now.sl), num::plainNumber(now.pjdj), num::plainNumber(now.je));
    }
    return {};
}

// When acceptTyped is set and refuses the text, the cell stays as it is and false tells the view
// nothing was stored.
bool StocktakeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (acceptTyped && !acceptTyped(index.row(), index.column(), value.toString()))
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

QVariant StocktakeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header numbers rows from 1.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::DisplayRole)
        return titles().value(section);
    if (role == Qt::BackgroundRole) {
        const QColor c = background(section);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    if (role == Qt::ForegroundRole)
        return foreground(section);
    return {};
}

Qt::ItemFlags StocktakeModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the counted figures are typed; names, codes and book figures find the stock row again.
    if (index.column() == pd::Quantity || index.column() == pd::Price)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace documents
