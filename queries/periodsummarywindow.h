#pragma once
#include "periodsummary.h"
#include "summarywindow.h"

class QDateEdit;
class QLineEdit;

// 进销存汇总: per goods the opening, in, out and closing of a period, with the header, line and stock queries one
// click away and the grid printed through the print manager.
class Tform_jxchz : public summarywin::SummaryWindow {
    Q_OBJECT
public:
    explicit Tform_jxchz(QWidget* parent = nullptr);

public slots:
    void FormShow() override;
    void ToolButton1Click();  // 汇总&A
    void ToolButton10Click(); // 打印&P
    void SButtonClick();      // the goods picker
    void Edit1KeyPress();     // Enter: a barcode becomes its goods code
    void N3Click();           // 查看入库单详细
    void N4Click();           // 查看出库单详细
    void N7Click();           // 查看库存明细
    void ComboBox6Change();
    void CheckBox3Click();

private:
    void showResult() override;
    void openDocuments(const QString& window);

    QCheckBox *m_codeBox, *m_warehouseBox, *m_onlyBusiness;
    QLineEdit* m_code;
    QComboBox *m_warehouse, *m_columns;
    QDateEdit *m_from, *m_to;
    summarywin::AuditRadios m_audit;
    QTableView* m_grid;
    QToolButton* m_run;
};
