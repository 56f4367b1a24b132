#include "windowplacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace widgets {

namespace {

// The frame the window manager last gave a window of each type: a window not framed yet is placed with it, so that
// it opens where it belongs instead of moving once the manager has framed it. Kept by the application, whose windows
// that manager frames, and gone with it.
class LearnedFrames : public QObject {
public:
    explicit LearnedFrames(QObject* application) : QObject(application) { setObjectName(name()); }
    static QString name() { return QStringLiteral("qt_learned_frames"); }
    QHash<int, QMargins> byType;
};

QHash<int, QMargins>& learnedFrames() {
    QObject* application = QCoreApplication::instance();
    QObject* found = application->findChild<QObject*>(LearnedFrames::name(), Qt::FindDirectChildrenOnly);
    auto* frames = found ? static_cast<LearnedFrames*>(found) : new LearnedFrames(application);
    return frames->byType;
}

QMargins reportedFrame(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    // While the manager is still fitting its frame around the window, the window system may report a passing
    // figure (the frame not yet around the window: borders of unequal sides): not a frame yet.
    return frame.left() == frame.right() ? frame : QMargins();
}

bool framed(const QWidget* window) {
    return !(window->windowFlags() & Qt::FramelessWindowHint) && window->windowType() != Qt::Popup &&
           window->windowType() != Qt::ToolTip && window->windowType() != Qt::SplashScreen;
}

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
        if (watched != m_window || !m_window->isWindow())
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // A showing the program asks for, not one the window system reports (a window restored from an icon).
            if (!event->spontaneous())
                place(!m_shown || m_how != Placement::Kept);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint: {
            if (m_placingNow || !m_window->isVisible())
                break;
            // Placed again when the window manager framed the window other than expected, or when the window
            // changed its size between its showing and its first painting (content laid out anew).
            bool again = false;
            if (const QMargins frame = reportedFrame(m_window); m_framePending && !frame.isNull()) {
                if (framed(m_window)) {
                    learnedFrames().insert(int(m_window->windowType()), frame);
                    again = frame != m_frame;
                }
                // Watched until the window is painted in a frame it was placed for.
                if (event->type() == QEvent::Paint && !again)
                    m_framePending = false;
            }
            if (m_settling) {
                // A size the program gave (a layout done anew); one the window system reports may be transient.
                again |= !event->spontaneous() && m_window->size() != m_placedSize;
                if (event->type() == QEvent::Paint)
                    m_settling = false;
            }
            if (again)
                place(m_centring);
            break;
        }
        case QEvent::Hide:
            m_settling = m_framePending = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void place(bool centre);
    void takeTheScreen(const QSize& room);

    QWidget* m_window;
    Placement m_how;
    std::function<QWidget*()> m_owner;
    bool m_shown = false;
    bool m_settling = false;     // shown, not painted yet
    bool m_framePending = false; // placed for a frame the window manager has not confirmed yet
    bool m_placingNow = false;
    bool m_centring = false;
    QMargins m_frame;
    QSize m_placedSize;
};

// Keeps `at` (a frame of `outer`) inside `area`, its top-left corner first when it cannot fit.
QPoint inside(QPoint at, const QSize& outer, const QRect& area) {
    return {std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())),
            std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height()))};
}

// A window with its frame: the client area as placed, the frame as it stands or is expected (the window system's own
// figure lags behind a frame the window manager is drawing anew).
QRect outerRect(const QWidget* w) {
    return w->geometry().marginsAdded(windowFrame(w));
}

QPoint centredIn(const QRect& around, const QSize& outer) {
    return {around.x() + (around.width() - outer.width()) / 2, around.y() + (around.height() - outer.height()) / 2};
}

void WindowPlacer::place(bool centre) {
    m_shown = true;
    m_settling = m_framePending = false;
    m_centring = centre;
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
    m_frame = windowFrame(m_window);
    m_framePending = reportedFrame(m_window) != m_frame;
    m_settling = true;
    m_placingNow = true;
    const QSize room = area.size().shrunkBy(m_frame);

    const QSize size = m_window->size();
    if (size.width() > room.width() || size.height() > room.height())
        takeTheScreen(room);
    const QSize outer = m_window->size().grownBy(m_frame);
    QPoint at;
    if (owner)
        at = centredIn(outerRect(owner), outer);
    else if (centre)
        at = centredIn(area, outer);
    else
        at = outerRect(m_window).topLeft();
    // The client area's place, the frame as expected around it: the window system may not know the frame yet, and
    // would put the client where the frame was meant to go.
    at = inside(at, outer, area);
    m_window->setGeometry(QRect(at + QPoint(m_frame.left(), m_frame.top()), m_window->size()));
    m_placedSize = m_window->size();
    m_placingNow = false;
}

// A window larger than its screen takes the whole screen, and its content, kept at the size it was made for, scrolls.
void WindowPlacer::takeTheScreen(const QSize& room) {
    const QSize made = m_window->size();
    // A main window lays its parts out itself: it only fits the screen.
    if (!m_window->inherits("QMainWindow") &&
        !m_window->findChild<QScrollArea*>(QStringLiteral("qt_window_scroll"), Qt::FindDirectChildrenOnly)) {
        auto* scroll = new QScrollArea(m_window);
        scroll->setObjectName(QStringLiteral("qt_window_scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* content = new QWidget(scroll);
        content->setObjectName(QStringLiteral("qt_window_content"));
        // The window's children and its layout move into the content, which keeps their size; each child stays
        // shown or hidden as it was.
        QList<QPair<QWidget*, bool>> children;
        for (QWidget* child : m_window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != scroll && !child->isWindow())
                children.append({child, child->isHidden()});
        if (QLayout* layout = m_window->layout()) {
            content->setLayout(layout);
            content->setMinimumSize(made.expandedTo(layout->minimumSize()));
        } else {
            content->setMinimumSize(made);
        }
        for (const auto& [child, hidden] : children) {
            if (child->parentWidget() == m_window) {
                const QPoint at = child->pos();
                child->setParent(content);
                child->move(at);
            }
            child->setVisible(!hidden);
        }
        scroll->setWidget(content);
        auto* frame = new QVBoxLayout(m_window);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->addWidget(scroll);
        content->show();
        scroll->show();
    }
    // Room for the scroll bar across the side that scrolls, where the screen has it.
    const int bar = m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_window);
    QSize fitted = made;
    if (made.height() > room.height())
        fitted.rwidth() += bar;
    if (made.width() > room.width())
        fitted.rheight() += bar;
    fitted = fitted.boundedTo(room);
    m_window->setMinimumSize(m_window->minimumSize().boundedTo(fitted));
    m_window->resize(fitted);
}

} // namespace

void placeOnScreen(QWidget* window, Placement how, std::function<QWidget*()> owner) {
    if (auto* placer = window->findChild<QObject*>(QStringLiteral("qt_window_placer"), Qt::FindDirectChildrenOnly))
        static_cast<WindowPlacer*>(placer)->setPlacement(how, std::move(owner));
    else
        new WindowPlacer(window, how, std::move(owner));
}

void centreOnScreen(QWidget* dialog) {
    // The screen a window opens on is the one its place lies on: the parent's.
    if (const QWidget* parent = dialog->parentWidget(); parent && parent->screen()) {
        // A window opening maximised takes the screen its normal place lies on: the place first, then the state.
        const Qt::WindowStates state = dialog->windowState();
        dialog->setWindowState(Qt::WindowNoState);
        dialog->setScreen(parent->screen());
        dialog->move(centredIn(parent->screen()->availableGeometry(), dialog->size()));
        dialog->setWindowState(state);
    }
    placeOnScreen(dialog, Placement::Centred);
}

QMargins windowFrame(const QWidget* window) {
    const QMargins known = reportedFrame(window);
    if (!framed(window))
        return known;
    // While the window is shown, the window manager's frame as it stands; before that, the one it gave the last
    // window of this type (a window shown again may report none while it is away).
    if (!known.isNull() && window->isVisible() && window->windowHandle()->isExposed()) {
        learnedFrames().insert(int(window->windowType()), known);
        return known;
    }
    const auto learned = learnedFrames().constFind(int(window->windowType()));
    if (learned != learnedFrames().cend())
        return *learned;
    if (!learnedFrames().isEmpty()) // a window of another type: most managers frame them alike
        return learnedFrames().cbegin().value();
    if (!known.isNull())
        return known;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return known;
    // Never framed yet: a usual window manager's title bar and borders.
    return {4, 30, 4, 4};
}

} // namespace widgets
