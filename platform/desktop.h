#pragma once
#include <QObject>

class QApplication;

namespace platform {

// Loads Qt's own Chinese translations (standard dialogs, context menus) from Qt's translations folder. Returns
// false when the translation files are missing; the program then goes on with Qt's English texts.
bool loadQtChinese(QApplication& app);

// Enter on a focused button presses it, as the desktop these programs come from does: Return and keypad Enter on a
// focused push button or tool button click it. A push button of a dialog that is, or may become, the dialog's
// default button is left to the dialog, so the default-button behaviour the windows set stays.
class EnterPressesButton : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform
