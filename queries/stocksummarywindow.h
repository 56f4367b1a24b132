#pragma once
#include "stocksummary.h"
#include "summarywindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;

// 库存汇总: the stock balance summed per goods or per warehouse (the caption chooses), printed through the print
// manager, with the stock rows behind it one click away in the stock window.
class Tform_kchz : public summarywin::SummaryWindow {
    Q_OBJECT
public:
    explicit Tform_kchz(QWidget* parent = nullptr);

    queries::StockSummary::Mode summaryMode() const;

public slots:
    void FormShow() override;
    void ToolButton1Click();  // 汇总&A
    void ToolButton10Click(); // 打印&P
    void SButtonClick();      // the goods picker
    void SpeedButton6Click(); // 查看库存明细
    void N1Click();           // the grid's 查看库存明细

private:
    void showResult() override;

    QCheckBox* m_warehouseBox;
    QComboBox* m_warehouse;
    QCheckBox* m_codeBox;
    QLineEdit* m_code;
    QTableView* m_grid;
};
