/*
 * Builds a backup-and-restore window: a folder tree on the left, the backup cards found in that
 * folder for the current database on the right, and buttons to back up, restore and quit. A show
 * requested by the program reads the current set through ServerBackup and settles any interrupted
 * restore. It then closes the window if there is a hold text or the set is not armed, and
 * otherwise lists the cards of the chosen folder. Backup and restore each check the right,
 * confirm, then call ServerBackup with m_set and m_folder, and every close calls
 * ServerBackup::leave.
 */
#include "backupdisk.h"

#include "toolui.h"

#include "common/dberror.h"
#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "widgets/windowplacement.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace viva {

TBackup_Disk::TBackup_Disk(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Backup_Disk"));
    setToolTip(QStringLiteral("数据备份管理"));
    resize(640, 440);
    widgets::placeOnScreen(this);

    m_database = new QLabel(this);
    m_database->setObjectName(QStringLiteral("Label3"));
    m_database->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_todaysCard = new QLabel(this);
    m_todaysCard->setObjectName(QStringLiteral("Label6"));
    m_todaysCard->hide();
    m_backup = new QPushButton(QStringLiteral("开始备份"), this);
    m_backup->setObjectName(QStringLiteral("BitBtn4"));
    m_backup->setToolTip(QStringLiteral("开始备份数据信息"));
    m_restore = new QPushButton(QStringLiteral("开始恢复"), this);
    m_restore->setObjectName(QStringLiteral("BitBtn2"));
    m_restore->setToolTip(QStringLiteral("开始恢复数据信息"));
    m_exit = new QPushButton(QStringLiteral("退出&X"), this);
    m_exit->setObjectName(QStringLiteral("BitBtn1"));
    m_exit->setToolTip(QStringLiteral("退出数据维护管理"));

    auto* group = new QGroupBox(QStringLiteral("现有备份卡："), this);
    m_folderModel = new QFileSystemModel(this);
    // Only folders and drives are listed. The model's extra columns (size, type, date) are hidden
    // below so the tree reads as a plain folder list.
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folderModel->setRootPath(QDir::rootPath());
    m_folders = new QTreeView(group);
    m_folders->setObjectName(QStringLiteral("DirectoryListBox1"));
    m_folders->setModel(m_folderModel);
    for (int c = 1; c < m_folderModel->columnCount(); ++c)
        m_folders->hideColumn(c);
    m_folders->header()->hide();
    m_cards = new QListWidget(group);
    m_cards->setObjectName(QStringLiteral("ListView1"));
    m_cards->setViewMode(QListView::IconMode);
    m_cards->setIconSize(QSize(32, 32));
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setMovement(QListView::Static);
    // The filter sits on the viewport because mouse events land there. Every release becomes a
    // ListView1Click, and a release on empty space clears the pick.
    m_cards->viewport()->installEventFilter(this);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_folders, 2);
    groupLayout->addWidget(m_cards, 3);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("要备份恢复的数所库名称："), this));
    top->addWidget(m_database, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_backup, m_restore, m_exit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    layout->addWidget(
        new QLabel(QStringLiteral("欢迎使用Vorda通用管理系统---------Vorda产品愿为您提供先进的企业管理理念"), this));

    connect(m_backup, &QPushButton::clicked, this, &TBackup_Disk::BitBtn4Click);
    connect(m_restore, &QPushButton::clicked, this, &TBackup_Disk::BitBtn2Click);
    connect(m_exit, &QPushButton::clicked, this, &TBackup_Disk::BitBtn1Click);
    // The list is refilled only when the path differs from m_folder, so picking the same folder
    // again does nothing.
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_folderModel->filePath(index) != m_folder) {
            m_folder = m_folderModel->filePath(index);
            DirectoryListBox1Change();
        }
    });

    // The folder list starts where the program was started, as a folder list does.
    m_folder = QDir::currentPath();
}

// A relative path is made absolute against the current directory. If the model has no index for
// the path, the tree selection is left alone, but the card list is refilled either way.
void TBackup_Disk::setFolder(const QString& folder) {
    m_folder = QDir(folder).absolutePath();
    const QModelIndex index = m_folderModel->index(m_folder);
    if (index.isValid()) {
        // Blocking the selection model keeps the currentChanged lambda from refilling the list a
        // second time.
        const QSignalBlocker block(m_folders->selectionModel());
        m_folders->setCurrentIndex(index);
        m_folders->scrollTo(index);
    }
    DirectoryListBox1Change();
}

QStringList TBackup_Disk::listedCards() const {
    QStringList out;
    for (int i = 0; i < m_cards->count(); ++i)
        out << m_cards->item(i)->text();
    return out;
}

QString TBackup_Disk::databaseName() const {
    return m_database->text();
}

void TBackup_Disk::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is un-minimized,
    // and do not reread the set or the folder.
    if (event->spontaneous())
        return;
    setWindowTitle(QStringLiteral("数据备份恢复管理"));
    ActdataupdateExecute();
    // If ActdataupdateExecute set m_left and scheduled a close, the folder is not listed.
    if (!isVisible() || m_left)
        return;
    setFolder(m_folder);
}

void TBackup_Disk::ActdataupdateExecute() {
    // Reset on each run, so a later show can list cards again once the set is usable.
    m_left = false;
    try {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        m_set = servertools::ServerBackup::readCurrent(system.db());
        // The set is named whatever the server says next: no question or message of this window names none.
        m_database->setText(m_set.database);
        // A restore cut off earlier is completed or undone first, armed or not: its set admits nobody until then, so
        // no login could arm VIVA for it, and what is done was decided when the run was cut.
        QString hold;
        try {
            const QString recovered = servertools::ServerBackup::recover(m_set);
            if (!recovered.isEmpty())
                servertools::plainMessage(this, recovered);
            hold = servertools::ServerBackup::holdText(m_set);
        } catch (const Failure& e) {
            // When the set names a backup path, the error goes on to the outer catch and is
            // reported as a connection error. Without one it is only logged, hold stays empty, and
            // the armed check below decides.
            if (!m_set.bak.isEmpty())
                throw;
            dberror::log(QStringLiteral("VIVA not armed, no restore swept: ") + e.text());
        }
        // Either a hold text or an unarmed set ends the window. The hold text is shown if there is
        // one; otherwise the message asks the user to start the main program first.
        if (!hold.isEmpty() || !servertools::ServerBackup::armed(m_set)) {
            servertools::plainMessage(this, hold.isEmpty() ? QStringLiteral("请先启动主程序后，再进行备份或恢复工作！")
                                                           : hold);
            m_left = true;
            // Closed once the event loop runs, so that VIVA ends even when this happens at start-up.
            QTimer::singleShot(0, this, &QWidget::close);
            return;
        }
        // If checkUsable throws, it is reported like a failure to open the system database, and
        // the window stays open.
        servertools::ServerBackup::checkUsable(m_set);
    } catch (const Failure&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("数据库备份恢复系统连接基础数据库出错！"), QStringLiteral("警告"));
    }
    // This runs even after a failure, so the hidden label always holds today's card name for
    // whatever the database label shows, possibly empty. BitBtn4Click compares the listed cards
    // against it.
    m_todaysCard->setText(servertools::ServerBackup::todaysCard(databaseName()));
}

void TBackup_Disk::DirectoryListBox1Change() {
    fillList();
}

void TBackup_Disk::fillList() {
    m_cards->clear();
    m_selected.clear(); // a card chosen in another folder must not be restored from this one
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    // Cards are listed for m_folder and the database name. The list was cleared above, so nothing
    // from the previous folder stays.
    for (const QString& card : servertools::ServerBackup::cards(m_folder, databaseName()))
        m_cards->addItem(new QListWidgetItem(icon, card));
}

bool TBackup_Disk::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_cards->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        ListView1Click(m_cards->itemAt(mouse->position().toPoint()));
    }
    // The event is not consumed, so the list still handles the click itself.
    return QWidget::eventFilter(watched, event);
}

void TBackup_Disk::ListView1Click(QListWidgetItem* item) {
    m_selected = item ? item->text() : QString();
}

bool TBackup_Disk::mayDo(servertools::ServerBackup::Work work) {
    try {
        if (servertools::ServerBackup::allowed(m_set, work))
            return true;
    } catch (const Failure& e) {
        // A failure while checking the right is reported as an application error, with no beep and
        // no refusal message.
        platform::Application::reportError(e.text());
        return false;
    }
    dialogs::beep();
    dialogs::show(this, QStringLiteral("警告"), QStringLiteral("你未被授权使用此功能！"), dialogs::Icon::Information,
                  dialogs::Buttons::Ok);
    return false;
}

// Checks run in order: the right, the confirmation, then a quick look at the listed names for
// today's card. The backup itself may still find today's card (TodayExists) and stop with the same
// message.
void TBackup_Disk::BitBtn4Click() {
    if (!mayDo(servertools::ServerBackup::Work::Backup))
        return;
    const QString database = databaseName();
    if (!servertools::plainQuestion(this, QStringLiteral("您确认要备份数据库名称为【") + database +
                                              QStringLiteral("】的数据库吗?")))
        return;
    if (listedCards().contains(m_todaysCard->text())) {
        servertools::plainMessage(this, QStringLiteral("本路径下已有今天做的备份卡."));
        return;
    }
    try {
        // busy is scoped to the try block, so it ends before any of the messages below.
        servertools::BusyCursor busy(m_backup);
        if (servertools::ServerBackup::backup(m_set, m_folder) ==
            servertools::ServerBackup::BackupResult::TodayExists) {
            servertools::plainMessage(this, QStringLiteral("本路径下已有今天做的备份卡."));
            return;
        }
    } catch (const Failure& e) {
        platform::Application::reportError(e.text());
        return;
    }
    // On success today's card is appended under the precomputed name instead of rereading the
    // folder.
    m_cards->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_DriveHDIcon), m_todaysCard->text()));
    servertools::plainMessage(this, QStringLiteral("【") + database + QStringLiteral("】数据库备份完成!!"));
}

void TBackup_Disk::BitBtn2Click() {
    if (!mayDo(servertools::ServerBackup::Work::Restore))
        return;
    const QString database = databaseName();
    if (!servertools::plainQuestion(this, QStringLiteral("您确认要恢复数据库名称为【") + database +
                                              QStringLiteral("】的数据库吗??")))
        return;
    // A restore needs at least one listed card and a card picked by a click. m_selected is cleared
    // whenever the list is refilled, so the pick always belongs to m_folder.
    if (m_cards->count() == 0) {
        servertools::plainMessage(this, QStringLiteral("对不起没有发现备份卡,无法恢复数据."));
        return;
    }
    if (m_selected.isEmpty()) {
        servertools::plainMessage(this, QStringLiteral("对不起,请重新选择要恢复的备份."));
        return;
    }
    QString note;
    try {
        servertools::BusyCursor busy(m_restore);
        // restoreNote turns the restore's result into extra text. When that text is non-empty, it
        // goes on its own line under the completion message.
        note = servertools::ServerBackup::restoreNote(servertools::ServerBackup::restore(m_set, m_folder, m_selected));
    } catch (const Failure& e) {
        platform::Application::reportError(e.text());
        return;
    }
    QString done = QStringLiteral("【") + database + QStringLiteral("】数据库恢复完成!!");
    if (!note.isEmpty())
        done += QLatin1Char('\n') + note;
    servertools::plainMessage(this, done);
}

void TBackup_Disk::BitBtn1Click() {
    close();
}

void TBackup_Disk::closeEvent(QCloseEvent* event) {
    try {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        // This runs on every close, including the one scheduled by ActdataupdateExecute, and any
        // Failure is swallowed so closing is never blocked.
        servertools::ServerBackup::leave(system.db());
    } catch (const Failure&) {
        // leaving never fails
    }
    QWidget::closeEvent(event);
}

} // namespace viva
