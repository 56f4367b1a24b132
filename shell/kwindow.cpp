/*
 * KWindow's caption doubles as its mode, and a guarded pointer names the window it enables again
 * on close. The two helpers find a named descendant control and show, hide or retitle it.
 */
#include "kwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

KWindow::KWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

void KWindow::setMode(const QString& caption, QWidget* returnTo) {
    setWindowTitle(caption);
    m_returnTo = returnTo;
}

void KWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // When the event ends up refused, the window stays open: nothing is enabled again and closed
    // is not emitted.
    if (!event->isAccepted())
        return;
    // QPointer turns null once that window is deleted, so a destroyed caller is skipped.
    if (m_returnTo)
        m_returnTo->setEnabled(true);
    emit closed();
}

void setControlVisible(QObject* window, const QString& control, bool visible) {
    if (!window)
        return;
    // findChild searches all descendants and takes the first match by object name.
    auto* w = window->findChild<QWidget*>(control);
    if (!w)
        return;
    // A button inside a tool bar is shown and hidden through its tool-bar action.
    if (auto* a = qobject_cast<QAction*>(w->property("toolAction").value<QObject*>()))
        a->setVisible(visible);
    else
        w->setVisible(visible);
}

void setControlText(QObject* window, const QString& control, const QString& text) {
    if (!window)
        return;
    QObject* c = window->findChild<QObject*>(control);
    // Only buttons, labels and line edits take the text; any other kind of control, or none, is
    // left untouched.
    if (auto* b = qobject_cast<QAbstractButton*>(c))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(c))
        l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(c))
        e->setText(text);
}
