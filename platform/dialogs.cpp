/*
 * Sends every message box and beep through one file-wide activeRecorder pointer. When it is set,
 * show and beep append Events to that Recorder instead of using the screen. Recorders nest: each
 * one saves the previous pointer in m_previous and restores it when destroyed. A Shown clears the
 * pointer for its lifetime. Both must therefore be destroyed in the reverse order of their
 * construction. shownSoFar counts every call to show, whether recorded or put on screen.
 */
#include "dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace dialogs {
namespace {
// Null means boxes go to the screen.
Recorder* activeRecorder = nullptr;
// Counts boxes only; beeps do not add to it.
int shownSoFar = 0;
} // namespace

// A Recorder created while this Shown lives becomes active, and when it is destroyed it restores
// null, the value it found.
Shown::Shown() : m_paused(activeRecorder) {
    activeRecorder = nullptr;
}

Shown::~Shown() {
    activeRecorder = m_paused;
}

int boxesSoFar() {
    return shownSoFar;
}

Recorder::Recorder(std::function<void(const Event&)> onUnscripted) : m_onUnscripted(std::move(onUnscripted)) {
    m_previous = activeRecorder;
    activeRecorder = this;
}

Recorder::~Recorder() {
    activeRecorder = m_previous;
}

QList<Event> Recorder::boxes() const {
    QList<Event> out;
    for (const Event& e : m_events)
        if (e.kind == Event::Box)
            out << e;
    return out;
}

int Recorder::beeps() const {
    int n = 0;
    for (const Event& e : m_events)
        n += e.kind == Event::Beep;
    return n;
}

QStringList Recorder::texts() const {
    QStringList out;
    for (const Event& e : m_events)
        if (e.kind == Event::Box)
            out << e.text;
    return out;
}

// A box with only OK is answered Ok without using up a scripted answer. Otherwise the oldest
// scripted answer is taken, first in, first out. With none left, the answer is Cancel for
// OK/Cancel and No for Yes/No, and the callback receives the event with that answer already filled
// in.
Button Recorder::take(const Event& box) {
    Event e = box;
    if (e.buttons == Buttons::Ok) {
        e.answer = Button::Ok;
    } else if (!m_answers.isEmpty()) {
        e.answer = m_answers.takeFirst();
    } else {
        // A scripted answer is not checked against the box's buttons: a scripted Yes given to
        // ask() makes it return false, since ask tests for Ok.
        e.answer = e.buttons == Buttons::OkCancel ? Button::Cancel : Button::No;
        if (m_onUnscripted)
            m_onUnscripted(e);
    }
    m_events << e;
    return e.answer;
}

Button show(QWidget* parent, const QString& title, const QString& text, Icon icon, Buttons buttons) {
    // Counted before the recorder check, so recorded boxes count too.
    ++shownSoFar;
    if (activeRecorder)
        return activeRecorder->take(Event{Event::Box, title, text, icon, buttons, Button::Ok});

    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        // The button texts are set here, independent of any Qt translation that is loaded.
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        break;
    }
    // A box shown before the program has a window on the screen, as at start, would open behind the window the clerk
    // started it from: it asks for the front and the focus once it is shown.
    if (!(parent && parent->window()->isVisible()) && !QApplication::activeWindow())
        QTimer::singleShot(0, &box, [&box] {
            box.raise();
            box.activateWindow();
        });
    // Any result other than Cancel, Yes or No maps to Ok.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Button::Cancel;
    case QMessageBox::Yes:
        return Button::Yes;
    case QMessageBox::No:
        return Button::No;
    default:
        return Button::Ok;
    }
}

void beep() {
    if (activeRecorder) {
        // A recorded beep consumes no scripted answer and is not counted in shownSoFar.
        activeRecorder->m_events << Event{Event::Beep, {}, {}, Icon::None, Buttons::Ok, Button::Ok};
        return;
    }
    QApplication::beep();
}

void information(QWidget* parent, const QString& text, const QString& title) {
    show(parent, title, text, Icon::Information, Buttons::Ok);
}

void warning(QWidget* parent, const QString& text, const QString& title) {
    show(parent, title, text, Icon::Warning, Buttons::Ok);
}

void error(QWidget* parent, const QString& text, const QString& title) {
    show(parent, title, text, Icon::Error, Buttons::Ok);
}

bool ask(QWidget* parent, const QString& text, const QString& title) {
    // True only when the answer is Ok, so a Cancel or a closed box gives false.
    return show(parent, title, text, Icon::Question, Buttons::OkCancel) == Button::Ok;
}

bool confirm(QWidget* parent, const QString& text, const QString& title) {
    return show(parent, title, text, Icon::Question, Buttons::YesNo) == Button::Yes;
}

} // namespace dialogs
