/*
 * Implements the entry windows' line grid and its two helpers, the goods drop-down and the
 * storage-location list. LineGrid counts lines from 1 and stores them in rows line-1. Cell reads
 * go through text(), which prefers an open editor's live text, and cell writes go through
 * setText(), which updates that editor and the item alike. Keys typed on the grid and keys typed
 * in its editors both pass handleKey, and m_gridKey stops a key the grid forwards to a fresh
 * editor from passing twice. GoodsDropDown re-opens the data module's ADOhp query for each search,
 * and LocationList emits chosen on Enter or on an activated item.
 */
#include "linegridwidgets.h"

#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "widgets/quickentry.h"
#include "widgets/windowregistry.h"

#include "common/number.h"
#include "common/sql.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace documents {

// Each entry is title, width, editable, numeric. takeGoods writes columns 0 to 4 from jm, bm, xh,
// gg and dw in that order, so the first five entries must keep this order.
QList<GridColumn> goodsLineColumns() {
    return {
        {QStringLiteral(" 货品简名"), 120, true, false},
        {QStringLiteral(" 货品编码"), 60, false, false},
        {QStringLiteral("        型    号"), 70, false, false},
        {QStringLiteral("        规    格"), 90, false, false},
        {QStringLiteral("单位"), 30, false, false},
        {QStringLiteral("  数量"), 40, true, true},
        {QStringLiteral("  单价"), 40, true, true},
        {QStringLiteral("     金额"), 60, false, true},
        {QStringLiteral("      货    位"), 115, true, false},
        {QStringLiteral("      备    注"), 250, true, false},
        {QString(), 0, false, false},
    };
}

KeyFirstDelegate::KeyFirstDelegate(QObject* parent, std::function<bool(QKeyEvent*)> onKey)
    : QStyledItemDelegate(parent), m_onKey(std::move(onKey)) {}

// Every column gets a frameless QLineEdit, so text(), setText() and the numeric filter can treat
// any open editor as a line edit.
QWidget* KeyFirstDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    return e;
}

// Qt installs the delegate as the editor's event filter, so m_onKey sees a key press before the
// line edit does. If m_onKey returns false, the base filter still handles Tab, Enter and Escape.
bool KeyFirstDelegate::eventFilter(QObject* editor, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_onKey && m_onKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QStyledItemDelegate::eventFilter(editor, event);
}

// The delegate routes editor keys to editorKey. Tab moves focus out of the grid rather than from
// cell to cell, and clicks on either header select nothing.
LineGrid::LineGrid(QWidget* parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("StringGrid1"));
    setItemDelegate(new KeyFirstDelegate(this, [this](QKeyEvent* e) { return editorKey(e); }));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    widgets::editOnClick(this);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setSectionsClickable(false);
}

// The column list is kept for the editable and numeric checks in edit() and handleKey().
// Re-running setLineCount on the current rows gives cells without an item one that carries the new
// column's flags, while existing items keep the flags they already have.
void LineGrid::setColumns(const QList<GridColumn>& columns) {
    m_columns = columns;
    setColumnCount(int(columns.size()));
    QStringList titles;
    for (const GridColumn& c : columns)
        titles << c.title;
    setHorizontalHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i)
        horizontalHeader()->resizeSection(i, columns.at(i).width);
    setLineCount(rowCount());
}

void LineGrid::setLineCount(int lines) {
    const int before = rowCount();
    setRowCount(lines);
    // Every cell has an item from the start, so that writers of cells (pickers included) keep the column's flags.
    for (int r = 0; r < lines; ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (r >= before || !item(r, c)) {
                auto* it = new QTableWidgetItem;
                // value() past the end of the list returns a default GridColumn, which is
                // editable, so only columns listed as not editable lose the flag.
                if (!m_columns.value(c).editable)
                    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
                setItem(r, c, it);
            }
}

// Returns null when the current index is invalid or no editor is open on it; isEditing() rests on
// this.
QWidget* LineGrid::editor() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? indexWidget(current) : nullptr;
}

// While the requested cell is being edited, the editor's text wins over the item, which receives
// the value only on commit. For example, text(3, 5) while "12" is being typed in row 2's quantity
// returns "12" even though the item may still hold "0".
QString LineGrid::text(int line, int column) const {
    if (line == currentLine() && column == currentColumn())
        if (auto* e = qobject_cast<QLineEdit*>(editor()))
            return e->text();
    const QTableWidgetItem* it = item(line - 1, column);
    return it ? it->text() : QString();
}

// Lines or columns out of range are ignored. The open editor is written as well as the item, so
// that closing the editor cannot commit its old text over the new value.
void LineGrid::setText(int line, int column, const QString& text) {
    if (line < 1 || line > rowCount() || column < 0 || column >= columnCount())
        return;
    if (line == currentLine() && column == currentColumn())
        if (auto* e = qobject_cast<QLineEdit*>(editor()))
            e->setText(text);
    QTableWidgetItem* it = item(line - 1, column);
    // An item created here keeps the default flags, so it is editable even in a column that
    // setLineCount would have locked.
    if (!it) {
        it = new QTableWidgetItem;
        setItem(line - 1, column, it);
    }
    it->setText(text);
}

// Reads go through text(), so an editor's uncommitted text is included in the result.
GridLines LineGrid::lines() const {
    GridLines out;
    for (int line = 1; line <= rowCount(); ++line) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            cells << text(line, c);
        out << cells;
    }
    return out;
}

void LineGrid::clearLine(int line) {
    for (int c = 0; c < columnCount(); ++c)
        setText(line, c, QString());
}

void LineGrid::clearAll() {
    for (int line = 1; line <= rowCount(); ++line)
        clearLine(line);
}

void LineGrid::removeLine(int line) {
    const int last = rowCount();
    for (int l = qMax(line, 1); l < last; ++l)
        for (int c = 0; c < columnCount(); ++c)
            setText(l, c, text(l + 1, c));
    clearLine(last);
}

int LineGrid::firstEmptyLine(int column) const {
    for (int line = 1; line <= rowCount(); ++line)
        if (text(line, column).isEmpty())
            return line;
    return 0;
}

// A nullopt price leaves the price cell as it was. The cursor moves to the quantity before the "0"
// is written, so an editor open there shows the 0 too.
void LineGrid::takeGoods(int line, const QSqlRecord& goods, const std::optional<QString>& price) {
    const QStringList fields{"jm", "bm", "xh", "gg", "dw"};
    for (int c = 0; c < fields.size(); ++c)
        setText(line, c, goods.value(fields.at(c)).toString());
    if (price)
        setText(line, cell::Price, *price);
    setText(line, cell::Location, goods.value(QStringLiteral("cshw")).toString());
    setFocus();
    setCurrent(line, cell::Quantity);
    setText(line, cell::Quantity, QStringLiteral("0"));
}

// An empty price passes unchanged. A price that fails to parse beeps, shows the message and keeps
// the typed text; a price that parses is written back through formatAmount with the caller's mask.
bool LineGrid::rewritePrice(int line, const QString& mask) {
    const QString price = text(line, cell::Price);
    if (price.isEmpty())
        return true;
    const std::optional<double> v = num::parseNumber(price);
    if (!v) {
        dialogs::beep();
        dialogs::information(window(), invalidNumberText());
        return false;
    }
    setText(line, cell::Price, num::formatAmount(*v, mask));
    return true;
}

void LineGrid::setCurrent(int line, int column) {
    if (line < 1 || line > rowCount() || column < 0 || column >= columnCount())
        return;
    setCurrentCell(line - 1, column);
}

// Data is committed before the editor closes, because closeEditor with NoHint does not write the
// text into the model.
void LineGrid::finishEditing() {
    if (QWidget* e = editor()) {
        commitData(e);
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

// An editor that is open when the grid turns read-only is committed and closed, because edit()
// only refuses to open new editors.
void LineGrid::setReadOnly(bool readOnly) {
    if (readOnly)
        finishEditing();
    m_readOnly = readOnly;
}

// Keys with no text or a non-printable first character, such as Backspace, the arrows and Enter,
// pass through. A printable key passes only when it is a digit, '-' or '.', so 'a' or ',' is
// dropped. Only the first character of the event text is checked.
bool LineGrid::droppedByNumericFilter(const QKeyEvent* event) {
    const QString t = event->text();
    if (t.isEmpty() || !t.at(0).isPrint())
        return false;
    return !(t.at(0).isDigit() || t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('.'));
}

// keyHandler sees the key first; the numeric filter applies only to keys it did not consume. With
// no current column, value() returns a non-numeric default, so nothing is filtered.
bool LineGrid::handleKey(QKeyEvent* event) {
    if (keyHandler && keyHandler(event))
        return true;
    return m_columns.value(currentColumn()).numeric && droppedByNumericFilter(event);
}

bool LineGrid::editorKey(QKeyEvent* event) {
    // A key the grid forwards to the editor it has just opened was handled on the grid.
    if (event == m_gridKey)
        return false;
    return handleKey(event);
}

void LineGrid::keyPressEvent(QKeyEvent* event) {
    // While an editor is open, keys reach the grid only when the editor passes them on: handled already.
    if (isEditing()) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    // The key is marked so that if it opens an editor (AnyKeyPressed forwards it), editorKey skips
    // handling it a second time. The mark is cleared once the grid has finished with the key.
    m_gridKey = event;
    if (!handleKey(event))
        QTableWidget::keyPressEvent(event);
    m_gridKey = nullptr;
}

// Edits started by key or by click pass here, and a read-only grid or a non-editable column opens
// nothing.
bool LineGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (m_readOnly || !m_columns.value(index.column()).editable)
        return false;
    return QTableWidget::edit(index, trigger, event);
}

// Moving focus into the grid's own editor also raises a focus-out, so only a widget outside the
// grid and its children counts as leaving. A null focus widget, for example when the window is
// deactivated, emits nothing.
void LineGrid::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    QWidget* now = QApplication::focusWidget();
    if (now && now != this && !isAncestorOf(now))
        emit focusLeft();
}

// An unknown class name does nothing. A MasterListWindow opens itself as a picker. Any other
// window is owned by the caller, shown and raised, and the caller is disabled; the window is then
// put into picker mode under the caption, or only given the caption as title when it is not a
// FormWindow. The tools are made visible in either case.
void openListPicker(QWidget* caller, const QString& className, const QString& caption, const QStringList& tools) {
    QWidget* w = forms::window(className);
    if (!w)
        return;
    if (auto* list = qobject_cast<MasterListWindow*>(w)) {
        list->openAsPicker(caller, caption);
    } else {
        // A list that is not built yet is shown under the picker's caption all the same.
        if (auto* kw = qobject_cast<widgets::FormWindow*>(w))
            kw->setOwnedBy(caller);
        w->show();
        w->raise();
        caller->setEnabled(false);
        if (auto* kw = qobject_cast<widgets::FormWindow*>(w))
            kw->setMode(caption, caller);
        else
            w->setWindowTitle(caption);
    }
    for (const QString& tool : tools)
        widgets::setControlVisible(w, tool, true);
}

QString goodsSearchStatement(SearchMethod method) {
    // Name searches jm, Pinyin searches py and Code searches bm. The column comes from these fixed
    // literals, and the text is bound as the single parameter, with backslash as the LIKE escape.
    const char* column = method == SearchMethod::Name ? "jm" : method == SearchMethod::Pinyin ? "py" : "bm";
    return QStringLiteral("SELECT * FROM 货品信息表 WHERE %1 LIKE ? ESCAPE '\\' ORDER BY seq")
        .arg(QLatin1String(column));
}

// Each ColumnSpec maps a field of the ADOhp rows to a title and width, and the two prices are
// shown as amounts. A double click emits taken, just as Enter does in keyPressEvent.
GoodsDropDown::GoodsDropDown(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("DBGrid1"));
    const QList<ColumnSpec> columns{{"jm", "货品简称", 80},
                                    {"bm", "货品编码", 70},
                                    {"qm", "货品全名", 120},
                                    {"xh", "型号", 70},
                                    {"gg", "规格", 70},
                                    {"dw", "单位", 40},
                                    {"dj", "出库价", 60, ColumnSpec::Amount},
                                    {"rbdj", "入库价", 60, ColumnSpec::Amount},
                                    {"cshw", "初始货位", 100}};
    m_columns = new DatasetColumns(columns, this);
    setModel(m_columns);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns.at(i).width);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    connect(this, &QTableView::doubleClicked, this, &GoodsDropDown::taken);
}

// Attaches to the data module's ADOhp dataset, or to none when no data module is current. It
// rebinds only when the source has changed, so repeated searches keep the same model.
void GoodsDropDown::bind() {
    sql::ListModel* source = Tform_data::current() ? Tform_data::current()->dataset(QStringLiteral("ADOhp")) : nullptr;
    if (m_columns->source() != source)
        m_columns->setSource(source);
}

// Binding first lets the reopened rows reach this view; this call needs a current data module. The
// first row becomes current so that Enter takes it at once.
int GoodsDropDown::search(SearchMethod method, const QString& text) {
    bind();
    Tform_data::current()->reopen(QStringLiteral("ADOhp"), goodsSearchStatement(method), {sql::likePrefix(text)});
    if (m_columns->rowCount() > 0)
        setCurrentIndex(m_columns->index(0, 0));
    return rows();
}

bool GoodsDropDown::searchAndShow(SearchMethod method, const QString& text) {
    const int found = search(method, text);
    // The search runs even for empty text, and the view is then hidden. Column 2, the full name,
    // is reset to 120 each time the view is shown.
    if (text.isEmpty() || found == 0) {
        hide();
        return false;
    }
    setColumnWidth(2, 120);
    show();
    raise();
    return true;
}

int GoodsDropDown::rows() const {
    return m_columns->rowCount();
}

QSqlRecord GoodsDropDown::currentRecord() const {
    // With no current index, row 0 is used.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    return m_columns->record(row);
}

// Return and Enter emit taken and Escape emits dismissed; other keys keep the table's own
// navigation.
void GoodsDropDown::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit taken();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit dismissed();
        return;
    }
    QTableView::keyPressEvent(event);
}

// The list is editable so a location can be typed, and NoInsert keeps typed text out of the items.
// The filter sits on both the combo and its line edit, so Enter emits chosen wherever the focus
// is.
LocationList::LocationList(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("ComboBox4"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int index) { emit chosen(itemText(index)); });
}

// Rows come in seq order. For example, warehouse "A" with location "01" gives the item "A-01".
QStringList LocationList::itemsOf(const QSqlDatabase& db, const QString& warehouse) {
    QStringList out;
    for (const QSqlRecord& r :
         sql::rows(db, QStringLiteral("SELECT ckmc, hwmc FROM 货位信息表 WHERE ckmc=? ORDER BY seq"), {warehouse}))
        out << r.value(0).toString() + QLatin1Char('-') + r.value(1).toString();
    return out;
}

// The typed text is saved before clear() and put back after the reload, so the user's entry
// survives the refill.
void LocationList::fill(const QSqlDatabase& db, const QString& warehouse) {
    const QString text = currentText();
    clear();
    addItems(itemsOf(db, warehouse));
    setEditText(text);
}

bool LocationList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is consumed so the combo does not also act on it; chosen receives the current
        // text, whether typed or selected.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit chosen(currentText());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace documents
