#pragma once

class QLineEdit;

// NumericPasswordFilter on a password field: after every change the text is the plain form of a signed 32-bit
// number ("007" becomes "7"); anything else beeps, says "口令必须录入3-9位的数字！" and clears the field.
void installNumericPasswordFilter(QLineEdit* field);
