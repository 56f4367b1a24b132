#include "windowowner.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace widgets {

void setOwner(QWidget* window, QWidget* owner) {
    QWidget* top = owner ? owner->window() : nullptr;
    if (top == window || (top && !top->isVisible()))
        top = nullptr;
    // Only a window of the dialog type names its owner to the window manager; it keeps the buttons it had.
    if (top && window->windowType() == Qt::Window)
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    if (!top && !window->windowHandle())
        return;
    window->winId(); // the window system's window, which carries the owner
    QWindow* mine = window->windowHandle();
    QWindow* theirs = top ? top->windowHandle() : nullptr;
    // An owner that belongs to this window, however far down, would make a circle the manager cannot stack.
    int depth = 0;
    for (const QWindow* w = theirs; w && depth < 64; w = w->transientParent(), ++depth)
        if (w == mine) {
            theirs = nullptr;
            break;
        }
    if (mine && mine->transientParent() != theirs)
        mine->setTransientParent(theirs);
}

QWidget* ownerOf(const QWidget* window) {
    const QWindow* mine = window ? window->windowHandle() : nullptr;
    const QWindow* theirs = mine ? mine->transientParent() : nullptr;
    if (!theirs)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == theirs && w->isVisible())
            return w;
    return nullptr;
}

} // namespace widgets
