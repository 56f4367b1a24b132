/*
 * Provides the shared master-data list window. DatasetColumns adapts a sql::ListModel from the
 * data module into a fixed set of grid columns, formats amounts and quantities, and relays the
 * source's resets and appended rows so the grid follows incremental fetching. MasterListWindow
 * owns that adapter and a ListFrame, rebinds to the current dataset each time it is shown, and
 * tracks the current row. When opened as a picker, its caption selects a PickTarget from the
 * subclass's pickTargets(). A pick writes the record into the caller, enables the caller windows,
 * runs follow-up handlers and closes, and closeEvent gives those windows back on any close.
 */
#include "listwindow.h"

#include "finddialog.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/messages.h"
#include "shell/rightsgate.h"
#include "widgets/windowregistry.h"

#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

DatasetColumns::DatasetColumns(const QList<ColumnSpec>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(columns) {}

void DatasetColumns::setSource(sql::ListModel* source) {
    // The reset brackets the whole swap so views never count the old source's rows against the new
    // one, and disconnecting first stops signals from a previous source from reaching this model
    // after the switch.
    beginResetModel();
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    // fieldOf resolves field indexes lazily against whichever source is current, so the cache must
    // be emptied with each swap.
    m_fields.clear();
    if (source) {
        // The source's about-to-reset maps straight onto ours and its reset closes ours, so a
        // rerun of the statement reaches the grid as one reset.
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                                 &DatasetColumns::beginResetModel);
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, [this] {
            m_fields.clear(); // a new statement may list other fields
            endResetModel();
        });
        // Rows appended by the source are relayed as inserts at the same positions; only insertion
        // is relayed here, and removals or data changes of the source are not forwarded.
        m_connections << connect(
            source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
        m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, &DatasetColumns::endInsertRows);
    }
    endResetModel();
}

QSqlRecord DatasetColumns::record(int row) const {
    // Out-of-range rows and a missing source give an empty record without touching the source.
    return m_source && row >= 0 && row < m_source->rowCount() ? m_source->record(row) : QSqlRecord();
}

int DatasetColumns::rowCount(const QModelIndex& parent) const {
    // Flat table: any valid parent has no children, and with no source the grid is empty.
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int DatasetColumns::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

int DatasetColumns::fieldOf(int column) const {
    // Builds the cache on first use after a reset, one source column per ColumnSpec in grid order,
    // so later calls are a list lookup; data() treats a negative index as a field the source lacks
    // and shows nothing.
    if (m_fields.isEmpty())
        for (const ColumnSpec& c : m_columns)
            m_fields << m_source->fieldIndex(c.field);
    return m_fields.at(column);
}

QVariant DatasetColumns::data(const QModelIndex& index, int role) const {
    // Only the display role is served; every other role gets an empty variant.
    if (!m_source || !index.isValid() || role != Qt::DisplayRole)
        return {};
    const ColumnSpec& c = m_columns.at(index.column());
    const int field = fieldOf(index.column());
    if (field < 0)
        return {};
    const QVariant v = m_source->value(index.row(), field);
    if (c.format == ColumnSpec::Amount && !v.isNull())
        return num::formatAmount(v.toDouble(), LoginState::instance().xsdcd());
    if (c.format == ColumnSpec::Quantity && !v.isNull())
        return num::plainNumber(v);
    return v;
}

bool DatasetColumns::canFetchMore(const QModelIndex& parent) const {
    // Fetching is delegated so the view's scrolling drives the source's batches; the rows it
    // appends come back through the rowsInserted relay set up in setSource.
    return !parent.isValid() && m_source && m_source->canFetchMore();
}

void DatasetColumns::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid() && m_source)
        m_source->fetchMore();
}

QVariant DatasetColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    // Titles come from the column specs; a section past the last spec falls through to the default
    // header.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Finds the first descendant with that object name and writes according to its widget kind; a
// missing window, a missing object or a kind outside these four is ignored without any message.
void writeControl(QObject* window, const QString& control, const QString& value) {
    if (!window)
        return;
    QObject* c = window->findChild<QObject*>(control);
    if (auto* e = qobject_cast<QLineEdit*>(c))
        e->setText(value);
    else if (auto* box = qobject_cast<QComboBox*>(c))
        box->setCurrentText(value);
    else if (auto* l = qobject_cast<QLabel*>(c))
        l->setText(value);
    else if (auto* b = qobject_cast<QAbstractButton*>(c))
        b->setText(value);
}

// Checks the meta-object for a no-argument method of that name first, so a missing handler returns
// false without an invoke attempt; the direct connection runs the handler before this returns.
bool runHandler(QObject* window, const QString& handler) {
    if (!window)
        return false;
    const QByteArray name = handler.toLatin1();
    if (window->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(name + "()")) < 0)
        return false;
    return QMetaObject::invokeMethod(window, name.constData(), Qt::DirectConnection);
}

// An empty name or a missing widget leaves focus where it was.
void focusControl(QObject* window, const QString& control) {
    if (!window || control.isEmpty())
        return;
    if (auto* w = window->findChild<QWidget*>(control))
        w->setFocus();
}

namespace {
// Widths are handed to the ListFrame in column order, matching the adapter's columns.
QList<int> widthsOf(const QList<ColumnSpec>& columns) {
    QList<int> widths;
    for (const ColumnSpec& c : columns)
        widths << c.width;
    return widths;
}
} // namespace

// m_frame takes the adapter, so m_columns must be initialised first; this holds because the header
// declares m_columns before m_frame. The adapter starts with no source until showEvent binds it.
MasterListWindow::MasterListWindow(const QString& dataset, const QList<ColumnSpec>& columns, const QString& menuName,
                                   QWidget* parent)
    : widgets::FormWindow(parent), m_dataset(dataset), m_menuName(menuName),
      m_columns(new DatasetColumns(columns, this)), m_frame(this, m_columns, widthsOf(columns)) {
    resize(760, 480);
    // A double-click on a row does what the pick button does.
    connect(grid(), &QTableView::doubleClicked, this, &MasterListWindow::pickCurrent);
}

QToolButton* MasterListWindow::addTool(const QString& name, const QString& caption, bool separatorBefore) {
    return m_frame.addTool(name, caption, separatorBefore);
}

QToolButton* MasterListWindow::addPickTool(const QString& name, const QString& caption, bool separatorBefore) {
    // The tool's name is recorded so setPickVisible can show and hide it; a list that never calls
    // this keeps the default name set in the header.
    QToolButton* pick = addTool(name, caption, separatorBefore);
    pick->setToolTip(QStringLiteral("将选中的记录添加到单据中"));
    connect(pick, &QToolButton::clicked, this, &MasterListWindow::pickCurrent);
    m_pickTool = name;
    return pick;
}

void MasterListWindow::addPickSeparator(const QString& name) {
    // A disabled, 8-pixel, captionless tool serves as the divider, and it is registered so it
    // follows the pick button's visibility.
    QToolButton* separator = addTool(name, QString());
    separator->setEnabled(false);
    separator->setFixedWidth(8);
    m_pickSeparator = name;
}

void MasterListWindow::showFailed() {
    // The main window is enabled again, as closeEvent does for a list with no pick target.
    dialogs::beep();
    dialogs::error(this, msg::unexpected());
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}

sql::ListModel* MasterListWindow::dataset() const {
    // Looked up through the data module on every call, so an absent data module or dataset gives
    // null instead of a stale pointer.
    Tform_data* data = Tform_data::current();
    return data ? data->dataset(m_dataset) : nullptr;
}

void MasterListWindow::rebind() {
    sql::ListModel* source = dataset();
    // The source is swapped only when the dataset differs, so a repeated show does not reset the
    // grid or lose the current row.
    if (m_columns->source() != source)
        m_columns->setSource(source);
}

int MasterListWindow::rowCount() const {
    sql::ListModel* m = dataset();
    return m ? m->rowCount() : 0;
}

int MasterListWindow::currentRow() const {
    // With no valid current index this falls back to the first row, and it returns -1 only for an
    // empty list. For example, 5 rows and no selection give 0, and 0 rows give -1.
    const int r = grid()->currentIndex().row();
    if (r >= 0 && r < rowCount())
        return r;
    return rowCount() > 0 ? 0 : -1;
}

QSqlRecord MasterListWindow::currentRecord() const {
    const int r = currentRow();
    // Reads from the data module's dataset directly rather than through the adapter; row -1 gives
    // an empty record.
    return r >= 0 ? dataset()->record(r) : QSqlRecord();
}

void MasterListWindow::setCurrentRow(int row) {
    // Rows outside the list are ignored. previousRow at row 0 asks for -1 and nextRow on the last
    // row asks past the end, so both leave the selection unchanged.
    if (row < 0 || row >= rowCount())
        return;
    // Column 0 stands for the row, and selectRow then highlights the whole row.
    grid()->setCurrentIndex(m_columns->index(row, 0));
    grid()->selectRow(row);
}

QString MasterListWindow::status() const {
    return m_frame.status();
}

void MasterListWindow::setStatus(const QString& text) {
    m_frame.setStatus(text);
}

QString MasterListWindow::menuCaption() const {
    // isMenuMode compares the window title with this, so the menu opener must set exactly this
    // caption.
    return platform::Application::title() + m_menuName;
}

std::optional<PickTarget> MasterListWindow::pickTarget() const {
    // The window title is the only key. The first target whose caption equals it is returned, and
    // a title matching none, as in menu mode, gives no target.
    for (const PickTarget& t : pickTargets())
        if (t.caption == windowTitle())
            return t;
    return std::nullopt;
}

void MasterListWindow::openAsPicker(QWidget* caller, const QString& caption) {
    // setMode sets the caption that pickTarget later matches, so it must equal a target's caption
    // for picks to reach the caller. The caller stays disabled until a pick or a close enables the
    // windows named in the target's callers.
    setOwnedBy(caller);
    show();
    setPickVisible(true);
    if (caller)
        caller->setEnabled(false);
    setMode(caption, nullptr);
}

void MasterListWindow::setPickVisible(bool visible) {
    // An empty name means the list has no such tool and is skipped; the separator name stays empty
    // unless addPickSeparator ran.
    for (const QString& name : {m_pickTool, m_pickSeparator})
        if (!name.isEmpty())
            widgets::setControlVisible(this, name, visible);
}

void MasterListWindow::previousRow() {
    // Moves relative to currentRow, which treats no selection as row 0.
    setCurrentRow(currentRow() - 1);
    setStatus(QStringLiteral("向上移动一行"));
}

void MasterListWindow::nextRow() {
    setCurrentRow(currentRow() + 1);
    setStatus(QStringLiteral("向下移动一行"));
}

void MasterListWindow::pickCurrent() {
    // pickInto runs only when the caption names a target and the list has a row; otherwise
    // pickWithoutTarget decides. The status text is set in both cases.
    const std::optional<PickTarget> target = pickTarget();
    if (target && rowCount() > 0) {
        pickInto(*target, currentRecord());
    } else {
        pickWithoutTarget();
    }
    setStatus(QStringLiteral("选中当前记录"));
}

void MasterListWindow::pickInto(const PickTarget& target, const QSqlRecord& row) {
    // The first caller name identifies the window that receives the value; value(0) gives an empty
    // name when callers is empty.
    QObject* caller = forms::object(target.callers.value(0));
    // A target's own write function replaces the default, which writes the record's nameField
    // value into the control named by field.
    if (target.write)
        target.write(caller, row);
    else
        writeControl(caller, target.field, row.value(nameField()).toString());
    // Every caller window is enabled, not only the receiver.
    for (const QString& name : target.callers)
        if (QWidget* w = forms::window(name))
            w->setEnabled(true);
    if (!target.keepPickButton)
        setPickVisible(false);
    // Follow-up handlers run in list order on the receiving window after the value is in place,
    // and runHandler skips any the window lacks.
    for (const QString& handler : target.followUps)
        runHandler(caller, handler);
    focusControl(caller, target.nextFocus);
    // close() runs closeEvent with the title unchanged, so the same target is found again: its
    // callers are enabled a second time and the menu-only tools are hidden.
    close();
}

void MasterListWindow::exitList() {
    close();
}

void MasterListWindow::showEvent(QShowEvent* event) {
    // Rebinding before the base handler lets the grid pick up a dataset the data module replaced
    // while the window was hidden.
    rebind();
    widgets::FormWindow::showEvent(event);
}

void MasterListWindow::closeEvent(QCloseEvent* event) {
    // With no target (menu mode or an unmatched caption) the main window is enabled. With a target
    // its callers are enabled, and the pick button is hidden unless the target keeps it.
    const std::optional<PickTarget> target = pickTarget();
    QStringList enable = target ? target->callers : QStringList();
    if (!target) {
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
    } else if (!target->keepPickButton) {
        setPickVisible(false);
    }
    for (const QString& name : enable)
        if (QWidget* w = forms::window(name))
            w->setEnabled(true);
    // Tools listed by menuOnlyTools are hidden on every close, whatever the mode.
    for (const QString& name : menuOnlyTools())
        widgets::setControlVisible(this, name, false);
    widgets::FormWindow::closeEvent(event);
}

void MasterListWindow::setRowToolsEnabled(bool enabled) {
    // Names with no matching tool are skipped.
    for (const QString& name : m_rowTools)
        if (QToolButton* b = tool(name))
            b->setEnabled(enabled);
}

void MasterListWindow::reloadRows() {
    // The row is read before the rerun and clamped to the new last row. For example, row 7 of a
    // list that shrinks to 5 rows becomes row 4, and an emptied list (last row -1) leaves the
    // selection alone.
    const int row = currentRow();
    Tform_data::current()->rerun(datasetName());
    setCurrentRow(qMin(row, rowCount() - 1));
}

void MasterListWindow::deleteCurrent(const QString& question, const std::function<void(const QSqlRecord&)>& remove) {
    dialogs::beep();
    if (rowCount() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以删除！"));
    } else if (dialogs::ask(this, question)) {
        try {
            remove(currentRecord());
            reloadRows();
        } catch (const sql::Error& e) {
            // A failed delete or reload is reported and returns before the status text and the
            // row-tool check, leaving the tools as they were.
            platform::Application::reportError(e.text());
            return;
        }
        setStatus(QStringLiteral("删除记录"));
    }
    // Reached after a successful delete, a declined question or an empty list, so on these paths
    // an empty list ends with the row tools off.
    if (rowCount() == 0)
        setRowToolsEnabled(false);
}

void MasterListWindow::openFind(MasterFind::Kind kind) {
    // The find dialog comes from forms::get; a null result returns without a status change.
    auto* find = forms::get<Tform_gyscx>();
    if (!find)
        return;
    find->openFor(this, MasterFind::caption(kind), MasterFind::fieldCaptions(kind));
    setStatus(QStringLiteral("查询记录"));
}

bool MasterListWindow::allowedOutsideMenu(bool menu, const QString& key) {
    // In menu mode no rights check is made. Otherwise a database failure while checking is
    // reported and counts as a refusal.
    if (menu)
        return true;
    try {
        return rights::check(this, key);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return false;
    }
}
