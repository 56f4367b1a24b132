/*
 * Builds the controls that entry windows share. Each control gets its object name from the given
 * name, so it can be looked up by that name.
 */
#include "entrycontrols.h"

#include <QAction>
#include <QComboBox>
#include <QToolBar>
#include <QToolButton>

namespace documents::entrycontrols {

QToolButton* addTool(QToolBar* toolBar, const char* name, const char* caption) {
    auto* b = new QToolButton(toolBar);
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(caption));
    b->setAutoRaise(true);
    QAction* a = toolBar->addWidget(b);
    // addWidget returns the action through which the tool bar shows or hides the button, and it is
    // kept on the button.
    b->setProperty("toolAction", QVariant::fromValue(static_cast<QObject*>(a)));
    return b;
}

QComboBox* headerBox(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // NoInsert keeps typed text out of the list, so the list holds only the items it is given.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(140);
    return box;
}

QToolButton* pickButton(const char* name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("…"));
    return b;
}

} // namespace documents::entrycontrols
