#include "toolui.h"

#include "platform/application.h"
#include "platform/dialogs.h"

#include <QWidget>

namespace servertools {

BusyCursor::BusyCursor(QWidget* over) : m_over(over) {
    m_over->setCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    m_over->unsetCursor();
}

void plainMessage(QWidget* parent, const QString& text) {
    dialogs::show(parent, platform::Application::title(), text, dialogs::Icon::None, dialogs::Buttons::Ok);
}

bool plainQuestion(QWidget* parent, const QString& text) {
    return dialogs::show(parent, platform::Application::title(), text, dialogs::Icon::None, dialogs::Buttons::YesNo) ==
           dialogs::Button::Yes;
}

} // namespace servertools
