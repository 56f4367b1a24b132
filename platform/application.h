#pragma once
#include <QApplication>

#include <functional>
#include <type_traits>
#include <utility>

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
    // Shows the error box for the exception being handled (called inside a catch block).
    static void reportCurrentException() noexcept;
};

// Runs a handler so that nothing it throws leaves through Qt's code: a slot runs inside the emitting widget's own
// code (a line box's setText, a button's click), which an exception must never cross. What it throws is shown as
// notify() shows what escapes an event handler, and the handler's caller carries on.
template <typename Handler> void guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        Application::reportCurrentException();
    }
}

// connect() of a member slot that runs guarded.
template <typename Sender, typename Signal, typename Receiver, typename T, typename... Args>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Receiver* receiver, void (T::*slot)(Args...)) {
    static_assert(std::is_base_of_v<T, Receiver>, "the slot is one of the receiver's");
    return QObject::connect(sender, signal, receiver,
                            [receiver, slot](Args... args) { guarded([&] { (receiver->*slot)(args...); }); });
}

} // namespace platform
