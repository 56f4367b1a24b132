#pragma once
#include "widgets/formwindow.h"

class QLineEdit;

// The change-password window: the operator's own password, after the old one.
class Tform_yhkl : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_yhkl(QWidget* parent = nullptr);

public slots:
    void BitBtn1Click(); // 确定&A
    void BitBtn2Click(); // 取消&C

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_check;
};
