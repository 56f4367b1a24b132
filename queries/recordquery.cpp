/*
 * Describes two record queries as static RecordDescriptor data: the table, dataset, grid columns,
 * sort captions, summed columns, status templates, criterion flags, picker caption and report
 * name. RecordQuery turns a descriptor and the current criteria into a condition, a list and a
 * status text. RecordQueryWindow builds its criteria panel from the same descriptor; its buttons,
 * radios and tick box all funnel into run, which lists through the base window's runList and shows
 * the status. Tform_csrkcx and Tform_kctjb are this window over each descriptor.
 */
#include "recordquery.h"

#include "documentqueries.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"

#include <QSqlQuery>

namespace queries {

namespace {
constexpr auto Q = ColumnKind::Quantity;
constexpr auto A = ColumnKind::Amount;
} // namespace

// Built once on first call and shared by every window using it. The single summed column je fills
// the {je} of both status texts.
const RecordDescriptor& RecordQuery::initialStock() {
    static const RecordDescriptor d{
        QStringLiteral("csrk"),
        QStringLiteral("ADOcsrkcx"),
        {column("bm", "货品编码", 64), column("jm", "货品简名", 64), column("dw", "单位", 30), column("xh", "型号", 64),
         column("gg", "规格", 64), column("ckmc", "仓库名称", 64), column("sl", "数量", 50, Q),
         column("pjdj", "平均单价", 64, Q), column("je", "金额", 84, A)},
        {{"货品编码", "bm"},
         {"货品简名", "jm"},
         {"型号", "xh"},
         {"规格", "gg"},
         {"单位", "dw"},
         {"数量", "sl"},
         {"平均单价", "pjdj"},
         {"金额", "je"},
         {"仓库名称", "ckmc"}},
        {QStringLiteral("je")},
        QStringLiteral("{n}条记录,合计总金额{je}元"),
        QStringLiteral("{n}条记录,合计总金额{je}元"),
        true,
        false,
        QStringLiteral("初始入库查询-选择货品"),
        QStringLiteral("recsrkcx"),
    };
    return d;
}

// Three summed columns feed the {tjje}, {thje} and {je} placeholders of its two status texts.
const RecordDescriptor& RecordQuery::priceAdjustment() {
    static const RecordDescriptor d{
        QStringLiteral("kctjb"),
        QStringLiteral("ADOkctjb"),
        {column("bm", "货品编码", 64), column("jm", "货品简名", 80), column("ckmc", "仓库名称", 80),
         column("sl", "数量", 60, Q), column("pjdj", "调整后均价", 60, Q), column("je", "调价差额", 60, Q),
         column("tjje", "调前金额", 60, Q), column("thje", "调后金额", 60, Q), column("rdrq", "调价日期", 70)},
        {{"货品编码", "bm"},
         {"货品简名", "jm"},
         {"调前金额", "tjje"},
         {"调后金额", "thje"},
         {"成本均价", "pjdj"},
         {"数量", "sl"},
         {"调价差额", "je"},
         {"仓库名称", "ckmc"}},
        {QStringLiteral("tjje"), QStringLiteral("thje"), QStringLiteral("je")},
        QStringLiteral("{n}条记录,合计调价前总金额{tjje}元,合计调价后总金额{thje}元,合计调价总差额{je}元"),
        QStringLiteral("{n}条记录,合计调价前总金额{tjje}元,合计调价后总金额{thje}元,合计总调价总差额{je}元"),
        false,
        true,
        QStringLiteral("库存查询-选择货品"),
        QStringLiteral("rekctjb"),
    };
    return d;
}

// The caption must match an entry exactly; otherwise the result is empty.
QString RecordQuery::sortColumn(const RecordDescriptor& d, const QString& caption) {
    for (const SortEntry& e : d.sort)
        if (e.caption == caption)
            return e.column;
    return {};
}

// A refresh on a descriptor without a date criterion returns an empty condition, which whereOf
// turns into no WHERE, so the whole table is listed. Otherwise the text always starts with the
// fixed bm exclusion. The goods filter is added only when not refreshing, and the unit is dropped
// when the descriptor has no unit criterion. For example, a refresh with the date ticked for 2 to
// 9 of a month gives the exclusion followed by the two date bounds, both included.
Condition RecordQuery::condition(const RecordDescriptor& d, const RecordCriteria& c, bool refresh) {
    Condition w;
    if (refresh && !d.dateCriterion)
        return w;
    w.text = QStringLiteral("bm<>'000000000'");
    if (!refresh) {
        GoodsFilter f = c;
        if (!d.unitCriterion)
            f.unit = {};
        addGoodsFilter(w, f);
    }
    if (d.dateCriterion && c.dateTicked)
        w.add(QStringLiteral("and rdrq>=? and rdrq<=?"), {dates::shortDate(c.from), dates::shortDate(c.to)});
    return w;
}

namespace {
// An empty condition text yields no WHERE at all, rather than a dangling keyword.
Bound whereOf(const Condition& w) {
    return {w.text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.text, w.values};
}
} // namespace

Totals RecordQuery::count(const QSqlDatabase& db, const RecordDescriptor& d, const Condition& w) {
    return countWithSums(db, d.table, d.sums, whereOf(w));
}

// An empty sort column lists the table in its natural order. A column that matches no entry falls
// back to the first entry's column, so the statement always sorts by a known column.
Bound RecordQuery::listStatement(const RecordDescriptor& d, const Condition& w, const QString& sortColumn,
                                 bool descending) {
    if (sortColumn.isEmpty())
        return queries::listStatement(d.table, whereOf(w));
    QString column = d.sort.first().column;
    for (const SortEntry& e : d.sort)
        if (e.column == sortColumn)
            column = e.column;
    return queries::listStatement(d.table, whereOf(w), column, descending);
}

// Applies the same fallback as listStatement before handing the table, condition and summed
// columns to listOf.
sql::List RecordQuery::list(const RecordDescriptor& d, const Condition& w, const QString& sortColumn, bool descending) {
    QString column;
    if (!sortColumn.isEmpty()) {
        column = d.sort.first().column;
        for (const SortEntry& e : d.sort)
            if (e.column == sortColumn)
                column = e.column;
    }
    return listOf(d.table, w, d.sums, column, descending);
}

// A refresh and a find use different templates, so the same totals can be worded differently.
QString RecordQuery::status(const RecordDescriptor& d, const Totals& t, bool refresh) {
    return statusText(refresh ? d.refreshStatus : d.status, t);
}

} // namespace queries

// ---- the windows ----

#include "stockpanel.h"

#include "masterdata/goodslistwindow.h"
#include "shell/datamodule.h"
#include "widgets/datefield.h"
#include "widgets/windowregistry.h"

#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

namespace queries {

// Tools are added before buildFrame, so the tool bar sits above the criteria panel and grid. Here
// 打印&P is a plain handler button, without the base class's drop-down menu.
RecordQueryWindow::RecordQueryWindow(const RecordDescriptor& d, QWidget* parent) : StockListWindow(parent), m_d(d) {
    resize(820, 600);
    addHandler<RecordQueryWindow>("ToolButton12", "查询&F", &RecordQueryWindow::ToolButton12Click);
    addHandler<RecordQueryWindow>("ToolButton13", "刷新&R", &RecordQueryWindow::ToolButton13Click);
    addNavigationTools();
    addHandler<RecordQueryWindow>("ToolButton10", "打印&P", &RecordQueryWindow::ToolButton10Click);
    addHandler<QueryWindow>("ToolButton11", "退出&X", &QueryWindow::ToolButton11Click);
    buildFrame(d.dataset, d.columns, buildCriteria());
}

// The date box and the two date pickers are created only when the descriptor asks for a date
// criterion; criteria(), FormShow and ToolButton12Click test them before use. The sort row spans
// the panel grid's six columns under the goods and date rows.
QWidget* RecordQueryWindow::buildCriteria() {
    QWidget* top = m_goods.build(this, true);
    connect(m_goods.pick, &QToolButton::clicked, this, &RecordQueryWindow::SButtonClick);
    if (!m_d.unitCriterion) {
        m_goods.unitBox->hide();
        m_goods.unit->hide();
    }
    if (m_d.dateCriterion) {
        m_dateBox = panel::box(top, "CheckBox5", "录单日期");
        m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), top);
        m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), top);
        auto* period = new QHBoxLayout;
        period->addWidget(new QLabel(QStringLiteral("从"), top));
        period->addWidget(m_from);
        period->addWidget(new QLabel(QStringLiteral("到"), top));
        period->addWidget(m_to);
        period->addStretch();
        m_goods.grid->addWidget(m_dateBox, 1, 0);
        m_goods.grid->addLayout(period, 1, 1, 1, 3);
        connect(m_dateBox, &QCheckBox::clicked, this, &RecordQueryWindow::CheckBox5Click);
    }
    QHBoxLayout* sort = m_sortControls.build(top, m_d.sort);
    sort->addStretch();
    m_goods.grid->addLayout(sort, 2, 0, 1, 6);
    connect(m_sortControls.ascending, &QRadioButton::clicked, this, &RecordQueryWindow::radiorkcx1Click);
    connect(m_sortControls.descending, &QRadioButton::clicked, this, &RecordQueryWindow::radiorkcx2Click);
    return top;
}

RecordCriteria RecordQueryWindow::criteria() const {
    RecordCriteria c;
    // Only the GoodsFilter part of the criteria is assigned from the goods panel; the date fields
    // are filled below.
    static_cast<GoodsFilter&>(c) = m_goods.filter();
    if (m_dateBox) {
        c.dateTicked = m_dateBox->isChecked();
        c.from = m_from->date();
        c.to = m_to->date();
    }
    return c;
}

// The period defaults to the 30 days ending today. The goods texts are cleared, and a refresh
// lists before the navigation tools are enabled, so they are enabled only when that list has rows.
// A failure while filling the warehouse and unit lists is reported without undoing the list.
void RecordQueryWindow::FormShow() {
    if (m_from) {
        const QDate today = dates::Clock::today();
        m_from->setDate(today.addDays(-30));
        m_to->setDate(today);
    }
    m_goods.clearTexts();
    ToolButton13Click();
    setToolsEnabled(navigationTools(), rowCount() > 0);
    try {
        const QSqlDatabase db = Tform_data::current()->conn();
        panel::fillWarehousesAndUnits(db, m_goods.warehouse, m_goods.unit);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

// Any exception from listing is reported, and the grid and status keep what the last successful
// run left.
void RecordQueryWindow::run(const Condition& where, bool refresh, const QString& sortColumn) {
    try {
        const Totals totals =
            runList(RecordQuery::list(m_d, where, sortColumn, m_sortControls.descending->isChecked()));
        setStatus(RecordQuery::status(m_d, totals, refresh));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

// A find needs at least one ticked goods box, or the ticked date box; otherwise the user is told
// to tick one and nothing is listed.
void RecordQueryWindow::ToolButton12Click() {
    const bool ticked = m_goods.anyTicked() || (m_dateBox && m_dateBox->isChecked());
    if (!ticked) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择要查询的字段。（注：在要选择的字段前打√）！"));
        return;
    }
    Actfind1Execute();
}

void RecordQueryWindow::Actfind1Execute() {
    // The sort memory keeps the last column whose caption matched, so text in the sort box that
    // matches no entry keeps the previous sort.
    const QString column = m_sort.columnFor(m_d.sort, m_sortControls.box->currentText());
    run(RecordQuery::condition(m_d, criteria()), false, column);
}

void RecordQueryWindow::ToolButton13Click() {
    // A refresh passes no sort column, so the list comes in the table's natural order.
    run(RecordQuery::condition(m_d, criteria(), true), true);
}

// The sort radios and the date box rerun the find at once and skip the tick check of
// ToolButton12Click.
void RecordQueryWindow::radiorkcx1Click() {
    Actfind1Execute();
}

void RecordQueryWindow::radiorkcx2Click() {
    Actfind1Execute();
}

void RecordQueryWindow::CheckBox5Click() {
    Actfind1Execute();
}

void RecordQueryWindow::SButtonClick() {
    // The goods picker opens only when a Tform_hpzl form is available; otherwise the click does
    // nothing.
    if (auto* goods = forms::get<Tform_hpzl>())
        goods->openAsPicker(this, m_d.pickerCaption);
}

// The operator is stamped even when there is nothing to print. The empty check uses the grid's
// loaded row count.
void RecordQueryWindow::ToolButton10Click() {
    stampOperator();
    if (rowCount() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("对不起，暂时没有记录可以打印！"));
        return;
    }
    PrintJob job;
    job.report = m_d.report;
    job.dataset = m_d.dataset;
    job.window = this;
    runStandardReport(job);
}

} // namespace queries

// Each form is the shared record window over its descriptor, given its own object name.
Tform_csrkcx::Tform_csrkcx(QWidget* parent) : RecordQueryWindow(queries::RecordQuery::initialStock(), parent) {
    setObjectName(QStringLiteral("form_csrkcx"));
}

Tform_kctjb::Tform_kctjb(QWidget* parent) : RecordQueryWindow(queries::RecordQuery::priceAdjustment(), parent) {
    setObjectName(QStringLiteral("form_kctjb"));
}
