#pragma once
#include <QMargins>
#include <QRect>

#include <functional>

class QWidget;

// Where a top-level window puts itself when it is shown. The window sets its own position before it is mapped, which
// every window manager honours, instead of leaving it to the manager's habits (the top-left corner, or a cascade
// that runs past the bottom of the screen).
namespace widgets {

enum class Placement {
    Kept,      // centred on its screen when first shown; later showings keep it where it was left
    Centred,   // centred on its screen at every showing
    OverOwner, // centred over the window it belongs to at every showing (on its screen when that is not shown)
};

// Makes `window` place itself at each showing as `how` says, on the screen it opens on, its frame as the window
// manager draws it included: never partly off that screen's available area, and placed again once the manager has
// framed it otherwise than expected. A window larger than the area takes the area and its content, kept at its
// size, scrolls. A maximised or full-screen window is left to its state. Calling it again changes the placement.
// `owner` names the window of Placement::OverOwner (default: the parent's window).
void placeOnScreen(QWidget* window, Placement how = Placement::Kept, std::function<QWidget*()> owner = {});

// A dialog of the print output (set-up, preview): centred at every showing on the screen its parent is on.
void centreOnScreen(QWidget* dialog);

// The window's frame as the window manager draws it; before it has framed the window, the frame it gave the last
// window of the same type (a common title bar and border before any).
QMargins windowFrame(const QWidget* window);

} // namespace widgets
