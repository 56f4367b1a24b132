/*
 * Collects the window-text findings for one program across many windows and, when WINDOW_SHEET_DIR
 * is set, saves a picture of each. look runs once per name: it lets pending events settle, runs
 * the window-text check, adds a finding when the window's frame reaches past the screen's
 * available area, then saves the picture. lookAgain checks again without a picture. Every finding
 * goes through add, which keeps only the first finding per window and control.
 */
#include "windowsheet.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>

// An empty WINDOW_SHEET_DIR means no pictures; otherwise mkpath creates the folder and any missing
// parents.
WindowSheet::WindowSheet(const QString& program)
    : m_program(program), m_folder(qEnvironmentVariable("WINDOW_SHEET_DIR")) {
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
}

// Three rounds of at most 20 ms each, so events posted while the previous round was handled also
// run before the window is read.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void WindowSheet::look(QWidget* window, const QString& name) {
    if (!window || m_seen.contains(name))
        return;
    m_seen.insert(name);
    settle();
    add(windowtext::check(window, m_program + QLatin1Char(' ') + name));
    // The whole window, frame included, on the screen it opened on.
    if (const QScreen* screen = window->screen();
        screen && !screen->availableGeometry().contains(window->frameGeometry())) {
        const QRect f = window->frameGeometry();
        add({{m_program + QLatin1Char(' ') + name, QStringLiteral("(window)"),
              QStringLiteral("past the screen: frame %1,%2 %3×%4 on a %5×%6 screen")
                  .arg(f.x())
                  .arg(f.y())
                  .arg(f.width())
                  .arg(f.height())
                  .arg(screen->availableGeometry().width())
                  .arg(screen->availableGeometry().height())}});
    }
    if (!m_folder.isEmpty())
        window->grab().save(QDir(m_folder).filePath(m_program + QLatin1Char('-') + name + QStringLiteral(".png")));
}

void WindowSheet::lookAgain(QWidget* window, const QString& name) {
    settle();
    add(windowtext::check(window, m_program + QLatin1Char(' ') + name));
}

// The key joins window name and control name with '/', so a control that is at fault in several
// states, even with different text, is listed once.
void WindowSheet::add(const QList<windowtext::Offence>& found) {
    for (const windowtext::Offence& o : found)
        if (!m_faulty.contains(o.window + QLatin1Char('/') + o.object)) {
            m_faulty.insert(o.window + QLatin1Char('/') + o.object);
            m_offences << o;
        }
}

void WindowSheet::expectRows(QWidget* window, const QString& name, int least) {
    add(windowtext::rowsInView(window, m_program + QLatin1Char(' ') + name, least));
}
