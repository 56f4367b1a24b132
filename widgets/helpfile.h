#pragma once
#include <QString>

class QWidget;

namespace widgets {

// Opens a file of the program folder; where it is missing, beeps and offers (`question`) the web page it can be
// downloaded from (a name of the settings' web pages).
void openOrOfferDownload(QWidget* parent, const QString& file, const QString& question, const QString& page);
// The help file the programs share, KORVEX2000.HLP.
void openHelp(QWidget* parent);

} // namespace widgets
