/*
 * Asks the open set whether the logged-in operator holds a menu command's right; on refusal it
 * beeps and shows the short or full warning, then answers false.
 */
#include "rightsgate.h"

#include "datamodule.h"
#include "loginstate.h"
#include "messages.h"

#include "platform/dialogs.h"

namespace rights {

bool check(QWidget* parent, const QString& key, bool shortMessage) {
    if (granted(Tform_data::current()->conn(), LoginState::instance().operatorName(), key))
        return true;
    dialogs::beep();
    dialogs::show(parent, QStringLiteral("警告"), shortMessage ? msg::unauthorizedShort() : msg::unauthorized(),
                  dialogs::Icon::Information, dialogs::Buttons::Ok);
    return false;
}

} // namespace rights
