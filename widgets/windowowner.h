#pragma once

class QWidget;

// The window a window belongs to, as the window manager knows it (X11's WM_TRANSIENT_FOR): the manager keeps an owned
// window above its owner, so that a click on the owner (greyed while the window is open) never hides the window
// behind it, and centres it on its owner where it places it.
namespace widgets {

// Makes the window of `owner` the owner of `window` from its next showing on; no owner, a hidden one, or one that
// belongs to `window` itself leaves it owned by none. Call it before the window is shown.
void setOwner(QWidget* window, QWidget* owner);
// The shown window that `window` belongs to; nullptr for none.
QWidget* ownerOf(const QWidget* window);

} // namespace widgets
