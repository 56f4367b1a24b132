/*
 * Implements the stock records window. It has a criteria panel of goods filters, a category with
 * optional sub-categories, sort controls and a hidden panel of three numeric limits. These sit
 * above a grid on dataset ADOkccx, with a category tree beside it. A query reads the controls into
 * StockCriteria, stops on a bad limit, builds the condition through StockQuery and runs the sorted
 * list. Its totals fill the status bar and the hidden Edit2 that printing reads. The edit button
 * opens Tform_pjdjxg in the mode its caption names, and reruns the dataset after a save.
 */
#include "stockrecordswindow.h"

#include "stockcorrectiondialog.h"
#include "stockpanel.h"

#include "masterdata/goodslistwindow.h"
#include "masterdata/trees.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "widgets/windowregistry.h"

#include "common/categorytree.h"
#include "common/sql.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace queries;

namespace {

const QString kDataset = QStringLiteral("ADOkccx");
const QString kCostButton = QStringLiteral("改成本价&E");
const QString kCorrectionButton = QStringLiteral("库存校正&E");

} // namespace

Tform_kccx::Tform_kccx(QWidget* parent) : StockListWindow(parent) {
    setObjectName(QStringLiteral("form_kccx"));
    resize(860, 560);
    addHandler<Tform_kccx>("ToolButton12", "查询&F", &Tform_kccx::ToolButton12Click);
    connect(addTool(QStringLiteral("ToolButton2"), kCostButton), &QToolButton::clicked, this,
            &Tform_kccx::ToolButton2Click);
    addHandler<Tform_kccx>("ToolButton3", "树形目录&V", &Tform_kccx::ToolButton3Click);
    addNavigationTools();
    addPrintTool(QStringLiteral("PopupMenurkcx"));
    addHandler<QueryWindow>("ToolButton11", "退出&X", &QueryWindow::ToolButton11Click);
    // ToolButton10 and ToolButton11 start disabled along with navigation; FormShow enables the
    // two, and enables navigation only when rows were listed.
    setToolsEnabled(navigationTools() + QStringList{QStringLiteral("ToolButton10"), QStringLiteral("ToolButton11")},
                    false);

    buildFrame(kDataset,
               {column("bm", "货品编码", 64), column("jm", "货品简名", 64), column("dw", "单位", 30),
                column("xh", "型号", 64), column("gg", "规格", 64), column("ckmc", "仓库名称", 64),
                column("sl", "数量", 50, ColumnKind::Quantity), column("pjdj", "成本均价", 64, ColumnKind::Quantity),
                column("je", "金额", 84, ColumnKind::Amount)},
               buildCriteria());

    // The category tree stands at the left of the grid.
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(160);
    m_tree->hide();
    // The grid moves into a horizontal row at its former index with stretch 1, so the tree can
    // appear at its left without shifting the surrounding widgets.
    const int at = body()->indexOf(grid());
    body()->removeWidget(grid());
    auto* row = new QHBoxLayout;
    row->addWidget(m_tree);
    row->addWidget(grid(), 1);
    body()->insertLayout(at, row, 1);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
}

QWidget* Tform_kccx::buildCriteria() {
    auto* top = new QWidget(this);
    auto* outer = new QVBoxLayout(top);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* criteria = m_goods.build(top, true);
    connect(m_goods.pick, &QToolButton::clicked, this, &Tform_kccx::SButtonClick);
    m_categoryBox = panel::box(criteria, "CheckBox6", "货品类别");
    m_category = panel::list(criteria, "ComboBox6");
    m_subCategories = panel::box(criteria, "CheckBox4", "汇总下级类别");
    // The category controls share row 1 of the goods grid, and the sort controls plus the 辅助
    // button span columns 3 to 6 of that row.
    m_goods.grid->addWidget(m_categoryBox, 1, 0);
    m_goods.grid->addWidget(m_category, 1, 1);
    m_goods.grid->addWidget(m_subCategories, 1, 2);
    QHBoxLayout* sort = m_sortControls.build(criteria, StockQuery::sortEntries());
    auto* helper = new QToolButton(criteria);
    helper->setObjectName(QStringLiteral("SpeedButton3"));
    helper->setText(QStringLiteral("辅助"));
    helper->setToolTip(QStringLiteral("显示/隐藏数量辅助查询条件"));
    sort->addWidget(helper);
    sort->addStretch();
    m_goods.grid->addLayout(sort, 1, 3, 1, 4);
    // Changing the sort direction reruns the query at once.
    connect(m_sortControls.ascending, &QRadioButton::clicked, this, &Tform_kccx::radiorkcx1Click);
    connect(m_sortControls.descending, &QRadioButton::clicked, this, &Tform_kccx::radiorkcx2Click);
    connect(helper, &QToolButton::clicked, this, &Tform_kccx::SpeedButton3Click);
    outer->addWidget(criteria);

    m_numbers = new QWidget(top);
    m_numbers->setObjectName(QStringLiteral("Panel2"));
    auto* numbers = new QHBoxLayout(m_numbers);
    numbers->setContentsMargins(0, 0, 0, 0);
    const char* boxes[3] = {"CheckBox13", "CheckBox14", "CheckBox15"};
    const char* captions[3] = {"库存数量", "成本均价", "库存金额"};
    const char* operators[3] = {"ComboBox12", "ComboBox13", "ComboBox14"};
    const char* edits[3] = {"Edit3", "Edit4", "Edit5"};
    // The i-th box, operator and edit belong to quantity, cost and value in that order, matching
    // StockQuery::Limit; criteria() and Actfind1Execute depend on this order.
    for (int i = 0; i < 3; ++i) {
        m_limitBoxes[i] = panel::box(m_numbers, boxes[i], captions[i]);
        m_operators[i] = panel::operatorBox(m_numbers, operators[i]);
        m_limits[i] = panel::numberEdit(m_numbers, edits[i]);
        numbers->addWidget(m_limitBoxes[i]);
        numbers->addWidget(m_operators[i]);
        numbers->addWidget(m_limits[i]);
        numbers->addSpacing(12);
    }
    numbers->addStretch();
    // Hidden at start; 辅助 toggles it, and a ticked limit still counts while the panel is hidden.
    m_numbers->hide();
    outer->addWidget(m_numbers);

    // Never shown; it only holds the value total for printJob and valueTotal.
    m_total = new QLineEdit(top);
    m_total->setObjectName(QStringLiteral("Edit2"));
    m_total->hide();
    return top;
}

StockCorrection::Mode Tform_kccx::editMode() const {
    const QToolButton* b = tool(QStringLiteral("ToolButton2"));
    // Any caption other than 改成本价&E means correction, and a missing button gives cost change.
    return b && b->text() != kCostButton ? StockCorrection::Mode::Correction : StockCorrection::Mode::CostChange;
}

// The caption defaults to cost change and stays there when reading the rights fails and the error
// is reported.
void Tform_kccx::setModeFromRights() {
    QString caption = kCostButton;
    try {
        if (StockCorrection::modeFor(Tform_data::current()->conn(), LoginState::instance().operatorName()) ==
            StockCorrection::Mode::Correction)
            caption = kCorrectionButton;
    } catch (const std::exception& e) {
        reportFailure(e);
    }
    if (QToolButton* b = tool(QStringLiteral("ToolButton2")))
        b->setText(caption);
}

QString Tform_kccx::valueTotal() const {
    return m_total->text();
}

void Tform_kccx::setValueTotal(const QString& text) {
    m_total->setText(text);
}

StockCriteria Tform_kccx::criteria() const {
    StockCriteria c;
    const GoodsFilter goods = m_goods.filter();
    c.code = goods.code;
    c.warehouse = goods.warehouse;
    c.unit = goods.unit;
    c.category = panel::criterion(m_categoryBox, m_category);
    c.includeSubCategories = m_subCategories->isChecked();
    // Same order as the limit widgets: index 0 is quantity, 1 is cost and 2 is value.
    NumericLimit* limits[3] = {&c.quantity, &c.cost, &c.value};
    for (int i = 0; i < 3; ++i)
        *limits[i] = {m_limitBoxes[i]->isChecked(), m_operators[i]->currentText(), m_limits[i]->text()};
    return c;
}

void Tform_kccx::FormShow() {
    // Only texts are cleared; the category and limit check boxes keep their state.
    m_goods.clearTexts();
    for (QLineEdit* e : m_limits)
        e->clear();
    m_category->setEditText(QString());
    setToolsEnabled({QStringLiteral("ToolButton10"), QStringLiteral("ToolButton11")}, true);
    try {
        const QSqlDatabase db = Tform_data::current()->conn();
        // Every stock row, and the totals of exactly those, so that a print at once carries the right total.
        showTotals(runList(StockQuery::everyRow()));
        // Navigation is enabled only when the opening list returned rows.
        setToolsEnabled(navigationTools(), rowCount() > 0);
        panel::fillWarehousesAndUnits(db, m_goods.warehouse, m_goods.unit);
        panel::fill(m_category, db, QStringLiteral("货品类别表"), QStringLiteral("hplb"));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void Tform_kccx::showTotals(const StockTotals& totals) {
    m_total->setText(totals.valueText());
    setStatus(totals.status());
}

void Tform_kccx::Actfind1Execute() {
    const QString column = m_sort.columnFor(StockQuery::sortEntries(), m_sortControls.box->currentText());
    const StockCriteria c = criteria();
    // A pasted text gets past the key filter: it is checked before anything runs.
    if (const auto bad = StockQuery::badLimit(c)) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请录入正确的数字！"));
        // The Limit's integer value indexes m_limits, which holds quantity, cost and value in the
        // enum's order, so focus lands on the faulty edit.
        m_limits[int(*bad)]->setFocus();
        return;
    }
    try {
        const QSqlDatabase db = Tform_data::current()->conn();
        const Condition w = StockQuery::condition(db, c);
        // The list is sorted descending when that button is checked, and its count and sums
        // replace both the status text and the hidden total.
        showTotals(runList(StockQuery::list(w, column, m_sortControls.descending->isChecked())));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void Tform_kccx::ToolButton12Click() {
    Actfind1Execute();
    // Only the query button refreshes navigation; sort and tree clicks rerun the query without it.
    setToolsEnabled(navigationTools(), rowCount() > 0);
}

void Tform_kccx::radiorkcx1Click() {
    Actfind1Execute();
}

void Tform_kccx::radiorkcx2Click() {
    Actfind1Execute();
}

void Tform_kccx::SpeedButton3Click() {
    m_numbers->setVisible(!m_numbers->isVisible());
}

void Tform_kccx::ToolButton3Click() {
    // A second click hides the tree; each showing rebuilds it from the database.
    if (m_tree->isVisible()) {
        m_tree->hide();
        return;
    }
    m_tree->show();
    try {
        trees::fill(m_tree, categorytree::build(Tform_data::current()->conn()));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void Tform_kccx::TreeView1Click(QTreeWidgetItem* item) {
    if (!item)
        return;
    // The root unticks and clears the category so every category is listed; any other node ticks
    // it and fills in its text before querying.
    const bool root = trees::kindOf(item) == TreeNode::Root;
    m_categoryBox->setChecked(!root);
    m_category->setEditText(root ? QString() : item->text(0));
    Actfind1Execute();
}

void Tform_kccx::SButtonClick() {
    if (auto* goods = forms::get<Tform_hpzl>())
        goods->openAsPicker(this, QStringLiteral("库存查询-选择货品"));
}

void Tform_kccx::ToolButton2Click() {
    auto* dialog = forms::get<Tform_pjdjxg>();
    if (!dialog)
        return;
    // With no rows only a message is shown and the dialog is not opened.
    if (rowCount() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("暂时没有记录可以修改！"));
        return;
    }
    // Any earlier saved connection to this window is dropped first, so repeated edits still call
    // rowSaved once per save.
    disconnect(dialog, &Tform_pjdjxg::saved, this, nullptr);
    connect(dialog, &Tform_pjdjxg::saved, this, &Tform_kccx::rowSaved);
    dialog->openFor(editMode(), currentRecord(), this);
}

void Tform_kccx::rowSaved() {
    // The list shows the changed row again where it was.
    const int row = currentRow();
    try {
        Tform_data::current()->rerun(kDataset);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
    // The former row index is clamped to the last row: row 7 after a rerun with 5 rows selects row
    // 4, and an empty result gives -1.
    setCurrentRow(std::min(row, rowCount() - 1));
}

// The print uses the rekccx report and the kccx staging key and action, and carries the value
// total shown last.
PrintJob Tform_kccx::printJob() const {
    PrintJob job;
    job.report = QStringLiteral("rekccx");
    job.stagingKey = QStringLiteral("kccx");
    job.stagingAction = QStringLiteral("ActkccxExecute");
    job.totals = {m_total->text()};
    return job;
}
