#pragma once

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace widgets {

// The login window's controls as both programs show them: 用户名称 (ComboBox1, a list of the set's users that also
// takes a typed name), 用户口令 (Edit1), 确定&A (BitBtn1, disabled until a name is given) and 取消&C (BitBtn2).
// Return in a name typed moves to the password as a choice does; Return in the password moves to 确定. What a name, a
// password and the buttons do is the program's.
struct LoginControls {
    QComboBox* name;
    QLineEdit* password;
    QPushButton* ok;
    QPushButton* cancel;
};
LoginControls buildLogin(QWidget* window, bool boldPassword);

} // namespace widgets
