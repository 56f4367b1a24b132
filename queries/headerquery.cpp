/*
 * Provides one query window for document headers, shaped entirely by a HeaderQuery descriptor: the
 * table, key, criteria, sort choices, sums, print job, entry window and line window. The
 * constructor builds the tools and the criteria panel. Each show event that is not spontaneous
 * clears the criteria, lists every row and fills the drop-down lists. Every list query goes
 * through countAndList, which remembers its condition, order and direction so a delete can refresh
 * the same list. Opening a document picks a different path for each kind of entry window. The five
 * subclasses at the end differ only in the Member they pass.
 */
#include "headerquery.h"

#include "documentqueries.h"
#include "linequery.h"

#include "documents/entrywindow.h"
#include "documents/stocktakewindow.h"
#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "widgets/datefield.h"
#include "widgets/formwindow.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/schema.h"
#include "common/sql.h"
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
#include <QTableView>
#include <QToolButton>

namespace queries {

namespace {

// This text is both an audit radio caption and the shbz value that marks a document as editable or
// deletable.
const QString unaudited = QStringLiteral("未审核");

// Any control that is neither a line edit nor a combo box yields an empty text.
QString valueText(const QWidget* control) {
    if (auto* e = qobject_cast<const QLineEdit*>(control))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(control))
        return c->currentText();
    return {};
}

// The connection is taken afresh on each call rather than kept.
QSqlDatabase db() {
    return Tform_data::current()->conn();
}

} // namespace

// The tools are added before buildFrame, and all row tools start disabled until showEvent finds
// rows.
HeaderQueryWindow::HeaderQueryWindow(const HeaderQuery& descriptor, QWidget* parent)
    : QueryWindow(parent), m_d(descriptor) {
    setObjectName(QStringLiteral("form_") + m_d.shortName);
    setWindowTitle(m_d.className);
    resize(900, 670);
    // An empty editCaption marks the stocktake variant. Its 单一&O is ToolButton2, which then opens
    // view-only, and it has no 修改&E tool.
    const bool stocktake = m_d.editCaption.isEmpty();
    const auto tool = [this](const char* name, const char* caption, void (HeaderQueryWindow::*slot)()) {
        addHandler<HeaderQueryWindow>(name, caption, slot);
    };
    tool("ToolButton12", "查询&F", &HeaderQueryWindow::ToolButton12Click);
    if (stocktake)
        tool("ToolButton2", "单一&O", &HeaderQueryWindow::ToolButton2Click);
    else
        tool("ToolButton9", "单一&O", &HeaderQueryWindow::ToolButton9Click);
    tool("ToolButton15", "详表&S", &HeaderQueryWindow::ToolButton15Click);
    tool("ToolButton13", "刷新&R", &HeaderQueryWindow::ToolButton13Click);
    addToolSeparator();
    if (!stocktake)
        tool("ToolButton2", "修改&E", &HeaderQueryWindow::ToolButton2Click);
    tool("ToolButton3", "删除&D", &HeaderQueryWindow::ToolButton3Click);
    addNavigationTools();
    addPrintTool(QStringLiteral("PopupMenu") + m_d.shortName);
    addToolSeparator();
    addHandler<QueryWindow>("ToolButton11", "退出&X", &QueryWindow::ToolButton11Click);
    setToolsEnabled(rowTools(), false);

    buildFrame(m_d.dataset, m_d.columns, buildCriteria());
    connect(grid(), &QTableView::doubleClicked, this, &HeaderQueryWindow::DBGrid1DblClick);
}

QWidget* HeaderQueryWindow::buildCriteria() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    int slot = 0;
    // Criteria fill a grid two per row, each taking a checkbox, a value and an optional hint. For
    // example, slot 3 goes to row 1, columns 3, 4 and 5.
    for (const Criterion& c : m_d.criteria) {
        auto* box = new QCheckBox(c.caption, panel);
        box->setObjectName(c.box);
        m_boxes.insert(c.box, box);
        QWidget* value = nullptr;
        // Only a Period criterion creates m_from and m_to, which criteria(), setPeriod and the
        // period getters read. Ticking its box reruns the query at once.
        if (c.kind == Criterion::Period) {
            value = new QWidget(panel);
            auto* row = new QHBoxLayout(value);
            row->setContentsMargins(0, 0, 0, 0);
            m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), value);
            m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), value);
            row->addWidget(new QLabel(QStringLiteral("从"), value));
            row->addWidget(m_from);
            row->addWidget(new QLabel(QStringLiteral("到"), value));
            row->addWidget(m_to);
            connect(box, &QCheckBox::clicked, this, &HeaderQueryWindow::CheckBox5Click);
        } else if (c.control.startsWith(QLatin1String("Edit"))) {
            auto* e = new QLineEdit(panel);
            e->setObjectName(c.control);
            m_values.insert(c.control, e);
            value = e;
        } else {
            auto* combo = new QComboBox(panel);
            combo->setObjectName(c.control);
            // With NoInsert, typed text serves as the criterion but is never added to the list.
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setMinimumWidth(130);
            m_values.insert(c.control, combo);
            value = combo;
        }
        const int row = slot / 2;
        const int column = (slot % 2) * 3;
        grid->addWidget(box, row, column);
        grid->addWidget(value, row, column + 1);
        if (c.hint) {
            auto* hint = new QLabel(QStringLiteral("（仅用于详表查询）"), panel);
            hint->setStyleSheet(QStringLiteral("color: blue;"));
            grid->addWidget(hint, row, column + 2);
        }
        ++slot;
    }
    // The sort row goes under the last criteria row. Five criteria fill rows 0–2, so the sort row
    // is row 3.
    int row = (slot + 1) / 2;

    // Sort and audit state.
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(new QLabel(QStringLiteral("排序字段"), panel));
    m_sort = new QComboBox(panel);
    m_sort->setObjectName(QStringLiteral("ComboBox4"));
    m_sort->setEditable(true);
    m_sort->setInsertPolicy(QComboBox::NoInsert);
    m_sort->setMinimumWidth(110);
    for (const SortEntry& e : m_d.sort)
        m_sort->addItem(e.caption);
    // The first sort entry is the default.
    m_sort->setCurrentIndex(0);
    sortRow->addWidget(m_sort);
    m_ascending = new QRadioButton(QStringLiteral("升序"), panel);
    m_ascending->setObjectName(QStringLiteral("radio") + m_d.shortName + QLatin1Char('1'));
    m_descending = new QRadioButton(QStringLiteral("降序"), panel);
    m_descending->setObjectName(QStringLiteral("radio") + m_d.shortName + QLatin1Char('2'));
    auto* direction = new QButtonGroup(panel);
    direction->addButton(m_ascending);
    direction->addButton(m_descending);
    m_ascending->setChecked(true);
    sortRow->addWidget(m_ascending);
    sortRow->addWidget(m_descending);
    // Changing direction reruns the query with the criteria as they stand.
    connect(m_ascending, &QRadioButton::clicked, this, &HeaderQueryWindow::radiorkcx1Click);
    connect(m_descending, &QRadioButton::clicked, this, &HeaderQueryWindow::radiorkcx2Click);
    connect(m_sort, &QComboBox::currentTextChanged, this, &HeaderQueryWindow::ComboBox4Change);
    // Without audit state these radios are never created. auditState checks the pointers first,
    // and setAuditState returns early.
    if (m_d.hasAudit) {
        sortRow->addSpacing(24);
        sortRow->addWidget(new QLabel(QStringLiteral("单据状态:"), panel));
        m_all = new QRadioButton(QStringLiteral("全部"), panel);
        m_all->setObjectName(QStringLiteral("RadioButton1"));
        m_unaudited = new QRadioButton(unaudited, panel);
        m_unaudited->setObjectName(QStringLiteral("RadioButton2"));
        m_audited = new QRadioButton(QStringLiteral("已审核"), panel);
        m_audited->setObjectName(QStringLiteral("RadioButton3"));
        auto* audit = new QButtonGroup(panel);
        for (QRadioButton* b : {m_all, m_unaudited, m_audited}) {
            audit->addButton(b);
            sortRow->addWidget(b);
        }
        m_all->setChecked(true);
        connect(m_all, &QRadioButton::clicked, this, &HeaderQueryWindow::RadioButton1Click);
        connect(m_unaudited, &QRadioButton::clicked, this, &HeaderQueryWindow::RadioButton2Click);
        connect(m_audited, &QRadioButton::clicked, this, &HeaderQueryWindow::RadioButton3Click);
    }
    sortRow->addStretch();
    grid->addLayout(sortRow, row, 0, 1, 6);
    grid->setColumnStretch(5, 1);

    // The sums kept for printing, never shown.
    const bool labels = m_d.totalControls.value(0).startsWith(QLatin1String("Label"));
    for (const QString& name : m_d.totalControls) {
        QWidget* w = labels ? static_cast<QWidget*>(new QLabel(QStringLiteral("0"), panel))
                            : static_cast<QWidget*>(new QLineEdit(panel));
        w->setObjectName(name);
        w->hide();
        m_totals << w;
    }
    return panel;
}

// Row tools are those that need a current row: navigation, delete, 详表, the descriptor's view
// button, and 修改 when editing exists.
QStringList HeaderQueryWindow::rowTools() const {
    QStringList t = navigationTools() << QStringLiteral("ToolButton3") << QStringLiteral("ToolButton15")
                                      << m_d.viewButton;
    if (!m_d.editCaption.isEmpty())
        t << QStringLiteral("ToolButton2");
    return t;
}

// Returns null when the registered object is missing or is not a LineQueryWindow.
LineQueryWindow* HeaderQueryWindow::lineWindow() const {
    return qobject_cast<LineQueryWindow*>(forms::object(m_d.lineWindow));
}

// ---- criteria as a value ----

CriteriaValues HeaderQueryWindow::criteria() const {
    // Collects the ticked box names, the text of every value control, the period and the audit
    // radio state.
    CriteriaValues v;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value()->isChecked())
            v.ticked.insert(it.key());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        v.texts.insert(it.key(), valueText(it.value()));
    v.from = m_from->date();
    v.to = m_to->date();
    v.audit = auditState();
    return v;
}

// Clears only the value controls. Checkboxes and dates keep their state.
void HeaderQueryWindow::clearCriteria() {
    for (QWidget* w : std::as_const(m_values)) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(QString());
    }
}

// A null text leaves the value control untouched, while an empty but non-null text clears it.
void HeaderQueryWindow::setCriterion(const QString& box, bool ticked, const QString& text) {
    if (QCheckBox* b = m_boxes.value(box))
        b->setChecked(ticked);
    for (const Criterion& c : m_d.criteria)
        if (c.box == box && !text.isNull())
            writeControl(this, c.control, text);
}

void HeaderQueryWindow::setPeriod(const QDate& from, const QDate& to) {
    m_from->setDate(from);
    m_to->setDate(to);
}

// Besides checking the radio, this runs its click handler, which reruns the query and enables or
// disables 修改 and 删除.
void HeaderQueryWindow::setAuditState(AuditFilter state) {
    if (!m_d.hasAudit)
        return;
    switch (state) {
    case AuditFilter::All:
        m_all->setChecked(true);
        RadioButton1Click();
        break;
    case AuditFilter::Unaudited:
        m_unaudited->setChecked(true);
        RadioButton2Click();
        break;
    case AuditFilter::Audited:
        m_audited->setChecked(true);
        RadioButton3Click();
        break;
    }
}

// All is the result when no audit radio exists or neither narrower one is checked.
AuditFilter HeaderQueryWindow::auditState() const {
    if (m_unaudited && m_unaudited->isChecked())
        return AuditFilter::Unaudited;
    if (m_audited && m_audited->isChecked())
        return AuditFilter::Audited;
    return AuditFilter::All;
}

// The period is the criterion whose box is named CheckBox5.
bool HeaderQueryWindow::periodTicked() const {
    return m_boxes.value(QStringLiteral("CheckBox5"))->isChecked();
}

QDate HeaderQueryWindow::periodFrom() const {
    return m_from->date();
}

QDate HeaderQueryWindow::periodTo() const {
    return m_to->date();
}

// Values come back in the order the sum controls were created.
QStringList HeaderQueryWindow::totals() const {
    QStringList out;
    for (QWidget* w : m_totals)
        out << (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : qobject_cast<QLineEdit*>(w)->text());
    return out;
}

// Only min(sums, values) controls are written, so extra values are ignored and extra controls keep
// their text.
void HeaderQueryWindow::setTotals(const QStringList& values) {
    for (int i = 0; i < m_totals.size() && i < values.size(); ++i) {
        if (auto* l = qobject_cast<QLabel*>(m_totals.at(i)))
            l->setText(values.at(i));
        else
            qobject_cast<QLineEdit*>(m_totals.at(i))->setText(values.at(i));
    }
}

// ---- queries ----

void HeaderQueryWindow::showTotals(const Totals& totals) {
    // One kept sum per descriptor sum name, in the same order as the hidden controls.
    QStringList kept;
    for (const QString& s : m_d.sums)
        kept << totals.sum(s);
    setTotals(kept);
    setStatus(statusText(m_d.status, totals));
}

// The condition, order and direction are stored before the query runs, so they are kept even if it
// fails.
qint64 HeaderQueryWindow::countAndList(const Bound& condition, const QString& order, bool descending) {
    m_lastWhere = condition;
    m_lastOrder = order;
    m_lastDescending = descending;
    const Totals totals = runList(listOf(m_d.table, condition, m_d.sums, order, descending));
    showTotals(totals);
    return totals.count;
}

// The audit filter is passed in, which overrides the radios. This lets the three audit actions
// query without changing them. Only sql::Error is caught here.
void HeaderQueryWindow::criteriaQuery(AuditFilter audit) {
    try {
        const QString order = m_sortMemory.columnFor(m_d.sort, m_sort->currentText());
        CriteriaValues values = criteria();
        values.audit = audit;
        const QueryScope scope{m_d.table, m_d.key, QStringLiteral("0000000000")};
        countAndList(conditionOf(scope, criteriaCondition(m_d.criteria, values, false, m_d.hasAudit), true), order,
                     m_descending->isChecked());
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

void HeaderQueryWindow::ToolButton12Click() {
    // A query needs at least one ticked query box, otherwise the user is told to tick one.
    if (!anyQueryBoxTicked(m_d.criteria, criteria())) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择要查询的字段。（注：在要选择的字段前打√）！"));
        return;
    }
    Actfind1Execute();
}

void HeaderQueryWindow::Actfind1Execute() {
    criteriaQuery(auditState());
}

void HeaderQueryWindow::ActwshExecute() {
    criteriaQuery(AuditFilter::Unaudited);
}

void HeaderQueryWindow::ActyshExecute() {
    criteriaQuery(AuditFilter::Audited);
}

void HeaderQueryWindow::ActqbExecute() {
    criteriaQuery(AuditFilter::All);
}

// Showing all documents re-enables 修改 and 删除.
void HeaderQueryWindow::RadioButton1Click() {
    setToolsEnabled({"ToolButton2", "ToolButton3"}, true);
    ActqbExecute();
}

// Unaudited documents can be edited and deleted, so both tools are enabled.
void HeaderQueryWindow::RadioButton2Click() {
    setToolsEnabled({"ToolButton2", "ToolButton3"}, true);
    ActwshExecute();
}

// Audited documents can be neither edited nor deleted, so both tools are disabled before the
// query.
void HeaderQueryWindow::RadioButton3Click() {
    setToolsEnabled({"ToolButton2", "ToolButton3"}, false);
    ActyshExecute();
}

void HeaderQueryWindow::radiorkcx1Click() {
    Actfind1Execute();
}

void HeaderQueryWindow::radiorkcx2Click() {
    Actfind1Execute();
}

// A sort change reruns the query only when the descriptor allows it and a connection exists and is
// open.
void HeaderQueryWindow::ComboBox4Change() {
    if (m_d.sortChangeRuns && Tform_data::current() && Tform_data::current()->isConnected())
        Actfind1Execute();
}

void HeaderQueryWindow::CheckBox5Click() {
    Actfind1Execute();
}

// Refresh lists the whole table with no criteria, no order and ascending direction.
void HeaderQueryWindow::ToolButton13Click() {
    try {
        // An empty table is said with a beep, and its status text closes with "。".
        if (countAndList(conditionOf({m_d.table, m_d.key, {}}, {}, false), {}, false) == 0) {
            dialogs::beep();
            setStatus(status() + QStringLiteral("。"));
        }
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

// ---- opening ----

void HeaderQueryWindow::showEvent(QShowEvent* event) {
    // Spontaneous shows, which come from the window system, keep the criteria and list as they
    // were. Only an explicit show resets them.
    QueryWindow::showEvent(event);
    if (event->spontaneous())
        return;
    clearCriteria();
    const QDate today = dates::Clock::today();
    setPeriod(today.addDays(-30), today);
    // The list must be filled before the row tools are enabled by row count, and the drop-down
    // lists come last.
    ToolButton13Click();
    setToolsEnabled(rowTools(), rowCount() > 0);
    fillLists();
}

// Only combo boxes that name a list table are filled. Rows are ordered by the schema's order
// column, or by seq when the table is not in the schema.
void HeaderQueryWindow::fillLists() {
    try {
        for (const Criterion& c : m_d.criteria) {
            auto* combo = qobject_cast<QComboBox*>(m_values.value(c.control));
            if (!combo || c.listTable.isEmpty())
                continue;
            const schema::Table* t = schema::findTable(schema::Database::AccountSet, c.listTable);
            const QString order = t ? t->orderColumn() : QStringLiteral("seq");
            QStringList items;
            for (const QSqlRecord& r :
                 sql::rows(db(), QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                     .arg(c.listColumn, schema::quoteIdentifier(c.listTable), order)))
                items << r.value(0).toString();
            // The items are replaced and the edit text is cleared, so no criterion is preselected.
            combo->clear();
            combo->addItems(items);
            combo->setEditText(QString());
        }
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

// ---- documents ----

bool HeaderQueryWindow::currentUnaudited() const {
    return currentRecord().value(QStringLiteral("shbz")).toString() == unaudited;
}

// Editing requires an unaudited document. Tform_pddj and EntryWindow windows return early, without
// the title change or disabling this window, which the other two paths do.
void HeaderQueryWindow::openDocument(bool edit) {
    const QSqlRecord row = currentRecord();
    if (edit && !currentUnaudited()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("此单据已经审核,不可以修改！"));
        return;
    }
    QWidget* w = forms::window(m_d.entryWindow);
    if (!w)
        return;
    const QString number = row.value(m_d.key).toString();
    const QString caption = edit ? m_d.editCaption : m_d.viewCaption;
    if (auto* stocktake = qobject_cast<Tform_pddj*>(w)) {
        stocktake->openForViewing(this, number, row.value(m_d.dateColumn).toString());
        return;
    }
    // The stocktake member without a Tform_pddj window hides the editing tools, writes the number
    // and date, runs Actty1Execute, then enables StringGrid1.
    if (m_d.member == Member::Stocktake) {
        widgets::nameOpener(w, this);
        w->show();
        w->raise();
        for (const char* b : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4", "ToolButton9", "ToolButton13",
                              "ToolButton15"})
            widgets::setControlVisible(w, QLatin1String(b), false);
        writeControl(w, QStringLiteral("Edit3"), number);
        writeControl(w, QStringLiteral("Edit4"), row.value(m_d.dateColumn).toString());
        runHandler(w, QStringLiteral("Actty1Execute"));
        if (QWidget* lines = w->findChild<QWidget*>(QStringLiteral("StringGrid1")))
            lines->setEnabled(true);
    } else if (auto* entry = qobject_cast<documents::EntryWindow*>(w)) {
        // For viewing, the document's audit state is passed along. For editing, an empty string is
        // passed.
        entry->openStored(this, caption, number, edit ? QString() : row.value(QStringLiteral("shbz")).toString());
        return;
    } else {
        // An entry window of the common design that is not built on the shared base.
        widgets::nameOpener(w, this);
        w->show();
        w->raise();
        for (const char* b : {"ToolButton1", "ToolButton3"})
            widgets::setControlVisible(w, QLatin1String(b), false);
        widgets::setControlVisible(w, QStringLiteral("ToolButton2"), edit);
        writeControl(w, QStringLiteral("Edit3"), number);
        runHandler(w, QStringLiteral("ActdisplayExecute"));
    }
    // FormWindow windows get their mode with this window as the opener. Others only get the
    // caption as title.
    if (auto* kw = qobject_cast<widgets::FormWindow*>(w))
        kw->setMode(caption, this);
    else
        w->setWindowTitle(caption);
    // This window stays disabled while the document window is open.
    setEnabled(false);
}

void HeaderQueryWindow::ToolButton2Click() {
    // Edits only when the descriptor has an edit caption, otherwise opens for viewing.
    openDocument(!m_d.editCaption.isEmpty());
}

void HeaderQueryWindow::ToolButton9Click() {
    openDocument(false);
}

void HeaderQueryWindow::DBGrid1DblClick() {
    openDocument(false);
}

// When checkState is set, the audit check runs first and can refuse a delete before the empty-row
// test and the confirmation.
void HeaderQueryWindow::ToolButton3Click() {
    const QSqlRecord row = currentRecord();
    if (m_d.checkState && !currentUnaudited()) {
        dialogs::beep();
        dialogs::information(
            this, QStringLiteral("此单据已经审核,不可以删除，如需删除已审核单据，请到【数据库维护】中删除！"));
        return;
    }
    if (row.isEmpty())
        return;
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("你确定要删除此张单据,单据删除后不可恢复。你确定要删除？")))
        return;
    try {
        const DocumentTables tables{m_d.table, m_d.lineTable, m_d.key, m_d.checkState, m_d.deleteQueue};
        const DocumentDelete result = deleteDocument(db(), tables, row.value(m_d.key).toString());
        // The database can still report the document as audited when the state changed after the
        // list was loaded.
        if (result == DocumentDelete::AlreadyAudited) {
            dialogs::beep();
            dialogs::information(
                this, QStringLiteral("此单据已经审核,不可以删除，如需删除已审核单据，请到【数据库维护】中删除！"));
        } else if (result == DocumentDelete::Deleted) {
            dialogs::information(this, QStringLiteral("此张单据已成功被删除！"));
        }
        // Count again with the list's own condition, so that the totals match the rows on screen.
        countAndList(m_lastWhere, m_lastOrder, m_lastDescending);
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    // Once the last row is gone, the row tools are disabled.
    if (rowCount() == 0)
        setToolsEnabled(rowTools(), false);
}

// Shows the line window, runs its full query, disables this window, then sets the line window's
// mode with this window as opener.
void HeaderQueryWindow::ToolButton15Click() {
    LineQueryWindow* lines = lineWindow();
    if (!lines)
        return;
    lines->show();
    lines->raise();
    lines->Actrkcx_qbExecute();
    setEnabled(false);
    lines->setMode(m_d.lineCaption, this);
}

// ---- printing ----

void HeaderQueryWindow::PopupMenurkcxPopup() {
    stampOperator();
    if (m_d.printMenuRuns)
        Actfind1Execute();
    try {
        stampPeriod(periodTicked(), periodFrom(), periodTo());
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

// Copies the descriptor's print job and adds the current sums in their control order.
PrintJob HeaderQueryWindow::printJob() const {
    PrintJob job = m_d.print;
    job.totals = totals();
    return job;
}

} // namespace queries

using queries::headerQuery;
using queries::Member;

// Each subclass fixes the window's descriptor through its Member value.
Tform_rkcx::Tform_rkcx(QWidget* parent) : HeaderQueryWindow(headerQuery(Member::GoodsIn), parent) {}
Tform_ckcx::Tform_ckcx(QWidget* parent) : HeaderQueryWindow(headerQuery(Member::GoodsOut), parent) {}
Tform_tkcx::Tform_tkcx(QWidget* parent) : HeaderQueryWindow(headerQuery(Member::Transfer), parent) {}
Tform_shcx::Tform_shcx(QWidget* parent) : HeaderQueryWindow(headerQuery(Member::Loss), parent) {}
Tform_pdcx::Tform_pdcx(QWidget* parent) : HeaderQueryWindow(headerQuery(Member::Stocktake), parent) {}
