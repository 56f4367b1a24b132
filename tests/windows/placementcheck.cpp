#include "placementcheck.h"

#include "windowmanager.h"
#include "windowsheet.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace placement {

namespace {

constexpr int kSlack = 4;   // pixels a centred window may stand off the centre (odd sizes halve unevenly)
constexpr int kRounds = 50; // a hang guard: rounds of the wait for the window manager before it is given up

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool onX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window with its frame where the X server has it: the window the manager framed it in, the child of the root
// window that holds it. Qt's own figure is only what the last event it handled said, and may lag behind the manager.
QRect frameOnTheServer(const QWidget* w) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !w->windowHandle())
        return {};
    auto freed = [](void* p) { std::free(p); };
    xcb_window_t window = xcb_window_t(w->windowHandle()->winId());
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(freed)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), freed);
        if (!tree)
            return {};
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        window = tree->parent;
    }
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(freed)> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), freed);
    if (!g)
        return {};
    return {g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
}

} // namespace

bool near(const QPoint& a, const QPoint& b) {
    return std::abs(a.x() - b.x()) <= kSlack && std::abs(a.y() - b.y()) <= kSlack;
}

// The window with its frame: on an X display where the server has it, elsewhere the window's own figure.
QRect frameOf(const QWidget* w) {
    if (onX() && w->windowHandle() && w->windowHandle()->isExposed())
        return frameOnTheServer(w);
    return w->frameGeometry();
}

// Under a window manager, round after round until a round leaves the window where the round before left it. A round
// has the program handle everything the X server told it (a frame, a move: the program may place the window again in
// answer), then the manager handle everything asked of it until then (the window's mapping, that placing), and then
// reads where the window stands. Each step waits for an answer, not for time.
bool waitForTheWindowManager(QWidget* w) {
    if (!onX()) {
        settle();
        return true;
    }
    struct Stand {
        QRect frame, geometry;
        QMargins margins;
        bool operator==(const Stand&) const = default;
    };
    Stand last;
    bool read = false; // `last` holds a reading of a window the manager holds
    for (int round = 0; round < kRounds; ++round) {
        if (!wm::handled() || !wm::sync())
            return false;
        if (!w->isVisible())
            return true;
        // A window the manager does not hold yet is not placed yet.
        if (!wm::bypasses(w) && !wm::manages(w)) {
            read = false;
            continue;
        }
        const Stand now{frameOf(w), w->geometry(), w->windowHandle()->frameMargins()};
        if (read && last == now)
            return true;
        last = now;
        read = true;
    }
    return false;
}

// A picture of the whole screen, frames included, where PLACEMENT_SHOTS names a folder.
void shoot(QScreen* screen, const QString& name, int showing) {
    const QString folder = qEnvironmentVariable("PLACEMENT_SHOTS");
    if (folder.isEmpty())
        return;
    const QRect g = screen->geometry();
    screen->grabWindow(0).save(
        QStringLiteral("%1/%2-%3x%4-%5.png").arg(folder, name).arg(g.width()).arg(g.height()).arg(showing));
}

QStringList faults(const QList<Case>& cases) {
    QStringList found;
    for (const Case& c : cases) {
        QWidget* w = c.window;
        QWidget* owner = c.owner;
        for (QScreen* screen : QGuiApplication::screens()) {
            // A window centred over its owner opens on the owner's screen.
            if (c.expect == Expect::OverOwner && owner && owner->screen() != screen)
                continue;
            if (owner && !owner->isVisible()) {
                owner->show();
                if (!waitForTheWindowManager(owner))
                    found << c.name + QStringLiteral(": the window manager did not take its owner and let it rest");
            }
            for (int showing = 1; showing <= 2; ++showing) {
                w->hide();
                // The manager has let the window go before it is shown again: a window shown, hidden and shown again
                // before the manager has handled the first showing may be left unmapped.
                if (onX())
                    wm::sync();
                w->setScreen(screen);
                if (showing == 2)
                    w->move(screen->availableGeometry().topLeft());
                w->show();
                const bool placed = waitForTheWindowManager(w);
                shoot(screen, c.name, showing);
                const QRect area = screen->availableGeometry();
                const QRect frame = frameOf(w);
                const QString where = QStringLiteral("%1 on %2×%3, showing %4: ")
                                          .arg(c.name)
                                          .arg(area.width())
                                          .arg(area.height())
                                          .arg(showing);
                if (!placed)
                    found << where + QStringLiteral("the window manager did not take the window and let it rest");
                if (!w->isVisible()) {
                    found << where + QStringLiteral("not shown");
                    continue;
                }
                if (!area.contains(frame))
                    found << where + QStringLiteral("frame %1 is not inside the screen %2")
                                         .arg(rectText(frame), rectText(area));
                // A window the screen cannot hold scrolls its content instead of squeezing it.
                if (const QLayout* layout = w->layout(); layout && (w->width() < layout->minimumSize().width() ||
                                                                    w->height() < layout->minimumSize().height()))
                    found << where + QStringLiteral("%1×%2 squeezes content of at least %3×%4")
                                         .arg(w->width())
                                         .arg(w->height())
                                         .arg(layout->minimumSize().width())
                                         .arg(layout->minimumSize().height());
                QPoint centre;
                if (c.expect == Expect::Centred)
                    centre = area.center();
                else if (c.expect == Expect::OverOwner && owner)
                    centre = frameOf(owner).center();
                else
                    continue;
                if (!near(frame.center(), centre)) {
                    const QMargins m = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
                    found << where + QStringLiteral("frame %1 (margins %4,%5,%6,%7) is not centred on %2,%3")
                                         .arg(rectText(frame))
                                         .arg(centre.x())
                                         .arg(centre.y())
                                         .arg(m.left())
                                         .arg(m.top())
                                         .arg(m.right())
                                         .arg(m.bottom());
                }
            }
        }
        w->hide();
    }
    return found;
}

} // namespace placement
