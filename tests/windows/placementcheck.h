#pragma once
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QScreen;
class QWidget;

// Where windows stand once shown, read from their own geometry: every window opens on each screen of the test
// configuration in turn (screen.json: 1366×768, and 1024×768 beside it), or, on an X display, under its window
// manager (scripts/under-window-manager.sh) once it has framed the window.
namespace placement {

enum class Expect {
    Inside,    // wholly inside the screen's available area, frame included
    Centred,   // inside and centred on the screen it opens on, at every showing
    OverOwner, // inside and centred over the window it belongs to
};

struct Case {
    QString name;
    QWidget* window;
    Expect expect;
    QWidget* owner = nullptr; // of Expect::OverOwner
};

// Shows each window on each screen twice, the second time after it was left at the screen's corner, and returns one
// line for every showing that puts a window off its screen or more than a few pixels away from where it belongs, or
// makes it smaller than its content without scrolling. PLACEMENT_SHOTS names a folder for a picture of each showing.
QStringList faults(const QList<Case>& cases);

// A window shown by other means (a dialog's own loop): waited for until its window manager has taken it into a frame
// and a whole round of the program's and the manager's answers moves it no more; false when that does not come.
// Then read from the X server where there is one.
[[nodiscard]] bool waitForTheWindowManager(QWidget* window);
QRect frameOf(const QWidget* window);
// Whether two points are the same within the few pixels an odd size halves unevenly.
bool near(const QPoint& a, const QPoint& b);
// A picture of the whole screen where PLACEMENT_SHOTS names a folder.
void shoot(QScreen* screen, const QString& name, int showing);

} // namespace placement
