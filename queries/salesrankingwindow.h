#pragma once
#include "salesranking.h"
#include "summarywindow.h"

class QDateEdit;
class QLineEdit;
class QRadioButton;

// 商品/客户/业务员出库排行榜: the goods-out business of a period ranked by goods, customer or salesman (the caption
// chooses), with the profit at today's cost and each row's shares; printed through the print manager.
class Tform_hpbxb : public summarywin::SummaryWindow {
    Q_OBJECT
public:
    explicit Tform_hpbxb(QWidget* parent = nullptr);

    queries::SalesRanking::Mode rankingMode() const;

public slots:
    void FormShow() override;
    void ToolButton1Click();  // 汇总&A
    void ToolButton10Click(); // 打印&P
    void SButtonClick();      // the goods picker
    void SpeedButton6Click(); // 查看此段时间出库详情
    void N1Click();           // the grid's 查看出库明细
    void StringGrid1SelectCell(int row, int column);

private:
    queries::SalesRanking::Criteria criteria() const;
    void showResult() override;

    QCheckBox *m_numberBox, *m_customerBox, *m_handlerBox, *m_warehouseBox, *m_codeBox;
    QLineEdit *m_number, *m_code;
    QComboBox *m_customer, *m_handler, *m_warehouse, *m_sort, *m_top;
    QDateEdit *m_from, *m_to;
    QRadioButton *m_ascending, *m_descending;
    summarywin::AuditRadios m_audit;
    summarywin::ColumnColours* m_colours;
    QTableView* m_grid;
    QToolButton* m_run;
};
