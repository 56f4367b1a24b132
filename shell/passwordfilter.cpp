/*
 * Binds the platform's numeric password filter to the shared digit-count warning text.
 */
#include "passwordfilter.h"

#include "messages.h"

#include "platform/passwordfield.h"

void installNumericPasswordFilter(QLineEdit* field) {
    platform::installNumericPasswordFilter(field, msg::passwordDigits());
}
