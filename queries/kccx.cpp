/*
 * Lists stock rows per goods and warehouse with quantity, average cost and amount. The list is
 * narrowed by code, warehouse, unit, category and three optional numeric limits, and sorted by a
 * chosen column. Showing the window from code clears the criteria texts and lists every row. The
 * query action builds a condition from the on-screen criteria, shows its totals and then runs the
 * list. A category tree beside the grid and a goods picker feed the criteria, and the cost button
 * opens a correction dialog whose save reruns the dataset while keeping the current row.
 */
#include "kccx.h"

#include "pjdjxg.h"
#include "stockpanel.h"

#include "masterdata/hpzl.h"
#include "masterdata/trees.h"
#include "shell/datamodule.h"
#include "shell/forms.h"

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
#include <QSqlQueryModel>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace queries;

namespace {

// The dataset name is shared by the list built in the constructor and the rerun after a saved
// correction, so a save refreshes the grid on screen.
const QString kDataset = QStringLiteral("ADOkccx");
// This is the caption of ToolButton2. editMode compares the button's current text against it, so
// any other caption switches the dialog to correction mode.
const QString kCostButton = QStringLiteral("改成本价&E");

} // namespace

// The navigation tools, ToolButton10 and ToolButton11 start disabled. FormShow enables the last
// two, and enables the navigation tools once rows exist.
Tform_kccx::Tform_kccx(QWidget* parent) : StockListWindow(parent) {
    setObjectName(QStringLiteral("form_kccx"));
    resize(860, 560);
    addHandler<Tform_kccx>("ToolButton12", "查询&F", &Tform_kccx::ToolButton12Click);
    connect(addTool(QStringLiteral("ToolButton2"), kCostButton), &QToolButton::clicked, this,
            &Tform_kccx::ToolButton2Click);
    addHandler<Tform_kccx>("ToolButton3", "树形目录&V", &Tform_kccx::ToolButton3Click);
    addNavigationTools();
    addPrintTool(QStringLiteral("PopupMenurkcx"));
    addHandler<Tform_kccx>("ToolButton11", "退出&X", &Tform_kccx::ToolButton11Click);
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
    // The grid is lifted out of the body layout and put back at the same index inside a row with
    // the tree, so widgets above and below it keep their order. Stretch 1 on the grid and on the
    // row lets them take the spare space while the tree stays 160 pixels wide.
    const int at = body()->indexOf(grid());
    body()->removeWidget(grid());
    auto* row = new QHBoxLayout;
    row->addWidget(m_tree);
    row->addWidget(grid(), 1);
    body()->insertLayout(at, row, 1);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
}

// Builds the top area: Panel1 with the criteria grid and sort controls, the hidden Panel2 of
// numeric limits, and the hidden Edit2 total. Only the returned widget goes to buildFrame.
QWidget* Tform_kccx::buildCriteria() {
    auto* top = new QWidget(this);
    auto* outer = new QVBoxLayout(top);
    outer->setContentsMargins(6, 4, 6, 2);
    auto* criteria = new QWidget(top);
    criteria->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QGridLayout(criteria);
    g->setContentsMargins(0, 0, 0, 0);
    m_codeBox = panel::box(criteria, "CheckBox1", "货品编码");
    m_code = panel::edit(criteria, "Edit1");
    auto* pick = new QToolButton(criteria);
    pick->setObjectName(QStringLiteral("SButton"));
    pick->setText(QStringLiteral("…"));
    connect(pick, &QToolButton::clicked, this, &Tform_kccx::SButtonClick);
    auto* code = new QHBoxLayout;
    code->setSpacing(2);
    code->addWidget(m_code);
    code->addWidget(pick);
    m_warehouseBox = panel::box(criteria, "CheckBox2", "仓库名称");
    m_warehouse = panel::list(criteria, "ComboBox1");
    m_unitBox = panel::box(criteria, "CheckBox3", "单  位");
    m_unit = panel::list(criteria, "ComboBox2", 90);
    m_categoryBox = panel::box(criteria, "CheckBox6", "货品类别");
    m_category = panel::list(criteria, "ComboBox6");
    m_subCategories = panel::box(criteria, "CheckBox4", "汇总下级类别");
    g->addWidget(m_codeBox, 0, 0);
    g->addLayout(code, 0, 1);
    g->addWidget(m_warehouseBox, 0, 2);
    g->addWidget(m_warehouse, 0, 3);
    g->addWidget(m_unitBox, 0, 4);
    g->addWidget(m_unit, 0, 5);
    g->addWidget(m_categoryBox, 1, 0);
    g->addWidget(m_category, 1, 1);
    g->addWidget(m_subCategories, 1, 2);

    auto* sort = new QHBoxLayout;
    sort->addWidget(new QLabel(QStringLiteral("排序字段"), criteria));
    m_sortBox = panel::list(criteria, "ComboBox4", 90);
    // The combo captions come from the same sort entries that Actfind1Execute hands to m_sort to
    // map a caption back to a column, so both sides stay in step.
    for (const SortEntry& e : StockQuery::sortEntries())
        m_sortBox->addItem(e.caption);
    m_sortBox->setCurrentIndex(0);
    sort->addWidget(m_sortBox);
    m_ascending = new QRadioButton(QStringLiteral("升序"), criteria);
    m_ascending->setObjectName(QStringLiteral("radiorkcx1"));
    m_descending = new QRadioButton(QStringLiteral("降序"), criteria);
    m_descending->setObjectName(QStringLiteral("radiorkcx2"));
    auto* direction = new QButtonGroup(criteria);
    direction->addButton(m_ascending);
    direction->addButton(m_descending);
    // Ascending is the default, so a first query sorts upward unless 降序 is chosen.
    m_ascending->setChecked(true);
    sort->addWidget(m_ascending);
    sort->addWidget(m_descending);
    auto* helper = new QToolButton(criteria);
    helper->setObjectName(QStringLiteral("SpeedButton3"));
    helper->setText(QStringLiteral("辅助"));
    helper->setToolTip(QStringLiteral("显示/隐藏数量辅助查询条件"));
    sort->addWidget(helper);
    sort->addStretch();
    g->addLayout(sort, 1, 3, 1, 3);
    connect(m_ascending, &QRadioButton::clicked, this, &Tform_kccx::radiorkcx1Click);
    connect(m_descending, &QRadioButton::clicked, this, &Tform_kccx::radiorkcx2Click);
    connect(helper, &QToolButton::clicked, this, &Tform_kccx::SpeedButton3Click);
    outer->addWidget(criteria);

    m_numbers = new QWidget(top);
    m_numbers->setObjectName(QStringLiteral("Panel2"));
    auto* numbers = new QHBoxLayout(m_numbers);
    numbers->setContentsMargins(0, 0, 0, 0);
    // The four arrays are indexed together. Entry i gives the box, caption, operator combo and
    // edit of limit i, in the order quantity, cost, value that criteria() also uses.
    const char* boxes[3] = {"CheckBox13", "CheckBox14", "CheckBox15"};
    const char* captions[3] = {"库存数量", "成本均价", "库存金额"};
    const char* operators[3] = {"ComboBox12", "ComboBox13", "ComboBox14"};
    const char* edits[3] = {"Edit3", "Edit4", "Edit5"};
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
    // The limits start hidden and SpeedButton3 toggles them. criteria() reads the boxes whether or
    // not the panel is visible, so a ticked hidden limit still counts.
    m_numbers->hide();
    outer->addWidget(m_numbers);

    // Edit2 is never shown. It only holds the value total for valueTotal and for the staging print
    // in N2Click.
    m_total = new QLineEdit(top);
    m_total->setObjectName(QStringLiteral("Edit2"));
    m_total->hide();
    return top;
}

// Correction mode applies only when ToolButton2 exists and its caption differs from kCostButton. A
// missing button or the default caption gives CostChange.
StockCorrection::Mode Tform_kccx::editMode() const {
    const QToolButton* b = tool(QStringLiteral("ToolButton2"));
    return b && b->text() != kCostButton ? StockCorrection::Mode::Correction : StockCorrection::Mode::CostChange;
}

QString Tform_kccx::valueTotal() const {
    return m_total->text();
}

void Tform_kccx::setValueTotal(const QString& text) {
    m_total->setText(text);
}

// Each text criterion comes from panel::criterion on a box and its field. The sub-category flag is
// taken as ticked regardless of the category box.
StockCriteria Tform_kccx::criteria() const {
    StockCriteria c;
    c.code = panel::criterion(m_codeBox, m_code);
    c.warehouse = panel::criterion(m_warehouseBox, m_warehouse);
    c.unit = panel::criterion(m_unitBox, m_unit);
    c.category = panel::criterion(m_categoryBox, m_category);
    c.includeSubCategories = m_subCategories->isChecked();
    // These pointers into c line up with m_limitBoxes, m_operators and m_limits by index: limit 0
    // is quantity, 1 is cost and 2 is value.
    NumericLimit* limits[3] = {&c.quantity, &c.cost, &c.value};
    for (int i = 0; i < 3; ++i)
        *limits[i] = {m_limitBoxes[i]->isChecked(), m_operators[i]->currentText(), m_limits[i]->text()};
    return c;
}

void Tform_kccx::showEvent(QShowEvent* event) {
    StockListWindow::showEvent(event);
    // Only a show requested by code resets and reloads the list. A spontaneous show leaves the
    // criteria and rows as they were.
    if (!event->spontaneous())
        FormShow();
}

void Tform_kccx::FormShow() {
    // Only the texts are emptied. The check boxes and the sort choice keep their state.
    for (QLineEdit* e : {m_code, m_limits[0], m_limits[1], m_limits[2]})
        e->clear();
    for (QComboBox* c : {m_warehouse, m_unit, m_category})
        c->setEditText(QString());
    // These are enabled before the database work, so they stay usable even when loading fails
    // below.
    setToolsEnabled({QStringLiteral("ToolButton10"), QStringLiteral("ToolButton11")}, true);
    // A failure in any step skips the later ones, so the navigation tools then keep their state
    // and the combos stay unfilled.
    try {
        const QSqlDatabase db = Tform_data::current()->conn();
        // Every stock row, and the totals of exactly those, so that a print at once carries the right total.
        runList(StockQuery::everyRowStatement());
        showTotals(StockQuery::countEveryRow(db));
        setToolsEnabled(navigationTools(), rowCount() > 0);
        panel::fillWarehousesAndUnits(db, m_warehouse, m_unit);
        panel::fill(m_category, db, QStringLiteral("货品类别表"), QStringLiteral("hplb"));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

// Edit2 and the status bar are set from the same totals, so the printed value total matches the
// count in the status line.
void Tform_kccx::showTotals(const StockTotals& totals) {
    m_total->setText(totals.valueText());
    setStatus(totals.status());
}

void Tform_kccx::Actfind1Execute() {
    const QString column = m_sort.columnFor(StockQuery::sortEntries(), m_sortBox->currentText());
    const StockCriteria c = criteria();
    // A pasted text gets past the key filter: it is checked before anything runs.
    if (const auto bad = StockQuery::badLimit(c)) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请录入正确的数字！"));
        // badLimit gives the index of an offending limit, which picks the edit to focus. For
        // example, a bad 成本均价 value gives 1 and focuses Edit4.
        m_limits[int(*bad)]->setFocus();
        return;
    }
    try {
        const QSqlDatabase db = Tform_data::current()->conn();
        const Condition w = StockQuery::condition(db, c);
        // The count runs on the same condition before the list. If the count throws, the previous
        // rows stay on screen.
        showTotals(StockQuery::count(db, w));
        runList(StockQuery::listStatement(w, column, m_descending->isChecked()));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void Tform_kccx::ToolButton12Click() {
    Actfind1Execute();
    // Only this button refreshes the navigation tools. The sort radios and tree clicks rerun the
    // query without doing so.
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
    // A second click hides the tree. Each opening rebuilds it from the database.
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
    // The root node clears and unticks the category criterion. Any other node ticks the box and
    // uses its caption as the category text before the query reruns.
    const bool root = trees::kindOf(item) == TreeNode::Root;
    m_categoryBox->setChecked(!root);
    m_category->setEditText(root ? QString() : item->text(0));
    Actfind1Execute();
}

void Tform_kccx::SButtonClick() {
    // If the goods window cannot be had, the click does nothing.
    if (auto* goods = forms::get<Tform_hpzl>())
        goods->openAsPicker(this, QStringLiteral("库存查询-选择货品"));
}

void Tform_kccx::ToolButton2Click() {
    auto* dialog = forms::get<Tform_pjdjxg>();
    if (!dialog)
        return;
    // An empty list is refused before the dialog opens, because there is no current record to
    // edit.
    if (rowCount() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("暂时没有记录可以修改！"));
        return;
    }
    // Any earlier saved connection to this window is dropped first. Without this, each click would
    // add another connection, and one save would rerun the dataset several times.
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
    // The remembered row is clamped to the new last row. For example, with 5 rows left and row 7
    // current before, min(7, 4) puts the cursor on 4.
    setCurrentRow(std::min(row, rowCount() - 1));
}

// Stamps the operator just before the print menu opens.
void Tform_kccx::PopupMenurkcxPopup() {
    stampOperator();
}

void Tform_kccx::N1Click() {
    PrintJob job;
    // N1 and N2 both print the listed rows. N1 names the rekccx report and passes true. N2 passes
    // false with a staging key, an action and the value total kept in Edit2.
    job.report = QStringLiteral("rekccx");
    printRows(true, job);
}

void Tform_kccx::N2Click() {
    PrintJob job;
    job.stagingKey = QStringLiteral("kccx");
    job.stagingAction = QStringLiteral("ActkccxExecute");
    job.totals = {m_total->text()};
    printRows(false, job);
}

void Tform_kccx::ToolButton11Click() {
    close();
}
