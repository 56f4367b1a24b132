#pragma once
#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Every message box and beep of the suite goes through here, so that tests can record and answer them.
namespace dialogs {

enum class Icon { None, Information, Question, Warning, Error };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Button { Ok, Cancel, Yes, No };

struct Event {
    enum Kind { Box, Beep } kind = Box;
    QString title;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Button answer = Button::Ok;
};

Button show(QWidget* parent, const QString& title, const QString& text, Icon icon, Buttons buttons);
void beep();

// The usual kinds of box.
void information(QWidget* parent, const QString& text, const QString& title = QStringLiteral("提示"));
void warning(QWidget* parent, const QString& text, const QString& title = QStringLiteral("警告"));
void error(QWidget* parent, const QString& text, const QString& title = QStringLiteral("错误"));
// OK/Cancel question; true on OK.
bool ask(QWidget* parent, const QString& text, const QString& title = QStringLiteral("询问"));
// Yes/No question; true on Yes.
bool confirm(QWidget* parent, const QString& text, const QString& title = QStringLiteral("询问"));

// While a Recorder lives, boxes are not shown: each is recorded with the beeps in order. A box with one button is
// answered at once; a question takes the next scripted answer, and without one it is answered No/Cancel and
// reported to `onUnscripted`.
class Recorder {
public:
    explicit Recorder(std::function<void(const Event&)> onUnscripted = {});
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void script(Button answer) { m_answers << answer; }
    const QList<Event>& events() const { return m_events; }
    QList<Event> boxes() const;
    int beeps() const;
    // Texts of the boxes shown so far.
    QStringList texts() const;
    void clear() { m_events.clear(); }
    int pendingAnswers() const { return int(m_answers.size()); }

private:
    friend Button show(QWidget*, const QString&, const QString&, Icon, Buttons);
    friend void beep();
    Button take(const Event& e);
    QList<Event> m_events;
    QList<Button> m_answers;
    std::function<void(const Event&)> m_onUnscripted;
    Recorder* m_previous = nullptr;
};

// While a Shown lives, boxes are shown on the screen and answered there even while a Recorder lives (a test that
// looks at where a box stands and who owns it); the Recorder records again once it is gone.
class Shown {
public:
    Shown();
    ~Shown();
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

private:
    Recorder* m_paused = nullptr;
};

// How many boxes have been shown (or recorded) so far: a step that may open a box compares it before and after.
int boxesSoFar();

} // namespace dialogs
