#pragma once
#include "stocklistwindow.h"
#include "stockpanel.h"

// 库存警戒线查询: rebuilds 警戒线信息表 with the stock rows outside their goods' limits and lists it.
class Tform_kcjjx : public queries::StockListWindow {
    Q_OBJECT
public:
    explicit Tform_kcjjx(QWidget* parent = nullptr);

public slots:
    void FormShow() override;
    void ToolButton12Click(); // 查询&F: rebuild and list
    void ToolButton13Click(); // 刷新&R: list the table as it stands

protected:
    queries::PrintJob printJob() const override;

private:
    queries::panel::GoodsCriteria m_criteria;
};
