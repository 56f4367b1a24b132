#pragma once
#include <QApplication>

#include <functional>

namespace platform {

// The application object of all five programs: Fusion style, a CJK font, Qt's own dialogs in Chinese, Enter
// pressing the focused button, and an exception that escapes an event handler is shown in an error box titled with
// the program's title instead of ending the program.
class Application : public QApplication {
    Q_OBJECT
public:
    // `firstWindow` shows the program's first window as soon as the application object is made and named; the style,
    // the font and the translations follow while it shows (a window it shows names its own faces).
    Application(int& argc, char** argv, const QString& title, const std::function<void()>& firstWindow = {});
    bool notify(QObject* receiver, QEvent* event) override;
    static QString title();
    // Shows the error box for an exception text (also used by handlers that catch for themselves).
    static void reportError(const QString& text);
};

} // namespace platform
