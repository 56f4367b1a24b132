/*
 * Sets up the application object shared by the programs: it runs the first-window callback,
 * installs a Fusion-based proxy style, picks the first installed interface font family, loads Qt's
 * Chinese translations and installs the Enter filter. An exception that escapes event delivery is
 * caught in notify and passed to reportCurrentException, which picks its text; reportError beeps
 * and shows an error box titled with the application name. The style hands out the toolbar
 * extension icons through IconWhenDrawn, which fetches the real icon on first use and keeps it.
 */
#include "application.h"

#include "common/sql.h"
#include "desktop.h"
#include "dialogs.h"
#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <exception>
#include <optional>

namespace platform {

namespace {

// A style's icon, asked of the style only when it is first drawn or measured (none once the style is gone).
class IconWhenDrawn : public QIconEngine {
public:
    IconWhenDrawn(QStyle* style, QStyle::StandardPixmap which) : m_style(style), m_which(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // A copy takes the style pointer, the icon kind and any icon already fetched, so a copy of an
    // icon that was already drawn does not ask the style again.
    QIconEngine* clone() const override { return new IconWhenDrawn(*this); }

private:
    // The icon is fetched once and kept in m_icon; if the style is gone the QPointer is null, and
    // an empty icon is kept instead.
    const QIcon& icon() {
        if (!m_icon)
            m_icon = m_style ? m_style->standardIcon(m_which) : QIcon();
        return *m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    std::optional<QIcon> m_icon;
};

// Fusion, but a bar's overflow button reads its icon only when it is first shown: every menu bar makes that button
// at once, and reading the icon's file then loads every image-format plugin installed before the first screen.
class ProgramStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion style it is given as its base.
    ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        // Only the two extension-button icons are wrapped; every other standard icon comes
        // straight from the base style.
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new IconWhenDrawn(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

Application::Application(int& argc, char** argv, const QString& title, const std::function<void()>& firstWindow)
    : QApplication(argc, argv) {
    setApplicationDisplayName(QString());
    setApplicationName(title);
    if (firstWindow)
        firstWindow();
    setStyle(new ProgramStyle);
    // Families are tried in uiFamilies() order; the first installed one is set at 10 points, and
    // if none is installed the default font stays.
    for (const QString& family : uiFamilies()) {
        if (QFontDatabase::families().contains(family)) {
            QFont f(family);
            f.setPointSize(10);
            setFont(f);
            break;
        }
    }
    loadQtChinese(*this);
    installEventFilter(new EnterPressesButton(this));
}

QString Application::title() {
    return QCoreApplication::applicationName();
}

void Application::reportError(const QString& text) {
    dialogs::beep();
    dialogs::error(activeWindow(), text, title());
}

void Application::reportCurrentException() noexcept {
    try {
        // Rethrowing the exception being handled lets the catches pick its text: a Failure's own
        // text first, then a standard exception's what() read as UTF-8, and a fixed message for
        // anything else.
        throw;
    } catch (const Failure& e) {
        reportError(e.text());
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QStringLiteral("系统无法预知的错误！！"));
    }
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
    }
    // After a caught exception, false tells Qt the event was not handled, and the program keeps
    // running.
    return false;
}

} // namespace platform
