#pragma once
#include "widgets/formwindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The maintenance window: purges stock documents by kind and period, or one document by its number.
class Tform_sjkwh : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_sjkwh(QWidget* parent = nullptr);

public slots:
    void BitBtn1Click(); // 下一步 / 清理
    void BitBtn2Click(); // 退出&X of either page
    void BitBtn3Click(); // 开始清除&D

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTabWidget* m_pages;
    QGroupBox* m_hint;
    QGroupBox* m_choice;
    QList<QCheckBox*> m_kinds;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QPushButton* m_batch;
    QComboBox* m_kind;
    QLineEdit* m_number;
};
