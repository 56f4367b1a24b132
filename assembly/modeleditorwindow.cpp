#include "modeleditorwindow.h"

#include "modulecategorywindow.h"
#include "datamodule.h"
#include "documents.h"
#include "gridrows.h"
#include "modulewidgets.h"

#include "common/number.h"
#include "common/sql.h"
#include "platform/columnfit.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelmar {
namespace {

const QString bomCaption = QStringLiteral("生产配料单管理");
const QString assemblyPick = QStringLiteral("生产组装单-选择组装货品");
const QString dismantlingPick = QStringLiteral("生产拆卸单-选择拆卸货品");
const QString addCaption = QStringLiteral("添加配料单资料");
const QString modifyCaption = QStringLiteral("修改配料单资料");
const QString detailsCaption = QStringLiteral("详细资料");
const QString goodsPick = QStringLiteral("配料单-选择货品");

Tform_data& dm() {
    return Tform_data::instance();
}

Models models() {
    return Models(dm().sc(), dm().conn(), Session::instance().set());
}

void setRow(QTableWidget* g, int row, const QStringList& values) {
    for (int c = 0; c < values.size(); ++c)
        g->setItem(row, c, new QTableWidgetItem(values.at(c)));
}

QStringList goodsCells(const GoodsRow& r) {
    return {r.jm, r.bm, r.xh, r.gg, r.dw, r.dj, r.rbdj};
}

} // namespace

// ---------------------------------------------------------------- lists under the category tree

QHBoxLayout* CategoryListWindow::toolBar(const QList<QPushButton*>& own) {
    m_pick = makeButton(QStringLiteral("选中&Z"), QStringLiteral("ToolButton15"), this);
    m_pick->setToolTip(QStringLiteral("将选中的记录添加到单据中"));
    auto* quit = makeButton(QStringLiteral("退出&X"), QStringLiteral("ToolButton11"), this);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : own)
        bar->addWidget(b);
    bar->addWidget(m_pick);
    bar->addWidget(quit);
    bar->addStretch();
    m_pick->hide();
    connect(m_pick, &QPushButton::clicked, this, &CategoryListWindow::ToolButton15Click);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    return bar;
}

void CategoryListWindow::makeTreeAndList(const QList<int>& widths) {
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_grid =
        listGrid(this,
                 {QStringLiteral("商品简称"), QStringLiteral("商品编码"), QStringLiteral("型号"),
                  QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("内部单价")},
                 widths);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    connect(m_tree, &QTreeWidget::itemClicked, this, &CategoryListWindow::TreeView1Click);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &CategoryListWindow::ToolButton15Click);
}

void CategoryListWindow::status(const QString& text) {
    m_status->setText(QStringLiteral("提示  ") + text);
}

void CategoryListWindow::selectRow(int row) {
    m_grid->setCurrentCell(row, 0);
}

void CategoryListWindow::FormShow() {
    m_category.clear();
    try {
        fillCategoryTree(m_tree, dm().conn());
        listAll();
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
    status(QStringLiteral("就绪..."));
}

void CategoryListWindow::TreeView1Click() {
    if (!m_tree->currentItem())
        return;
    m_category = m_tree->currentItem()->text(0);
    try {
        listCategory(m_category);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
    status(QStringLiteral("按商品类别检索商品记录"));
}

void CategoryListWindow::ToolButton13Click() {
    try {
        listRefreshed();
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
    status(QStringLiteral("刷新记录"));
    m_category.clear();
}

void CategoryListWindow::closeEvent(QCloseEvent* event) {
    m_pick->hide();
    FormWindow::closeEvent(event);
}

// ---------------------------------------------------------------- model list

Tform_hpzl::Tform_hpzl(QWidget* parent) : CategoryListWindow(parent) {
    setObjectName(QStringLiteral("Tform_hpzl"));
    resize(760, 480);
    auto* add = makeButton(QStringLiteral("添加&A"), QStringLiteral("ToolButton1"), this);
    m_modify = makeButton(QStringLiteral("修改&E"), QStringLiteral("ToolButton2"), this);
    m_delete = makeButton(QStringLiteral("删除&D"), QStringLiteral("ToolButton3"), this);
    m_details = makeButton(QStringLiteral("详情&S"), QStringLiteral("ToolButton9"), this);
    auto* refresh = makeButton(QStringLiteral("刷新&R"), QStringLiteral("ToolButton13"), this);
    QHBoxLayout* bar = toolBar({add, m_modify, m_delete, m_details, refresh});
    makeTreeAndList({80, 60, 60, 60, 35, 45, 50});

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addWidget(m_grid, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);
    layout->addWidget(m_status);

    connect(add, &QPushButton::clicked, this, &Tform_hpzl::ToolButton1Click);
    connect(m_modify, &QPushButton::clicked, this, &Tform_hpzl::ToolButton2Click);
    connect(m_delete, &QPushButton::clicked, this, &Tform_hpzl::ToolButton3Click);
    connect(m_details, &QPushButton::clicked, this, &Tform_hpzl::ToolButton9Click);
    connect(refresh, &QPushButton::clicked, this, &Tform_hpzl::ToolButton13Click);
}

void Tform_hpzl::setButtons(bool any) {
    m_modify->setEnabled(any);
    m_delete->setEnabled(any);
    m_details->setEnabled(any);
}

void Tform_hpzl::fill(const QList<Model>& list) {
    m_models = list;
    m_grid->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const Model& m = list.at(i);
        setRow(m_grid, i, {m.jm, m.zzbm, m.xh, m.gg, m.dw, m.dj, m.rbdj});
    }
    if (!list.isEmpty())
        m_grid->setCurrentCell(0, 0);
}

const Model* Tform_hpzl::currentModel() const {
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_models.size() ? &m_models.at(r) : nullptr;
}

void Tform_hpzl::openAsChooser(QWidget* document, const QString& caption) {
    openFrom(document, caption);
    m_pick->show();
}

void Tform_hpzl::listAll() {
    fill(models().list());
    setButtons(!m_models.isEmpty());
}

void Tform_hpzl::listCategory(const QString& category) {
    fill(models().byCategory(category));
}

void Tform_hpzl::listRefreshed() {
    const QList<Model> list = models().refreshed();
    fill(list);
    if (!list.isEmpty())
        setButtons(true);
}

void Tform_hpzl::reload() {
    try {
        fill(m_category.isEmpty() ? models().list() : models().byCategory(m_category));
        setButtons(!m_models.isEmpty());
    } catch (const sql::Error&) {
    }
}

void Tform_hpzl::ToolButton1Click() {
    auto* editor = forms::get<Tform_bchp>();
    if (!editor)
        return;
    editor->openAdd(this, m_category);
    status(QStringLiteral("添加记录"));
}

void Tform_hpzl::openInEditor(const QString& none, const std::function<void(Tform_bchp&, const Model&)>& open,
                              const QString& done) {
    const Model* m = currentModel();
    if (!m) {
        dialogs::beep();
        dialogs::information(this, none);
        return;
    }
    auto* editor = forms::get<Tform_bchp>();
    try {
        if (const auto full = models().load(m->zzbm))
            open(*editor, *full);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
    status(done);
}

void Tform_hpzl::ToolButton2Click() {
    openInEditor(
        QStringLiteral("当前没有记录可以修改！"),
        [this](Tform_bchp& editor, const Model& m) { editor.openModify(this, m, m_category); },
        QStringLiteral("修改记录"));
}

void Tform_hpzl::ToolButton3Click() {
    dialogs::beep();
    const Model* m = currentModel();
    if (!m) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以删除！"));
        return;
    }
    if (!dialogs::ask(this, QStringLiteral("删除记录不能恢复，你确定要删除当前记录吗？")))
        return;
    try {
        models().remove(m->zzbm);
        m_models.removeAt(m_grid->currentRow());
        m_grid->removeRow(m_grid->currentRow());
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
    status(QStringLiteral("删除记录"));
    setButtons(!m_models.isEmpty());
}

void Tform_hpzl::ToolButton9Click() {
    openInEditor(
        QStringLiteral("当前没有记录可以查看！"),
        [this](Tform_bchp& editor, const Model& m) { editor.openDetails(this, m); },
        QStringLiteral("查看记录详细情况"));
}

void Tform_hpzl::ToolButton15Click() {
    const Model* m = currentModel();
    const QString caption = windowTitle();
    if (!m || (caption != assemblyPick && caption != dismantlingPick))
        return;
    const Model chosen = *m;
    m_pick->hide();
    close();
    emit modelChosen(caption, chosen);
}

// ---------------------------------------------------------------- goods chooser

Tform_hpzl01::Tform_hpzl01(QWidget* parent) : CategoryListWindow(parent) {
    setObjectName(QStringLiteral("Tform_hpzl01"));
    resize(980, 520);
    auto* find = makeButton(QStringLiteral("查询&F"), QStringLiteral("ToolButton12"), this);
    auto* details = makeButton(QStringLiteral("详情&S"), QStringLiteral("ToolButton9"), this);
    auto* refresh = makeButton(QStringLiteral("刷新&R"), QStringLiteral("ToolButton13"), this);
    QHBoxLayout* bar = toolBar({find, details, refresh});
    makeTreeAndList({100, 75, 55, 55, 60, 55, 55});

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QHBoxLayout(panel);
    m_byCategory = new QRadioButton(QStringLiteral("商品类别"), panel);
    m_byCategory->setObjectName(QStringLiteral("RadioButton1"));
    m_byCategory->setChecked(true);
    m_sort = new QComboBox(panel);
    m_sort->setObjectName(QStringLiteral("ComboBox1"));
    m_sort->addItems({QStringLiteral("货品简称"), QStringLiteral("货品编码"), QStringLiteral("型号"),
                      QStringLiteral("规格"), QStringLiteral("单价"), QStringLiteral("警戒上限"),
                      QStringLiteral("警戒下限")});
    auto* sortGroup = new QWidget(panel);
    auto* sl = new QHBoxLayout(sortGroup);
    sl->setContentsMargins(0, 0, 0, 0);
    m_asc = new QRadioButton(QStringLiteral("升序"), sortGroup);
    m_asc->setObjectName(QStringLiteral("checkbox1"));
    m_asc->setChecked(true);
    m_desc = new QRadioButton(QStringLiteral("降序"), sortGroup);
    m_desc->setObjectName(QStringLiteral("checkbox2"));
    sl->addWidget(m_asc);
    sl->addWidget(m_desc);
    m_showStock = new QCheckBox(QStringLiteral("显示库存"), panel);
    m_showStock->setObjectName(QStringLiteral("CheckBox3"));
    pl->addWidget(m_byCategory);
    pl->addWidget(new QLabel(QStringLiteral("排序条件："), panel));
    pl->addWidget(m_sort);
    pl->addWidget(sortGroup);
    pl->addWidget(m_showStock);
    pl->addStretch();

    m_stockBox = new QGroupBox(QStringLiteral("货品库存"), this);
    m_stockBox->setObjectName(QStringLiteral("GroupBox1"));
    auto* bl = new QVBoxLayout(m_stockBox);
    auto* nameRow = new QHBoxLayout;
    m_stockName = new QLabel(m_stockBox);
    m_stockName->setObjectName(QStringLiteral("Label3"));
    QFont bold = m_stockName->font();
    bold.setBold(true);
    m_stockName->setFont(bold);
    auto* closeBox = makeButton(QStringLiteral("×"), QStringLiteral("SpeedButton1"), m_stockBox);
    closeBox->setFixedWidth(28);
    nameRow->addWidget(new QLabel(QStringLiteral("货品简名："), m_stockBox));
    nameRow->addWidget(m_stockName, 1);
    nameRow->addWidget(closeBox);
    m_stock = new QTableWidget(149, 3, m_stockBox);
    m_stock->setObjectName(QStringLiteral("StringGrid1"));
    m_stock->setHorizontalHeaderLabels(
        {QStringLiteral("    仓库名称"), QStringLiteral("库存数量"), QStringLiteral("平均单价")});
    m_stock->setColumnWidth(0, 100);
    m_stock->setColumnWidth(1, 63);
    m_stock->setColumnWidth(2, 63);
    m_stock->verticalHeader()->setDefaultSectionSize(20);
    platform::keepColumnsFitted(m_stock);
    m_stockTotal = new QLabel(m_stockBox);
    m_stockTotal->setObjectName(QStringLiteral("StatusBar2"));
    bl->addLayout(nameRow);
    bl->addWidget(m_stock, 1);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("合计数量"), m_stockBox));
    totalRow->addWidget(m_stockTotal, 1);
    bl->addLayout(totalRow);
    m_stockBox->hide();

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addWidget(m_grid, 3);
    body->addWidget(m_stockBox, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(panel);
    layout->addLayout(body, 1);
    layout->addWidget(m_status);

    connect(details, &QPushButton::clicked, this, &Tform_hpzl01::ToolButton9Click);
    connect(refresh, &QPushButton::clicked, this, &Tform_hpzl01::ToolButton13Click);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &Tform_hpzl01::DatahpDataChange);
    connect(m_asc, &QRadioButton::clicked, this, &Tform_hpzl01::checkbox1Click);
    connect(m_desc, &QRadioButton::clicked, this, &Tform_hpzl01::checkbox2Click);
    connect(m_showStock, &QCheckBox::clicked, this, &Tform_hpzl01::CheckBox3Click);
    connect(m_byCategory, &QRadioButton::clicked, this, &Tform_hpzl01::RadioButton1Click);
    connect(closeBox, &QPushButton::clicked, this, [this] {
        m_stockBox->hide();
        m_showStock->setChecked(false);
    });
}

void Tform_hpzl01::fill(const QList<GoodsRow>& rows) {
    m_rows = rows;
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        setRow(m_grid, i, goodsCells(rows.at(i)));
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    DatahpDataChange();
}

QString Tform_hpzl01::stockTotal() const {
    return m_stockTotal->text();
}

void Tform_hpzl01::openForEditor(Tform_bchp* editor) {
    m_editor = editor;
    openFrom(editor, goodsPick);
    m_pick->show();
}

void Tform_hpzl01::listAll() {
    fill(GoodsChooser(dm().conn()).all());
}

void Tform_hpzl01::listCategory(const QString& category) {
    fill(GoodsChooser(dm().conn())
             .byCategory(category, Models::sortColumn(m_sort->currentIndex()), m_desc->isChecked()));
}

void Tform_hpzl01::listRefreshed() {
    fill(GoodsChooser(dm().conn()).refreshed());
}

void Tform_hpzl01::sortBy(bool descending) {
    try {
        fill(GoodsChooser(dm().conn()).sorted(m_category, Models::sortColumn(m_sort->currentIndex()), descending));
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
    status(descending ? QStringLiteral("以降序对检索商品记录排序") : QStringLiteral("以升序对检索商品记录排序"));
}

void Tform_hpzl01::checkbox1Click() {
    sortBy(false);
}

void Tform_hpzl01::checkbox2Click() {
    sortBy(true);
}

void Tform_hpzl01::RadioButton1Click() {
    m_tree->show();
    m_category.clear();
}

void Tform_hpzl01::CheckBox3Click() {
    m_stockBox->setVisible(m_showStock->isChecked());
    DatahpDataChange();
}

void Tform_hpzl01::DatahpDataChange() {
    m_stock->clearContents();
    const int r = m_grid->currentRow();
    if (r < 0 || r >= m_rows.size()) {
        m_stockName->clear();
        m_stockTotal->clear();
        return;
    }
    const GoodsRow& g = m_rows.at(r);
    m_stockName->setText(g.jm);
    try {
        QString total;
        const QList<StockRow> rows =
            Documents(DocKind::assembly(), dm().sc(), dm().conn(), Session::instance().set(), QString())
                .stockRows(g.bm, 149, &total);
        m_stockTotal->setText(total);
        for (int i = 0; i < rows.size(); ++i)
            setRow(m_stock, i, {rows.at(i).ckmc, num::plainNumber(rows.at(i).sl), num::plainNumber(rows.at(i).pjdj)});
    } catch (const sql::Error&) {
        m_stockTotal->clear();
    }
}

void Tform_hpzl01::ToolButton9Click() {
    const int r = m_grid->currentRow();
    if (r < 0 || r >= m_rows.size()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以查看！"));
        return;
    }
    if (!m_details) {
        m_details = new Tform_bchp(this);
        m_details->setObjectName(QStringLiteral("Tform_bchp_details"));
    }
    m_details->showGoods(this, m_rows.at(r));
    status(QStringLiteral("查看记录详细情况"));
}

void Tform_hpzl01::ToolButton15Click() {
    const int r = m_grid->currentRow();
    if (r < 0 || r >= m_rows.size() || windowTitle() != goodsPick || !m_editor)
        return;
    const GoodsRow g = m_rows.at(r);
    Tform_bchp* editor = m_editor;
    m_pick->hide();
    close();
    editor->takeGoods(g);
}

// ---------------------------------------------------------------- model editor

Tform_bchp::Tform_bchp(QWidget* parent) : ModelForm(parent) {
    setObjectName(QStringLiteral("Tform_bchp"));
    resize(900, 600);
    auto* head = new QGridLayout;
    auto* category = makeButton(QStringLiteral("…"), QStringLiteral("SpeedButton2"), this);
    category->setFixedWidth(28);
    const QList<QPair<QString, QString>> boxes{
        {"Edit1", "组装编码："},     {"Edit2", "组装产品简名"},   {"Edit3", "项目："},     {"Edit4", "型号："},
        {"Edit5", "规格："},         {"ComboBox1", "单位："},     {"Edit6", "销售价："},   {"Edit7", "进货价："},
        {"ComboBox2", "初始货位："}, {"ComboBox3", "所属类别："}, {"Edit8", "警戒上限："}, {"Edit9", "警戒下限："},
        {"Edit10", "备注："}};
    addFields(head, boxes, nullptr);
    head->addWidget(category, 3, 3);
    m_boxes.insert(QStringLiteral("Edit11"), new QLineEdit(this));
    m_boxes.value(QStringLiteral("Edit11"))->hide();
    m_echo = new QLineEdit(this);
    m_echo->setObjectName(QStringLiteral("Edit12"));
    m_echo->hide();

    m_grid = makeLineGrid(this, 15);
    m_grid->setToolTip(QStringLiteral("双击打开货品资料选择窗口"));
    m_grid->installEventFilter(this);
    installGridEcho(m_grid, m_echo);
    m_drop =
        listGrid(this,
                 {QStringLiteral("货品简称"), QStringLiteral("货品编码"), QStringLiteral("型号"),
                  QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("内部单价")},
                 {80, 75, 120, 55, 35, 55, 55});
    m_drop->setParent(this);
    m_drop->hide();

    auto* totals = new QHBoxLayout;
    makeTotals();
    m_byName = new QRadioButton(QStringLiteral("品名"), this);
    m_byName->setObjectName(QStringLiteral("radiohprk1"));
    m_byName->setChecked(true);
    m_byPinyin = new QRadioButton(QStringLiteral("拼音"), this);
    m_byPinyin->setObjectName(QStringLiteral("radiohprk2"));
    m_byCode = new QRadioButton(QStringLiteral("编码"), this);
    m_byCode->setObjectName(QStringLiteral("radiohprk3"));
    totals->addWidget(new QLabel(QStringLiteral("货品检索方法："), this));
    totals->addWidget(m_byName);
    totals->addWidget(m_byPinyin);
    totals->addWidget(m_byCode);
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("合计数量："), this));
    totals->addWidget(m_quantity);
    totals->addWidget(new QLabel(QStringLiteral("合计金额："), this));
    totals->addWidget(m_amount);

    m_save = makeButton(QStringLiteral("保存&S"), QStringLiteral("BitBtn1"), this);
    auto* quit = makeButton(QStringLiteral("退出&X"), QStringLiteral("BitBtn2"), this);
    auto* ops = new QHBoxLayout;
    ops->addStretch();
    ops->addWidget(m_save);
    ops->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(new QLabel(QStringLiteral("配料单内容"), this));
    layout->addWidget(m_grid, 2);
    layout->addWidget(m_drop, 1);
    layout->addLayout(totals);
    layout->addLayout(ops);

    connect(m_echo, &QLineEdit::textChanged, this, &Tform_bchp::Edit12Change);
    connect(m_save, &QPushButton::clicked, this, &Tform_bchp::BitBtn1Click);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(category, &QPushButton::clicked, this, &Tform_bchp::SpeedButton2Click);
    connect(m_drop, &QTableWidget::cellDoubleClicked, this, &Tform_bchp::DBGrid1DblClick);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &Tform_bchp::StringGrid1DblClick);
    installHeaderKeys({QStringLiteral("Edit1")});
}

void Tform_bchp::setCategory(const QString& category) {
    m_combos.value(QStringLiteral("ComboBox3"))->setEditText(category);
}

void Tform_bchp::setLookup(GoodsChooser::Lookup method) {
    (method == GoodsChooser::Lookup::Name     ? m_byName
     : method == GoodsChooser::Lookup::Pinyin ? m_byPinyin
                                              : m_byCode)
        ->setChecked(true);
}

void Tform_bchp::clear() {
    clearForm();
    m_drop->hide();
}

void Tform_bchp::FormShow() {
    try {
        setGridRows(m_grid, GridRows(dm().sc()).rowsOr(15));
    } catch (const sql::Error&) {
    }
    clear();
    try {
        const QSqlDatabase server = dm().conn();
        const auto fill = [&](const QString& name, const QString& statement) {
            QComboBox* c = m_combos.value(name);
            c->clear();
            for (const QSqlRecord& r : sql::rows(server, statement))
                c->addItem(r.value(0).toString());
            c->setEditText(QString());
        };
        fill(QStringLiteral("ComboBox1"), QStringLiteral("SELECT jldw FROM 计量单位信息表 ORDER BY seq"));
        fill(QStringLiteral("ComboBox2"), QStringLiteral("SELECT hwmc FROM 货位信息表 ORDER BY seq"));
        fill(QStringLiteral("ComboBox3"), QStringLiteral("SELECT hplb FROM 货品类别表 ORDER BY seq"));
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void Tform_bchp::openAdd(QWidget* list, const QString& category) {
    openFrom(list, addCaption);
    m_save->show();
    m_boxes.value(QStringLiteral("Edit1"))->setEnabled(true);
    if (!category.isEmpty())
        setCategory(category);
    m_boxes.value(QStringLiteral("Edit1"))->setFocus();
}

void Tform_bchp::openModify(QWidget* list, const Model& m, const QString& category) {
    openFrom(list, modifyCaption);
    showModel(m);
    m_save->show();
    if (!category.isEmpty())
        setCategory(category);
    m_boxes.value(QStringLiteral("Edit1"))->setEnabled(false);
    m_boxes.value(QStringLiteral("Edit2"))->setFocus();
}

void Tform_bchp::openDetails(QWidget* list, const Model& m) {
    openFrom(list, detailsCaption);
    showModel(m);
    m_save->hide();
}

void Tform_bchp::showGoods(QWidget* chooser, const GoodsRow& g) {
    openFrom(chooser, detailsCaption);
    clear();
    const auto price = [](const QString& text) {
        const auto v = num::parseNumber(text);
        return v ? num::formatAmount(*v, QStringLiteral("0.00")) : text;
    };
    const QList<QPair<const char*, QString>> values{{"Edit1", g.bm},          {"Edit2", g.jm},   {"Edit3", g.qm},
                                                    {"Edit4", g.xh},          {"Edit5", g.gg},   {"Edit6", price(g.dj)},
                                                    {"Edit7", price(g.rbdj)}, {"Edit8", g.dhjf}, {"Edit10", g.bz}};
    for (const auto& [name, value] : values)
        m_boxes.value(QString::fromLatin1(name))->setText(value);
    m_combos.value(QStringLiteral("ComboBox1"))->setEditText(g.dw);
    m_combos.value(QStringLiteral("ComboBox3"))->setEditText(g.sslb);
    m_save->hide();
    for (QLineEdit* e : std::as_const(m_boxes))
        e->setReadOnly(true);
    m_grid->setEnabled(false);
}

Model Tform_bchp::model() const {
    Model m;
    m.zzbm = m_boxes.value(QStringLiteral("Edit1"))->text();
    m.jm = m_boxes.value(QStringLiteral("Edit2"))->text();
    m.qm = m_boxes.value(QStringLiteral("Edit3"))->text();
    m.xh = m_boxes.value(QStringLiteral("Edit4"))->text();
    m.gg = m_boxes.value(QStringLiteral("Edit5"))->text();
    m.dw = m_combos.value(QStringLiteral("ComboBox1"))->currentText();
    m.dj = m_boxes.value(QStringLiteral("Edit6"))->text();
    m.rbdj = m_boxes.value(QStringLiteral("Edit7"))->text();
    m.cshw = m_combos.value(QStringLiteral("ComboBox2"))->currentText();
    m.sslb = m_combos.value(QStringLiteral("ComboBox3"))->currentText();
    m.jjsx = m_boxes.value(QStringLiteral("Edit8"))->text();
    m.jjxx = m_boxes.value(QStringLiteral("Edit9"))->text();
    m.bz = m_boxes.value(QStringLiteral("Edit10"))->text();
    m.lines = readLines(m_grid);
    return m;
}

void Tform_bchp::recalc(int row) {
    recalcLine(row);
}

void Tform_bchp::Edit12Change() {
    const int row = m_grid->currentRow() + 1;
    const int column = m_grid->currentColumn();
    if (column == 0) {
        const QString typed = m_echo->text();
        m_found.clear();
        if (!typed.isEmpty()) {
            const GoodsChooser::Lookup method = m_byName->isChecked()     ? GoodsChooser::Lookup::Name
                                                : m_byPinyin->isChecked() ? GoodsChooser::Lookup::Pinyin
                                                                          : GoodsChooser::Lookup::Code;
            try {
                m_found = GoodsChooser(dm().conn()).lookup(method, typed);
            } catch (const sql::Error&) {
            }
        }
        m_drop->setRowCount(int(m_found.size()));
        for (int i = 0; i < m_found.size(); ++i)
            setRow(m_drop, i, goodsCells(m_found.at(i)));
        if (!m_found.isEmpty())
            m_drop->setCurrentCell(0, 0);
        m_drop->setVisible(!m_found.isEmpty());
        return;
    }
    if (column == 5 || column == 6)
        recalc(row);
}

void Tform_bchp::takeGoods(const GoodsRow& g) {
    const int row = std::max(1, m_grid->currentRow() + 1);
    setCell(m_grid, row, 0, g.jm);
    setCell(m_grid, row, 1, g.bm);
    setCell(m_grid, row, 2, g.xh);
    setCell(m_grid, row, 3, g.gg);
    setCell(m_grid, row, 4, g.dw);
    if (!g.rbdj.isEmpty())
        setCell(m_grid, row, 6, g.rbdj);
    setCell(m_grid, row, 8, g.cshw);
    setEnabled(true);
    m_grid->setCurrentCell(row - 1, 5);
    m_grid->setFocus();
    m_echo->blockSignals(true);
    m_echo->clear();
    m_echo->blockSignals(false);
    ActpdcfExecute();
    m_drop->hide();
}

void Tform_bchp::DBGrid1DblClick() {
    const int r = m_drop->currentRow();
    if (r >= 0 && r < m_found.size())
        takeGoods(m_found.at(r));
}

void Tform_bchp::StringGrid1DblClick() {
    if (windowTitle() == detailsCaption)
        return;
    if (auto* chooser = forms::get<Tform_hpzl01>())
        chooser->openForEditor(this);
    m_echo->blockSignals(true);
    m_echo->clear();
    m_echo->blockSignals(false);
}

void Tform_bchp::SpeedButton2Click() {
    auto* categories = forms::get<Tform_hplb>();
    if (!categories)
        return;
    disconnect(categories, &Tform_hplb::chosen, this, nullptr);
    connect(categories, &Tform_hplb::chosen, this, &Tform_bchp::setCategory);
    categories->openAsChooser(this);
}

void Tform_bchp::ActpdcfExecute() {
    const int row = m_grid->currentRow() + 1;
    const QString code = cell(m_grid, row, 1);
    for (int r = 1; r < row; ++r) {
        if (!code.isEmpty() && cell(m_grid, r, 1).compare(code, Qt::CaseInsensitive) == 0) {
            dialogs::beep();
            dialogs::information(this, QStringLiteral("你要录入的商品信息单据中已经存在！"));
            for (int c = 0; c < m_grid->columnCount(); ++c)
                setCell(m_grid, row, c, QString());
            m_grid->setCurrentCell(row - 1, 0);
            return;
        }
    }
}

void Tform_bchp::enterInGrid() {
    const int row = m_grid->currentRow() + 1;
    int column = m_grid->currentColumn();
    if (m_drop->isVisible() && column == 0) {
        if (m_byCode->isChecked()) {
            try {
                m_found = GoodsChooser(dm().conn()).lookup(GoodsChooser::Lookup::Code, cell(m_grid, row, 0));
            } catch (const sql::Error&) {
            }
            if (!m_found.isEmpty())
                m_drop->setCurrentCell(0, 0);
        }
        DBGrid1DblClick();
        return;
    }
    if (!cell(m_grid, row, 6).isEmpty())
        if (const auto v = num::parseNumber(cell(m_grid, row, 6)))
            setCell(m_grid, row, 6, num::formatAmount(*v, QStringLiteral("0.00")));
    if (column < 8)
        ++column;
    if (column == 8 || column == 9)
        ++column;
    if (column >= 10) {
        m_grid->setCurrentCell(row < 12 ? std::min(row, m_grid->rowCount() - 1) : row - 1, 0);
        return;
    }
    m_grid->setCurrentCell(row - 1, column);
}

bool Tform_bchp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            enterInGrid();
            return true;
        }
    }
    return widgets::FormWindow::eventFilter(watched, event);
}

void Tform_bchp::BitBtn1Click() {
    const QString caption = windowTitle();
    if (caption != addCaption && caption != modifyCaption)
        return;
    Model m = model();
    try {
        Models service = models();
        const Message result = caption == addCaption ? service.add(m) : service.modify(m);
        // The check rewrote amounts and totals; the grid shows what was saved.
        Model checked = m;
        Models::check(checked);
        writeLines(m_grid, checked.lines);
        m_quantity->setText(checked.pjzs);
        m_amount->setText(checked.pjje);
        showMessage(this, result);
        if (result.text == QStringLiteral("货品资料添加成功！")) {
            emit saved();
            clear();
            m_boxes.value(QStringLiteral("Edit11"))->setText(QStringLiteral("0"));
            m_boxes.value(QStringLiteral("Edit1"))->setFocus();
        } else if (result.text == QStringLiteral("货品资料修改成功！")) {
            emit saved();
            close();
        } else if (!result.focus.isEmpty()) {
            if (QWidget* w = findChild<QWidget*>(result.focus))
                w->setFocus();
        }
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void Tform_bchp::closeEvent(QCloseEvent* event) {
    m_save->show();
    m_boxes.value(QStringLiteral("Edit1"))->setEnabled(true);
    widgets::FormWindow::closeEvent(event);
}

} // namespace zelmar
