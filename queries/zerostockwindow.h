#pragma once
#include "stockcondition.h"
#include "stocklistwindow.h"
#include "stockpanel.h"

// 零库存查询: the stock rows with quantity 0, deleted one at a time or all at once (the whole balance archived in
// help.mdb first).
class Tform_lkccx : public queries::StockListWindow {
    Q_OBJECT
public:
    explicit Tform_lkccx(QWidget* parent = nullptr);

public slots:
    void FormShow() override;
    void ToolButton12Click(); // 查询&F
    void ToolButton13Click(); // 刷新&R
    void ToolButton2Click();  // 删除&D
    void ToolButton3Click();  // 全部删除&C

protected:
    queries::PrintJob printJob() const override;

private:
    void list(const queries::Condition& condition);
    QList<qint64> listedRows();

    queries::panel::GoodsCriteria m_criteria;
};
