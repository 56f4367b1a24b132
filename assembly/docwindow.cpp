/*
 * The window where a clerk builds an assembly or dismantling document. The clerk picks the
 * outbound and inbound warehouses, loads a model's bill of parts by typing its code or through the
 * goods chooser, enters quantity and price, and saves. Each handler reads the boxes and grid, asks
 * a Documents object that service() builds afresh from the data module's two connections and the
 * session's set and user, then writes the results back into the window. m_loaded holds the model
 * code whose lines the grid shows, and the save compares it with the code box first. openView
 * shows a stored document read-only, and closeEvent restores editing and the save button.
 */
#include "docwindow.h"

#include "datamodule.h"
#include "evaluationreportwindow.h"
#include "gridrows.h"
#include "modellistwindow.h"
#include "modulemainwindow.h"
#include "modulewidgets.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/columnfit.h"
#include "platform/dialogs.h"
#include "widgets/quickentry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zelmar {
namespace {

// Shorthand for the data module instance; its sc() and conn() are the connections service() passes
// to Documents as sc_model.mdb and the server set.
Tform_data& dm() {
    return Tform_data::instance();
}

} // namespace

// Both kinds share one layout and differ only where m_kind.id is tested: the assembly grid has 15
// columns and is never edited, the dismantling grid has 13 and takes quantities. Object names
// matter, because BitBtn1Click focuses a refused field by the name a Message carries.
DocWindow::DocWindow(DocKind::Id id, QWidget* parent) : ModelForm(parent), m_kind(DocKind::of(id)) {
    const bool assembly = id == DocKind::Assembly;
    const QString& v = m_kind.verb;
    setObjectName(assembly ? QStringLiteral("Tform_sczzd") : QStringLiteral("Tform_sccxd"));
    setWindowTitle(m_kind.caption);
    resize(920, 640);

    auto* head = new QGridLayout;
    auto* pick = makeButton(QStringLiteral("…"), QStringLiteral("SpeedButton1"), this);
    pick->setFixedWidth(28);
    const QList<QPair<QString, QString>> fields{
        {"ComboBox4", "出库仓库："}, {"ComboBox5", "入库仓库："}, {"Edit1", v + "编码："},
        {"Edit2", v + "简名"},       {"Edit3", "项目："},         {"Edit4", "型号："},
        {"Edit5", "规格："},         {"ComboBox1", "单位："},     {"Edit6", "销售价："},
        {"Edit7", "进货价："},       {"ComboBox2", "初始货位："}, {"ComboBox3", "所属类别："},
        {"Edit8", "警戒上限："},     {"Edit9", "警戒下限："},     {"Edit10", "备注："}};
    addFields(head, fields, pick);
    // Every combo starts disabled, since unit, location and category come from the model; only the
    // two warehouse combos are then re-enabled and made non-editable, so a warehouse can only be
    // picked from the list.
    for (QComboBox* c : std::as_const(m_combos))
        c->setEnabled(false);
    for (const char* name : {"ComboBox4", "ComboBox5"}) {
        m_combos.value(QString::fromLatin1(name))->setEditable(false);
        m_combos.value(QString::fromLatin1(name))->setEnabled(true);
    }
    // In the head only the code box accepts input; the other boxes are filled from the loaded
    // model.
    for (QLineEdit* e : std::as_const(m_boxes))
        e->setEnabled(e->objectName() == QLatin1String("Edit1"));

    auto* ops = new QGroupBox(v + QStringLiteral("操作内容"), this);
    auto* og = new QGridLayout(ops);
    const QList<QPair<QString, QString>> opFields{
        {"Edit13", v + "单编号："}, {"Edit14", v + "日期："},     {"Edit15", v + "数量："}, {"Edit16", v + "单价："},
        {"Edit17", v + "金额："},   {"Edit18", v + "损溢金额："}, {"Edit19", "摘要："}};
    int i = 0;
    for (const auto& [name, caption] : opFields) {
        auto* e = new QLineEdit(ops);
        e->setObjectName(name);
        m_boxes.insert(name, e);
        // Four fields per row: the label goes in column (i % 4) * 2 and the box beside it, so
        // Edit17 (i = 4) lands in row 1, columns 0 and 1.
        og->addWidget(new QLabel(caption, ops), i / 4, (i % 4) * 2);
        og->addWidget(e, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    m_boxes.value(QStringLiteral("Edit13"))->setMinimumWidth(180);
    // Amount and loss/gain are derived: Edit15Exit writes the amount, and its change runs
    // recomputeLossGain.
    m_boxes.value(QStringLiteral("Edit17"))->setReadOnly(true);
    m_boxes.value(QStringLiteral("Edit18"))->setReadOnly(true);
    // A dismantling's price is filled by productPrice from the outbound warehouse's stock, so the
    // clerk cannot type it.
    if (!assembly)
        m_boxes.value(QStringLiteral("Edit16"))->setReadOnly(true);
    numericKeysOnly(m_boxes.value(QStringLiteral("Edit15")));
    numericKeysOnly(m_boxes.value(QStringLiteral("Edit16")));
    // The dismantling price comes from stock, so Enter in the quantity passes it by.
    const QStringList operations =
        assembly ? QStringList{QStringLiteral("Edit15"), QStringLiteral("Edit16"), QStringLiteral("Edit19"),
                               QStringLiteral("BitBtn1")}
                 : QStringList{QStringLiteral("Edit15"), QStringLiteral("Edit19"), QStringLiteral("BitBtn1")};

    // A hidden box that receives the dismantling grid's typing through installGridEcho; its
    // textChanged drives Edit12Change. The assembly grid is never tied to it.
    m_echo = new QLineEdit(this);
    m_echo->setObjectName(QStringLiteral("Edit12"));
    m_echo->hide();
    m_grid = makeLineGrid(this, assembly ? 15 : 13);
    if (assembly) {
        // Assembly lines come only from the model's bill, so the grid is read-only and selects
        // whole rows.
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    } else {
        installGridEcho(m_grid, m_echo);
        // Enter goes to the quantity of the next line, and stays in its line from line 12 on.
        onEnter(m_grid, [this] {
            // The line left is worked out first: the echo of the keys typed just before Enter comes after it.
            if (m_grid->currentColumn() == 5)
                Edit12Change();
            // Example: leaving grid row 0 gives row = 1 and next = 2, so the cursor goes to row 1,
            // column 5. Leaving row 11 gives row = 12, so next stays 12 and the cursor stays on
            // that line. The min with rowCount keeps the last line from running past the grid.
            const int row = m_grid->currentRow() + 1;
            const int next = row < 12 ? std::min(row + 1, m_grid->rowCount()) : row;
            m_grid->setCurrentCell(next - 1, 5);
        });
        platform::connectGuarded(m_echo, &QLineEdit::textChanged, this, &DocWindow::Edit12Change);
        // Edit12Change accepts an echo of "0" from any column, so a click asks for the current
        // line to be worked out again.
        connect(m_grid, &QTableWidget::cellClicked, this, [this] { m_echo->setText(QStringLiteral("0")); });
    }

    // Kept so setViewOnly can give the dismantling grid back its editing after a view.
    m_entryTriggers = m_grid->editTriggers();
    makeTotals();
    auto* totals = new QHBoxLayout;
    auto* note = new QLabel(assembly ? QStringLiteral("注:按当前出库仓库计算当前所需原材料金额。 ")
                                     : QStringLiteral("注：按当前入库仓库计算当前原材料金额。 "),
                            this);
    QPalette np = note->palette();
    np.setColor(QPalette::WindowText, Qt::blue);
    note->setPalette(np);
    totals->addWidget(note);
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("单品合计数量："), this));
    totals->addWidget(m_quantity);
    totals->addWidget(new QLabel(QStringLiteral("原材料合计金额："), this));
    totals->addWidget(m_amount);
    totals->addSpacing(12);

    // The object names BitBtn1 to BitBtn4 are what the Enter chain and message focus names refer
    // to; BitBtn1 is the last stop of the chain.
    m_save = makeButton(QStringLiteral("开始") + v + QStringLiteral("&S"), QStringLiteral("BitBtn1"), this);
    m_evaluate = makeButton(v + QStringLiteral("评估&G"), QStringLiteral("BitBtn3"), this);
    m_new = makeButton(QStringLiteral("新") + v + QStringLiteral("&N"), QStringLiteral("BitBtn4"), this);
    auto* quit = makeButton(QStringLiteral("退出&X"), QStringLiteral("BitBtn2"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_save, m_evaluate, m_new, quit})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(ops);
    layout->addWidget(new QLabel(QStringLiteral("配料单内容"), this));
    layout->addWidget(m_grid, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);

    // Enter in the code loads its model, and so does leaving the code by Tab or a click.
    widgets::fillFromCode(m_boxes.value(QStringLiteral("Edit1")), [this] { return Edit1KeyDown(); });
    installHeaderKeys({});
    enterChain(operations);
    platform::connectGuarded(pick, &QPushButton::clicked, this, &DocWindow::SpeedButton1Click);
    platform::connectGuarded(m_combos.value(QStringLiteral("ComboBox4")), &QComboBox::activated, this,
                             &DocWindow::ComboBox4Change);
    // A warehouse chosen moves on to the other one, then to the code typed next.
    widgets::moveOnWhenChosen(m_combos.value(QStringLiteral("ComboBox4")), m_combos.value(QStringLiteral("ComboBox5")));
    widgets::moveOnWhenChosen(m_combos.value(QStringLiteral("ComboBox5")), m_boxes.value(QStringLiteral("Edit1")));
    platform::connectGuarded(m_boxes.value(QStringLiteral("Edit15")), &QLineEdit::editingFinished, this,
                             &DocWindow::Edit15Exit);
    platform::connectGuarded(m_boxes.value(QStringLiteral("Edit16")), &QLineEdit::editingFinished, this,
                             &DocWindow::Edit15Exit);
    platform::connectGuarded(m_boxes.value(QStringLiteral("Edit17")), &QLineEdit::textChanged, this,
                             &DocWindow::Edit17Change);
    // The project box mirrors the short name as it changes.
    connect(m_boxes.value(QStringLiteral("Edit2")), &QLineEdit::textChanged, m_boxes.value(QStringLiteral("Edit3")),
            &QLineEdit::setText);
    platform::connectGuarded(m_save, &QPushButton::clicked, this, &DocWindow::BitBtn1Click);
    platform::connectGuarded(m_evaluate, &QPushButton::clicked, this, &DocWindow::BitBtn3Click);
    platform::connectGuarded(m_new, &QPushButton::clicked, this, &DocWindow::BitBtn4Click);
    // Quitting goes through close(), so closeEvent resets any view-only state.
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

// A new Documents for every action, so the set and user are read from the session at the moment
// the action runs.
Documents DocWindow::service() const {
    return Documents(m_kind, dm().sc(), dm().conn(), Session::instance().set(), Session::instance().user());
}

// Opens over the query window under the view caption, with the save button hidden. It loads the
// document whose number is put in Edit13, then locks the fields.
void DocWindow::openView(QWidget* query, const QString& number) {
    openFrom(query, m_kind.viewCaption);
    m_save->hide();
    m_boxes.value(QStringLiteral("Edit13"))->setText(number);
    Actdisplay01Execute();
    setViewOnly(true);
}

void DocWindow::setViewOnly(bool viewOnly) {
    for (const char* name : {"Edit1", "Edit13", "Edit14", "Edit15", "Edit19"})
        m_boxes.value(QString::fromLatin1(name))->setReadOnly(viewOnly);
    // The dismantling price always comes from stock.
    m_boxes.value(QStringLiteral("Edit16"))->setReadOnly(viewOnly || m_kind.id == DocKind::Dismantling);
    for (const char* name : {"ComboBox4", "ComboBox5"})
        m_combos.value(QString::fromLatin1(name))->setEnabled(!viewOnly);
    if (QWidget* pick = findChild<QWidget*>(QStringLiteral("SpeedButton1")))
        pick->setEnabled(!viewOnly);
    // Only the dismantling grid toggles its triggers; the assembly grid never edits.
    if (m_kind.id == DocKind::Dismantling)
        m_grid->setEditTriggers(viewOnly ? QAbstractItemView::NoEditTriggers : m_entryTriggers);
}

// Records which model the grid's lines belong to, so BitBtn1Click can tell when the code box names
// a different model.
void DocWindow::showLoaded(const Model& m) {
    showModel(m);
    m_loaded = m.zzbm;
}

// Keeps the typed code but blanks every model field and the lines by showing an empty Model with
// that code. It also clears m_loaded, so nothing shown belongs to a model.
void DocWindow::dropModel() {
    const QString code = m_boxes.value(QStringLiteral("Edit1"))->text();
    Model none;
    none.zzbm = code;
    showModel(none);
    m_loaded.clear();
}

// The proposed number is remembered so the save can tell it from a number typed by the clerk. When
// numbering fails, Edit13 keeps its old text, but the date is still set to today and focus still
// moves to the quantity.
void DocWindow::number() {
    try {
        m_proposed = service().nextNumber(dates::Clock::today());
        m_boxes.value(QStringLiteral("Edit13"))->setText(m_proposed);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
    m_boxes.value(QStringLiteral("Edit14"))->setText(dates::shortDate(dates::Clock::today()));
    m_boxes.value(QStringLiteral("Edit15"))->setFocus();
}

// The grid's row count comes from the GridRows setting, else 15 or 13; a failure to read it is
// ignored and the grid keeps its current rows.
void DocWindow::FormShow() {
    try {
        setGridRows(m_grid, GridRows(dm().sc()).rowsOr(m_kind.id == DocKind::Assembly ? 15 : 13));
    } catch (const sql::Error&) {
    }
    clearForm();
    m_loaded.clear();
    m_save->setEnabled(true);
    m_new->setEnabled(false);
    try {
        // Both warehouse combos get the server's warehouses in seq order with nothing selected, so
        // the clerk must choose both before Edit1KeyDown or SpeedButton1Click will go on.
        QStringList warehouses;
        for (const QSqlRecord& r : sql::rows(dm().conn(), QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq")))
            warehouses << r.value(0).toString();
        for (const char* name : {"ComboBox4", "ComboBox5"}) {
            QComboBox* c = m_combos.value(QString::fromLatin1(name));
            c->clear();
            c->addItems(warehouses);
            c->setCurrentIndex(-1);
        }
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
    number();
}

// A snapshot of every box the save and evaluation need. The part totals come from the totals
// labels, and the lines from every grid row through readLines.
DocDraft DocWindow::draft() const {
    DocDraft d;
    const auto t = [this](const char* name) { return m_boxes.value(QString::fromLatin1(name))->text(); };
    d.zzbh = t("Edit13");
    d.proposed = m_proposed;
    d.zzrq = t("Edit14");
    d.chck = m_combos.value(QStringLiteral("ComboBox4"))->currentText();
    d.shck = m_combos.value(QStringLiteral("ComboBox5"))->currentText();
    d.zy = t("Edit19");
    d.zzbm = t("Edit1");
    d.zzjm = t("Edit2");
    d.xh = t("Edit4");
    d.gg = t("Edit5");
    d.dw = m_combos.value(QStringLiteral("ComboBox1"))->currentText();
    d.zzsl = t("Edit15");
    d.zzdj = t("Edit16");
    d.zzje = t("Edit17");
    d.syje = t("Edit18");
    d.pjzs = m_quantity->text();
    d.pjje = m_amount->text();
    d.lines = readLines(m_grid);
    return d;
}

// With no amount it returns early, so Edit18 keeps its text instead of being blanked; otherwise it
// recomputes the value and colours it by its sign.
void DocWindow::recomputeLossGain() {
    QLineEdit* amount = m_boxes.value(QStringLiteral("Edit17"));
    if (amount->text().isEmpty())
        return;
    QLineEdit* loss = m_boxes.value(QStringLiteral("Edit18"));
    loss->setText(
        Documents::lossGain(m_kind, m_boxes.value(QStringLiteral("Edit15"))->text(), amount->text(), m_amount->text()));
    colourLossGain(loss);
}

// Runs for Enter in the code box and when the box is left. It returns whether the code was
// accepted; while viewing it accepts without loading anything.
bool DocWindow::Edit1KeyDown() {
    if (viewing())
        return true;
    const DocDraft d = draft();
    QLineEdit* code = m_boxes.value(QStringLiteral("Edit1"));
    if (d.chck.isEmpty() || d.shck.isEmpty()) {
        dialogs::information(this, QStringLiteral("请选择出库仓库和入库仓库！"));
        return false;
    }
    try {
        Documents docs = service();
        // findAnySet looks the code up over every set, not just the session's.
        std::optional<Model> m = Models(dm().sc(), dm().conn(), Session::instance().set()).findAnySet(d.zzbm);
        if (!m) {
            // The lines of a model loaded before must not stay to be saved under this code.
            dropModel();
            dialogs::information(this, docs.missingModelText());
            // Back to the code, to be typed again.
            code->setFocus();
            return false;
        }
        // A dismantling takes the product's price from stock and keeps the bill's part prices, as the picker does.
        const bool dismantling = m_kind.id == DocKind::Dismantling;
        // For an assembly, the bill's part prices are rewritten from the outbound warehouse's
        // average cost before the lines are shown. Warnings for parts without a stock row there
        // are shown after the lines.
        const QList<Message> warnings = dismantling ? QList<Message>{} : docs.pricesFromStock(m->lines, d.chck);
        showLoaded(*m);
        for (const Message& w : warnings)
            showMessage(this, w);
        if (dismantling)
            productPrice(m->zzbm);
        recomputeLossGain();
        // Enter goes on to the quantity; a Tab or a click has sent the focus on already.
        if (code->hasFocus())
            m_boxes.value(QStringLiteral("Edit15"))->setFocus();
        return true;
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
        return false;
    }
}

// Both warehouses must be chosen first, since the prices depend on them.
void DocWindow::SpeedButton1Click() {
    const DocDraft d = draft();
    if (d.chck.isEmpty() || d.shck.isEmpty()) {
        dialogs::information(this, QStringLiteral("请选择出库仓库和入库仓库！"));
        return;
    }
    auto* list = forms::get<Tform_hpzl>();
    if (!list)
        return;
    // The chooser is shared, so any earlier connection to this window is dropped first; otherwise
    // each click would add another and modelChosen would run several times.
    disconnect(list, &Tform_hpzl::modelChosen, this, nullptr);
    platform::connectGuarded(list, &Tform_hpzl::modelChosen, this, &DocWindow::modelChosen);
    list->openAsChooser(this, m_kind.id == DocKind::Assembly ? QStringLiteral("生产组装单-选择组装货品")
                                                             : QStringLiteral("生产拆卸单-选择拆卸货品"));
}

void DocWindow::modelChosen(const QString& caption, const Model& chosen) {
    // The chooser's signal reaches both kinds, so the caption decides. Assembly takes only the
    // assembly caption, and dismantling takes any other caption, such as 生产拆卸单-选择拆卸货品.
    const bool mine = (m_kind.id == DocKind::Assembly) == (caption == QStringLiteral("生产组装单-选择组装货品"));
    if (!mine)
        return;
    try {
        Model m = chosen;
        // The chosen model's lines are read again for the session's set. Unlike Edit1KeyDown, the
        // part prices are not refreshed from stock here.
        m.lines = Models(dm().sc(), dm().conn(), Session::instance().set()).lines(m.zzbm);
        showLoaded(m);
        if (m_kind.id == DocKind::Dismantling)
            productPrice(m.zzbm);
        recomputeLossGain();
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// The product's price is the average unit cost pjdj of its row in the outbound warehouse. Without
// a row, the clerk is warned and Edit16 keeps its text.
void DocWindow::productPrice(const QString& code) {
    const QString warehouse = m_combos.value(QStringLiteral("ComboBox4"))->currentText();
    if (const auto row = service().stock(warehouse, code))
        m_boxes.value(QStringLiteral("Edit16"))->setText(num::plainNumber(row->pjdj));
    else
        showMessage(this, {Message::Plain,
                           QStringLiteral("请注意：货品【") + code + QStringLiteral("】在仓库【") + warehouse +
                               QStringLiteral("】中不存在,将无法进行拆卸！"),
                           QString(), false});
}

// Changing the outbound warehouse reloads the typed code's model through Models::load and redraws
// it with its loss/gain. A code with no model drops the lines shown.
void DocWindow::ComboBox4Change() {
    const QString code = m_boxes.value(QStringLiteral("Edit1"))->text();
    if (code.isEmpty())
        return;
    try {
        const auto m = Models(dm().sc(), dm().conn(), Session::instance().set()).load(code);
        if (!m) {
            dropModel();
            dialogs::information(this, service().missingModelText());
            return;
        }
        showLoaded(*m);
        recomputeLossGain();
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// Both quantity and price end here. The amount is written only when both have text, and its change
// then updates the loss/gain through Edit17Change.
void DocWindow::Edit15Exit() {
    if (viewing())
        return;
    const QString q = m_boxes.value(QStringLiteral("Edit15"))->text();
    const QString p = m_boxes.value(QStringLiteral("Edit16"))->text();
    if (q.isEmpty() || p.isEmpty())
        return;
    m_boxes.value(QStringLiteral("Edit17"))->setText(Documents::amount(q, p));
}

void DocWindow::Edit17Change() {
    recomputeLossGain();
}

// The grid's current line is recomputed when typing is in column 5 or the echo reads "0".
// recalcLine takes the 1-based line number, and a false return leaves the boxes untouched.
void DocWindow::Edit12Change() {
    if (viewing())
        return;
    if (m_grid->currentColumn() != 5 && m_echo->text() != QLatin1String("0"))
        return;
    if (!recalcLine(m_grid->currentRow() + 1))
        return;
    QLineEdit* amount = m_boxes.value(QStringLiteral("Edit17"));
    // With an amount present, the loss/gain is refreshed against the new parts total from the
    // totals label.
    if (!amount->text().isEmpty())
        m_boxes.value(QStringLiteral("Edit18"))
            ->setText(Documents::lossGain(m_kind, m_boxes.value(QStringLiteral("Edit15"))->text(), amount->text(),
                                          m_amount->text()));
}

void DocWindow::BitBtn1Click() {
    if (viewing())
        return;
    try {
        // A code changed without Enter: the lines shown belong to another model, so the box's model is loaded
        // first and saved as stored; a code that names no model is refused by the save.
        const QString code = m_boxes.value(QStringLiteral("Edit1"))->text();
        // The comparison ignores case. When no stored model has this code, the lines stay as shown
        // and the save's own checks refuse the code.
        if (!code.isEmpty() && code.compare(m_loaded, Qt::CaseInsensitive) != 0)
            if (const auto m = service().storedModel(code)) {
                showLoaded(*m);
                recomputeLossGain();
            }
        // The draft is taken after any reload above, so the saved lines match the code box.
        const SaveOutcome out = service().save(draft());
        // A proposed number taken meanwhile: the document got the next free one, which the box shows.
        if (out.saved)
            m_boxes.value(QStringLiteral("Edit13"))->setText(out.number);
        // Messages come in the order the save produced them. Each one can move focus to the widget
        // with the object name it carries.
        for (const Message& m : out.messages) {
            showMessage(this, m);
            if (!m.focus.isEmpty())
                if (QWidget* w = findChild<QWidget*>(m.focus))
                    w->setFocus();
        }
        // After a save, the save button is disabled until 新…单, so the same draft cannot be saved
        // twice.
        if (out.saved) {
            m_save->setEnabled(false);
            m_new->setEnabled(true);
        }
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// The evaluation fills pgxxb from the current draft; refusals and warnings are shown whether or
// not it filled.
void DocWindow::BitBtn3Click() {
    try {
        const EvaluationOutcome out = service().evaluate(draft());
        for (const Message& m : out.messages)
            showMessage(this, m);
        if (!out.filled)
            return;
        if (!dialogs::ask(this, QStringLiteral("你现在要查看评估报表吗？")))
            return;
        const bool assembly = m_kind.id == DocKind::Assembly;
        // The report is given its captions by kind, the product's short name, the quantity and the
        // outbound warehouse.
        if (auto* report = forms::get<Tform_pgxxb>()) {
            report->setOwnedBy(mainWindow()); // centred over the main window
            report->openFor(assembly ? QStringLiteral("组装评估报表") : QStringLiteral("拆卸评估报表"),
                            m_kind.verb + QStringLiteral("货品名称:"), m_kind.verb + QStringLiteral("数量"),
                            m_boxes.value(QStringLiteral("Edit2"))->text(),
                            m_boxes.value(QStringLiteral("Edit15"))->text(),
                            m_combos.value(QStringLiteral("ComboBox4"))->currentText());
        }
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// After confirmation, it clears the form and the model record, proposes a fresh number and reopens
// saving.
void DocWindow::BitBtn4Click() {
    if (!dialogs::ask(this, QStringLiteral("你确定要进行新的") + m_kind.verb + QStringLiteral("单吗？")))
        return;
    clearForm();
    m_loaded.clear();
    number();
    m_new->setEnabled(false);
    m_save->setEnabled(true);
}

// Loads the document numbered in Edit13 and does nothing when none exists. The stored model, which
// is empty if it has since been deleted, is overlaid with the document's own code, name, totals
// and lines. The view therefore shows what was saved, not the model as it is now.
void DocWindow::Actdisplay01Execute() {
    try {
        const auto doc = service().load(m_boxes.value(QStringLiteral("Edit13"))->text());
        if (!doc)
            return;
        Model m = doc->model;
        m.zzbm = doc->draft.zzbm;
        m.jm = doc->draft.zzjm;
        m.pjzs = doc->draft.pjzs;
        m.pjje = doc->draft.pjje;
        m.lines = doc->draft.lines;
        showLoaded(m);
        m_combos.value(QStringLiteral("ComboBox4"))->setEditText(doc->draft.chck);
        m_combos.value(QStringLiteral("ComboBox4"))->setCurrentText(doc->draft.chck);
        m_combos.value(QStringLiteral("ComboBox5"))->setCurrentText(doc->draft.shck);
        const QList<QPair<const char*, QString>> values{{"Edit14", doc->draft.zzrq}, {"Edit15", doc->draft.zzsl},
                                                        {"Edit16", doc->draft.zzdj}, {"Edit17", doc->draft.zzje},
                                                        {"Edit18", doc->draft.syje}, {"Edit19", doc->draft.zy}};
        for (const auto& [name, value] : values)
            m_boxes.value(QString::fromLatin1(name))->setText(value);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// Undoes openView's locks and hidden button, so the next opening starts editable.
void DocWindow::closeEvent(QCloseEvent* event) {
    setViewOnly(false);
    m_save->show();
    m_boxes.value(QStringLiteral("Edit1"))->setEnabled(true);
    widgets::FormWindow::closeEvent(event);
}

} // namespace zelmar
