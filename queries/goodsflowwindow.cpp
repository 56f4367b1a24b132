/*
 * Runs the 物品流向查询统计 window, which shows one goods' ledger over a date range. A toolbar offers
 * 统计&T, an 打印&P menu and 退出&X. Above a 14-column grid sit the goods fields, filled through the
 * goods picker, an optional warehouse and the period. FormShow resets the criteria and shows an
 * empty one-row ledger. ToolButton12Click stamps the period, checks that a goods is chosen, then
 * keeps the grid that GoodsFlowLedger::build returns in m_result. build also writes 物品流向信息表. Both
 * print entries reopen ADOwplx from that table, so reports always print the last run's ledger, not
 * the grid on screen.
 */
#include "goodsflowwindow.h"

#include "masterdata/goodslistwindow.h"
#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/printentry.h"
#include "widgets/datefield.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using queries::GoodsFlowLedger;
using namespace summarywin;

Tform_wplx::Tform_wplx(QWidget* parent) : SummaryWindow(parent) {
    setObjectName(QStringLiteral("form_wplx"));
    resize(1000, 660);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    // m_run is kept so that ToolButton12Click can put the wait cursor on it while the ledger is
    // built.
    m_run = addTool(bar, "ToolButton12", "统计&T");
    connect(m_run, &QToolButton::clicked, this, &Tform_wplx::ToolButton12Click);
    bar->addSeparator();
    QToolButton* print = addTool(bar, "ToolButton10", "打印&P");
    // With MenuButtonPopup, clicking the button face only shows a hint. The arrow opens the menu,
    // and the operator is stamped before either entry can be chosen.
    print->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(print);
    QAction* n1 = menu->addAction(QStringLiteral("标准报表"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = menu->addAction(QStringLiteral("报表设置"));
    n2->setObjectName(QStringLiteral("N2"));
    print->setMenu(menu);
    connect(print, &QToolButton::clicked, this, [this] { printentry::showFaceHint(this); });
    connect(menu, &QMenu::aboutToShow, this, [] { printentry::stampOperator(); });
    connect(n1, &QAction::triggered, this, &Tform_wplx::N1Click);
    connect(n2, &QAction::triggered, this, &Tform_wplx::N2Click);
    connect(addTool(bar, "ToolButton11", "退出&X"), &QToolButton::clicked, this, &Tform_wplx::ToolButton11Click);
    layout->addWidget(bar);

    auto* row1 = new QHBoxLayout;
    // The goods fields are read-only, so they change only through code and never by typing.
    const auto readOnly = [this](const char* name, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setMaximumWidth(width);
        return e;
    };
    m_code = readOnly("Edit3", 110);
    m_name = readOnly("Edit1", 160);
    m_unit = readOnly("Edit2", 60);
    // This hidden label carries the goods' in price into Criteria::inPrice. build uses it as the
    // opening price only when the stock table has no row for the goods.
    m_inPrice = new QLabel(this);
    m_inPrice->setObjectName(QStringLiteral("Label6"));
    m_inPrice->hide();
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("SButton"));
    pick->setText(QStringLiteral("→"));
    pick->setStyleSheet(QStringLiteral("color: green; font-weight: bold"));
    connect(pick, &QToolButton::clicked, this, &Tform_wplx::SButtonClick);
    row1->addWidget(new QLabel(QStringLiteral("货品编码"), this));
    row1->addWidget(m_code);
    row1->addWidget(pick);
    row1->addWidget(new QLabel(QStringLiteral("名称"), this));
    row1->addWidget(m_name);
    row1->addWidget(new QLabel(QStringLiteral("单位"), this));
    row1->addWidget(m_unit);
    m_warehouseBox = tick("CheckBox2", "仓库名称", this);
    m_warehouse = combo("ComboBox1", this);
    row1->addWidget(m_warehouseBox);
    row1->addWidget(m_warehouse);
    m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), this);
    m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), this);
    row1->addWidget(new QLabel(QStringLiteral("录单日期 从"), this));
    row1->addWidget(m_from);
    row1->addWidget(new QLabel(QStringLiteral("到"), this));
    row1->addWidget(m_to);
    row1->addStretch();
    layout->addLayout(row1);

    // The 14 columns match GoodsFlowLedger::captions() one to one.
    m_grid = summarywin::grid(this, 14, "");
    auto* colours = new ColumnColours(m_grid);
    // Columns 5–7 (in quantity, price, amount) get one colour, 8–10 (out) another, and 11–13
    // (balance) a third. Columns 0–4 keep the default colour.
    for (int c = 5; c <= 13; ++c)
        colours->colours.insert(c, c <= 7    ? QColor(255, 208, 162)
                                   : c <= 10 ? QColor(30, 255, 142)
                                             : QColor(191, 255, 255));
    m_grid->setItemDelegate(colours);
    layout->addWidget(m_grid);
    auto* status = new QStatusBar(this);
    auto* panel0 = new QLabel(QStringLiteral("统计"), status);
    panel0->setAlignment(Qt::AlignCenter);
    status->addWidget(panel0);
    status->addWidget(new QLabel(QStringLiteral("点击绿色方向选择键，选择要统计的货品后，开始统计。"), status), 1);
    layout->addWidget(status);
}

// Widths are reapplied on every show, because the grid is refilled each time.
void Tform_wplx::showResult() {
    summarywin::show(m_grid, m_result);
    setWidths(m_grid, GoodsFlowLedger::widths());
}

// Each opening clears the goods and sets the period to the 30 days ending today, for example the
// 31st back to the 1st. It shows a one-row empty ledger so the headers appear.
void Tform_wplx::FormShow() {
    for (QLineEdit* e : {m_code, m_name, m_unit})
        e->clear();
    m_to->setDate(dates::Clock::today());
    m_from->setDate(m_to->date().addDays(-30));
    m_result = queries::TextGrid(GoodsFlowLedger::captions());
    m_result.appendRow();
    showResult();
    // If the warehouse list fails to load, the error is reported and the window still opens.
    try {
        summarywin::fillWarehouses(m_warehouse);
    } catch (const std::exception& e) {
        report(e);
    }
}

// The period is stamped before the goods check, so 日期表 changes even when no goods is chosen. If
// the stamp fails, nothing else runs.
void Tform_wplx::ToolButton12Click() {
    const QSqlDatabase db = Tform_data::current()->conn();
    try {
        GoodsFlowLedger::stampPeriod(db, m_from->date(), m_to->date());
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    if (m_code->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择要统计的货品编码！"));
        return;
    }
    // m_result is reset first and replaced only if build succeeds. After a failure the empty
    // one-row grid is shown rather than the previous result.
    m_result = queries::TextGrid(GoodsFlowLedger::captions());
    m_result.appendRow();
    // The wait cursor lasts until the function returns, including the final showResult.
    const WaitCursor wait(m_run);
    // An unticked warehouse box passes an empty warehouse, which build treats as every warehouse.
    GoodsFlowLedger::Criteria c{m_from->date(),
                                m_to->date(),
                                m_code->text(),
                                m_name->text(),
                                m_unit->text(),
                                m_inPrice->text(),
                                m_warehouseBox->isChecked() ? m_warehouse->currentText() : QString()};
    try {
        m_result = GoodsFlowLedger::build(db, c);
    } catch (const std::exception& e) {
        report(e);
    }
    showResult();
}

// If the goods list window can't be obtained, the click does nothing. Otherwise the list window is
// tied to this window, shown, and opened as a picker with its own title.
void Tform_wplx::SButtonClick() {
    auto* goods = forms::get<Tform_hpzl>();
    if (!goods)
        return;
    goods->setOwnedBy(this);
    goods->show();
    goods->openAsPicker(this, QStringLiteral("货品流向-选择货品"));
}

void Tform_wplx::reloadLedger() {
    // The ledger as the last 统计&T wrote it, in that order.
    Tform_data::current()->reopen(QStringLiteral("ADOwplx"),
                                  QStringLiteral("select * from 物品流向信息表 order by seq"));
}

// The dataset is reopened first, so the report reads the table as the last 统计&T left it. The
// report does not rebuild the ledger.
void Tform_wplx::N1Click() {
    reloadLedger();
    printentry::runStandardReport(this, {QStringLiteral("rewplx"), {}, QStringLiteral("ADOwplx"), {}});
}

// Report settings use the same freshly reopened ADOwplx dataset as 标准报表.
void Tform_wplx::N2Click() {
    reloadLedger();
    printentry::runReportSettings(this, {{}, QStringLiteral("ActwplxExecute"), QStringLiteral("ADOwplx"), {}});
}
