/*
 * Is the query window for assembly or dismantling documents; the DocKind chosen at construction
 * supplies the table names and the verb used in titles. A tool bar, the criteria boxes, a grid
 * over an sql::ListModel that fetches rows in batches, and a totals line are stacked vertically.
 * Showing the window resets the criteria and lists every document of the set. 查询 builds
 * QueryCriteria from the ticked boxes and keeps them in m_last, and 刷新 clears m_last. A delete
 * lists again with m_last, so the criteria survive. The model's column 0 holds the hidden id, so
 * the grid's visible columns start at 1.
 */
#include "documentquerywindow.h"

#include "datamodule.h"
#include "documents.h"
#include "docwindow.h"
#include "modulewidgets.h"

#include "common/dates.h"
#include "common/listmodel.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/columnfit.h"
#include "platform/dialogs.h"
#include "widgets/datefield.h"
#include "widgets/quickentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace zelmar {
namespace {

Tform_data& dm() {
    return Tform_data::instance();
}

} // namespace

DocumentQueryWindow::DocumentQueryWindow(DocKind::Id id, QWidget* parent)
    : widgets::FormWindow(parent), m_kind(DocKind::of(id)) {
    const QString& v = m_kind.verb;
    setObjectName(id == DocKind::Assembly ? QStringLiteral("Tform_zzcx") : QStringLiteral("Tform_cxcx"));
    resize(980, 600);
    auto* bar = new QHBoxLayout;
    const QList<QPair<const char*, QString>> buttons{
        {"ToolButton12", QStringLiteral("查询&F")}, {"ToolButton9", QStringLiteral("查看详细&O")},
        {"ToolButton13", QStringLiteral("刷新&R")}, {"ToolButton3", QStringLiteral("删除&D")},
        {"ToolButton1", QStringLiteral("第一&A")},  {"ToolButton5", QStringLiteral("上一&M")},
        {"ToolButton6", QStringLiteral("下一&N")},  {"ToolButton16", QStringLiteral("最后&L")},
        {"ToolButton11", QStringLiteral("退出&X")}};
    // Each button is connected by its object name; only ToolButton11 (退出) falls through to
    // close().
    for (const auto& [name, text] : buttons) {
        QPushButton* b = makeButton(text, QString::fromLatin1(name), this);
        bar->addWidget(b);
        const QString n = QString::fromLatin1(name);
        if (n == QLatin1String("ToolButton12"))
            platform::connectGuarded(b, &QPushButton::clicked, this, &DocumentQueryWindow::ToolButton12Click);
        else if (n == QLatin1String("ToolButton9"))
            platform::connectGuarded(b, &QPushButton::clicked, this, &DocumentQueryWindow::ToolButton9Click);
        else if (n == QLatin1String("ToolButton13"))
            platform::connectGuarded(b, &QPushButton::clicked, this, &DocumentQueryWindow::ToolButton13Click);
        else if (n == QLatin1String("ToolButton3"))
            platform::connectGuarded(b, &QPushButton::clicked, this, &DocumentQueryWindow::ToolButton3Click);
        else if (n == QLatin1String("ToolButton1"))
            platform::connectGuarded(b, &QPushButton::clicked, this, &DocumentQueryWindow::ToolButton1Click);
        else if (n == QLatin1String("ToolButton5"))
            platform::connectGuarded(b, &QPushButton::clicked, this, &DocumentQueryWindow::ToolButton5Click);
        else if (n == QLatin1String("ToolButton6"))
            platform::connectGuarded(b, &QPushButton::clicked, this, &DocumentQueryWindow::ToolButton6Click);
        else if (n == QLatin1String("ToolButton16"))
            platform::connectGuarded(b, &QPushButton::clicked, this, &DocumentQueryWindow::ToolButton16Click);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        // The row buttons are 查看详细, 删除 and the four moves; 查询, 刷新 and 退出 stay enabled even with an
        // empty list.
        if (n != QLatin1String("ToolButton12") && n != QLatin1String("ToolButton13") &&
            n != QLatin1String("ToolButton11"))
            m_rowButtons << b;
    }
    bar->addStretch();

    auto* criteria = new QGridLayout;
    // Each box is registered in m_checks so that check() finds it by object name.
    // ToolButton12Click uses the result without a null test, so those names must match the ones
    // given here.
    const auto checkBox = [&](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        m_checks << c;
        return c;
    };
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Edit1"));
    m_outbound = new QComboBox(this);
    m_outbound->setObjectName(QStringLiteral("ComboBox1"));
    m_outbound->setEditable(true);
    m_inbound = new QComboBox(this);
    m_inbound->setObjectName(QStringLiteral("ComboBox3"));
    m_inbound->setEditable(true);
    // A warehouse name reads whole in the box.
    for (QComboBox* c : {m_outbound, m_inbound}) {
        c->setMinimumContentsLength(10);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), this);
    m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), this);
    widgets::moveOnFromEveryChoice(this);
    // Row 0 holds number, outbound and inbound; row 1 holds the date tick, with the from/to range
    // spanning columns 1 to 5.
    criteria->addWidget(checkBox("CheckBox1", v + QStringLiteral("单编号")), 0, 0);
    criteria->addWidget(m_number, 0, 1);
    criteria->addWidget(checkBox("CheckBox2", QStringLiteral("出货仓库")), 0, 2);
    criteria->addWidget(m_outbound, 0, 3);
    criteria->addWidget(checkBox("CheckBox4", QStringLiteral("收货仓库")), 0, 4);
    criteria->addWidget(m_inbound, 0, 5);
    criteria->addWidget(checkBox("CheckBox5", v + QStringLiteral("日期")), 1, 0);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("从"), this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(m_to);
    range->addStretch();
    criteria->addLayout(range, 1, 1, 1, 5);

    m_model = new sql::ListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // The widths a listing sets are the least: a longer title or value widens its column.
    platform::keepColumnsFitted(m_grid);
    platform::connectGuarded(m_grid, &QTableView::doubleClicked, this, &DocumentQueryWindow::ToolButton9Click);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    // Once the data changes after a listing, the totals line is replaced by the changed-list
    // notice.
    connect(m_model, &sql::ListModel::changedSinceListed, this, [this] { m_status->setText(sql::listChangedText()); });
    // Told as the grid scrolls: the message waits until the view's fetch is done.
    connect(
        m_model, &sql::ListModel::readFailed, this,
        [this](const QString& text) {
            // The totals would be wrong for a list cut short, so the cut notice takes their place.
            m_status->setText(sql::listCutText());
            platform::Application::reportError(text);
        },
        Qt::QueuedConnection);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(QStringLiteral("统计"), this));
    statusRow->addWidget(m_status, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(criteria);
    layout->addWidget(m_grid, 1);
    layout->addLayout(statusRow);
}

QString DocumentQueryWindow::totals() const {
    return m_status->text();
}

// Returns nullptr for an unknown name.
QCheckBox* DocumentQueryWindow::check(const QString& name) const {
    for (QCheckBox* c : m_checks)
        if (c->objectName() == name)
            return c;
    return nullptr;
}

void DocumentQueryWindow::setRowButtons(bool on) {
    for (QPushButton* b : std::as_const(m_rowButtons))
        b->setEnabled(on);
}

// Fetches every remaining batch first, so the count covers the whole listing and not just the rows
// already read; m_model->rowCount(), used elsewhere in the window, counts only the fetched rows.
int DocumentQueryWindow::rowCount() const {
    while (m_model->canFetchMore())
        m_model->fetchMore();
    return m_model->rowCount();
}

QString DocumentQueryWindow::cellText(int row, int column) const {
    // Column 0 is the hidden id, so callers count from the first shown column.
    return m_model->index(row, column + 1).data().toString();
}

QString DocumentQueryWindow::headerText(int column) const {
    return m_model->headerData(column + 1, Qt::Horizontal).toString();
}

int DocumentQueryWindow::currentRow() const {
    // Gives -1 when the grid has no current cell.
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

std::optional<QueryRow> DocumentQueryWindow::current() const {
    const int r = currentRow();
    // Checked against the fetched rows only; a row outside them gives no document.
    if (r < 0 || r >= m_model->rowCount())
        return std::nullopt;
    return DocumentQuery::rowOf(m_model->record(r));
}

// Settles any pending save, shows the notices it gathers, then lists through the model and sets
// the titles and widths. A failure while settling is ignored, but a failing listing throws
// sql::Error to the caller.
void DocumentQueryWindow::list(const QueryCriteria* criteria) {
    QList<Message> notices;
    try {
        // A save cut off between its two commits is settled first, as a save does: a failed one is not listed.
        Documents::settlePending(dm().sc(), dm().conn(), Session::instance().set(), &notices);
    } catch (const sql::Error&) {
        // The list shows what sc_model.mdb holds; the next save or login settles it.
    }
    for (const Message& m : notices)
        showMessage(this, m);
    const DocumentQuery query(m_kind, dm().sc(), Session::instance().set());
    // The totals text comes from the listing itself, so it matches the rows listed.
    m_status->setText(query.listInto(*m_model, criteria));
    const QString& v = m_kind.verb;
    // The eleventh column shows the loss/gain amount, titled for what it shows.
    const QStringList titles{
        v + QStringLiteral("单编号"),   v + QStringLiteral("日期"),     QStringLiteral("收货仓库"),
        QStringLiteral("出货仓库"),     v + QStringLiteral("货品编号"), v + QStringLiteral("货品简名"),
        v + QStringLiteral("数量"),     v + QStringLiteral("单价"),     v + QStringLiteral("金额"),
        v + QStringLiteral("损溢金额"), QStringLiteral("摘要")};
    // There are eleven widths, one per title, each applied one column to the right of the hidden
    // id.
    const int widths[] = {150, 80, 90, 100, 95, 90, 70, 60, 70, 90, 100};
    for (int c = 0; c < titles.size(); ++c) {
        m_model->setHeaderData(c + 1, Qt::Horizontal, titles.at(c));
        m_grid->setColumnWidth(c + 1, widths[c]);
    }
    m_grid->setColumnHidden(0, true);
    // The current cell is set in column 1, because column 0 is hidden.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 1));
}

void DocumentQueryWindow::FormShow() {
    m_number->clear();
    m_outbound->setEditText(QString());
    m_inbound->setEditText(QString());
    m_to->setDate(dates::Clock::today());
    // The query uses >= and <=, so both ends count: the default range covers 31 days.
    m_from->setDate(dates::Clock::today().addDays(-30));
    // The list comes first because setRowButtons() reads the row count it leaves.
    ToolButton13Click();
    setRowButtons(m_model->rowCount() > 0);
    try {
        QStringList warehouses;
        // The warehouses come from the server set; if that read fails, an error is shown but the
        // list already shown stays.
        for (const QSqlRecord& r : sql::rows(dm().conn(), QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq")))
            warehouses << r.value(0).toString();
        for (QComboBox* c : {m_outbound, m_inbound}) {
            c->clear();
            c->addItems(warehouses);
            // The boxes end empty so that no warehouse is picked as a criterion by default.
            c->setEditText(QString());
        }
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void DocumentQueryWindow::ToolButton13Click() {
    // With no remembered criteria, a later delete lists every document again.
    m_last.reset();
    try {
        list(nullptr);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void DocumentQueryWindow::ToolButton12Click() {
    QueryCriteria c;
    c.byNumber = check(QStringLiteral("CheckBox1"))->isChecked();
    c.number = m_number->text();
    c.byOutbound = check(QStringLiteral("CheckBox2"))->isChecked();
    c.outbound = m_outbound->currentText();
    c.byInbound = check(QStringLiteral("CheckBox4"))->isChecked();
    c.inbound = m_inbound->currentText();
    c.byDate = check(QStringLiteral("CheckBox5"))->isChecked();
    c.from = m_from->date();
    c.to = m_to->date();
    // With nothing ticked there is a beep and a prompt, and the last criteria are kept.
    if (!c.anyTicked()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择要查询的字段。（注：在要选择的字段前打√）！"));
        return;
    }
    // The criteria are kept before listing, so a delete lists with them even if this listing
    // fails.
    m_last = c;
    try {
        list(&c);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void DocumentQueryWindow::ToolButton9Click() {
    const auto row = current();
    if (!row) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以查看！"));
        return;
    }
    // The document window is looked up by form name; if none is found, nothing opens.
    const QString doc = m_kind.id == DocKind::Assembly ? QStringLiteral("Tform_sczzd") : QStringLiteral("Tform_sccxd");
    if (auto* w = qobject_cast<DocWindow*>(forms::window(doc)))
        w->openView(this, row->zzbh);
}

void DocumentQueryWindow::ToolButton3Click() {
    const auto row = current();
    if (!row) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以删除！"));
        return;
    }
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("你确定要删除此张单据,单据删除后不可恢复。你确定要删除？")))
        return;
    try {
        // The position is taken before the delete so the selection can stay in place. For example,
        // deleting row 4 of 5 leaves 4 rows, and min(4, 3) selects row 3.
        const int at = currentRow();
        DocumentQuery query(m_kind, dm().sc(), Session::instance().set());
        query.remove(*row);
        // The list without the deleted row; the totals stay those of the last listing.
        query.listInto(*m_model, m_last ? &*m_last : nullptr);
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(std::min(at, m_model->rowCount() - 1), 1));
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
        // On failure there is no success message, and the row buttons keep their state.
        return;
    }
    dialogs::information(this, QStringLiteral("此张单据已成功被删除！"));
    if (m_model->rowCount() == 0)
        setRowButtons(false);
}

void DocumentQueryWindow::ToolButton1Click() {
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 1));
}

void DocumentQueryWindow::ToolButton5Click() {
    // Nothing happens on the first row or with no current row.
    if (currentRow() > 0)
        m_grid->setCurrentIndex(m_model->index(currentRow() - 1, 1));
}

void DocumentQueryWindow::ToolButton6Click() {
    // At the last fetched row the next batch is read first, so 下一 can cross a batch boundary.
    if (currentRow() + 1 >= m_model->rowCount() && m_model->canFetchMore())
        m_model->fetchMore();
    if (currentRow() + 1 < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(currentRow() + 1, 1));
}

void DocumentQueryWindow::ToolButton16Click() {
    // The rest in one read, the rows shown checked once with it, not batch by batch each with its own check.
    try {
        // If reading fails, the cut notice and the error are shown, and the selection still moves
        // to the last row that was read.
        m_model->readToEnd();
    } catch (const sql::Error& e) {
        m_status->setText(sql::listCutText());
        platform::Application::reportError(e.text());
    }
    // This calls the window's rowCount(), which fetches anything readToEnd() left, so the last row
    // is the true end.
    const int rows = rowCount();
    if (rows > 0)
        m_grid->setCurrentIndex(m_model->index(rows - 1, 1));
}

} // namespace zelmar
