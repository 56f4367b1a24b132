#include "placementcheck.h"

#include "windowsheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace placement {

namespace {

constexpr int kSlack = 4; // pixels a centred window may stand off the centre (odd sizes halve unevenly)

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool near(const QPoint& a, const QPoint& b) {
    return std::abs(a.x() - b.x()) <= kSlack && std::abs(a.y() - b.y()) <= kSlack;
}

// The window with its frame as the window system has it now (the widget's own figure may lag behind a frame the
// window manager has just drawn).
QRect frameOf(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return handle && handle->isVisible() ? handle->frameGeometry() : w->frameGeometry();
}

// Under a window manager: until the window is mapped and framed and stands still (a generous guard only).
void waitForTheWindowManager(QWidget* w) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        settle();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    QRect last;
    int still = 0;
    while (waited.elapsed() < 10000 && still < 4) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(25);
        const QWindow* handle = w->windowHandle();
        const bool framed = handle && handle->isExposed() && !handle->frameMargins().isNull();
        still = framed && frameOf(w) == last ? still + 1 : 0;
        last = frameOf(w);
    }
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

} // namespace

QStringList faults(const QList<Case>& cases) {
    QStringList found;
    for (const Case& c : cases) {
        QWidget* w = c.window;
        QWidget* owner = c.owner;
        for (QScreen* screen : QGuiApplication::screens()) {
            // A window centred over its owner opens on the owner's screen.
            if (c.expect == Expect::OverOwner && owner && owner->screen() != screen)
                continue;
            if (owner && !owner->isVisible())
                owner->show();
            for (int showing = 1; showing <= 2; ++showing) {
                w->hide();
                w->setScreen(screen);
                if (showing == 2)
                    w->move(screen->availableGeometry().topLeft());
                w->show();
                waitForTheWindowManager(w);
                shoot(screen, c.name, showing);
                const QRect area = screen->availableGeometry();
                const QRect frame = frameOf(w);
                const QString where = QStringLiteral("%1 on %2×%3, showing %4: ")
                                          .arg(c.name)
                                          .arg(area.width())
                                          .arg(area.height())
                                          .arg(showing);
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
