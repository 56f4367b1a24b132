#pragma once
#include "goodsflow.h"
#include "summarywindow.h"

class QDateEdit;
class QLabel;
class QLineEdit;

// 物品流向查询统计: one goods' ledger over a period with the running balance, written back into 物品流向信息表
// for the standard report "rewplx" and the staging of the key "wplx".
class Tform_wplx : public summarywin::SummaryWindow {
    Q_OBJECT
public:
    explicit Tform_wplx(QWidget* parent = nullptr);

public slots:
    void FormShow() override;
    void ToolButton12Click(); // 统计&T
    void SButtonClick();      // the goods picker
    void N1Click();           // 标准报表
    void N2Click();           // 报表设置

private:
    void showResult() override;
    void reloadLedger();

    QLineEdit *m_code, *m_name, *m_unit;
    QLabel* m_inPrice; // Label6
    QCheckBox* m_warehouseBox;
    QComboBox* m_warehouse;
    QDateEdit *m_from, *m_to;
    QTableView* m_grid;
    QToolButton* m_run;
};
