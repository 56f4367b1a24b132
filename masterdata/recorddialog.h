#pragma once
#include "widgets/formwindow.h"

#include <functional>

class MasterListWindow;

// Base of the record dialogs the master lists open (partners, employees, warehouses). The list is reached by its
// class name, so that a dialog knows no more of it than the common list: its status text tells 保存 whether it adds
// or changes a record, and a saved record reads the list again.
class MasterRecordDialog : public widgets::FormWindow {
    Q_OBJECT
public:
    MasterRecordDialog(const QString& listClass, QWidget* parent = nullptr);

public slots:
    void BitBtn2Click(); // 退出

protected:
    enum class Saving { Nothing, Adding, Modifying };
    // By the list's status: "添加记录" adds, "修改记录" changes; nothing else (or no list) saves.
    Saving saving() const;
    // The list of this dialog; nullptr when there is none.
    MasterListWindow* list() const;
    // Shown over the other windows, as a window of `opener`.
    void present(QWidget* opener);
    // After an add: the list read again, `text` said, the list's row tools on.
    void added(const QString& text);

    // How a dialog writes its record. `add` and `modify` write it and answer false when the service refused it
    // (the dialog has said why); after an add the list is read again, `addedText` said and `next` readies the
    // dialog for the next record; after a change the list is read again, "修改成功！" said, `changed` run and the
    // dialog closed. A database failure is reported and the input stays for another try.
    struct RecordSave {
        std::function<bool()> add;
        std::function<bool()> modify;
        QString addedText;
        std::function<void()> next;
        std::function<void()> changed;
    };
    // 保存 by the list's status (nothing when the list neither adds nor changes).
    void saveRecord(const RecordSave& save);

private:
    QString m_listClass;
};
