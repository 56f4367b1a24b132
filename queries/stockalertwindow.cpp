/*
 * Implements the 库存警戒线查询 window. The constructor lays out the tools, the grid columns and the
 * goods criteria row. Each show clears and unticks the criteria, refills the warehouse and unit
 * lists, and rebuilds. 查询 rebuilds the work table from the criteria and then lists it, while 刷新
 * only lists it again. Printing uses the job naming the report and its staging key.
 */
#include "stockalertwindow.h"
#include "stockalerts.h"
#include "stockpanel.h"

#include "shell/datamodule.h"

#include "common/sql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>

using namespace queries;

Tform_kcjjx::Tform_kcjjx(QWidget* parent) : StockListWindow(parent) {
    setObjectName(QStringLiteral("form_kcjjx"));
    resize(860, 520);
    addHandler<Tform_kcjjx>("ToolButton12", "查询&F", &Tform_kcjjx::ToolButton12Click);
    addHandler<Tform_kcjjx>("ToolButton13", "刷新&R", &Tform_kcjjx::ToolButton13Click);
    addNavigationTools();
    addPrintTool(QStringLiteral("PopupMenurkcx"));
    addHandler<QueryWindow>("ToolButton11", "退出&X", &QueryWindow::ToolButton11Click);
    buildFrame(QStringLiteral("ADOkcjjx"),
               {column("bm", "货品编码", 64), column("jm", "货品简名", 64), column("dw", "单位", 30),
                column("xh", "型号", 64), column("gg", "规格", 64), column("ckmc", "仓库名称", 64),
                column("sl", "数量", 50, ColumnKind::Quantity), column("jjxx", "警戒下限", 64, ColumnKind::Quantity),
                column("jjsx", "警戒上限", 64, ColumnKind::Quantity),
                column("pjdj", "平均单价", 84, ColumnKind::Quantity), column("je", "金额", 84, ColumnKind::Amount)},
               m_criteria.build(this, false));
    panel::setFirstPanel(this, QStringLiteral("提示"));
}

void Tform_kcjjx::FormShow() {
    m_criteria.clearTexts();
    // Unticking on every show makes the first rebuild cover every stock row, whatever the last
    // visit chose.
    for (QCheckBox* b : {m_criteria.codeBox, m_criteria.warehouseBox, m_criteria.unitBox})
        b->setChecked(false);
    try {
        // If the lists cannot be filled, FormShow stops before the rebuild, so the grid keeps what
        // it held.
        panel::fillWarehousesAndUnits(Tform_data::current()->conn(), m_criteria.warehouse, m_criteria.unit);
    } catch (const std::exception& e) {
        reportFailure(e);
        return;
    }
    // The window opens on the full alert list, built anew.
    ToolButton12Click();
}

void Tform_kcjjx::ToolButton12Click() {
    const GoodsFilter c = m_criteria.filter();
    try {
        // A failed rebuild returns before listing. Because rebuild runs in one transaction, the
        // table still holds the previous result.
        StockAlerts::rebuild(Tform_data::current()->conn(), c);
    } catch (const std::exception& e) {
        reportFailure(e);
        return;
    }
    ToolButton13Click();
}

void Tform_kcjjx::ToolButton13Click() {
    try {
        // runList lists the work table, and its row count feeds the status text. For example, 3
        // rows give "3条记录。".
        setStatus(StockAlerts::status(runList(StockAlerts::list()).count));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

// The report rekcjjx prints from the staging key kcjjx, filled by the action ActkcjjxExecute.
PrintJob Tform_kcjjx::printJob() const {
    PrintJob job;
    job.report = QStringLiteral("rekcjjx");
    job.stagingKey = QStringLiteral("kcjjx");
    job.stagingAction = QStringLiteral("ActkcjjxExecute");
    return job;
}
