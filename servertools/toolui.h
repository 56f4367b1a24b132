#pragma once
#include "widgets/formkit.h"

#include <QString>

class QWidget;

// What PLOVA's and VIVA's windows share.
namespace servertools {

// The hourglass over the button that started a long step, put back however the step ends.
using widgets::BusyCursor;
// A plain message box: the program's title, no icon, OK.
using widgets::plainMessage;
// A plain question: the program's title, no icon, Yes and No; true on Yes.
bool plainQuestion(QWidget* parent, const QString& text);

} // namespace servertools
