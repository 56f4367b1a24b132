#include "windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace widgets {

namespace {

// The placing of one window, a child of it that watches its showings.
class WindowPlacer : public QObject {
public:
    WindowPlacer(QWidget* window, Placement how, std::function<QWidget*()> owner)
        : QObject(window), m_window(window), m_how(how), m_owner(std::move(owner)) {
        setObjectName(QStringLiteral("qt_window_placer"));
        window->installEventFilter(this);
    }
    void setPlacement(Placement how, std::function<QWidget*()> owner) {
        m_how = how;
        m_owner = std::move(owner);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A showing the program asks for, not one the window system reports (a window restored from an icon).
        if (watched == m_window && event->type() == QEvent::Show && !event->spontaneous() && m_window->isWindow())
            place();
        return false;
    }

private:
    void place();

    QWidget* m_window;
    Placement m_how;
    std::function<QWidget*()> m_owner;
    bool m_shown = false;
};

// Keeps `at` (a frame of `outer`) inside `area`, its top-left corner first when it cannot fit.
QPoint inside(QPoint at, const QSize& outer, const QRect& area) {
    return {std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())),
            std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height()))};
}

QPoint centredIn(const QRect& around, const QSize& outer) {
    return {around.x() + (around.width() - outer.width()) / 2, around.y() + (around.height() - outer.height()) / 2};
}

void WindowPlacer::place() {
    const bool first = !m_shown;
    m_shown = true;
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QWidget* owner = nullptr;
    if (m_how == Placement::OverOwner)
        owner = m_owner ? m_owner() : m_window->parentWidget() ? m_window->parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    QScreen* screen = owner ? owner->screen() : m_window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = windowFrame(m_window);
    const QSize room = area.size().shrunkBy(frame);

    const QSize size = m_window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        const QSize fitted = size.boundedTo(room);
        m_window->setMinimumSize(m_window->minimumSize().boundedTo(fitted));
        m_window->resize(fitted);
    }
    const QSize outer = m_window->size().grownBy(frame);
    QPoint at;
    if (owner)
        at = centredIn(owner->frameGeometry(), outer);
    else if (m_how != Placement::Kept || first)
        at = centredIn(area, outer);
    else
        at = m_window->pos();
    m_window->move(inside(at, outer, area));
}

} // namespace

void placeOnScreen(QWidget* window, Placement how, std::function<QWidget*()> owner) {
    if (auto* placer = window->findChild<QObject*>(QStringLiteral("qt_window_placer"), Qt::FindDirectChildrenOnly))
        static_cast<WindowPlacer*>(placer)->setPlacement(how, std::move(owner));
    else
        new WindowPlacer(window, how, std::move(owner));
}

QMargins windowFrame(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    const QMargins known = handle ? handle->frameMargins() : QMargins();
    if (!known.isNull() || (window->windowFlags() & Qt::FramelessWindowHint))
        return known;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return known;
    // Not framed yet: a usual window manager's title bar and borders.
    return {4, 30, 4, 4};
}

QWidget* scrollingContent(QWidget* window) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    layout->addWidget(scroll);
    return content;
}

} // namespace widgets
