/*
 * Builds a list window's frame directly on the given window: a zero-margin vertical layout holding
 * the tool bar, then a body layout that takes all spare height and holds the grid, then the status
 * bar. Tools added later are kept by name so the window can find them again, and the status text
 * lives in the second status panel, after the fixed "提示" label.
 */
#include "listframe.h"

#include "platform/columnfit.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace widgets {

ListFrame::ListFrame(QWidget* window, QAbstractItemModel* model, const QList<int>& widths) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(window);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_body, 1);

    m_grid = new QTableView(window);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // Each width goes to the column at its own index, starting from column 0.
    for (int i = 0; i < widths.size(); ++i)
        m_grid->setColumnWidth(i, widths.at(i));
    platform::keepColumnsFitted(m_grid);
    // The last column takes whatever width the grid has left over.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_body->addWidget(m_grid, 1);

    auto* status = new QStatusBar(window);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    auto* panel0 = new QLabel(QStringLiteral("提示"), status);
    panel0->setMinimumWidth(50);
    panel0->setAlignment(Qt::AlignCenter);
    m_panel1 = new QLabel(status);
    m_panel1->setObjectName(QStringLiteral("StatusPanel1"));
    status->addWidget(panel0);
    status->addWidget(m_panel1, 1);
    layout->addWidget(status);
}

QToolButton* ListFrame::addTool(const QString& name, const QString& caption, bool separatorBefore) {
    if (separatorBefore)
        m_toolBar->addSeparator();
    auto* b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    QAction* a = m_toolBar->addWidget(b);
    a->setObjectName(name + QStringLiteral("Action"));
    // The action is carried as a QObject* property because a widget placed on a tool bar is shown
    // and hidden through its action, not through the widget itself.
    b->setProperty("toolAction", QVariant::fromValue(static_cast<QObject*>(a)));
    // A second tool with the same name replaces the first in the lookup, while both buttons stay
    // on the bar.
    m_tools.insert(name, b);
    return b;
}

QString ListFrame::status() const {
    return m_panel1->text();
}

void ListFrame::setStatus(const QString& text) {
    m_panel1->setText(text);
}

} // namespace widgets
