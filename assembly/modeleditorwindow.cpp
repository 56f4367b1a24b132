/*
 * Tform_bchp edits one model: the header boxes built by ModelForm, a grid of part lines, a hidden
 * drop-down of goods matches and a totals row. Typing in the grid's first column reaches the
 * hidden echo box, and each change there runs a goods lookup by the checked search method and
 * fills the drop-down. A double click or Enter on a match hands it to takeGoods, which writes the
 * row and then empties it again if an earlier row already has that code. The window title set by
 * openAdd, openModify, openDetails or showGoods steers later behaviour: saving runs only under the
 * add or modify caption, and the goods chooser is refused under the details caption.
 */
#include "modeleditorwindow.h"

#include "datamodule.h"
#include "goodschooserwindow.h"
#include "gridrows.h"
#include "modulecategorywindow.h"
#include "modulewidgets.h"

#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zelmar {
namespace {

const QString addCaption = QStringLiteral("添加配料单资料");
const QString modifyCaption = QStringLiteral("修改配料单资料");
const QString detailsCaption = QStringLiteral("详细资料");

Tform_data& dm() {
    return Tform_data::instance();
}

// A fresh Models service for each call, built from the data module's handles and the session's
// set, so nothing is kept between saves.
Models models() {
    return Models(dm().sc(), dm().conn(), Session::instance().set());
}

} // namespace

Tform_bchp::Tform_bchp(QWidget* parent) : ModelForm(parent) {
    setObjectName(QStringLiteral("Tform_bchp"));
    resize(900, 600);
    auto* head = new QGridLayout;
    auto* category = makeButton(QStringLiteral("…"), QStringLiteral("SpeedButton2"), this);
    category->setFixedWidth(28);
    const QList<QPair<QString, QString>> boxes{
        {"Edit1", "组装编码："},     {"Edit2", "组装产品简名"},   {"Edit3", "项目："},     {"Edit4", "型号："},
        {"Edit5", "规格："},         {"ComboBox1", "单位："},     {"Edit6", "销售价："},   {"Edit7", "进货价："},
        {"ComboBox2", "初始货位："}, {"ComboBox3", "所属类别："}, {"Edit8", "警戒上限："}, {"Edit9", "警戒下限："},
        {"Edit10", "备注："}};
    addFields(head, boxes, nullptr);
    // addFields puts field i on row i / 4, so Edit10, the thirteenth field, sits alone on row 3;
    // the category button takes that row's column 3, directly under ComboBox3's box on row 2.
    head->addWidget(category, 3, 3);
    // Edit11 is a hidden box kept in m_boxes, so clearForm empties it and BitBtn1Click sets it to
    // "0" after an add.
    m_boxes.insert(QStringLiteral("Edit11"), new QLineEdit(this));
    m_boxes.value(QStringLiteral("Edit11"))->hide();
    // Edit12 is the hidden echo that installGridEcho ties to the grid; its text changes run
    // Edit12Change, which is connected below.
    m_echo = new QLineEdit(this);
    m_echo->setObjectName(QStringLiteral("Edit12"));
    m_echo->hide();

    m_grid = makeLineGrid(this, 15);
    m_grid->setToolTip(QStringLiteral("双击打开货品资料选择窗口"));
    // The filter lets eventFilter take Return and Enter before the grid sees them.
    m_grid->installEventFilter(this);
    installGridEcho(m_grid, m_echo);
    // The drop-down of lookup matches: row i shows m_found[i], so its current row indexes m_found
    // directly.
    m_drop =
        listGrid(this,
                 {QStringLiteral("货品简称"), QStringLiteral("货品编码"), QStringLiteral("型号"),
                  QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("内部单价")},
                 {80, 75, 120, 55, 35, 55, 55});
    m_drop->setParent(this);
    m_drop->hide();

    auto* totals = new QHBoxLayout;
    // makeTotals must run before the labels are added below, because it is what creates m_quantity
    // and m_amount.
    makeTotals();
    m_byName = new QRadioButton(QStringLiteral("品名"), this);
    m_byName->setObjectName(QStringLiteral("radiohprk1"));
    // Name search is the default; Edit12Change and enterInGrid read these buttons again at each
    // lookup.
    m_byName->setChecked(true);
    m_byPinyin = new QRadioButton(QStringLiteral("拼音"), this);
    m_byPinyin->setObjectName(QStringLiteral("radiohprk2"));
    m_byCode = new QRadioButton(QStringLiteral("编码"), this);
    m_byCode->setObjectName(QStringLiteral("radiohprk3"));
    totals->addWidget(new QLabel(QStringLiteral("货品检索方法："), this));
    totals->addWidget(m_byName);
    totals->addWidget(m_byPinyin);
    totals->addWidget(m_byCode);
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("合计数量："), this));
    totals->addWidget(m_quantity);
    totals->addWidget(new QLabel(QStringLiteral("合计金额："), this));
    totals->addWidget(m_amount);

    m_save = makeButton(QStringLiteral("保存&S"), QStringLiteral("BitBtn1"), this);
    auto* quit = makeButton(QStringLiteral("退出&X"), QStringLiteral("BitBtn2"), this);
    auto* ops = new QHBoxLayout;
    ops->addStretch();
    ops->addWidget(m_save);
    ops->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(new QLabel(QStringLiteral("配料单内容"), this));
    layout->addWidget(m_grid, 2);
    layout->addWidget(m_drop, 1);
    layout->addLayout(totals);
    layout->addLayout(ops);

    platform::connectGuarded(m_echo, &QLineEdit::textChanged, this, &Tform_bchp::Edit12Change);
    platform::connectGuarded(m_save, &QPushButton::clicked, this, &Tform_bchp::BitBtn1Click);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    platform::connectGuarded(category, &QPushButton::clicked, this, &Tform_bchp::SpeedButton2Click);
    platform::connectGuarded(m_drop, &QTableWidget::cellDoubleClicked, this, &Tform_bchp::DBGrid1DblClick);
    platform::connectGuarded(m_grid, &QTableWidget::cellDoubleClicked, this, &Tform_bchp::StringGrid1DblClick);
    // Edit1 leads the Enter chain, ahead of Edit2 through Edit10 and then the grid.
    installHeaderKeys({QStringLiteral("Edit1")});
}

// Setting the edit text rather than picking an item shows a category even when it is missing from
// the list, and model() reads it back through currentText.
void Tform_bchp::setCategory(const QString& category) {
    m_combos.value(QStringLiteral("ComboBox3"))->setEditText(category);
}

void Tform_bchp::clear() {
    clearForm();
    m_drop->hide();
}

void Tform_bchp::FormShow() {
    try {
        // The row count comes from GridRows, falling back to 15; a database error here is ignored
        // and leaves the grid unchanged.
        setGridRows(m_grid, GridRows(dm().sc()).rowsOr(15));
    } catch (const sql::Error&) {
    }
    clear();
    try {
        const QSqlDatabase server = dm().conn();
        // Each combo box is refilled from the first column of its table, in seq order, and left
        // with empty edit text so that nothing is preselected.
        const auto fill = [&](const QString& name, const QString& statement) {
            QComboBox* c = m_combos.value(name);
            c->clear();
            for (const QSqlRecord& r : sql::rows(server, statement))
                c->addItem(r.value(0).toString());
            c->setEditText(QString());
        };
        fill(QStringLiteral("ComboBox1"), QStringLiteral("SELECT jldw FROM 计量单位信息表 ORDER BY seq"));
        fill(QStringLiteral("ComboBox2"), QStringLiteral("SELECT hwmc FROM 货位信息表 ORDER BY seq"));
        fill(QStringLiteral("ComboBox3"), QStringLiteral("SELECT hplb FROM 货品类别表 ORDER BY seq"));
    } catch (const sql::Error& e) {
        // An error stops the filling, and lists that were already filled stay as they are.
        dialogs::error(this, e.text());
    }
}

void Tform_bchp::openAdd(QWidget* list, const QString& category) {
    openFrom(list, addCaption);
    m_save->show();
    // Edit1 is editable only when adding; openModify locks it and closeEvent enables it again.
    m_boxes.value(QStringLiteral("Edit1"))->setEnabled(true);
    if (!category.isEmpty())
        setCategory(category);
    m_boxes.value(QStringLiteral("Edit1"))->setFocus();
}

void Tform_bchp::openModify(QWidget* list, const Model& m, const QString& category) {
    openFrom(list, modifyCaption);
    showModel(m);
    m_save->show();
    // A non-empty category from the list replaces the ComboBox3 text that showModel took from the
    // model.
    if (!category.isEmpty())
        setCategory(category);
    // Edit1 holds zzbm, the code the list loads and deletes by, so it cannot be changed while
    // modifying.
    m_boxes.value(QStringLiteral("Edit1"))->setEnabled(false);
    m_boxes.value(QStringLiteral("Edit2"))->setFocus();
}

void Tform_bchp::openDetails(QWidget* list, const Model& m) {
    openFrom(list, detailsCaption);
    showModel(m);
    // With the save button hidden, and BitBtn1Click refusing this caption anyway, the details view
    // cannot write.
    m_save->hide();
}

void Tform_bchp::showGoods(QWidget* chooser, const GoodsRow& g) {
    openFrom(chooser, detailsCaption);
    clear();
    // A price that parses is reformatted with the "0.00" pattern; text that does not parse is
    // shown unchanged.
    const auto price = [](const QString& text) {
        const auto v = num::parseNumber(text);
        return v ? num::formatAmount(*v, QStringLiteral("0.00")) : text;
    };
    const QList<QPair<const char*, QString>> values{{"Edit1", g.bm},          {"Edit2", g.jm},   {"Edit3", g.qm},
                                                    {"Edit4", g.xh},          {"Edit5", g.gg},   {"Edit6", price(g.dj)},
                                                    {"Edit7", price(g.rbdj)}, {"Edit8", g.dhjf}, {"Edit10", g.bz}};
    for (const auto& [name, value] : values)
        m_boxes.value(QString::fromLatin1(name))->setText(value);
    m_combos.value(QStringLiteral("ComboBox1"))->setEditText(g.dw);
    m_combos.value(QStringLiteral("ComboBox3"))->setEditText(g.sslb);
    m_save->hide();
    // Every box, Edit11 included, becomes read-only, and the grid is disabled.
    for (QLineEdit* e : std::as_const(m_boxes))
        e->setReadOnly(true);
    m_grid->setEnabled(false);
}

// The values are read straight from the controls, with no checks; the combo boxes give their edit
// text, and the lines come from readLines.
Model Tform_bchp::model() const {
    Model m;
    m.zzbm = m_boxes.value(QStringLiteral("Edit1"))->text();
    m.jm = m_boxes.value(QStringLiteral("Edit2"))->text();
    m.qm = m_boxes.value(QStringLiteral("Edit3"))->text();
    m.xh = m_boxes.value(QStringLiteral("Edit4"))->text();
    m.gg = m_boxes.value(QStringLiteral("Edit5"))->text();
    m.dw = m_combos.value(QStringLiteral("ComboBox1"))->currentText();
    m.dj = m_boxes.value(QStringLiteral("Edit6"))->text();
    m.rbdj = m_boxes.value(QStringLiteral("Edit7"))->text();
    m.cshw = m_combos.value(QStringLiteral("ComboBox2"))->currentText();
    m.sslb = m_combos.value(QStringLiteral("ComboBox3"))->currentText();
    m.jjsx = m_boxes.value(QStringLiteral("Edit8"))->text();
    m.jjxx = m_boxes.value(QStringLiteral("Edit9"))->text();
    m.bz = m_boxes.value(QStringLiteral("Edit10"))->text();
    m.lines = readLines(m_grid);
    return m;
}

void Tform_bchp::recalc(int row) {
    recalcLine(row);
}

void Tform_bchp::Edit12Change() {
    // Rows are one-based in this window: cell and setCell take currentRow() + 1, and
    // setCurrentCell is given row - 1 back.
    const int row = m_grid->currentRow() + 1;
    const int column = m_grid->currentColumn();
    if (column == 0) {
        const QString typed = m_echo->text();
        // Old matches are dropped first, so empty text or a failed lookup leaves the drop-down
        // hidden.
        m_found.clear();
        if (!typed.isEmpty()) {
            const GoodsChooser::Lookup method = m_byName->isChecked()     ? GoodsChooser::Lookup::Name
                                                : m_byPinyin->isChecked() ? GoodsChooser::Lookup::Pinyin
                                                                          : GoodsChooser::Lookup::Code;
            try {
                // A database error is swallowed and simply yields no matches.
                m_found = GoodsChooser(dm().conn()).lookup(method, typed);
            } catch (const sql::Error&) {
            }
        }
        m_drop->setRowCount(int(m_found.size()));
        for (int i = 0; i < m_found.size(); ++i)
            setRowTexts(m_drop, i, goodsCells(m_found.at(i)));
        // Selecting the first match lets Enter in the grid take it without focusing the drop-down.
        if (!m_found.isEmpty())
            m_drop->setCurrentCell(0, 0);
        m_drop->setVisible(!m_found.isEmpty());
        return;
    }
    // Columns 5 and 6 hold quantity and price; a change in either recomputes the line's amount in
    // column 7 and the totals.
    if (column == 5 || column == 6)
        recalc(row);
}

void Tform_bchp::takeGoods(const GoodsRow& g) {
    // With no current row, currentRow() is -1, so the goods go to row 1.
    const int row = std::max(1, m_grid->currentRow() + 1);
    setCell(m_grid, row, 0, g.jm);
    setCell(m_grid, row, 1, g.bm);
    setCell(m_grid, row, 2, g.xh);
    setCell(m_grid, row, 3, g.gg);
    setCell(m_grid, row, 4, g.dw);
    // An empty in-house price keeps whatever price the row already has.
    if (!g.rbdj.isEmpty())
        setCell(m_grid, row, 6, g.rbdj);
    setCell(m_grid, row, 8, g.cshw);
    setEnabled(true);
    // The cursor moves to the quantity in column 5, using row - 1 for the widget's zero-based
    // rows.
    m_grid->setCurrentCell(row - 1, 5);
    m_grid->setFocus();
    // Signals are blocked so that clearing the echo does not start another lookup in Edit12Change.
    m_echo->blockSignals(true);
    m_echo->clear();
    m_echo->blockSignals(false);
    // The duplicate check runs after the row is written, so a repeated code empties the row that
    // was just filled.
    ActpdcfExecute();
    m_drop->hide();
}

void Tform_bchp::DBGrid1DblClick() {
    const int r = m_drop->currentRow();
    // The bounds check covers both no current row (-1) and a drop-down row beyond m_found.
    if (r >= 0 && r < m_found.size())
        takeGoods(m_found.at(r));
}

void Tform_bchp::StringGrid1DblClick() {
    // Under the details caption the grid is view-only, so the chooser does not open.
    if (windowTitle() == detailsCaption)
        return;
    // The chooser is given this editor as its target; when forms::get yields nothing, only the
    // echo is cleared.
    if (auto* chooser = forms::get<Tform_hpzl01>())
        chooser->openForEditor(this);
    // The echo is emptied with signals blocked, so the clearing does not run Edit12Change.
    m_echo->blockSignals(true);
    m_echo->clear();
    m_echo->blockSignals(false);
}

void Tform_bchp::SpeedButton2Click() {
    auto* categories = forms::get<Tform_hplb>();
    if (!categories)
        return;
    // Earlier connections of chosen to this window are dropped first; otherwise each click would
    // add another, and one choice would set the category several times.
    disconnect(categories, &Tform_hplb::chosen, this, nullptr);
    platform::connectGuarded(categories, &Tform_hplb::chosen, this, &Tform_bchp::setCategory);
    categories->openAsChooser(this);
}

void Tform_bchp::ActpdcfExecute() {
    const int row = m_grid->currentRow() + 1;
    const QString code = cell(m_grid, row, 1);
    // Only rows above the current one are compared, on column 1, ignoring case: if row 3 holds
    // "A01" and row 1 holds "a01", every column of row 3 is emptied and the cursor returns to its
    // column 0. An empty code never matches.
    for (int r = 1; r < row; ++r) {
        if (!code.isEmpty() && cell(m_grid, r, 1).compare(code, Qt::CaseInsensitive) == 0) {
            dialogs::beep();
            dialogs::information(this, QStringLiteral("你要录入的商品信息单据中已经存在！"));
            for (int c = 0; c < m_grid->columnCount(); ++c)
                setCell(m_grid, row, c, QString());
            m_grid->setCurrentCell(row - 1, 0);
            return;
        }
    }
}

void Tform_bchp::enterInGrid() {
    const int row = m_grid->currentRow() + 1;
    int column = m_grid->currentColumn();
    // With matches showing and the cursor in column 0, Enter takes a match instead of moving on.
    if (m_drop->isVisible() && column == 0) {
        if (m_byCode->isChecked()) {
            try {
                // Under code search the cell's whole text is looked up again by code; an empty
                // result empties m_found, so DBGrid1DblClick takes nothing, while a database error
                // keeps the earlier matches.
                m_found = GoodsChooser(dm().conn()).lookup(GoodsChooser::Lookup::Code, cell(m_grid, row, 0));
            } catch (const sql::Error&) {
            }
            if (!m_found.isEmpty())
                m_drop->setCurrentCell(0, 0);
        }
        DBGrid1DblClick();
        return;
    }
    // A price in column 6 that parses is rewritten with the "0.00" pattern.
    if (!cell(m_grid, row, 6).isEmpty())
        if (const auto v = num::parseNumber(cell(m_grid, row, 6)))
            setCell(m_grid, row, 6, num::formatAmount(*v, QStringLiteral("0.00")));
    // Column step: columns 0 to 6 move one to the right, 7 and 8 both land on 9, and 9 goes to 10,
    // which ends the row.
    if (column < 8)
        ++column;
    if (column == 8 || column == 9)
        ++column;
    if (column >= 10) {
        // Past the last column the cursor goes to column 0 of the next row, because the one-based
        // row is the next zero-based row, clamped to the grid. From row 12 on it stays on the same
        // row: row 4 moves to widget row 4, while row 12 stays on widget row 11.
        m_grid->setCurrentCell(row < 12 ? std::min(row, m_grid->rowCount() - 1) : row - 1, 0);
        return;
    }
    m_grid->setCurrentCell(row - 1, column);
}

bool Tform_bchp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            enterInGrid();
            // Returning true keeps the key from reaching the grid itself.
            return true;
        }
    }
    return widgets::FormWindow::eventFilter(watched, event);
}

void Tform_bchp::BitBtn1Click() {
    const QString caption = windowTitle();
    // Saving is tied to the caption, so the details and goods views never write.
    if (caption != addCaption && caption != modifyCaption)
        return;
    Model m = model();
    try {
        Models service = models();
        // The caption picks add or modify; the returned Message carries the text to show and,
        // possibly, the object name of a control to focus.
        const Message result = caption == addCaption ? service.add(m) : service.modify(m);
        // The check rewrote amounts and totals; the grid shows what was saved.
        Model checked = m;
        Models::check(checked);
        writeLines(m_grid, checked.lines);
        m_quantity->setText(checked.pjzs);
        m_amount->setText(checked.pjje);
        showMessage(this, result);
        // Success is recognised only by the exact message text; any other text falls through to
        // the focus branch.
        if (result.text == QStringLiteral("货品资料添加成功！")) {
            // After an add the form is emptied for the next model and stays open, with Edit11
            // reset to "0".
            emit saved();
            clear();
            m_boxes.value(QStringLiteral("Edit11"))->setText(QStringLiteral("0"));
            m_boxes.value(QStringLiteral("Edit1"))->setFocus();
        } else if (result.text == QStringLiteral("货品资料修改成功！")) {
            emit saved();
            // A modify closes the window once saved() has been emitted.
            close();
        } else if (!result.focus.isEmpty()) {
            // The control is looked up among this window's children by object name; an unknown
            // name leaves the focus where it is.
            if (QWidget* w = findChild<QWidget*>(result.focus))
                w->setFocus();
        }
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void Tform_bchp::closeEvent(QCloseEvent* event) {
    // openModify disables Edit1, and openDetails and showGoods hide the save button; closing
    // restores both, so the next open starts from the add state.
    m_save->show();
    m_boxes.value(QStringLiteral("Edit1"))->setEnabled(true);
    widgets::FormWindow::closeEvent(event);
}

} // namespace zelmar
