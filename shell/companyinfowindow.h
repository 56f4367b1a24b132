#pragma once
#include "widgets/formwindow.h"

class QLineEdit;
class QPlainTextEdit;

// The company information of the open set: name, telephone, fax, address and remark, printed on the reports.
class Tform_xtxx : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_xtxx(QWidget* parent = nullptr);

public slots:
    void FormShow() override;
    void BitBtn1Click(); // 保存&S
    void BitBtn2Click(); // 退出&X

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* m_name = nullptr;        // ksmc
    QLineEdit* m_tel = nullptr;         // tel
    QLineEdit* m_fax = nullptr;         // fax
    QLineEdit* m_address = nullptr;     // dz
    QPlainTextEdit* m_remark = nullptr; // bz
};
