#include "initialstockwindow.h"

#include "gridecho.h"
#include "initialstock.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"

#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlRecord>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace documents;

namespace {

// Amounts of opening balances keep two decimals whatever the set's format.
const QString kFixed = QStringLiteral("0.00");
constexpr int kLines = 100;

QSqlDatabase db() {
    return Tform_data::current()->conn();
}

bool connected() {
    return Tform_data::current() && Tform_data::current()->isConnected();
}

QList<GridColumn> csrkColumns() {
    QList<GridColumn> columns = goodsLineColumns();
    columns[cell::Name].width = 100;
    return columns;
}

bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

Tform_csrk::Tform_csrk(QWidget* parent) : KWindow(parent) {
    setObjectName(QStringLiteral("form_csrk"));
    setWindowTitle(QStringLiteral("初始入库"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    const auto addTool = [toolBar](const char* name, const char* caption) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        b->setAutoRaise(true);
        b->setProperty("toolAction", QVariant::fromValue(static_cast<QObject*>(toolBar->addWidget(b))));
        return b;
    };
    m_newButton = addTool("ToolButton1", "新入库&A");
    m_saveButton = addTool("ToolButton2", "保存&S");
    m_cancelButton = addTool("ToolButton3", "取消&C");
    toolBar->addSeparator();
    QToolButton* exit = addTool("ToolButton11", "退出&X");
    layout->addWidget(toolBar);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(m_panel, 1);
    auto* body = new QVBoxLayout(m_panel);
    body->setContentsMargins(4, 2, 4, 4);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("收货仓库："), m_panel));
    m_warehouse = new QComboBox(m_panel);
    m_warehouse->setObjectName(QStringLiteral("ComboBox3"));
    m_warehouse->setEditable(true);
    m_warehouse->setInsertPolicy(QComboBox::NoInsert);
    m_warehouse->setMinimumWidth(140);
    top->addWidget(m_warehouse);
    auto* pickWarehouse = new QToolButton(m_panel);
    pickWarehouse->setObjectName(QStringLiteral("SpeedButton3"));
    pickWarehouse->setText(QStringLiteral("…"));
    top->addWidget(pickWarehouse);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("货品检索方法："), m_panel));
    m_byName = new QRadioButton(QStringLiteral("汉字"), m_panel);
    m_byName->setObjectName(QStringLiteral("radiohprk1"));
    m_byPinyin = new QRadioButton(QStringLiteral("拼音"), m_panel);
    m_byPinyin->setObjectName(QStringLiteral("radiohprk2"));
    m_byCode = new QRadioButton(QStringLiteral("编码"), m_panel);
    m_byCode->setObjectName(QStringLiteral("radiohprk3"));
    auto* methods = new QButtonGroup(this);
    for (QRadioButton* b : {m_byName, m_byPinyin, m_byCode}) {
        methods->addButton(b);
        top->addWidget(b);
        connect(b, &QRadioButton::clicked, this, &Tform_csrk::radiohprkClick);
    }
    m_byName->setChecked(true);
    body->addLayout(top);

    m_grid = new DocGrid(m_panel);
    m_grid->setColumns(csrkColumns());
    m_grid->setLineCount(kLines);
    m_grid->setToolTip(QStringLiteral("双击选取货品"));
    m_grid->keyHandler = [this](QKeyEvent* e) { return gridKey(e); };
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* deleteLine = new QAction(QStringLiteral("删除光标所在行"), m_grid);
    deleteLine->setObjectName(QStringLiteral("N1"));
    m_grid->addAction(deleteLine);
    body->addWidget(m_grid, 1);

    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("合计数量："), m_panel));
    m_totalQuantity = new QLabel(m_panel);
    m_totalQuantity->setObjectName(QStringLiteral("Label7"));
    m_totalQuantity->setMinimumWidth(100);
    totals->addWidget(m_totalQuantity);
    totals->addWidget(new QLabel(QStringLiteral("合计金额："), m_panel));
    m_totalAmount = new QLabel(m_panel);
    m_totalAmount->setObjectName(QStringLiteral("Label8"));
    m_totalAmount->setMinimumWidth(100);
    totals->addWidget(m_totalAmount);
    totals->addStretch();
    body->addLayout(totals);

    m_echo = new QLineEdit(m_panel);
    m_echo->setObjectName(QStringLiteral("Edit6"));
    m_echo->hide();
    m_gridEcho = new GridEcho(m_grid, m_echo, this);
    m_gridEcho->setObjectName(QStringLiteral("tdisplay09"));
    m_dropDown = new GoodsDropDown(m_panel);
    m_dropDown->hide();
    m_dropDown->resize(600, 150);

    connect(m_newButton, &QToolButton::clicked, this, &Tform_csrk::ToolButton1Click);
    connect(m_saveButton, &QToolButton::clicked, this, &Tform_csrk::ToolButton2Click);
    connect(m_cancelButton, &QToolButton::clicked, this, &Tform_csrk::ToolButton3Click);
    connect(exit, &QToolButton::clicked, this, &Tform_csrk::ToolButton11Click);
    connect(pickWarehouse, &QToolButton::clicked, this, &Tform_csrk::SpeedButton3Click);
    connect(m_warehouse, &QComboBox::editTextChanged, this, &Tform_csrk::ComboBox3Change);
    m_warehouse->lineEdit()->installEventFilter(this);
    connect(deleteLine, &QAction::triggered, this, &Tform_csrk::N1Click);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &Tform_csrk::StringGrid1DblClick);
    connect(m_echo, &QLineEdit::textChanged, this, &Tform_csrk::Edit6Change);
    connect(m_dropDown, &GoodsDropDown::taken, this, &Tform_csrk::DBGrid1DblClick);
    connect(m_dropDown, &GoodsDropDown::dismissed, m_dropDown, &QWidget::hide);

    m_newButton->setEnabled(false);
    m_saveButton->setEnabled(false);
    m_cancelButton->setEnabled(false);
    m_panel->setEnabled(false);
    // The given size is the least; text in the installed faces that needs more room gets it.
    setFixedSize(QSize(617, 426).expandedTo(sizeHint()));
}

void Tform_csrk::showEvent(QShowEvent* event) {
    KWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tform_csrk::FormShow() {
    ActhprkclearExecute();
    m_grid->setColumns(csrkColumns());
    const QSignalBlocker quiet(m_warehouse);
    m_warehouse->clear();
    if (connected())
        for (const QSqlRecord& r : sql::rows(db(), QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq")))
            m_warehouse->addItem(r.value(0).toString());
    m_warehouse->setEditText(QString());
}

void Tform_csrk::ActhprkclearExecute() {
    m_grid->finishEditing();
    {
        const QSignalBlocker quiet(m_warehouse);
        m_warehouse->setEditText(QString());
    }
    m_totalQuantity->clear();
    m_totalAmount->clear();
    m_grid->clearAll();
    m_grid->setCurrent(1, cell::Name);
    m_dropDown->hide();
    const QSignalBlocker quiet(m_echo);
    m_echo->clear();
}

void Tform_csrk::setIdle(bool idle) {
    m_panel->setEnabled(!idle);
    m_newButton->setEnabled(idle);
    m_saveButton->setEnabled(!idle);
    m_cancelButton->setEnabled(!idle);
}

void Tform_csrk::ToolButton1Click() {
    m_panel->setEnabled(true);
    ActhprkclearExecute();
    setIdle(false);
}

void Tform_csrk::ToolButton3Click() {
    ActhprkclearExecute();
    setIdle(true);
}

void Tform_csrk::ToolButton11Click() {
    close();
}

void Tform_csrk::closeEvent(QCloseEvent* event) {
    KWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_grid->finishEditing();
    m_dropDown->hide();
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}

bool Tform_csrk::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_warehouse->lineEdit() && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent*>(event))) {
        ComboBox3Change();
        return true;
    }
    return KWindow::eventFilter(watched, event);
}

void Tform_csrk::ComboBox3Change() {
    m_grid->finishEditing();
    m_grid->clearAll();
    m_grid->setCurrent(1, cell::Name);
}

void Tform_csrk::SpeedButton3Click() {
    openListPicker(this, QStringLiteral("TForm_ckzl"), QStringLiteral("初始入库-选择仓库"),
                   {QStringLiteral("ToolButton9")});
}

void Tform_csrk::StringGrid1DblClick() {
    m_grid->finishEditing();
    openListPicker(this, QStringLiteral("Tform_hpzl"), QStringLiteral("初始入库-选择货品"));
    m_echo->clear();
}

// ---- typing ----

SearchMethod Tform_csrk::searchMethod() const {
    if (m_byName->isChecked())
        return SearchMethod::Name;
    return m_byPinyin->isChecked() ? SearchMethod::Pinyin : SearchMethod::Code;
}

void Tform_csrk::radiohprkClick() {
    m_grid->setFocus();
    const int line = m_grid->firstEmptyLine(cell::Name);
    m_grid->setCurrent(line ? line : m_grid->lineCount(), cell::Name);
}

bool Tform_csrk::gridKey(QKeyEvent* event) {
    m_keptLine = m_grid->currentLine();
    m_gridEcho->post();
    if (!isEnter(event))
        return false;
    m_grid->finishEditing();
    const int line = m_keptLine;
    if (!m_grid->rewritePrice(line, kFixed))
        return true;
    if (m_grid->currentColumn() < cell::Stop) {
        m_grid->setCurrent(line, m_grid->currentColumn() + 1);
        if (!m_grid->rewritePrice(line, LoginState::instance().xsdcd()))
            return true;
    }
    if (m_grid->currentColumn() == cell::Stop)
        m_grid->setCurrent(line < m_grid->lineCount() ? line + 1 : line, cell::Name);
    // Enter from the name cell with goods in the drop-down has arrived in the code column: take them.
    if (!m_dropDown->isHidden() && m_grid->currentColumn() == cell::Code)
        DBGrid1DblClick();
    return true;
}

void Tform_csrk::placeDropDown() {
    const int row = qMax(m_grid->currentRow(), 0);
    const QPoint origin = m_grid->viewport()->mapTo(m_panel, QPoint(0, 0));
    m_dropDown->move(origin.x(), origin.y() + m_grid->rowViewportPosition(row) + m_grid->rowHeight(row));
}

void Tform_csrk::Edit6Change() {
    const int column = m_grid->currentColumn();
    if (column == cell::Name) {
        if (!connected())
            return;
        if (m_dropDown->searchAndShow(searchMethod(), m_echo->text()))
            placeDropDown();
        return;
    }
    if (column != cell::Quantity && column != cell::Price)
        return;
    const int line = m_keptLine;
    const QString q = text(line, cell::Quantity);
    const QString p = text(line, cell::Price);
    bool ok = true;
    if (!q.isEmpty() && !p.isEmpty()) {
        const auto qv = num::parseNumber(q);
        const auto pv = num::parseNumber(p);
        ok = qv && pv;
        if (ok)
            m_grid->setText(line, cell::Amount, num::formatAmount(*qv * *pv, kFixed));
    }
    if (ok) {
        double quantity = 0;
        double amount = 0;
        for (int l = 1; l <= m_grid->lineCount() && ok; ++l) {
            for (auto [c, sum] : {std::pair{cell::Quantity, &quantity}, std::pair{cell::Amount, &amount}}) {
                const QString t = text(l, c);
                if (t.isEmpty())
                    continue;
                const std::optional<double> v = num::parseNumber(t);
                ok = ok && v.has_value();
                *sum += v.value_or(0);
            }
        }
        if (ok) {
            m_totalQuantity->setText(num::plainNumber(quantity));
            m_totalAmount->setText(num::formatAmount(amount, kFixed));
        }
    }
    if (!ok) {
        dialogs::beep();
        dialogs::information(this, invalidNumberText());
        const int current = m_grid->currentLine();
        m_grid->setText(current, cell::Quantity, QString());
        m_grid->setText(current, cell::Amount, QString());
    }
}

void Tform_csrk::DBGrid1DblClick() {
    const QSqlRecord goods = m_dropDown->currentRecord();
    if (goods.isEmpty())
        return;
    m_grid->finishEditing();
    const int line = m_grid->currentLine();
    const QVariant rbdj = goods.value(QStringLiteral("rbdj"));
    m_grid->takeGoods(line, goods,
                      rbdj.isNull() || rbdj.toString().isEmpty()
                          ? std::nullopt
                          : std::optional(num::plainNumber(rbdj.toDouble())));
    m_keptLine = line;
    m_dropDown->hide();
    m_echo->clear();
    ActpdcfExecute();
}

void Tform_csrk::ActpdcfExecute() {
    const int line = m_grid->currentLine();
    std::optional<QString> refusal;
    try {
        refusal = InitialStock::checkPick(db(), m_warehouse->currentText(), m_grid->lines(), line);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    if (!refusal)
        return;
    dialogs::beep();
    dialogs::information(this, *refusal);
    m_grid->clearLine(line);
    m_grid->setCurrent(line, cell::Name);
}

void Tform_csrk::N1Click() {
    m_grid->finishEditing();
    m_grid->removeLine(m_grid->currentLine());
}

// ---- saving ----

void Tform_csrk::ToolButton2Click() {
    m_grid->finishEditing();
    const QString warehouse = m_warehouse->currentText();
    const auto showFailure = [this](const EntryFailure& f) {
        if (!f.control.isEmpty()) {
            m_warehouse->setFocus();
        } else if (f.column >= 0) {
            m_grid->setFocus();
            m_grid->setCurrent(f.line, f.column);
        }
    };
    if (const auto f = InitialStock::checkSave(m_grid->lines(), warehouse)) {
        dialogs::beep();
        dialogs::information(this, f->text);
        showFailure(*f);
        return;
    }
    const InitialStock::Outcome o = InitialStock::save(db(), warehouse, m_grid->lines());
    switch (o.status) {
    case InitialStock::Outcome::Saved:
        ToolButton3Click();
        dialogs::information(this, QStringLiteral("初始入库成功！"));
        break;
    case InitialStock::Outcome::Refused:
        if (o.beep) {
            dialogs::beep();
            dialogs::information(this, o.failure.text);
        } else {
            dialogs::show(this, platform::Application::title(), o.failure.text, dialogs::Icon::None,
                          dialogs::Buttons::Ok);
        }
        showFailure(o.failure);
        break;
    case InitialStock::Outcome::Failed:
        dialogs::beep();
        dialogs::information(this, QStringLiteral("初始入库失败！"));
        break;
    }
}
