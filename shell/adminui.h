#pragma once
#include "common/filecopy.h"

#include <QString>

class QLineEdit;
class QProgressBar;
class QWidget;

// Small pieces the administration windows share.
namespace adminui {

// The hourglass over a control while the guarded work runs.
class BusyCursor {
public:
    explicit BusyCursor(QWidget* over);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    QWidget* m_over;
};

// A box without icon titled with the application title (the plain message box).
void plainMessage(QWidget* parent, const QString& text);

// Drives a progress bar from a copy: shown at the start, advanced with the bytes copied.
filecopy::Progress progressOn(QProgressBar* bar);

// Enter in `from` moves the focus to `to`.
void enterMovesTo(QLineEdit* from, QWidget* to);

// The label text of a folder shortened with an ellipsis in the middle to fit `width` pixels.
QString elided(const QWidget* label, const QString& text, int width);

} // namespace adminui
