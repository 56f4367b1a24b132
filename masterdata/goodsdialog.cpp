/*
 * Builds and runs the goods dialog, which adds, changes or shows one goods row. An openAdd,
 * openModify or openView call sets the caption, and that caption later decides whether
 * BitBtn1Click adds, modifies or does nothing. input() gathers the fields into a GoodsInput that
 * GoodsService validates and writes, and the goods list is then told through GoodsSaveSink. The
 * unit, location and category lists are refilled from their tables on each add or modify opening,
 * and the two pickers disable the dialog while they run. Enter walks the fields in m_enterOrder,
 * Escape quits, and closing restores the save button and the code field.
 */
#include "goodsdialog.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "widgets/formwindow.h"
#include "widgets/quickentry.h"
#include "widgets/windowregistry.h"

#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// The three captions double as the dialog's mode: BitBtn1Click compares the window title with kAdd
// and kModify, so changing a caption here changes which mode saves.
const QString kAdd = QStringLiteral("添加货品资料");
const QString kModify = QStringLiteral("修改货品资料");
const QString kView = QStringLiteral("详细资料");

// The key filter of the price and limit fields: digits, "-" and "." only; whether the text is a number is
// checked elsewhere.
class NumberKeys : public QValidator {
public:
    using QValidator::QValidator;
    // Only characters are checked, so text such as "1-2" or "." is accepted here and left to
    // checkPrice; the cursor position is ignored.
    State validate(QString& input, int&) const override {
        for (const QChar c : std::as_const(input))
            if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('.'))
                return Invalid;
        return Acceptable;
    }
};

// A null amount becomes an empty field; any other value is formatted with the login's xsdcd
// setting.
QString amountText(const QVariant& v) {
    return v.isNull() ? QString() : num::formatAmount(v.toDouble(), LoginState::instance().xsdcd());
}

// Refills a list from one column of a query; the text in the field stays.
void refill(QComboBox* box, const QString& statement) {
    // The current text is kept first because clear() also empties an editable combo box's edit
    // text; restoring it afterwards keeps the value even when it is not among the new rows.
    const QString text = box->currentText();
    box->clear();
    // Only column 0 is read; a failing query throws out of here to refillLists.
    for (const QSqlRecord& r : sql::rows(Tform_data::current()->conn(), statement))
        box->addItem(r.value(0).toString());
    box->setEditText(text);
}

// A picker window of this dialog: captioned, its pick button enabled, the dialog given back when it closes.
void openPicker(QWidget* dialog, const QString& className, const QString& caption, const QStringList& emptied) {
    // When forms::window gives no window, the dialog stays enabled and nothing opens.
    QWidget* w = forms::window(className);
    if (!w)
        return;
    // The dialog is disabled before the picker shows and is recorded as its opener, which gives
    // the dialog back when the picker closes.
    dialog->setEnabled(false);
    widgets::nameOpener(w, dialog);
    w->show();
    w->raise();
    // A FormWindow picker takes the caption as its mode with this dialog as opener; any other
    // widget only gets the caption as its title.
    if (auto* kw = qobject_cast<widgets::FormWindow*>(w))
        kw->setMode(caption, dialog);
    else
        w->setWindowTitle(caption);
    // Every button whose text begins with 选中 is enabled, which turns on the picker's pick buttons.
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->text().startsWith(QStringLiteral("选中")))
            b->setEnabled(true);
    // Each named field is looked up first as a combo box, then as a line edit, and emptied; a name
    // found as neither is skipped.
    for (const QString& field : emptied) {
        if (auto* box = w->findChild<QComboBox*>(field))
            box->setEditText(QString());
        else if (auto* edit = w->findChild<QLineEdit*>(field))
            edit->clear();
    }
}

} // namespace

Tform_bchp::Tform_bchp(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_bchp"));
    setWindowTitle(kAdd);
    resize(560, 340);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    layout->addLayout(fields);

    // One shared key filter serves Edit6 to Edit9, the out and in prices and the upper and lower
    // limits; index 0 of m_edit stays null.
    auto* keys = new NumberKeys(this);
    for (int i = 1; i <= 10; ++i) {
        m_edit[i] = new QLineEdit(this);
        m_edit[i]->setObjectName(QStringLiteral("Edit%1").arg(i));
        if (i >= 6 && i <= 9)
            m_edit[i]->setValidator(keys);
    }
    // Every list is editable but uses NoInsert, so typed text never becomes a new item.
    const auto combo = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        widgets::stepWithArrows(box);
        return box;
    };
    m_unit = combo("ComboBox1");
    m_location = combo("ComboBox2");
    m_category = combo("ComboBox3");
    auto* locationButton = new QToolButton(this);
    locationButton->setObjectName(QStringLiteral("SpeedButton1"));
    locationButton->setText(QStringLiteral("…"));
    auto* categoryButton = new QToolButton(this);
    categoryButton->setObjectName(QStringLiteral("SpeedButton2"));
    categoryButton->setText(QStringLiteral("…"));
    const auto withButton = [this](QWidget* field, QWidget* button) {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        row->addWidget(field, 1);
        row->addWidget(button);
        return box;
    };

    // Places a right-aligned label at (row, column) and its field in the next column; a span of 3
    // lets the full name and the remark reach across columns 1 to 3.
    const auto put = [fields, this](int row, int column, const char* label, QWidget* field, int span = 1) {
        fields->addWidget(new QLabel(QString::fromUtf8(label), this), row, column, Qt::AlignRight);
        fields->addWidget(field, row, column + 1, 1, span);
    };
    put(0, 0, "编码：", m_edit[1]);
    put(0, 2, "简名：", m_edit[2]);
    put(1, 0, "全名：", m_edit[3], 3);
    put(2, 0, "型号：", m_edit[4]);
    put(2, 2, "规格：", m_edit[5]);
    put(3, 0, "单位：", m_unit);
    put(3, 2, "出库价：", m_edit[6]);
    put(4, 0, "入库价：", m_edit[7]);
    put(4, 2, "初始货位：", withButton(m_location, locationButton));
    put(5, 0, "所属类别：", withButton(m_category, categoryButton));
    put(5, 2, "警戒上限：", m_edit[8]);
    put(6, 0, "警戒下限：", m_edit[9]);
    put(7, 0, "备注：", m_edit[10], 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto* group = new QGroupBox(QStringLiteral("操作"), this);
    auto* buttons = new QHBoxLayout(group);
    m_save = new QPushButton(QStringLiteral("保存&S"), group);
    m_save->setObjectName(QStringLiteral("BitBtn1"));
    m_copy = new QCheckBox(QStringLiteral("复制到下一条"), group);
    m_copy->setObjectName(QStringLiteral("CheckBox1"));
    m_quit = new QPushButton(QStringLiteral("退出&X"), group);
    m_quit->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(m_save);
    buttons->addWidget(m_copy);
    buttons->addStretch();
    buttons->addWidget(m_quit);
    layout->addWidget(group);

    connect(m_save, &QPushButton::clicked, this, &Tform_bchp::BitBtn1Click);
    connect(m_quit, &QPushButton::clicked, this, &Tform_bchp::BitBtn2Click);
    connect(locationButton, &QToolButton::clicked, this, &Tform_bchp::SpeedButton1Click);
    connect(categoryButton, &QToolButton::clicked, this, &Tform_bchp::SpeedButton2Click);
    // Each change of the short name overwrites the full name. ActxghpExecute sets Edit2 before
    // Edit3, so a loaded record keeps its stored full name.
    connect(m_edit[2], &QLineEdit::textChanged, m_edit[3], &QLineEdit::setText);
    for (QLineEdit* price : {m_edit[6], m_edit[7]})
        connect(price, &QLineEdit::textChanged, this, [this, price] { checkPrice(price); });
    // Choosing from a list moves focus on: unit to the out price, location to category, category
    // to the upper limit.
    connect(m_unit, &QComboBox::activated, this, [this] { m_edit[6]->setFocus(); });
    connect(m_location, &QComboBox::activated, this, [this] { m_category->setFocus(); });
    connect(m_category, &QComboBox::activated, this, [this] { m_edit[8]->setFocus(); });

    // The Enter order follows the layout rather than the creation order and ends at the save
    // button.
    m_enterOrder = {m_edit[1], m_edit[2],  m_edit[3],  m_edit[4], m_edit[5], m_unit,     m_edit[6],
                    m_edit[7], m_location, m_category, m_edit[8], m_edit[9], m_edit[10], m_save};
    for (QWidget* w : std::as_const(m_enterOrder)) {
        w->installEventFilter(this);
        // The key presses of an editable combo box may arrive at its inner line edit, so the
        // filter watches that too; focusNext maps either back to the box.
        if (auto* box = qobject_cast<QComboBox*>(w))
            box->lineEdit()->installEventFilter(this);
    }
}

void Tform_bchp::checkPrice(QLineEdit* edit) {
    // An empty field, or text num::parseNumber accepts, passes. Otherwise the user is warned, the
    // text is cleared and focus returns; the clear fires textChanged again with empty text, which
    // passes.
    if (edit->text().isEmpty() || num::parseNumber(edit->text()))
        return;
    dialogs::beep();
    dialogs::information(this, QStringLiteral("价格为非法数字！"));
    edit->clear();
    edit->setFocus();
}

void Tform_bchp::refillLists() {
    try {
        // The location list shows ckmc-hwmc, the same form the goods list's location filter
        // compares with cshw.
        refill(m_unit, QStringLiteral("SELECT jldw FROM 计量单位信息表 ORDER BY seq"));
        refill(m_location, QStringLiteral("SELECT ckmc || '-' || hwmc FROM 货位信息表 ORDER BY ckmc, seq"));
        refill(m_category, QStringLiteral("SELECT hplb FROM 货品类别表 ORDER BY seq"));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

void Tform_bchp::ActhpclearExecute() {
    for (int i = 1; i <= 10; ++i)
        m_edit[i]->clear();
    for (QComboBox* box : {m_unit, m_location, m_category})
        box->setEditText(QString());
}

// A column missing from the record reads as empty text; the limits use plain numbers, while the
// two prices go through amountText.
void Tform_bchp::ActxghpExecute(const QSqlRecord& g) {
    const auto text = [&g](const char* column) { return g.value(QLatin1String(column)).toString(); };
    m_edit[1]->setText(text("bm"));
    m_edit[2]->setText(text("jm"));
    m_edit[3]->setText(text("qm"));
    m_edit[4]->setText(text("xh"));
    m_edit[5]->setText(text("gg"));
    m_edit[6]->setText(amountText(g.value(QStringLiteral("dj"))));
    m_edit[7]->setText(amountText(g.value(QStringLiteral("rbdj"))));
    const auto limit = [&g](const char* column) {
        const QVariant v = g.value(QLatin1String(column));
        return v.isNull() ? QString() : num::plainNumber(v);
    };
    m_edit[8]->setText(limit("jjsx"));
    m_edit[9]->setText(limit("jjxx"));
    m_edit[10]->setText(text("bz"));
    m_unit->setEditText(text("dw"));
    m_location->setEditText(text("cshw"));
    m_category->setEditText(text("sslb"));
}

// setOwnedBy comes before show; the fields are cleared and the code field enabled for a fresh
// entry, and a given category is preset. refillLists runs last and keeps that preset text.
void Tform_bchp::openAdd(QWidget* list, const QString& category) {
    setOwnedBy(list);
    show();
    raise();
    ActhpclearExecute();
    m_edit[1]->setEnabled(true);
    m_edit[1]->setFocus();
    if (!category.isEmpty())
        m_category->setEditText(category);
    m_save->setVisible(true);
    m_copy->setVisible(true);
    setMode(kAdd, list);
    refillLists();
}

// Builds on openAdd so the lists are refilled, then switches the caption to modify, hides the copy
// box, loads the record and disables the code field so the code cannot be edited.
void Tform_bchp::openModify(QWidget* list, const QSqlRecord& goods) {
    openAdd(list);
    m_copy->setVisible(false);
    setMode(kModify, list);
    ActxghpExecute(goods);
    m_edit[1]->setEnabled(false);
    m_edit[2]->setFocus();
}

// Unlike the other openings, the lists are not refilled and the code field keeps its enabled
// state; the save button is hidden, and BitBtn1Click also refuses this caption.
void Tform_bchp::openView(QWidget* list, const QSqlRecord& goods) {
    setOwnedBy(list);
    show();
    raise();
    setMode(kView, list);
    ActhpclearExecute();
    ActxghpExecute(goods);
    m_save->setVisible(false);
}

// The three list fields give their current text, which may be typed rather than chosen from the
// list.
GoodsInput Tform_bchp::input() const {
    GoodsInput in;
    in.bm = m_edit[1]->text();
    in.jm = m_edit[2]->text();
    in.qm = m_edit[3]->text();
    in.xh = m_edit[4]->text();
    in.gg = m_edit[5]->text();
    in.dw = m_unit->currentText();
    in.dj = m_edit[6]->text();
    in.rbdj = m_edit[7]->text();
    in.cshw = m_location->currentText();
    in.sslb = m_category->currentText();
    in.jjsx = m_edit[8]->text();
    in.jjxx = m_edit[9]->text();
    in.bz = m_edit[10]->text();
    return in;
}

void Tform_bchp::BitBtn1Click() {
    // The mode comes from the caption: any title other than kAdd or kModify, such as kView, saves
    // nothing.
    const bool adding = windowTitle() == kAdd;
    if (!adding && windowTitle() != kModify)
        return;
    const GoodsInput in = input();
    try {
        const GoodsService service(Tform_data::current()->conn(), LoginState::instance().xsdcd());
        // A refusal carries a field's object name, such as Edit1 or ComboBox3, so focus can go
        // straight to it; nothing is written.
        if (const std::optional<GoodsRefusal> refusal = service.validate(in, adding)) {
            dialogs::beep();
            dialogs::information(this, refusal->message);
            if (auto* field = findChild<QWidget*>(refusal->field))
                field->setFocus();
            return;
        }
        if (adding)
            service.add(in);
        else
            service.modify(in);
    } catch (const Failure& e) {
        // Nothing was written; the input stays for another try.
        platform::Application::reportError(e.text());
        return;
    }
    // The goods list, by its class name: the list includes this dialog, not the other way round.
    auto* list = dynamic_cast<GoodsSaveSink*>(forms::object(QStringLiteral("Tform_hpzl")));
    // A modify reports, makes the list show the saved code and closes the dialog; an add reports,
    // tells the list the new code and stays open. When the goods list is not open or is not a
    // GoodsSaveSink, the save still stands and only the notice is skipped.
    if (!adding) {
        dialogs::information(this, QStringLiteral("货品资料修改成功！"));
        if (list)
            list->goodsSaved(in.bm);
        BitBtn2Click();
        return;
    }
    dialogs::information(this, QStringLiteral("货品资料添加成功！"));
    if (list)
        list->goodsAdded(in.bm);
    // With 复制到下一条 checked, the fields keep the saved values as the start of the next entry; the
    // code field is focused either way.
    if (!m_copy->isChecked())
        ActhpclearExecute();
    m_edit[1]->setFocus();
}

void Tform_bchp::BitBtn2Click() {
    // The copy box is made visible again because a modify opening hid it.
    m_copy->setVisible(true);
    close();
}

void Tform_bchp::SpeedButton1Click() {
    // The location picker, with the field named ComboBox1 in the picker emptied.
    openPicker(this, QStringLiteral("Tform_hwzl"), QStringLiteral("货品资料--选择货位"), {QStringLiteral("ComboBox1")});
}

void Tform_bchp::SpeedButton2Click() {
    // The category picker, with the fields named combobox1 and Edit1 in the picker emptied.
    openPicker(this, QStringLiteral("Tform_hplb"), QStringLiteral("货品资料--选择货品类别"),
               {QStringLiteral("combobox1"), QStringLiteral("Edit1")});
}

// The loop stops one short of the end, so the last entry, the save button, has no successor.
void Tform_bchp::focusNext(QObject* from) {
    for (int i = 0; i + 1 < m_enterOrder.size(); ++i) {
        QWidget* w = m_enterOrder.at(i);
        auto* box = qobject_cast<QComboBox*>(w);
        if (w == from || (box && box->lineEdit() == from)) {
            m_enterOrder.at(i + 1)->setFocus();
            return;
        }
    }
}

bool Tform_bchp::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the save button is passed on untouched; on any other watched field it only moves
    // focus and is consumed.
    if (event->type() == QEvent::KeyPress && watched != m_save) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNext(watched);
            return true;
        }
    }
    return widgets::FormWindow::eventFilter(watched, event);
}

void Tform_bchp::keyPressEvent(QKeyEvent* event) {
    // Escape goes through BitBtn2Click, so the copy box is restored just as on 退出.
    if (event->key() == Qt::Key_Escape) {
        BitBtn2Click();
        return;
    }
    widgets::FormWindow::keyPressEvent(event);
}

void Tform_bchp::closeEvent(QCloseEvent* event) {
    // Undoes what openView and openModify changed, so the next opening starts from the add state.
    m_save->setVisible(true);
    m_edit[1]->setEnabled(true);
    widgets::FormWindow::closeEvent(event);
}
