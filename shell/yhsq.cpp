/*
 * Rights window with one tab per rightsadmin page, each holding that page's rights check boxes in
 * four columns plus its own select-all and clear buttons. Choosing a user from the combo loads
 * that user's granted keys into the boxes and records the name in m_loaded. 授权 and 删除 act only
 * while the combo text still equals m_loaded. 授权 writes the set of ticked keys through
 * rightsadmin::grant. Deletion takes two steps: 删除 asks, then reveals a password group on the
 * first page, whose 确定 or Enter calls users::deleteUser and reloads the user list.
 */
#include "yhsq.h"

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
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Caption shared by the grant-related messages.
const QString grantTitle = QStringLiteral("授权提示");
}

Tform_yhsq::Tform_yhsq(QWidget* parent) : KWindow(parent) {
    setObjectName(QStringLiteral("form_yhsq"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(640, 420);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    QList<QGridLayout*> grids;
    // Pages are built before the boxes so that each RightBox's page index can look up its tab and
    // grid.
    for (int p = 0; p < rightsadmin::pages().size(); ++p) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(p + 1));
        auto* layout = new QVBoxLayout(page);
        auto* grid = new QGridLayout;
        layout->addLayout(grid);
        layout->addStretch();
        auto* pageButtons = new QHBoxLayout;
        auto* all = new QPushButton(QStringLiteral("全选"), page);
        all->setObjectName(QStringLiteral("SelectAll%1").arg(p + 1));
        auto* none = new QPushButton(QStringLiteral("全清"), page);
        none->setObjectName(QStringLiteral("ClearAll%1").arg(p + 1));
        // p is captured by value, so each page's buttons act only on boxes whose parent is that
        // page.
        connect(all, &QPushButton::clicked, this, [this, p] { tickAll(true, p); });
        connect(none, &QPushButton::clicked, this, [this, p] { tickAll(false, p); });
        pageButtons->addWidget(all);
        pageButtons->addWidget(none);
        pageButtons->addStretch();
        layout->addLayout(pageButtons);
        m_pages->addTab(page, rightsadmin::pages().at(p));
        grids << grid;
    }
    // filled counts the boxes placed so far on each page. Box i goes to row i/4, column i%4; for
    // example, the sixth box (i = 5) lands at row 1, column 1.
    QList<int> filled(grids.size(), 0);
    for (const rightsadmin::RightBox& b : rightsadmin::boxes()) {
        QWidget* page = m_pages->widget(b.page);
        auto* box = new QCheckBox(b.caption, page);
        box->setObjectName(b.objectName);
        // The rights key is kept as a dynamic property, which tickedKeys and loadRights read back,
        // so boxes need no separate key table.
        box->setProperty("rightKey", b.key);
        if (b.blue)
            box->setStyleSheet(QStringLiteral("color: blue;"));
        const int i = filled[b.page]++;
        grids.at(b.page)->addWidget(box, i / 4, i % 4);
        m_boxes << box;
    }

    m_deleteGroup = new QGroupBox(QStringLiteral("删除口令"), m_pages->widget(0));
    m_deleteGroup->setObjectName(QStringLiteral("GroupBox3"));
    m_password = new QLineEdit(m_deleteGroup);
    m_password->setObjectName(QStringLiteral("Edit1"));
    m_password->setEchoMode(QLineEdit::Password);
    QFont bold = m_password->font();
    bold.setBold(true);
    m_password->setFont(bold);
    installNumericPasswordFilter(m_password);
    auto* confirm = new QPushButton(QStringLiteral("确定"), m_deleteGroup);
    confirm->setObjectName(QStringLiteral("BitBtn5"));
    auto* cancelDelete = new QPushButton(QStringLiteral("取消"), m_deleteGroup);
    cancelDelete->setObjectName(QStringLiteral("BitBtn6"));
    auto* groupLayout = new QHBoxLayout(m_deleteGroup);
    groupLayout->addWidget(new QLabel(QStringLiteral("用户口令："), m_deleteGroup));
    groupLayout->addWidget(m_password, 1);
    groupLayout->addWidget(confirm);
    groupLayout->addWidget(cancelDelete);
    // Inserted at index 1 of the first page's layout: after its grid and before the stretch and
    // page buttons.
    qobject_cast<QVBoxLayout*>(m_pages->widget(0)->layout())->insertWidget(1, m_deleteGroup);
    m_deleteGroup->hide();

    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("ComboBox1"));
    m_user->setEditable(true);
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

    // activated fires only when the user picks from the list, not for typed text or setEditText.
    // Typing a name therefore leaves m_loaded unchanged, and userStillChosen then refuses the
    // action.
    connect(m_user, &QComboBox::activated, this, &Tform_yhsq::ComboBox1Select);
    connect(m_grant, &QPushButton::clicked, this, &Tform_yhsq::BitBtn1Click);
    connect(m_delete, &QPushButton::clicked, this, &Tform_yhsq::BitBtn2Click);
    connect(cancel, &QPushButton::clicked, this, &Tform_yhsq::BitBtn3Click);
    connect(quit, &QPushButton::clicked, this, &Tform_yhsq::BitBtn4Click);
    connect(confirm, &QPushButton::clicked, this, &Tform_yhsq::BitBtn5Click);
    connect(cancelDelete, &QPushButton::clicked, this, &Tform_yhsq::BitBtn6Click);
    // Enter in the password field works like the group's 确定.
    connect(m_password, &QLineEdit::returnPressed, this, &Tform_yhsq::BitBtn5Click);
}

// Collects the keys of checked boxes, so duplicate keys on several boxes count once.
QSet<QString> Tform_yhsq::tickedKeys() const {
    QSet<QString> out;
    for (const QCheckBox* b : m_boxes)
        if (b->isChecked())
            out.insert(b->property("rightKey").toString());
    return out;
}

// A negative page means every page; otherwise only boxes whose parent is that tab are changed.
void Tform_yhsq::tickAll(bool ticked, int page) {
    for (QCheckBox* b : m_boxes)
        if (page < 0 || m_pages->indexOf(b->parentWidget()) == page)
            b->setChecked(ticked);
}

void Tform_yhsq::showEvent(QShowEvent* event) {
    KWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // Each programmatic show rebuilds the title and resets all state: user list, boxes, m_loaded,
    // buttons and the delete group.
    setWindowTitle(platform::Application::title() + QStringLiteral("【用户授权】"));
    loadUsers();
    tickAll(false);
    m_user->setEditText(QString());
    m_loaded.clear();
    m_grant->setEnabled(false);
    m_delete->setEnabled(false);
    m_deleteGroup->hide();
}

void Tform_yhsq::closeEvent(QCloseEvent* event) {
    KWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}

// On a query error the combo stays empty and the main widget is re-enabled, but this window stays
// open.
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

// Boxes are cleared and m_loaded is set before the query. A failed query therefore leaves every
// box clear while the user still counts as chosen.
void Tform_yhsq::loadRights(const QString& user) {
    tickAll(false);
    m_loaded = user;
    try {
        const QSet<QString> granted = rightsadmin::grantedKeys(Tform_data::current()->conn(), user);
        for (QCheckBox* b : m_boxes)
            b->setChecked(granted.contains(b->property("rightKey").toString()));
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("用户口权限显示错误。"), QStringLiteral("警告"));
    }
}

void Tform_yhsq::ComboBox1Select() {
    const QString user = m_user->currentText();
    // The super administrator is shown with every box ticked and with 授权 and 删除 disabled; m_loaded
    // is set only so the state stays consistent.
    if (user == users::superAdministrator()) {
        m_grant->setEnabled(false);
        m_delete->setEnabled(false);
        m_deleteGroup->hide();
        tickAll(true);
        m_loaded = user;
        return;
    }
    if (user.isEmpty()) {
        m_grant->setEnabled(false);
        m_delete->setEnabled(false);
        m_deleteGroup->hide();
        tickAll(false);
        m_loaded.clear();
        return;
    }
    // The busy cursor lasts until the rights query in loadRights has returned.
    adminui::BusyCursor busy(m_user);
    m_grant->setEnabled(true);
    m_delete->setEnabled(true);
    loadRights(user);
}

// True only when the combo text is non-empty and equal to the last loaded name. For example, after
// loading A and typing B over it, the action is refused with a prompt and focus returns to the
// combo.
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
        // A Refused outcome is turned into an exception, so it gets the same message as a database
        // failure.
        if (rightsadmin::grant(Tform_data::current()->conn(), m_loaded, tickedKeys()) == rightsadmin::Granted::Refused)
            throw sql::Error(QStringLiteral("超级管理员的权限不能修改"));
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
    // The password is cleared before the question, so an earlier attempt's text is never reused.
    m_password->clear();
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("你确定要删除此用户信息吗?")))
        return;
    // Switches to the first page because the password group lives there.
    m_pages->setCurrentIndex(0);
    m_deleteGroup->show();
    m_password->setFocus();
}

void Tform_yhsq::BitBtn3Click() {
    m_grant->setEnabled(false);
    m_delete->setEnabled(false);
    m_deleteGroup->hide();
    m_user->setEditText(QString());
    m_loaded.clear();
    tickAll(false);
}

void Tform_yhsq::BitBtn4Click() {
    close();
}

void Tform_yhsq::BitBtn5Click() {
    // Returns quietly while the password group is hidden, and otherwise requires the same user to
    // still be chosen.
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
    // Every outcome other than Done gets the wrong-password message and focus back in the password
    // field.
    if (result != users::Deleted::Done) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("用户口令错误，无法删除。"), QStringLiteral("警告"));
        m_password->setFocus();
        return;
    }
    m_user->setEditText(QString());
    m_loaded.clear();
    tickAll(false);
    dialogs::beep();
    dialogs::information(this, QStringLiteral("删除用户成功"));
    m_deleteGroup->hide();
    // Reloading the list drops the deleted name from the combo.
    loadUsers();
}

// Only hides the group; the typed password stays until the next 删除 clears it.
void Tform_yhsq::BitBtn6Click() {
    m_deleteGroup->hide();
}
