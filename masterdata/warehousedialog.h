#pragma once
#include "warehouseservice.h"

#include "recorddialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The warehouse dialog: adds warehouses one after another (it stays open) or changes the list's current one. The
// list's status text tells which.
class Tform_bcck : public MasterRecordDialog {
    Q_OBJECT
public:
    explicit Tform_bcck(QWidget* parent = nullptr);

    // Shown empty for a new warehouse; the list is given back when the dialog closes.
    void openForAdd(QWidget* list);
    // Shown with the warehouse's fields; its name is kept as the old name of a rename.
    void openForModify(QWidget* list, const WarehouseFields& fields);

    WarehouseFields fields() const;
    void setFields(const WarehouseFields& fields);
    QString oldName() const;

public slots:
    void BitBtn1Click(); // 保存
    void Actckclear();

private:
    QLineEdit* m_edit1;
    QLineEdit* m_edit2;
    QPlainTextEdit* m_memo1;
    QPlainTextEdit* m_memo2;
    QLabel* m_label5;
};
