#pragma once
#include "goodsflow.h"
#include "summarywindow.h"

class QLabel;
class QLineEdit;

// 物品流向查询统计: one goods' ledger over a period with the running balance, written back into 物品流向信息表
// for the standard report "rewplx" and the staging of the key "wplx".
class Tform_wplx : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_wplx(QWidget* parent = nullptr);
    const queries::TextGrid& result() const { return m_result; }

public slots:
    void FormShow() override;
    void ToolButton12Click(); // 统计&T
    void ToolButton11Click(); // 退出&X
    void SButtonClick();      // the goods picker
    void N1Click();           // 标准报表
    void N2Click();           // 报表设置

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showResult();
    void reloadLedger();

    queries::TextGrid m_result;
    QLineEdit *m_code, *m_name, *m_unit;
    QLabel* m_inPrice; // Label6
    QCheckBox* m_warehouseBox;
    QComboBox* m_warehouse;
    QDateEdit *m_from, *m_to;
    QTableWidget* m_grid;
    QToolButton* m_run;
};
