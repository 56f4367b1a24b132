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

QString RecordQuery::sortColumn(const RecordDescriptor& d, const QString& caption) {
    for (const SortEntry& e : d.sort)
        if (e.caption == caption)
            return e.column;
    return {};
}

Condition RecordQuery::condition(const RecordDescriptor& d, const RecordCriteria& c, bool refresh) {
    Condition w;
    if (refresh && !d.dateCriterion)
        return w;
    w.text = QStringLiteral(" where bm<>'000000000'");
    if (!refresh) {
        w.addEqual(QStringLiteral("bm"), c.code.ticked, c.code.text);
        w.addEqual(QStringLiteral("ckmc"), c.warehouse.ticked, c.warehouse.text);
        if (d.unitCriterion)
            w.addEqual(QStringLiteral("dw"), c.unit.ticked, c.unit.text);
    }
    if (d.dateCriterion && c.dateTicked)
        w.add(QStringLiteral("and rdrq>=? and rdrq<=?"), {dates::shortDate(c.from), dates::shortDate(c.to)});
    return w;
}

Totals RecordQuery::count(const QSqlDatabase& db, const RecordDescriptor& d, const Condition& w) {
    return countWithSums(db, d.table, d.sums, w);
}

Bound RecordQuery::listStatement(const RecordDescriptor& d, const Condition& w, const QString& sortColumn,
                                 bool descending) {
    if (sortColumn.isEmpty())
        return queries::listStatement(d.table, w);
    QString column = d.sort.first().column;
    for (const SortEntry& e : d.sort)
        if (e.column == sortColumn)
            column = e.column;
    return queries::listStatement(d.table, w, column, descending);
}

QString RecordQuery::status(const RecordDescriptor& d, const Totals& t, bool refresh) {
    return statusText(refresh ? d.refreshStatus : d.status, t);
}

} // namespace queries

// ---- the windows ----

#include "stockpanel.h"

#include "masterdata/hpzl.h"
#include "shell/datamodule.h"
#include "shell/forms.h"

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

RecordQueryWindow::RecordQueryWindow(const RecordDescriptor& d, QWidget* parent) : StockListWindow(parent), m_d(d) {
    resize(820, 520);
    addHandler<RecordQueryWindow>("ToolButton12", "查询&F", &RecordQueryWindow::ToolButton12Click);
    addHandler<RecordQueryWindow>("ToolButton13", "刷新&R", &RecordQueryWindow::ToolButton13Click);
    addNavigationTools();
    addHandler<RecordQueryWindow>("ToolButton10", "打印&P", &RecordQueryWindow::ToolButton10Click);
    addHandler<RecordQueryWindow>("ToolButton11", "退出&X", &RecordQueryWindow::ToolButton11Click);
    buildFrame(d.dataset, d.columns, buildCriteria());
}

QWidget* RecordQueryWindow::buildCriteria() {
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QGridLayout(top);
    g->setContentsMargins(6, 4, 6, 2);
    m_codeBox = panel::box(top, "CheckBox1", "货品编码");
    m_code = panel::edit(top, "Edit1");
    auto* pick = new QToolButton(top);
    pick->setObjectName(QStringLiteral("SButton"));
    pick->setText(QStringLiteral("…"));
    connect(pick, &QToolButton::clicked, this, &RecordQueryWindow::SButtonClick);
    auto* code = new QHBoxLayout;
    code->setSpacing(2);
    code->addWidget(m_code);
    code->addWidget(pick);
    m_warehouseBox = panel::box(top, "CheckBox2", "仓库名称");
    m_warehouse = panel::list(top, "ComboBox1");
    m_unitBox = panel::box(top, "CheckBox3", "单  位");
    m_unit = panel::list(top, "ComboBox2", 90);
    g->addWidget(m_codeBox, 0, 0);
    g->addLayout(code, 0, 1);
    g->addWidget(m_warehouseBox, 0, 2);
    g->addWidget(m_warehouse, 0, 3);
    g->addWidget(m_unitBox, 0, 4);
    g->addWidget(m_unit, 0, 5);
    if (!m_d.unitCriterion) {
        m_unitBox->hide();
        m_unit->hide();
    }
    if (m_d.dateCriterion) {
        m_dateBox = panel::box(top, "CheckBox5", "录单日期");
        m_from = panel::date(top, "DateTimePicker1");
        m_to = panel::date(top, "DateTimePicker2");
        auto* period = new QHBoxLayout;
        period->addWidget(new QLabel(QStringLiteral("从"), top));
        period->addWidget(m_from);
        period->addWidget(new QLabel(QStringLiteral("到"), top));
        period->addWidget(m_to);
        period->addStretch();
        g->addWidget(m_dateBox, 1, 0);
        g->addLayout(period, 1, 1, 1, 3);
        connect(m_dateBox, &QCheckBox::clicked, this, &RecordQueryWindow::CheckBox5Click);
    }
    auto* sort = new QHBoxLayout;
    sort->addWidget(new QLabel(QStringLiteral("排序字段"), top));
    m_sortBox = panel::list(top, "ComboBox4", 90);
    for (const SortEntry& e : m_d.sort)
        m_sortBox->addItem(e.caption);
    m_sortBox->setCurrentIndex(0);
    sort->addWidget(m_sortBox);
    auto* up = new QRadioButton(QStringLiteral("升序"), top);
    up->setObjectName(QStringLiteral("radiorkcx1"));
    m_descending = new QRadioButton(QStringLiteral("降序"), top);
    m_descending->setObjectName(QStringLiteral("radiorkcx2"));
    auto* direction = new QButtonGroup(top);
    direction->addButton(up);
    direction->addButton(m_descending);
    up->setChecked(true);
    sort->addWidget(up);
    sort->addWidget(m_descending);
    sort->addStretch();
    g->addLayout(sort, 2, 0, 1, 6);
    connect(up, &QRadioButton::clicked, this, &RecordQueryWindow::radiorkcx1Click);
    connect(m_descending, &QRadioButton::clicked, this, &RecordQueryWindow::radiorkcx2Click);
    return top;
}

RecordCriteria RecordQueryWindow::criteria() const {
    RecordCriteria c;
    c.code = panel::criterion(m_codeBox, m_code);
    c.warehouse = panel::criterion(m_warehouseBox, m_warehouse);
    c.unit = panel::criterion(m_unitBox, m_unit);
    if (m_dateBox) {
        c.dateTicked = m_dateBox->isChecked();
        c.from = m_from->date();
        c.to = m_to->date();
    }
    return c;
}

void RecordQueryWindow::showEvent(QShowEvent* event) {
    StockListWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void RecordQueryWindow::FormShow() {
    if (m_from) {
        const QDate today = dates::Clock::today();
        m_from->setDate(today.addDays(-30));
        m_to->setDate(today);
    }
    m_code->clear();
    m_warehouse->setEditText(QString());
    m_unit->setEditText(QString());
    ToolButton13Click();
    setToolsEnabled(navigationTools(), rowCount() > 0);
    try {
        const QSqlDatabase db = Tform_data::current()->conn();
        panel::fillWarehousesAndUnits(db, m_warehouse, m_unit);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void RecordQueryWindow::run(const Condition& where, bool refresh, const QString& sortColumn) {
    try {
        setStatus(RecordQuery::status(m_d, RecordQuery::count(Tform_data::current()->conn(), m_d, where), refresh));
        runList(RecordQuery::listStatement(m_d, where, sortColumn, m_descending->isChecked()));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void RecordQueryWindow::ToolButton12Click() {
    const bool ticked = m_codeBox->isChecked() || m_warehouseBox->isChecked() ||
                        (m_d.unitCriterion && m_unitBox->isChecked()) || (m_dateBox && m_dateBox->isChecked());
    if (!ticked) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择要查询的字段。（注：在要选择的字段前打√）！"));
        return;
    }
    Actfind1Execute();
}

void RecordQueryWindow::Actfind1Execute() {
    const QString column = m_sort.columnFor(m_d.sort, m_sortBox->currentText());
    run(RecordQuery::condition(m_d, criteria()), false, column);
}

void RecordQueryWindow::ToolButton13Click() {
    run(RecordQuery::condition(m_d, criteria(), true), true);
}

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
    if (auto* goods = forms::get<Tform_hpzl>())
        goods->openAsPicker(this, m_d.pickerCaption);
}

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

void RecordQueryWindow::ToolButton11Click() {
    close();
}

} // namespace queries

Tform_csrkcx::Tform_csrkcx(QWidget* parent) : RecordQueryWindow(queries::RecordQuery::initialStock(), parent) {
    setObjectName(QStringLiteral("form_csrkcx"));
}

Tform_kctjb::Tform_kctjb(QWidget* parent) : RecordQueryWindow(queries::RecordQuery::priceAdjustment(), parent) {
    setObjectName(QStringLiteral("form_kctjb"));
}
