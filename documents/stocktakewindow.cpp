/*
 * Builds the stocktake entry window: a toolbar of count actions, a criteria panel, a StocktakeGrid
 * over a StocktakeModel, and a status bar with totals and a progress bar. A count goes from idle
 * (FormShow lists the rows and resets or marks them), to counting (a new or continued count),
 * through temporary saves, to an end that stores the count and may post it through Stocktake. Each
 * typed quantity or price is checked by noCount both when the editor closes and when the echo box
 * changes. The echo change then recomputes the row's amount and differences and the totals. The
 * same window opens read-only to view a stored stocktake, and prints through printentry.
 */
#include "stocktakewindow.h"

#include "common/dberror.h"
#include "shell/messages.h"
#include "shell/printentry.h"

#include "entrywindow.h"
#include "linegridwidgets.h"

#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "widgets/gridecho.h"
#include "widgets/quickentry.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// A click on the current cell opens its editor through widgets::editOnClick, which keeps the keys typed meanwhile.
constexpr QAbstractItemView::EditTriggers kEditTriggers =
    QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed;
} // namespace

namespace documents {
namespace {

// Both the main Return key and the keypad Enter count.
bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

// The delegate passes each editor key to editorKey first. Editing starts on a key press, and
// editOnClick handles clicks. Tab leaves the grid, and the column widths come from the model.
StocktakeGrid::StocktakeGrid(StocktakeModel* model, QWidget* parent) : QTableView(parent), m_model(model) {
    setObjectName(QStringLiteral("StringGrid1"));
    setModel(model);
    setItemDelegate(new KeyFirstDelegate(this, [this](QKeyEvent* e) { return editorKey(e); }));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(kEditTriggers);
    widgets::editOnClick(this);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(false);
    const QList<int> widths = StocktakeModel::widths();
    for (int c = 0; c < widths.size(); ++c)
        horizontalHeader()->resizeSection(c, widths.at(c));
}

// The editor open on the current cell, if any.
QWidget* StocktakeGrid::editor() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? indexWidget(current) : nullptr;
}

// The open editor's live text is read for the cell being edited, so a caller sees what the clerk
// has typed before it is committed. Any other cell reads from the model.
QString StocktakeGrid::text(int row, int column) const {
    const QModelIndex current = currentIndex();
    if (current.row() == row && current.column() == column)
        if (auto* e = qobject_cast<QLineEdit*>(editor()))
            return e->text();
    return m_model->cell(row, column);
}

// Writes both the editor and the model, so a later commit of the editor cannot put the old text
// back.
void StocktakeGrid::setText(int row, int column, const QString& text) {
    const QModelIndex current = currentIndex();
    if (current.row() == row && current.column() == column)
        if (auto* e = qobject_cast<QLineEdit*>(editor()))
            e->setText(text);
    m_model->setCell(row, column, text);
}

void StocktakeGrid::setCurrent(int row, int column) {
    if (row < 0 || row >= m_model->rowCount() || column < 0 || column >= pd::Columns)
        return;
    setCurrentIndex(m_model->index(row, column));
}

// Commits, then closes with NoHint, so the current cell stays where it is.
void StocktakeGrid::finishEditing() {
    if (QWidget* e = editor()) {
        commitData(e);
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

// The window's keyHandler comes first. Otherwise the numeric filter may drop the key.
bool StocktakeGrid::handleKey(QKeyEvent* event) {
    if (keyHandler && keyHandler(event))
        return true;
    return LineGrid::droppedByNumericFilter(event);
}

bool StocktakeGrid::editorKey(QKeyEvent* event) {
    // A key the grid forwards to the editor it has just opened was handled on the grid.
    if (event == m_gridKey)
        return false;
    return handleKey(event);
}

// With no editor open, the event is recorded in m_gridKey. If the view opens an editor and
// forwards this same event, editorKey then lets it through rather than handling it a second time.
// It is cleared afterwards.
void StocktakeGrid::keyPressEvent(QKeyEvent* event) {
    if (editor()) {
        QTableView::keyPressEvent(event);
        return;
    }
    m_gridKey = event;
    if (!handleKey(event))
        QTableView::keyPressEvent(event);
    m_gridKey = nullptr;
}

} // namespace documents

using namespace documents;

namespace {

// The connection of the current data module.
QSqlDatabase db() {
    return Tform_data::current()->conn();
}

// A set whose login could not give it the columns a count keeps (the kept book, the ended mark) gains them before a
// count starts, in a change of its own, never in the middle of the count's saves; false, the clerk told, while
// another program holds the stock table.
// How often a long piece of work has the progress bar painted, in milliseconds.
constexpr qint64 kProgressPaint = 100;

// On an sql::Error the clerk is told, and false stops the caller before any count work starts.
bool countColumnsReady() {
    try {
        setupgrade::addColumns(db()); // the count needs its columns, never the change counts
        return true;
    } catch (const sql::Error& e) {
        platform::Application::reportError(QStringLiteral("盘点所需的栏目暂时不能加入帐套，请稍后再试！") +
                                           QLatin1Char('\n') + e.text());
        return false;
    }
}

bool connected() {
    return Tform_data::current() && Tform_data::current()->isConnected();
}

// The wait cursor for as long as a database action runs.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The buttons that are hidden while a stored stocktake is viewed and shown again on close.
const char* const kCountTools[] = {"ToolButton1", "ToolButton2",  "ToolButton3", "ToolButton4",
                                   "ToolButton9", "ToolButton13", "ToolButton15"};

} // namespace

// The start size is the designed size bounded by the primary screen's free area. The frame is not
// known yet, so showEvent refits it through fitToScreen.
Tform_pddj::Tform_pddj(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_pddj"));
    setWindowTitle(QStringLiteral("盘点单登记"));
    const QScreen* opening = QGuiApplication::primaryScreen();
    resize(openingSize(opening ? opening->availableGeometry().size() : QSize(1180, 620), {}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    const auto addTool = [this, toolBar](const char* name, const char* caption, void (Tform_pddj::*slot)()) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        b->setAutoRaise(true);
        b->setProperty("toolAction", QVariant::fromValue(static_cast<QObject*>(toolBar->addWidget(b))));
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    addTool("ToolButton2", "新盘点&N", &Tform_pddj::ToolButton2Click);
    addTool("ToolButton3", "继续盘点&M", &Tform_pddj::ToolButton3Click);
    // Discard, temporary save and end start disabled; setCounting enables them.
    addTool("ToolButton4", "废弃&D", &Tform_pddj::ToolButton4Click)->setEnabled(false);
    addTool("ToolButton9", "临时存盘&W", &Tform_pddj::ToolButton9Click)->setEnabled(false);
    addTool("ToolButton15", "结束盘点&S", &Tform_pddj::ToolButton15Click)->setEnabled(false);
    toolBar->addSeparator();
    addTool("ToolButton1", "查询&F", &Tform_pddj::ToolButton1Click);
    addTool("ToolButton13", "刷新&R", &Tform_pddj::ToolButton13Click);
    QToolButton* print = addTool("ToolButton10", "打印&P", &Tform_pddj::ToolButton10Click);
    print->setPopupMode(QToolButton::MenuButtonPopup);
    m_printMenu = new QMenu(print);
    m_printMenu->setObjectName(QStringLiteral("PopupMenurkcx"));
    QAction* n1 = m_printMenu->addAction(QStringLiteral("标准报表"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = m_printMenu->addAction(QStringLiteral("报表设置"));
    n2->setObjectName(QStringLiteral("N2"));
    print->setMenu(m_printMenu);
    connect(n1, &QAction::triggered, this, &Tform_pddj::N1Click);
    connect(n2, &QAction::triggered, this, &Tform_pddj::N2Click);
    // Opening the print menu runs the main widget's ActxtdyExecute handler.
    connect(m_printMenu, &QMenu::aboutToShow, this, &Tform_pddj::PopupMenurkcxPopup);
    toolBar->addSeparator();
    addTool("ToolButton11", "退出&X", &Tform_pddj::ToolButton11Click);
    layout->addWidget(toolBar);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto* criteria = new QGridLayout(m_panel);
    criteria->setContentsMargins(6, 2, 6, 2);
    m_byCode = new QCheckBox(QStringLiteral("货品编码"), m_panel);
    m_byCode->setObjectName(QStringLiteral("CheckBox1"));
    m_code = new QLineEdit(m_panel);
    m_code->setObjectName(QStringLiteral("Edit1"));
    m_byWarehouse = new QCheckBox(QStringLiteral("仓库名称"), m_panel);
    m_byWarehouse->setObjectName(QStringLiteral("CheckBox2"));
    m_warehouse = new QComboBox(m_panel);
    m_warehouse->setObjectName(QStringLiteral("ComboBox1"));
    m_warehouse->setEditable(true);
    m_warehouse->setInsertPolicy(QComboBox::NoInsert);
    m_warehouse->setMinimumWidth(140);
    const auto captionBox = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, m_panel);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); font-weight: bold; }"));
        return e;
    };
    m_date = new QLineEdit(m_panel);
    m_date->setObjectName(QStringLiteral("Edit4"));
    m_date->setReadOnly(true);
    m_number = new QLineEdit(m_panel);
    m_number->setObjectName(QStringLiteral("Edit3"));
    m_number->setReadOnly(true);
    criteria->addWidget(m_byCode, 0, 0);
    criteria->addWidget(m_code, 0, 1);
    criteria->addWidget(m_byWarehouse, 1, 0);
    criteria->addWidget(m_warehouse, 1, 1);
    criteria->setColumnStretch(2, 1);
    criteria->addWidget(captionBox("Edit8", QStringLiteral("   盘 点 日 期")), 0, 3);
    criteria->addWidget(m_date, 1, 3);
    criteria->addWidget(captionBox("Edit5", QStringLiteral("  单据编号")), 0, 4);
    criteria->addWidget(m_number, 1, 4);
    criteria->setColumnMinimumWidth(4, 170);
    layout->addWidget(m_panel);
    // The panel and the grid stay disabled until setCounting(true).
    m_panel->setEnabled(false);

    // The hidden labels hold the totals as text, and printJob passes them to the report.
    const auto hiddenLabel = [this](const char* name) {
        auto* l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(QLatin1String(name));
        l->hide();
        return l;
    };
    m_book = hiddenLabel("Label1");
    m_counted = hiddenLabel("Label2");
    m_difference = hiddenLabel("Label3");
    // The hidden echo box is fed by GridEcho, and its textChanged runs Edit6Change.
    m_echo = new QLineEdit(this);
    m_echo->setObjectName(QStringLiteral("Edit6"));
    m_echo->hide();

    m_model = new StocktakeModel(this);
    // The editor hands its text over as it closes: the current cell stays where the clerk moved it.
    // The check runs as the editor closes, which may be while the window is being taken down: the window is asked
    // only for a text it refuses.
    m_model->acceptTyped = [this](int row, int column, const QString& text) {
        // true accepts the text. A refused text is put back and explained by refuseCount, and the
        // current cell is not moved (toCount false).
        if (!noCount(column, text))
            return true;
        refuseCount(row, column, text, false);
        return false;
    };
    // m_lastCount is the last count accepted in the current cell. It is dropped on a model reset
    // or a move of the current cell, and refuseCount then falls back to the model's text.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_lastCount = {}; });
    m_grid = new StocktakeGrid(m_model, this);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { m_lastCount = {}; });
    m_grid->keyHandler = [this](QKeyEvent* e) { return gridKey(e); };
    m_grid->setEnabled(false);
    layout->addWidget(m_grid, 1);
    m_gridEcho = new widgets::GridEcho(m_grid, m_echo, this);
    platform::connectGuarded(m_echo, &QLineEdit::textChanged, this, &Tform_pddj::Edit6Change);
    connect(m_grid, &QTableView::clicked, this, &Tform_pddj::StringGrid1Click);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    auto* panel0 = new QLabel(QStringLiteral("统计"), status);
    panel0->setMinimumWidth(60);
    status->addWidget(panel0);
    m_status = new QLabel(status);
    m_status->setObjectName(QStringLiteral("StatusPanel1"));
    status->addWidget(m_status, 1);
    m_progress = new QProgressBar(status);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setMaximumWidth(200);
    m_progress->setValue(0);
    status->addPermanentWidget(m_progress);
    layout->addWidget(status);
}

// For example, 1024×600 available with no frame gives 1024×600, and a larger screen gives the
// designed 1180×620.
QSize Tform_pddj::openingSize(const QSize& available, const QMargins& frame) {
    const QSize designed(1180, 620);
    return designed.boundedTo(available.shrunkBy(frame));
}

// The frame margins are the differences between the frame geometry and the client geometry.
void Tform_pddj::fitToScreen() {
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // Only shrunk: a size the clerk chose that fits is kept.
    const QSize fitted = size().boundedTo(s->availableGeometry().size().shrunkBy(frame));
    if (fitted != size())
        resize(fitted);
}

QToolButton* Tform_pddj::tool(const char* name) const {
    return findChild<QToolButton*>(QLatin1String(name));
}

QString Tform_pddj::statusText() const {
    return m_status->text();
}

// The login's xsdcd value, passed on to every model and Stocktake call that formats or computes
// figures.
QString Tform_pddj::mask() const {
    return LoginState::instance().xsdcd();
}

QString Tform_pddj::today() const {
    return dates::shortDate(dates::Clock::today());
}

// Returns a callback for long work. The timer is shared by every call of one callback, so repaints
// are spaced from the last repaint. The maximum is at least 1, so a total of 0 does not give an
// empty range.
Progress Tform_pddj::progress() {
    auto shown = std::make_shared<QElapsedTimer>();
    shown->start();
    return [this, shown](int done, int total) {
        m_progress->setMaximum(qMax(total, 1));
        m_progress->setValue(done);
        // The work holds the event loop: a long one has the bar painted at once, a few times a second; a short one
        // leaves it to the next paint.
        if (shown->elapsed() >= kProgressPaint) {
            m_progress->repaint();
            shown->restart();
        }
    };
}

// Only a show the program makes, not one from the window system, refits the window and reloads the
// data.
void Tform_pddj::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        fitToScreen();
    widgets::FormWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Clears editing and the inputs. When connected, it fills the warehouses and lists all rows. A
// listing with a count in progress has its unchanged differences zeroed and enables continue;
// otherwise the model is reset to a new count and continue is disabled. Either way the window ends
// idle.
void Tform_pddj::FormShow() {
    m_grid->finishEditing();
    m_code->clear();
    m_warehouse->clear();
    m_warehouse->setEditText(QString());
    m_number->clear();
    for (QLabel* l : {m_book, m_counted, m_difference})
        l->setText(QStringLiteral("0"));
    m_date->setText(today());
    if (!connected())
        return;
    try {
        for (const QSqlRecord& r : sql::rows(db(), QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq")))
            m_warehouse->addItem(r.value(0).toString());
        // Adding the first item selects it in the editable box, so its text is cleared again.
        m_warehouse->setEditText(QString());
        const bool inProgress = listRows({});
        const QString m = mask();
        const QString day = today();
        if (!inProgress) {
            m_model->resetCount(m, day);
            tool("ToolButton3")->setEnabled(false);
        } else {
            markUnchanged(false);
            tool("ToolButton3")->setEnabled(true);
        }
        showTotals();
        tool("ToolButton2")->setEnabled(true);
        setCounting(false);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

// The model's spare listing storage is reused. Returns whether the stored data holds a count in
// progress.
bool Tform_pddj::listRows(const StocktakeCriteria& criteria) {
    StocktakeListing listed = Stocktake::listing(db(), criteria, mask(), m_model->spareListing());
    const bool inProgress = listed.inProgress;
    m_model->setListing(std::move(listed));
    return inProgress;
}

// After a search, bookOnly shows only the book total in the status text.
void Tform_pddj::showTotals(bool bookOnly) {
    const StocktakeTotals t = m_model->totals(mask());
    m_book->setText(t.book);
    m_counted->setText(t.counted);
    m_difference->setText(t.difference);
    m_status->setText(bookOnly ? Stocktake::bookTotalText(m_model->rowCount(), t)
                               : Stocktake::totalsText(m_model->rowCount(), t));
}

// A null date text leaves the rows' dates as they are; today's text also dates them.
void Tform_pddj::markUnchanged(bool dateToday) {
    m_model->zeroUnchanged(mask(), dateToday ? today() : QString());
}

// Counting enables the panel, the grid and the count's buttons; idle disables them.
void Tform_pddj::setCounting(bool counting) {
    for (const char* name : {"ToolButton4", "ToolButton9", "ToolButton15"})
        tool(name)->setEnabled(counting);
    m_panel->setEnabled(counting);
    m_grid->setEnabled(counting);
}

// The serial is kept for the header that ends the count.
void Tform_pddj::takeNumber() {
    const DocumentNumber n = Stocktake::nextNumber(db(), dates::Clock::today());
    m_number->setText(n.number);
    m_serial = n.serial;
}

void Tform_pddj::renumberIfTaken() {
    // Only while a count is open (end enabled): a number that another stocktake has taken is
    // replaced with a new one.
    if (tool("ToolButton15")->isEnabled() && Stocktake::numberTaken(db(), m_number->text()))
        takeNumber();
}

// A number is taken before anything else, so a database error stops the action before anything
// changes. If a count is open (discard enabled), the clerk must confirm leaving it.
void Tform_pddj::ToolButton2Click() {
    try {
        takeNumber();
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    if (tool("ToolButton4")->isEnabled()) {
        dialogs::beep();
        if (!dialogs::confirm(this, QStringLiteral("现在正片于盘点中，你要中止当前盘点，而进行新的盘点？")))
            return;
    }
    m_grid->finishEditing();
    if (!countColumnsReady())
        return;
    // The count starts from the stock as it is now, not as last listed.
    try {
        listRows(m_model->criteria());
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    const QString m = mask();
    const QString day = today();
    // The maximum is the row count (at least 1), and the bar is set full once startCount returns.
    m_progress->setMaximum(qMax(m_model->rowCount(), 1));
    m_model->startCount(m, day);
    m_progress->setValue(m_progress->maximum());
    showTotals();
    tool("ToolButton3")->setEnabled(false);
    setCounting(true);
}

// Continues the kept count under a new number, re-listed with the model's current criteria.
void Tform_pddj::ToolButton3Click() {
    if (!countColumnsReady())
        return;
    try {
        takeNumber();
        // The kept count as the stock holds it now.
        m_grid->finishEditing();
        listRows(m_model->criteria());
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    // Rows whose quantity and price read the same as the book's have their differences zeroed, and
    // dates are left.
    markUnchanged(false);
    showTotals();
    tool("ToolButton2")->setEnabled(true);
    tool("ToolButton3")->setEnabled(false);
    setCounting(true);
}

// Only the model is reset here, to a new count dated today, and the window goes idle.
void Tform_pddj::ToolButton4Click() {
    dialogs::beep();
    if (!dialogs::confirm(this, QStringLiteral("现在正处于盘点中，你确定要废弃当前盘点记录吗？")))
        return;
    m_grid->finishEditing();
    const QString m = mask();
    const QString day = today();
    m_model->resetCount(m, day);
    showTotals();
    tool("ToolButton3")->setEnabled(false);
    setCounting(false);
}

void Tform_pddj::ToolButton9Click() {
    // The window's own finishEditing also recomputes a count that was being typed, so it is saved.
    finishEditing();
    try {
        const WaitCursor wait;
        const StocktakeKept kept = Stocktake::saveTemporary(db(), m_model->count(), mask(), progress());
        // The model's changed marks are cleared against what the save kept.
        m_model->clearChanged(kept);
    } catch (const StocktakeRefused& e) {
        dialogs::beep();
        dialogs::information(this, e.text());
        return;
    } catch (const Failure& e) {
        dialogs::error(this, e.text());
        return;
    }
    dialogs::beep();
    dialogs::information(this, QStringLiteral("盘点临时存盘成功！"));
    // Kept: the count goes on under a number no stocktake holds. A keep refused leaves the number as it was; a number
    // that cannot be read now is said apart from the keep, which stands.
    try {
        renumberIfTaken();
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

// Re-lists with empty criteria, which gives every row as it was last saved. Unchanged rows are
// then zeroed and dated today.
void Tform_pddj::ToolButton13Click() {
    dialogs::beep();
    if (!dialogs::confirm(this, QStringLiteral("刷新后数据将显示为上次临时存盘时状态，你确定要刷新数据？")))
        return;
    m_grid->finishEditing();
    try {
        listRows({});
        renumberIfTaken();
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    markUnchanged(true);
    showTotals();
}

// The criteria are restricted. The code and warehouse apply only when their boxes are ticked, and
// the totals show the book only.
void Tform_pddj::ToolButton1Click() {
    m_grid->finishEditing();
    StocktakeCriteria c;
    c.restricted = true;
    if (m_byCode->isChecked())
        c.code = m_code->text();
    if (m_byWarehouse->isChecked())
        c.warehouse = m_warehouse->currentText();
    try {
        listRows(c);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    markUnchanged(true);
    showTotals(true);
}

void Tform_pddj::ToolButton15Click() {
    dialogs::beep();
    if (!dialogs::confirm(this, QStringLiteral("你确定要结束此次盘点吗？")))
        return;
    finishEditing();
    showTotals();
    // Built after the editor has been committed and the totals refreshed, so the header matches
    // what is stored.
    const StocktakeHeader header{m_number->text(), m_serial, m_date->text(), LoginState::instance().operatorName()};
    // The count goes on under a fresh number: the one shown can never be ended again.
    const auto numberTaken = [this] {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！"));
        try {
            takeNumber();
        } catch (const sql::Error& e) {
            platform::Application::reportError(e.text());
        }
    };
    try {
        if (Stocktake::numberTaken(db(), header.number)) {
            numberTaken();
            return;
        }
    } catch (const Failure& e) {
        dialogs::error(this, e.text());
        return;
    }
    // The answer comes first, so that storing and posting land together or not at all.
    const bool post = dialogs::confirm(this, QStringLiteral("你要将此次盘点数据过帐到当前库存吗？"));
    Stocktake::EndResult ended;
    try {
        const WaitCursor wait;
        ended = Stocktake::endAndPost(db(), header, m_model->count(), mask(), post, progress());
    } catch (const StocktakeRefused& e) {
        dialogs::beep();
        dialogs::information(this, e.text());
        return;
    } catch (const Failure& e) {
        dialogs::error(this, e.text());
        return;
    }
    // Taken between the question and the end: the check inside the end's transaction holds.
    if (ended.status == Stocktake::EndStatus::NumberTaken) {
        numberTaken();
        return;
    }
    // The totals printed with the stocktake are those stored with it, of the rows it holds.
    m_book->setText(ended.totals.book);
    m_counted->setText(ended.totals.counted);
    m_difference->setText(ended.totals.difference);
    // Without posting the count counts as posted. With posting, ended.posted decides whether the
    // error or the success notice is shown.
    const bool posted = !post || ended.posted;
    if (!posted) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("盘点过帐出错！") + ended.postError);
    }
    if (posted) {
        dialogs::beep();
        const QString moved = Stocktake::movedNotice(ended.moved);
        dialogs::information(this, QStringLiteral("此次盘点成功！") +
                                       (moved.isEmpty() ? QString() : QStringLiteral("\n") + moved));
    }
    // After an end, continue stays disabled and the window is idle.
    tool("ToolButton3")->setEnabled(false);
    setCounting(false);
}

// ---- the grid ----

void Tform_pddj::finishEditing() {
    // Edit6Change runs only when an editor was open on the quantity or price and committing it
    // left the current cell in place. This way a count typed but never echoed still recomputes the
    // row.
    const QModelIndex at = m_grid->currentIndex();
    const bool editing = m_grid->editor() != nullptr;
    m_grid->finishEditing();
    if (editing && at == m_grid->currentIndex() && (at.column() == pd::Quantity || at.column() == pd::Price))
        Edit6Change();
}

bool Tform_pddj::gridKey(QKeyEvent* event) {
    // Every grid key posts the echo first, and only Enter is handled here.
    m_gridEcho->post();
    if (!isEnter(event))
        return false;
    finishEditing();
    const QModelIndex current = m_grid->currentIndex();
    // With no current cell, row 0 is used.
    const int row = qMax(current.row(), 0);
    const int column = current.column();
    // From a name or book column Enter goes to the counted quantity, from the quantity to the
    // price, and from the price to the next row's first column, beeping on the last row. From the
    // amount onward the cell stays put.
    if (column >= 0 && column <= pd::BookAmount) {
        m_grid->setCurrent(row, pd::Quantity);
    } else if (column == pd::Quantity) {
        m_grid->setCurrent(row, pd::Price);
    } else if (column == pd::Price) {
        if (row + 1 < m_model->rowCount()) {
            m_grid->setCurrent(row + 1, 0);
        } else {
            dialogs::beep();
            dialogs::information(this, QStringLiteral("已经到最后一行，不可以再移动。"));
        }
    }
    // Setting the echo to "0" fires Edit6Change whenever its text changes.
    m_echo->setText(QStringLiteral("0"));
    return true;
}

void Tform_pddj::StringGrid1Click() {
    m_echo->setText(QStringLiteral("0"));
}

// A text that parses as a number is refused for its digits. A non-number gets an information box
// when the login's fkc reads "false", and an error report otherwise. With toCount set, the counted
// quantity becomes current after the box.
void Tform_pddj::refuseCount(int row, int column, const QString& typed, bool toCount) {
    // Back first: the box takes the focus, and the editor hands its text to the grid as it loses it.
    const QString kept =
        m_lastCount.row == row && m_lastCount.column == column ? m_lastCount.text : m_model->cell(row, column);
    // The count last accepted in this same cell is preferred over the model's text.
    m_grid->setText(row, column, kept);
    if (num::parseNumber(typed)) {
        dialogs::beep();
        dialogs::information(this, documents::tooManyDigitsText());
        if (toCount)
            m_grid->setCurrent(row, pd::Quantity);
    } else if (LoginState::instance().fkc() == QLatin1String("false")) {
        dialogs::beep();
        dialogs::information(this, documents::invalidNumberText());
        if (toCount)
            m_grid->setCurrent(row, pd::Quantity);
    } else {
        platform::Application::reportError(QStringLiteral("“%1”不是有效的数字").arg(dberror::cutForMessage(typed)));
    }
}

// For example, "" or "  " is accepted as empty and "abc" is refused. A number with more digits
// than keepsEveryDigit allows is refused too.
bool Tform_pddj::noCount(int column, const QString& typed) {
    // A blank count is an empty one.
    return (column == pd::Quantity || column == pd::Price) && !typed.trimmed().isEmpty() &&
           (!num::parseNumber(typed) || !documents::keepsEveryDigit(typed));
}

// Works on a copy of the row, with both counts read as the grid shows them, open editor included.
// Only the amount and the two differences are written back to the model; the typed cells are left
// to the editor. The totals are refreshed in every case.
void Tform_pddj::Edit6Change() {
    const QModelIndex current = m_grid->currentIndex();
    const int row = current.row();
    const int column = current.column();
    const QString m = mask();
    if ((column == pd::Quantity || column == pd::Price) && row >= 0) {
        const QString typed = m_grid->text(row, column);
        // A count that is no number changes nothing, whatever else the row holds.
        if (noCount(column, typed)) {
            refuseCount(row, column, typed);
            return;
        }
        const QString quantity = m_grid->text(row, pd::Quantity);
        const QString price = m_grid->text(row, pd::Price);
        StocktakeRow r = m_model->rows().at(row);
        r.setText(pd::Quantity, quantity);
        r.setText(pd::Price, price);
        // The edited cell has already passed noCount, so when recompute fails the other count is
        // refused.
        if (!Stocktake::recompute(r, m)) {
            refuseCount(row, column == pd::Quantity ? pd::Price : pd::Quantity,
                        column == pd::Quantity ? price : quantity);
            return;
        }
        // A row counted again is counted against the book as it is now.
        if ((quantity != m_model->cell(row, pd::Quantity) || price != m_model->cell(row, pd::Price)) &&
            m_model->rebook(row)) {
            r = m_model->rows().at(row);
            r.setText(pd::Quantity, quantity);
            r.setText(pd::Price, price);
            Stocktake::recompute(r, m);
        }
        // Remembered so that a later refusal in this cell can restore the text accepted here.
        m_lastCount = {row, column, typed};
        m_model->setCells(row, r, {pd::Amount, pd::DiffQuantity, pd::DiffAmount});
    }
    showTotals();
}

// ---- viewing and printing ----

void Tform_pddj::Actty1Execute() {
    // Loads the stocktake stored under the shown number into the model.
    try {
        m_model->setRows(Stocktake::load(db(), m_number->text()).rows);
        showTotals();
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

// Read-only: the count buttons are hidden and there are no edit triggers. The query window stays
// disabled until this one closes.
void Tform_pddj::openForViewing(QWidget* query, const QString& number, const QString& date) {
    setOwnedBy(query);
    show();
    raise();
    for (const char* name : kCountTools)
        widgets::setControlVisible(this, QLatin1String(name), false);
    m_number->setText(number);
    m_date->setText(date);
    Actty1Execute();
    setMode(viewCaption(), query);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setEnabled(true);
    if (query)
        query->setEnabled(false);
}

bool Tform_pddj::printableRows() {
    // Reopens the ADOhppd dataset with the shown number and returns whether it holds any rows.
    Tform_data::current()->reopen(QStringLiteral("ADOhppd"),
                                  QStringLiteral("SELECT * FROM 盘点信息详表 WHERE pdhm=? ORDER BY bh"),
                                  {m_number->text()});
    return Tform_data::current()->dataset(QStringLiteral("ADOhppd"))->rowCount() > 0;
}

void Tform_pddj::ToolButton10Click() {
    dialogs::beep();
    dialogs::information(this, msg::printHint(), QStringLiteral("打印提示"));
}

void Tform_pddj::PopupMenurkcxPopup() {
    runHandler(mainWidget(), QStringLiteral("ActxtdyExecute"));
}

// The report reads the ADOhppd rows of the current number, together with the totals from the
// hidden labels.
printentry::Job Tform_pddj::printJob() {
    printableRows();
    return {QStringLiteral("rehppd"),
            QStringLiteral("ActhppdExecute"),
            QStringLiteral("ADOhppd"),
            {m_book->text(), m_counted->text(), m_difference->text()},
            printentry::Rows::DocumentIn};
}

void Tform_pddj::N1Click() {
    printentry::runStandardReport(this, printJob());
}

void Tform_pddj::N2Click() {
    printentry::runReportSettings(this, printJob());
}

void Tform_pddj::ToolButton11Click() {
    close();
}

// Acts only after the base accepts the close. A viewing window, told by its title, re-enables the
// query window and restores the edit triggers, buttons and panel. A counting window re-enables the
// main widget.
void Tform_pddj::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_grid->finishEditing();
    if (windowTitle() == viewCaption()) {
        if (QWidget* query = forms::window(QStringLiteral("Tform_pdcx")))
            query->setEnabled(true);
        m_grid->setEditTriggers(kEditTriggers);
        for (const char* name : kCountTools)
            widgets::setControlVisible(this, QLatin1String(name), true);
        m_panel->setEnabled(true);
    } else if (QWidget* main = mainWidget()) {
        main->setEnabled(true);
    }
}
