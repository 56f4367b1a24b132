/*
 * Shows the stock alert list built by StockAlerts, with each row's quantity beside its lower and
 * upper alert limits, narrowed by code, warehouse and unit. Showing the window from code resets
 * the criteria, fills the combos and runs a query. 查询 rebuilds the alert rows from the criteria
 * and then lists them, while 刷新 only counts and lists what the last rebuild left.
 */
#include "kcjjx.h"
#include "stockalerts.h"
#include "stockpanel.h"

#include "shell/datamodule.h"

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
    addHandler<Tform_kcjjx>("ToolButton11", "退出&X", &Tform_kcjjx::ToolButton11Click);
    buildFrame(QStringLiteral("ADOkcjjx"),
               {column("bm", "货品编码", 64), column("jm", "货品简名", 64), column("dw", "单位", 30),
                column("xh", "型号", 64), column("gg", "规格", 64), column("ckmc", "仓库名称", 64),
                column("sl", "数量", 50, ColumnKind::Quantity), column("jjxx", "警戒下限", 64, ColumnKind::Quantity),
                column("jjsx", "警戒上限", 64, ColumnKind::Quantity),
                column("pjdj", "平均单价", 84, ColumnKind::Quantity), column("je", "金额", 84, ColumnKind::Amount)},
               m_criteria.build(this));
    panel::setFirstPanel(this, QStringLiteral("提示"));
}

// Only a show from code resets the criteria and rebuilds the list. A spontaneous show keeps what
// is on screen.
void Tform_kcjjx::showEvent(QShowEvent* event) {
    StockListWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tform_kcjjx::FormShow() {
    m_criteria.clearTexts();
    // The boxes are unticked as well as the texts cleared, so the opening rebuild applies no code,
    // warehouse or unit criterion.
    for (QCheckBox* b : {m_criteria.codeBox, m_criteria.warehouseBox, m_criteria.unitBox})
        b->setChecked(false);
    try {
        panel::fillWarehousesAndUnits(Tform_data::current()->conn(), m_criteria.warehouse, m_criteria.unit);
    } catch (const std::exception& e) {
        reportFailure(e);
        // When the combos cannot be filled, no rebuild or list runs.
        return;
    }
    // The window opens on the full alert list, built anew.
    ToolButton12Click();
}

void Tform_kcjjx::ToolButton12Click() {
    AlertCriteria c;
    c.code = panel::criterion(m_criteria.codeBox, m_criteria.code);
    c.warehouse = panel::criterion(m_criteria.warehouseBox, m_criteria.warehouse);
    c.unit = panel::criterion(m_criteria.unitBox, m_criteria.unit);
    try {
        // The rebuild must succeed before the list is refreshed. On failure the grid keeps its
        // previous rows.
        StockAlerts::rebuild(Tform_data::current()->conn(), c);
    } catch (const std::exception& e) {
        reportFailure(e);
        return;
    }
    ToolButton13Click();
}

void Tform_kcjjx::ToolButton13Click() {
    try {
        // The status is set from the count before the list runs, and both read the rows left by
        // the latest rebuild. The list statement binds no values.
        setStatus(StockAlerts::status(StockAlerts::count(Tform_data::current()->conn())));
        runList({StockAlerts::listStatement(), {}});
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void Tform_kcjjx::PopupMenurkcxPopup() {
    stampOperator();
}

void Tform_kcjjx::N1Click() {
    PrintJob job;
    job.report = QStringLiteral("rekcjjx");
    printRows(true, job);
}

void Tform_kcjjx::N2Click() {
    PrintJob job;
    job.stagingKey = QStringLiteral("kcjjx");
    job.stagingAction = QStringLiteral("ActkcjjxExecute");
    printRows(false, job);
}

void Tform_kcjjx::ToolButton11Click() {
    close();
}
