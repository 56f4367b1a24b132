#pragma once
#include <QList>

class QWidget;

// What the window manager knows of the windows, read from the X server (under scripts/under-window-manager.sh).
namespace wm {

// True on an X display, where a window manager frames the windows.
bool onX();

// The window `window` belongs to for the window manager (WM_TRANSIENT_FOR); 0 for none.
quint32 ownerOf(const QWidget* window);
// The X window of a shown window.
quint32 xWindow(const QWidget* window);

// Waits until the window manager has handled every request sent to it before: it answers one of its own for a
// window of ours (the frame it would give), which it does only after the earlier ones. False after a long wait.
bool sync();

// True when the window manager stacks `upper` above `lower` (_NET_CLIENT_LIST_STACKING).
bool stackedAbove(const QWidget* upper, const QWidget* lower);

} // namespace wm
