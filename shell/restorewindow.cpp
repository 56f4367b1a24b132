/*
 * Restores account sets from the backup register kept in the system database. Each programmatic
 * showing opens that database into m_system and loads its rows into m_rows and the grid, matched
 * row for row by index; closing the window closes the database. 恢复 first checks that the selected
 * backup file still exists, then restores by the ticked mode: as a new set, over its source under
 * the backup's own name, or under a typed name. 校验 drops rows whose files are gone, and the grid's
 * context menu deletes one backup. Every change reloads the list.
 */
#include "restorewindow.h"

#include "adminui.h"
#include "datamodule.h"
#include "loginstate.h"
#include "messages.h"

#include "common/paths.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString title = QStringLiteral("恢复数据");
const QString confirmTitle = QStringLiteral("确认");

// Every message of this window carries the 恢复数据 title.
void say(QWidget* parent, const QString& text) {
    adminui::say(parent, text, title);
}

QString openSetFile() {
    Tform_data* data = Tform_data::current();
    return data && data->isConnected() ? data->filePath() : QString();
}
} // namespace

TForm_sjhf::TForm_sjhf(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Form_sjhf"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(600, 420);

    auto* listGroup = new QGroupBox(QStringLiteral("备份列表"), this);
    listGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_grid = new QTableWidget(0, 4, listGroup);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("备份名称"), QStringLiteral("备份路径"),
                                       QStringLiteral("还原路径"), QStringLiteral("备份日期")});
    m_grid->setColumnWidth(1, 160);
    m_grid->setColumnWidth(2, 160);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // ActionsContextMenu makes the grid's own actions its right-click menu, so the single delete
    // action shows there with no menu code.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* deleteRow = new QAction(QStringLiteral("删除此条备份记录"), m_grid);
    deleteRow->setObjectName(QStringLiteral("N1"));
    m_grid->addAction(deleteRow);
    auto* listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(m_grid);

    auto* lower = new QGroupBox(this);
    lower->setObjectName(QStringLiteral("GroupBox2"));
    auto* state = new QLabel(QStringLiteral("恢复状态....."), lower);
    state->setObjectName(QStringLiteral("Label1"));
    m_progress = new QProgressBar(lower);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // Hidden at start, and hidden again after each restore ends.
    m_progress->hide();
    const QStringList modeCaptions{QStringLiteral("还原数据并作为新的帐套"), QStringLiteral("还原数据并取代原有帐套"),
                                   QStringLiteral("还原数据并更改原有帐套名称")};
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(modeCaptions.at(i), lower);
        m_modes[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // Exclusive radio buttons emit toggled both for the one losing the check and the one
        // gaining it. Reacting only to on runs modeChanged once per switch.
        connect(m_modes[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                modeChanged();
        });
    }
    m_nameLabel = new QLabel(QStringLiteral("新名称："), lower);
    m_nameLabel->setObjectName(QStringLiteral("Label2"));
    m_newName = new QLineEdit(lower);
    m_newName->setObjectName(QStringLiteral("Edit1"));
    m_check = new QPushButton(QStringLiteral("校验"), lower);
    m_check->setObjectName(QStringLiteral("SpeedButton1"));
    m_check->setToolTip(QStringLiteral("校验备份记录"));
    m_restore = new QPushButton(QStringLiteral("恢复&A"), lower);
    m_restore->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消&C"), lower);
    cancel->setObjectName(QStringLiteral("BitBtn2"));

    auto* lowerLayout = new QVBoxLayout(lower);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(state);
    progressRow->addWidget(m_progress, 1);
    lowerLayout->addLayout(progressRow);
    for (QRadioButton* r : m_modes)
        lowerLayout->addWidget(r);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_nameLabel);
    nameRow->addWidget(m_newName, 1);
    lowerLayout->addLayout(nameRow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addWidget(cancel);
    lowerLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listGroup, 1);
    layout->addWidget(lower);

    connect(deleteRow, &QAction::triggered, this, &TForm_sjhf::N1Click);
    connect(m_check, &QPushButton::clicked, this, &TForm_sjhf::SpeedButton1Click);
    connect(m_restore, &QPushButton::clicked, this, &TForm_sjhf::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TForm_sjhf::BitBtn2Click);
    // Mode 1 is the starting choice, so the name field starts disabled.
    m_modes[0]->setChecked(true);
    modeChanged();
}

int TForm_sjhf::restoreMode() const {
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->isChecked())
            return i + 1;
    // Fallback when no button is checked, which keeps the result within 1 to 3.
    return 1;
}

void TForm_sjhf::setRestoreMode(int mode) {
    // Out-of-range modes are clamped: 0 selects button 1 and 7 selects button 3.
    m_modes[std::clamp(mode, 1, 3) - 1]->setChecked(true);
}

void TForm_sjhf::modeChanged() {
    const bool named = restoreMode() == 3;
    m_nameLabel->setEnabled(named);
    m_newName->setEnabled(named);
    // Only the rename mode uses the typed name, so only then is the field enabled and focused.
    if (named)
        m_newName->setFocus();
}

void TForm_sjhf::selectRow(int row) {
    m_grid->selectRow(row);
    // Setting the current cell as well makes currentRow() follow the selection.
    m_grid->setCurrentCell(row, 0);
}

const backup::BackupRow* TForm_sjhf::currentRow() const {
    const int r = m_grid->currentRow();
    // Points into m_rows, which loadList replaces, so callers copy the row before any step that
    // may reload.
    return r >= 0 && r < m_rows.size() ? &m_rows.at(r) : nullptr;
}

void TForm_sjhf::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, keep the list and the typed name as
    // they were.
    if (event->spontaneous())
        return;
    setWindowTitle(platform::Application::title() + QStringLiteral("【数据恢复】"));
    try {
        m_system = SqliteFile::open(paths::systemDatabase());
        loadList();
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, msg::unexpected());
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
    }
    // The new name starts empty on each programmatic showing, while the chosen mode is kept.
    m_newName->clear();
}

void TForm_sjhf::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    // The system database is open only while the window is shown.
    m_system.close();
}

void TForm_sjhf::loadList() {
    m_rows = backup::list(m_system.db());
    // Grid rows match m_rows by index, which currentRow relies on.
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const backup::BackupRow& b = m_rows.at(i);
        const QStringList cells{b.bfmc, b.bclj, b.hylj, b.bfrq};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // The name and date columns are centred; the two path columns keep the default
            // alignment.
            if (c == 0 || c == 3)
                item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(i, c, item);
        }
    }
    // Selecting the first row gives 恢复 and delete a row to act on. An empty register leaves no
    // current row, and both then return at once.
    if (!m_rows.isEmpty())
        selectRow(0);
}

void TForm_sjhf::BitBtn1Click() {
    const backup::BackupRow* current = currentRow();
    if (!current)
        return;
    // The row is copied because the missing-file branch reloads the list, which would leave the
    // pointer dangling.
    const backup::BackupRow row = *current;
    if (!dialogs::confirm(this, QStringLiteral("你确定要恢复此备份数据？"), confirmTitle))
        return;
    try {
        // A missing backup file blocks every mode. Offering to drop its register row is the only
        // action, and declining leaves the row in place.
        if (!QFileInfo(row.bclj).isFile()) {
            if (dialogs::confirm(this, QStringLiteral("此备份路径下的备份数据已不存在，是否删除此备份记录？"),
                                 confirmTitle)) {
                backup::removeRow(m_system.db(), row);
                loadList();
            }
            return;
        }
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    switch (restoreMode()) {
    case 1:
        restoreAsNewSet(row);
        break;
    case 2:
        // Mode 2 restores under the backup's own name, bfmc.
        restoreOver(row, row.bfmc);
        break;
    default:
        // Mode 3 needs a typed name; an empty one stops here with focus on the field.
        if (m_newName->text().isEmpty()) {
            say(this, QStringLiteral("录入新的帐套名称"));
            m_newName->setFocus();
            return;
        }
        restoreOver(row, m_newName->text());
        break;
    }
}

void TForm_sjhf::restoreAsNewSet(const backup::BackupRow& row) {
    try {
        backup::Restored result;
        {
            // The wait indicator lives only inside this block, so it is gone before any message
            // box appears.
            const adminui::Waiting waiting;
            result = backup::restoreAsNewSet(m_system.db(), row);
        }
        // AlreadyListed ends with a message; every other result goes on to the success message.
        if (result == backup::Restored::AlreadyListed) {
            say(this, QStringLiteral("此路径下已经存在此数据，请选择其它恢复方式"));
            return;
        }
    } catch (const std::exception& e) {
        say(this, adminui::withReason(QStringLiteral("恢复数据失败"), e));
        return;
    }
    dialogs::information(this, QStringLiteral("恢复数据成功"), title);
    m_progress->hide();
}

void TForm_sjhf::restoreOver(const backup::BackupRow& row, const QString& name) {
    try {
        backup::Restored result;
        {
            const adminui::Waiting waiting;
            // Gets the open set's file, which is empty when nothing is connected, and a progress
            // callback on m_progress.
            result = backup::restoreOver(m_system.db(), row, name, openSetFile(), adminui::progressOn(m_progress));
        }
        switch (result) {
        case backup::Restored::NoRestorePath:
            say(this, QStringLiteral("此备份集没有恢复路径，无法恢复"));
            return;
        case backup::Restored::OverOpenSet:
            say(this, QStringLiteral("此备份的恢复路径是当前打开的帐套，请先打开其它帐套后再恢复！"));
            return;
        // RowMissing asks before relisting. Declining returns with no success message. Accepting
        // writes the row back under the chosen name and falls through to the success message.
        case backup::Restored::RowMissing:
            dialogs::beep();
            if (!dialogs::confirm(this, QStringLiteral("此路径信息已经不存,你要重新写入此路径信息吗？"), confirmTitle))
                return;
            {
                const adminui::Waiting waiting;
                backup::relist(m_system.db(), row, name);
            }
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        // The bar is hidden on failure too, not only after success.
        m_progress->hide();
        say(this, adminui::withReason(QStringLiteral("恢复数据失败"), e));
        return;
    }
    dialogs::information(this, QStringLiteral("恢复数据成功"), title);
    m_progress->hide();
}

void TForm_sjhf::BitBtn2Click() {
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    close();
}

void TForm_sjhf::SpeedButton1Click() {
    // The first row is selected before checking, and loadList selects it again afterwards if any
    // rows remain.
    if (!m_rows.isEmpty())
        selectRow(0);
    try {
        // The busy cursor on the button lasts until the try block ends, which is before either
        // message box.
        adminui::BusyCursor busy(m_check);
        backup::removeMissing(m_system.db());
        loadList();
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("备份数据校验出错"));
        return;
    }
    dialogs::beep();
    dialogs::information(this, QStringLiteral("备份数据校验完毕"));
}

void TForm_sjhf::N1Click() {
    const backup::BackupRow* current = currentRow();
    if (!current)
        return;
    // Copied before the confirm and the reload, for the same reason as in BitBtn1Click.
    const backup::BackupRow row = *current;
    if (!dialogs::confirm(this,
                          QStringLiteral("备份记录删除后不可恢复，请确定是否要删除备份名称为【") + row.bfmc +
                              QStringLiteral("】的备份记录吗？"),
                          confirmTitle))
        return;
    try {
        {
            const adminui::Waiting waiting;
            // Passes the open set's file; the wait indicator ends before the list reloads.
            backup::deleteBackup(m_system.db(), row, openSetFile());
        }
        loadList();
    } catch (const std::exception& e) {
        // Any failure of the delete or the reload is reported with filecopy's reason text, and no
        // success box follows.
        platform::Application::reportError(filecopy::reason(e));
        return;
    }
    dialogs::information(this, QStringLiteral("此备份记录已成功删除"));
}
