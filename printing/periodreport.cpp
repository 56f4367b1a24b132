/*
 * Holds the selection behind the daily and period reports and the window that gathers and prints
 * it. The window reads its kind, style, audit-state and date controls into a Choice, and
 * PeriodReport turns a Choice into the table, dataset, query-window class, WHERE bound and total.
 * Printing writes the period stamp, then calls the four kind actions in turn. Each action runs
 * only when its kind is the checked one: it reloads that query window's dataset with the statement
 * and calls the window's N1Click or N2Click. A sql::Error ends the run and is reported.
 */
#include "periodreport.h"

#include "queries/documentqueries.h"
#include "queries/headerquery.h"
#include "queries/linequery.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/printentry.h"
#include "widgets/datefield.h"
#include "widgets/windowplacement.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/periodstamp.h"
#include "common/sql.h"
#include "platform/application.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using queries::AuditFilter;
using queries::Member;

// ---- the selection ----

QString PeriodReport::table() const {
    // Both the header table and the line table come from the kind's header descriptor; lines picks
    // the line table.
    const queries::HeaderQuery& h = queries::headerQuery(m_c.kind);
    return m_c.lines ? h.lineTable : h.table;
}

// The dataset and the window class come from the line descriptor for lines and from the header
// descriptor for headers, so the statement built on table() fills the dataset that window prints.
QString PeriodReport::dataset() const {
    return m_c.lines ? queries::lineQuery(m_c.kind).dataset : queries::headerQuery(m_c.kind).dataset;
}

QString PeriodReport::windowClass() const {
    return m_c.lines ? queries::lineQuery(m_c.kind).className : queries::headerQuery(m_c.kind).className;
}

QString PeriodReport::totalColumn() const {
    return m_c.lines ? QStringLiteral("je") : QStringLiteral("hjje");
}

// The period box is put in the ticked set so criteriaCondition always adds the rdrq range; the
// daily report's Choice has from equal to to, so its range is the one day.
queries::Bound PeriodReport::where() const {
    queries::Criterion period;
    period.box = QStringLiteral("period");
    period.column = QStringLiteral("rdrq");
    period.kind = queries::Criterion::Period;
    queries::CriteriaValues values;
    values.ticked.insert(period.box);
    values.from = m_c.from;
    values.to = m_c.to;
    values.audit = m_c.state;
    return queries::whereClause({table(), {}, {}}, queries::criteriaCondition({period}, values, true, true), false);
}

queries::Bound PeriodReport::statement() const {
    return queries::listStatement(table(), where());
}

QString PeriodReport::total(const QSqlDatabase& db) const {
    // The count and sum run over the same where() as statement(), so the total belongs to the rows
    // the dataset is reopened with.
    queries::Totals t = queries::countWithSums(db, table(), {totalColumn()}, where());
    // Written as the query window writes the total of its amount column.
    t.showFixed({totalColumn()}, num::maskDecimals(LoginState::instance().xsdcd()));
    return t.sum(totalColumn());
}

// ---- the window ----

namespace {
// The order here gives the radios ids 0 to 3 in the constructor; choice() and setKind map between
// id and Member by this index.
const QList<QPair<Member, const char*>>& kinds() {
    static const QList<QPair<Member, const char*>> k{{Member::GoodsIn, "入库报表"},
                                                     {Member::GoodsOut, "出库报表"},
                                                     {Member::Transfer, "调库报表"},
                                                     {Member::Loss, "损耗报表"}};
    return k;
}
} // namespace

PeriodReportWindow::PeriodReportWindow(bool daily, QWidget* parent) : widgets::FormWindow(parent), m_daily(daily) {
    setObjectName(daily ? QStringLiteral("form_rbb") : QStringLiteral("form_wbb"));
    setWindowTitle(daily ? QStringLiteral("日报表") : QStringLiteral("月报表"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    widgets::placeOnScreen(this, widgets::Placement::Centred);
    auto* grid = new QGridLayout(this);

    auto* kindBox = new QGroupBox(QStringLiteral("选择报表"), this);
    kindBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto* kindLayout = new QVBoxLayout(kindBox);
    m_kinds = new QButtonGroup(this);
    for (int i = 0; i < kinds().size(); ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kinds().at(i).second), kindBox);
        r->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        m_kinds->addButton(r, i);
        kindLayout->addWidget(r);
    }
    kindLayout->addStretch();
    // Goods in is checked from the start, so choice() finds a checked id before the user picks
    // one.
    m_kinds->button(0)->setChecked(true);
    grid->addWidget(kindBox, 0, 0, 3, 1);

    // The lambda adds each radio to the layout already set on its parent, so the box's layout must
    // exist before the first call, as the style and state boxes create it.
    const auto radio = [](const char* name, const char* caption, QWidget* parent) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), parent);
        r->setObjectName(QLatin1String(name));
        parent->layout()->addWidget(r);
        return r;
    };

    auto* dateBox = new QGroupBox(QStringLiteral("选择打印日期"), this);
    auto* dateLayout = new QHBoxLayout(dateBox);
    // The daily report has one date field and no 从/到 labels; m_to stays null, which setDates and
    // toDate check.
    if (!daily)
        dateLayout->addWidget(new QLabel(QStringLiteral("从"), dateBox));
    m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), dateBox);
    dateLayout->addWidget(m_from);
    if (!daily) {
        dateLayout->addWidget(new QLabel(QStringLiteral("到"), dateBox));
        m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), dateBox);
        dateLayout->addWidget(m_to);
    }
    grid->addWidget(dateBox, 0, 1);

    auto* styleBox = new QGroupBox(QStringLiteral("报表样式"), this);
    new QHBoxLayout(styleBox);
    m_headers = radio("RadioButton1", "单据", styleBox);
    m_lines = radio("RadioButton2", "单据明细", styleBox);
    m_lines->setChecked(true);
    grid->addWidget(styleBox, 1, 1);

    auto* stateBox = new QGroupBox(QStringLiteral("状态"), this);
    new QHBoxLayout(stateBox);
    m_all = radio("qb", "全部", stateBox);
    m_unaudited = radio("wsh", "未审核", stateBox);
    m_audited = radio("ysh", "已审核", stateBox);
    m_all->setChecked(true);
    grid->addWidget(stateBox, 2, 1);

    auto* commandBox = new QGroupBox(QStringLiteral("打印方式"), this);
    commandBox->setObjectName(QStringLiteral("RadioGroup2"));
    auto* commandLayout = new QHBoxLayout(commandBox);
    m_commands = new QButtonGroup(this);
    int id = 0;
    // Id 0 is 标准报表 and id 1 is 报表设置; standard() and setStandard() rely on these ids.
    for (const char* caption : {"标准报表", "报表设置"}) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), commandBox);
        r->setObjectName(QStringLiteral("RadioGroup2_%1").arg(id));
        m_commands->addButton(r, id++);
        commandLayout->addWidget(r);
    }
    m_commands->button(0)->setChecked(true);
    grid->addWidget(commandBox, 3, 0);

    auto* buttons = new QVBoxLayout;
    auto* print = new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("打印&P"), this);
    print->setObjectName(QStringLiteral("SpeedButton1"));
    auto* quit = new QPushButton(QStringLiteral("退出&X"), this);
    quit->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addWidget(print);
    buttons->addWidget(quit);
    grid->addLayout(buttons, 3, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(print, &QPushButton::clicked, this, &PeriodReportWindow::SpeedButton1Click);
    connect(quit, &QPushButton::clicked, this, &PeriodReportWindow::BitBtn1Click);
}

PeriodReport::Choice PeriodReportWindow::choice() const {
    PeriodReport::Choice c;
    // The checked radio's id indexes kinds(), which maps it back to its Member.
    c.kind = kinds().value(m_kinds->checkedId()).first;
    c.lines = m_lines->isChecked();
    c.state = m_unaudited->isChecked() ? AuditFilter::Unaudited
              : m_audited->isChecked() ? AuditFilter::Audited
                                       : AuditFilter::All;
    c.from = fromDate();
    c.to = toDate();
    return c;
}

void PeriodReportWindow::setKind(Member kind) {
    for (int i = 0; i < kinds().size(); ++i)
        if (kinds().at(i).first == kind)
            m_kinds->button(i)->setChecked(true);
}

void PeriodReportWindow::setLines(bool lines) {
    (lines ? m_lines : m_headers)->setChecked(true);
}

void PeriodReportWindow::setState(AuditFilter state) {
    (state == AuditFilter::Unaudited ? m_unaudited
     : state == AuditFilter::Audited ? m_audited
                                     : m_all)
        ->setChecked(true);
}

void PeriodReportWindow::setStandard(bool standard) {
    m_commands->button(standard ? 0 : 1)->setChecked(true);
}

bool PeriodReportWindow::standard() const {
    return m_commands->checkedId() == 0;
}

void PeriodReportWindow::setDates(const QDate& from, const QDate& to) {
    m_from->setDate(from);
    if (m_to)
        m_to->setDate(to);
}

QDate PeriodReportWindow::fromDate() const {
    return m_from->date();
}

QDate PeriodReportWindow::toDate() const {
    // Without a second field the range runs from the single day to itself.
    return m_to ? m_to->date() : m_from->date();
}

// Every show resets the dates and overwrites any set before: the daily report gets today, and the
// period report runs from 30 days before today to today.
void PeriodReportWindow::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    const QDate today = dates::Clock::today();
    setDates(m_daily ? today : today.addDays(-30), today);
}

void PeriodReportWindow::BitBtn1Click() {
    close();
}

void PeriodReportWindow::SpeedButton1Click() {
    // m_failed is cleared so that a failure in an earlier run does not stop this one.
    printentry::stampOperator();
    m_failed = false;
    try {
        // The period stamp is written before any report runs; if it fails the error is shown and
        // nothing prints.
        PeriodStamp::write(Tform_data::current()->conn(), dates::shortDate(fromDate()), dates::shortDate(toDate()));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    // All four actions are called in order, but each returns unless its kind is the checked one,
    // so at most one prints; the m_failed check ends the loop after an error.
    for (auto action : {&PeriodReportWindow::ActrkExecute, &PeriodReportWindow::ActckExecute,
                        &PeriodReportWindow::ActtkExecute, &PeriodReportWindow::ActshExecute}) {
        (this->*action)();
        if (m_failed)
            return;
    }
}

void PeriodReportWindow::ActrkExecute() {
    runKind(Member::GoodsIn);
}

void PeriodReportWindow::ActckExecute() {
    runKind(Member::GoodsOut);
}

void PeriodReportWindow::ActtkExecute() {
    runKind(Member::Transfer);
}

void PeriodReportWindow::ActshExecute() {
    runKind(Member::Loss);
}

void PeriodReportWindow::runKind(Member kind) {
    const PeriodReport::Choice c = choice();
    if (c.kind != kind)
        return;
    const PeriodReport report(c);
    Tform_data* data = Tform_data::current();
    // The query window is found by class name; when it is neither a line nor a header query
    // window, the dataset is still reopened but no report command runs.
    QObject* target = forms::object(report.windowClass());
    auto* lines = qobject_cast<queries::LineQueryWindow*>(target);
    auto* headers = qobject_cast<queries::HeaderQueryWindow*>(target);
    try {
        const bool standardReport = standard();
        // Only 报表设置 computes the total, and it hands the total to the window before its dataset is
        // reopened.
        if (!standardReport) {
            const QString total = report.total(data->conn());
            if (lines)
                lines->setAmountTotal(total);
            else if (headers)
                headers->setTotals({total});
        }
        const queries::Bound statement = report.statement();
        // The dataset is reopened with the selection's statement before N1Click or N2Click, so the
        // window prints these rows.
        data->reopen(report.dataset(), statement.text, statement.values);
        if (lines)
            standardReport ? lines->N1Click() : lines->N2Click();
        else if (headers)
            standardReport ? headers->N1Click() : headers->N2Click();
    } catch (const sql::Error& e) {
        // SpeedButton1Click checks this flag to skip the remaining actions.
        m_failed = true;
        platform::Application::reportError(e.text());
    }
}
