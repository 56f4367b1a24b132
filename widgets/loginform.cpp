/*
 * Builds the login controls on a window: an editable name box that never adds typed names to its
 * list, a password edit, and 确定 and 取消 from the form kit, with Return leading from the name to the
 * password and on to 确定.
 */
#include "loginform.h"

#include "formkit.h"
#include "quickentry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace widgets {

LoginControls buildLogin(QWidget* window, bool boldPassword) {
    auto* name = new QComboBox(window);
    name->setObjectName(QStringLiteral("ComboBox1"));
    name->setEditable(true);
    name->setInsertPolicy(QComboBox::NoInsert);
    QLineEdit* password = passwordEdit(QStringLiteral("Edit1"), window, boldPassword);
    const OkCancel buttons =
        fieldsWithOkCancel(window, {{QStringLiteral("用户名称："), name}, {QStringLiteral("用户口令："), password}});
    // In the code shown here, only the Return handler below turns 确定 on, and only for a non-empty
    // name.
    buttons.ok->setEnabled(false);
    QObject::connect(password, &QLineEdit::returnPressed, buttons.ok, qOverload<>(&QWidget::setFocus));
    // Enter on a name typed takes it as chosen: 确定 may be pressed, and the password is typed next.
    QObject::connect(name->lineEdit(), &QLineEdit::returnPressed, window, [name, password, ok = buttons.ok] {
        if (name->currentText().isEmpty())
            return;
        ok->setEnabled(true);
        password->setFocus();
    });
    stepWithArrows(name);
    return {name, password, buttons.ok, buttons.cancel};
}

} // namespace widgets
