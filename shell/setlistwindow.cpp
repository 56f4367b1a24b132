/*
 * Lists the account sets of the system database in a two-column grid, opens the chosen set and
 * hands over to the login window, leads to the new-set window, and deletes a set after its
 * password. Each showing by the program reads the list, using the file opened by
 * prepareFirstShowing when one is ready, otherwise opening the file read-only and falling back to
 * opening it for writing. The open file stays in m_system until the window closes. Row i of the
 * grid is m_rows[i], so the grid's current row picks the set every button acts on. The deletion's
 * password group is made on first use.
 */
#include "setlistwindow.h"

#include "adminui.h"
#include "datamodule.h"
#include "loginstate.h"
#include "loginwindow.h"
#include "widgets/formwindow.h"
#include "widgets/gridtitles.h"
#include "widgets/windowowner.h"
#include "widgets/windowregistry.h"

#include "common/dberror.h"
#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/registry.h"
#include "widgets/windowplacement.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

Tform_ztgl::Tform_ztgl(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_ztgl"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(560, 360);
    widgets::placeOnScreen(this, widgets::Placement::Centred);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    widgets::GridTitles::setOn(m_grid);
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("账套编号"), QStringLiteral("账套名称")});
    m_grid->setColumnWidth(0, 120);
    m_grid->setColumnWidth(1, 222);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The grid is read-only and selects one whole row at a time, so the current row always names a
    // single set.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);

    m_open = new QPushButton(QStringLiteral("确定&A"), this);
    m_open->setObjectName(QStringLiteral("BitBtn1"));
    m_cancel = new QPushButton(QStringLiteral("取消&C"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_new = new QPushButton(QStringLiteral("新增&A"), this);
    m_new->setObjectName(QStringLiteral("BitBtn3"));
    m_delete = new QPushButton(QStringLiteral("删除&D"), this);
    m_delete->setObjectName(QStringLiteral("BitBtn4"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_open, m_cancel, m_new, m_delete})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);

    connect(m_open, &QPushButton::clicked, this, &Tform_ztgl::BitBtn1Click);
    // Double-clicking a row opens it, exactly like the 确定 button.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &Tform_ztgl::BitBtn1Click);
    connect(m_cancel, &QPushButton::clicked, this, &Tform_ztgl::BitBtn2Click);
    connect(m_new, &QPushButton::clicked, this, &Tform_ztgl::BitBtn3Click);
    connect(m_delete, &QPushButton::clicked, this, &Tform_ztgl::BitBtn4Click);
}

// Builds the group once and returns the same one afterwards. It is appended to the window's outer
// layout, which the constructor created as a QVBoxLayout; that is what makes the static_cast hold.
QGroupBox* Tform_ztgl::passwordGroup() {
    if (m_passwordGroup)
        return m_passwordGroup;
    m_passwordGroup = new QGroupBox(QStringLiteral("删除口令"), this);
    m_passwordGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_passwordGroup->hide();
    m_password = new QLineEdit(m_passwordGroup);
    m_password->setObjectName(QStringLiteral("Edit1"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* groupDelete = new QPushButton(QStringLiteral("删除&D"), m_passwordGroup);
    groupDelete->setObjectName(QStringLiteral("BitBtn5"));
    auto* groupCancel = new QPushButton(QStringLiteral(" 取消&C"), m_passwordGroup);
    groupCancel->setObjectName(QStringLiteral("BitBtn6"));
    auto* groupLayout = new QHBoxLayout(m_passwordGroup);
    groupLayout->addWidget(new QLabel(QStringLiteral("帐套口令："), m_passwordGroup));
    groupLayout->addWidget(m_password, 1);
    groupLayout->addWidget(groupDelete);
    groupLayout->addWidget(groupCancel);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_passwordGroup);
    connect(groupDelete, &QPushButton::clicked, this, &Tform_ztgl::BitBtn5Click);
    connect(groupCancel, &QPushButton::clicked, this, &Tform_ztgl::BitBtn6Click);
    connect(m_password, &QLineEdit::returnPressed, this, &Tform_ztgl::BitBtn5Click);
    return m_passwordGroup;
}

// Empty when there is no current row. It is also empty for a listed set without a path, which
// BitBtn1Click treats as a server set.
QString Tform_ztgl::currentPath() const {
    const auto* row = currentRow();
    return row ? row->bclj : QString();
}

QString Tform_ztgl::currentName() const {
    const auto* row = currentRow();
    return row ? row->ztmc : QString();
}

int Tform_ztgl::rowCount() const {
    return int(m_rows.size());
}

void Tform_ztgl::selectRow(int row) {
    m_grid->selectRow(row);
    m_grid->setCurrentCell(row, 0);
}

// Bounds-checked against m_rows because the grid's current row is -1 when nothing is selected;
// fillList builds the grid rows and m_rows together, so valid indexes match.
const accountsets::SetRow* Tform_ztgl::currentRow() const {
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? &m_rows.at(r) : nullptr;
}

void Tform_ztgl::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // A list that cannot be read closes the window once it is fully shown and its opener has disabled itself;
    // closing it from inside the showing leaves an unpainted window and a disabled main window behind.
    if (!event->spontaneous() && !fillList())
        QMetaObject::invokeMethod(this, &Tform_ztgl::failLoad, Qt::QueuedConnection);
}

void Tform_ztgl::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    // Closing releases the system database file that the list was read from.
    m_system.close();
}

void Tform_ztgl::prepareFirstShowing() {
    try {
        m_prepared = SqliteFile::openToRead(paths::systemDatabase());
    } catch (const std::exception&) {
        // A failed open leaves m_prepared closed, so fillList's isOpen test makes the first
        // showing open the file itself.
        m_prepared.close();
    }
}

// Used after a deletion: unlike showEvent, it reports a failure at once, because the window is
// already fully shown.
void Tform_ztgl::loadList() {
    if (!fillList())
        failLoad();
}

// Returns false only when the database cannot be read. An empty list still returns true, with open
// and delete disabled and a message shown.
bool Tform_ztgl::fillList() {
    setWindowTitle(platform::Application::title() + QStringLiteral("【帐套管理】"));
    m_rows.clear();
    m_grid->setRowCount(0);
    try {
        // A file that cannot be read read-only (a program that ended in the middle of writing left its journal
        // beside it, which only a writer rolls back) is read as the other windows read it, opened for writing.
        m_system = m_prepared.isOpen() ? std::move(m_prepared) : SqliteFile::openToRead(paths::systemDatabase());
        // m_prepared was moved into m_system, so only the first fill uses it. If listing fails on
        // the read-only file, the file is reopened for writing and listed once more; a second
        // failure reaches the outer catch.
        try {
            m_rows = accountsets::list(m_system.db());
        } catch (const std::exception&) {
            m_system = SqliteFile::open(paths::systemDatabase());
            m_rows = accountsets::list(m_system.db());
        }
    } catch (const std::exception&) { // missing, empty, truncated or not a database at all
        // On failure no file stays open and no rows stay listed; the caller decides how to report
        // it.
        m_system.close();
        m_rows.clear();
        m_open->setEnabled(false);
        m_delete->setEnabled(false);
        return false;
    }
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        auto* number = new QTableWidgetItem(m_rows.at(i).ztbh);
        number->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(i, 0, number);
        m_grid->setItem(i, 1, new QTableWidgetItem(m_rows.at(i).ztmc));
    }
    // Selecting row 0 sets the current row, which the usable test below reads.
    if (!m_rows.isEmpty())
        selectRow(0);
    // A full disk still lets the clerk open a set and look; saving will fail, so the clerk hears it here.
    if (diskspace::full(paths::systemDatabase())) {
        dialogs::beep();
        dialogs::information(this, dberror::causeText(sql::Error::Cause::DiskFull), QStringLiteral("系统提示"));
    }
    // Judged on the current row, which is row 0 after a non-empty fill. An empty list, or one
    // whose first row has no path, disables open and delete and shows the no-set message.
    const bool usable = !currentPath().isEmpty();
    m_open->setEnabled(usable);
    m_delete->setEnabled(usable);
    if (!usable) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("系统现在无可用帐套，请先创建帐套以后再登录系统!"),
                             QStringLiteral("系统提示"));
    }
    return true;
}

void Tform_ztgl::failLoad() {
    dialogs::beep();
    // The data source is repaired only when the data folder exists. The disk-full cause is added
    // to the message when it applies, the main widget is re-enabled and the window closes.
    if (QFileInfo(paths::dataFolder()).isDir()) // the repair never makes a data folder that is not there
        registry::repairDataSource();
    QString text = QStringLiteral("系统无法预知的错误,请重新启动本系统，如有问题请联系Vorda软件开发商！");
    if (diskspace::full(paths::systemDatabase()))
        text += QLatin1Char('\n') + dberror::causeText(sql::Error::Cause::DiskFull);
    dialogs::error(this, text);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    close();
}

void Tform_ztgl::BitBtn1Click() {
    const QString path = currentPath();
    // A row without a path but with a zjmc value is a server set and is refused with a message. A
    // row with neither value returns silently at the next test.
    if (const accountsets::SetRow* row = currentRow(); row && path.isEmpty() && !row->zjmc.isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("此帐套是服务器帐套，请用ZELMAR组装拆卸模块打开！"),
                             QStringLiteral("系统提示"));
        return;
    }
    if (path.isEmpty())
        return;
    try {
        // A set that did not open has no users to log in as: the list stays for another choice.
        if (!Tform_data::current()->ActrefreshExecute(path, this))
            return;
        // The main window's open-set command is switched off, and the login window is started on
        // the set's path before this list closes.
        if (MainWindowApi* main = mainWindow())
            main->setOpenSetEnabled(false);
        auto* login = qobject_cast<Tform_user*>(forms::replace(QStringLiteral("Tform_user")));
        login->startLogin(path);
        close();
    } catch (const std::exception&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("无法预知的严重系统错误!!"), QStringLiteral("严重错误"));
    }
}

void Tform_ztgl::BitBtn2Click() {
    close();
}

void Tform_ztgl::BitBtn3Click() {
    // The new set's window takes this list's place over the window the list belongs to.
    QWidget* owner = widgets::ownerOf(this);
    close();
    // If no Tform_xzzt window is returned, the list simply closes.
    if (QWidget* newSet = forms::window(QStringLiteral("Tform_xzzt"))) {
        widgets::nameOpener(newSet, owner);
        newSet->show();
        newSet->raise();
    }
}

void Tform_ztgl::BitBtn4Click() {
    // Without a current row there is nothing to delete, so no question is asked.
    if (!currentRow())
        return;
    const QString question = QStringLiteral("帐套删除后不可恢复，请确定帐套已经备份。你确定要删除帐套名称为【") +
                             currentName() + QStringLiteral("】的账套吗？");
    if (!dialogs::confirm(this, question, QStringLiteral("确认")))
        return;
    dialogs::beep();
    passwordGroup()->show();
    m_password->setFocus();
}

void Tform_ztgl::BitBtn5Click() {
    const accountsets::SetRow* row = currentRow();
    // Acts only with a current row and a password group that has been made and is visible; Return
    // in the hidden field does nothing.
    if (!row || !m_passwordGroup || !m_passwordGroup->isVisible())
        return;
    try {
        accountsets::Deleted deleted;
        {
            const adminui::Waiting waiting;
            const SqliteFile system = SqliteFile::open(paths::systemDatabase());
            deleted = accountsets::deleteSet(system.db(), *row, m_password->text());
        }
        switch (deleted) {
        // A wrong password keeps the group open with focus on the password and skips the reload
        // below.
        case accountsets::Deleted::WrongPassword:
            dialogs::beep();
            dialogs::error(this, QStringLiteral("帐套口令错误"), QStringLiteral("删除帐套"));
            m_password->setFocus();
            return;
        // RowOnly removed only the list entry; RowAndFile also removed the set's file.
        case accountsets::Deleted::RowOnly:
            dialogs::information(this, QStringLiteral("此选择帐套路径信息已成功删除"), QStringLiteral("删除帐套"));
            break;
        case accountsets::Deleted::RowAndFile:
            dialogs::information(this, QStringLiteral("此帐套已成功删除"), QStringLiteral("删除帐套"));
            break;
        }
    } catch (const std::exception& e) {
        dialogs::information(this, adminui::withReason(QStringLiteral(" 帐套删除错误"), e), QStringLiteral("删除帐套"));
    }
    // After a deletion or an error, the group hides and the list is read again, so a removed set
    // disappears.
    m_passwordGroup->hide();
    loadList();
}

void Tform_ztgl::BitBtn6Click() {
    if (m_passwordGroup)
        m_passwordGroup->hide();
}
