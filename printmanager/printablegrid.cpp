/*
 * Shows a GridModel in a table view and lets the user edit, sort and size it. GridTableModel
 * exposes the grid's cells to the view as a flat table whose title rows and columns stay
 * read-only. GridCellDelegate paints each cell by hand, including figure overflow, the sort
 * triangle and bevels. PrintableGrid keeps column widths in the grid's own units and row heights
 * in pixels, copying them into the view's headers and back. Changes to the grid's shape or sizes
 * go through refresh, which resets the model and reapplies the sizes.
 */
#include "printablegrid.h"

#include "pagedraw.h"

#include "widgets/windowplacement.h"

#include "modal.h"

#include <cmath>

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qxprinter {

// ---- model ----

void GridTableModel::reload() {
    // An empty reset makes attached views query the counts and every cell anew from the grid.
    beginResetModel();
    endResetModel();
}

void GridTableModel::cellsChanged() {
    // One dataChanged over the whole table; skipped when either count is zero, since no valid
    // corner index exists then.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid.columnCount();
}

// The grid takes the column first. Display shows the grid's formatted text, Edit the raw cell, so
// an editor starts from the stored value.
QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.displayText(index.column(), index.row());
    case Qt::EditRole:
        return m_grid.cell(index.column(), index.row());
    default:
        return {};
    }
}

// Only edits are written, always as a string through setCell.
bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    m_grid.setCell(index.column(), index.row(), value.toString());
    emit dataChanged(index, index);
    return true;
}

// Cells in the fixed rows or columns are titles and stay read-only even in an editable model.
Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool title = index.row() < m_grid.fixedRows() || index.column() < m_grid.fixedColumns();
    if (m_editable && !title)
        f |= Qt::ItemIsEditable;
    return f;
}

// ---- delegate ----

GridCellDelegate::GridCellDelegate(PrintableGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// Title cells use the button colour, never the selection highlight, and their text is always
// centred horizontally; vertical alignment comes from the grid for every cell.
void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const GridModel& g = m_grid->grid();
    const int col = index.column(), row = index.row();
    const bool title = row < g.fixedRows() || col < g.fixedColumns();
    const QPalette& pal = option.palette;
    const QRect r = option.rect;
    QColor brush = title ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
    if (!title && (option.state & QStyle::State_Selected))
        brush = pal.color(QPalette::Highlight);
    painter->save();
    painter->fillRect(r, brush);
    painter->setFont(m_grid->cellFont(col, row));
    painter->setPen(!title && (option.state & QStyle::State_Selected) ? pal.color(QPalette::HighlightedText)
                                                                      : pal.color(QPalette::Text));
    int flags = 0;
    switch (title ? int(AlignLeft) : g.alignment(col)) {
    case AlignCentre:
        flags |= Qt::AlignHCenter;
        break;
    case AlignRight:
        flags |= Qt::AlignRight;
        break;
    default:
        flags |= Qt::AlignLeft;
    }
    if (title)
        flags = Qt::AlignHCenter;
    switch (m_grid->alignmentVert()) {
    case VertAlignment::Top:
        flags |= Qt::AlignTop;
        break;
    case VertAlignment::Bottom:
        flags |= Qt::AlignBottom;
        break;
    default:
        flags |= Qt::AlignVCenter;
    }
    // Inset 2 pixels at top and left and 1 at right and bottom, inside the bevel lines drawn
    // below.
    const QRect textRect = r.adjusted(2, 2, -1, -1);
    QString text = index.data(Qt::DisplayRole).toString();
    // A figure is shown whole on one line or, where it does not fit, as "#": fewer digits would be another figure.
    const bool figure = !title && isFigure(text);
    const QFontMetrics fm = painter->fontMetrics();
    if (figure && fm.horizontalAdvance(text) > textRect.width()) {
        text = text.trimmed(); // the blanks a number format pads with go first
        if (fm.horizontalAdvance(text) > textRect.width()) {
            // As many '#' as fit: if one '#' takes 7 pixels and the text area is 22 wide, three
            // are shown.
            QString hashes;
            while (fm.horizontalAdvance(hashes + QLatin1Char('#')) <= textRect.width())
                hashes += QLatin1Char('#');
            text = hashes;
        }
    }
    // A non-figure text is cut only when it overflows and cannot wrap within the cell's height.
    // The cut is kept only when it ends in '#' and is not a prefix of the original, that is when
    // it lost a figure; otherwise the whole text is drawn and clipped by the cell.
    bool marked = false;
    if (!figure && fm.horizontalAdvance(text) > textRect.width() &&
        !(m_grid->multiLines() &&
          fm.boundingRect(textRect, flags | Qt::TextWordWrap, text).height() <= textRect.height())) {
        // A text that cannot show a date or number it holds marks where it stands, never drops it unseen.
        const QString cut =
            cutAtFigures(text, [&](const QString& t) { return fm.horizontalAdvance(t) <= textRect.width(); });
        marked = cut.endsWith(QLatin1Char('#')) && !text.startsWith(cut);
        if (marked)
            text = cut;
    }
    // Figures and marked texts stay on one line so a '#' mark is never split; other text wraps
    // only in multi-line mode.
    flags |= m_grid->multiLines() && !figure && !marked ? Qt::TextWordWrap : Qt::TextSingleLine;
    painter->drawText(textRect, flags, text);

    // The sort triangle beside the caption of the sorted column, in the last title row.
    const int sorted = m_grid->sortedColumn();
    // A positive tag draws the triangle pointing up, a negative one pointing down; it is 8 pixels
    // wide and starts 12 pixels in from the cell's right edge.
    if (sorted == col && row == g.fixedRows() - 1) {
        const int x = r.right() - 12, y = r.center().y();
        QPainterPath tri;
        if (g.tag() > 0) {
            tri.moveTo(x, y + 3);
            tri.lineTo(x + 8, y + 3);
            tri.lineTo(x + 4, y - 3);
        } else {
            tri.moveTo(x, y - 3);
            tri.lineTo(x + 8, y - 3);
            tri.lineTo(x + 4, y + 3);
        }
        painter->fillPath(tri, Qt::black);
    }

    // Raised and Lowered bevel every cell with the palette's light and mid colours, swapped
    // between them; Grid3d bevels only title cells, in white and grey.
    QColor light, dark;
    const CellBevelStyle style = m_grid->bevelStyle();
    bool bevel = style == CellBevelStyle::Raised || style == CellBevelStyle::Lowered ||
                 (style == CellBevelStyle::Grid3d && title);
    if (style == CellBevelStyle::Raised) {
        light = pal.color(QPalette::Light);
        dark = pal.color(QPalette::Mid);
    } else if (style == CellBevelStyle::Lowered) {
        light = pal.color(QPalette::Mid);
        dark = pal.color(QPalette::Light);
    } else {
        light = Qt::white;
        dark = QColor(128, 128, 128);
    }
    // A pressed title swaps its light and dark edges and is bevelled under any style, so it looks
    // pushed in.
    if (title && m_grid->pressedTitle(col, row)) {
        std::swap(light, dark);
        bevel = true;
    }
    if (bevel) {
        painter->setPen(light);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->setPen(dark);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
    }
    painter->restore();
}

// ---- grid ----

PrintableGrid::PrintableGrid(QWidget* parent) : QTableView(parent), m_model(new GridTableModel(this)) {
    setModel(m_model);
    setItemDelegate(new GridCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts off; setEditable turns on the triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Thin header strips are the handles for resizing columns and rows; the title cells are the grid's own.
    horizontalHeader()->setFixedHeight(5);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setFixedWidth(5);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A dragged width is stored in grid units, rounded and at least 1: at 7.5 pixels a unit, 60
    // pixels store 8. A width of 0 is stored as -1, which applySizes hides. m_applying keeps the
    // view's own resizes from being written back.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (m_applying)
            return;
        grid().setColumnWidth(col, size > 0 ? std::max(1, int(std::lround(size / m_unit))) : -1);
        emit columnWidthsChanged();
    });
    // Row heights are stored in pixels as they are, 0 again becoming -1.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        if (m_applying)
            return;
        grid().setRowHeight(row, size > 0 ? size : -1);
        emit rowHeightsChanged();
    });
    refresh();
}

void PrintableGrid::refresh() {
    m_model->reload();
    applySizes();
    viewport()->update();
}

// A size of 0 or less hides the section; a column's units times m_unit give its pixels, 8 units at
// 7.5 giving 60.
void PrintableGrid::applySizes() {
    m_applying = true;
    const GridModel& g = grid();
    for (int c = 0; c < g.columnCount(); ++c) {
        const int w = g.columnWidth(c);
        setColumnHidden(c, w <= 0);
        if (w > 0)
            setColumnWidth(c, std::max(1, int(std::lround(w * m_unit))));
    }
    for (int r = 0; r < g.rowCount(); ++r) {
        const int h = g.rowHeight(r);
        setRowHidden(r, h <= 0);
        if (h > 0)
            setRowHeight(r, h);
    }
    m_applying = false;
}

// Callers pass the counts from before their change; sizeChanged fires only when either differs.
void PrintableGrid::changed(int oldColumns, int oldRows) {
    refresh();
    if (oldColumns != grid().columnCount() || oldRows != grid().rowCount())
        emit sizeChanged(oldColumns, oldRows);
}

void PrintableGrid::setMultiLines(bool on) {
    m_multiLines = on;
    setWordWrap(on);
    viewport()->update();
}

void PrintableGrid::setEditable(bool on) {
    m_model->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

QFont PrintableGrid::cellFont(int, int) const {
    return font();
}

int PrintableGrid::textWidth(int col, int row, const QString& text) const {
    return units(QFontMetrics(cellFont(col, row)).horizontalAdvance(text));
}

// A non-positive unit falls back to 1 pixel, so no width divides by zero; the refresh re-derives
// every column's pixels.
void PrintableGrid::setUnitPixels(double pixels) {
    m_unit = pixels > 0 ? pixels : 1;
    refresh();
}

// Rounded up; the 1e-9 keeps an exact multiple from rounding up through floating error, so 15
// pixels at 7.5 give 2, not 3.
int PrintableGrid::units(double pixels) const {
    return int(std::ceil(pixels / m_unit - 1e-9));
}

int PrintableGrid::xWidth() const {
    return units(QFontMetrics(font()).horizontalAdvance(QLatin1Char('X')));
}

// A tag of 0 means no sorted column; otherwise its magnitude less one is the column.
int PrintableGrid::sortedColumn() const {
    const int tag = grid().tag();
    return tag == 0 ? -1 : std::abs(tag) - 1;
}

// Skipped while a cell is edited or when fewer than two rows lie below the titles. The view is
// told every cell changed rather than reset, so its sizes stay.
void PrintableGrid::sortColumn(int col, SortOptions options) {
    if (editing() || grid().rowCount() - grid().fixedRows() < 2)
        return;
    emit beginSort(col, options);
    grid().sort(col, options);
    m_model->cellsChanged();
    emit endSort(col);
}

// The extra room comes in pixels and goes to the grid in units.
void PrintableGrid::fitColumn(int col, int extra) {
    grid().fitColumn(
        col, units(extra), [this](int c, int r, const QString& t) { return textWidth(c, r, t); }, xWidth());
    refresh();
    emit columnWidthsChanged();
}

void PrintableGrid::fitAllColumns(bool includeFixed, int extra) {
    grid().fitAllColumns(
        includeFixed, units(extra), [this](int c, int r, const QString& t) { return textWidth(c, r, t); }, xWidth());
    refresh();
    emit columnWidthsChanged();
}

// Nothing changes when the chooser is cancelled; on accept the grid applies the ticks, measuring
// text as textWidth does.
void PrintableGrid::chooseColumns() {
    TColumnChooser dialog(grid().chooserCaptions(), grid().chooserTicks(), this);
    if (execModal(dialog) != QDialog::Accepted)
        return;
    grid().applyChooser(
        dialog.ticks(), [this](int c, int r, const QString& t) { return textWidth(c, r, t); }, xWidth());
    refresh();
    emit columnWidthsChanged();
}

void PrintableGrid::insertRowAt(int index) {
    // Counts are taken before the insert so changed can compare them. A refused insert changes
    // nothing; otherwise the current cell moves to the new row, keeping its column or using 0 when
    // none is current.
    const int oldCols = grid().columnCount(), oldRows = grid().rowCount();
    if (!grid().insertRow(index))
        return;
    changed(oldCols, oldRows);
    setCurrentIndex(m_model->index(index, std::max(currentIndex().column(), 0)));
    emit rowInserted(index);
}

void PrintableGrid::deleteRowAt(int index) {
    const int oldCols = grid().columnCount(), oldRows = grid().rowCount();
    if (!grid().deleteRow(index))
        return;
    changed(oldCols, oldRows);
    emit rowDeleted(index);
}

void PrintableGrid::insertColumnAt(int index) {
    const int oldCols = grid().columnCount(), oldRows = grid().rowCount();
    if (!grid().insertColumn(index))
        return;
    changed(oldCols, oldRows);
    setCurrentIndex(m_model->index(std::max(currentIndex().row(), 0), index));
    emit columnInserted(index);
}

void PrintableGrid::deleteColumnAt(int index) {
    const int oldCols = grid().columnCount(), oldRows = grid().rowCount();
    if (!grid().deleteColumn(index))
        return;
    changed(oldCols, oldRows);
    emit columnDeleted(index);
}

void PrintableGrid::keyPressEvent(QKeyEvent* event) {
    // With extended keys on and no editor open, Ctrl+Insert inserts a row at the current row and
    // Ctrl+Shift+Insert a column, using 0 when nothing is current; Ctrl+Delete and
    // Ctrl+Shift+Delete delete the current row or column.
    if (m_extendedKeys && !editing() && (event->modifiers() & Qt::ControlModifier)) {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const QModelIndex at = currentIndex();
        if (event->key() == Qt::Key_Insert) {
            shift ? insertColumnAt(std::max(at.column(), 0)) : insertRowAt(std::max(at.row(), 0));
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            shift ? deleteColumnAt(at.column()) : deleteRowAt(at.row());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void PrintableGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // With click-down on, a press in a title row records the cell and repaints; the table view
    // still gets the press.
    if (m_clickDown && at.isValid() && at.row() < grid().fixedRows()) {
        m_pressedCol = at.column();
        m_pressedRow = at.row();
        viewport()->update();
    }
    QTableView::mousePressEvent(event);
}

void PrintableGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (m_pressedCol >= 0) {
        m_pressedCol = m_pressedRow = -1;
        viewport()->update();
    }
    // A click on a sortable title sorts its column: format codes up to 2 sort as text, others as
    // numbers, and the right button sorts descending. clickSort is emitted first, and the wait
    // cursor lasts only for the sort.
    if (m_clickSorting && at.isValid() && at.row() < grid().fixedRows() && grid().sortFlag(at.column())) {
        SortOptions options;
        options.kind = grid().formatCode(at.column()) <= 2 ? SortOptions::Text : SortOptions::Number;
        options.descending = event->button() == Qt::RightButton;
        options.caseFlag = 1;
        emit clickSort(at.column(), at.row(), options);
        {
            WaitCursor wait(this);
            sortColumn(at.column(), options);
        }
        // The column is then sized to its caption in the last title row plus 28 pixels, room
        // beside it for the sort triangle. The release is not passed on to the table view.
        const int last = grid().fixedRows() - 1;
        grid().setColumnWidth(at.column(), textWidth(at.column(), last, grid().cell(at.column(), last)) + units(28));
        refresh();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

// ---- column chooser ----

TColumnChooser::TColumnChooser(const QStringList& captions, const QList<bool>& ticks, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("选择显示列"));
    setFont(QFont(QStringLiteral("宋体"), font().pointSize()));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CheckListBox1"));
    // One checkable item per caption; a caption with no tick at its index starts unchecked.
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QListWidgetItem(captions[i], m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticks.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(276, 221);
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}

// The check states in list order, one per caption.
QList<bool> TColumnChooser::ticks() const {
    QList<bool> out;
    for (int i = 0; i < m_list->count(); ++i)
        out << (m_list->item(i)->checkState() == Qt::Checked);
    return out;
}

} // namespace qxprinter
