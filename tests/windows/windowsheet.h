#pragma once
#include "windowtext.h"

#include <QDir>
#include <QSet>
#include <QString>
#include <QWidget>

// Looks at windows one by one: what the window-text check finds, and (when the folder is set in WINDOW_SHEET_DIR)
// a picture of each window for the contact sheet.
class WindowSheet {
public:
    explicit WindowSheet(const QString& program);

    // Checks the window as it stands (shown, at the size it opened with, wholly on its screen) and grabs its picture;
    // a window seen before under the same name is skipped.
    void look(QWidget* window, const QString& name);
    // Checks the window again in another state (another current row), without a picture; a control already found
    // at fault under this name is not listed twice.
    void lookAgain(QWidget* window, const QString& name);
    // A list or query window shows at least `least` rows of its grid.
    void expectRows(QWidget* window, const QString& name, int least);
    bool seen(const QString& name) const { return m_seen.contains(name); }

    const QList<windowtext::Offence>& offences() const { return m_offences; }
    int looked() const { return int(m_seen.size()); }

private:
    void add(const QList<windowtext::Offence>& found);

    QString m_program;
    QString m_folder;
    QSet<QString> m_seen;
    QSet<QString> m_faulty; // window and control
    QList<windowtext::Offence> m_offences;
};

// Lets queued work (first loads, layouts, deferred column sizing) run before a window is read.
void settle();
