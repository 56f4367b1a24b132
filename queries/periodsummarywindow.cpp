/*
 * Runs the 进销存汇总 (period stock summary) window. The constructor lays out a toolbar, the period and
 * criteria rows, the print-column box and a grid with a detail menu. The run button gathers the
 * ticked criteria into PeriodSummary::Criteria and passes them to PeriodSummary::summarize with
 * the login's amount mask. The result is kept in m_result and shown through showResult. Printing
 * and the menu's detail windows read that result, or the criteria as the boxes hold them at the
 * time of the click.
 */
#include "periodsummarywindow.h"

#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/printentry.h"
#include "widgets/datefield.h"
#include "widgets/quickentry.h"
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

using queries::PeriodSummary;
using namespace summarywin;

Tform_jxchz::Tform_jxchz(QWidget* parent) : SummaryWindow(parent) {
    setObjectName(QStringLiteral("form_jxchz"));
    resize(900, 660);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    m_run = addTool(bar, "ToolButton1", "汇总&A");
    connect(m_run, &QToolButton::clicked, this, &Tform_jxchz::ToolButton1Click);
    connect(addTool(bar, "ToolButton3", "取消&C"), &QToolButton::clicked, this, &Tform_jxchz::ToolButton3Click);
    QToolButton* analysis = addTool(bar, "ToolButton2", "单品分析&F");
    // Hiding the toolbar action, rather than the button, is what takes a widget added to a
    // QToolBar out of view; the 单品分析 button is given no handler.
    qvariant_cast<QAction*>(analysis->property("toolAction"))->setVisible(false);
    bar->addSeparator();
    connect(addTool(bar, "ToolButton10", "打印&P"), &QToolButton::clicked, this, &Tform_jxchz::ToolButton10Click);
    connect(addTool(bar, "ToolButton11", "退出&X"), &QToolButton::clicked, this, &Tform_jxchz::ToolButton11Click);
    layout->addWidget(bar);

    auto* row1 = new QHBoxLayout;
    m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), this);
    m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), this);
    row1->addWidget(new QLabel(QStringLiteral("进销存期间:从"), this));
    row1->addWidget(m_from);
    row1->addWidget(new QLabel(QStringLiteral("到"), this));
    row1->addWidget(m_to);
    m_warehouseBox = tick("CheckBox2", "仓库名称", this);
    m_warehouse = combo("ComboBox1", this);
    m_codeBox = tick("CheckBox1", "商品编码", this);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Edit1"));
    m_code->setMaximumWidth(120);
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("SButton"));
    pick->setText(QStringLiteral("…"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_warehouseBox, m_warehouse, m_codeBox, m_code, pick})
        row1->addWidget(w);
    row1->addStretch();
    layout->addLayout(row1);
    connect(pick, &QToolButton::clicked, this, &Tform_jxchz::SButtonClick);
    // Enter turns a bar code into its goods code, and so does leaving the box by Tab or a click.
    widgets::fillFromCode(m_code, [this] {
        Edit1KeyPress();
        return true;
    });

    auto* row2 = new QHBoxLayout;
    m_audit.build(this, row2);
    m_onlyBusiness = tick("CheckBox3", "只显示有业务记录", this);
    row2->addWidget(m_onlyBusiness);
    connect(m_onlyBusiness, &QCheckBox::clicked, this, &Tform_jxchz::CheckBox3Click);
    row2->addWidget(new QLabel(QStringLiteral("打印前"), this));
    m_columns = combo("ComboBox6", this);
    // The choices run from 3 to 10, and 10 is the default because the summary has ten columns.
    for (int n = 3; n <= 10; ++n)
        m_columns->addItem(QString::number(n));
    m_columns->setCurrentText(QStringLiteral("10"));
    m_columns->setMinimumWidth(60);
    numberKeysOnly(m_columns);
    connect(m_columns, &QComboBox::currentTextChanged, this, &Tform_jxchz::ComboBox6Change);
    row2->addWidget(m_columns);
    row2->addWidget(new QLabel(QStringLiteral("列"), this));
    row2->addStretch();
    layout->addLayout(row2);

    m_grid = summarywin::grid(this, 10, "右击查看明细单据");
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(m_grid);
    // Each menu entry gets the object name given here, and its caption is read as UTF-8.
    const auto item = [&](const char* name, const char* caption, void (Tform_jxchz::*slot)()) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    item("N3", "查看入库单详细", &Tform_jxchz::N3Click);
    item("N4", "查看出库单详细", &Tform_jxchz::N4Click);
    item("N7", "查看库存明细", &Tform_jxchz::N7Click);
    // For a QTableView the requested position is in viewport coordinates, so it is mapped from the
    // viewport rather than from the grid.
    connect(m_grid, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) { menu->popup(m_grid->viewport()->mapToGlobal(at)); });
    layout->addWidget(m_grid);
    auto* status = new QStatusBar(this);
    status->addWidget(new QLabel(
        QStringLiteral("提示：选择条件后点击【汇总】按钮进行汇总查询。注意：根所数据量的多少处理可能需要一段时间。"),
        status));
    layout->addWidget(status);
}

// Called after every change of m_result, so the grid and its widths always follow the result.
void Tform_jxchz::showResult() {
    summarywin::show(m_grid, m_result);
    setWidths(m_grid, PeriodSummary::widths());
}

// With today as 31 May, the period defaults to 1 May through 31 May, thirty days back. A failure
// to fill the warehouses is reported, and the window still shows.
void Tform_jxchz::FormShow() {
    m_code->clear();
    m_result = queries::TextGrid(PeriodSummary::captions());
    showResult();
    m_to->setDate(dates::Clock::today());
    m_from->setDate(m_to->date().addDays(-30));
    try {
        summarywin::fillWarehouses(m_warehouse);
    } catch (const std::exception& e) {
        report(e);
    }
}

void Tform_jxchz::ToolButton1Click() {
    // The result is emptied before the run, so if summarize throws, the grid shows only the
    // captions and not the previous result.
    m_result = queries::TextGrid(PeriodSummary::captions());
    showResult();
    PeriodSummary::Criteria c;
    c.from = m_from->date();
    c.to = m_to->date();
    c.audit = m_audit.filter();
    // An unticked box yields an empty string, which Criteria takes as no criterion.
    c.code = m_codeBox->isChecked() ? m_code->text() : QString();
    c.warehouse = m_warehouseBox->isChecked() ? m_warehouse->currentText() : QString();
    c.onlyWithBusiness = m_onlyBusiness->isChecked();
    // The wait cursor stays for the rest of the method, which covers the summarize call.
    const WaitCursor wait(m_run);
    try {
        m_result = PeriodSummary::summarize(Tform_data::current()->conn(), c, LoginState::instance().xsdcd());
    } catch (const std::exception& e) {
        report(e);
    }
    showResult();
}

void Tform_jxchz::ToolButton10Click() {
    printentry::stampOperator();
    // A summary with no goods still has its blank row and 合计 row, so row 0 has an empty code. With
    // 只显示有业务记录 and no business, the grid has no rows at all; both cases count as nothing to print.
    if (m_result.rowCount() == 0 || m_result.cell(0, 0).isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("暂时没有记录可以打印！"));
        return;
    }
    // No value means the column count was refused, and nothing is printed.
    const std::optional<int> columns = checkPrintColumns(this, m_columns, 10);
    if (!columns)
        return;
    printentry::runGridStaging(this, PeriodSummary::stagingRows(m_result, *columns, m_from->date(), m_to->date()));
}

void Tform_jxchz::SButtonClick() {
    pickGoods(this, QStringLiteral("进销存汇总-选择货品"));
}

void Tform_jxchz::Edit1KeyPress() {
    try {
        // The typed text is looked up as a bar code (txm), and the first goods row by seq wins;
        // only a valid result replaces the text.
        const QVariant bm =
            sql::scalar(Tform_data::current()->conn(),
                        QStringLiteral("select bm from 货品信息表 where txm=? order by seq limit 1"), {m_code->text()});
        if (bm.isValid())
            m_code->setText(bm.toString());
    } catch (const std::exception& e) {
        report(e);
    }
}

void Tform_jxchz::openDocuments(const QString& window) {
    // The detail windows get the same audit filter and period, plus the code and warehouse only
    // where their boxes are ticked.
    openHeaderDetail(window, {QStringLiteral("ComboBox3"), QStringLiteral("Edit3")},
                     {{"CheckBox7", "Edit3", m_codeBox->isChecked() ? m_code->text() : QString()},
                      {"CheckBox4", "ComboBox3", m_warehouseBox->isChecked() ? m_warehouse->currentText() : QString()}},
                     m_audit.filter(), m_from->date(), m_to->date());
}

void Tform_jxchz::N3Click() {
    openDocuments(QStringLiteral("Tform_rkcx"));
}

void Tform_jxchz::N4Click() {
    openDocuments(QStringLiteral("Tform_ckcx"));
}

void Tform_jxchz::N7Click() {
    auto* stock = qobject_cast<QWidget*>(forms::object(QStringLiteral("Tform_kccx")));
    // The stock command checks the right; a refusal leaves the stock window hidden and says so.
    if (!stock || !runHandler(mainWidget(), QStringLiteral("N47Click")) || !stock->isVisible())
        return;
    // Both fields of the stock window are cleared first, so criteria left from an earlier use do
    // not stay when the copied ones are empty.
    writeControl(stock, QStringLiteral("ComboBox1"), QString());
    writeControl(stock, QStringLiteral("Edit1"), QString());
    copyCriterion(stock, {"CheckBox1", "Edit1", m_codeBox->isChecked() ? m_code->text() : QString()});
    copyCriterion(stock,
                  {"CheckBox2", "ComboBox1", m_warehouseBox->isChecked() ? m_warehouse->currentText() : QString()});
    // The stock window's query runs only after its criteria have been copied.
    runHandler(stock, QStringLiteral("ToolButton12Click"));
}

void Tform_jxchz::ComboBox6Change() {
    // The blocker keeps any change that checkPrintColumns makes to the box from calling this slot
    // again.
    const QSignalBlocker block(m_columns);
    checkPrintColumns(this, m_columns, 10);
}

void Tform_jxchz::CheckBox3Click() {
    // The warning about a longer run appears only when the box is ticked, not when it is cleared.
    if (m_onlyBusiness->isChecked())
        dialogs::information(this, QStringLiteral("如果选择只显示有业务记录，可能处理时间较长，请耐心等待！"));
}
