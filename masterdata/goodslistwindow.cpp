/*
 * Builds the goods list window and runs all of its actions against one shared dataset, named by
 * datasetName(). The constructor lays out the tool buttons, a strip of tree and sort choices, the
 * category and location trees beside the grid, and a docked stock panel. Tree clicks and
 * sort-direction clicks ask GoodsListService for a Statement, and runStatement reopens the dataset
 * with it. m_filter keeps the last tree filter so that a later direction click can repeat it. The
 * goods dialog Tform_bchp is opened with this window disabled and reports back through goodsAdded
 * or goodsSaved. pickTargets lets other windows take the current goods row.
 */
#include "goodslistwindow.h"

#include "finddialog.h"
#include "goodsdialog.h"
#include "masterfind.h"
#include "trees.h"
#include "unitconversionwindow.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/mainwindow.h"
#include "shell/printentry.h"
#include "widgets/windowregistry.h"

#include "common/categorytree.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/columnfit.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These are the tools that only make sense with a current row; setRowToolsEnabled switches them
// together, and it switches ToolButton9 only when asked to.
const QStringList kRowTools{"ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7"};

// Reads the text of the control with this object name, trying a combo box, then a line edit, then
// a label. It returns an empty string for a null window, an empty name, a missing control or any
// other kind of control.
QString readControl(QObject* window, const QString& control) {
    QObject* c = window && !control.isEmpty() ? window->findChild<QObject*>(control) : nullptr;
    if (auto* box = qobject_cast<QComboBox*>(c))
        return box->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(c))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(c))
        return l->text();
    return {};
}

// The current line of the caller's grid receives the cells; the quantity cell becomes current.
void writeLine(QObject* caller, const QList<PickWrite>& writes) {
    auto* grid = caller ? caller->findChild<QTableWidget*>(QStringLiteral("StringGrid1")) : nullptr;
    // Nothing is written unless the caller's grid already has at least one line, because lines are
    // never added here.
    if (!grid || grid->rowCount() == 0)
        return;
    // With no current row (-1), the cells go to the first line.
    const int row = qMax(grid->currentRow(), 0);
    for (const PickWrite& w : writes) {
        // A write whose column lies outside the grid is skipped rather than widening the grid.
        if (w.column < 0 || w.column >= grid->columnCount())
            continue;
        QTableWidgetItem* item = grid->item(row, w.column);
        // A cell that has never been filled has no item, so one is created before its text is set.
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row, w.column, item);
        }
        item->setText(w.text);
    }
    grid->setCurrentCell(row, 5);
}

// Every sql::Error caught in this window goes through here to the application's error report. The
// caller then decides whether to stop or go on.
void reportFailure(const sql::Error& e) {
    platform::Application::reportError(e.text());
}

} // namespace

// The dataset name and the nine list columns, each given as field, caption and width; the two
// price columns are marked Amount.
Tform_hpzl::Tform_hpzl(QWidget* parent)
    : MasterListWindow(QStringLiteral("ADOhp"),
                       {{"jm", "货品简称", 80},
                        {"bm", "货品编码", 85},
                        {"qm", "货品全名", 100},
                        {"xh", "型号", 85},
                        {"gg", "规格", 85},
                        {"dw", "单位", 45},
                        {"dj", "出库价", 65, ColumnSpec::Amount},
                        {"rbdj", "入库价", 65, ColumnSpec::Amount},
                        {"cshw", "初始货位", 85}},
                       QStringLiteral("【货品资料】"), parent) {
    setObjectName(QStringLiteral("form_hpzl"));
    setWindowTitle(QStringLiteral("货品资料"));
    resize(900, 560);

    connect(addTool("ToolButton1", "添加&A"), &QToolButton::clicked, this, &Tform_hpzl::ToolButton1Click);
    connect(addTool("ToolButton2", "修改&E"), &QToolButton::clicked, this, &Tform_hpzl::ToolButton2Click);
    connect(addTool("ToolButton3", "删除&D"), &QToolButton::clicked, this, &Tform_hpzl::ToolButton3Click);
    connect(addTool("ToolButton4", "上一&M", true), &QToolButton::clicked, this, &Tform_hpzl::previousRow);
    connect(addTool("ToolButton5", "下一&N"), &QToolButton::clicked, this, &Tform_hpzl::nextRow);
    connect(addTool("ToolButton6", "查询&F", true), &QToolButton::clicked, this, &Tform_hpzl::ToolButton6Click);
    connect(addTool("ToolButton7", "详情&S"), &QToolButton::clicked, this, &Tform_hpzl::ToolButton7Click);
    connect(addTool("ToolButton8", "刷新&R"), &QToolButton::clicked, this, &Tform_hpzl::ToolButton8Click);

    // 单位转换 offers the four items of the conversion window.
    QToolButton* conversion = addTool("ToolButton9", "单位转换&C");
    // With MenuButtonPopup and clicked connected to showMenu, pressing either part of the button
    // opens the conversion menu.
    conversion->setPopupMode(QToolButton::MenuButtonPopup);
    addUnitConversionItems(this);
    connect(conversion, &QToolButton::clicked, conversion, &QToolButton::showMenu);

    QToolButton* print = addTool("ToolButton10", "打印&P", true);
    print->setPopupMode(QToolButton::MenuButtonPopup);
    auto* printMenu = new QMenu(print);
    printMenu->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* standard = printMenu->addAction(QStringLiteral("标准报表"));
    standard->setObjectName(QStringLiteral("N1"));
    QAction* design = printMenu->addAction(QStringLiteral("报表设置"));
    design->setObjectName(QStringLiteral("N2"));
    print->setMenu(printMenu);
    connect(print, &QToolButton::clicked, this, &Tform_hpzl::ToolButton10Click);
    // The operator is stamped each time the print menu is about to open, before either report item
    // can run.
    connect(printMenu, &QMenu::aboutToShow, this, [] { printentry::stampOperator(); });
    connect(standard, &QAction::triggered, this, &Tform_hpzl::N1Click);
    connect(design, &QAction::triggered, this, &Tform_hpzl::N2Click);

    addPickTool("ToolButton11", "选中&Z");
    connect(addTool("ToolButton12", "退出&X", true), &QToolButton::clicked, this, &Tform_hpzl::exitList);
    // These four tools are hidden by object name when the window is built.
    for (const char* hidden : {"ToolButton2", "ToolButton3", "ToolButton10", "ToolButton11"})
        widgets::setControlVisible(this, QLatin1String(hidden), false);

    // The strip: which tree, the sort, the stock panel and the summing of sub-categories.
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(6, 4, 6, 4);
    m_categoryMode = new QRadioButton(QStringLiteral("货品类别"), this);
    m_categoryMode->setObjectName(QStringLiteral("RadioButton1"));
    m_categoryMode->setChecked(true);
    m_locationMode = new QRadioButton(QStringLiteral("货位资料"), this);
    m_locationMode->setObjectName(QStringLiteral("RadioButton2"));
    // Each button group makes its pair exclusive, so exactly one tree mode and one sort direction
    // are checked at a time.
    auto* treeGroup = new QButtonGroup(this);
    treeGroup->addButton(m_categoryMode);
    treeGroup->addButton(m_locationMode);
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("ComboBox1"));
    // The combo box's current caption is passed as text to the filter builders, so the captions
    // must be the ones GoodsListService::sortCaptions gives.
    m_sort->addItems(GoodsListService::sortCaptions());
    m_sort->setEditable(false);
    m_ascending = new QRadioButton(QStringLiteral("升序"), this);
    m_ascending->setObjectName(QStringLiteral("RadioButton3"));
    m_ascending->setChecked(true);
    m_descending = new QRadioButton(QStringLiteral("降序"), this);
    m_descending->setObjectName(QStringLiteral("RadioButton4"));
    auto* directionGroup = new QButtonGroup(this);
    directionGroup->addButton(m_ascending);
    directionGroup->addButton(m_descending);
    m_showStock = new QCheckBox(QStringLiteral("显示库存量"), this);
    m_showStock->setObjectName(QStringLiteral("CheckBox1"));
    m_summing = new QCheckBox(QStringLiteral("汇总下级货品类别"), this);
    m_summing->setObjectName(QStringLiteral("CheckBox2"));
    strip->addWidget(m_categoryMode);
    strip->addWidget(m_locationMode);
    strip->addSpacing(16);
    strip->addWidget(new QLabel(QStringLiteral("排序条件："), this));
    strip->addWidget(m_sort);
    strip->addWidget(m_ascending);
    strip->addWidget(m_descending);
    strip->addSpacing(16);
    strip->addWidget(m_showStock);
    strip->addWidget(m_summing);
    strip->addStretch();
    // Index 0 puts the strip above everything else in the body.
    body()->insertLayout(0, strip);

    connect(m_categoryMode, &QRadioButton::clicked, this, &Tform_hpzl::RadioButton1Click);
    connect(m_locationMode, &QRadioButton::clicked, this, &Tform_hpzl::RadioButton2Click);
    connect(m_ascending, &QRadioButton::clicked, this, &Tform_hpzl::directionClick);
    connect(m_descending, &QRadioButton::clicked, this, &Tform_hpzl::directionClick);
    connect(m_showStock, &QCheckBox::clicked, this, &Tform_hpzl::CheckBox1Click);

    // Trees on the left of the grid; the stock panel docks beside them (a dock needs a main window).
    auto* inner = new QMainWindow(nullptr);
    // Qt::Widget makes the QMainWindow an embedded child instead of a top-level window.
    // insertWidget below gives it its parent.
    inner->setWindowFlags(Qt::Widget);
    inner->setObjectName(QStringLiteral("Panel1"));
    auto* centre = new QWidget(inner);
    auto* row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_categoryTree = new QTreeWidget(centre);
    m_categoryTree->setObjectName(QStringLiteral("TreeView1"));
    m_locationTree = new QTreeWidget(centre);
    m_locationTree->setObjectName(QStringLiteral("TreeView2"));
    for (QTreeWidget* tree : {m_categoryTree, m_locationTree}) {
        tree->setHeaderHidden(true);
        tree->setFixedWidth(155);
        row->addWidget(tree);
    }
    m_locationTree->hide();
    // The grid is moved out of the body into the row beside the two trees. Its stretch of 1 gives
    // it all the width the trees' fixed 155 pixels leave.
    body()->removeWidget(grid());
    grid()->setParent(centre);
    row->addWidget(grid(), 1);
    inner->setCentralWidget(centre);
    // Index 1 places the embedded window just below the strip inserted at index 0.
    body()->insertWidget(1, inner, 1);
    // The lambdas pass on only the clicked item; the column that itemClicked also reports is
    // dropped.
    connect(m_categoryTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    connect(m_locationTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView2Click(item); });

    m_stockDock = new QDockWidget(QStringLiteral("货品库存"), inner);
    m_stockDock->setObjectName(QStringLiteral("DockWidget1"));
    // The dock has no close feature. It is hidden through the × button or Escape, and both of
    // those also uncheck 显示库存量.
    m_stockDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* panel = new QWidget(m_stockDock);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("货品简名："), panel));
    m_stockName = new QLabel(panel);
    m_stockName->setObjectName(QStringLiteral("Label2"));
    QFont bold = m_stockName->font();
    bold.setBold(true);
    m_stockName->setFont(bold);
    head->addWidget(m_stockName, 1);
    auto* closePanel = new QToolButton(panel);
    closePanel->setObjectName(QStringLiteral("SpeedButton1"));
    closePanel->setText(QStringLiteral("×"));
    closePanel->setAutoRaise(true);
    head->addWidget(closePanel);
    panelLayout->addLayout(head);
    // A fixed number of rows and three columns: warehouse name, quantity and average price.
    m_stockGrid = new QTableWidget(GoodsListService::StockPanelRows, 3, panel);
    m_stockGrid->setObjectName(QStringLiteral("StringGrid1"));
    m_stockGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stockGrid->verticalHeader()->setDefaultSectionSize(20);
    // The filter lets Escape in the stock grid hide the panel; see eventFilter.
    m_stockGrid->installEventFilter(this);
    panelLayout->addWidget(m_stockGrid, 1);
    auto* totalBar = new QStatusBar(panel);
    totalBar->setObjectName(QStringLiteral("StatusBar2"));
    totalBar->setSizeGripEnabled(false);
    totalBar->addWidget(new QLabel(QStringLiteral("合计数量"), totalBar));
    m_stockTotal = new QLabel(totalBar);
    m_stockTotal->setObjectName(QStringLiteral("StockTotal"));
    totalBar->addWidget(m_stockTotal, 1);
    panelLayout->addWidget(totalBar);
    m_stockDock->setWidget(panel);
    inner->addDockWidget(Qt::RightDockWidgetArea, m_stockDock);
    m_stockDock->hide();
    connect(closePanel, &QToolButton::clicked, this, &Tform_hpzl::hideStockPanel);

    // The stock panel is refreshed when the current row moves and after every model reset, which
    // is what reopening or rerunning the dataset causes.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tform_hpzl::DatahpDataChange);
    connect(grid()->model(), &QAbstractItemModel::modelReset, this, &Tform_hpzl::DatahpDataChange);
}

// Builds one pick target per entry of GoodsListService::picks(). Each write closure captures its
// pick by value, so it stays valid after this returns. A line pick writes into the current line of
// the caller's grid, and focus then moves to StringGrid1. Any other pick writes the same values
// into the named controls of every window listed in pick.callers, not only the caller.
QList<PickTarget> Tform_hpzl::pickTargets() const {
    QList<PickTarget> out;
    for (const GoodsPick& pick : GoodsListService::picks()) {
        PickTarget t;
        t.caption = pick.caption;
        t.callers = pick.callers;
        t.followUps = pick.handlers;
        t.nextFocus = pick.line ? QStringLiteral("StringGrid1") : QString();
        t.write = [pick](QObject* caller, const QSqlRecord& row) {
            const GoodsListService service(Tform_data::current()->conn());
            // The warehouse comes from the caller's control named by pick.warehouseControl, and it
            // is empty when that control is not there.
            const QList<PickWrite> writes = service.pickWrites(pick, row, readControl(caller, pick.warehouseControl));
            if (pick.line) {
                writeLine(caller, writes);
                return;
            }
            for (const QString& name : pick.callers)
                for (const PickWrite& w : writes)
                    writeControl(forms::object(name), w.control, w.text);
        };
        out << t;
    }
    return out;
}

// ToolButton9 is only touched when withConversion is true, so callers that pass false leave unit
// conversion as it was.
void Tform_hpzl::setRowToolsEnabled(bool enabled, bool withConversion) {
    for (const QString& name : kRowTools)
        if (QToolButton* b = tool(name))
            b->setEnabled(enabled);
    if (withConversion)
        tool(QStringLiteral("ToolButton9"))->setEnabled(enabled);
}

// FormShow runs on every show, not only the first, so the list and both trees are read again each
// time.
void Tform_hpzl::showEvent(QShowEvent* event) {
    MasterListWindow::showEvent(event);
    FormShow();
}

void Tform_hpzl::FormShow() {
    try {
        const QSqlDatabase db = Tform_data::current()->conn();
        // Goods added since the list last ran (by another clerk, too) are there whenever it is shown.
        Tform_data::current()->rerun(datasetName());
        trees::fill(m_categoryTree, categorytree::build(db));
        trees::fill(m_locationTree, trees::locationTree(db));
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
    // This runs even after a failure, so the row tools, including ToolButton9, follow whatever
    // rows the dataset now holds.
    setRowToolsEnabled(rowCount() > 0, true);
    setStatus(QStringLiteral("就绪..."));
}

// Reopening replaces the dataset's statement. Later reruns, such as in FormShow or goodsSaved,
// repeat this statement and not the original list.
void Tform_hpzl::runStatement(const Statement& statement) {
    Tform_data::current()->reopen(datasetName(), statement.text, statement.values);
}

void Tform_hpzl::goodsAdded(const QString& code) {
    // The list may have been empty with its row tools off, and a newly added goods item means
    // there is now a row.
    setRowToolsEnabled(true);
    goodsSaved(code);
}

void Tform_hpzl::goodsSaved(const QString& code) {
    try {
        Tform_data::current()->rerun(datasetName());
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    // This is a linear search for the saved code. When the code is not among the rerun rows, for
    // example because the current filter excludes it, the current row stays where the rerun left
    // it.
    for (int r = 0; r < rowCount(); ++r) {
        if (dataset()->record(r).value(QStringLiteral("bm")).toString() == code) {
            setCurrentRow(r);
            break;
        }
    }
}

void Tform_hpzl::ToolButton1Click() {
    // Outside the menu the list was opened without the menu's gate; adding needs the list's right.
    if (!allowedOutsideMenu(isMenuMode(), QStringLiteral("N27")))
        return;
    auto* dialog = forms::get<Tform_bchp>();
    if (!dialog)
        return;
    QString category;
    // The new goods item is given a category only when a filter is in force and the category
    // tree's current item is still selected. Otherwise the dialog gets an empty category.
    if (!m_filter.isEmpty() && m_categoryTree->currentItem() && m_categoryTree->currentItem()->isSelected())
        category = m_categoryTree->currentItem()->text(0);
    setEnabled(false);
    dialog->openAdd(this, category);
    setStatus(QStringLiteral("添加记录"));
}

void Tform_hpzl::ToolButton2Click() {
    if (!allowedOutsideMenu(isMenuMode(), QStringLiteral("N27")))
        return;
    if (rowCount() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以修改！"));
        return;
    }
    auto* dialog = forms::get<Tform_bchp>();
    if (!dialog)
        return;
    setEnabled(false);
    // currentRecord() is taken here, so the dialog edits the row that was current when the button
    // was pressed.
    dialog->openModify(this, currentRecord());
    setStatus(QStringLiteral("修改记录"));
}

void Tform_hpzl::ToolButton3Click() {
    if (!allowedOutsideMenu(isMenuMode(), QStringLiteral("N27")))
        return;
    dialogs::beep();
    if (rowCount() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以删除！"));
        return;
    }
    if (!dialogs::ask(this, QStringLiteral("删除记录不能恢复，你确定要删除当前记录吗？")))
        return;
    // This second answer is asked separately: answering No still deletes the goods and keeps its
    // stock records.
    const bool withStock = dialogs::ask(this, QStringLiteral("要删除和此货品相关联的库存货品记录吗？"));
    // The index is remembered before the rerun so that the selection stays near the same place.
    // For example, deleting index 4 of 5 rows leaves 4 rows, and qMin(4, 3) selects index 3.
    const int row = currentRow();
    try {
        GoodsListService(Tform_data::current()->conn())
            .remove(currentRecord().value(QStringLiteral("bm")).toString(), withStock);
        Tform_data::current()->rerun(datasetName());
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    setCurrentRow(qMin(row, rowCount() - 1));
    // After the last row is gone, the row tools are switched off, but unit conversion is left as
    // it was.
    if (rowCount() == 0)
        setRowToolsEnabled(false);
    setStatus(QStringLiteral("删除记录"));
}

void Tform_hpzl::ToolButton6Click() {
    openFind(MasterFind::Kind::Goods);
}

void Tform_hpzl::ToolButton7Click() {
    if (rowCount() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以查看！"));
        return;
    }
    auto* dialog = forms::get<Tform_bchp>();
    if (!dialog)
        return;
    setEnabled(false);
    dialog->openView(this, currentRecord());
    setStatus(QStringLiteral("查看记录详细情况"));
}

void Tform_hpzl::ToolButton8Click() {
    try {
        // The refresh statement replaces any tree filter or sort statement that ran before. Tools
        // are only switched on here, never off.
        runStatement(GoodsListService::refresh());
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    if (rowCount() > 0)
        setRowToolsEnabled(true);
    setStatus(QStringLiteral("刷新记录"));
}

void Tform_hpzl::ToolButton10Click() {
    printentry::showFaceHint(this);
}

// The report job for both print items: report name, action name, this dataset, no extra values,
// and the rows of the master list.
printentry::Job Tform_hpzl::printJob() const {
    return {QStringLiteral("rehp"), QStringLiteral("ActhpExecute"), datasetName(), {}, printentry::Rows::MasterList};
}

void Tform_hpzl::N1Click() {
    // The status changes only when the report actually ran.
    if (printentry::runStandardReport(this, printJob()))
        setStatus(printentry::standardModeStatus());
}

void Tform_hpzl::N2Click() {
    if (printentry::runReportSettings(this, printJob()))
        setStatus(printentry::designModeStatus());
}

// m_filter is set before the query, so after a failed query it still holds the new category name.
// The 汇总下级货品类别 and sort choices are read at click time; changing them alone does not run a new
// query.
void Tform_hpzl::TreeView1Click(QTreeWidgetItem* item) {
    if (!item)
        return;
    m_filter = item->text(0);
    try {
        const GoodsListService service(Tform_data::current()->conn());
        runStatement(
            service.categoryFilter(m_filter, m_summing->isChecked(), m_sort->currentText(), m_descending->isChecked()));
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    setStatus(QStringLiteral("按货品类别检索货品记录"));
}

void Tform_hpzl::TreeView2Click(QTreeWidgetItem* item) {
    // Only location nodes filter the list; clicks on other kinds of node are ignored.
    if (!item || trees::kindOf(item) != TreeNode::Location)
        return;
    try {
        const GoodsListService service(Tform_data::current()->conn());
        const std::optional<QString> reference = service.locationReference(item->text(0));
        // With no stored reference for this location, the list, m_filter and the status are all
        // left unchanged.
        if (!reference)
            return;
        m_filter = *reference;
        runStatement(GoodsListService::locationFilter(m_filter, m_sort->currentText(), m_descending->isChecked()));
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    setStatus(QStringLiteral("按货位资料检索货品记录"));
}

// Switching trees clears the filter but runs no query, so the rows shown stay as they were until a
// node is clicked.
void Tform_hpzl::RadioButton1Click() {
    m_categoryTree->show();
    m_locationTree->hide();
    m_filter.clear();
}

void Tform_hpzl::RadioButton2Click() {
    m_locationTree->show();
    m_categoryTree->hide();
    m_filter.clear();
}

void Tform_hpzl::directionClick() {
    const bool descending = m_descending->isChecked();
    try {
        // The same filter is run again with the new direction. The checked tree mode tells the
        // service whether m_filter is a category name or a location reference, and an empty filter
        // is passed as it is.
        runStatement(GoodsListService::directionFilter(m_filter, m_categoryMode->isChecked(), m_sort->currentText(),
                                                       descending));
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    setStatus(descending ? QStringLiteral("以降序对检索货品记录排序") : QStringLiteral("以升序对检索货品记录排序"));
}

void Tform_hpzl::CheckBox1Click() {
    if (!m_showStock->isChecked()) {
        m_stockDock->hide();
        return;
    }
    // The headers are set again each time the panel is shown, and fitStockPanel sizes the columns
    // to them.
    m_stockGrid->setHorizontalHeaderLabels(
        {QStringLiteral("    仓库名称"), QStringLiteral("库存数量"), QStringLiteral("平均单价")});
    fitStockPanel();
    m_stockDock->show();
}

void Tform_hpzl::fitStockPanel() {
    // The given widths are the least; an amount or a warehouse name that needs more widens its column and the panel.
    for (const auto& [column, width] : {std::pair{0, 100}, std::pair{1, 63}, std::pair{2, 63}})
        m_stockGrid->setColumnWidth(column, width);
    platform::fitColumns(m_stockGrid);
    platform::widenToColumns(m_stockGrid);
}

void Tform_hpzl::hideStockPanel() {
    m_stockDock->hide();
    // Unchecking the box also stops DatahpDataChange from querying stock while the panel is
    // hidden.
    m_showStock->setChecked(false);
}

void Tform_hpzl::DatahpDataChange() {
    // Nothing is queried while the panel is off or before the data module exists.
    if (!m_showStock->isChecked() || !Tform_data::current())
        return;
    const QSqlRecord goods = currentRecord();
    const QString code = goods.value(QStringLiteral("bm")).toString();
    m_stockName->setText(goods.value(QStringLiteral("jm")).toString());
    // clearContents empties the cells but keeps the fixed row count, so any rows beyond the stock
    // results stay blank.
    m_stockGrid->clearContents();
    try {
        const GoodsListService service(Tform_data::current()->conn());
        // The total and the rows are read separately for the same goods code.
        m_stockTotal->setText(service.stockTotal(code));
        int r = 0;
        for (const StockPanelRow& s : service.stockRows(code)) {
            m_stockGrid->setItem(r, 0, new QTableWidgetItem(s.ckmc));
            m_stockGrid->setItem(r, 1, new QTableWidgetItem(s.sl));
            m_stockGrid->setItem(r, 2, new QTableWidgetItem(s.pjdj));
            ++r;
        }
        fitStockPanel();
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

bool Tform_hpzl::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the stock grid hides the panel and is consumed. Every other event goes to the base
    // class.
    if (watched == m_stockGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hideStockPanel();
        return true;
    }
    return MasterListWindow::eventFilter(watched, event);
}
