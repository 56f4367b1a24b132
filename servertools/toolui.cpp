/*
 * Asks a Yes/No question in a box with the application's title and no icon; the result is true
 * only when Yes is chosen.
 */
#include "toolui.h"

#include "platform/application.h"
#include "platform/dialogs.h"

#include <QWidget>

namespace servertools {

bool plainQuestion(QWidget* parent, const QString& text) {
    return dialogs::show(parent, platform::Application::title(), text, dialogs::Icon::None, dialogs::Buttons::YesNo) ==
           dialogs::Button::Yes;
}

} // namespace servertools
