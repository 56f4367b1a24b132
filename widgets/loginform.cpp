#include "loginform.h"

#include "formkit.h"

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
    buttons.ok->setEnabled(false);
    QObject::connect(password, &QLineEdit::returnPressed, buttons.ok, qOverload<>(&QWidget::setFocus));
    return {name, password, buttons.ok, buttons.cancel};
}

} // namespace widgets
