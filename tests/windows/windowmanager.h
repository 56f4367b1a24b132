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

// Waits until the program has handled every event the X server sent it before: an event the program sends itself
// arrives after all of them. Then the events those posted are handled too. False after a long wait.
bool handled();

// True when the window manager manages the shown window: it lists it among its clients (_NET_CLIENT_LIST), has
// taken it into a frame of its own (its parent is no longer the root window) and has written the frame's extents
// (_NET_FRAME_EXTENTS).
bool manages(const QWidget* window);
// True for a window the window manager leaves alone (override-redirect: a menu, a tool tip).
bool bypasses(const QWidget* window);

// True when the window manager stacks `upper` above `lower` (_NET_CLIENT_LIST_STACKING).
bool stackedAbove(const QWidget* upper, const QWidget* lower);
// The same for a window of any program, named by its X window.
bool stackedAbove(quint32 upper, const QWidget* lower);

// The window the window manager has made active (_NET_ACTIVE_WINDOW), of any program; 0 for none.
quint32 activeWindow();

} // namespace wm
