/*
 * A goods chooser: the category tree and goods list come from CategoryListWindow, with sort
 * controls added and a side box showing the current item's stock per warehouse. Every listing
 * route (all, by category, refreshed, re-sorted) fetches GoodsRow lists through GoodsChooser and
 * passes them to fill. fill keeps m_rows index-aligned with the grid rows and refreshes the stock
 * box through DatahpDataChange. When opened for a Tform_bchp editor, the window carries the pick
 * caption, and ToolButton15Click hands the current row back to that editor. The details button
 * opens a separate Tform_bchp, created on first use, for viewing only.
 */
#include "goodschooserwindow.h"

#include "datamodule.h"
#include "documents.h"
#include "modeleditorwindow.h"
#include "modulewidgets.h"

#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/columnfit.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelmar {
namespace {

// openForEditor opens the window under this caption, and ToolButton15Click acts only while the
// window title equals it.
const QString goodsPick = QStringLiteral("配料单-选择货品");

Tform_data& dm() {
    return Tform_data::instance();
}

} // namespace

Tform_hpzl01::Tform_hpzl01(QWidget* parent) : CategoryListWindow(parent) {
    setObjectName(QStringLiteral("Tform_hpzl01"));
    resize(980, 520);
    auto* find = makeButton(QStringLiteral("查询&F"), QStringLiteral("ToolButton12"), this);
    auto* details = makeButton(QStringLiteral("详情&S"), QStringLiteral("ToolButton9"), this);
    auto* refresh = makeButton(QStringLiteral("刷新&R"), QStringLiteral("ToolButton13"), this);
    QHBoxLayout* bar = toolBar({find, details, refresh});
    // Widths of the seven goods list columns, in column order.
    makeTreeAndList({100, 75, 55, 55, 60, 55, 55});

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QHBoxLayout(panel);
    m_byCategory = new QRadioButton(QStringLiteral("商品类别"), panel);
    m_byCategory->setObjectName(QStringLiteral("RadioButton1"));
    m_byCategory->setChecked(true);
    m_sort = new QComboBox(panel);
    m_sort->setObjectName(QStringLiteral("ComboBox1"));
    // The index of the selected item goes to Models::sortColumn, so the order of these items
    // decides the sort column.
    m_sort->addItems({QStringLiteral("货品简称"), QStringLiteral("货品编码"), QStringLiteral("型号"),
                      QStringLiteral("规格"), QStringLiteral("单价"), QStringLiteral("警戒上限"),
                      QStringLiteral("警戒下限")});
    // The direction radios get their own parent widget, so Qt's auto-exclusive grouping keeps them
    // apart from m_byCategory, which sits directly in the panel.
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
    // The stock grid has a fixed 149 rows, and DatahpDataChange asks stockRows for at most that
    // many.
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
    // The stock box stays hidden until 显示库存 is ticked.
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

    platform::connectGuarded(details, &QPushButton::clicked, this, &Tform_hpzl01::ToolButton9Click);
    platform::connectGuarded(refresh, &QPushButton::clicked, this, &Tform_hpzl01::ToolButton13Click);
    platform::connectGuarded(m_grid, &QTableWidget::currentCellChanged, this, &Tform_hpzl01::DatahpDataChange);
    platform::connectGuarded(m_asc, &QRadioButton::clicked, this, &Tform_hpzl01::checkbox1Click);
    platform::connectGuarded(m_desc, &QRadioButton::clicked, this, &Tform_hpzl01::checkbox2Click);
    platform::connectGuarded(m_showStock, &QCheckBox::clicked, this, &Tform_hpzl01::CheckBox3Click);
    platform::connectGuarded(m_byCategory, &QRadioButton::clicked, this, &Tform_hpzl01::RadioButton1Click);
    // The close button hides the box and unticks the checkbox so the two agree. setChecked does
    // not emit clicked, so CheckBox3Click does not run here.
    connect(closeBox, &QPushButton::clicked, this, [this] {
        m_stockBox->hide();
        m_showStock->setChecked(false);
    });
}

// m_rows is replaced together with the grid's row count, so grid row r always describes m_rows[r],
// which the other handlers index by the current row.
void Tform_hpzl01::fill(const QList<GoodsRow>& rows) {
    m_rows = rows;
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        setRowTexts(m_grid, i, goodsCells(rows.at(i)));
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    // This is called directly so the stock box is also refreshed for an empty list, where no
    // current cell is set.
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
    // Unlike sortBy, this does not catch sql::Error here.
    fill(GoodsChooser(dm().conn())
             .byCategory(category, Models::sortColumn(m_sort->currentIndex()), m_desc->isChecked()));
}

void Tform_hpzl01::listRefreshed() {
    fill(GoodsChooser(dm().conn()).refreshed());
}

// The current m_category is sorted again in the chosen direction. The status message is set even
// when the query failed and the error was shown.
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

// Clearing m_category makes the next sortBy run with an empty category.
void Tform_hpzl01::RadioButton1Click() {
    m_tree->show();
    m_category.clear();
}

void Tform_hpzl01::CheckBox3Click() {
    m_stockBox->setVisible(m_showStock->isChecked());
    // The stock is queried whether or not the box is now visible, and the same happens on every
    // current-cell change.
    DatahpDataChange();
}

void Tform_hpzl01::DatahpDataChange() {
    // The grid is cleared first, so rows past the returned count stay empty. With no valid current
    // row, the name and total are cleared as well.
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
            setRowTexts(m_stock, i,
                        {rows.at(i).ckmc, num::plainNumber(rows.at(i).sl), num::plainNumber(rows.at(i).pjdj)});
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
    // The viewer is created once, parented to this window, under its own object name. Later clicks
    // reuse it.
    if (!m_details) {
        m_details = new Tform_bchp(this);
        m_details->setObjectName(QStringLiteral("Tform_bchp_details"));
    }
    m_details->showGoods(this, m_rows.at(r));
    status(QStringLiteral("查看记录详细情况"));
}

void Tform_hpzl01::ToolButton15Click() {
    const int r = m_grid->currentRow();
    // This returns quietly when no row is current, when the window was not opened under the pick
    // caption, or when there is no editor.
    if (r < 0 || r >= m_rows.size() || windowTitle() != goodsPick || !m_editor)
        return;
    // The row and the editor pointer are copied before the window hides and closes. takeGoods
    // therefore runs last, with values read while the window was still open.
    const GoodsRow g = m_rows.at(r);
    Tform_bchp* editor = m_editor;
    m_pick->hide();
    close();
    editor->takeGoods(g);
}

} // namespace zelmar
