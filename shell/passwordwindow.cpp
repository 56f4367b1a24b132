/*
 * Lets the logged-in operator change their own password. Three digit-only password fields are
 * chained by Enter, and 确定 hands the old, new and repeated texts to users::changePassword on the
 * current data module's connection. The result picks the message and where focus goes, and only
 * success closes the window. Each programmatic showing empties the fields. Closing by either
 * button or the title bar re-enables the main widget.
 */
#include "passwordwindow.h"

#include "adminui.h"
#include "datamodule.h"
#include "loginstate.h"
#include "passwordfilter.h"
#include "users.h"

#include "platform/application.h"
#include "platform/dialogs.h"
#include "widgets/formkit.h"
#include "widgets/windowplacement.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
// Beeps first, then shows the box; every outcome message of this window goes through here.
void say(QWidget* parent, const QString& text) {
    dialogs::beep();
    dialogs::information(parent, text);
}
} // namespace

Tform_yhkl::Tform_yhkl(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_yhkl"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("修改用户口令"));
    resize(320, 170);
    widgets::placeOnScreen(this, widgets::Placement::Centred);

    m_old = widgets::passwordEdit(QStringLiteral("Edit1"), this, true);
    m_new = widgets::passwordEdit(QStringLiteral("Edit2"), this, true);
    m_check = widgets::passwordEdit(QStringLiteral("Edit3"), this, true);
    // The filter runs on all three fields, so non-numeric input is cleared in place before it can
    // reach changePassword.
    for (QLineEdit* e : {m_old, m_new, m_check})
        installNumericPasswordFilter(e);
    const widgets::OkCancel buttons = widgets::fieldsWithOkCancel(this, {{QStringLiteral("旧口令："), m_old},
                                                                         {QStringLiteral("新口令："), m_new},
                                                                         {QStringLiteral("口令校验："), m_check}});

    // Enter walks old, then new, then check, then OK, so the keyboard alone reaches 确定.
    adminui::enterMovesTo(m_old, m_new);
    adminui::enterMovesTo(m_new, m_check);
    adminui::enterMovesTo(m_check, buttons.ok);
    connect(buttons.ok, &QPushButton::clicked, this, &Tform_yhkl::BitBtn1Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &Tform_yhkl::BitBtn2Click);
}

void Tform_yhkl::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring from minimised; only a
    // show the program asks for starts with empty fields.
    if (event->spontaneous())
        return;
    m_old->clear();
    m_new->clear();
    m_check->clear();
}

void Tform_yhkl::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}

void Tform_yhkl::BitBtn1Click() {
    users::Changed result;
    try {
        result = users::changePassword(Tform_data::current()->conn(), LoginState::instance().operatorName(),
                                       m_old->text(), m_new->text(), m_check->text());
    } catch (const std::exception& e) {
        platform::Application::reportError(QString::fromUtf8(e.what()));
        return;
    }
    switch (result) {
    case users::Changed::WrongOld:
        say(this, QStringLiteral("录入旧口令错误"));
        m_old->setFocus();
        return;
    case users::Changed::Mismatch:
        say(this, QStringLiteral("口令校验错误，两次录入口令不一样!"));
        m_new->setFocus();
        return;
    case users::Changed::Done:
        say(this, QStringLiteral("用户口令修改成功，请记住当前的口令!"));
        close();
        return;
    }
}

void Tform_yhkl::BitBtn2Click() {
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    close();
}
