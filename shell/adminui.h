#pragma once
#include "common/filecopy.h"
#include "widgets/formkit.h"

#include <QString>
#include <exception>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWidget;

// Small pieces the administration windows share.
namespace adminui {

// The hourglass over a control while the guarded work runs.
using widgets::BusyCursor;

// The hourglass over the whole program while work that may wait for another program runs (a set or backup file
// another program has open waits the busy timeout): shown on the screen before the work starts.
class Waiting {
public:
    Waiting();
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
};

// A box without icon titled with the application title (the plain message box).
using widgets::plainMessage;

// Drives a progress bar from a copy: shown at the start, advanced with the bytes copied.
filecopy::Progress progressOn(QProgressBar* bar);

// Enter in `from` moves the focus to `to`.
void enterMovesTo(QLineEdit* from, QWidget* to);

// The folder row of the new-set and backup forms: the blue folder label (Label6) of a fixed width and the "..."
// button beside it (SpeedButton1).
constexpr int folderLabelWidth = 170;
struct FolderRow {
    QLabel* label;
    QToolButton* button;
};
FolderRow folderRow(QWidget* parent);
// Under the fields of those forms: a line, the state caption and the progress bar (ProgressBar1, hidden).
QProgressBar* progressBlock(widgets::FormGrid& form, QWidget* parent, const QString& stateCaption,
                            const QString& stateName);
// The 操作 group (GroupBox2) at the right of those forms, its buttons one under another.
QGroupBox* actionColumn(QWidget* window, const QList<QPair<QString, QString>>& buttons,
                        QList<QPushButton*>* made);

// The label text of a folder shortened with an ellipsis in the middle to fit `width` pixels.
QString elided(const QWidget* label, const QString& text, int width);
// Shows the chosen folder on the folder label: shortened to fit, the whole path as its tip.
void showFolder(QLabel* label, const QString& folder);

// A form's word to the clerk: a beep, then an information box under the form's title.
void say(QWidget* window, const QString& text, const QString& title);

// The window's own text, then the short line of a database or file error (filecopy::reason) when there is one.
QString withReason(const QString& text, const std::exception& failure);

// The .mdb file that the name typed in `nameField` makes in the chosen folder, written into `targetField`. When it
// cannot be made the clerk is told why and the result is empty: no folder chosen (`noFolder`), a name holding a
// path (`notPlain`, the focus back on the name), or a file of that name already there (a plain box:
// "<folder>路径下【<name>】" then `existsTail`).
struct NewFileTexts {
    QString noFolder;
    QString notPlain;
    QString existsTail;
};
QString newMdbFile(QWidget* window, QLineEdit* nameField, QLineEdit* targetField, const QString& folder,
                   const NewFileTexts& texts, const QString& title);

} // namespace adminui
