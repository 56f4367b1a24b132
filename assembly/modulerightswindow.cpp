/*
 * Lets the user view, grant and remove a user's module rights in the session's open set. FormShow
 * resets the window and fills the user combo from the server connection. Picking a user runs
 * ComboBox1Click, which ticks that user's granted keys and enables 授权 and 删除. BitBtn1Click writes
 * every right key, ticked or not, through Rights::grant. Deletion takes two steps: BitBtn3Click
 * asks, then shows the password group on page 0, and BitBtn11Click checks the chosen user's
 * password before removing the rows.
 */
#include "modulerightswindow.h"

#include "datamodule.h"
#include "modulewidgets.h"
#include "rights.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/passwordfield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar {
namespace {

// The module's rights, page by page; 生产配料单查询 is kept but not offered.
QList<widgets::RightsPage> rightsPages() {
    // Each box carries its key as Latin-1 and its caption as UTF-8. The third field stays empty
    // and hidden is false unless given, so n10 is the one box built hidden.
    const auto box = [](const char* key, const char* caption, bool hidden = false) {
        return widgets::RightBox{QString::fromLatin1(key), QString::fromUtf8(caption), QString(), hidden};
    };
    // Every key of Rights::keys needs a box on these pages, because ticked() uses the box found
    // for each key without checking it. The order here follows that list page by page.
    return {{QStringLiteral("系统"),
             QString(),
             {box("n1", "用户授权"), box("n19", "系统配置"), box("n20", "帐套转换"), box("n22", "数据备份"),
              box("n23", "数据恢复")}},
            {QStringLiteral("生产管理"), QString(), {box("n4", "生产配料单"), box("n6", "商品组装单"), box("n7", "商品拆卸单")}},
            {QStringLiteral("生产查询"),
             QString(),
             {box("n10", "生产配料单查询", true), box("n12", "生产组装单查询"), box("n13", "生产拆卸单查询")}}};
}

} // namespace

Tform_yhsq::Tform_yhsq(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_yhsq"));
    setWindowTitle(QStringLiteral("用户授权"));
    resize(480, 360);

    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("ComboBox1"));
    widgets::RightsGrid::Shape shape;
    shape.columns = 2;
    shape.buttons = widgets::RightsGrid::PageButtons::GridRow;
    // Page p's buttons are named BitBtn(5+2p) for all and the next number for none. Page 0 gives
    // BitBtn5 and BitBtn6, and page 2 gives BitBtn9 and BitBtn10, which leaves BitBtn11 and
    // BitBtn12 for the password group.
    shape.buttonName = [](int page, bool all) { return QStringLiteral("BitBtn%1").arg(5 + 2 * page + (all ? 0 : 1)); };
    m_pages = new widgets::RightsGrid(rightsPages(), shape, this);
    m_pages->setObjectName(QStringLiteral("Notebook1"));
    // The password group is built on page 0's widget and shown below that page, which is why
    // BitBtn3Click switches to page 0 before showing it.
    const widgets::PasswordGroup deletion =
        widgets::passwordGroup(m_pages->widget(0), {QStringLiteral("GroupBox1"), QStringLiteral("Edit1"),
                                                    QStringLiteral("BitBtn11"), QStringLiteral("BitBtn12")});
    m_passwordBox = deletion.group;
    m_password = deletion.password;
    m_pages->addBelow(0, m_passwordBox);
    platform::connectGuarded(deletion.ok, &QPushButton::clicked, this, &Tform_yhsq::BitBtn11Click);
    platform::connectGuarded(deletion.cancel, &QPushButton::clicked, this, &Tform_yhsq::BitBtn12Click);
    platform::installNumericPasswordFilter(m_password, QStringLiteral("口令必须录入3-9位的数字！"));

    m_grant = new QPushButton(QStringLiteral("授权&A"), this);
    m_grant->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消&C"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_delete = new QPushButton(QStringLiteral("删除&D"), this);
    m_delete->setObjectName(QStringLiteral("BitBtn3"));
    auto* quit = new QPushButton(QStringLiteral("退出&X"), this);
    quit->setObjectName(QStringLiteral("BitBtn4"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("用户名称："), this));
    top->addWidget(m_user, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_grant, cancel, m_delete, quit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // QComboBox::activated fires only on a user's choice, so the setCurrentIndex(-1) calls in
    // loadUsers, BitBtn2Click and BitBtn11Click do not rerun ComboBox1Click.
    platform::connectGuarded(m_user, &QComboBox::activated, this, &Tform_yhsq::ComboBox1Click);
    platform::connectGuarded(m_grant, &QPushButton::clicked, this, &Tform_yhsq::BitBtn1Click);
    platform::connectGuarded(cancel, &QPushButton::clicked, this, &Tform_yhsq::BitBtn2Click);
    platform::connectGuarded(m_delete, &QPushButton::clicked, this, &Tform_yhsq::BitBtn3Click);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

// Walks Rights::keys in its fixed order and collects each key whose box is checked, the hidden n10
// box included.
QStringList Tform_yhsq::ticked() const {
    QStringList out;
    for (const QString& key : Rights::keys())
        if (m_pages->box(key)->isChecked())
            out << key;
    return out;
}

void Tform_yhsq::setAll(bool on) {
    m_pages->tick(on);
}

void Tform_yhsq::loadUsers() {
    // The list is cleared before the query runs, so a failing query leaves it empty.
    m_user->clear();
    m_user->addItems(Login::userNames(Tform_data::instance().conn()));
    m_user->setCurrentIndex(-1);
}

void Tform_yhsq::FormShow() {
    setWindowTitle(QStringLiteral("用户授权"));
    setAll(false);
    m_grant->setEnabled(false);
    m_delete->setEnabled(false);
    m_passwordBox->hide();
    try {
        loadUsers();
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("系统无法预知的错误！！"));
    }
}

void Tform_yhsq::ComboBox1Click() {
    const QString user = m_user->currentText();
    // Ticks left from the previous user are cleared first, so only this user's granted keys end up
    // ticked.
    setAll(false);
    if (user.isEmpty()) {
        m_grant->setEnabled(false);
        m_delete->setEnabled(false);
        m_passwordBox->hide();
        return;
    }
    // The super administrator is shown with every box ticked and both buttons off, so that user's
    // rights cannot be changed or deleted here.
    if (user == Rights::superAdministrator()) {
        m_grant->setEnabled(false);
        m_delete->setEnabled(false);
        m_passwordBox->hide();
        setAll(true);
        return;
    }
    BusyCursor busy(m_user);
    m_grant->setEnabled(true);
    m_delete->setEnabled(true);
    try {
        // Reads the keys granted to this user in the session's set. On a query error the boxes
        // stay cleared, while grant and delete stay enabled.
        const QStringList granted = Rights(Tform_data::instance().sc()).granted(user, Session::instance().set());
        m_pages->setTicked(QSet<QString>(granted.cbegin(), granted.cend()));
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::show(this, QStringLiteral("警告"), QStringLiteral("用户权限显示错误。"), dialogs::Icon::Information,
                      dialogs::Buttons::Ok);
    }
}

void Tform_yhsq::BitBtn1Click() {
    const QString title = QStringLiteral("授权提示");
    const QString user = m_user->currentText();
    if (user.isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择要授权的客户名称"), title);
        m_user->setFocus();
        return;
    }
    try {
        {
            // The inner scope ends the busy cursor before the success message appears.
            BusyCursor busy(m_grant);
            Rights(Tform_data::instance().sc()).grant(user, Session::instance().set(), ticked());
        }
        dialogs::beep();
        dialogs::information(this, QStringLiteral("此用户已成功被授权!"), title);
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("给用户授权出错，请重新授权"), title);
        m_user->setFocus();
    }
}

void Tform_yhsq::BitBtn2Click() {
    m_grant->setEnabled(false);
    m_delete->setEnabled(false);
    m_passwordBox->hide();
    m_user->setCurrentIndex(-1);
    m_user->setEditText(QString());
    setAll(false);
}

void Tform_yhsq::BitBtn3Click() {
    m_password->clear();
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("你确定要删除此用户权限信息吗?")))
        return;
    m_pages->setCurrentIndex(0);
    m_passwordBox->show();
    m_password->setFocus();
}

void Tform_yhsq::BitBtn11Click() {
    const QString user = m_user->currentText();
    try {
        // The password checked is the chosen user's own, read over the server connection. A user
        // with no row there never matches.
        if (!Login::passwordMatches(Tform_data::instance().conn(), user, m_password->text())) {
            dialogs::beep();
            dialogs::error(this, QStringLiteral("用户口令错误，无法删除。"), QStringLiteral("警告"));
            m_password->setFocus();
            return;
        }
        // Removes the user's rows for every set, not only the open one.
        Rights(Tform_data::instance().sc()).removeUser(user);
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("删除用户出错"), QStringLiteral("提示"));
        return;
    }
    m_user->setCurrentIndex(-1);
    setAll(false);
    dialogs::information(this, QStringLiteral("删除用户权限成功"));
    m_passwordBox->hide();
    // The names come from the server's user table, which the deletion does not touch, so the
    // reload only refreshes them.
    try {
        loadUsers();
    } catch (const sql::Error&) {
        // the list keeps its names
    }
}

void Tform_yhsq::BitBtn12Click() {
    m_passwordBox->hide();
}

Tform_yhsq* rightsWindow() {
    return forms::get<Tform_yhsq>();
}

} // namespace zelmar
