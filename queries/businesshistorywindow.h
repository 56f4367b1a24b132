#pragma once
#include "businesshistory.h"
#include "summarywindow.h"

class QDateEdit;
class QLabel;

// 经营历程: a period's goods-in, goods-out, transfer and loss documents by date with their totals; a double-click
// shows a document in its entry window's view mode.
class Tform_jylc : public summarywin::SummaryWindow {
    Q_OBJECT
public:
    explicit Tform_jylc(QWidget* parent = nullptr);

public slots:
    void FormShow() override;
    void ToolButton1Click();  // 汇总&F
    void ToolButton10Click(); // 打印&P
    void StringGrid1DblClick();
    void N3Click(); // 查看单据详细
    void ComboBox6Change();

private:
    void showResult() override;

    QCheckBox *m_typeBox, *m_partnerBox;
    QComboBox *m_type, *m_partner, *m_columns;
    QDateEdit *m_from, *m_to;
    summarywin::AuditRadios m_audit;
    QTableView* m_grid;
    QLabel* m_total; // Label4
    QToolButton* m_run;
};
