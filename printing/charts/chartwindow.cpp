/*
 * Shows analysis charts in a window: a frame holding the chart view, boxes for the chart kinds,
 * amount, quantity and 3D, and buttons to analyse, print and exit. The analyse button clears the
 * chart model and calls drawKind for each ticked kind in bar, line, point order; drawKind fills
 * the frame's model, and the view is repainted afterwards. ChartWindow builds its grouping combo,
 * its two value lists and one condition cell per criterion from its ChartMember, and draws through
 * ChartAnalysis::draw. The overall chart window has fixed conditions and draws through
 * drawOverall. Each time either window is shown, its condition texts are cleared and the period is
 * reset to the last 30 days.
 */
#include "chartwindow.h"

#include "chartview.h"

#include "shell/adminui.h"
#include "shell/datamodule.h"
#include "widgets/datefield.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/canvas/output.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace charts {

namespace {
// Shown when analysis is asked for with no grouping, and when typed text names no grouping before
// any grouping has been chosen.
const QString kNoGrouping = QStringLiteral("请选择要分析的名称！");

void reportFailure(const sql::Error& e) {
    platform::Application::reportError(e.text());
}
} // namespace

// ---- the frame ----

ChartFrame::ChartFrame(const QString& title, QWidget* parent) : widgets::FormWindow(parent) {
    // The view keeps a pointer to m_model, so the model lives as long as the frame; the view only
    // reads it when painting.
    m_model.title = title;
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_tools = new QHBoxLayout;
    layout->addLayout(m_tools);
    m_view = new ChartView(&m_model, this);
    layout->addWidget(m_view, 1);
    m_conditions = new QVBoxLayout;
    layout->addLayout(m_conditions);

    auto* kinds = new QGroupBox(QStringLiteral("图形"), this);
    auto* kindGrid = new QGridLayout(kinds);
    // Each box is registered under its object name, and box() finds it there; a name that was
    // never registered gives a null pointer.
    const auto addBox = [&](const char* name, const char* caption, bool ticked, int row, int column) {
        auto* b = new QCheckBox(QString::fromUtf8(caption), kinds);
        b->setObjectName(QLatin1String(name));
        b->setChecked(ticked);
        kindGrid->addWidget(b, row, column);
        m_boxes.insert(b->objectName(), b);
        return b;
    };
    // By default bars, amounts and the 3D look are ticked.
    connect(addBox("CheckBox6", "柱形图", true, 0, 0), &QCheckBox::clicked, this, &ChartFrame::CheckBox6Click);
    connect(addBox("CheckBox7", "条形图", false, 1, 0), &QCheckBox::clicked, this, &ChartFrame::CheckBox7Click);
    connect(addBox("CheckBox8", "点阵图", false, 2, 0), &QCheckBox::clicked, this, &ChartFrame::CheckBox8Click);
    connect(addBox("CheckBox11", "金额", true, 0, 1), &QCheckBox::clicked, this, &ChartFrame::CheckBox11Click);
    connect(addBox("CheckBox12", "数量", false, 1, 1), &QCheckBox::clicked, this, &ChartFrame::CheckBox12Click);
    connect(addBox("CheckBox9", "3D模式", true, 2, 1), &QCheckBox::clicked, this, &ChartFrame::CheckBox9Click);
    m_tools->addWidget(kinds);

    auto* buttons = new QVBoxLayout;
    const auto addButton = [&](const char* name, const char* caption, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(style()->standardIcon(icon), QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    // The analyse button is kept so that the busy cursor can be shown over it.
    m_analyse = addButton("BitBtn1", "分析&F", QStyle::SP_BrowserReload);
    connect(m_analyse, &QPushButton::clicked, this, &ChartFrame::BitBtn1Click);
    connect(addButton("BitBtn2", "打印&P", QStyle::SP_FileIcon), &QPushButton::clicked, this,
            &ChartFrame::BitBtn2Click);
    connect(addButton("BitBtn3", "退出&X", QStyle::SP_DialogCloseButton), &QPushButton::clicked, this,
            &ChartFrame::BitBtn3Click);
    buttons->addStretch();
    m_tools->addLayout(buttons);
    resize(820, 600);
}

QCheckBox* ChartFrame::box(const QString& name) const {
    return m_boxes.value(name);
}

bool ChartFrame::amountTicked() const {
    return box(QStringLiteral("CheckBox11"))->isChecked();
}

bool ChartFrame::quantityTicked() const {
    return box(QStringLiteral("CheckBox12"))->isChecked();
}

QSqlDatabase ChartFrame::db() const {
    return Tform_data::current()->conn();
}

// "全部" starts checked. auditedFirst only swaps the order in which the other two radios appear.
// Until this has been called the radio members are null, and auditState then answers All.
QWidget* ChartFrame::stateRadios(bool auditedFirst) {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("单据状态："), row));
    m_all = new QRadioButton(QStringLiteral("全部"), row);
    m_all->setObjectName(QStringLiteral("RadioButton1"));
    m_all->setChecked(true);
    m_unaudited = new QRadioButton(QStringLiteral("未审核"), row);
    m_unaudited->setObjectName(QStringLiteral("RadioButton2"));
    m_audited = new QRadioButton(QStringLiteral("已审核"), row);
    m_audited->setObjectName(QStringLiteral("RadioButton3"));
    h->addWidget(m_all);
    h->addWidget(auditedFirst ? m_audited : m_unaudited);
    h->addWidget(auditedFirst ? m_unaudited : m_audited);
    h->addStretch();
    return row;
}

queries::AuditFilter ChartFrame::auditState() const {
    if (m_unaudited && m_unaudited->isChecked())
        return queries::AuditFilter::Unaudited;
    if (m_audited && m_audited->isChecked())
        return queries::AuditFilter::Audited;
    return queries::AuditFilter::All;
}

// A database failure is reported and the view is still repainted, so any points drawn before the
// failure are shown.
void ChartFrame::drawChecked(Kind kind) {
    try {
        drawKind(kind);
    } catch (const sql::Error& e) {
        reportFailure(e); // the points drawn so far stay
    }
    m_view->update();
}

// The busy cursor lasts for the whole scope. All six series are cleared first, then each ticked
// kind is drawn; a failure stops the kinds that would have followed it.
void ChartFrame::BitBtn1Click() {
    if (!readyToAnalyse())
        return;
    adminui::BusyCursor busy(m_analyse);
    m_model.clear();
    const QPair<const char*, Kind> kinds[] = {
        {"CheckBox6", Kind::Bar}, {"CheckBox7", Kind::Line}, {"CheckBox8", Kind::Point}};
    try {
        for (const auto& [name, kind] : kinds)
            if (box(QLatin1String(name))->isChecked())
                drawKind(kind);
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
    m_view->update();
}

void ChartFrame::kindBoxClicked(Kind kind, QCheckBox* b) {
    // Unticking a kind clears only its two series and needs no query.
    if (!b->isChecked()) {
        m_model.clear(kind);
        m_view->update();
        return;
    }
    drawChecked(kind);
}

void ChartFrame::CheckBox6Click() {
    kindBoxClicked(Kind::Bar, box(QStringLiteral("CheckBox6")));
}

void ChartFrame::CheckBox7Click() {
    kindBoxClicked(Kind::Line, box(QStringLiteral("CheckBox7")));
}

void ChartFrame::CheckBox8Click() {
    kindBoxClicked(Kind::Point, box(QStringLiteral("CheckBox8")));
}

// The 3D look changes only how the model is painted, so a repaint is enough.
void ChartFrame::CheckBox9Click() {
    m_model.view3D = box(QStringLiteral("CheckBox9"))->isChecked();
    m_view->update();
}

void ChartFrame::amountBoxClicked(QCheckBox* b) {
    // Amount and quantity change which series every kind fills, so either box triggers a full
    // re-analysis. The optional keeps the busy cursor over the clicked box for the whole
    // re-analysis, and only for members that ask for it.
    std::optional<adminui::BusyCursor> busy;
    if (busyOverBoxes())
        busy.emplace(b);
    BitBtn1Click();
}

void ChartFrame::CheckBox11Click() {
    amountBoxClicked(box(QStringLiteral("CheckBox11")));
}

void ChartFrame::CheckBox12Click() {
    amountBoxClicked(box(QStringLiteral("CheckBox12")));
}

void ChartFrame::ActzxExecute() {
    drawChecked(Kind::Bar);
}

void ChartFrame::ActtxExecute() {
    drawChecked(Kind::Line);
}

void ChartFrame::ActdzExecute() {
    drawChecked(Kind::Point);
}

void ChartFrame::BitBtn2Click() {
    // The whole window is printed as it stands, controls included. A picture wider than it is tall
    // selects landscape.
    const QImage picture = grab().toImage();
    if (picture.isNull())
        return;
    canvas::PrintCanvas page(picture.width() > picture.height());
    page.setTitle(m_model.title);
    // Scaled to the printable area with its proportions kept, centred.
    const double w = page.printableWidth();
    const double h = page.bottomLimit() - page.marginTop();
    // The smaller scale factor fits both dimensions. Example: a 180 × 250 area and an 820 × 600
    // picture give scale min(0.2195, 0.4167) = 0.2195, a 180 × 131.7 image, centred 59.1 units
    // down.
    const double scale = std::min(w / picture.width(), h / picture.height());
    const QSizeF size(picture.width() * scale, picture.height() * scale);
    page.image(
        QRectF(QPointF(page.marginLeft() + (w - size.width()) / 2, page.marginTop() + (h - size.height()) / 2), size),
        picture);
    canvas::printDirect(this, page.takeDocument());
}

void ChartFrame::BitBtn3Click() {
    close();
}

// ---- the family ----

ChartWindow::ChartWindow(const ChartMember& member, QWidget* parent)
    : ChartFrame(member.title, parent), m_member(member) {
    // The first six characters are dropped, so "Tform_rkfx" gives "form_rkfx".
    setObjectName(QStringLiteral("form_") + member.className.mid(6));

    // Grouping and the two lists in the tool panel, before the chart boxes.
    auto* pick = new QGroupBox(QStringLiteral("分析对象"), this);
    auto* grid = new QGridLayout(pick);
    grid->addWidget(new QLabel(QStringLiteral("分析名称："), pick), 0, 0);
    m_grouping = new QComboBox(pick);
    m_grouping->setObjectName(QStringLiteral("ComboBox1"));
    m_grouping->setEditable(true);
    m_grouping->setInsertPolicy(QComboBox::NoInsert);
    // Grouping items appear in the member's order. The combo is editable, but typed text is never
    // added as an item.
    for (const Grouping& g : member.groupings)
        m_grouping->addItem(g.item);
    grid->addWidget(m_grouping, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("可分析字段："), pick), 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("将分析字段："), pick), 1, 3);
    m_candidates = new QListWidget(pick);
    m_candidates->setObjectName(QStringLiteral("ListBox1"));
    m_analysis = new QListWidget(pick);
    m_analysis->setObjectName(QStringLiteral("ListBox2"));
    for (QListWidget* l : {m_candidates, m_analysis}) {
        l->setFixedHeight(110);
        l->setMinimumWidth(150);
    }
    grid->addWidget(m_candidates, 2, 0, 1, 2);
    auto* moves = new QVBoxLayout;
    // ">" and "<" move the selected value across; ">>" copies the values from the first through
    // the selected one to the right; "<<" empties the right list.
    const QPair<const char*, const char*> arrows[] = {
        {"SpeedButton1", ">"}, {"SpeedButton2", "<"}, {"SpeedButton3", ">>"}, {"SpeedButton4", "<<"}};
    QList<QToolButton*> moveButtons;
    for (const auto& [name, text] : arrows) {
        auto* b = new QToolButton(pick);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(text));
        b->setFixedWidth(32);
        moves->addWidget(b);
        moveButtons << b;
    }
    connect(moveButtons[0], &QToolButton::clicked, this, &ChartWindow::SpeedButton1Click);
    connect(moveButtons[1], &QToolButton::clicked, this, &ChartWindow::SpeedButton2Click);
    connect(moveButtons[2], &QToolButton::clicked, this, &ChartWindow::SpeedButton3Click);
    connect(moveButtons[3], &QToolButton::clicked, this, &ChartWindow::SpeedButton4Click);
    grid->addLayout(moves, 2, 2);
    grid->addWidget(m_analysis, 2, 3);
    toolPanel()->insertWidget(0, pick, 1);
    // A pick from the list, or typed text once editing ends.
    connect(m_grouping, &QComboBox::activated, this, [this] {
        m_handledText = m_grouping->currentText();
        ComboBox1Change();
    });
    connect(m_grouping->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_grouping->currentText() == m_handledText)
            return;
        m_handledText = m_grouping->currentText();
        ComboBox1Change();
    });

    // The conditions under the chart.
    auto* other = new QGroupBox(QStringLiteral("其它分析条件"), this);
    auto* cond = new QGridLayout(other);
    int slot = 0;
    // A period criterion gets a tick box that starts ticked and two date fields, and m_values
    // holds only the start field under its control name. A criterion without a list table gets a
    // line edit; any other gets an editable combo, filled when the window is shown. Cells are laid
    // out three to a row.
    for (const queries::Criterion& c : member.conditions) {
        auto* tick = new QCheckBox(c.caption, other);
        tick->setObjectName(c.box);
        auto* cell = new QWidget(other);
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(tick);
        if (c.kind == queries::Criterion::Period) {
            tick->setChecked(true);
            m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), cell);
            m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), cell);
            h->addWidget(m_from);
            h->addWidget(new QLabel(QStringLiteral("到"), cell));
            h->addWidget(m_to);
            m_values.insert(c.control, m_from);
        } else if (c.listTable.isEmpty()) {
            auto* e = new QLineEdit(cell);
            e->setObjectName(c.control);
            h->addWidget(e, 1);
            m_values.insert(c.control, e);
        } else {
            auto* combo = new QComboBox(cell);
            combo->setObjectName(c.control);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setMinimumWidth(110);
            h->addWidget(combo, 1);
            m_values.insert(c.control, combo);
        }
        cond->addWidget(cell, slot / 3, slot % 3);
        ++slot;
    }
    // The state radios go on a row below the last condition row. Example: 4 conditions fill rows 0
    // and 1, and the radios go on row 2.
    if (member.hasState)
        cond->addWidget(stateRadios(false), slot / 3 + 1, 0, 1, 3);
    conditionPanel()->addWidget(other);
}

queries::CriteriaValues ChartWindow::conditions() const {
    queries::CriteriaValues v;
    for (const queries::Criterion& c : m_member.conditions) {
        // A condition disabled by the grouping but still ticked still filters.
        if (findChild<QCheckBox*>(c.box)->isChecked())
            v.ticked.insert(c.box);
        // A period's date field is neither a line edit nor a combo, so it adds no text; its dates
        // go into from and to below.
        QWidget* w = m_values.value(c.control);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            v.texts.insert(c.control, e->text());
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            v.texts.insert(c.control, combo->currentText());
    }
    // The dates are set only when the member has a period criterion.
    if (m_from) {
        v.from = m_from->date();
        v.to = m_to->date();
    }
    v.audit = auditState();
    return v;
}

// The text goes to the value control of every criterion whose box has this name.
void ChartWindow::setCondition(const QString& boxName, bool ticked, const QString& text) {
    if (auto* b = findChild<QCheckBox*>(boxName))
        b->setChecked(ticked);
    for (const queries::Criterion& c : m_member.conditions) {
        if (c.box != boxName)
            continue;
        QWidget* w = m_values.value(c.control);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setEditText(text);
    }
}

void ChartWindow::setPeriod(const QDate& from, const QDate& to) {
    if (!m_from)
        return;
    m_from->setDate(from);
    m_to->setDate(to);
}

void ChartWindow::setAuditState(queries::AuditFilter state) {
    const char* name = state == queries::AuditFilter::Unaudited ? "RadioButton2"
                       : state == queries::AuditFilter::Audited ? "RadioButton3"
                                                                : "RadioButton1";
    if (auto* r = findChild<QRadioButton*>(QLatin1String(name)))
        r->setChecked(true);
}

// The text is marked as handled here, so the editingFinished that may follow does not list the
// values a second time.
void ChartWindow::chooseGrouping(const QString& text) {
    const int i = m_grouping->findText(text);
    if (i >= 0)
        m_grouping->setCurrentIndex(i);
    else
        m_grouping->setEditText(text);
    m_handledText = text;
    ComboBox1Change();
}

void ChartWindow::showEvent(QShowEvent* event) {
    ChartFrame::showEvent(event);
    for (const queries::Criterion& c : m_member.conditions) {
        QWidget* w = m_values.value(c.control);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setEditText(QString());
    }
    // Every show clears the typed conditions and sets the period to the 30 days up to today.
    const QDate today = dates::Clock::today();
    setPeriod(today.addDays(-30), today);
    // The remembered grouping stays on show, so that 分析&F looks the listed values up in their own column.
    int shown = 0;
    // The last grouping whose column matches the remembered one is chosen; with no match, the
    // first item is chosen.
    for (int i = 0; i < m_member.groupings.size(); ++i)
        if (m_member.groupings.at(i).column == m_column)
            shown = i;
    m_grouping->setCurrentIndex(shown);
    m_handledText = m_grouping->currentText();
    fillValueLists();
}

// A failure is reported and stops the filling of the remaining combos.
void ChartWindow::fillValueLists() {
    try {
        for (const queries::Criterion& c : m_member.conditions) {
            auto* combo = qobject_cast<QComboBox*>(m_values.value(c.control));
            if (!combo || c.listTable.isEmpty())
                continue;
            QSqlQuery q = sql::exec(db(), QStringLiteral("SELECT %1 FROM %2").arg(c.listColumn, c.listTable));
            QStringList items;
            while (q.next())
                items << q.value(0).toString();
            // Replacing the items would lose the typed text, so it is kept and put back
            // afterwards.
            const QString kept = combo->currentText();
            combo->clear();
            combo->addItems(items);
            combo->setEditText(kept);
        }
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

void ChartWindow::ComboBox1Change() {
    const QString text = m_grouping->currentText();
    const QString column = ChartAnalysis::columnOf(m_member, text);
    // Text that names no grouping keeps the remembered column and lists that column's values
    // again. With nothing remembered yet, the user is told instead.
    if (column.isEmpty() && m_column.isEmpty()) {
        // Typed text before any grouping was chosen: there is no column to list.
        dialogs::beep();
        dialogs::information(this, kNoGrouping);
        return;
    }
    if (!column.isEmpty()) {
        m_column = column;
        QString disabled;
        for (const Grouping& g : m_member.groupings)
            if (g.column == column)
                disabled = g.disables;
        // Only the condition that the chosen grouping names is disabled, with its box, its value
        // control and, for a period, the end date as well; every other condition is enabled again.
        for (const queries::Criterion& c : m_member.conditions) {
            const bool on = c.box != disabled;
            findChild<QCheckBox*>(c.box)->setEnabled(on);
            m_values.value(c.control)->setEnabled(on);
            if (c.kind == queries::Criterion::Period)
                m_to->setEnabled(on);
        }
    }
    try {
        // On a failure both lists stay as they were; on success the right list is emptied, since
        // it belongs to the old column.
        const QStringList values = ChartAnalysis(db()).candidates(m_member, m_column);
        m_candidates->clear();
        m_candidates->addItems(values);
        m_analysis->clear();
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
}

void ChartWindow::SpeedButton1Click() {
    moveSelected(m_candidates, m_analysis, QStringLiteral("请选择要移至右边的对象！"));
}

void ChartWindow::SpeedButton2Click() {
    moveSelected(m_analysis, m_candidates, QStringLiteral("请选择要移至左边的对象！"));
}

void ChartWindow::moveSelected(QListWidget* from, QListWidget* to, const QString& refusal) {
    // With no current row, the user is told and nothing moves. A moved value goes to the end of
    // the other list, and the source list's selection is cleared.
    const int row = from->currentRow();
    if (row < 0) {
        dialogs::beep();
        dialogs::information(this, refusal);
        return;
    }
    to->addItem(from->item(row)->text());
    delete from->takeItem(row);
    from->setCurrentRow(-1);
}

void ChartWindow::SpeedButton3Click() {
    // The values stay in the left list, so pressing this again adds duplicates. With no current
    // row (-1) nothing is copied.
    const int row = m_candidates->currentRow();
    for (int i = 0; i <= row; ++i)
        m_analysis->addItem(m_candidates->item(i)->text());
}

void ChartWindow::SpeedButton4Click() {
    m_analysis->clear();
}

bool ChartWindow::readyToAnalyse() {
    // Only empty text is refused. Text that names no grouping passes, and drawKind then falls back
    // to the remembered column.
    if (!m_grouping->currentText().isEmpty())
        return true;
    dialogs::beep();
    dialogs::information(this, kNoGrouping);
    m_grouping->setFocus();
    return false;
}

void ChartWindow::drawKind(Kind kind) {
    // Text that names no grouping keeps the column remembered last.
    const QString column = ChartAnalysis::columnOf(m_member, m_grouping->currentText());
    if (!column.isEmpty())
        m_column = column;
    QStringList values;
    for (int i = 0; i < m_analysis->count(); ++i)
        values << m_analysis->item(i)->text();
    // The values are taken in right-list order, and the right list's current row is the last one
    // drawn, so with no row selected there no point is added.
    ChartAnalysis(db()).draw(m_member, m_column, values, m_analysis->currentRow(), conditions(), kind, amountTicked(),
                             quantityTicked(), chartModel());
}

} // namespace charts

namespace {
// The class name must belong to one of the chart members, because the lookup's result is
// dereferenced here.
const charts::ChartMember& memberOf(const char* className) {
    return *charts::chartMember(QLatin1String(className));
}
} // namespace

// Each family window is bound to the chart member registered under its class name.
Tform_rkfx::Tform_rkfx(QWidget* parent) : ChartWindow(memberOf("Tform_rkfx"), parent) {}
Tform_ckfx::Tform_ckfx(QWidget* parent) : ChartWindow(memberOf("Tform_ckfx"), parent) {}
Tform_tkfx::Tform_tkfx(QWidget* parent) : ChartWindow(memberOf("Tform_tkfx"), parent) {}
Tform_shfx::Tform_shfx(QWidget* parent) : ChartWindow(memberOf("Tform_shfx"), parent) {}
Tform_kcfx::Tform_kcfx(QWidget* parent) : ChartWindow(memberOf("Tform_kcfx"), parent) {}

// ---- the overall chart ----

Tform_chfx::Tform_chfx(QWidget* parent)
    : ChartFrame(QStringLiteral("入库、出库、调库、损耗、库存综合统计分析"), parent) {
    // The overall chart has no grouping or value lists. A stretch at the front of the tool panel
    // pushes the chart boxes to the right. Its state radios show 已审核 before 未审核, and its period
    // starts ticked.
    setObjectName(QStringLiteral("form_chfx"));
    toolPanel()->insertStretch(0, 1);
    auto* other = new QGroupBox(QStringLiteral("其它分析条件"), this);
    auto* h = new QHBoxLayout(other);
    h->addWidget(stateRadios(true));
    auto* goods = new QCheckBox(QStringLiteral("货品编码"), other);
    goods->setObjectName(QStringLiteral("CheckBox1"));
    m_goods = new QLineEdit(other);
    m_goods->setObjectName(QStringLiteral("Edit1"));
    h->addWidget(goods);
    h->addWidget(m_goods);
    auto* period = new QCheckBox(QStringLiteral("录单日期"), other);
    period->setObjectName(QStringLiteral("CheckBox5"));
    period->setChecked(true);
    m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), other);
    m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), other);
    h->addWidget(period);
    h->addWidget(m_from);
    h->addWidget(new QLabel(QStringLiteral("到"), other));
    h->addWidget(m_to);
    conditionPanel()->addWidget(other);
}

queries::CriteriaValues Tform_chfx::conditions() const {
    queries::CriteriaValues v;
    for (const char* name : {"CheckBox1", "CheckBox5"})
        if (findChild<QCheckBox*>(QLatin1String(name))->isChecked())
            v.ticked.insert(QLatin1String(name));
    // The goods code text and the period are always passed; only the ticked set decides whether
    // they filter.
    v.texts.insert(QStringLiteral("Edit1"), m_goods->text());
    v.from = m_from->date();
    v.to = m_to->date();
    v.audit = auditState();
    return v;
}

void Tform_chfx::setPeriod(const QDate& from, const QDate& to) {
    m_from->setDate(from);
    m_to->setDate(to);
}

void Tform_chfx::showEvent(QShowEvent* event) {
    ChartFrame::showEvent(event);
    // Every show clears the goods code and sets the period to the 30 days up to today.
    m_goods->clear();
    const QDate today = dates::Clock::today();
    setPeriod(today.addDays(-30), today);
}

void Tform_chfx::drawKind(charts::Kind kind) {
    charts::ChartAnalysis(db()).drawOverall(conditions(), kind, amountTicked(), quantityTicked(), chartModel());
}
