/*
 * A sales-ranking window that gathers its criteria from widgets, hands them to SalesRanking::rank
 * together with the connection from Tform_data and the login's decimal mask, and shows the
 * resulting text grid with the sorted column tinted. The window title picks the mode: a title
 * containing 客户 ranks customers, 业务员 ranks salesmen, and any other title ranks goods. Each run
 * first shows an empty grid of captions and then replaces it with the result kept in m_result.
 * Printing reads m_result. The detail button and the grid's menu open Tform_ckcx with the same
 * ticked criteria, audit filter and period.
 */
#include "salesrankingwindow.h"

#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/printentry.h"
#include "widgets/datefield.h"

#include "common/dates.h"
#include "common/sql.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlRecord>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using queries::SalesRanking;
using namespace summarywin;

namespace {
// Adds the first column of every row in statement order, then empties the edit text.
void fillList(QComboBox* box, const QSqlDatabase& db, const QString& statement) {
    box->clear();
    for (const QSqlRecord& r : sql::rows(db, statement))
        box->addItem(r.value(0).toString());
    box->setEditText(QString());
}
// An unticked box yields an empty string, and Criteria and openHeaderDetail both take an empty
// string as no filter on that field.
QString ticked(const QCheckBox* box, const QString& text) {
    return box->isChecked() ? text : QString();
}
} // namespace

// The object names set here are the same strings SpeedButton6Click passes to openHeaderDetail for
// the matching box and field.
Tform_hpbxb::Tform_hpbxb(QWidget* parent) : SummaryWindow(parent) {
    setObjectName(QStringLiteral("form_hpbxb"));
    resize(860, 660);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    m_run = addTool(bar, "ToolButton1", "汇总&A");
    connect(m_run, &QToolButton::clicked, this, &Tform_hpbxb::ToolButton1Click);
    connect(addTool(bar, "ToolButton3", "取消&C"), &QToolButton::clicked, this, &Tform_hpbxb::ToolButton3Click);
    bar->addSeparator();
    connect(addTool(bar, "ToolButton10", "打印&P"), &QToolButton::clicked, this, &Tform_hpbxb::ToolButton10Click);
    connect(addTool(bar, "ToolButton11", "退出&X"), &QToolButton::clicked, this, &Tform_hpbxb::ToolButton11Click);
    layout->addWidget(bar);

    auto* row1 = new QHBoxLayout;
    m_numberBox = tick("CheckBox1", "单据编号", this);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Edit1"));
    m_customerBox = tick("CheckBox2", "客户名称", this);
    m_customer = combo("ComboBox1", this);
    m_handlerBox = tick("CheckBox3", "经手人", this);
    m_handler = combo("ComboBox2", this);
    m_warehouseBox = tick("CheckBox4", "出货仓库", this);
    m_warehouse = combo("ComboBox3", this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_numberBox, m_number, m_customerBox, m_customer, m_handlerBox,
                                                      m_handler, m_warehouseBox, m_warehouse})
        row1->addWidget(w);
    row1->addStretch();
    layout->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    m_codeBox = tick("CheckBox7", "货品编码", this);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Edit3"));
    m_code->setMaximumWidth(110);
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("SButton"));
    pick->setText(QStringLiteral("…"));
    connect(pick, &QToolButton::clicked, this, &Tform_hpbxb::SButtonClick);
    m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), this);
    m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), this);
    row2->addWidget(m_codeBox);
    row2->addWidget(m_code);
    row2->addWidget(pick);
    row2->addWidget(new QLabel(QStringLiteral("录单日期 从"), this));
    row2->addWidget(m_from);
    row2->addWidget(new QLabel(QStringLiteral("到"), this));
    row2->addWidget(m_to);
    m_audit.build(this, row2);
    row2->addStretch();
    layout->addLayout(row2);

    auto* row3 = new QHBoxLayout;
    row3->addWidget(new QLabel(QStringLiteral("排序条件"), this));
    m_sort = combo("ComboBox4", this, false);
    m_sort->addItems({QStringLiteral("金额"), QStringLiteral("利润"), QStringLiteral("数量")});
    m_ascending = new QRadioButton(QStringLiteral("升序"), this);
    m_ascending->setObjectName(QStringLiteral("SeSkinRadioButton1"));
    m_descending = new QRadioButton(QStringLiteral("降序"), this);
    m_descending->setObjectName(QStringLiteral("SeSkinRadioButton2"));
    // Descending is preselected, which matches the default of Criteria::descending.
    m_descending->setChecked(true);
    auto* direction = new QButtonGroup(this);
    direction->addButton(m_ascending);
    direction->addButton(m_descending);
    m_top = combo("ComboBox5", this);
    m_top->addItems({QStringLiteral("全部"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"),
                     QStringLiteral("30"), QStringLiteral("100")});
    // topN accepts only a number of at least 1 as a row limit; "全部" or an empty text fails toInt,
    // so every ranked row is shown.
    numberKeysOnly(m_top);
    auto* detail = new QToolButton(this);
    detail->setObjectName(QStringLiteral("SpeedButton6"));
    detail->setText(QStringLiteral("查看此段时间出库详情"));
    connect(detail, &QToolButton::clicked, this, &Tform_hpbxb::SpeedButton6Click);
    for (QWidget* w : std::initializer_list<QWidget*>{m_sort, m_ascending, m_descending})
        row3->addWidget(w);
    row3->addWidget(new QLabel(QStringLiteral("显示前"), this));
    row3->addWidget(m_top);
    row3->addWidget(new QLabel(QStringLiteral("条"), this));
    row3->addWidget(detail);
    row3->addStretch();
    layout->addLayout(row3);
    // A change of sort text or direction reruns the whole ranking, bxb rewrite included, rather
    // than reordering the rows on screen.
    connect(m_sort, &QComboBox::currentTextChanged, this, &Tform_hpbxb::ToolButton1Click);
    connect(m_ascending, &QRadioButton::clicked, this, &Tform_hpbxb::ToolButton1Click);
    connect(m_descending, &QRadioButton::clicked, this, &Tform_hpbxb::ToolButton1Click);

    // Nine columns, matching captions(): the rank, the three key texts, then quantity, amount,
    // amount share, profit and profit share.
    m_grid = summarywin::grid(this, 9, "右击出现出库明细查询菜单");
    m_colours = new ColumnColours(m_grid);
    m_grid->setItemDelegate(m_colours);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(m_grid);
    QAction* n1 = menu->addAction(QStringLiteral("查看出库明细"));
    n1->setObjectName(QStringLiteral("N1"));
    connect(n1, &QAction::triggered, this, &Tform_hpbxb::N1Click);
    connect(m_grid, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) { menu->popup(m_grid->viewport()->mapToGlobal(at)); });
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex& at) { StringGrid1SelectCell(at.row(), at.column()); });
    layout->addWidget(m_grid);
}

// The mode is read from the title on every call, so one class serves all three rankings.
SalesRanking::Mode Tform_hpbxb::rankingMode() const {
    return SalesRanking::modeOf(windowTitle());
}

// Only the sort column is coloured: 数量 maps to 4, 利润 to 7, and 金额 or any other text to 5. Widths
// follow the mode because the key columns differ between goods and customers or salesmen.
void Tform_hpbxb::showResult() {
    m_colours->colours = {
        {SalesRanking::sortColumn(SalesRanking::sortOf(m_sort->currentText())), QColor(166, 202, 240)}};
    summarywin::show(m_grid, m_result);
    setWidths(m_grid, SalesRanking::widths(rankingMode()));
    m_grid->viewport()->update();
}

// Resets the window on each show: an empty grid of captions, the period ending today and starting
// 30 days earlier, cleared number and code edits, and descending order. It then reloads the three
// pick lists.
void Tform_hpbxb::FormShow() {
    m_result = queries::TextGrid(SalesRanking::captions(rankingMode()));
    showResult();
    m_to->setDate(dates::Clock::today());
    m_from->setDate(m_to->date().addDays(-30));
    for (QLineEdit* e : {m_number, m_code})
        e->clear();
    {
        // Keeps the reset from emitting the descending button's signals.
        const QSignalBlocker block(m_descending);
        m_descending->setChecked(true);
    }
    try {
        Tform_data* data = Tform_data::current();
        // Without a connected data module the pick lists keep their old items, while the reset
        // above has already taken effect.
        if (!data || !data->isConnected())
            return;
        const QSqlDatabase db = data->conn();
        fillList(m_customer, db, QStringLiteral("select dwjc from 往来单位信息表 order by seq"));
        fillList(m_handler, db, QStringLiteral("select ygmc from 员工信息表 order by seq"));
        fillList(m_warehouse, db, QStringLiteral("select ckmc from 仓库信息表 order by seq"));
    } catch (const std::exception& e) {
        report(e);
    }
}

// If neither direction button is checked the ranking is descending, because only m_ascending is
// read.
SalesRanking::Criteria Tform_hpbxb::criteria() const {
    SalesRanking::Criteria c;
    c.from = m_from->date();
    c.to = m_to->date();
    c.audit = m_audit.filter();
    c.number = ticked(m_numberBox, m_number->text());
    c.customer = ticked(m_customerBox, m_customer->currentText());
    c.handler = ticked(m_handlerBox, m_handler->currentText());
    c.warehouse = ticked(m_warehouseBox, m_warehouse->currentText());
    c.code = ticked(m_codeBox, m_code->text());
    c.sort = SalesRanking::sortOf(m_sort->currentText());
    c.descending = !m_ascending->isChecked();
    c.topN = m_top->currentText();
    return c;
}

// The grid is emptied before the run, so a missing connection or a thrown error leaves only the
// captions on screen. m_result keeps that empty grid because the assignment inside the try never
// happens.
void Tform_hpbxb::ToolButton1Click() {
    m_result = queries::TextGrid(SalesRanking::captions(rankingMode()));
    showResult();
    Tform_data* data = Tform_data::current();
    if (!data || !data->isConnected())
        return;
    const WaitCursor wait(m_run);
    try {
        // The login's mask sets the number of decimals used for amounts, profits and shares.
        m_result = SalesRanking::rank(data->conn(), rankingMode(), criteria(), LoginState::instance().xsdcd());
    } catch (const std::exception& e) {
        report(e);
    }
    showResult();
}

// A click on the quantity (4) or amount (5) column reruns the ranking with the current criteria;
// the click does not change the sort.
void Tform_hpbxb::StringGrid1SelectCell(int, int column) {
    if (column == 4 || column == 5)
        ToolButton1Click();
}

void Tform_hpbxb::ToolButton10Click() {
    // No test for an empty result: the captions and the period are printed all the same.
    printentry::runGridStaging(this, SalesRanking::stagingRows(m_result, m_from->date(), m_to->date()));
}

void Tform_hpbxb::SButtonClick() {
    pickGoods(this, QStringLiteral("排行榜-选择货品"));
}

// The five pairs name a tick box, its field and the value taken only when that box is ticked.
// N1Click from the grid's menu does the same thing.
void Tform_hpbxb::SpeedButton6Click() {
    openHeaderDetail(QStringLiteral("Tform_ckcx"),
                     {QStringLiteral("Edit1"), QStringLiteral("ComboBox1"), QStringLiteral("ComboBox2"),
                      QStringLiteral("ComboBox3"), QStringLiteral("Edit3")},
                     {{"CheckBox1", "Edit1", ticked(m_numberBox, m_number->text())},
                      {"CheckBox2", "ComboBox1", ticked(m_customerBox, m_customer->currentText())},
                      {"CheckBox3", "ComboBox2", ticked(m_handlerBox, m_handler->currentText())},
                      {"CheckBox4", "ComboBox3", ticked(m_warehouseBox, m_warehouse->currentText())},
                      {"CheckBox7", "Edit3", ticked(m_codeBox, m_code->text())}},
                     m_audit.filter(), m_from->date(), m_to->date());
}

void Tform_hpbxb::N1Click() {
    SpeedButton6Click();
}
