#pragma once
#include <QString>

// Keys typed on the X server's keyboard (the XTEST extension), as a clerk or a scanner types them: the server sends
// them to the window that has its focus, one after another, with no pause between them.
namespace serverkeys {

// True when keys can be typed through the X server: an X display whose server has the XTEST extension.
bool available();

// Types `keys` (printable ASCII; '\r' for Enter, '\t' for Tab) and returns once the server has sent them all on; the
// program has not handled them yet (wm::handled() waits for that). False when a key could not be typed.
bool type(const QString& keys);

} // namespace serverkeys
