/*
 * Shows one user's rights as check boxes on three pages, loads them from the set and writes them
 * back, and deletes a user after a password. Choosing a user in the combo loads that user's rights
 * and records the name in m_loaded. Granting and deleting act only while the combo text still
 * equals m_loaded, so text edited after a load stops both. Deleting takes two steps: the delete
 * button asks, then a password group on the first page performs the deletion through its confirm
 * button or Return. Each showing by the program resets the combo, the boxes and the buttons.
 */
#include "rightswindow.h"

#include "accountsets.h"
#include "adminui.h"
#include "datamodule.h"
#include "loginstate.h"
#include "messages.h"
#include "passwordfilter.h"
#include "rightsadmin.h"
#include "users.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
const QString grantTitle = QStringLiteral("授权提示");
}

Tform_yhsq::Tform_yhsq(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_yhsq"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(640, 420);

    QList<widgets::RightsPage> pages;
    for (int p = 0; p < rightsadmin::pages().size(); ++p)
        pages << widgets::RightsPage{rightsadmin::pages().at(p), QStringLiteral("TabSheet%1").arg(p + 1), {}};
    // Each box is appended to the page its page field names, keeping window order within a page;
    // that field must index one of the page captions.
    for (const rightsadmin::RightBox& b : rightsadmin::boxes())
        pages[b.page].boxes << widgets::RightBox{b.key, b.caption, b.objectName, false, b.blue};
    widgets::RightsGrid::Shape shape;
    shape.columns = 4;
    shape.buttons = widgets::RightsGrid::PageButtons::Foot;
    // Page numbers in button names start at 1: page 0 gets SelectAll1 and ClearAll1.
    shape.buttonName = [](int page, bool all) {
        return (all ? QStringLiteral("SelectAll%1") : QStringLiteral("ClearAll%1")).arg(page + 1);
    };
    m_pages = new widgets::RightsGrid(pages, shape, this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    // The deletion group is placed under page 0's boxes, which is why BitBtn2Click switches to
    // page 0 before showing it.
    const widgets::PasswordGroup deletion = widgets::passwordGroup(
        m_pages->widget(0),
        {QStringLiteral("GroupBox3"), QStringLiteral("Edit1"), QStringLiteral("BitBtn5"), QStringLiteral("BitBtn6")},
        QStringLiteral("用户口令："), true);
    m_deleteGroup = deletion.group;
    m_password = deletion.password;
    installNumericPasswordFilter(m_password);
    QPushButton* confirm = deletion.ok;
    QPushButton* cancelDelete = deletion.cancel;
    m_pages->addBelow(0, m_deleteGroup);

    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("ComboBox1"));
    m_user->setEditable(true);
    // The combo is editable, but typed text never becomes a list entry; rights are loaded only
    // through activated.
    m_user->setInsertPolicy(QComboBox::NoInsert);
    auto* actions = new QGroupBox(QStringLiteral("操作"), this);
    actions->setObjectName(QStringLiteral("GroupBox1"));
    m_grant = new QPushButton(QStringLiteral("授权&A"), actions);
    m_grant->setObjectName(QStringLiteral("BitBtn1"));
    m_delete = new QPushButton(QStringLiteral("删除&D"), actions);
    m_delete->setObjectName(QStringLiteral("BitBtn2"));
    auto* cancel = new QPushButton(QStringLiteral("取消&C"), actions);
    cancel->setObjectName(QStringLiteral("BitBtn3"));
    auto* quit = new QPushButton(QStringLiteral("退出&X"), actions);
    quit->setObjectName(QStringLiteral("BitBtn4"));
    auto* actionLayout = new QVBoxLayout(actions);
    for (QPushButton* b : {m_grant, m_delete, cancel, quit})
        actionLayout->addWidget(b);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("用户名称："), this));
    right->addWidget(m_user);
    right->addWidget(actions);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(right);

    connect(m_user, &QComboBox::activated, this, &Tform_yhsq::ComboBox1Select);
    connect(m_grant, &QPushButton::clicked, this, &Tform_yhsq::BitBtn1Click);
    connect(m_delete, &QPushButton::clicked, this, &Tform_yhsq::BitBtn2Click);
    connect(cancel, &QPushButton::clicked, this, &Tform_yhsq::BitBtn3Click);
    connect(quit, &QPushButton::clicked, this, &Tform_yhsq::BitBtn4Click);
    connect(confirm, &QPushButton::clicked, this, &Tform_yhsq::BitBtn5Click);
    connect(cancelDelete, &QPushButton::clicked, this, &Tform_yhsq::BitBtn6Click);
    // Return in the password field confirms the deletion like the group's OK button.
    connect(m_password, &QLineEdit::returnPressed, this, &Tform_yhsq::BitBtn5Click);
}

// Duplicate keys from the grid collapse into one set entry.
QSet<QString> Tform_yhsq::tickedKeys() const {
    const QStringList keys = m_pages->tickedKeys();
    return QSet<QString>(keys.cbegin(), keys.cend());
}

void Tform_yhsq::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only a showing by the program resets the window, so restoring keeps the user's work.
    if (event->spontaneous())
        return;
    setWindowTitle(platform::Application::title() + QStringLiteral("【用户授权】"));
    loadUsers();
    m_pages->tick(false);
    m_user->setEditText(QString());
    m_loaded.clear();
    m_grant->setEnabled(false);
    m_delete->setEnabled(false);
    m_deleteGroup->hide();
}

// Re-enables the main widget so it can be used again once this window closes.
void Tform_yhsq::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}

// On a database error the combo stays empty, the error is shown and the main widget is re-enabled,
// but this window stays open.
void Tform_yhsq::loadUsers() {
    m_user->clear();
    try {
        m_user->addItems(login::userNames(Tform_data::current()->conn()));
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, msg::unexpected());
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
    }
    m_user->setEditText(QString());
}

// All boxes are cleared before reading, so a failed read leaves none ticked rather than the
// previous user's ticks. m_loaded is set before the read, so after a failure the buttons still act
// on this user.
void Tform_yhsq::loadRights(const QString& user) {
    m_pages->tick(false);
    m_loaded = user;
    try {
        m_pages->setTicked(rightsadmin::grantedKeys(Tform_data::current()->conn(), user));
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("用户口权限显示错误。"), QStringLiteral("警告"));
    }
}

void Tform_yhsq::ComboBox1Select() {
    const QString user = m_user->currentText();
    // The super administrator is shown with every box ticked and both buttons disabled; m_loaded
    // still records the name so the check in userStillChosen matches.
    if (user == users::superAdministrator()) {
        m_grant->setEnabled(false);
        m_delete->setEnabled(false);
        m_deleteGroup->hide();
        m_pages->tick(true);
        m_loaded = user;
        return;
    }
    if (user.isEmpty()) {
        m_grant->setEnabled(false);
        m_delete->setEnabled(false);
        m_deleteGroup->hide();
        m_pages->tick(false);
        m_loaded.clear();
        return;
    }
    // The busy cursor lasts until the rights are loaded.
    adminui::BusyCursor busy(m_user);
    m_grant->setEnabled(true);
    m_delete->setEnabled(true);
    loadRights(user);
}

// Example: after loading 张三, typing 李四 into the combo makes the texts differ, so grant and delete
// show the prompt and do nothing.
bool Tform_yhsq::userStillChosen() {
    if (!m_user->currentText().isEmpty() && m_user->currentText() == m_loaded)
        return true;
    dialogs::beep();
    dialogs::information(this, QStringLiteral("请选择要授权的客户名称"), grantTitle);
    m_user->setFocus();
    return false;
}

void Tform_yhsq::BitBtn1Click() {
    if (!userStillChosen())
        return;
    try {
        adminui::BusyCursor busy(m_grant);
        // A refusal is thrown as a Failure, so it ends with the same error message as a database
        // failure instead of the success message.
        if (rightsadmin::grant(Tform_data::current()->conn(), m_loaded, tickedKeys()) == rightsadmin::Granted::Refused)
            throw Failure(QStringLiteral("超级管理员的权限不能修改"));
    } catch (const std::exception&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("给用户授权出错，请重新授权"), grantTitle);
        m_user->setFocus();
        return;
    }
    dialogs::beep();
    dialogs::information(this, QStringLiteral("此用户已成功被授权!"), grantTitle);
}

void Tform_yhsq::BitBtn2Click() {
    if (!userStillChosen())
        return;
    // The password field is cleared before asking, so a password typed for an earlier deletion is
    // never reused.
    m_password->clear();
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("你确定要删除此用户信息吗?")))
        return;
    m_pages->setCurrentIndex(0);
    m_deleteGroup->show();
    m_password->setFocus();
}

// Resets to the state of a fresh showing, except that the user list is not read again.
void Tform_yhsq::BitBtn3Click() {
    m_grant->setEnabled(false);
    m_delete->setEnabled(false);
    m_deleteGroup->hide();
    m_user->setEditText(QString());
    m_loaded.clear();
    m_pages->tick(false);
}

void Tform_yhsq::BitBtn4Click() {
    close();
}

void Tform_yhsq::BitBtn5Click() {
    // Acts only while the password group is visible and the combo still names the loaded user.
    if (m_deleteGroup->isHidden() || !userStillChosen())
        return;
    users::Deleted result;
    try {
        result = users::deleteUser(Tform_data::current()->conn(), m_loaded, m_password->text());
    } catch (const std::exception&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("删除用户出错"), QStringLiteral("提示"));
        return;
    }
    // Any result other than Done is reported as a wrong password, and focus returns to the
    // password field for another try.
    if (result != users::Deleted::Done) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("用户口令错误，无法删除。"), QStringLiteral("警告"));
        m_password->setFocus();
        return;
    }
    m_user->setEditText(QString());
    m_loaded.clear();
    m_pages->tick(false);
    dialogs::beep();
    dialogs::information(this, QStringLiteral("删除用户成功"));
    m_deleteGroup->hide();
    // The list is read again so the deleted user disappears from the combo.
    loadUsers();
}

void Tform_yhsq::BitBtn6Click() {
    m_deleteGroup->hide();
}
