/*
 * A window for adding a user from a name, a password and its confirmation, with Enter moving down
 * the fields to OK. OK passes the three texts to users::addUser on the current data module's
 * connection. Each refusal gets its own message and puts the focus on the field to correct. Only a
 * successful add clears the fields. Closing or cancelling enables the main widget again.
 */
#include "adduserwindow.h"

#include "adminui.h"
#include "datamodule.h"
#include "loginstate.h"
#include "passwordfilter.h"
#include "users.h"

#include "common/sql.h"
#include "platform/dialogs.h"
#include "widgets/formkit.h"
#include "widgets/windowplacement.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
void say(QWidget* parent, const QString& text) {
    dialogs::beep();
    dialogs::information(parent, text);
}
} // namespace

Tform_xzyh::Tform_xzyh(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_xzyh"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("新增用户"));
    resize(320, 170);
    widgets::placeOnScreen(this, widgets::Placement::Centred);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit1"));
    m_password = widgets::passwordEdit(QStringLiteral("Edit2"), this, true);
    m_confirmation = widgets::passwordEdit(QStringLiteral("Edit3"), this, true);
    // Both password fields take only what the numeric password filter lets through.
    for (QLineEdit* e : {m_password, m_confirmation})
        installNumericPasswordFilter(e);
    const widgets::OkCancel buttons =
        widgets::fieldsWithOkCancel(this, {{QStringLiteral("用户名称："), m_name},
                                           {QStringLiteral("用户口令："), m_password},
                                           {QStringLiteral("确认口令："), m_confirmation}});
    m_ok = buttons.ok;

    adminui::enterMovesTo(m_name, m_password);
    adminui::enterMovesTo(m_password, m_confirmation);
    adminui::enterMovesTo(m_confirmation, m_ok);
    connect(m_ok, &QPushButton::clicked, this, &Tform_xzyh::BitBtn1Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &Tform_xzyh::BitBtn2Click);
}

void Tform_xzyh::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}

void Tform_xzyh::BitBtn1Click() {
    const QString name = m_name->text();
    try {
        adminui::BusyCursor busy(m_ok);
        // The texts are passed as typed; checking for an empty name, a mismatch or a duplicate is
        // left to addUser's result.
        switch (users::addUser(Tform_data::current()->conn(), name, m_password->text(), m_confirmation->text())) {
        case users::Added::EmptyName:
            say(this, QStringLiteral("用户名称不可为空"));
            m_name->setFocus();
            return;
        case users::Added::Mismatch:
            say(this, QStringLiteral("口令校验错误，两次口令不一样"));
            m_password->setFocus();
            return;
        case users::Added::Exists:
            say(this, QStringLiteral("此用户名已经存在，请录入另一个名称"));
            m_name->setFocus();
            return;
        case users::Added::Done:
            break;
        }
    } catch (const std::exception&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("新用户添加失败"), QStringLiteral("警告"));
        return;
    }
    // The busy cursor was scoped inside the try, so it is already gone when this box shows.
    say(this, QStringLiteral("新用户添加成功"));
    m_name->clear();
    m_password->clear();
    m_confirmation->clear();
    m_name->setFocus();
}

void Tform_xzyh::BitBtn2Click() {
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    close();
}
