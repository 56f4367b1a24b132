#pragma once
#include <QIcon>
#include <QString>

namespace icons {
// A picture for a command: a coloured tile with the caption's first character, drawn when first shown.
QIcon forText(const QString& text);
} // namespace icons
