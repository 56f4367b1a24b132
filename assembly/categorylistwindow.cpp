/*
 * Holds the part shared by the lists that sit beside the category tree. toolBar() and
 * makeTreeAndList() build the widgets and connect them. FormShow, a tree click and 刷新 each call a
 * listing method that a subclass supplies, then set the status line. The 选中 button is hidden by
 * default, and its visibility is the only record of whether the list is serving another window as
 * a chooser.
 */
#include "categorylistwindow.h"

#include "datamodule.h"
#include "modulewidgets.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace zelmar {
namespace {

Tform_data& dm() {
    return Tform_data::instance();
}

} // namespace

QHBoxLayout* CategoryListWindow::toolBar(const QList<QPushButton*>& own) {
    // Created hidden; showing it is what makes choosing() true, and closeEvent() hides it again.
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
    platform::connectGuarded(m_pick, &QPushButton::clicked, this, &CategoryListWindow::ToolButton15Click);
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
    platform::connectGuarded(m_tree, &QTreeWidget::itemClicked, this, &CategoryListWindow::TreeView1Click);
    // A double-click on a row goes to the 选中 handler whether or not 选中 is shown; the subclass
    // decides what that means.
    platform::connectGuarded(m_grid, &QTableWidget::cellDoubleClicked, this, &CategoryListWindow::ToolButton15Click);
}

void CategoryListWindow::status(const QString& text) {
    m_status->setText(QStringLiteral("提示  ") + text);
}

// isHidden() reads the widget's own hide flag, so the answer stays right even while the window
// itself is not on screen.
bool CategoryListWindow::choosing() const {
    return !m_pick->isHidden();
}

void CategoryListWindow::selectRow(int row) {
    m_grid->setCurrentCell(row, 0);
}

// The category is cleared so that selectedCategory() is empty while every row is listed. If the
// tree or the list fails, an error is shown, but the status still ends as 就绪.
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

// A click that leaves no current item changes nothing.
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
    // The category is cleared only after listRefreshed() has run, so that listing still sees the
    // category chosen before.
    m_category.clear();
}

// Closing ends chooser mode, so the next plain opening shows no 选中.
void CategoryListWindow::closeEvent(QCloseEvent* event) {
    m_pick->hide();
    FormWindow::closeEvent(event);
}

} // namespace zelmar
