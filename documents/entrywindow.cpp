#include "entrywindow.h"
#include "entrywindowparts.h"

#include "gridecho.h"
#include "numbering.h"
#include "stockposting.h"

#include "masterdata/goodslistservice.h"
#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/windowregistry.h"
#include "shell/loginstate.h"
#include "shell/messages.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/stocksteps.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace documents {

using namespace entryparts;
namespace {

QString amountMask() {
    return LoginState::instance().xsdcd();
}

QStringList columnValues(const QString& statement) {
    QStringList out;
    for (const QSqlRecord& r : sql::rows(db(), statement))
        out << r.value(0).toString();
    return out;
}

void fillItems(QComboBox* box, const QString& statement) {
    box->clear();
    box->addItems(columnValues(statement));
    box->setEditText(QString());
}

QComboBox* headerBox(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(140);
    return box;
}

QToolButton* speedButton(const char* name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("…"));
    return b;
}

// A caption box above a read-only field ("  录 单 日 期").
QLineEdit* captionBox(const char* name, const QString& text, QWidget* parent) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); font-weight: bold; }"));
    return e;
}

} // namespace

EntryWindow::EntryWindow(QWidget* parent) : KWindow(parent) {}

const EntryShape& EntryWindow::shape() const {
    static const EntryShape goodsIn;
    return goodsIn;
}

QString EntryWindow::amountFormat() const {
    return shape().fixedFormat.isEmpty() ? amountMask() : shape().fixedFormat;
}

void EntryWindow::plainWarning(const QString& text) {
    dialogs::beep();
    dialogs::show(this, platform::Application::title(), text, dialogs::Icon::None, dialogs::Buttons::Ok);
}

void EntryWindow::refuseLine(const QString& text) {
    plainWarning(text);
    const int line = m_grid->currentLine();
    m_grid->clearLine(line);
    m_grid->setCurrent(line, cell::Name);
}

double EntryWindow::goodsQuantity(int line, double quantity) const {
    const QString code = text(line, cell::Code);
    double sum = stock::round15(quantity);
    for (int other = 1; other <= m_grid->lineCount(); ++other) {
        if (other == line || code.isEmpty() || text(other, cell::Code).compare(code, Qt::CaseInsensitive) != 0)
            continue;
        if (const auto q = num::parseNumber(text(other, cell::Quantity)))
            sum = stock::round15(sum + stock::round15(*q));
    }
    return sum;
}

const DocumentKind& EntryWindow::kind() const {
    return documents::kind(Kind::GoodsIn);
}

QString EntryWindow::newCaption() const {
    return platform::Application::title() + texts().newCaption;
}

bool EntryWindow::isModifyMode() const {
    return windowTitle() == texts().modifyCaption || windowTitle() == texts().queryModifyCaption;
}

void EntryWindow::build() {
    const EntryTexts& t = texts();
    resize(960, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Tool bar and the two save modes.
    auto* top = new QHBoxLayout;
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto addTool = [this](const char* name, const char* caption) {
        auto* b = new QToolButton(m_toolBar);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        b->setAutoRaise(true);
        QAction* a = m_toolBar->addWidget(b);
        b->setProperty("toolAction", QVariant::fromValue(static_cast<QObject*>(a)));
        return b;
    };
    m_newButton = addTool("ToolButton1", "新单&A");
    m_saveButton = addTool("ToolButton2", "保存&S");
    m_cancelButton = addTool("ToolButton3", "取消&C");
    auto* separator = new QFrame(m_toolBar);
    separator->setObjectName(QStringLiteral("ToolButton4"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setProperty("toolAction", QVariant::fromValue(static_cast<QObject*>(m_toolBar->addWidget(separator))));
    m_printButton = addTool("ToolButton10", "打印&P");
    const EntryShape& sh = shape();
    m_printMenu = new QMenu(m_printButton);
    m_printMenu->setObjectName(t.printMenu);
    QAction* n15 = m_printMenu->addAction(QStringLiteral("标准报表"));
    n15->setObjectName(t.standardItem);
    QAction* n16 = nullptr;
    if (!t.settingsItem.isEmpty()) {
        n16 = m_printMenu->addAction(QStringLiteral("报表设置"));
        n16->setObjectName(t.settingsItem);
    }
    // Without a menu the button keeps its drop-down arrow: only the hint answers it.
    m_printButton->setPopupMode(QToolButton::MenuButtonPopup);
    if (sh.hasPrintMenu)
        m_printButton->setMenu(m_printMenu);
    m_toolBar->addSeparator();
    QToolButton* exit = addTool("ToolButton11", "退出&X");
    top->addWidget(m_toolBar);
    top->addStretch();
    m_afterAudit = new QRadioButton(QStringLiteral("审核后过帐"), this);
    m_afterAudit->setObjectName(QStringLiteral("RadioButton1"));
    m_direct = new QRadioButton(QStringLiteral("直接过帐"), this);
    m_direct->setObjectName(QStringLiteral("RadioButton2"));
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_afterAudit);
    modes->addButton(m_direct);
    m_afterAudit->setChecked(true);
    top->addWidget(m_afterAudit);
    top->addWidget(m_direct);
    layout->addLayout(top);

    // Panel1: header, search method, grid and totals.
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(m_panel, 1);
    auto* body = new QVBoxLayout(m_panel);
    auto* header = new QGridLayout;
    body->addLayout(header);

    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, m_panel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_partner = headerBox("ComboBox1", m_panel);
    m_handler = headerBox("ComboBox2", m_panel);
    m_warehouse = headerBox("ComboBox3", m_panel);
    m_type = headerBox("ComboBox5", m_panel);
    m_summary = new QLineEdit(m_panel);
    m_summary->setObjectName(QStringLiteral("Edit5"));
    m_date = new QLineEdit(m_panel);
    m_date->setObjectName(QStringLiteral("Edit2"));
    m_date->setReadOnly(!sh.dateEditable);
    m_number = new QLineEdit(m_panel);
    m_number->setObjectName(QStringLiteral("Edit3"));
    m_number->setReadOnly(!sh.numberEditable);

    header->addWidget(label("Label1", t.partnerLabel), 0, 0);
    header->addWidget(m_partner, 0, 1);
    header->addWidget(speedButton("SpeedButton1", m_panel), 0, 2);
    header->addWidget(label("Label2", QStringLiteral("经   手  人：")), 0, 3);
    header->addWidget(m_handler, 0, 4);
    header->addWidget(speedButton("SpeedButton2", m_panel), 0, 5);
    header->addWidget(captionBox("Edit1", QStringLiteral("  录 单 日 期"), m_panel), 0, 6);
    header->addWidget(label("Label3", t.warehouseLabel), 1, 0);
    header->addWidget(m_warehouse, 1, 1);
    header->addWidget(speedButton("SpeedButton3", m_panel), 1, 2);
    header->addWidget(label("Label4", QStringLiteral("单据类型：")), 1, 3);
    header->addWidget(m_type, 1, 4);
    header->addWidget(speedButton("SpeedButton4", m_panel), 1, 5);
    header->addWidget(m_date, 1, 6);
    header->addWidget(label("Label5", QStringLiteral("摘         要：")), 2, 0);
    header->addWidget(m_summary, 2, 1, 1, 5);
    header->addWidget(captionBox("Edit4", QStringLiteral("        单  据  编  号"), m_panel), 2, 6);
    header->addWidget(m_number, 3, 6);

    auto* search = new QHBoxLayout;
    m_searchLabel = label("Label9", QStringLiteral("货品检索方法："));
    m_byName = new QRadioButton(QStringLiteral("汉字"), m_panel);
    m_byName->setObjectName(QStringLiteral("radiohprk1"));
    m_byPinyin = new QRadioButton(QStringLiteral("拼音"), m_panel);
    m_byPinyin->setObjectName(QStringLiteral("radiohprk2"));
    m_byCode = new QRadioButton(QStringLiteral("编码"), m_panel);
    m_byCode->setObjectName(QStringLiteral("radiohprk3"));
    auto* methods = new QButtonGroup(this);
    for (QRadioButton* b : {m_byName, m_byPinyin, m_byCode}) {
        methods->addButton(b);
        connect(b, &QRadioButton::clicked, this, &EntryWindow::searchMethodClick);
    }
    m_byCode->setChecked(true);
    search->addWidget(m_searchLabel);
    search->addWidget(m_byName);
    search->addWidget(m_byPinyin);
    search->addWidget(m_byCode);
    search->addStretch();
    body->addLayout(search);

    m_grid = new DocGrid(m_panel);
    m_grid->setColumns(columns());
    m_grid->setLineCount(lineRows());
    m_grid->keyHandler = [this](QKeyEvent* e) { return gridKey(e); };
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* deleteLine = new QAction(QStringLiteral("删除光标所在行"), m_grid);
    deleteLine->setObjectName(QStringLiteral("N1"));
    if (sh.lineDeletion)
        m_grid->addAction(deleteLine);
    body->addWidget(m_grid, 1);

    auto* totals = new QHBoxLayout;
    totals->addWidget(label("Label11", QStringLiteral("合计数量：")));
    m_totalQuantity = label("Label7", QString());
    m_totalQuantity->setMinimumWidth(100);
    totals->addWidget(m_totalQuantity);
    totals->addWidget(label("Label12", QStringLiteral("合计金额：")));
    m_totalAmount = label("Label8", QString());
    m_totalAmount->setMinimumWidth(100);
    totals->addWidget(m_totalAmount);
    totals->addStretch();
    m_auditState = label("Label10", QString());
    m_auditState->hide();
    totals->addWidget(m_auditState);
    body->addLayout(totals);

    m_echo = new QLineEdit(m_panel);
    m_echo->setObjectName(QStringLiteral("Edit6"));
    m_echo->hide();
    m_gridEcho = new GridEcho(m_grid, m_echo, this);

    // Floating controls over the grid.
    m_goodsButton = new QToolButton(m_grid);
    m_goodsButton->setObjectName(QStringLiteral("SButton"));
    m_goodsButton->setText(QStringLiteral("…"));
    m_goodsButton->setToolTip(QStringLiteral("选择货品"));
    m_dropDown = new GoodsDropDown(m_panel);
    m_dropDown->hide();
    m_dropDown->resize(700, 160);
    m_locations = new LocationList(m_panel);
    m_locations->hide();

    // Handlers.
    connect(m_newButton, &QToolButton::clicked, this, &EntryWindow::ToolButton1Click);
    connect(m_saveButton, &QToolButton::clicked, this, &EntryWindow::ToolButton2Click);
    connect(m_cancelButton, &QToolButton::clicked, this, &EntryWindow::ToolButton3Click);
    connect(m_printButton, &QToolButton::clicked, this, &EntryWindow::ToolButton10Click);
    connect(exit, &QToolButton::clicked, this, &EntryWindow::ToolButton11Click);
    connect(n15, &QAction::triggered, this, &EntryWindow::N15Click);
    if (n16)
        connect(n16, &QAction::triggered, this, &EntryWindow::N16Click);
    connect(m_printMenu, &QMenu::aboutToShow, this, &EntryWindow::PopupMenuhprkPopup);
    connect(deleteLine, &QAction::triggered, this, &EntryWindow::N1Click);
    connect(findChild<QToolButton*>(QStringLiteral("SpeedButton1")), &QToolButton::clicked, this,
            &EntryWindow::SpeedButton1Click);
    connect(findChild<QToolButton*>(QStringLiteral("SpeedButton2")), &QToolButton::clicked, this,
            &EntryWindow::SpeedButton2Click);
    connect(findChild<QToolButton*>(QStringLiteral("SpeedButton3")), &QToolButton::clicked, this,
            &EntryWindow::SpeedButton3Click);
    connect(findChild<QToolButton*>(QStringLiteral("SpeedButton4")), &QToolButton::clicked, this,
            &EntryWindow::SpeedButton4Click);
    connect(m_goodsButton, &QToolButton::clicked, this, &EntryWindow::SButtonClick);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &EntryWindow::SButtonClick);
    connect(m_grid, &QTableWidget::cellClicked, this, &EntryWindow::StringGrid1Click);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &EntryWindow::placeFloatingControls);
    connect(m_grid, &DocGrid::focusLeft, this, &EntryWindow::StringGrid1Exit);
    connect(m_echo, &QLineEdit::textChanged, this, &EntryWindow::Edit6Change);
    connect(m_dropDown, &GoodsDropDown::taken, this, &EntryWindow::DBGrid1DblClick);
    connect(m_dropDown, &GoodsDropDown::dismissed, m_dropDown, &QWidget::hide);
    connect(m_locations, &LocationList::chosen, this, [this](const QString& text) {
        const int line = m_grid->currentLine();
        m_grid->setText(line, cell::Location, text);
        m_grid->setCurrent(line, cell::Remark);
        m_grid->setFocus();
        hideLocationList();
    });
    connect(m_partner, &QComboBox::activated, m_handler, [this] { m_handler->setFocus(); });
    connect(m_handler, &QComboBox::activated, m_warehouse, [this] { m_warehouse->setFocus(); });
    connect(m_warehouse, &QComboBox::activated, this, &EntryWindow::ComboBox3Change);
    for (QComboBox* box : {m_partner, m_handler, m_warehouse, m_type}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    m_summary->installEventFilter(this);

    // What the kind has not: the first box (a partner, or a transfer's issuing warehouse), the document type.
    const bool hasType = kind().headerHasType && kind().fixedType.isEmpty();
    const bool firstBox = kind().hasPartner || kind().transfer;
    for (const char* name : {"Label1", "ComboBox1", "SpeedButton1"})
        findChild<QWidget*>(QLatin1String(name))->setVisible(firstBox);
    for (const char* name : {"Label4", "ComboBox5", "SpeedButton4"})
        findChild<QWidget*>(QLatin1String(name))->setVisible(hasType);
    // Without a first box the warehouse takes its place at the top.
    if (!firstBox) {
        int column = 0;
        for (const char* name : {"Label3", "ComboBox3", "SpeedButton3"}) {
            QWidget* w = findChild<QWidget*>(QLatin1String(name));
            header->removeWidget(w);
            header->addWidget(w, 0, column++);
        }
    }

    m_newButton->setEnabled(false);
    m_saveButton->setEnabled(false);
    m_panel->setEnabled(false);
}

// ---- showing, clearing, settings ----

void EntryWindow::showEvent(QShowEvent* event) {
    KWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // FormShow
    if (connected() && shape().readsSettings)
        ActsystemExecute();
    clearDocument();
    placeFloatingControls();
    if (connected()) {
        if (kind().hasPartner || kind().transfer)
            fillItems(m_partner, partnerItemsStatement());
        fillItems(m_handler, QStringLiteral("SELECT ygmc FROM 员工信息表 ORDER BY seq"));
        fillItems(m_warehouse, QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq"));
        if (m_type->isVisibleTo(this))
            fillItems(m_type, typeItemsStatement());
    }
}

void EntryWindow::ActsystemExecute() {
    const QList<QSqlRecord> rows =
        sql::rows(db(), QStringLiteral("SELECT hpcx, sfgz, gzqx FROM 系统信息表 ORDER BY seq LIMIT 1"));
    const QSqlRecord r = rows.value(0);
    const QString hpcx = r.value(QStringLiteral("hpcx")).toString();
    (hpcx == QLatin1String("hz") ? m_byName : hpcx == QLatin1String("py") ? m_byPinyin : m_byCode)->setChecked(true);
    (r.value(QStringLiteral("sfgz")).toString() == QLatin1String("true") ? m_direct : m_afterAudit)->setChecked(true);
    const bool mayChoose = r.value(QStringLiteral("gzqx")).toString() == QLatin1String("true");
    m_afterAudit->setEnabled(mayChoose);
    m_direct->setEnabled(mayChoose);
}

void EntryWindow::clearDocument() {
    m_grid->finishEditing();
    for (QComboBox* box : {m_partner, m_handler, m_warehouse, m_type})
        box->setEditText(QString());
    m_number->clear();
    m_summary->clear();
    m_locations->setEditText(QString());
    m_date->setText(dates::shortDate(dates::Clock::today()));
    m_totalQuantity->clear();
    m_totalAmount->clear();
    m_grid->clearAll();
    m_grid->setCurrent(1, cell::Name);
    m_dropDown->hide();
    const QSignalBlocker quiet(m_echo);
    m_echo->clear();
}

QList<RequiredBox> EntryWindow::requiredBoxes() const {
    QList<RequiredBox> boxes;
    if (kind().hasPartner)
        boxes << RequiredBox{m_partner->currentText(), texts().partnerEmpty, QStringLiteral("ComboBox1")};
    boxes << RequiredBox{m_warehouse->currentText(), texts().warehouseEmpty, QStringLiteral("ComboBox3")};
    return boxes;
}

QString EntryWindow::typeItemsStatement() const {
    return QStringLiteral("SELECT rkdj FROM 入库单据类型表 ORDER BY seq");
}

QString EntryWindow::partnerItemsStatement() const {
    return QStringLiteral("SELECT dwjc FROM 往来单位信息表 ORDER BY seq");
}

// The price rule of the kind's goods picker, so that the drop-down and the picker fill the same price.
std::optional<QString> EntryWindow::pickPrice(const QSqlRecord& goods) const {
    const GoodsPick* pick = GoodsListService::pick(texts().goodsPicker);
    if (!pick)
        return std::nullopt;
    for (const PickWrite& w :
         GoodsListService(db()).pickWrites(*pick, goods, issuingBox()->currentText()))
        if (w.column == cell::Price)
            return w.text;
    return std::nullopt;
}

bool EntryWindow::checksStock() const {
    return !kind().checkEnding.isEmpty() && stockCheckRequired(LoginState::instance().fkc());
}

void EntryWindow::ActbdExecute() {
    if (checksStock())
        requireStockRow();
}

void EntryWindow::requireStockRow() {
    const int line = m_grid->currentLine();
    const QString warehouse = issuingBox()->currentText();
    if (StockPosting::readStock(db(), warehouse, text(line, cell::Code)).exists)
        return;
    dialogs::beep();
    dialogs::information(this,
                         QStringLiteral("仓库【%1】中,没有货品【%2】的信息！").arg(warehouse, text(line, cell::Name)));
    m_grid->clearLine(line);
    m_grid->setCurrent(line, cell::Name);
}

bool EntryWindow::stockAllows(int line) {
    if (kind().checkEnding.isEmpty())
        return true;
    const int current = m_grid->currentLine();
    // A refused quantity empties its cells and leaves the totals as they were.
    const auto refuse = [&] {
        dialogs::beep();
        m_grid->setText(current, cell::Quantity, QString());
        m_grid->setText(current, cell::Amount, QString());
        return false;
    };
    // The quantity is read whatever the switch says: one that is no number (or none) is emptied.
    const std::optional<double> quantity = num::parseNumber(text(current, cell::Quantity));
    if (!quantity)
        return refuse();
    if (!checksStock())
        return true;
    const QString warehouse = issuingBox()->currentText();
    const stock::Row row = StockPosting::readStock(db(), warehouse, text(current, cell::Code));
    if (stock::round15(row.sl) >= *quantity)
        return true;
    const QString left = row.exists ? num::plainNumber(row.sl) : QString();
    dialogs::show(this, platform::Application::title(),
                  QStringLiteral("注意：仓库【%1】中,货品【%2】仅剩下   %3%4 ，数量不够！")
                      .arg(warehouse, text(current, cell::Name), left, text(current, cell::Unit)),
                  dialogs::Icon::None, dialogs::Buttons::Ok);
    Q_UNUSED(line);
    return refuse();
}

void EntryWindow::setButtons(bool newDoc, bool save, bool cancel) {
    m_newButton->setEnabled(newDoc);
    m_saveButton->setEnabled(save);
    m_cancelButton->setEnabled(cancel);
}

void EntryWindow::setPanelEnabled(bool enabled) {
    m_panel->setEnabled(enabled);
}

// ---- 新单, 取消, 退出 ----

void EntryWindow::ToolButton1Click() {
    setPanelEnabled(true);
    clearDocument();
    m_partner->setFocus();
    placeFloatingControls();
    const DocumentNumber n = DocumentNumbering::next(db(), kind(), dates::Clock::today());
    m_number->setText(n.number);
    m_serial = n.serial;
    setButtons(false, true, true);
}

void EntryWindow::ToolButton3Click() {
    clearDocument();
    setButtons(true, false, false);
    hideLocationList();
    setPanelEnabled(false);
}

void EntryWindow::ToolButton11Click() {
    if (isModifyMode())
        setPanelEnabled(true);
    close();
}

void EntryWindow::closeEvent(QCloseEvent* event) {
    KWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_grid->finishEditing();
    m_dropDown->hide();
    hideLocationList();
    const EntryTexts& t = texts();
    const QString caption = windowTitle();
    if (caption == newCaption()) {
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
    } else if (isModifyMode()) {
        setControlVisible(this, QStringLiteral("ToolButton1"), true);
        setControlVisible(this, QStringLiteral("ToolButton3"), true);
        m_saveButton->setEnabled(false);
        refreshOpener(caption);
    } else if (caption == t.viewCaption) {
        if (QWidget* query = forms::window(t.queryWindow))
            query->setEnabled(true);
        for (const char* name : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4"})
            setControlVisible(this, QLatin1String(name), true);
        setPanelEnabled(true);
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_searchLabel, m_byName, m_byPinyin, m_byCode, m_afterAudit, m_direct})
            w->show();
        m_auditState->hide();
    }
}

void EntryWindow::refreshOpener(const QString& caption) {
    const EntryTexts& t = texts();
    if (caption == t.modifyCaption) {
        QWidget* audit = forms::window(QStringLiteral("Tform_shzx"));
        if (!audit)
            return;
        audit->setEnabled(true);
        const auto checked = [audit](const QString& name) {
            auto* b = audit->findChild<QRadioButton*>(name);
            return b && b->isChecked();
        };
        if (checked(QStringLiteral("RadioButton1")))
            runHandler(audit, QStringLiteral("RadioButton1Click"));
        else if (checked(t.auditRadio))
            runHandler(audit, t.auditRadio + QStringLiteral("Click"));
    } else {
        QWidget* query = forms::window(t.queryWindow);
        if (!query)
            return;
        query->setEnabled(true);
        runHandler(query, QStringLiteral("ToolButton13Click"));
    }
}

void EntryWindow::changeEvent(QEvent* event) {
    KWindow::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange && m_grid)
        applyViewMode(isViewMode());
}

void EntryWindow::applyViewMode(bool view) {
    m_grid->setReadOnly(view);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_partner, m_handler, m_warehouse, m_type, m_summary, m_number, m_goodsButton})
        w->setEnabled(!view);
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4"})
        if (auto* b = findChild<QToolButton*>(QLatin1String(name)))
            b->setEnabled(!view);
    for (QAction* a : m_grid->actions())
        a->setEnabled(!view);
    if (view) {
        m_dropDown->hide();
        hideLocationList();
    }
}

void EntryWindow::openStored(QWidget* opener, const QString& caption, const QString& number, const QString& state) {
    show();
    raise();
    const bool view = caption == texts().viewCaption;
    setControlVisible(this, QStringLiteral("ToolButton1"), false);
    setControlVisible(this, QStringLiteral("ToolButton3"), false);
    if (view) {
        setControlVisible(this, QStringLiteral("ToolButton2"), false);
        setControlVisible(this, QStringLiteral("ToolButton4"), false);
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_searchLabel, m_byName, m_byPinyin, m_byCode, m_afterAudit, m_direct})
            w->hide();
    } else {
        m_saveButton->setEnabled(true);
    }
    m_number->setText(number);
    ActdisplayExecute();
    // The view mode keeps the panel usable for scrolling; its controls are read-only.
    setPanelEnabled(true);
    fillLocations();
    if (view && !state.isEmpty()) {
        m_auditState->setText(QStringLiteral("审核状态：") + state);
        m_auditState->show();
    }
    setMode(caption, opener);
    if (opener)
        opener->setEnabled(false);
}

// ---- header ----

bool EntryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        QObject* box = qobject_cast<QLineEdit*>(watched) && watched != m_summary ? watched->parent() : watched;
        for (const auto& [from, to] : shape().headerEnter) {
            if (box->objectName() != from)
                continue;
            if (to == QLatin1String("StringGrid1")) {
                m_grid->setFocus();
                m_grid->setCurrent(1, cell::Name);
            } else if (box == m_warehouse && to == QLatin1String("Edit5") && !hasLocationList() &&
                       !m_type->isHidden()) {
                m_type->setFocus();
            } else {
                focusControl(this, to);
            }
            if (box == m_warehouse)
                fillLocations();
            return true;
        }
    }
    return KWindow::eventFilter(watched, event);
}

void EntryWindow::ComboBox3Change() {
    if (!hasLocationList())
        return;
    m_summary->setFocus();
    fillLocations();
}

void EntryWindow::fillLocations() {
    const QString warehouse = m_warehouse->currentText();
    if (!warehouse.isEmpty() && connected())
        m_locations->fill(db(), warehouse);
}


QList<GridColumn> ConfiguredEntryWindow::columns() const {
    QList<GridColumn> c = goodsLineColumns();
    for (GridColumn& column : c) {
        column.editable = true;
        column.numeric = false;
    }
    return c;
}

} // namespace documents
