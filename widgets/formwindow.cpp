/*
 * A top-level window that keeps two windows per showing: the one it returns to, enabled again on
 * close, and the one it belongs to, handed to setOwner() just before it becomes visible.
 * openFrom() and openModal() set these, show, set the caption and call FormShow(), in that order.
 * Free helpers name an opener for any window and show, hide or retitle a named child control.
 */
#include "formwindow.h"
#include "windowowner.h"
#include "windowplacement.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

namespace widgets {

FormWindow::FormWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    placeOnScreen(this);
}

void FormWindow::setMode(const QString& caption, QWidget* returnTo) {
    setWindowTitle(caption);
    m_returnTo = returnTo;
    if (returnTo)
        m_owner = returnTo;
}

void FormWindow::openFrom(QWidget* opener, const QString& caption) {
    m_returnTo = opener;
    m_owner = opener;
    setWindowModality(Qt::NonModal);
    show();
    if (opener)
        opener->setEnabled(false);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    raise();
    FormShow();
}

void FormWindow::openModal(const QString& caption) {
    m_returnTo = nullptr;
    if (!caption.isEmpty())
        setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    FormShow();
}

void FormWindow::setVisible(bool visible) {
    if (visible && !isVisible() && isWindow()) {
        // A hidden or deleted owner gives way to the window active now; only a window that is not
        // yet visible takes an owner, so showing one already on screen keeps its owner.
        QWidget* owner = m_owner && m_owner->isVisible() ? m_owner.data() : QApplication::activeWindow();
        setOwner(this, owner);
    }
    QWidget::setVisible(visible);
    // The next showing names its own opener.
    if (!visible)
        m_owner = nullptr;
}

void FormWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The window returned to is enabled after the base handler runs; QPointer leaves it null if
    // that window was deleted meanwhile.
    if (m_returnTo)
        m_returnTo->setEnabled(true);
}

void nameOpener(QWidget* window, QWidget* opener) {
    if (!window)
        return;
    if (auto* form = qobject_cast<FormWindow*>(window))
        form->setOwnedBy(opener);
    else
        setOwner(window, opener);
}

void setControlVisible(QObject* window, const QString& control, bool visible) {
    if (!window)
        return;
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
    // A control that is none of these kinds, or is not found at all, is left untouched.
    if (auto* b = qobject_cast<QAbstractButton*>(c))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(c))
        l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(c))
        e->setText(text);
}

} // namespace widgets
