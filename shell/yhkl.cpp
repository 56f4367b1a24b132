/*
 * Password-change window for the logged-in operator, with three masked fields, each limited by the
 * numeric password filter. 确定&A passes the operator name from LoginState and the three texts to
 * users::changePassword. Each outcome beeps, shows a message, and then either moves focus or
 * closes the window. The fields are cleared on each programmatic show, and closing re-enables the
 * main widget.
 */
#include "yhkl.h"

#include "adminui.h"
#include "datamodule.h"
#include "loginstate.h"
#include "passwordfilter.h"
#include "users.h"

#include "platform/application.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
// Beeps before the message so every outcome is also heard.
void say(QWidget* parent, const QString& text) {
    dialogs::beep();
    dialogs::information(parent, text);
}
} // namespace

Tform_yhkl::Tform_yhkl(QWidget* parent) : KWindow(parent) {
    setObjectName(QStringLiteral("form_yhkl"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("修改用户口令"));
    resize(320, 170);

    m_old = new QLineEdit(this);
    m_old->setObjectName(QStringLiteral("Edit1"));
    m_new = new QLineEdit(this);
    m_new->setObjectName(QStringLiteral("Edit2"));
    m_check = new QLineEdit(this);
    m_check->setObjectName(QStringLiteral("Edit3"));
    // Each field gets the same treatment: masked echo, bold font and the numeric filter.
    for (QLineEdit* e : {m_old, m_new, m_check}) {
        e->setEchoMode(QLineEdit::Password);
        QFont bold = e->font();
        bold.setBold(true);
        e->setFont(bold);
        installNumericPasswordFilter(e);
    }
    auto* ok = new QPushButton(QStringLiteral("确定&A"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消&C"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("旧口令："), this), 0, 0);
    grid->addWidget(m_old, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新口令："), this), 1, 0);
    grid->addWidget(m_new, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("口令校验："), this), 2, 0);
    grid->addWidget(m_check, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    adminui::enterMovesTo(m_old, m_new);
    adminui::enterMovesTo(m_new, m_check);
    adminui::enterMovesTo(m_check, ok);
    connect(ok, &QPushButton::clicked, this, &Tform_yhkl::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &Tform_yhkl::BitBtn2Click);
}

void Tform_yhkl::showEvent(QShowEvent* event) {
    KWindow::showEvent(event);
    // Spontaneous shows, such as un-minimising, keep the typed text; only show() calls clear it.
    if (event->spontaneous())
        return;
    m_old->clear();
    m_new->clear();
    m_check->clear();
}

void Tform_yhkl::closeEvent(QCloseEvent* event) {
    KWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}

void Tform_yhkl::BitBtn1Click() {
    users::Changed result;
    // Any std::exception from the change is reported, and the window stays open with its text.
    try {
        result = users::changePassword(Tform_data::current()->conn(), LoginState::instance().operatorName(),
                                       m_old->text(), m_new->text(), m_check->text());
    } catch (const std::exception& e) {
        platform::Application::reportError(QString::fromUtf8(e.what()));
        return;
    }
    // changePassword checks the old password first, so when both the old password and the new pair
    // are wrong, only the old-password message appears.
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

// closeEvent also re-enables the main widget after the close.
void Tform_yhkl::BitBtn2Click() {
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    close();
}
