/*
 * Decides what 保存 does from the status text of the owning list, which is looked up by class name
 * on every call. It then runs the dialog's own add or modify callback and reads the list again
 * afterwards. An add leaves the dialog open for the next record; a successful change closes it.
 */
#include "recorddialog.h"

#include "listwindow.h"

#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

MasterRecordDialog::MasterRecordDialog(const QString& listClass, QWidget* parent)
    : widgets::FormWindow(parent), m_listClass(listClass) {}

MasterListWindow* MasterRecordDialog::list() const {
    return qobject_cast<MasterListWindow*>(forms::object(m_listClass));
}

MasterRecordDialog::Saving MasterRecordDialog::saving() const {
    MasterListWindow* l = list();
    // With no list the mode is empty, which falls through to `Nothing`.
    const QString mode = l ? l->status() : QString();
    if (mode == QStringLiteral("添加记录"))
        return Saving::Adding;
    if (mode == QStringLiteral("修改记录"))
        return Saving::Modifying;
    return Saving::Nothing;
}

void MasterRecordDialog::present(QWidget* opener) {
    setOwnedBy(opener);
    show();
    raise();
}

void MasterRecordDialog::added(const QString& text) {
    MasterListWindow* l = list();
    // Only reached from `saveRecord` after `saving()` found a list, so `l` is not null here.
    l->reloadRows();
    dialogs::information(this, text);
    l->setRowToolsEnabled(true);
}

void MasterRecordDialog::saveRecord(const RecordSave& save) {
    const Saving mode = saving();
    if (mode == Saving::Nothing)
        return;
    try {
        if (mode == Saving::Adding) {
            if (!save.add())
                return;
            added(save.addedText);
            if (save.next)
                save.next();
            return;
        }
        if (!save.modify())
            return;
        // `list()` is looked up again because the list is held only by class name.
        list()->reloadRows();
    } catch (const sql::Error& e) {
        // Nothing of the change remains; the input stays for another try.
        platform::Application::reportError(e.text());
        return;
    }
    dialogs::information(this, QStringLiteral("修改成功！"));
    if (save.changed)
        save.changed();
    // Only a successful change gets this far; every add branch returns earlier, so the dialog
    // stays open after an add.
    BitBtn2Click();
}

void MasterRecordDialog::BitBtn2Click() {
    close();
}
