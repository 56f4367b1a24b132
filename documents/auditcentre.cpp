/*
 * Runs the audit centre window: a list page of unaudited queue rows filtered by kind, and a page
 * that un-audits a posted document by type and number. A non-spontaneous show resets the page to
 * 全部单据 through showChoice and runList, which reopen the data module's dataset ADOdjsh and feed it
 * through DatasetColumns and AuditListModel to the grid. Each post, void, mark and un-audit goes
 * through an AuditService made afresh on the data module's connection, and afterwards the list is
 * rerun or patched in place. postWorklist runs batches under a wait cursor and a progress dialog,
 * and lifts the cursor around every message.
 */
#include "auditcentre.h"

#include "startupwindows.h"

#include "entrywindow.h"

#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "widgets/formwindow.h"
#include "widgets/quickentry.h"
#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "widgets/windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace documents {

// The list as the grid shows it: kind, state and batch columns centred, and rows posted since the list was last
// run shown "已审核" until the next run.
class AuditListModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // The whole state column is announced as changed because the row holding this number is not
    // searched for, so the view asks data() again for every row; an empty list skips the signal.
    void markPosted(const QString& number) {
        m_posted.insert(number);
        if (rowCount() > 0)
            emit dataChanged(index(0, StateColumn), index(rowCount() - 1, StateColumn));
    }
    // Sends no signal of its own: runList calls it right after reopening the dataset, and the
    // reset that comes with the reopen already redraws the grid.
    void forgetPosted() { m_posted.clear(); }
    QVariant data(const QModelIndex& index, int role) const override {
        // Columns 1 to 3 are the kind, state and batch columns, in the order the constructor gives
        // to DatasetColumns.
        if (role == Qt::TextAlignmentRole && index.column() >= 1 && index.column() <= 3)
            return int(Qt::AlignCenter);
        // The number is read from column 0 of the same row. For example, after markPosted("X"),
        // the row whose djbh is X shows 已审核 even though its dataset value is still 未审核.
        if (role == Qt::DisplayRole && index.column() == StateColumn &&
            m_posted.contains(QIdentityProxyModel::data(this->index(index.row(), 0), Qt::DisplayRole).toString()))
            return QStringLiteral("已审核");
        return QIdentityProxyModel::data(index, role);
    }

private:
    // Column 2 is shbz, the third column handed to DatasetColumns.
    static constexpr int StateColumn = 2;
    // Numbers posted since the last run of the list. It is filled only by markPosted and emptied
    // by forgetPosted.
    QSet<QString> m_posted;
};

} // namespace documents

using namespace documents;

namespace {

// Entry i - 1 is the choice of radio button i. The first is the text AuditService::allKinds()
// returns, so it lists every kind; each other text is passed on as the djmc filter.
const char* const choices[] = {"全部单据", "入库单据", "出库单据", "退货入库", "调拨单据",
                               "借货单据", "退货出库", "损耗单据", "还货单据"};
// Sets each radio's visibility in the same order as choices. A hidden radio still exists and keeps
// its slot connected.
const bool shownChoice[] = {true, true, true, false, true, false, false, true, false};

// button is 1-based and must be 1 to 9, matching the nine entries of choices.
QString choiceOf(int button) {
    return QString::fromUtf8(choices[button - 1]);
}

QSqlDatabase db() {
    return Tform_data::current()->conn();
}

// The name under which the data module reopens and reruns the list, and looks up the dataset the
// grid reads.
const QString listName = QStringLiteral("ADOdjsh");

} // namespace

// Object names are given to the controls because code finds them by name; refreshAfterPosting, for
// instance, compares a radio's objectName with the kind's auditRadio.
Tform_shzx::Tform_shzx(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_shzx"));
    setWindowTitle(QStringLiteral("单据审核中心"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages);

    // Page 审核单据: tool bar, kind choices, list, status bar.
    auto* auditPage = new QWidget;
    auditPage->setObjectName(QStringLiteral("TabSheet1"));
    m_pages->addTab(auditPage, QStringLiteral("审核单据"));
    auto* auditLayout = new QVBoxLayout(auditPage);
    auditLayout->setContentsMargins(2, 2, 2, 0);
    auditLayout->setSpacing(2);
    auto* toolBar = new QToolBar(auditPage);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto tool = [&](const char* name, const char* caption, void (Tform_shzx::*handler)()) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        b->setAutoRaise(true);
        // QToolBar::addWidget returns the QAction through which a toolbar widget is shown or
        // hidden, so that action is kept on the button as the property toolAction.
        b->setProperty("toolAction", QVariant::fromValue(static_cast<QObject*>(toolBar->addWidget(b))));
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    tool("ToolButton1", "修改&E", &Tform_shzx::ToolButton1Click);
    tool("ToolButton7", "作废&D", &Tform_shzx::ToolButton7Click);
    toolBar->addSeparator();
    tool("ToolButton2", "过帐&S", &Tform_shzx::ToolButton2Click);
    tool("ToolButton3", "批量过帐&A", &Tform_shzx::ToolButton3Click)
        ->setToolTip(QStringLiteral("在所选单据上右击,单击\"将此单据加入批量过帐\"即可."));
    tool("ToolButton5", "全部过帐&P", &Tform_shzx::ToolButton5Click);
    toolBar->addSeparator();
    tool("ToolButton8", "刷新&P", &Tform_shzx::ToolButton8Click);
    toolBar->addSeparator();
    tool("ToolButton11", "退出&X", &Tform_shzx::ToolButton11Click);
    auditLayout->addWidget(toolBar);

    auto* middle = new QHBoxLayout;
    auto* choicePanel = new QFrame(auditPage);
    choicePanel->setObjectName(QStringLiteral("Panel1"));
    choicePanel->setFrameShape(QFrame::StyledPanel);
    auto* choiceLayout = new QVBoxLayout(choicePanel);
    choiceLayout->setContentsMargins(4, 4, 4, 4);
    // The slots are kept in radio order, so button i connects to RadioButton{i}Click, and that
    // slot calls showChoice(i).
    void (Tform_shzx::*handlers[])() = {
        &Tform_shzx::RadioButton1Click, &Tform_shzx::RadioButton2Click, &Tform_shzx::RadioButton3Click,
        &Tform_shzx::RadioButton4Click, &Tform_shzx::RadioButton5Click, &Tform_shzx::RadioButton6Click,
        &Tform_shzx::RadioButton7Click, &Tform_shzx::RadioButton8Click, &Tform_shzx::RadioButton9Click};
    for (int i = 1; i <= 9; ++i) {
        auto* r = new QRadioButton(choiceOf(i), choicePanel);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i));
        r->setVisible(shownChoice[i - 1]);
        connect(r, &QRadioButton::clicked, this, handlers[i - 1]);
        choiceLayout->addWidget(r);
        m_radios << r;
    }
    m_radios.first()->setChecked(true);
    choiceLayout->addStretch();
    middle->addWidget(choicePanel);

    // The number column is wider than the others' sum would allow, so that a whole number shows.
    m_columns = new DatasetColumns({{"djbh", QStringLiteral("单据编号"), 150},
                                    {"djmc", QStringLiteral("单据类型"), 60, ColumnSpec::Plain, true},
                                    {"shbz", QStringLiteral("是否审核"), 60, ColumnSpec::Plain, true},
                                    {"plgz1", QStringLiteral("批量过帐"), 60, ColumnSpec::Plain, true},
                                    {"zy", QStringLiteral("摘           要"), 300}},
                                   this);
    // The proxy sits between the dataset columns and the grid, so a posted row can read 已审核
    // without the queue being read again.
    m_model = new AuditListModel(this);
    m_model->setSourceModel(m_columns);
    m_grid = new QTableView(auditPage);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->hide();
    for (const auto& [column, width] : {std::pair{0, 150}, {1, 60}, {2, 60}, {3, 60}, {4, 300}})
        m_grid->setColumnWidth(column, width);
    // A right-click shows the two actions below, which set or clear the current row's batch mark
    // through markCurrent.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* n1 = new QAction(QStringLiteral("此单据加入批量过帐"), m_grid);
    n1->setObjectName(QStringLiteral("N1"));
    auto* n2 = new QAction(QStringLiteral("此单据取消批量过帐"), m_grid);
    n2->setObjectName(QStringLiteral("N2"));
    m_grid->addAction(n1);
    m_grid->addAction(n2);
    connect(n1, &QAction::triggered, this, &Tform_shzx::N1Click);
    connect(n2, &QAction::triggered, this, &Tform_shzx::N2Click);
    middle->addWidget(m_grid, 1);
    auditLayout->addLayout(middle, 1);

    auto* status = new QStatusBar(auditPage);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    m_hint = new QLabel(QStringLiteral("提示"), status);
    m_count = new QLabel(status);
    m_count->setObjectName(QStringLiteral("StatusPanel1"));
    status->addWidget(m_hint);
    status->addWidget(m_count, 1);
    auditLayout->addWidget(status);

    // Page 反审单据.
    auto* reversePage = new QWidget;
    reversePage->setObjectName(QStringLiteral("TabSheet2"));
    m_pages->addTab(reversePage, QStringLiteral("反审单据"));
    auto* form = new QGridLayout(reversePage);
    form->setContentsMargins(24, 20, 24, 12);
    form->setVerticalSpacing(10);
    form->addWidget(new QLabel(QStringLiteral("请选择要反审核的单据类型："), reversePage), 0, 0);
    m_type = new QComboBox(reversePage);
    m_type->setObjectName(QStringLiteral("ComboBox1"));
    m_type->setEditable(true);
    m_type->setInsertPolicy(QComboBox::NoInsert);
    // Only kinds with an unauditName are offered. The combo is editable but inserts nothing, so
    // typed text that matches no kind gets failureText from checkUnaudit.
    for (const DocumentKind& k : kinds())
        if (!k.unauditName.isEmpty())
            m_type->addItem(k.unauditName);
    form->addWidget(m_type, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("请录入要反审核的单据编号："), reversePage), 1, 0);
    m_number = new QLineEdit(reversePage);
    m_number->setObjectName(QStringLiteral("Edit1"));
    form->addWidget(m_number, 1, 1);
    widgets::moveOnWhenChosen(m_type, m_number);
    auto* note = new QFrame(reversePage);
    note->setObjectName(QStringLiteral("Panel2"));
    note->setStyleSheet(QStringLiteral("#Panel2 { border: 1px solid red; } QLabel { color: red; }"));
    auto* noteLayout = new QGridLayout(note);
    auto* picture = new QLabel(note);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    noteLayout->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
    noteLayout->addWidget(new QLabel(QStringLiteral("注意："), note), 0, 1);
    noteLayout->addWidget(new QLabel(QStringLiteral("1、反审核后，反审核的单据将重新记帐。"), note), 1, 1);
    noteLayout->addWidget(new QLabel(QStringLiteral("2、可能会对库存金额及单价产生影响，所以请慎重。"), note), 2, 1);
    form->addWidget(note, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* start = new QPushButton(QStringLiteral("开始反审核&D"), reversePage);
    start->setObjectName(QStringLiteral("BitBtn4"));
    auto* leave = new QPushButton(QStringLiteral("退出&X"), reversePage);
    leave->setObjectName(QStringLiteral("BitBtn3"));
    buttons->addWidget(start);
    buttons->addWidget(leave);
    form->addLayout(buttons, 3, 0, 1, 2);
    form->setRowStretch(4, 1);
    connect(start, &QPushButton::clicked, this, &Tform_shzx::BitBtn4Click);
    connect(leave, &QPushButton::clicked, this, &Tform_shzx::BitBtn3Click);
    // The given size is the least; text in the installed faces that needs more room gets it.
    setFixedSize(QSize(502, 356).expandedTo(sizeHint()));
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}

// A new service is made on each call, so every call uses the connection the current data module
// holds at that moment.
AuditService Tform_shzx::service() const {
    return AuditService(db());
}

// The stock-check flag comes from the login state's fkc value and is passed to every post and
// batch.
bool Tform_shzx::checksStock() const {
    return stockCheckRequired(LoginState::instance().fkc());
}

// ---- the list ----

void Tform_shzx::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // A show that comes from the window system, such as a restore from minimised, keeps the
    // current list and fields; only a show from the program resets the choice, the list and the
    // un-audit inputs.
    if (event->spontaneous())
        return;
    m_radios.first()->setChecked(true);
    RadioButton1Click();
    m_type->setEditText(QString());
    m_number->clear();
}

void Tform_shzx::runList(const QString& statement, const QVariantList& values) {
    Tform_data* data = Tform_data::current();
    data->reopen(listName, statement, values);
    // The rows are fresh from the database after a reopen, so any overrides showing 已审核 would be
    // stale.
    m_model->forgetPosted();
    // The grid follows its dataset's resets; it is set again only when the data module has another.
    if (m_columns->source() != data->dataset(listName))
        m_columns->setSource(data->dataset(listName));
    // Without this, a freshly run list would have no current row, and currentEntry would still
    // fall back to row 0.
    if (m_model->rowCount() > 0 && !m_grid->currentIndex().isValid())
        setCurrentRow(0);
}

void Tform_shzx::showChoice(int button) {
    // With no data module or connection, the count and list stay as they were and no signal is
    // sent.
    if (!Tform_data::current() || !Tform_data::current()->isConnected())
        return;
    const QString choice = choiceOf(button);
    const AuditService audit = service();
    // The count is read with its own query before the list runs, so it comes from a separate read
    // of the queue.
    m_count->setText(AuditService::countText(choice, audit.unauditedCount(choice)));
    runList(AuditService::listStatement(choice), AuditService::listValues(choice));
    emit listRefreshed(choice);
}

void Tform_shzx::ToolButton8Click() {
    // A refresh always runs the 全部单据 list, whichever radio is checked.
    RadioButton1Click();
}

QList<QueueEntry> Tform_shzx::shownRows() const {
    QList<QueueEntry> out;
    // Reads the source dataset rather than the proxy, so a row shown as 已审核 still gives its queued
    // number. The order matches the grid because the proxy is an identity proxy.
    for (int row = 0; row < m_columns->rowCount(); ++row) {
        const QSqlRecord r = m_columns->record(row);
        out << QueueEntry{r.value(QStringLiteral("djbh")).toString(), r.value(QStringLiteral("djmc")).toString()};
    }
    return out;
}

void Tform_shzx::setCurrentRow(int row) {
    m_grid->setCurrentIndex(m_model->index(row, 0));
}

std::optional<QueueEntry> Tform_shzx::currentEntry() const {
    // With no current index the first row is used. For example, a list of three rows with none
    // selected gives row 0's entry, while an empty list or an empty djbh gives nothing.
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    if (row >= m_columns->rowCount())
        return std::nullopt;
    const QList<QueueEntry> rows = shownRows();
    if (rows.value(row).djbh.isEmpty())
        return std::nullopt;
    return rows.value(row);
}

// ---- batch marks ----

void Tform_shzx::N1Click() {
    markCurrent(true);
}

void Tform_shzx::N2Click() {
    markCurrent(false);
}

void Tform_shzx::markCurrent(bool inBatch) {
    const auto entry = currentEntry();
    if (!entry) {
        dialogs::information(this, inBatch ? QStringLiteral("请选择要批量过帐的单据!")
                                           : QStringLiteral("请选择要取消批量过帐的单据!"));
        return;
    }
    // The row position is taken before the rerun because the rerun resets the dataset;
    // setCurrentRow then selects the same position again.
    const int row = m_grid->currentIndex().row();
    try {
        service().mark(entry->djbh, inBatch);
    } catch (const sql::Error& e) {
        dialogs::warning(this, e.text());
        return;
    }
    Tform_data::current()->rerun(listName);
    setCurrentRow(row);
}

// ---- posting ----

PostResult Tform_shzx::postDocument(const QueueEntry& entry, bool refreshAfter) {
    // batchOnly is false, so a single post does not need the batch mark. Anything other than
    // Posted goes back to the caller unrefreshed and unannounced.
    const PostResult r = service().post(entry.djbh, entry.djmc, checksStock(), false);
    if (r.status != PostResult::Posted)
        return r;
    if (refreshAfter)
        refreshAfterPosting(*kindByName(entry.djmc), entry.djbh);
    if (!r.message.isEmpty())
        dialogs::information(this, r.message);
    return r;
}

void Tform_shzx::refreshAfterPosting(const DocumentKind& kind, const QString& number) {
    // Under 全部单据, the whole list is run again. If the checked radio is the kind's own auditRadio,
    // that choice is run again. In every other case only the row is overlaid with 已审核 until the
    // next run.
    if (m_radios.first()->isChecked()) {
        RadioButton1Click();
        return;
    }
    for (int i = 0; i < m_radios.size(); ++i)
        if (m_radios.at(i)->objectName() == kind.auditRadio && m_radios.at(i)->isChecked()) {
            showChoice(i + 1);
            return;
        }
    m_model->markPosted(number);
}

void Tform_shzx::showStockRefusal(const QString& text) {
    // Shown with the application title and no icon, unlike the other messages.
    dialogs::show(this, platform::Application::title(), text, dialogs::Icon::None, dialogs::Buttons::Ok);
}

void Tform_shzx::ToolButton2Click() {
    dialogs::beep();
    // The question comes before a row is looked for. With no entry, r stays NotPending and the
    // clerk hears that nothing is waiting.
    if (!dialogs::ask(this, QStringLiteral("过帐以后单据不可以修改,你确定此号码的单据过帐？")))
        return;
    const auto entry = currentEntry();
    PostResult r{PostResult::NotPending, QString()};
    try {
        if (entry)
            r = postDocument(*entry);
    } catch (const sql::Error& e) {
        // Rolled back: the document stays queued.
        dialogs::warning(this, e.text());
        return;
    }
    switch (r.status) {
    case PostResult::Posted:
        dialogs::information(this, QStringLiteral("此单据过帐成功！"));
        break;
    case PostResult::Refused:
        showStockRefusal(r.message);
        break;
    case PostResult::NotPending:
        dialogs::beep();
        dialogs::information(this, QStringLiteral("没有单据审核或单据已经被审核！"));
        break;
    }
}

bool Tform_shzx::postWorklist(const QList<QueueEntry>& worklist, bool batchOnly) {
    // The list is run again once at the end (刷新); in between nobody could see it. A long batch shows the wait
    // cursor and its count, and the window is painted as it goes.
    QProgressDialog progress(QStringLiteral("正在过帐单据……"), QString(), 0, worklist.size(), this);
    progress.setWindowTitle(platform::Application::title());
    // The dialog has no cancel button because its cancel text is empty. It appears only after half
    // a second, and with no auto-close it stays until the reset below.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out of this method.
    struct Cursor {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    const auto tell = [&](const BatchStep& step) {
        // The wait cursor is lifted while a message box is open and set again afterwards. A
        // failure text is shown first, then a refusal, then the kind's notice.
        QApplication::restoreOverrideCursor();
        if (!step.failure.isEmpty())
            dialogs::warning(this, QStringLiteral("单据【%1】过帐失败：").arg(step.entry.djbh) + step.failure);
        else if (step.result.status == PostResult::Refused)
            showStockRefusal(step.result.message);
        else
            dialogs::information(this, step.result.message);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    // The count and the painting at most every 100 ms (and at the end): a document takes far less.
    QElapsedTimer shown;
    const auto count = [&](int done, int total) {
        // Calls within 100 ms of the last shown one are dropped, but the last call (done equal to
        // total) always shows. For example, done 3 of 500 at 40 ms is skipped.
        if (done < total && shown.isValid() && shown.elapsed() < 100)
            return;
        shown.start();
        progress.setLabelText(QStringLiteral("正在过帐单据：%1 / %2").arg(done).arg(total));
        progress.setValue(done);
        // Painting happens without letting clicks or keys reach the window in the middle of a
        // batch.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const BatchOutcome outcome = service().postBatch(worklist, checksStock(), batchOnly, tell, count);
    // The progress dialog is hidden before the stop warning appears.
    progress.reset();
    if (outcome.stopped) {
        // The cursor is restored for the warning and then set again, so that the one restore in
        // Cursor's destructor balances the override stack.
        QApplication::restoreOverrideCursor();
        dialogs::warning(this, AuditService::stoppedText(outcome.posted, outcome.stopText));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return false;
    }
    return true;
}

void Tform_shzx::ToolButton3Click() {
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("过帐以后单据不可以修改,批量过帐过程中，可能因为库存量不够而提示退出，"
                                           "如果是库存量不够，请刷新并补充库存量后再过帐！？")))
        return;
    // The grid is switched to the batch-marked rows, and the worklist is taken from them.
    // batchOnly then makes each post check the mark again.
    runList(AuditService::batchStatement(), {});
    const QList<QueueEntry> worklist = shownRows();
    if (worklist.isEmpty()) {
        dialogs::information(this, QStringLiteral("没有单据可以过帐！"));
        return;
    }
    if (postWorklist(worklist, true))
        dialogs::information(this, QStringLiteral("单据批量过帐成功！"));
    // The 全部单据 list is shown again afterwards, whether the batch finished or was stopped.
    ToolButton8Click();
}

void Tform_shzx::ToolButton5Click() {
    dialogs::beep();
    if (!dialogs::ask(this,
                      QStringLiteral("全部过帐将过帐当前显示的所有单据，过帐以后单据不可以修改,全部过帐过程中，"
                                     "可能因为库存量不够而提示退出，如果是库存量不够，请刷新并补充库存量后再过帐！？")))
        return;
    // The worklist is whatever the grid shows at that moment, which may be a single kind's choice
    // or rows marked 已审核 in place.
    const QList<QueueEntry> worklist = shownRows();
    if (worklist.isEmpty()) {
        dialogs::information(this, QStringLiteral("没有单据可以过帐！"));
        return;
    }
    if (postWorklist(worklist, false))
        dialogs::information(this, QStringLiteral("单据全部过帐成功！"));
    ToolButton8Click();
}

// ---- void and modify ----

void Tform_shzx::ToolButton7Click() {
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("你确定要作废此张单据？")))
        return;
    const auto entry = currentEntry();
    VoidResult r;
    try {
        // NotPending covers no entry, an unknown kind, and a document that is already posted or
        // voided; in each case the list is left as it is.
        if (entry)
            r = service().voidDocument(entry->djbh, entry->djmc);
    } catch (const sql::Error& e) {
        dialogs::warning(this, e.text());
        return;
    }
    if (r.status != VoidResult::Voided) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("没有单据作废，此单据被审核或已被作废！"));
        return;
    }
    // The row position is kept and then clipped to the new last row. If the only row was voided,
    // the position becomes -1, the index is invalid and no row is current.
    const int row = m_grid->currentIndex().row();
    Tform_data::current()->rerun(listName);
    setCurrentRow(qMin(row, m_model->rowCount() - 1));
    dialogs::information(this, r.notice);
}

void Tform_shzx::ToolButton1Click() {
    const auto entry = currentEntry();
    if (!entry)
        return;
    const DocumentKind* kind = kindByName(entry->djmc);
    if (!kind)
        return;
    // Which tick runs depends on whether the kind's partner list is suppliers or customers.
    if (kind->partnerList == PartnerList::Suppliers)
        LoginState::instance().tickSupplier();
    else if (kind->partnerList == PartnerList::Customers)
        LoginState::instance().tickCustomer();
    // The return-goods windows are not made at start-up: the first 修改 makes them.
    const QString name = kind->modifyWindow;
    // The window is found or created by its name. A name that yields no widget ends the change
    // silently.
    auto* w = qobject_cast<QWidget*>(forms::ensure(name, [name] { return createDocumentsWindow(name); }));
    if (!w)
        return;
    // An entry window opens the stored document itself, with this centre and the kind's modify
    // caption.
    if (auto* entryWindow = qobject_cast<EntryWindow*>(w)) {
        entryWindow->openStored(this, kind->modifyCaption, entry->djbh);
        return;
    }
    // A window not built on the entry-window base answers to the same names.
    widgets::nameOpener(w, this);
    w->show();
    w->raise();
    // Any other window is driven through its control names: it is given the number in Edit3,
    // ActdisplayExecute is run, save is enabled, and new and the third tool are hidden.
    widgets::setControlVisible(w, QStringLiteral("ToolButton1"), false);
    widgets::setControlVisible(w, QStringLiteral("ToolButton3"), false);
    if (auto* save = w->findChild<QWidget*>(QStringLiteral("ToolButton2")))
        save->setEnabled(true);
    widgets::setControlText(w, QStringLiteral("Edit3"), entry->djbh);
    runHandler(w, QStringLiteral("ActdisplayExecute"));
    if (auto* panel = w->findChild<QWidget*>(QStringLiteral("Panel1")))
        panel->setEnabled(true);
    if (auto* kw = qobject_cast<widgets::FormWindow*>(w))
        kw->setMode(kind->modifyCaption, this);
    else
        w->setWindowTitle(kind->modifyCaption);
    // The centre stays disabled after handing the document over to the other window.
    setEnabled(false);
}

// ---- un-audit ----

void Tform_shzx::BitBtn4Click() {
    const QString number = m_number->text();
    UnauditResult r;
    try {
        // The checks run before the question, so a refused type or number never reaches the
        // confirm dialog.
        r = service().checkUnaudit(m_type->currentText(), number);
        if (r.status == UnauditResult::Ready) {
            // Declining the question ends the un-audit silently, and no SQL is run beyond the
            // checks.
            if (!dialogs::confirm(
                    this,
                    QStringLiteral("单据反审核后，可能会对库存及库存单价产生影响，你确定要反审核单据编号为【") +
                        number + QStringLiteral("】的单据吗？"),
                    QStringLiteral("确认")))
                return;
            r = service().unaudit(*r.kind, number);
        }
    } catch (const sql::Error& e) {
        // A busy database says so; any other failure keeps the window's own text.
        r = {UnauditResult::Refused, e.cause() == sql::Error::Cause::Busy ? e.text() : AuditService::failureText(),
             QString()};
    }
    // Every outcome, including success, is reported through the result's text.
    dialogs::information(this, r.text);
    // A focus name is set only by refusals about the number, so the number field gets the focus.
    if (!r.focus.isEmpty())
        m_number->setFocus();
}

// ---- leaving ----

void Tform_shzx::ToolButton11Click() {
    // The main window is re-enabled before closing, whatever closeEvent then decides.
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    close();
}

void Tform_shzx::BitBtn3Click() {
    ToolButton11Click();
}

void Tform_shzx::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    // Only an accepted close re-enables the main window, so closing through the title bar has the
    // same effect as 退出.
    if (event->isAccepted())
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
}
