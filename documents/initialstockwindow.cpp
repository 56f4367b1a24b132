/*
 * Opening-balance window: a warehouse box above an EntryGrid, with new, save, cancel and exit
 * buttons. The grid receives this window as its hooks, so it takes the two-decimal amount format,
 * the set's moved-price format and the goods' in price from the overrides here. A pick reaches
 * goodsTaken and then ActpdcfExecute, which asks InitialStock::checkPick and clears a refused
 * line. Save runs InitialStock::checkSave and then InitialStock::save, and turns the Outcome into
 * messages and focus. A successful save clears the form and returns it to idle, as Cancel does.
 */
#include "initialstockwindow.h"
#include "entrycontrols.h"

#include "initialstock.h"
#include "widgets/gridecho.h"

#include "shell/loginstate.h"

#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "widgets/windowplacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlRecord>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace documents;
using namespace documents::entrycontrols;

namespace {

// Amounts of opening balances keep two decimals whatever the set's format.
const QString kFixed = QStringLiteral("0.00");

// Starts from the shared goods-line columns and widens only the name column to 100.
QList<GridColumn> csrkColumns() {
    QList<GridColumn> columns = goodsLineColumns();
    columns[cell::Name].width = 100;
    return columns;
}

// A hundred lines; Enter walks every cell of a line and checks nothing; a number that is no number is said and
// leaves the totals as they were.
GridRules csrkRules() {
    GridRules rules;
    rules.columns = csrkColumns();
    rules.lines = 100;
    rules.dropDownSize = QSize(600, 150);
    // No floating controls and no location list; the grid sizes below rely on these column-only
    // lines.
    rules.floatingControls = false;
    rules.locationList = false;
    rules.search = SearchMethod::Name;
    // Enter does not jump to the line below from any cell.
    rules.line.advanceBelow = cell::Stop;
    // No column triggers a check on Enter; this window checks a line only when goods are taken,
    // through goodsTaken.
    rules.line.checkAfter.clear();
    rules.line.reportInvalidNumber = true;
    rules.line.keepTotalsOnRefusal = true;
    return rules;
}

} // namespace

Tform_csrk::Tform_csrk(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_csrk"));
    setWindowTitle(QStringLiteral("初始入库"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_newButton = addTool(toolBar, "ToolButton1", "新入库&A");
    m_saveButton = addTool(toolBar, "ToolButton2", "保存&S");
    m_cancelButton = addTool(toolBar, "ToolButton3", "取消&C");
    toolBar->addSeparator();
    QToolButton* exit = addTool(toolBar, "ToolButton11", "退出&X");
    layout->addWidget(toolBar);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(m_panel, 1);
    auto* body = new QVBoxLayout(m_panel);
    body->setContentsMargins(4, 2, 4, 4);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("收货仓库："), m_panel));
    m_warehouse = headerBox("ComboBox3", m_panel);
    top->addWidget(m_warehouse);
    QToolButton* pickWarehouse = pickButton("SpeedButton3", m_panel);
    top->addWidget(pickWarehouse);
    top->addStretch();
    // Passing *this makes the grid call this window's EntryGridHooks overrides. The grid's search
    // controls are placed on the warehouse row.
    m_lines = new EntryGrid(csrkRules(), *this, m_panel);
    for (QWidget* w : m_lines->searchControls())
        top->addWidget(w);
    body->addLayout(top);
    grid()->setToolTip(QStringLiteral("双击选取货品"));
    body->addWidget(grid(), 1);
    m_lines->totalsRow()->addStretch();
    body->addLayout(m_lines->totalsRow());
    m_lines->findChild<widgets::GridEcho*>()->setObjectName(QStringLiteral("tdisplay09"));

    platform::connectGuarded(m_newButton, &QToolButton::clicked, this, &Tform_csrk::ToolButton1Click);
    platform::connectGuarded(m_saveButton, &QToolButton::clicked, this, &Tform_csrk::ToolButton2Click);
    platform::connectGuarded(m_cancelButton, &QToolButton::clicked, this, &Tform_csrk::ToolButton3Click);
    platform::connectGuarded(exit, &QToolButton::clicked, this, &Tform_csrk::ToolButton11Click);
    platform::connectGuarded(pickWarehouse, &QToolButton::clicked, this, &Tform_csrk::SpeedButton3Click);
    // Any edit of the warehouse text, typed or chosen from the list, runs ComboBox3Change.
    platform::connectGuarded(m_warehouse, &QComboBox::editTextChanged, this, &Tform_csrk::ComboBox3Change);
    // The filter also makes Enter in the box's line edit run ComboBox3Change, and it swallows the
    // key.
    m_warehouse->lineEdit()->installEventFilter(this);
    platform::connectGuarded(m_lines->deleteLineAction(), &QAction::triggered, this, &Tform_csrk::N1Click);
    platform::connectGuarded(m_lines, &EntryGrid::searchChosen, this, &Tform_csrk::radiohprkClick);
    platform::connectGuarded(grid(), &QTableWidget::cellDoubleClicked, this, &Tform_csrk::StringGrid1DblClick);

    // The three buttons and the panel all start disabled; setIdle later switches them as one set.
    m_newButton->setEnabled(false);
    m_saveButton->setEnabled(false);
    m_cancelButton->setEnabled(false);
    m_panel->setEnabled(false);
    // The given size is the least; text in the installed faces that needs more room gets it, and the grid shows
    // every column of a line without scrolling sideways.
    const int wholeGrid = grid()->verticalHeader()->sizeHint().width() + grid()->horizontalHeader()->length() +
                          2 * grid()->frameWidth() + grid()->verticalScrollBar()->sizeHint().width() +
                          body->contentsMargins().left() + body->contentsMargins().right();
    // Only the width is widened by the grid's sum; the height stays at least 426. For example, if
    // header, columns, frame, scroll bar and margins come to 650 pixels, the window is 650 wide. A
    // fixed size also stops the user from resizing the window.
    setFixedSize(QSize(617, 426).expandedTo(sizeHint()).expandedTo(QSize(wholeGrid, 0)));
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}

QString Tform_csrk::amountFormat() const {
    return kFixed;
}

QString Tform_csrk::movedPriceFormat() const {
    // The price is rewritten in the logged-in set's xsdcd format.
    return LoginState::instance().xsdcd();
}

std::optional<QString> Tform_csrk::pickPrice(const QSqlRecord& goods) const {
    const QVariant rbdj = goods.value(QStringLiteral("rbdj"));
    if (rbdj.isNull() || rbdj.toString().isEmpty())
        return std::nullopt;
    return num::plainNumber(rbdj.toDouble());
}

void Tform_csrk::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // Only a show the program asks for resets the window through FormShow. A spontaneous show from
    // the window system, such as a restore from minimised, keeps what was entered.
    if (!event->spontaneous())
        FormShow();
}

void Tform_csrk::FormShow() {
    ActhprkclearExecute();
    // Columns are set again on each show, so the widths of csrkColumns apply afresh.
    grid()->setColumns(csrkColumns());
    // The blocker lasts to the end of FormShow, so refilling and blanking the box do not fire
    // editTextChanged and ComboBox3Change.
    const QSignalBlocker quiet(m_warehouse);
    m_warehouse->clear();
    // With no connection the box stays empty. Otherwise it lists warehouses in seq order.
    if (connected())
        for (const QSqlRecord& r : sql::rows(db(), QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq")))
            m_warehouse->addItem(r.value(0).toString());
    // Blank text means no warehouse is chosen until the user picks or types one.
    m_warehouse->setEditText(QString());
}

void Tform_csrk::ActhprkclearExecute() {
    // An open cell editor is closed before the lines are cleared.
    grid()->finishEditing();
    {
        // The blocker lives only for this block, so blanking the warehouse does not clear the grid
        // through ComboBox3Change as well as through the clear below.
        const QSignalBlocker quiet(m_warehouse);
        m_warehouse->setEditText(QString());
    }
    m_lines->clear();
}

// Idle means panel, Save and Cancel are off and New is on. While entering, the opposite holds.
void Tform_csrk::setIdle(bool idle) {
    m_panel->setEnabled(!idle);
    m_newButton->setEnabled(idle);
    m_saveButton->setEnabled(!idle);
    m_cancelButton->setEnabled(!idle);
}

void Tform_csrk::ToolButton1Click() {
    m_panel->setEnabled(true);
    // A fresh entry starts from empty lines and a blank warehouse.
    ActhprkclearExecute();
    setIdle(false);
}

void Tform_csrk::ToolButton3Click() {
    ActhprkclearExecute();
    setIdle(true);
}

void Tform_csrk::ToolButton11Click() {
    close();
}

void Tform_csrk::closeEvent(QCloseEvent* event) {
    // The base class decides whether the close goes ahead. Only an accepted close hides the grid's
    // popups and re-enables the main widget, if there is one.
    widgets::FormWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_lines->hidePopups();
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}

bool Tform_csrk::eventFilter(QObject* watched, QEvent* event) {
    // Only Enter in the warehouse's line edit is taken. Returning true stops the key here, so the
    // combo box does not act on it too. Every other event goes to the base filter.
    if (watched == m_warehouse->lineEdit() && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent*>(event))) {
        ComboBox3Change();
        return true;
    }
    return widgets::FormWindow::eventFilter(watched, event);
}

void Tform_csrk::ComboBox3Change() {
    grid()->finishEditing();
    grid()->clearAll();
    grid()->setCurrent(1, cell::Name);
}

void Tform_csrk::SpeedButton3Click() {
    openListPicker(this, QStringLiteral("TForm_ckzl"), QStringLiteral("初始入库-选择仓库"),
                   {QStringLiteral("ToolButton9")});
}

void Tform_csrk::StringGrid1DblClick() {
    grid()->finishEditing();
    // The goods picker opens on a double click, after any open editor is closed.
    openListPicker(this, QStringLiteral("Tform_hpzl"), QStringLiteral("初始入库-选择货品"));
    // The echo field is cleared once the picker call returns.
    m_lines->echo()->clear();
}

// ---- typing ----

void Tform_csrk::ActpdcfExecute() {
    const int line = grid()->currentLine();
    std::optional<QString> refusal;
    try {
        // The current line is checked against the chosen warehouse's stock and against the lines
        // above it.
        refusal = InitialStock::checkPick(db(), m_warehouse->currentText(), grid()->lines(), line);
    } catch (const sql::Error& e) {
        // A database error is reported and the line is kept as it is.
        platform::Application::reportError(e.text());
        return;
    }
    if (!refusal)
        return;
    dialogs::beep();
    dialogs::information(this, *refusal);
    // A refused line is emptied, and the cursor returns to its name cell for another pick.
    grid()->clearLine(line);
    grid()->setCurrent(line, cell::Name);
}

// ---- saving ----

void Tform_csrk::ToolButton2Click() {
    // Closing the editor first puts the last typed value into lines() before the checks read it.
    grid()->finishEditing();
    const QString warehouse = m_warehouse->currentText();
    // Focus follows the failure. A named control means the warehouse box, the only control named
    // here. Otherwise a column of 0 or more moves the grid cursor to that line and column. A
    // failure with neither, such as the name check's or the stocked-goods refusal with column -1,
    // leaves focus where it is.
    const auto showFailure = [this](const EntryFailure& f) {
        if (!f.control.isEmpty()) {
            m_warehouse->setFocus();
        } else if (f.column >= 0) {
            grid()->setFocus();
            grid()->setCurrent(f.line, f.column);
        }
    };
    if (const auto f = InitialStock::checkSave(grid()->lines(), warehouse)) {
        dialogs::beep();
        dialogs::information(this, f->text);
        showFailure(*f);
        return;
    }
    const InitialStock::Outcome o = InitialStock::save(db(), warehouse, grid()->lines());
    switch (o.status) {
    case InitialStock::Outcome::Saved:
        // The form is cleared and set idle before the success message appears.
        ToolButton3Click();
        dialogs::information(this, QStringLiteral("初始入库成功！"));
        break;
    case InitialStock::Outcome::Refused:
        // Only the duplicate-line refusal beeps with an information box. The stocked-goods and
        // name-check refusals use a plain box with the application's title.
        if (o.beep) {
            dialogs::beep();
            dialogs::information(this, o.failure.text);
        } else {
            dialogs::show(this, platform::Application::title(), o.failure.text, dialogs::Icon::None,
                          dialogs::Buttons::Ok);
        }
        showFailure(o.failure);
        break;
    case InitialStock::Outcome::Failed:
        dialogs::beep();
        // The Outcome's text is not shown here; the user sees a fixed message instead.
        dialogs::information(this, QStringLiteral("初始入库失败！"));
        break;
    }
}
