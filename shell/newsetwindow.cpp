/*
 * Form for creating a new account set or attaching an existing set file to the system's list. A
 * programmatic show clears the fields, opens the system database into m_system and lists the sets
 * once as a check, then fills in today's date. The create button checks the number and name, gets
 * a target file from adminui::newMdbFile, and calls accountsets::createSet with a progress
 * callback. The attach button picks a file, confirms it and calls accountsets::attachSet. Both
 * buttons use m_system, so they rely on showEvent having opened it, and closeEvent closes it.
 */
#include "newsetwindow.h"

#include "accountsets.h"
#include "adminui.h"
#include "loginstate.h"
#include "messages.h"
#include "widgets/formwindow.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/filecopy.h"
#include "common/paths.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "widgets/formkit.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString title = QStringLiteral("新增帐套");

// A function-local static, so the hook exists before its first use and is shared by every
// instance; while empty, BitBtn2Click falls back to the real file dialog.
std::function<QString(QWidget*)>& openDialog() {
    static std::function<QString(QWidget*)> f;
    return f;
}

// Routes every message through adminui::say under this form's title.
void say(QWidget* parent, const QString& text) {
    adminui::say(parent, text, title);
}
} // namespace

Tform_xzzt::Tform_xzzt(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_xzzt"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(420, 320);

    auto* content = new QGroupBox(QStringLiteral("帐套内容"), this);
    content->setObjectName(QStringLiteral("GroupBox1"));
    m_number = new QLineEdit(content);
    m_number->setObjectName(QStringLiteral("Edit1"));
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("Edit2"));
    const adminui::FolderRow folder = adminui::folderRow(content);
    m_folderLabel = folder.label;
    m_date = new QLineEdit(content);
    m_date->setObjectName(QStringLiteral("Edit3"));
    m_password = new QLineEdit(content);
    m_password->setObjectName(QStringLiteral("Edit4"));
    m_password->setEchoMode(QLineEdit::Password);
    QFont bold = m_password->font();
    bold.setBold(true);
    m_password->setFont(bold);
    // Hidden field that holds the chosen file path: newMdbFile receives it and BitBtn2Click writes
    // the picked path into it.
    m_target = new QLineEdit(content);
    m_target->setObjectName(QStringLiteral("Edit5"));
    m_target->hide();
    // Three columns, so the save-path row can carry its picker button beside the label.
    widgets::FormGrid form(new QGridLayout(content), content, 3);
    form.row(QStringLiteral("帐套编号："), m_number);
    form.row(QStringLiteral("帐套名称："), m_name);
    form.row(QStringLiteral("保存路径："), m_folderLabel, folder.button);
    form.row(QStringLiteral("创建日期："), m_date);
    form.row(QStringLiteral("帐套口令："), m_password);
    m_progress = adminui::progressBlock(form, content, QStringLiteral("创建状态......."), QStringLiteral("Label7"));

    QList<QPushButton*> buttons;
    QGroupBox* actions = adminui::actionColumn(this,
                                               {{QStringLiteral("创建&A"), QStringLiteral("BitBtn1")},
                                                {QStringLiteral("选择帐套"), QStringLiteral("BitBtn2")},
                                                {QStringLiteral("退出&X"), QStringLiteral("BitBtn3")}},
                                               &buttons);
    // Relies on actionColumn returning the buttons in the order they were listed.
    m_create = buttons.at(0);
    QPushButton* attach = buttons.at(1);
    QPushButton* quit = buttons.at(2);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(content, 1);
    layout->addWidget(actions);

    // Enter moves from number to name, date and password, and then to the create button.
    adminui::enterMovesTo(m_number, m_name);
    adminui::enterMovesTo(m_name, m_date);
    adminui::enterMovesTo(m_date, m_password);
    adminui::enterMovesTo(m_password, m_create);
    connect(folder.button, &QToolButton::clicked, this, &Tform_xzzt::SpeedButton1Click);
    connect(m_create, &QPushButton::clicked, this, &Tform_xzzt::BitBtn1Click);
    connect(attach, &QPushButton::clicked, this, &Tform_xzzt::BitBtn2Click);
    connect(quit, &QPushButton::clicked, this, &Tform_xzzt::BitBtn3Click);
}

void Tform_xzzt::setOpenDialog(std::function<QString(QWidget*)> ask) {
    openDialog() = std::move(ask);
}

void Tform_xzzt::setSaveFolder(const QString& folder) {
    m_folder = folder;
    adminui::showFolder(m_folderLabel, folder);
}

void Tform_xzzt::clearFields() {
    m_number->clear();
    m_name->clear();
    m_date->clear();
    m_password->clear();
    m_target->clear();
    setSaveFolder(QString());
}

void Tform_xzzt::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, return here, so typed fields
    // survive; only a show made by the program resets the form.
    if (event->spontaneous())
        return;
    setWindowTitle(platform::Application::title() + QStringLiteral("【新增帐套】"));
    clearFields();
    try {
        m_system = SqliteFile::open(paths::systemDatabase());
        // The listing is discarded and serves only as a check that the system database can be
        // read.
        accountsets::list(m_system.db());
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, msg::unexpected());
        // On failure the main widget is re-enabled as on close, and the date stays empty.
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
        clearFields();
        return;
    }
    m_date->setText(dates::shortDate(dates::Clock::today()));
    m_number->setFocus();
}

void Tform_xzzt::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    // Closing this form also closes the account-set list window, but only while it is visible.
    if (QWidget* list = forms::window(QStringLiteral("Tform_ztgl")); list && list->isVisible())
        list->close();
    m_system.close();
}

bool Tform_xzzt::checkNumberAndName() {
    // Trimmed only for this check: "  " counts as empty, yet the untrimmed text is what gets
    // stored.
    if (m_number->text().trimmed().isEmpty()) {
        say(this, QStringLiteral("帐套编号不能为空"));
        m_number->setFocus();
        return false;
    }
    if (m_name->text().trimmed().isEmpty()) {
        say(this, QStringLiteral("帐套名称不能为空"));
        m_name->setFocus();
        return false;
    }
    return true;
}

void Tform_xzzt::BitBtn1Click() {
    if (!checkNumberAndName())
        return;
    const QString name = m_name->text();
    // The three texts are the prompts for a missing folder, a name with path characters and an
    // existing file; an empty result stops creation before anything is written.
    const QString target = adminui::newMdbFile(this, m_name, m_target, m_folder,
                                               {QStringLiteral("请选择帐套要保存的路径"),
                                                QStringLiteral("帐套名称不能包含路径字符！"),
                                                QStringLiteral("账套已经存在，请更改保存路径或更改帐套名称!")},
                                               title);
    if (target.isEmpty())
        return;
    try {
        // The busy cursor lives only inside the try, so it is gone before any message box appears.
        adminui::BusyCursor busy(m_create);
        accountsets::createSet(m_system.db(), paths::systemDatabase(), target,
                               {m_number->text(), name, m_date->text(), m_password->text()},
                               adminui::progressOn(m_progress));
    } catch (const std::exception&) {
        m_progress->hide();
        say(this, QStringLiteral("帐套创建失败"));
        return;
    }
    // Date and folder are kept, so several sets can be created in a row.
    m_number->clear();
    m_name->clear();
    m_password->clear();
    m_number->setFocus();
    m_progress->hide();
    say(this, QStringLiteral("帐套创建成功"));
}

void Tform_xzzt::BitBtn2Click() {
    if (!checkNumberAndName())
        return;
    // Uses the injected hook when one is set, otherwise a file dialog filtered to .MDB and .mdb
    // files.
    const QString path = openDialog()
                             ? openDialog()(this)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Vorda通用管理系统选择添加帐套"),
                                                            QString(), QStringLiteral("Vorda帐套文件 (*.MDB *.mdb)"));
    if (path.isEmpty())
        return;
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("你确定要将此选择帐套加入到当前帐套列表？")))
        return;
    m_target->setText(path);
    try {
        accountsets::attachSet(m_system.db(), path,
                               {m_number->text(), m_name->text(), m_date->text(), m_password->text()});
    } catch (const std::exception& e) {
        // Errors go to the application-wide reporter with the exception text, and the form stays
        // open.
        platform::Application::reportError(QString::fromUtf8(e.what()));
        return;
    }
    dialogs::information(this, QStringLiteral("选择帐套已加入，请在帐套列表中选择此帐套！"));
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    // Unlike closeEvent, this closes the list window whether or not it is visible; close() then
    // runs closeEvent as well.
    if (QWidget* list = forms::window(QStringLiteral("Tform_ztgl")))
        list->close();
    close();
}

void Tform_xzzt::BitBtn3Click() {
    close();
}

void Tform_xzzt::SpeedButton1Click() {
    // Does nothing when no window named Tform_wjlj is registered; otherwise it shows that window
    // app-modal, with this form handed to widgets::nameOpener.
    if (QWidget* picker = forms::window(QStringLiteral("Tform_wjlj"))) {
        picker->setWindowModality(Qt::ApplicationModal);
        widgets::nameOpener(picker, this);
        picker->show();
        picker->raise();
    }
}
