#pragma once
#include "common/filecopy.h"
#include "widgets/formkit.h"

#include <QString>

class QLineEdit;
class QProgressBar;
class QWidget;

// Small pieces the administration windows share.
namespace adminui {

// The hourglass over a control while the guarded work runs.
using kit::BusyCursor;

// A box without icon titled with the application title (the plain message box).
using kit::plainMessage;

// Drives a progress bar from a copy: shown at the start, advanced with the bytes copied.
filecopy::Progress progressOn(QProgressBar* bar);

// Enter in `from` moves the focus to `to`.
void enterMovesTo(QLineEdit* from, QWidget* to);

// The label text of a folder shortened with an ellipsis in the middle to fit `width` pixels.
QString elided(const QWidget* label, const QString& text, int width);

} // namespace adminui
