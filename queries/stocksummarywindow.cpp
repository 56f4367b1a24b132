/*
 * Implements the stock summary window: warehouse and goods-code filters above a five-column grid,
 * whose mode, by goods or by warehouse, follows the window title. 汇总 reads the filters into
 * StockSummary::Criteria, summarizes them with the operator's amount mask, and keeps the resulting
 * TextGrid in m_result for display. Printing stages m_result's rows and launches the print
 * manager. The detail button and the context menu open the stock records window with the same
 * filters and run its query.
 */
#include "stocksummarywindow.h"

#include "stockprint.h"
#include "stockrecordswindow.h"
#include "summarywindow.h"

#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "widgets/formwindow.h"
#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/launcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QSqlRecord>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using queries::StockSummary;

using namespace summarywin;

Tform_kchz::Tform_kchz(QWidget* parent) : SummaryWindow(parent) {
    setObjectName(QStringLiteral("form_kchz"));
    resize(640, 600);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    connect(addTool(bar, "ToolButton1", "汇总&A"), &QToolButton::clicked, this, &Tform_kchz::ToolButton1Click);
    connect(addTool(bar, "ToolButton3", "取消&C"), &QToolButton::clicked, this, &Tform_kchz::ToolButton3Click);
    bar->addSeparator();
    connect(addTool(bar, "ToolButton10", "打印&P"), &QToolButton::clicked, this, &Tform_kchz::ToolButton10Click);
    connect(addTool(bar, "ToolButton11", "退出&X"), &QToolButton::clicked, this, &Tform_kchz::ToolButton11Click);
    layout->addWidget(bar);

    auto* criteria = new QHBoxLayout;
    m_warehouseBox = new QCheckBox(QStringLiteral("仓库名称"), this);
    m_warehouseBox->setObjectName(QStringLiteral("CheckBox4"));
    m_warehouse = new QComboBox(this);
    m_warehouse->setObjectName(QStringLiteral("ComboBox3"));
    m_warehouse->setEditable(true);
    m_warehouse->setMinimumWidth(120);
    m_codeBox = new QCheckBox(QStringLiteral("货品编码"), this);
    m_codeBox->setObjectName(QStringLiteral("CheckBox7"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Edit3"));
    m_code->setMaximumWidth(120);
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("SButton"));
    pick->setText(QStringLiteral("…"));
    auto* detail = new QToolButton(this);
    detail->setObjectName(QStringLiteral("SpeedButton6"));
    detail->setText(QStringLiteral("查看库存明细"));
    detail->setToolTip(QStringLiteral("查看此段时间进货详情"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_warehouseBox, m_warehouse, m_codeBox, m_code, pick, detail})
        criteria->addWidget(w);
    criteria->addStretch();
    layout->addLayout(criteria);
    connect(pick, &QToolButton::clicked, this, &Tform_kchz::SButtonClick);
    connect(detail, &QToolButton::clicked, this, &Tform_kchz::SpeedButton6Click);

    m_grid = summarywin::grid(this, 5, "右击出现库存明细查询菜单样");
    // Columns 3 and 4, quantity and amount, are right-aligned.
    for (int c = 3; c < 5; ++c)
        model(m_grid)->setAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(m_grid);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* n1 = menu->addAction(QStringLiteral("查看库存明细"));
    n1->setObjectName(QStringLiteral("N1"));
    connect(n1, &QAction::triggered, this, &Tform_kchz::N1Click);
    // The point is mapped from the viewport, because a scroll area reports
    // customContextMenuRequested in viewport coordinates.
    connect(m_grid, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) { menu->popup(m_grid->viewport()->mapToGlobal(at)); });
    layout->addWidget(m_grid);
}

// Read from the title at each use, so a title set before showing decides both the captions and the
// summary.
StockSummary::Mode Tform_kchz::summaryMode() const {
    return StockSummary::modeOf(windowTitle());
}

void Tform_kchz::FormShow() {
    // The grid starts empty with the current mode's captions, then takes fixed column widths.
    m_result = queries::TextGrid(StockSummary::captions(summaryMode()));
    showResult();
    const QList<int> widths = StockSummary::widths();
    for (int c = 0; c < widths.size(); ++c)
        m_grid->setColumnWidth(c, widths.at(c));
    m_warehouse->setEditText(QString());
    m_code->clear();
    try {
        summarywin::fillWarehouses(m_warehouse);
    } catch (const std::exception& e) {
        report(e);
    }
}

void Tform_kchz::showResult() {
    summarywin::show(m_grid, m_result);
}

void Tform_kchz::ToolButton1Click() {
    // The old result is cleared and shown before summarizing, so a failed summary leaves an empty
    // grid rather than stale rows.
    m_result.clear();
    showResult();
    StockSummary::Criteria c;
    c.warehouseTicked = m_warehouseBox->isChecked();
    c.warehouse = m_warehouse->currentText();
    c.codeTicked = m_codeBox->isChecked();
    c.code = m_code->text();
    try {
        m_result =
            StockSummary::summarize(Tform_data::current()->conn(), summaryMode(), c, LoginState::instance().xsdcd());
    } catch (const std::exception& e) {
        report(e);
    }
    showResult();
}

void Tform_kchz::ToolButton10Click() {
    // No test for an empty result: the caption row and the closing empty row are printed all the same.
    try {
        // The print handler runs before the rows are staged; if either throws, the print manager
        // is not launched.
        runHandler(mainWidget(), QStringLiteral("ActxtdyExecute"));
        queries::stageTextRows(Tform_data::current()->conn(), m_result.stagingRows());
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    launcher::PrintManagerLauncher::launch();
}

void Tform_kchz::SButtonClick() {
    pickGoods(this, QStringLiteral("库存汇总-选择货品"));
}

void Tform_kchz::SpeedButton6Click() {
    // The records window is looked up by class name; when it is absent or not a widget, nothing
    // happens.
    QObject* stock = forms::object(QStringLiteral("Tform_kccx"));
    auto* window = qobject_cast<QWidget*>(stock);
    if (!window)
        return;
    widgets::nameOpener(window, this);
    window->show();
    window->raise();
    // Its warehouse and code texts are emptied first, so an earlier visit's texts are gone even
    // when the filter here is unticked.
    writeControl(stock, QStringLiteral("ComboBox1"), QString());
    writeControl(stock, QStringLiteral("Edit1"), QString());
    // A filter is passed on only when ticked and non-empty, and it also ticks the records window's
    // matching box.
    if (m_warehouseBox->isChecked() && !m_warehouse->currentText().isEmpty()) {
        if (auto* box = window->findChild<QCheckBox*>(QStringLiteral("CheckBox2")))
            box->setChecked(true);
        writeControl(stock, QStringLiteral("ComboBox1"), m_warehouse->currentText());
    }
    if (m_codeBox->isChecked() && !m_code->text().isEmpty()) {
        if (auto* box = window->findChild<QCheckBox*>(QStringLiteral("CheckBox1")))
            box->setChecked(true);
        writeControl(stock, QStringLiteral("Edit1"), m_code->text());
    }
    // The edit mode follows the operator's rights, then the title is set and the query runs with
    // the copied filters.
    if (auto* kccx = qobject_cast<Tform_kccx*>(window))
        kccx->setModeFromRights();
    if (auto* kw = qobject_cast<widgets::FormWindow*>(window))
        kw->setMode(QStringLiteral("库存汇总--库存明细查询"), mainWidget());
    else
        window->setWindowTitle(QStringLiteral("库存汇总--库存明细查询"));
    runHandler(stock, QStringLiteral("ToolButton12Click"));
}

void Tform_kchz::N1Click() {
    // The context menu entry behaves exactly like the detail button.
    SpeedButton6Click();
}
