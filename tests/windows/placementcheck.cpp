#include "placementcheck.h"

#include "windowsheet.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace placement {

namespace {

constexpr int kSlack = 3; // pixels a centred window may stand off the centre (odd sizes halve unevenly)

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool near(const QPoint& a, const QPoint& b) {
    return std::abs(a.x() - b.x()) <= kSlack && std::abs(a.y() - b.y()) <= kSlack;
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
                settle();
                const QRect area = screen->availableGeometry();
                const QRect frame = w->frameGeometry();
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
                QPoint centre;
                if (c.expect == Expect::Centred)
                    centre = area.center();
                else if (c.expect == Expect::OverOwner && owner)
                    centre = owner->frameGeometry().center();
                else
                    continue;
                if (!near(frame.center(), centre))
                    found << where + QStringLiteral("frame %1 is not centred on %2,%3")
                                         .arg(rectText(frame))
                                         .arg(centre.x())
                                         .arg(centre.y());
            }
        }
        w->hide();
    }
    return found;
}

} // namespace placement
