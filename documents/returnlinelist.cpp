/*
 * A read-only list window of every line of one return kind, narrowed by a search through the
 * shared find dialog. The constructor lays out a toolbar, a grid bound to a DatasetColumns model,
 * a hidden total field and a status panel, and it registers the search under the kind's find
 * caption. Each non-spontaneous show reloads the whole line table into the named dataset of the
 * shared data module. 查询 opens the find dialog, which calls back Actfind1Execute; that reopens the
 * same dataset with the filter and writes the count and the amount total. Two subclasses fix the
 * kind and the dataset name.
 */
#include "returnlinelist.h"

#include "masterdata/finddialog.h"
#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "widgets/windowregistry.h"

#include "common/number.h"
#include "common/schema.h"
#include "platform/dialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace documents {

ReturnLineList::ReturnLineList(Kind kind, const QString& dataset, QWidget* parent)
    : widgets::FormWindow(parent), m_kind(kind), m_dataset(dataset) {
    // Picks the captions of the partner and warehouse columns: customer and receiving warehouse
    // for return-in, supplier and sending warehouse for return-out.
    const bool in = kind == Kind::ReturnIn;
    resize(900, 480);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each button is parented to the bar, so Qt owns it; the "&" in a caption marks its keyboard
    // mnemonic.
    const auto tool = [&](const char* name, const char* caption) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        bar->addWidget(b);
        return b;
    };
    connect(tool("ToolButton1", "查询&F"), &QToolButton::clicked, this, &ReturnLineList::ToolButton1Click);
    connect(tool("ToolButton2", "退出&X"), &QToolButton::clicked, this, &ReturnLineList::ToolButton2Click);
    layout->addWidget(bar);
    // The order here is the grid's column order, and widths are set by index below, so the list
    // and that loop must stay aligned. The price column's name comes from the kind, and it is
    // formatted as an amount like je.
    const QList<ColumnSpec> columns{{"djbh", "单据编号", 130},
                                    {"rdrq", "录单日期", 80},
                                    {"dwjc", in ? "客户名称" : "供货单位", 100},
                                    {"jsr", "经手人", 60},
                                    {"ckmc", in ? "收货仓库" : "出货仓库", 80},
                                    {"zy", "摘要", 100},
                                    {"bm", "货品编码", 70},
                                    {"jm", "货品简名", 80},
                                    {"xh", "型号", 60},
                                    {"gg", "规格", 60},
                                    {"dw", "单位", 40},
                                    {"sl", "数量", 50},
                                    {documents::kind(kind).priceColumn, "单价", 60, ColumnSpec::Amount},
                                    {"je", "金额", 70, ColumnSpec::Amount},
                                    {"hw", "货位", 80},
                                    {"thbz", "备注", 100}};
    m_columns = new DatasetColumns(columns, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_columns);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    for (int i = 0; i < columns.size(); ++i)
        m_grid->setColumnWidth(i, columns.at(i).width);
    layout->addWidget(m_grid, 1);
    m_total = new QLineEdit(this);
    m_total->setObjectName(QStringLiteral("Edit1"));
    // Never shown, but every search writes the amount total into it.
    m_total->hide();
    auto* status = new QHBoxLayout;
    auto* panel0 = new QLabel(QStringLiteral("提示"), this);
    panel0->setFrameShape(QFrame::StyledPanel);
    panel0->setMinimumWidth(60);
    m_panel1 = new QLabel(this);
    m_panel1->setFrameShape(QFrame::StyledPanel);
    status->addWidget(panel0);
    status->addWidget(m_panel1, 1);
    layout->addLayout(status);
    // The caption registered here is the same text ToolButton1Click passes to the dialog, so that
    // dialog's search reaches Actfind1Execute of this window.
    MasterFind::shared().registerFind(ReturnLines::findCaption(kind),
                                      [this](const FindRequest& r) { return Actfind1Execute(r); });
}

QString ReturnLineList::status() const {
    return m_panel1->text();
}

void ReturnLineList::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // Only shows the application makes reload; events from the window system, a missing data
    // module or a closed connection leave the grid as it was.
    if (event->spontaneous() || !Tform_data::current() || !Tform_data::current()->isConnected())
        return;
    // Reads every line in seq order with no filter, so showing the window again drops an earlier
    // search's result.
    Tform_data::current()->reopen(m_dataset, QStringLiteral("SELECT * FROM %1 ORDER BY seq")
                                                 .arg(schema::quoteIdentifier(documents::kind(m_kind).lineTable)));
    m_columns->setSource(Tform_data::current()->dataset(m_dataset));
}

void ReturnLineList::ToolButton1Click() {
    // When no find window is available, nothing opens.
    if (auto* find = forms::get<Tform_gyscx>())
        find->openFor(this, ReturnLines::findCaption(m_kind), ReturnLines::fieldCaptions(m_kind));
}

void ReturnLineList::ToolButton2Click() {
    close();
}

bool ReturnLineList::Actfind1Execute(const FindRequest& request) {
    // A field outside the list runs no SQL and finds nothing.
    const std::optional<ReturnLineFilter> f = ReturnLines::filter(m_kind, request);
    // The defaults match an empty result, so a field outside the list shows zero rows and a zero
    // total.
    ReturnLineTotals t{0, QStringLiteral("0"), QStringLiteral("0条记录,合计总金额0元。")};
    if (f) {
        // The where text comes only from the fixed field list; the typed value is bound as the
        // single parameter.
        Tform_data::current()->reopen(m_dataset, ReturnLines::listStatement(m_kind, *f), {f->value});
        m_columns->setSource(Tform_data::current()->dataset(m_dataset));
        // The totals are read from the rows just loaded, with no second query.
        t = ReturnLines::totalsOf(*Tform_data::current()->dataset(m_dataset));
    }
    m_total->setText(t.amount);
    // Beeps on zero rows, whether nothing matched or the field was unknown.
    if (t.count == 0)
        dialogs::beep();
    m_panel1->setText(t.status);
    return true;
}

} // namespace documents

// "ADOthrk" is the dataset name ReturnWindow::printDataset gives for return-in, so the list and
// the print share it.
Tform_thrk_cx_qb::Tform_thrk_cx_qb(QWidget* parent) : ReturnLineList(documents::Kind::ReturnIn, "ADOthrk", parent) {
    setObjectName(QStringLiteral("form_thrk_cx_qb"));
    setWindowTitle(QStringLiteral("退货入库单明细"));
}

Tform_thckcx_qb::Tform_thckcx_qb(QWidget* parent) : ReturnLineList(documents::Kind::ReturnOut, "ADOthck", parent) {
    setObjectName(QStringLiteral("form_thckcx_qb"));
    setWindowTitle(QStringLiteral("退货出库单明细"));
}
