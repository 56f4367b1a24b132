#pragma once
#include "shell/kwindow.h"

class MasterListWindow;

// Base of the record dialogs the master lists open (partners, employees, warehouses). The list is reached by its
// class name, so that a dialog knows no more of it than the common list: its status text tells 保存 whether it adds
// or changes a record, and a saved record reads the list again.
class MasterRecordDialog : public KWindow {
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
    // Shown over the other windows.
    void present();
    // After an add: the list read again, `text` said, the list's row tools on.
    void added(const QString& text);

private:
    QString m_listClass;
};
