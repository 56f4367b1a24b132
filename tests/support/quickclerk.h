#pragma once
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

// A quick clerk's clicks and choices, and the handshake that waits for what a click set going.
namespace testsupport {

// How long a window may take to be shown or made active under a busy window manager: a hang guard only.
inline constexpr int kWindowWait = 30000;

// Asks for `window` to be the active window and waits until it is the one the keys go to (a hang guard only). Under
// a window manager the activation comes later; meanwhile QWindow::isActive() already answers true for a window
// whose owner is active, while the keys still go to the owner.
inline bool activate(QWidget* window) {
    window->activateWindow();
    window->raise();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window->window(); }, kWindowWait);
}

// Clicks a cell of a grid where it is drawn.
inline void clickCell(QAbstractItemView* grid, int row, int column) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, column)).center());
}

// Waits until no timer of the grid is pending: what a click set going has run its course (a hang guard only). The
// grid's own timers count as well as its children's: the view's wait before it opens an editor on a click is one.
inline bool gridTimersRan(QWidget* grid) {
    return QTest::qWaitFor(
        [grid] {
            if (!QAbstractEventDispatcher::instance()->registeredTimers(grid).isEmpty())
                return false;
            for (const QTimer* t : grid->findChildren<QTimer*>())
                if (t->isActive())
                    return false;
            return true;
        },
        60000);
}

// The control that takes what is typed now: the focused widget, or the combo box whose line box it is.
inline QWidget* typingAt(QWidget* window) {
    QWidget* f = window->focusWidget();
    if (f && qobject_cast<QComboBox*>(f->parentWidget()))
        return f->parentWidget();
    return f;
}

// Chooses the last item of a drop-down as the clerk does: the list opened, the item current, Enter.
inline QString chooseLast(QComboBox* box) {
    box->setFocus();
    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(box->count() - 1, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    return box->itemText(box->count() - 1);
}

// One key of a quick clerk: the key, its text and its modifiers.
struct Stroke {
    int key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Keys for "text" as typed.
inline QList<Stroke> strokes(const QString& text) {
    QList<Stroke> out;
    for (const QChar ch : text)
        out << Stroke{ch.isDigit()             ? Qt::Key_0 + ch.digitValue()
                      : ch == QLatin1Char('.') ? int(Qt::Key_Period)
                      : ch == QLatin1Char('-') ? int(Qt::Key_Minus)
                      : ch == QLatin1Char(' ') ? int(Qt::Key_Space)
                                               : int(ch.toUpper().unicode()),
                      QString(ch)};
    return out;
}

inline Stroke tab() {
    return {Qt::Key_Tab, QStringLiteral("\t")};
}
inline Stroke backtab() {
    return {Qt::Key_Backtab, QString(), Qt::ShiftModifier};
}
inline Stroke enter() {
    return {Qt::Key_Return, QStringLiteral("\r")};
}
inline Stroke key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return {k, QString(), m};
}

// Keys as a keyboard sends them, one after the other with no turn of the event loop between them (so nothing a key
// set going has run when the next comes), each to the widget that has the focus when it comes.
inline void sendKeys(const QList<Stroke>& keys) {
    // Sent to the widget itself: through its window QTest would run the event loop after every key.
    for (const Stroke& k : keys)
        for (const QTest::KeyAction action : {QTest::Press, QTest::Release})
            if (QWidget* focus = QApplication::focusWidget())
                QTest::sendKeyEvent(action, focus, Qt::Key(k.key), k.text, k.modifiers);
            else if (action == QTest::Press) // a release after the key closed the window goes nowhere
                ADD_FAILURE() << "no widget has the focus";
}

// A click on `widget` at `at` (its centre when not given), right after what was sent before it, with nothing queued
// run in between.
inline void sendClick(QWidget* widget, QPoint at = QPoint(-1, -1)) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at == QPoint(-1, -1) ? widget->rect().center() : at);
}

// A click on a cell of a grid, sent as sendClick().
inline void sendCellClick(QAbstractItemView* grid, int row, int column) {
    sendClick(grid->viewport(), grid->visualRect(grid->model()->index(row, column)).center());
}

// Runs what the keys and clicks set going.
inline void deliver() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace testsupport
