/*
 * Builds and drives the entry window of a stock document. build lays out the tool bar, the header
 * (EntryHeader) and the line grid (EntryGrid), then wires their signals to the handler slots. The
 * kind's kind(), texts() and shape() steer every choice, so one class serves goods in and the
 * configured kinds. Stock rules go to entrystock with the issuing box's current text, and the grid
 * calls back through the hook overrides. The window title is the mode: new, modify and view are
 * told apart by exact comparison with the kind's captions, and each title change re-applies
 * read-only state.
 */
#include "entrywindow.h"
#include "entrycontrols.h"
#include "entrystock.h"

#include "namecheck.h"
#include "numbering.h"
#include "stockposting.h"

#include "masterdata/goodslistservice.h"
#include "masterdata/listwindow.h"
#include "shell/loginstate.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace documents {

using namespace entrycontrols;

EntryWindow::EntryWindow(QWidget* parent) : widgets::FormWindow(parent) {}

// One function-local static default EntryShape, so goods in gets the struct's defaults; kinds
// replace the whole shape by overriding this method.
const EntryShape& EntryWindow::shape() const {
    static const EntryShape goodsIn;
    return goodsIn;
}

QString EntryWindow::amountFormat() const {
    // An empty fixedFormat falls back to the set's format from the login state; any non-empty
    // fixedFormat wins over it.
    return shape().fixedFormat.isEmpty() ? LoginState::instance().xsdcd() : shape().fixedFormat;
}

// Beeps, shows the text in a plain box under the application title, then empties the current line
// and puts the cursor back on its name cell so the clerk picks again.
void EntryWindow::refuseLine(const QString& text) {
    dialogs::beep();
    dialogs::show(this, platform::Application::title(), text, dialogs::Icon::None, dialogs::Buttons::Ok);
    const int line = grid()->currentLine();
    grid()->clearLine(line);
    grid()->setCurrent(line, cell::Name);
}

const DocumentKind& EntryWindow::kind() const {
    return documents::kind(Kind::GoodsIn);
}

QString EntryWindow::newCaption() const {
    return platform::Application::title() + texts().newCaption;
}

bool EntryWindow::isModifyMode() const {
    // Both modify captions count, the audit centre's and the query's; the match is on the whole
    // title, so any other caption is not a modify mode.
    return windowTitle() == texts().modifyCaption || windowTitle() == texts().queryModifyCaption;
}

void EntryWindow::build() {
    const EntryTexts& t = texts();
    const EntryShape& sh = shape();
    resize(960, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(buildToolBar());

    // Panel1: header, search method, grid and totals.
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(m_panel, 1);
    auto* body = new QVBoxLayout(m_panel);
    // The partner box comes first when the kind has a partner, even if it is also a transfer; a
    // transfer without one starts with the issuing warehouse; otherwise there is no first box.
    const FirstBox first = kind().hasPartner ? FirstBox::Partner
                           : kind().transfer ? FirstBox::IssuingWarehouse
                                             : FirstBox::None;
    // The type box appears only when the header shows a type and the kind does not fix one.
    const bool typeBox = kind().headerHasType && kind().fixedType.isEmpty();
    m_header =
        new EntryHeader({t.partnerLabel, t.warehouseLabel, first, typeBox, !hasLocationList(), sh.header}, m_panel);
    body->addLayout(m_header->layout());

    GridRules rules{columns(), lineRows(), QSize(700, 160), true, hasLocationList(), SearchMethod::Code, sh.line};
    // Without the location list the default walk goes on to the remark.
    if (!hasLocationList() && rules.line.advanceBelow == cell::Location)
        rules.line.advanceBelow = cell::Remark;
    m_lines = new EntryGrid(rules, *this, m_panel);
    auto* search = new QHBoxLayout;
    for (QWidget* w : m_lines->searchControls())
        search->addWidget(w);
    search->addStretch();
    body->addLayout(search);
    body->addWidget(grid(), 1);
    // Tab from the summary goes on to the lines, as Enter does.
    QWidget::setTabOrder(m_header->summary(), grid());
    QHBoxLayout* totals = m_lines->totalsRow();
    totals->addStretch();
    m_auditState = new QLabel(m_panel);
    m_auditState->setObjectName(QStringLiteral("Label10"));
    m_auditState->hide();
    totals->addWidget(m_auditState);
    body->addLayout(totals);

    // The window starts inert: New, Save and the panel are disabled, and setButtons and
    // setPanelEnabled switch them as the modes change.
    connectHandlers();
    m_newButton->setEnabled(false);
    m_saveButton->setEnabled(false);
    m_panel->setEnabled(false);
}

// Tool bar, its print menu and the two save modes.
QHBoxLayout* EntryWindow::buildToolBar() {
    const EntryTexts& t = texts();
    auto* top = new QHBoxLayout;
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_newButton = addTool(toolBar, "ToolButton1", "新单&A");
    m_saveButton = addTool(toolBar, "ToolButton2", "保存&S");
    m_cancelButton = addTool(toolBar, "ToolButton3", "取消&C");
    auto* separator = new QFrame(toolBar);
    separator->setObjectName(QStringLiteral("ToolButton4"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    // ToolButton4 is this separator; in a tool bar it is shown and hidden through the QAction that
    // addWidget returns, which the property carries for the by-name visibility calls in openStored
    // and closeEvent.
    separator->setProperty("toolAction", QVariant::fromValue(static_cast<QObject*>(toolBar->addWidget(separator))));
    QToolButton* print = addTool(toolBar, "ToolButton10", "打印&P");
    auto* printMenu = new QMenu(print);
    printMenu->setObjectName(t.printMenu);
    QAction* n15 = printMenu->addAction(QStringLiteral("标准报表"));
    n15->setObjectName(t.standardItem);
    platform::connectGuarded(n15, &QAction::triggered, this, &EntryWindow::N15Click);
    // The standard report item always exists; the settings item is added only when the kind names
    // one.
    if (!t.settingsItem.isEmpty()) {
        QAction* n16 = printMenu->addAction(QStringLiteral("报表设置"));
        n16->setObjectName(t.settingsItem);
        platform::connectGuarded(n16, &QAction::triggered, this, &EntryWindow::N16Click);
    }
    // Without a menu the button keeps its drop-down arrow: only the hint answers it.
    print->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu is built and its aboutToShow connected whatever the shape; only kinds with
    // hasPrintMenu attach it to the button.
    if (shape().hasPrintMenu)
        print->setMenu(printMenu);
    toolBar->addSeparator();
    QToolButton* exit = addTool(toolBar, "ToolButton11", "退出&X");
    top->addWidget(toolBar);
    top->addStretch();
    m_afterAudit = new QRadioButton(QStringLiteral("审核后过帐"), this);
    m_afterAudit->setObjectName(QStringLiteral("RadioButton1"));
    m_direct = new QRadioButton(QStringLiteral("直接过帐"), this);
    m_direct->setObjectName(QStringLiteral("RadioButton2"));
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_afterAudit);
    modes->addButton(m_direct);
    // After-audit posting is the starting choice until ActsystemExecute reads the set's own
    // setting.
    m_afterAudit->setChecked(true);
    top->addWidget(m_afterAudit);
    top->addWidget(m_direct);

    platform::connectGuarded(m_newButton, &QToolButton::clicked, this, &EntryWindow::ToolButton1Click);
    platform::connectGuarded(m_saveButton, &QToolButton::clicked, this, &EntryWindow::ToolButton2Click);
    platform::connectGuarded(m_cancelButton, &QToolButton::clicked, this, &EntryWindow::ToolButton3Click);
    platform::connectGuarded(print, &QToolButton::clicked, this, &EntryWindow::ToolButton10Click);
    platform::connectGuarded(exit, &QToolButton::clicked, this, &EntryWindow::ToolButton11Click);
    platform::connectGuarded(printMenu, &QMenu::aboutToShow, this, &EntryWindow::PopupMenuhprkPopup);
    return top;
}

// The handlers of header and grid, named as the window names them.
void EntryWindow::connectHandlers() {
    platform::connectGuarded(m_header->pickButton(1), &QToolButton::clicked, this, &EntryWindow::SpeedButton1Click);
    platform::connectGuarded(m_header->pickButton(2), &QToolButton::clicked, this, &EntryWindow::SpeedButton2Click);
    platform::connectGuarded(m_header->pickButton(3), &QToolButton::clicked, this, &EntryWindow::SpeedButton3Click);
    platform::connectGuarded(m_header->pickButton(4), &QToolButton::clicked, this, &EntryWindow::SpeedButton4Click);
    connect(m_header, &EntryHeader::gridEntered, this, [this] {
        grid()->setFocus();
        grid()->setCurrent(1, cell::Name);
    });
    platform::connectGuarded(m_header, &EntryHeader::warehouseEntered, this, &EntryWindow::fillLocations);
    platform::connectGuarded(m_lines->deleteLineAction(), &QAction::triggered, this, &EntryWindow::N1Click);
    platform::connectGuarded(m_lines->goodsButton(), &QToolButton::clicked, this, &EntryWindow::SButtonClick);
    platform::connectGuarded(m_lines, &EntryGrid::searchChosen, this, &EntryWindow::searchMethodClick);
    // A double click in any cell opens the goods picker, as the goods button does.
    platform::connectGuarded(grid(), &QTableWidget::cellDoubleClicked, this, &EntryWindow::SButtonClick);
    platform::connectGuarded(grid(), &QTableWidget::cellClicked, this, &EntryWindow::StringGrid1Click);
    platform::connectGuarded(grid(), &LineGrid::focusLeft, this, &EntryWindow::StringGrid1Exit);
}

// ---- showing, clearing, settings ----

void EntryWindow::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // A spontaneous show, one that comes from the window system, such as a restore, returns here,
    // so the document being typed is not cleared.
    if (event->spontaneous())
        return;
    // FormShow
    if (connected() && shape().readsSettings)
        ActsystemExecute();
    clearDocument();
    m_lines->placeFloatingControls();
    // Without a connection the header's partner and type lists stay unfilled.
    if (connected())
        m_header->fillLists(db(), partnerItemsStatement(), typeItemsStatement());
}

void EntryWindow::ActsystemExecute() {
    // Only the first row by seq is read. With no row, rows.value(0) is an empty record and every
    // value is empty: the search method falls to code, posting to after-audit, and both radio
    // buttons are disabled.
    const QList<QSqlRecord> rows =
        sql::rows(db(), QStringLiteral("SELECT hpcx, sfgz, gzqx FROM 系统信息表 ORDER BY seq LIMIT 1"));
    const QSqlRecord r = rows.value(0);
    const QString hpcx = r.value(QStringLiteral("hpcx")).toString();
    // hpcx "hz" chooses search by name, "py" by pinyin, and anything else, including empty, by
    // code.
    m_lines->setSearchMethod(hpcx == QLatin1String("hz")   ? SearchMethod::Name
                             : hpcx == QLatin1String("py") ? SearchMethod::Pinyin
                                                           : SearchMethod::Code);
    (r.value(QStringLiteral("sfgz")).toString() == QLatin1String("true") ? m_direct : m_afterAudit)->setChecked(true);
    const bool mayChoose = r.value(QStringLiteral("gzqx")).toString() == QLatin1String("true");
    m_afterAudit->setEnabled(mayChoose);
    m_direct->setEnabled(mayChoose);
}

void EntryWindow::clearDocument() {
    // Any open cell edit is ended before the header and the lines are emptied.
    grid()->finishEditing();
    m_header->clear();
    m_lines->clear();
}

QList<RequiredBox> EntryWindow::requiredBoxes() const {
    return m_header->requiredBoxes(texts().partnerEmpty, texts().warehouseEmpty);
}

QString EntryWindow::typeItemsStatement() const {
    return QStringLiteral("SELECT rkdj FROM 入库单据类型表 ORDER BY seq");
}

QString EntryWindow::partnerItemsStatement() const {
    return QStringLiteral("SELECT dwjc FROM 往来单位信息表 ORDER BY seq");
}

// The price rule of the kind's goods picker, so that the drop-down and the picker fill the same price.
std::optional<QString> EntryWindow::pickPrice(const QSqlRecord& goods) const {
    const GoodsPick* pick = GoodsListService::pick(texts().goodsPicker);
    if (!pick)
        return std::nullopt;
    // The first write the picker would make to the price column gives the price; an unknown picker
    // or one that writes no price gives nothing, and the grid then keeps its own price.
    for (const PickWrite& w : GoodsListService(db()).pickWrites(*pick, goods, m_header->issuing()->currentText()))
        if (w.column == cell::Price)
            return w.text;
    return std::nullopt;
}

void EntryWindow::ActbdExecute() {
    // Only kinds whose stock checks apply under the set's fkc rule demand that the warehouse hold
    // a row of the picked goods.
    if (entrystock::checks(kind(), LoginState::instance().fkc()))
        requireStockRow();
}

void EntryWindow::requireStockRow() {
    const int line = grid()->currentLine();
    // The current line's code is looked up in the issuing warehouse; the shown name only feeds the
    // refusal's words.
    const std::optional<QString> refusal = entrystock::absence(
        db(), m_header->issuing()->currentText(), grid()->text(line, cell::Code), grid()->text(line, cell::Name));
    if (!refusal)
        return;
    // Unlike refuseLine, the refusal here uses the information dialog, then empties the line and
    // returns the cursor to its name.
    dialogs::beep();
    dialogs::information(this, *refusal);
    grid()->clearLine(line);
    grid()->setCurrent(line, cell::Name);
}

// The echo's stock test of the current line's quantity; a refusal (after the warning) empties quantity and amount.
bool EntryWindow::quantityAllowed(int line) {
    // The grid's current line is used instead of the argument.
    Q_UNUSED(line);
    // Kinds with no checkEnding accept any quantity, even text that is no number, since the parse
    // below is never reached.
    if (kind().checkEnding.isEmpty())
        return true;
    const int current = grid()->currentLine();
    const auto text = [this, current](int column) { return grid()->text(current, column); };
    // A refused quantity empties its cells and leaves the totals as they were.
    const auto refuse = [&] {
        dialogs::beep();
        grid()->setText(current, cell::Quantity, QString());
        grid()->setText(current, cell::Amount, QString());
        return false;
    };
    // The quantity is read whatever the switch says: one that is no number (or none) is emptied.
    const std::optional<double> quantity = num::parseNumber(text(cell::Quantity));
    if (!quantity)
        return refuse();
    if (!entrystock::checks(kind(), LoginState::instance().fkc()))
        return true;
    // No warehouse yet: there is no stock to weigh the figure against; it stays as typed for when there is.
    if (refusedForWarehouse())
        return false;
    // The shortage test weighs the parsed figure against the issuing warehouse's row; for example
    // 5 typed with less held gives a refusal, which is shown and then empties both cells.
    const std::optional<QString> refusal = entrystock::shortage(
        db(), m_header->issuing()->currentText(), text(cell::Code), text(cell::Name), text(cell::Unit), *quantity);
    if (!refusal)
        return true;
    dialogs::show(this, platform::Application::title(), *refusal, dialogs::Icon::None, dialogs::Buttons::Ok);
    return refuse();
}

// Goods issued from a warehouse take their price and their stock from it: before the warehouse is chosen a take is
// refused, the line keeps what was typed, and the clerk is sent to the warehouse box.
bool EntryWindow::refusedForWarehouse() {
    QComboBox* issuing = m_header->issuing();
    // Only kinds with a checkEnding need the issuing box filled; a filled box, whatever its text,
    // lets the take through.
    if (kind().checkEnding.isEmpty() || !issuing->currentText().isEmpty())
        return false;
    dialogs::beep();
    // The issuing box may be the partner box or the warehouse box, and the warning names whichever
    // it is.
    dialogs::information(this, issuing == m_header->partner() ? texts().partnerEmpty : texts().warehouseEmpty);
    issuing->setFocus();
    return true;
}

bool EntryWindow::mayTakeGoods() {
    // The grid asks this before it takes a pick; a true from refusedForWarehouse means the pick is
    // refused.
    return !refusedForWarehouse();
}

void EntryWindow::goodsTaken() {
    // The stock presence check runs first, so a line it empties reaches the duplicate check
    // already cleared.
    ActbdExecute();
    ActpdcfExecute();
}

void EntryWindow::ActpdcfExecute() {
    if (shape().duplicateCheck)
        m_lines->refuseDuplicate();
}

void EntryWindow::StringGrid1Exit() {
    // Leaving the grid recomputes the line amounts, except in a read-only grid, where nothing may
    // change.
    if (!grid()->isReadOnly())
        m_lines->recomputeAmounts();
}

void EntryWindow::N1Click() {
    // Deleting is ignored in a read-only grid and in kinds whose line rules forbid it; a removal
    // always recomputes the totals.
    if (grid()->isReadOnly() || !shape().line.lineDeletion)
        return;
    m_lines->removeCurrentLine();
    m_lines->recomputeTotals(true);
}

void EntryWindow::setButtons(bool newDoc, bool save, bool cancel) {
    m_newButton->setEnabled(newDoc);
    m_saveButton->setEnabled(save);
    m_cancelButton->setEnabled(cancel);
}

void EntryWindow::setPanelEnabled(bool enabled) {
    m_panel->setEnabled(enabled);
}

// ---- 新单, 取消, 退出 ----

void EntryWindow::ToolButton1Click() {
    // Opens a new document: panel on and cleared, cursor on the first header box, then a number
    // drawn for today; New is disabled and Save and Cancel enabled until the document is saved or
    // cancelled.
    setPanelEnabled(true);
    clearDocument();
    m_header->first()->setFocus();
    m_lines->placeFloatingControls();
    const DocumentNumber n = DocumentNumbering::next(db(), kind(), dates::Clock::today());
    m_header->setNumber(n.number, n.serial);
    setButtons(false, true, true);
}

void EntryWindow::ToolButton3Click() {
    // Returns to the idle state: the document is emptied, only New stays enabled, the location
    // list is hidden and the panel is disabled.
    clearDocument();
    setButtons(true, false, false);
    m_lines->hideLocations();
    setPanelEnabled(false);
}

void EntryWindow::ToolButton11Click() {
    // In a modify mode the panel is enabled again before the close runs.
    if (isModifyMode())
        setPanelEnabled(true);
    close();
}

void EntryWindow::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    // If the base class refused the close, nothing is restored.
    if (!event->isAccepted())
        return;
    m_lines->hidePopups();
    const EntryTexts& t = texts();
    const QString caption = windowTitle();
    // What is restored depends on the caption: a new document re-enables the main window; a modify
    // mode shows New and Cancel again, disables Save and refreshes its opener; the view mode
    // re-enables the query window and shows again every control openStored hid.
    if (caption == newCaption()) {
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
    } else if (isModifyMode()) {
        widgets::setControlVisible(this, QStringLiteral("ToolButton1"), true);
        widgets::setControlVisible(this, QStringLiteral("ToolButton3"), true);
        m_saveButton->setEnabled(false);
        refreshOpener(caption);
    } else if (caption == t.viewCaption) {
        if (QWidget* query = forms::window(t.queryWindow))
            query->setEnabled(true);
        for (const char* name : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4"})
            widgets::setControlVisible(this, QLatin1String(name), true);
        setPanelEnabled(true);
        for (QWidget* w : hiddenWhenViewing())
            w->show();
        m_auditState->hide();
    }
}

void EntryWindow::refreshOpener(const QString& caption) {
    const EntryTexts& t = texts();
    // An audit centre opener is re-enabled and reruns the handler of its checked radio button,
    // RadioButton1 first, then the kind's own; any other caption re-enables the kind's query
    // window and reruns its ToolButton13Click. An opener that is not open is left alone.
    if (caption == t.modifyCaption) {
        QWidget* audit = forms::window(QStringLiteral("Tform_shzx"));
        if (!audit)
            return;
        audit->setEnabled(true);
        const auto checked = [audit](const QString& name) {
            auto* b = audit->findChild<QRadioButton*>(name);
            return b && b->isChecked();
        };
        if (checked(QStringLiteral("RadioButton1")))
            runHandler(audit, QStringLiteral("RadioButton1Click"));
        else if (checked(t.auditRadio))
            runHandler(audit, t.auditRadio + QStringLiteral("Click"));
    } else {
        QWidget* query = forms::window(t.queryWindow);
        if (!query)
            return;
        query->setEnabled(true);
        runHandler(query, QStringLiteral("ToolButton13Click"));
    }
}

void EntryWindow::changeEvent(QEvent* event) {
    widgets::FormWindow::changeEvent(event);
    // m_lines is null until build runs, so a title set before that is not passed on to the grid
    // and header.
    if (event->type() == QEvent::WindowTitleChange && m_lines)
        applyViewMode(isViewMode());
}

void EntryWindow::applyViewMode(bool view) {
    m_lines->setReadOnly(view);
    m_header->setEditable(!view);
}

QList<QWidget*> EntryWindow::hiddenWhenViewing() const {
    return m_lines->searchControls() << m_afterAudit << m_direct;
}

void EntryWindow::openStored(QWidget* opener, const QString& caption, const QString& number, const QString& state) {
    // New and Cancel are always hidden for a stored document; the view mode also hides Save, the
    // separator, the search controls and both posting modes, while a modify mode enables Save.
    setOwnedBy(opener);
    show();
    raise();
    const bool view = caption == texts().viewCaption;
    widgets::setControlVisible(this, QStringLiteral("ToolButton1"), false);
    widgets::setControlVisible(this, QStringLiteral("ToolButton3"), false);
    if (view) {
        widgets::setControlVisible(this, QStringLiteral("ToolButton2"), false);
        widgets::setControlVisible(this, QStringLiteral("ToolButton4"), false);
        for (QWidget* w : hiddenWhenViewing())
            w->hide();
    } else {
        m_saveButton->setEnabled(true);
    }
    // The number box is filled before ActdisplayExecute runs.
    m_header->number()->setText(number);
    ActdisplayExecute();
    // The view mode keeps the panel usable for scrolling; its controls are read-only.
    setPanelEnabled(true);
    fillLocations();
    // The audit line is shown only in the view mode and only when a state was given.
    if (view && !state.isEmpty()) {
        m_auditState->setText(QStringLiteral("审核状态：") + state);
        m_auditState->show();
    }
    setMode(caption, opener);
    // The opener stays disabled until closeEvent re-enables the audit centre or the kind's query
    // window, which it finds by name, not through this pointer.
    if (opener)
        opener->setEnabled(false);
}

// ---- header ----

void EntryWindow::ComboBox3Change() {
    // Kinds without a location list ignore the warehouse box's change; otherwise the cursor moves
    // on to the summary and the locations are refilled.
    if (!hasLocationList())
        return;
    m_header->summary()->setFocus();
    fillLocations();
}

void EntryWindow::fillLocations() {
    // The locations follow the warehouse box's text, not the issuing box's.
    m_lines->fillLocations(m_header->warehouse()->currentText());
}

// ---- pickers ----

void EntryWindow::openPicker(const QString& className, const QString& caption, const QStringList& tools) {
    openListPicker(this, className, caption, tools);
}

void EntryWindow::SpeedButton1Click() {
    // Kinds with a customer picker tick the customer data first; then the ADOgys dataset is
    // reopened on the whole partner table before the picker opens.
    if (shape().customerPicker)
        LoginState::instance().tickCustomer();
    Tform_data::current()->reopen(QStringLiteral("ADOgys"), QStringLiteral("SELECT * FROM 往来单位信息表"));
    openPicker(QStringLiteral("Tform_gyszl"), texts().partnerPicker);
}

void EntryWindow::SpeedButton2Click() {
    openPicker(QStringLiteral("Tform_ygzl"), texts().employeePicker, {QStringLiteral("ToolButton14")});
}

void EntryWindow::SpeedButton3Click() {
    openPicker(QStringLiteral("TForm_ckzl"), texts().warehousePicker, {QStringLiteral("ToolButton9")});
}

void EntryWindow::SpeedButton4Click() {
    openPicker(QStringLiteral("Tform_djlx"), texts().typePicker);
}

void EntryWindow::SButtonClick() {
    // A read-only grid opens no picker; otherwise the cell edit is ended and the echo emptied
    // before the goods picker opens.
    if (grid()->isReadOnly())
        return;
    grid()->finishEditing();
    m_lines->echo()->clear();
    openPicker(QStringLiteral("Tform_hpzl"), texts().goodsPicker);
}

QList<GridColumn> ConfiguredEntryWindow::columns() const {
    // The configured kinds start from the goods line columns but make every column editable and
    // not numeric, so no key filter holds back what is typed.
    QList<GridColumn> c = goodsLineColumns();
    for (GridColumn& column : c) {
        column.editable = true;
        column.numeric = false;
    }
    return c;
}

} // namespace documents
