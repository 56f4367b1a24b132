#pragma once
#include <QList>
#include <QString>

class QWidget;

// Reads a shown window as a clerk would: is every caption whole, and does every control keep its own place?
namespace windowtext {

struct Offence {
    QString window; // the window's class or object name
    QString object; // the object name of the control (its class when it has none)
    QString what;   // what is wrong, with the text concerned
};

// Every label, button, check box, radio button, group title and grid header (and the grid cells in view) whose
// text does not fit, and every pair of visible controls that overlap.
QList<Offence> check(QWidget* window, const QString& windowName);

// A list or query window: its largest grid has room for at least `least` rows at the size the window opened with.
QList<Offence> rowsInView(QWidget* window, const QString& windowName, int least);

// One line per offence.
QString describe(const QList<Offence>& offences);

// The text a control shows for a caption with mnemonics ("确定&O" shows "确定O", "&&" shows "&").
QString shownCaption(const QString& caption);

} // namespace windowtext
