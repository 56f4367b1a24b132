/*
 * Shared machinery for the summary windows. The SummaryWindow base keeps the result as a text
 * grid, empties it on 取消 and runs FormShow on each show the program itself asks for. Free helpers
 * build the tool buttons, tick boxes, combos, audit radios and the read-only result grid. A result
 * goes from a queries::TextGrid through show() into the grid's TextGridModel, and setWidths then
 * sizes the columns from the captions and the first rows. Other helpers check the print column
 * count, limit typed keys, open the goods picker behind the N27 right, and write criteria into a
 * header query window before running its detail handler.
 */
#include "summarywindow.h"

#include "masterdata/goodslistwindow.h"
#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "widgets/quickentry.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace summarywin {

SummaryWindow::SummaryWindow(QWidget* parent, Qt::WindowFlags flags) : widgets::FormWindow(parent, flags) {
    widgets::moveOnFromEveryChoice(this);
}

// TextGrid::clear drops only the rows, so the captions stay and the grid keeps its headings while
// the subclass's showResult redraws it empty.
void SummaryWindow::ToolButton3Click() {
    m_result.clear();
    showResult();
}

void SummaryWindow::ToolButton11Click() {
    close();
}

// The base show runs first so the window is already shown when FormShow fills it. Spontaneous
// shows from the window system, such as restoring a minimized window, do not run FormShow again.
void SummaryWindow::showEvent(QShowEvent* event) {
    FormWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

QToolButton* addTool(QToolBar* bar, const char* name, const char* caption) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A widget placed on a toolbar is shown and hidden through the QAction that addWidget returns,
    // so that action is kept on the button for later lookup.
    b->setProperty("toolAction", QVariant::fromValue<QObject*>(bar->addWidget(b)));
    return b;
}

QCheckBox* tick(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QCheckBox(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QComboBox* combo(const char* name, QWidget* parent, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    c->setMinimumWidth(100);
    return c;
}

void fillWarehouses(QComboBox* box) {
    box->clear();
    // With no current or no connected data module, the box is left empty.
    if (Tform_data* data = Tform_data::current(); data && data->isConnected())
        for (const QSqlRecord& r : sql::rows(data->conn(), QStringLiteral("select ckmc from 仓库信息表 order by seq")))
            box->addItem(r.value(0).toString());
    // The box is editable, so this leaves no warehouse chosen even when items were added.
    box->setEditText(QString());
}

void AuditRadios::build(QWidget* parent, QBoxLayout* into) {
    into->addWidget(new QLabel(QStringLiteral("单据审核状态："), parent));
    all = new QRadioButton(QStringLiteral("全部"), parent);
    all->setObjectName(QStringLiteral("qb"));
    audited = new QRadioButton(QStringLiteral("已审核"), parent);
    audited->setObjectName(QStringLiteral("ysh"));
    unaudited = new QRadioButton(QStringLiteral("未审核"), parent);
    unaudited->setObjectName(QStringLiteral("wsh"));
    audited->setChecked(true);
    // A group of their own: another choice of radios beside them (a sort direction) is a separate choice.
    auto* group = new QButtonGroup(parent);
    // The exclusive group keeps exactly one of the three checked, starting with 已审核.
    for (QRadioButton* r : {all, audited, unaudited}) {
        group->addButton(r);
        into->addWidget(r);
    }
}

// Anything other than 全部 or 未审核 counts as 已审核, the radio checked at first.
queries::AuditFilter AuditRadios::filter() const {
    if (all->isChecked())
        return queries::AuditFilter::All;
    return unaudited->isChecked() ? queries::AuditFilter::Unaudited : queries::AuditFilter::Audited;
}

void ColumnColours::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Only columns with an entry in colours get a fill, and the text is then painted over it.
    if (const auto c = colours.constFind(index.column()); c != colours.constEnd())
        painter->fillRect(option.rect, *c);
    QStyleOptionViewItem o = option;
    // Left is only the default: the base paint reads the model's TextAlignmentRole again, so an
    // alignment set through TextGridModel::setAlignment still wins.
    o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStyledItemDelegate::paint(painter, o, index);
}

QTableView* grid(QWidget* parent, int columns, const char* hint) {
    auto* t = new QTableView(parent);
    t->setObjectName(QStringLiteral("StringGrid1"));
    t->setToolTip(QString::fromUtf8(hint));
    // The model is parented to the view, so it goes when the view goes.
    t->setModel(new queries::TextGridModel(columns, t));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    return t;
}

queries::TextGridModel* model(QTableView* table) {
    // Null when the view holds a model other than a TextGridModel.
    return qobject_cast<queries::TextGridModel*>(table->model());
}

void show(QTableView* table, const queries::TextGrid& grid) {
    model(table)->setGrid(grid);
}

// A column never ends up narrower than its given width, and columns past the list's length are
// left alone. For example, a given width of 60 with the caption 数量 measuring 28 stays 28+16=44 →
// 60, while a cell measuring 100 makes it 100+12=112. Only the first 200 rows are measured.
void setWidths(QTableView* table, const QList<int>& widths) {
    // Captions and cell texts (dates, long amounts) in a larger font than the fixed widths allow still show whole;
    // the first rows are enough to size a column.
    const QFontMetrics head(table->horizontalHeader()->font());
    const QFontMetrics body(table->font());
    const QAbstractItemModel* m = table->model();
    for (int c = 0; c < widths.size(); ++c) {
        int width = widths.at(c);
        if (const QVariant h = m->headerData(c, Qt::Horizontal); h.isValid())
            width = std::max(width, head.horizontalAdvance(h.toString().trimmed()) + 16);
        for (int r = 0; r < std::min(m->rowCount(), 200); ++r)
            if (const QVariant cell = m->index(r, c).data(); cell.isValid())
                width = std::max(width, body.horizontalAdvance(cell.toString()) + 12);
        table->setColumnWidth(c, width);
    }
}

// A QPointer, so a button deleted during the long step is not touched by the destructor.
WaitCursor::WaitCursor(QWidget* button) : m_button(button) {
    if (m_button)
        m_button->setCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    if (m_button)
        m_button->unsetCursor();
}

void report(const std::exception& e) {
    // An sql::Error gives the database's own text; any other exception gives what() read as UTF-8.
    const auto* s = dynamic_cast<const sql::Error*>(&e);
    platform::Application::reportError(s ? s->text() : QString::fromUtf8(e.what()));
}

// With high 8: "abc" or an empty box gives the error message and nothing; "2" gives the
// information message, the box reset to "8", and nothing; " 5 " gives 5.
std::optional<int> checkPrintColumns(QWidget* window, QComboBox* box, int high) {
    bool ok = false;
    const QString text = box->currentText().trimmed();
    const int n = text.toInt(&ok);
    if (!ok) {
        dialogs::beep();
        dialogs::error(window, QStringLiteral("打印列数设置错误，请重新设置!"));
        return std::nullopt;
    }
    if (n < 3 || n > high) {
        dialogs::beep();
        dialogs::information(window, QStringLiteral("打印列数不可以小于3列或者大于%1列！").arg(high));
        box->setCurrentText(QString::number(high));
        return std::nullopt;
    }
    return n;
}

// The pattern checks characters only, so "--1.2" still passes and checkPrintColumns must still
// check the count. Nothing is set on a box that is not editable.
void numberKeysOnly(QComboBox* box) {
    if (QLineEdit* e = box->lineEdit())
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), box));
}

// N27Click runs synchronously on the main widget and returns whether the right is granted. When
// there is no main widget or the call fails, nothing happens. The picker opens only if the goods
// window is visible after that call.
void pickGoods(QWidget* window, const QString& caption) {
    bool granted = false;
    QWidget* main = mainWidget();
    if (!main || !QMetaObject::invokeMethod(main, "N27Click", Qt::DirectConnection, Q_RETURN_ARG(bool, granted)))
        return;
    auto* goods = forms::get<Tform_hpzl>();
    if (granted && goods && goods->isVisible())
        goods->openAsPicker(window, caption);
}

// An empty value leaves the target's box and control as they were.
void copyCriterion(QWidget* target, const Criterion& c) {
    if (c.value.isEmpty())
        return;
    if (auto* box = target->findChild<QCheckBox*>(c.box))
        box->setChecked(true);
    writeControl(target, c.control, c.value);
}

// Controls named in emptied are cleared first, so values from an earlier opening cannot narrow the
// new query. Then the criteria are copied in. The audit maps as 全部 → RadioButton1, 未审核 →
// RadioButton2, 已审核 → RadioButton3, and the period box CheckBox5 is ticked with both dates. Any
// control the window lacks is skipped. Nothing happens when the named window is not found.
void openHeaderDetail(const QString& window, const QStringList& emptied, const QList<Criterion>& criteria,
                      queries::AuditFilter audit, const QDate& from, const QDate& to) {
    auto* w = qobject_cast<QWidget*>(forms::object(window));
    if (!w)
        return;
    for (const QString& control : emptied)
        writeControl(w, control, QString());
    for (const Criterion& c : criteria)
        copyCriterion(w, c);
    const char* radio = audit == queries::AuditFilter::All         ? "RadioButton1"
                        : audit == queries::AuditFilter::Unaudited ? "RadioButton2"
                                                                   : "RadioButton3";
    if (auto* r = w->findChild<QRadioButton*>(QLatin1String(radio)))
        r->setChecked(true);
    if (auto* box = w->findChild<QCheckBox*>(QStringLiteral("CheckBox5")))
        box->setChecked(true);
    if (auto* d = w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1")))
        d->setDate(from);
    if (auto* d = w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker2")))
        d->setDate(to);
    // Runs last, after every criterion is in place.
    runHandler(w, QStringLiteral("ToolButton15Click"));
}

} // namespace summarywin
