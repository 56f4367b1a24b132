/*
 * The 经营历程 window. It has a toolbar, a criteria row (period, optional document type and partner),
 * audit radios, a print-column chooser, the result grid and the total label. FormShow resets the
 * grid and fills the choice lists. 汇总 gathers through BusinessHistory into m_result and shows it.
 * 打印 cuts m_result to the chosen column count for printing. A double-click or the context menu
 * opens the row's document in its entry window. m_result is the state that showing, printing and
 * opening all read.
 */
#include "businesshistorywindow.h"

#include "documents/entrywindow.h"
#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/printentry.h"
#include "widgets/datefield.h"
#include "widgets/formwindow.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QSqlRecord>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using queries::BusinessHistory;
using namespace summarywin;

Tform_jylc::Tform_jylc(QWidget* parent) : SummaryWindow(parent) {
    setObjectName(QStringLiteral("form_jylc"));
    resize(720, 660);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    m_run = addTool(bar, "ToolButton1", "汇总&F");
    connect(m_run, &QToolButton::clicked, this, &Tform_jylc::ToolButton1Click);
    connect(addTool(bar, "ToolButton3", "取消&C"), &QToolButton::clicked, this, &Tform_jylc::ToolButton3Click);
    bar->addSeparator();
    connect(addTool(bar, "ToolButton10", "打印&P"), &QToolButton::clicked, this, &Tform_jylc::ToolButton10Click);
    connect(addTool(bar, "ToolButton11", "退出&X"), &QToolButton::clicked, this, &Tform_jylc::ToolButton11Click);
    layout->addWidget(bar);

    auto* row1 = new QHBoxLayout;
    m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), this);
    m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), this);
    row1->addWidget(new QLabel(QStringLiteral("经营历程期间:从"), this));
    row1->addWidget(m_from);
    row1->addWidget(new QLabel(QStringLiteral("到"), this));
    row1->addWidget(m_to);
    m_typeBox = tick("CheckBox2", "单据类型：", this);
    m_type = combo("ComboBox1", this);
    m_partnerBox = tick("CheckBox1", "往来单位", this);
    m_partner = combo("ComboBox2", this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_typeBox, m_type, m_partnerBox, m_partner})
        row1->addWidget(w);
    row1->addStretch();
    layout->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    m_audit.build(this, row2);
    row2->addWidget(new QLabel(QStringLiteral("打印前"), this));
    m_columns = combo("ComboBox6", this);
    // The print column count offers 3 to 5. The default of 5 prints every column.
    m_columns->addItems({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    m_columns->setCurrentText(QStringLiteral("5"));
    m_columns->setMinimumWidth(60);
    numberKeysOnly(m_columns);
    connect(m_columns, &QComboBox::currentTextChanged, this, &Tform_jylc::ComboBox6Change);
    row2->addWidget(m_columns);
    row2->addWidget(new QLabel(QStringLiteral("列"), this));
    row2->addStretch();
    layout->addLayout(row2);

    m_grid = summarywin::grid(this, 5, "双击查看单据");
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(m_grid);
    QAction* n3 = menu->addAction(QStringLiteral("查看单据详细"));
    n3->setObjectName(QStringLiteral("N3"));
    connect(n3, &QAction::triggered, this, &Tform_jylc::N3Click);
    // The menu pops up where the right-click fell; the position is mapped from viewport
    // coordinates to the screen.
    connect(m_grid, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) { menu->popup(m_grid->viewport()->mapToGlobal(at)); });
    connect(m_grid, &QTableView::doubleClicked, this, &Tform_jylc::StringGrid1DblClick);
    layout->addWidget(m_grid);

    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("产生金额合计:"), this));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("Label4"));
    m_total->setMinimumWidth(100);
    totals->addWidget(m_total);
    layout->addLayout(totals);
}

// Column widths are set again after each time the grid is shown.
void Tform_jylc::showResult() {
    summarywin::show(m_grid, m_result);
    setWidths(m_grid, BusinessHistory::widths());
}

// On show, the grid holds only its captions and the period ends today, starting 30 days earlier.
// For example, an end of 31 March gives a start of 1 March.
void Tform_jylc::FormShow() {
    m_result = queries::TextGrid(BusinessHistory::captions());
    showResult();
    m_to->setDate(dates::Clock::today());
    m_from->setDate(m_to->date().addDays(-30));
    try {
        m_type->clear();
        m_partner->clear();
        // The type and partner lists are filled only when a data module is connected. Otherwise
        // both stay empty.
        if (Tform_data* data = Tform_data::current(); data && data->isConnected()) {
            const QSqlDatabase db = data->conn();
            m_type->addItems(BusinessHistory::types(db));
            for (const QSqlRecord& r : sql::rows(db, QStringLiteral("select dwjc from 往来单位信息表 order by seq")))
                m_partner->addItem(r.value(0).toString());
        }
    } catch (const std::exception& e) {
        report(e);
    }
    // The edit text is cleared after the lists are filled and after any error is reported.
    m_type->setEditText(QString());
    m_partner->setEditText(QString());
}

void Tform_jylc::ToolButton1Click() {
    // The grid is emptied before gathering, so a failure shows captions only rather than the
    // previous result.
    m_result = queries::TextGrid(BusinessHistory::captions());
    showResult();
    // An unticked type or partner is passed as empty text.
    const BusinessHistory::Criteria c{m_from->date(), m_to->date(), m_audit.filter(),
                                      m_typeBox->isChecked() ? m_type->currentText() : QString(),
                                      m_partnerBox->isChecked() ? m_partner->currentText() : QString()};
    const WaitCursor wait(m_run);
    try {
        BusinessHistory::Result r =
            BusinessHistory::gather(Tform_data::current()->conn(), c, LoginState::instance().xsdcd());
        m_result = r.grid;
        m_total->setText(r.total);
    } catch (const std::exception& e) {
        report(e);
    }
    showResult();
}

void Tform_jylc::ToolButton10Click() {
    // The operator is stamped before the empty check, so this happens even when there is nothing
    // to print.
    printentry::stampOperator();
    // After a gather, row 0 is the blank separator row when there are no documents. Its empty
    // first cell therefore means there is nothing to print.
    if (m_result.rowCount() == 0 || m_result.cell(0, 0).isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("暂时没有记录可以打印！"));
        return;
    }
    // When the column check gives no count, nothing is printed.
    const std::optional<int> columns = checkPrintColumns(this, m_columns, 5);
    if (!columns)
        return;
    // Captions and every row are cut to the chosen count. For example, 3 keeps 单据编号, 往来单位 and
    // 单据类型. A period row and an empty row then close the list.
    QList<QStringList> rows{m_result.captions().mid(0, *columns)};
    for (int r = 0; r < m_result.rowCount(); ++r)
        rows << m_result.row(r).mid(0, *columns);
    rows << QStringList{QStringLiteral("日期：从"), dates::shortDate(m_from->date()) + QStringLiteral(" 到"),
                        dates::shortDate(m_to->date())};
    rows << QStringList{QString()};
    printentry::runGridStaging(this, rows);
}

void Tform_jylc::StringGrid1DblClick() {
    const int row = m_grid->currentIndex().row();
    // The blank separator row and the 合计 row have no document. Column 2 holds the type that picks
    // the window.
    if (row < 0 || row >= m_result.rowCount() || m_result.cell(row, 0).isEmpty() ||
        m_result.cell(row, 0) == QStringLiteral("合计"))
        return;
    BusinessHistory::Opener opener;
    try {
        opener = BusinessHistory::openerFor(Tform_data::current()->conn(), m_result.cell(row, 2));
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    // An unknown window name opens nothing.
    QWidget* w = forms::window(opener.window);
    if (!w)
        return;
    const QString number = m_result.cell(row, 0);
    if (auto* entry = qobject_cast<documents::EntryWindow*>(w)) {
        entry->openStored(this, opener.caption, number);
    } else {
        // An entry window of the common design that is not built on the shared base.
        widgets::nameOpener(w, this);
        w->show();
        w->raise();
        // Controls are hidden by object name, so the other window shows the document without its
        // editing and option controls.
        for (const char* b : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4", "Label9", "radiohprk1",
                              "radiohprk2", "radiohprk3", "RadioButton1", "RadioButton2"})
            widgets::setControlVisible(w, QLatin1String(b), false);
        // The document number must be in Edit3 before ActdisplayExecute runs, because that handler
        // reads it to load the document.
        writeControl(w, QStringLiteral("Edit3"), number);
        runHandler(w, QStringLiteral("ActdisplayExecute"));
        if (auto* kw = qobject_cast<widgets::FormWindow*>(w))
            kw->setMode(opener.caption, this);
        else
            w->setWindowTitle(opener.caption);
    }
    // This window stays usable beside the document.
    setEnabled(true);
}

// Acts on the grid's current row, the same as a double-click.
void Tform_jylc::N3Click() {
    StringGrid1DblClick();
}

void Tform_jylc::ComboBox6Change() {
    // The blocker keeps any text change made by checkPrintColumns from calling this slot again.
    const QSignalBlocker block(m_columns);
    checkPrintColumns(this, m_columns, 5);
}
