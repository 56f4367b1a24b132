/*
 * Runs the backup window. The constructor lays out name, folder and date fields beside a column of
 * two buttons, and the slots handle backing up, quitting and opening the folder picker. Each show
 * the program triggers clears the name and folder, opens the system database into m_system and
 * fills in today's date. Each close re-enables the main window and closes that database.
 * BitBtn1Click checks the name, lets adminui::newMdbFile build the target path from name and
 * folder, then passes the logged-in set's path to backup::backupSet, with progress shown on
 * m_progress.
 */
#include "backupwindow.h"

#include "adminui.h"
#include "backup.h"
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
// Caption for every message box this window raises.
const QString title = QStringLiteral("备份数据");

void say(QWidget* parent, const QString& text) {
    adminui::say(parent, text, title);
}
} // namespace

Tform_sjbf::Tform_sjbf(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_sjbf"));
    // Qt::Window keeps it a top-level window despite the parent; only the title and close hints
    // are given, so it has no minimize or maximize button.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(420, 260);

    auto* content = new QGroupBox(QStringLiteral("备份内容"), this);
    content->setObjectName(QStringLiteral("GroupBox1"));
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("Edit1"));
    const adminui::FolderRow folder = adminui::folderRow(content);
    m_folderLabel = folder.label;
    m_date = new QLineEdit(content);
    m_date->setObjectName(QStringLiteral("Edit2"));
    m_target = new QLineEdit(content);
    m_target->setObjectName(QStringLiteral("Edit3"));
    // Never shown; it is only handed to adminui::newMdbFile together with the name and folder.
    m_target->hide();

    // Three columns: label, field, and a third cell that only the folder row fills, with its
    // button.
    widgets::FormGrid form(new QGridLayout(content), content, 3);
    form.row(QStringLiteral("备份名称："), m_name);
    form.row(QStringLiteral("保存路径："), m_folderLabel, folder.button);
    form.row(QStringLiteral("备份日期："), m_date);
    m_progress = adminui::progressBlock(form, content, QStringLiteral("备份状态......."), QStringLiteral("Label4"));

    QList<QPushButton*> buttons;
    QGroupBox* actions = adminui::actionColumn(
        this, {{QStringLiteral("备份&A"), QStringLiteral("BitBtn1")}, {QStringLiteral("退出&X"), QStringLiteral("BitBtn2")}},
        &buttons);
    // actionColumn fills the list in the order the button specs are given: backup first, quit
    // second.
    m_backup = buttons.at(0);
    QPushButton* quit = buttons.at(1);

    auto* layout = new QHBoxLayout(this);
    // Stretch factor 1 gives any extra width to the fields; the button column keeps its size.
    layout->addWidget(content, 1);
    layout->addWidget(actions);

    connect(folder.button, &QToolButton::clicked, this, &Tform_sjbf::SpeedButton1Click);
    connect(m_backup, &QPushButton::clicked, this, &Tform_sjbf::BitBtn1Click);
    connect(quit, &QPushButton::clicked, this, &Tform_sjbf::BitBtn2Click);
}

void Tform_sjbf::setSaveFolder(const QString& folder) {
    m_folder = folder;
    adminui::showFolder(m_folderLabel, folder);
}

void Tform_sjbf::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // Shows that come from the window system, such as restoring from minimized, skip the reset, so
    // typed text survives them.
    if (event->spontaneous())
        return;
    setWindowTitle(platform::Application::title() + QStringLiteral("【数据备份】"));
    m_name->clear();
    // Every opening starts without a folder, so one has to be picked again before backing up.
    setSaveFolder(QString());
    try {
        m_system = SqliteFile::open(paths::systemDatabase());
        // The result is thrown away; the call only makes an unreadable register fail now, into the
        // catch below.
        backup::list(m_system.db());
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, msg::unexpected());
        // The main window is re-enabled, but this window stays open without a date.
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
        return;
    }
    m_date->setText(dates::shortDate(dates::Clock::today()));
}

// Runs on every close and re-enables the main window, so opening and failing paths both end with
// it usable.
void Tform_sjbf::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    m_system.close();
}

void Tform_sjbf::BitBtn1Click() {
    const QString name = m_name->text();
    // A name made only of spaces is refused, but the untrimmed text is what gets registered.
    if (name.trimmed().isEmpty()) {
        say(this, QStringLiteral("备份名称不能为空"));
        m_name->setFocus();
        return;
    }
    // The three texts are, in order, the prompt for a missing folder, the refusal of a name with
    // path characters, and the refusal of an existing file. An empty result stops here.
    const QString target = adminui::newMdbFile(this, m_name, m_target, m_folder,
                                               {QStringLiteral("请选择备份数据要保存的路径"),
                                                QStringLiteral("备份名称不能包含路径字符！"),
                                                QStringLiteral("备份数据已经存在，请更改保存路径或更改备份名称!")},
                                               title);
    if (target.isEmpty())
        return;
    try {
        // The busy cursor lasts only for the try block, so it is gone before any message box
        // appears.
        adminui::BusyCursor busy(m_backup);
        backup::backupSet(m_system.db(), LoginState::instance().setPath(), target, name, m_date->text(),
                          adminui::progressOn(m_progress));
    } catch (const std::exception&) {
        m_progress->hide();
        say(this, QStringLiteral("备份数据失败,可能备份的是系统自带帐套或者选择备份路径错误。"
                                 "（系统自带帐套无法备份，请创建新帐套后再备份！）"));
        return;
    }
    dialogs::information(this, QStringLiteral("备份数据成功"), title);
    // Name cleared for another backup; the date and the folder stay as they were.
    m_name->clear();
    m_name->setFocus();
    m_progress->hide();
}

void Tform_sjbf::BitBtn2Click() {
    close();
}

void Tform_sjbf::SpeedButton1Click() {
    // Nothing happens when no window named Tform_wjlj is found.
    if (QWidget* picker = forms::window(QStringLiteral("Tform_wjlj"))) {
        // Modality is only changed while the picker is hidden, because Qt applies a modality
        // change to a visible window only after it is hidden and shown again.
        if (!picker->isVisible())
            picker->setWindowModality(Qt::NonModal);
        widgets::nameOpener(picker, this);
        picker->show();
        picker->raise();
    }
}
