/*
 * Builds the shared frame of a query window: a tool bar, the top criteria panel, a read-only grid
 * over a DatasetColumns model fed from a named data-module dataset, and a two-panel status bar.
 * Subclasses add their tools first, then call buildFrame, then list through runList. runList
 * reopens the dataset and rewires its change and failure signals to the status line. The printing
 * entry points stamp the operator, then hand a PrintJob filled with this window's dataset to the
 * print hooks.
 */
#include "querywindow.h"

#include "documentqueries.h"

#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/messages.h"
#include "widgets/quickentry.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/periodstamp.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/columnfit.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace queries {

namespace {
// Only amount and quantity columns get a number format; Text and Date columns both show plain
// values.
ColumnSpec::Format formatOf(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Amount:
        return ColumnSpec::Amount;
    case ColumnKind::Quantity:
        return ColumnSpec::Quantity;
    default:
        return ColumnSpec::Plain;
    }
}
} // namespace

QueryWindow::QueryWindow(QWidget* parent) : widgets::FormWindow(parent) {
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(2);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_body->addWidget(m_toolBar);
    // Applied to the window itself, so it holds for every choice control added to it later.
    widgets::moveOnFromEveryChoice(this);
}

void QueryWindow::buildFrame(const QString& dataset, const QList<GridColumn>& columns, QWidget* top) {
    m_dataset = dataset;
    if (top)
        m_body->addWidget(top);
    QList<ColumnSpec> specs;
    for (const GridColumn& c : columns) {
        // Amount fields are collected here so that runList can later show their totals with the
        // same fixed places as the grid shows the column.
        specs << ColumnSpec{c.field, c.title, c.width, formatOf(c.kind), c.centred};
        if (c.kind == ColumnKind::Amount)
            m_amountFields << c.field;
    }
    m_columns = new DatasetColumns(specs, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setModel(m_columns);
    const QFontMetrics metrics = m_grid->fontMetrics();
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn& c = columns.at(i);
        // A date column with no sample is measured against a ten-character date text, so it fits a
        // full date whatever the font.
        const QString sample =
            c.kind == ColumnKind::Date && c.sample.isEmpty() ? QStringLiteral("0000-00-00") : c.sample;
        // The width is the larger of the given width and the sample's pixel width plus 16. An
        // empty sample leaves the given width unchanged.
        m_grid->setColumnWidth(i, std::max(c.width, sample.isEmpty() ? 0 : metrics.horizontalAdvance(sample) + 16));
    }
    // The given widths are the least: a longer title or value widens its column.
    platform::keepColumnsFitted(m_grid);
    m_body->addWidget(m_grid, 1);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    m_panel0 = new QLabel(QStringLiteral("统计"), bar);
    m_panel0->setMinimumWidth(60);
    m_panel1 = new QLabel(bar);
    m_panel1->setObjectName(QStringLiteral("StatusPanel1"));
    bar->addWidget(m_panel0);
    bar->addWidget(m_panel1, 1);
    m_body->addWidget(bar);
    // Without a current data module the grid stays without a source until runList sets one.
    if (Tform_data* data = Tform_data::current())
        m_columns->setSource(data->dataset(dataset));
}

QToolButton* QueryWindow::addTool(const QString& name, const QString& caption) {
    auto* b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    QAction* a = m_toolBar->addWidget(b);
    // The tool bar action that holds the button is kept as a property, so code holding only the
    // button can reach that action. A second button with the same name replaces the earlier one in
    // m_tools.
    b->setProperty("toolAction", QVariant::fromValue(static_cast<QObject*>(a)));
    m_tools.insert(name, b);
    return b;
}

void QueryWindow::addToolSeparator() {
    m_toolBar->addSeparator();
}

void QueryWindow::addNavigationTools() {
    addToolSeparator();
    addHandler<QueryWindow>("ToolButton1", "第一&A", &QueryWindow::ToolButton1Click);
    addHandler<QueryWindow>("ToolButton5", "上一&M", &QueryWindow::ToolButton5Click);
    addHandler<QueryWindow>("ToolButton6", "下一&N", &QueryWindow::ToolButton6Click);
    addHandler<QueryWindow>("ToolButton16", "最后&L", &QueryWindow::ToolButton16Click);
    addToolSeparator();
}

QStringList QueryWindow::navigationTools() {
    return {QStringLiteral("ToolButton1"), QStringLiteral("ToolButton5"), QStringLiteral("ToolButton6"),
            QStringLiteral("ToolButton16")};
}

// The button is always named ToolButton10. Its face only shows the hint. The two menu entries go
// through the virtual standardReport and stagedReport, which default to N1Click and N2Click, so a
// subclass can redirect them.
QToolButton* QueryWindow::addPrintTool(const QString& menuName) {
    QToolButton* b = addTool(QStringLiteral("ToolButton10"), QStringLiteral("打印&P"));
    b->setPopupMode(QToolButton::MenuButtonPopup);
    m_printMenu = new QMenu(b);
    m_printMenu->setObjectName(menuName);
    QAction* n1 = m_printMenu->addAction(QStringLiteral("标准报表"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = m_printMenu->addAction(QStringLiteral("报表设置"));
    n2->setObjectName(QStringLiteral("N2"));
    b->setMenu(m_printMenu);
    connect(b, &QToolButton::clicked, this, &QueryWindow::ToolButton10Click);
    // printMenuOpened is pure virtual, so every subclass decides what the menu shows each time it
    // opens.
    connect(m_printMenu, &QMenu::aboutToShow, this, [this] { printMenuOpened(); });
    connect(n1, &QAction::triggered, this, [this] { standardReport(); });
    connect(n2, &QAction::triggered, this, [this] { stagedReport(); });
    return b;
}

sql::ListModel* QueryWindow::dataset() const {
    Tform_data* data = Tform_data::current();
    return data ? data->dataset(m_dataset) : nullptr;
}

int QueryWindow::rowCount() const {
    return m_columns->rowCount();
}

int QueryWindow::currentRow() const {
    const QModelIndex i = m_grid->currentIndex();
    // -1 means there is no current cell, for example before the first list.
    return i.isValid() ? i.row() : -1;
}

QSqlRecord QueryWindow::currentRecord() const {
    return m_columns->record(currentRow());
}

// Rows outside the loaded range are ignored, so stepping past either end leaves the cursor where
// it was.
void QueryWindow::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    m_grid->setCurrentIndex(m_columns->index(row, 0));
    m_grid->selectRow(row);
}

QString QueryWindow::status() const {
    return m_panel1->text();
}

void QueryWindow::setStatus(const QString& text) {
    m_panel1->setText(text);
}

void QueryWindow::setToolsEnabled(const QStringList& names, bool enabled) {
    for (const QString& n : names)
        if (QToolButton* b = m_tools.value(n))
            b->setEnabled(enabled);
}

void QueryWindow::ToolButton1Click() {
    setCurrentRow(0);
}

void QueryWindow::ToolButton5Click() {
    // With no current row (-1), or at row 0, std::max clamps the target to row 0.
    setCurrentRow(std::max(0, currentRow() - 1));
}

// At the last loaded row, the next batch is fetched first, so stepping can move into rows not yet
// read. At the true end nothing is fetched and setCurrentRow ignores the target.
void QueryWindow::ToolButton6Click() {
    if (currentRow() + 1 >= rowCount() && m_columns->canFetchMore({}))
        m_columns->fetchMore({});
    setCurrentRow(currentRow() + 1);
}

// A failed read is reported in both the status line and the error box. The rows already read are
// still loaded below and the cursor still moves to the last of them.
void QueryWindow::ToolButton16Click() {
    // The rest in one read, the rows shown checked once with it, not batch by batch each with its own check.
    if (sql::ListModel* rows = m_columns->source()) {
        try {
            rows->readToEnd();
        } catch (const sql::Error& e) {
            setStatus(sql::listCutText());
            reportFailure(e);
        }
    }
    while (m_columns->canFetchMore({}))
        m_columns->fetchMore({});
    setCurrentRow(rowCount() - 1);
}

void QueryWindow::ToolButton10Click() {
    dialogs::beep();
    dialogs::information(this, msg::printHint(), QStringLiteral("打印提示"));
}

void QueryWindow::N1Click() {
    printRows(true, printJob());
}

void QueryWindow::N2Click() {
    printRows(false, printJob());
}

void QueryWindow::ToolButton11Click() {
    close();
}

// Requires a current data module, because data is dereferenced without a check. The source is set
// again only when it differs, which keeps the grid's model from being reset on every list.
Totals QueryWindow::runList(const sql::List& list) {
    Tform_data* data = Tform_data::current();
    sql::ListModel* model = data->dataset(m_dataset);
    const sql::ListTotals listed = data->reopen(m_dataset, list);
    if (m_columns->source() != model)
        m_columns->setSource(model);
    // The previous list's connections are dropped first; otherwise each run would add one more
    // status handler to the same model.
    disconnect(m_changed);
    disconnect(m_failed);
    m_changed =
        connect(model, &sql::ListModel::changedSinceListed, this, [this] { setStatus(sql::listChangedText()); });
    // Told as the grid scrolls: the message waits until the view's fetch is done.
    m_failed = connect(
        model, &sql::ListModel::readFailed, this,
        [this](const QString& text) {
            setStatus(sql::listCutText());
            platform::Application::reportError(text);
        },
        Qt::QueuedConnection);
    // The cursor goes to row 0 before the totals are taken; on an empty list setCurrentRow ignores
    // it.
    setCurrentRow(0);
    Totals totals = totalsOf(list, listed);
    // A total beside an amount column shows the places the column shows.
    totals.showFixed(m_amountFields, num::maskDecimals(LoginState::instance().xsdcd()));
    return totals;
}

void QueryWindow::stampOperator() {
    // The stamp itself is done by the main window's handler named ActxtdyExecute; this window only
    // triggers it.
    runHandler(mainWidget(), QStringLiteral("ActxtdyExecute"));
}

void QueryWindow::stampPeriod(bool withPeriod, const QDate& from, const QDate& to) {
    // With no period, the stamp is cleared rather than left holding the previous dates.
    const QSqlDatabase db = Tform_data::current()->conn();
    if (withPeriod)
        PeriodStamp::write(db, dates::shortDate(from), dates::shortDate(to));
    else
        PeriodStamp::clear(db);
}

void QueryWindow::printRows(bool standard, const PrintJob& job) {
    // The check uses the data-module dataset's row count, not the grid's, and the notice shown
    // depends on which of the two print paths was asked for.
    sql::ListModel* rows = dataset();
    if (!rows || rows->rowCount() == 0) {
        dialogs::beep();
        dialogs::information(this, standard ? msg::nothingToPrint() : msg::nothingToStage());
        return;
    }
    stampOperator();
    // The job is copied so that the dataset and window always name this window, whatever
    // printJob() returned.
    PrintJob j = job;
    j.dataset = m_dataset;
    j.window = this;
    if (standard)
        runStandardReport(j);
    else
        runStaging(j);
}

// A Failure supplies its own text; any other exception shows what() decoded as UTF-8.
void QueryWindow::reportFailure(const std::exception& e) {
    if (const auto* s = dynamic_cast<const Failure*>(&e))
        platform::Application::reportError(s->text());
    else
        platform::Application::reportError(QString::fromUtf8(e.what()));
}

} // namespace queries
