/*
 * The zero-stock query window is built on StockListWindow over ADOkccx, the dataset the stock
 * window also uses. FormShow clears the criteria, refills the warehouse and unit lists and lists
 * every zero row. 查询 narrows the list by the goods filter. Deletions go through ZeroStock and then
 * rerun the dataset. Printing reuses the stock list's staging with an empty total.
 */
#include "zerostockwindow.h"
#include "stockpanel.h"
#include "stockrecordswindow.h"
#include "zerostock.h"

#include "shell/datamodule.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/paths.h"
#include "common/sql.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>
#include <QSqlRecord>

using namespace queries;

Tform_lkccx::Tform_lkccx(QWidget* parent) : StockListWindow(parent) {
    setObjectName(QStringLiteral("form_lkccx"));
    resize(760, 520);
    addHandler<Tform_lkccx>("ToolButton12", "查询&F", &Tform_lkccx::ToolButton12Click);
    addHandler<Tform_lkccx>("ToolButton13", "刷新&R", &Tform_lkccx::ToolButton13Click);
    addHandler<Tform_lkccx>("ToolButton2", "删除&D", &Tform_lkccx::ToolButton2Click);
    addHandler<Tform_lkccx>("ToolButton3", "全部删除&C", &Tform_lkccx::ToolButton3Click);
    addNavigationTools();
    addPrintTool(QStringLiteral("PopupMenurkcx"));
    addHandler<QueryWindow>("ToolButton11", "退出&X", &QueryWindow::ToolButton11Click);
    // The stock query's dataset: the zero-stock list and the stock list share it.
    buildFrame(QStringLiteral("ADOkccx"),
               {column("bm", "货品编码", 70), column("jm", "货品简名", 70), column("dw", "单位", 35),
                column("xh", "型号", 64), column("gg", "规格", 64), column("ckmc", "仓库名称", 64),
                column("sl", "数量", 60, ColumnKind::Quantity), column("pjdj", "平均单价", 100, ColumnKind::Quantity)},
               m_criteria.build(this, false));
}

void Tform_lkccx::FormShow() {
    m_criteria.clearTexts();
    try {
        // A failure here is reported, but the listing below still runs.
        panel::fillWarehousesAndUnits(Tform_data::current()->conn(), m_criteria.warehouse, m_criteria.unit);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
    ToolButton13Click();
}

void Tform_lkccx::list(const Condition& w) {
    try {
        // The stock window's total belongs to its own list: a zero-stock print carries none.
        if (auto* stock = forms::get<Tform_kccx>())
            stock->setValueTotal(QString());
        // runList's count is the number of rows listed, shown as "n条记录。".
        setStatus(ZeroStock::status(runList(ZeroStock::list(w)).count));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void Tform_lkccx::ToolButton12Click() {
    const GoodsFilter c = m_criteria.filter();
    list(ZeroStock::condition(c));
}

void Tform_lkccx::ToolButton13Click() {
    // An empty condition lists every row with sl=0.
    list({});
}

// Every remaining row is fetched first so the delete covers the whole list and not just the rows
// loaded so far. Without a dataset the list is empty.
QList<qint64> Tform_lkccx::listedRows() {
    QList<qint64> out;
    sql::ListModel* rows = dataset();
    if (!rows)
        return out;
    while (rows->canFetchMore())
        rows->fetchMore();
    for (int r = 0; r < rows->rowCount(); ++r)
        out << rows->record(r).value(QStringLiteral("seq")).toLongLong();
    return out;
}

void Tform_lkccx::ToolButton2Click() {
    if (rowCount() == 0)
        return;
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("你确定要删除此条零库存记录？")))
        return;
    // The row is remembered before the rerun. Deleting the last of five rows (4) then selects
    // min(4, 3)=3.
    const qint64 seq = currentRecord().value(QStringLiteral("seq")).toLongLong();
    const int row = currentRow();
    try {
        // Deletes only if the row still has quantity 0.
        ZeroStock::deleteListed(Tform_data::current()->conn(), {seq});
        Tform_data::current()->rerun(datasetName());
    } catch (const std::exception& e) {
        reportFailure(e);
    }
    setCurrentRow(std::min(row, rowCount() - 1));
}

void Tform_lkccx::ToolButton3Click() {
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("你确定要删除所有零库存记录？")))
        return;
    const QSqlDatabase db = Tform_data::current()->conn();
    // The archive is a courtesy copy: its failure is not reported and the delete goes on.
    ZeroStock::archive(db, paths::helpDatabase(), dates::Clock::now());
    try {
        // Only the listed rows go, so a 查询 filter limits what 全部删除 removes.
        ZeroStock::deleteListed(db, listedRows());
        Tform_data::current()->rerun(datasetName());
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

PrintJob Tform_lkccx::printJob() const {
    // The stock list's staging; the zero-stock queries emptied its total.
    PrintJob job;
    job.report = QStringLiteral("rekccx");
    job.stagingKey = QStringLiteral("kccx");
    job.stagingAction = QStringLiteral("ActkccxExecute");
    // One empty total, matching the emptied total of the stock window.
    job.totals = {QString()};
    return job;
}
