#include "application.h"

#include "common/sql.h"
#include "desktop.h"
#include "dialogs.h"
#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStyleFactory>
#include <exception>

namespace platform {

Application::Application(int& argc, char** argv, const QString& title, const std::function<void()>& firstWindow)
    : QApplication(argc, argv) {
    setApplicationDisplayName(QString());
    setApplicationName(title);
    if (firstWindow)
        firstWindow();
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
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
    return false;
}

} // namespace platform
