#pragma once
#include <QString>

class QLineEdit;

namespace platform {

// A numeric password field: after every change the text is the plain form of a signed 32-bit number ("007" becomes
// "7"); anything else beeps, shows `message` and clears the field.
void installNumericPasswordFilter(QLineEdit* field, const QString& message);

} // namespace platform
