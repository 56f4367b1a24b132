/*
 * Runs the line-level query for one document kind, driven by a LineQuery descriptor that gives its
 * table, columns, sums, statuses and print job. Rows come from three paths: a refresh with no
 * condition, a criteria query that reads the criteria of the matching header window, and a find
 * request from the find dialog or the shared master find. Each path goes through countAndList,
 * which stores the sums and the amount total. Deleting a line can remove its whole document, after
 * which the criteria query relists. The five window classes at the end only choose their
 * descriptor.
 */
#include "linequery.h"

#include "documentqueries.h"
#include "headerquery.h"

#include "masterdata/finddialog.h"
#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/rightsgate.h"
#include "widgets/windowregistry.h"

#include "common/dberror.h"
#include "common/sql.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace queries {

namespace {
// Fetches the current connection anew at each call.
QSqlDatabase db() {
    return Tform_data::current()->conn();
}
} // namespace

LineQueryWindow::LineQueryWindow(const LineQuery& descriptor, QWidget* parent) : QueryWindow(parent), m_d(descriptor) {
    // The object name drops the first six characters of the class name. For example, Tform_rkcx_qb
    // gives form_rkcx_qb.
    setObjectName(QStringLiteral("form_") + m_d.className.mid(6));
    setWindowTitle(m_d.className);
    resize(960, 520);
    addHandler<LineQueryWindow>("ToolButton12", "查询&F", &LineQueryWindow::ToolButton12Click);
    addHandler<LineQueryWindow>("ToolButton13", "刷新&R", &LineQueryWindow::ToolButton13Click);
    addToolSeparator();
    addHandler<LineQueryWindow>("ToolButton3", "删除&D", &LineQueryWindow::ToolButton3Click);
    addNavigationTools();
    addPrintTool(m_d.printMenu);
    addToolSeparator();
    addHandler<QueryWindow>("ToolButton11", "退出&X", &QueryWindow::ToolButton11Click);

    // Edit1 stays hidden. It holds the je sum of the last list for amountTotal and the print job.
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->hide();
    // No criteria panel is built here, because the criteria are read from the header window.
    buildFrame(m_d.dataset, m_d.columns, nullptr);

    // The remark action, double-click and panel exist only when the descriptor names a remark
    // column. N3Click and SpeedButton1Click test m_remarkPanel for that case.
    if (!m_d.remarkColumn.isEmpty()) {
        auto* n3 = new QAction(QStringLiteral("显示此条备注内容"), grid());
        n3->setObjectName(QStringLiteral("N3"));
        grid()->addAction(n3);
        grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
        connect(n3, &QAction::triggered, this, &LineQueryWindow::N3Click);
        connect(grid(), &QTableView::doubleClicked, this, &LineQueryWindow::DBGrid1DblClick);

        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel1"));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(panel);
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("备注："), panel));
        top->addStretch();
        auto* hide = new QToolButton(panel);
        hide->setObjectName(QStringLiteral("SpeedButton1"));
        hide->setText(QStringLiteral("×"));
        top->addWidget(hide);
        layout->addLayout(top);
        m_memo = new QPlainTextEdit(panel);
        m_memo->setObjectName(QStringLiteral("Memo1"));
        m_memo->setReadOnly(true);
        layout->addWidget(m_memo);
        // The panel is placed by fixed geometry instead of a layout, so it floats over the grid.
        // N3Click raises it to keep it on top.
        panel->setGeometry(200, 120, 360, 180);
        panel->hide();
        m_remarkPanel = panel;
        connect(hide, &QToolButton::clicked, this, &LineQueryWindow::SpeedButton1Click);
    }

    // The find callback holds a guarded pointer. After the window is destroyed it returns false
    // instead of calling into a freed object.
    QPointer<LineQueryWindow> self(this);
    MasterFind::shared().registerFind(m_d.findCaption, [self](const FindRequest& r) { return self && self->find(r); });
}

HeaderQueryWindow* LineQueryWindow::headerWindow() const {
    // This is null when the header window does not exist or is not a HeaderQueryWindow. Callers
    // then return or skip the period.
    return qobject_cast<HeaderQueryWindow*>(forms::object(m_d.headerWindow));
}

QStringList LineQueryWindow::rowTools() const {
    return navigationTools() << QStringLiteral("ToolButton3");
}

QString LineQueryWindow::amountTotal() const {
    return m_edit1->text();
}

void LineQueryWindow::setAmountTotal(const QString& value) {
    m_edit1->setText(value);
}

// Runs the list and returns its totals. m_totals keeps the sums in the order given, and Edit1
// always takes the je sum, whichever sums were asked for.
Totals LineQueryWindow::countAndList(const QStringList& sums, const QString& status, const Bound& condition) {
    const Totals totals = runList(listOf(m_d.table, condition, sums));
    m_totals.clear();
    for (const QString& s : sums)
        m_totals << totals.sum(s);
    m_edit1->setText(totals.sum(QStringLiteral("je")));
    setStatus(statusText(status, totals));
    return totals;
}

void LineQueryWindow::Actrkcx_qbExecute() {
    HeaderQueryWindow* header = headerWindow();
    if (!header)
        return;
    try {
        const HeaderQuery& h = header->descriptor();
        // The header's on-screen criteria become a bound condition using that header's criteria
        // fields and audit flag.
        const Bound condition = criteriaCondition(h.criteria, header->criteria(), true, h.hasAudit);
        const QueryScope scope{m_d.table, QStringLiteral("bm"), QStringLiteral("000000000")};
        countAndList(m_d.sums, m_d.criteriaStatus, conditionOf(scope, condition, true));
        // Only kinds whose totals live in the header push the fresh sums back to it, so the header
        // prints the same figures.
        if (m_d.totalsInHeader)
            header->setTotals(m_totals);
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

bool LineQueryWindow::find(const FindRequest& request) {
    const std::optional<Bound> condition = findCondition(m_d.find, request.field, request.comparison, request.value);
    // A field with no find entry raises Failure, with the field text cut down for the message.
    if (!condition)
        throw Failure(QStringLiteral("没有可以查询的字段：") + dberror::cutForMessage(request.field));
    const Totals totals = countAndList(m_d.sums, m_d.findStatus, *condition);
    // When the result is empty and the descriptor has an empty-status text, the window beeps and
    // that text replaces the usual status.
    if (totals.count == 0 && !m_d.findEmptyStatus.isEmpty()) {
        dialogs::beep();
        setStatus(m_d.findEmptyStatus);
    }
    // This returns true whenever it is reached; failures leave by exception.
    return true;
}

void LineQueryWindow::Actfind1Execute() {
    QWidget* dialog = forms::window(QStringLiteral("Tform_gyscx"));
    if (!dialog)
        return;
    // Reads a named child of the find dialog as a combo or a line edit. If neither exists, it
    // gives an empty string.
    const auto text = [dialog](const char* name) {
        if (auto* c = dialog->findChild<QComboBox*>(QLatin1String(name)))
            return c->currentText();
        if (auto* e = dialog->findChild<QLineEdit*>(QLatin1String(name)))
            return e->text();
        return QString();
    };
    try {
        // The three texts are passed in order as field, comparison and value.
        find({text("ComboBox1"), text("ComboBox2"), text("Edit1")});
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

void LineQueryWindow::ToolButton12Click() {
    auto* dialog = qobject_cast<Tform_gyscx*>(forms::window(QStringLiteral("Tform_gyscx")));
    if (!dialog)
        return;
    QStringList captions;
    for (const FindField& f : m_d.find)
        captions << f.caption;
    // The dialog is offered the captions of the descriptor's find fields, in their order.
    dialog->openFor(this, m_d.findCaption, captions);
}

void LineQueryWindow::ToolButton13Click() {
    try {
        // The refresh lists the whole table with the refresh sums and status and no criteria.
        countAndList(m_d.refreshSums, m_d.refreshStatus, conditionOf({m_d.table, {}, {}}, {}, false));
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

void LineQueryWindow::showEvent(QShowEvent* event) {
    QueryWindow::showEvent(event);
    // Only a show from code refreshes. Afterwards the row tools follow whether any row came back.
    if (event->spontaneous())
        return;
    ToolButton13Click();
    setToolsEnabled(rowTools(), rowCount() > 0);
}

void LineQueryWindow::ToolButton3Click() {
    const QSqlRecord row = currentRecord();
    if (row.isEmpty())
        return;
    // bh is read before any prompt, so the line deleted is the one that was current at the click.
    const qint64 bh = row.value(QStringLiteral("bh")).toLongLong();
    const LineTables tables{m_d.table, m_d.headerTable, m_d.key, m_d.headerTotals, m_d.queueOnLast};
    LineDelete result = LineDelete::LineGone;
    try {
        // The window is also reached from the summaries, not only through the menu command's gate.
        if (!rights::check(this, m_d.rightKey))
            return;
        dialogs::beep();
        if (dialogs::ask(this, QStringLiteral("你确定要删除此条记录,记录删除后不可恢复。你确定要删除？"))) {
            const LineInfo info = lineInfo(db(), tables, bh);
            bool removeDocument = false;
            // The user is asked about the related records only when the line is found and is the
            // last of its document. Otherwise removeDocument stays false.
            if (info.found && info.documentLines == 1)
                removeDocument = dialogs::confirm(
                    this,
                    QStringLiteral(
                        "这是此张单据的最后一条记录,是否要删除和此单据有关的其它单据记录。yes>删除和此条单据有关的"
                        "其它单据记录。n0>仅删除此条记录，不删除其它有关记录？"),
                    QStringLiteral("确认"));
            // HeaderMissing gets a message, but the list is still rerun by the header's criteria,
            // whichever list was on screen.
            result = deleteLine(db(), tables, bh, removeDocument);
            if (result == LineDelete::HeaderMissing)
                dialogs::information(this, QStringLiteral("无法找到与其相关连的表，无法删除！"));
            Actrkcx_qbExecute();
            // The success message comes after the relist, so the grid no longer shows the row when
            // the message appears.
            if (result == LineDelete::Deleted)
                dialogs::information(this, QStringLiteral("此条记录已成功被删除！"));
        }
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    // This is also reached when the user declines, so an empty list keeps its row tools off.
    if (rowCount() == 0)
        setToolsEnabled(rowTools(), false);
}

void LineQueryWindow::PopupMenurkcx_qbPopup() {
    stampOperator();
    HeaderQueryWindow* header = headerWindow();
    // The period is stamped only when the title equals the descriptor's caption and the header's
    // period box is ticked. Without a header, null dates are passed.
    const bool withPeriod = header && windowTitle() == m_d.caption && header->periodTicked();
    try {
        stampPeriod(withPeriod, header ? header->periodFrom() : QDate(), header ? header->periodTo() : QDate());
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

PrintJob LineQueryWindow::printJob() const {
    // Starts from the descriptor's job. Its totals are either every sum of the last list, in
    // order, or only the amount total from Edit1.
    PrintJob job = m_d.print;
    job.totals = m_d.totalsInHeader ? m_totals : QStringList{amountTotal()};
    return job;
}

void LineQueryWindow::N3Click() {
    if (!m_remarkPanel)
        return;
    // The text comes from the remark column of the current record. The panel is raised so it sits
    // above the grid it overlaps.
    m_memo->setPlainText(currentRecord().value(m_d.remarkColumn).toString());
    m_remarkPanel->show();
    m_remarkPanel->raise();
}

// Double-click is connected only when a remark column exists, and it shows the same panel as the
// menu action.
void LineQueryWindow::DBGrid1DblClick() {
    N3Click();
}

void LineQueryWindow::SpeedButton1Click() {
    if (m_remarkPanel)
        m_remarkPanel->hide();
}

bool LineQueryWindow::remarkShown() const {
    return m_remarkPanel && m_remarkPanel->isVisible();
}

QString LineQueryWindow::remark() const {
    return m_memo ? m_memo->toPlainText() : QString();
}

} // namespace queries

using queries::lineQuery;
using queries::Member;

// Each of these five windows only passes the descriptor of its document kind.
Tform_rkcx_qb::Tform_rkcx_qb(QWidget* parent) : LineQueryWindow(lineQuery(Member::GoodsIn), parent) {}
Tform_ckcx_qb::Tform_ckcx_qb(QWidget* parent) : LineQueryWindow(lineQuery(Member::GoodsOut), parent) {}
Tform_tkcx_qb::Tform_tkcx_qb(QWidget* parent) : LineQueryWindow(lineQuery(Member::Transfer), parent) {}
Tform_shcx_qb::Tform_shcx_qb(QWidget* parent) : LineQueryWindow(lineQuery(Member::Loss), parent) {}
Tform_pdcx_qb::Tform_pdcx_qb(QWidget* parent) : LineQueryWindow(lineQuery(Member::Stocktake), parent) {}
