/*
 * The data restore window. FormShow fills the name and path from the latest backup record that
 * ModuleBackup reads. SpeedButton1 lets the operator pick a .scBF file instead, through a
 * replaceable chooser when one is set. 恢复 asks for confirmation, closes the sc model connection
 * and restores from the path while showing progress. On any std::exception it reopens the
 * connection and reports the reason; on success it tells the operator to restart and ends the
 * module.
 */
#include "modulerestorewindow.h"

#include "datamodule.h"
#include "modulebackup.h"
#include "modulewidgets.h"

#include "common/sql.h"
#include "platform/dialogs.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace zelmar {
namespace {

Tform_data& dm() {
    return Tform_data::instance();
}

std::function<QString(QWidget*)>& fileChooser() {
    // This is one static chooser shared by every restore window; while it is empty, SpeedButton1
    // falls back to QFileDialog, and setFileChooser replaces it.
    static std::function<QString(QWidget*)> chooser;
    return chooser;
}

} // namespace

Tform_sjhf::Tform_sjhf(QWidget* parent) : BackupFileWindow(parent) {
    setObjectName(QStringLiteral("Tform_sjhf"));
    resize(600, 180);
    addActions(QStringLiteral("备份文件："), {}, QStringLiteral("恢复&A"));
}

void Tform_sjhf::setFileChooser(std::function<QString(QWidget*)> chooser) {
    fileChooser() = std::move(chooser);
}

void Tform_sjhf::FormShow() {
    m_progress->hide();
    try {
        const auto latest = ModuleBackup(dm().sc()).latest();
        // With no backup record, both fields are cleared and 恢复 will ask for a path.
        m_name->setText(latest ? latest->bfmc : QString());
        m_path->setText(latest ? latest->bflj : QString());
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("系统无法预知的错误！！"));
    }
}

void Tform_sjhf::SpeedButton1Click() {
    const QString chosen = fileChooser()
                               ? fileChooser()(this)
                               : QFileDialog::getOpenFileName(this, windowTitle(), ModuleBackup::defaultFolder(),
                                                              QStringLiteral("(*.scBF *.SCBF *.scbf *.ScBF)"), nullptr,
                                                              QFileDialog::DontUseNativeDialog);
    // An empty result, as from a cancelled dialog, keeps the path already shown.
    if (chosen.isEmpty())
        return;
    m_path->setText(chosen);
    // A picked file has no record name, so its full path stands as the name too.
    m_name->setText(chosen);
}

void Tform_sjhf::BitBtn1Click() {
    const QString title = QStringLiteral("恢复数据");
    if (m_path->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择备份集保存的路径"), title);
        return;
    }
    if (!dialogs::confirm(this,
                          QStringLiteral("你确定要恢复备份集为【") + m_path->text() + QStringLiteral("】的备份吗？")))
        return;
    Tform_data& data = dm();
    try {
        BusyCursor busy(m_ok);
        m_progress->show();
        // The module ends after a restore; its own connection has nothing more to read.
        data.closeScModel();
        ModuleBackup::restore(m_path->text(), progress());
    } catch (const std::exception& e) {
        m_progress->hide();
        // A failure to reopen is swallowed so the restore failure message below still shows.
        try {
            data.openScModel();
        } catch (const sql::Error&) {
        }
        // When the reason is empty, the message has no second line.
        const QString why = filecopy::reason(e);
        dialogs::beep();
        dialogs::information(
            this, QStringLiteral("恢复数据失败,请重新恢复！）") + (why.isEmpty() ? QString() : '\n' + why), title);
        return;
    }
    dialogs::information(this, QStringLiteral("恢复数据成功，现在系统将退出,请重新启动您的系统！"), title);
    close();
    // A successful restore ends the module through closeChooser, as the message tells the
    // operator.
    closeChooser();
}

} // namespace zelmar
