#include "serverkeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <dlfcn.h>

namespace serverkeys {
namespace {

using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);

// The extension's client library is loaded where it is: the test build needs no development files for it.
FakeKey fakeKey() {
    static const FakeKey f = [] {
        void* lib = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        return lib ? reinterpret_cast<FakeKey>(dlsym(lib, "XTestFakeKeyEvent")) : FakeKey{};
    }();
    return f;
}

KeySym keysymOf(QChar ch) {
    if (ch == QLatin1Char('\r'))
        return XK_Return;
    if (ch == QLatin1Char('\t'))
        return XK_Tab;
    return ch.unicode() >= 0x20 && ch.unicode() < 0x7f ? KeySym(ch.unicode()) : NoSymbol;
}

} // namespace

bool available() {
    if (!fakeKey())
        return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    int opcode = 0, event = 0, error = 0;
    const bool has = XQueryExtension(d, "XTEST", &opcode, &event, &error);
    XCloseDisplay(d);
    return has;
}

bool type(const QString& keys) {
    const FakeKey fake = fakeKey();
    Display* d = fake ? XOpenDisplay(nullptr) : nullptr;
    if (!d)
        return false;
    bool ok = true;
    for (const QChar ch : keys) {
        const KeyCode code = XKeysymToKeycode(d, keysymOf(ch));
        // Only unshifted keys: a shifted one would need the shift key held as well.
        if (!code || XkbKeycodeToKeysym(d, code, 0, 0) != keysymOf(ch)) {
            ok = false;
            break;
        }
        fake(d, code, True, CurrentTime);
        fake(d, code, False, CurrentTime);
    }
    // Once the server has answered, it has made every key's events and sent them to the window with the focus.
    XSync(d, False);
    XCloseDisplay(d);
    return ok;
}

} // namespace serverkeys
