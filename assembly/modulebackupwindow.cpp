/*
 * Drives the backup form. On show it fills the default folder and today's date. The browse button
 * hands the folder label to the Tform_wjlj chooser, and the backup button runs ModuleBackup::check
 * and then ModuleBackup::backup with progress reporting.
 */
#include "modulebackupwindow.h"

#include "datamodule.h"
#include "modulebackup.h"
#include "modulefolderdialog.h"
#include "modulewidgets.h"

#include "common/dates.h"
#include "platform/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace zelmar {
namespace {

Tform_data& dm() {
    return Tform_data::instance();
}

} // namespace

Tform_sjbf::Tform_sjbf(QWidget* parent) : BackupFileWindow(parent) {
    setObjectName(QStringLiteral("Tform_sjbf"));
    resize(600, 200);
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("Edit3"));
    m_date->setReadOnly(true);
    addActions(QStringLiteral("保存路径："), {{QStringLiteral("备份日期："), m_date}}, QStringLiteral("备份&A"));
    m_path->setToolTip(QStringLiteral("保存路径"));
}

void Tform_sjbf::FormShow() {
    m_name->clear();
    m_path->setText(ModuleBackup::defaultFolder());
    m_date->setText(dates::shortDate(dates::Clock::today()));
    m_progress->hide();
}

// The chooser window may not exist, in which case the click does nothing.
void Tform_sjbf::SpeedButton1Click() {
    if (auto* chooser = forms::get<Tform_wjlj>())
        chooser->openFor(this, m_path);
}

// A refusal is shown by its kind, and any refusal naming a focus puts focus on the name box. Every
// std::exception from backup hides the progress bar and gets the one failure message. BusyCursor
// lives only inside the try, so it ends before any dialog appears.
void Tform_sjbf::BitBtn1Click() {
    const QString title = QStringLiteral("备份数据");
    if (const auto refusal = ModuleBackup::check(m_path->text(), m_name->text())) {
        if (refusal->beep)
            dialogs::beep();
        if (refusal->kind == Message::Plain)
            plainBox(this, refusal->text);
        else
            dialogs::information(this, refusal->text, title);
        if (!refusal->focus.isEmpty())
            m_name->setFocus();
        return;
    }
    try {
        BusyCursor busy(m_ok);
        m_progress->show();
        ModuleBackup(dm().sc()).backup(m_path->text(), m_name->text(), progress());
    } catch (const std::exception&) {
        m_progress->hide();
        dialogs::beep();
        dialogs::information(this, QStringLiteral("备份数据失败,请重新备份！）"), title);
        return;
    }
    dialogs::information(this, QStringLiteral("备份数据成功"), title);
    m_name->clear();
    m_name->setFocus();
    m_progress->hide();
}

} // namespace zelmar
