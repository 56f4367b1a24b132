/*
 * Builds an entry window's header controls on a given panel, lays them out in the header's own
 * grid, and steps the focus between them on Enter as the kind's HeaderShape says. The constructor
 * makes the four combo boxes and three line edits, then place() adds the labels and picker buttons
 * and hides or moves cells for the kind. Event filters on each box, and on each combo's line edit,
 * send Enter to walkOn, which finds the next control by object name. The other methods fill,
 * empty, read and load the same widgets; issuing() and receiving() decide which box holds which
 * warehouse for a transfer.
 */
#include "entryheader.h"
#include "entrycontrols.h"

#include "masterdata/listwindow.h"
#include "widgets/quickentry.h"

#include "common/dates.h"
#include "common/sql.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <optional>

namespace documents {

using namespace entrycontrols;
namespace {

// Replaces the items with the first column of each row the statement returns, then empties the
// edit text so that no row is left standing as the choice; a statement with no rows leaves the box
// empty.
void fillItems(QComboBox* box, const QSqlDatabase& db, const QString& statement) {
    box->clear();
    for (const QSqlRecord& r : sql::rows(db, statement))
        box->addItem(r.value(0).toString());
    box->setEditText(QString());
}

// A caption box above a read-only field ("  录 单 日 期").
QLineEdit* captionBox(const char* name, const QString& text, QWidget* parent) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    // Read-only and never focused, so neither typing nor Tab can land on a caption.
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); font-weight: bold; }"));
    return e;
}

// Makes a named line edit; walkOn matches these object names against the kind's enter pairs.
QLineEdit* field(const char* name, bool editable, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(!editable);
    // Tab passes a box nobody types into: the keys would be swallowed there.
    if (!editable)
        e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

} // namespace

// The date and number take their editability from the shape's rules, while the summary always
// takes typing.
EntryHeader::EntryHeader(const HeaderShape& shape, QWidget* panel)
    : QObject(panel), m_shape(shape), m_panel(panel), m_layout(new QGridLayout),
      m_partner(headerBox("ComboBox1", panel)), m_handler(headerBox("ComboBox2", panel)),
      m_warehouse(headerBox("ComboBox3", panel)), m_type(headerBox("ComboBox5", panel)),
      m_summary(field("Edit5", true, panel)), m_date(field("Edit2", shape.rules.dateEditable, panel)),
      m_number(field("Edit3", shape.rules.numberEditable, panel)) {
    place();
    // An editable combo's keys reach its line edit, so the filter goes on both; eventFilter maps
    // that line edit back to its combo.
    for (QComboBox* box : {m_partner, m_handler, m_warehouse, m_type}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
        // An item chosen from the drop-down moves on as Enter there does; the arrows step and stay (a warehouse
        // stepped to still gives its locations).
        widgets::onChosen(
            box, [this, box] { walkOn(box, true); },
            [this, box] {
                if (box == m_warehouse)
                    emit warehouseEntered();
            });
    }
    // The summary has no drop-down, so it only needs the Enter filter.
    m_summary->installEventFilter(this);
}

// Four rows: the first box, handler and date caption; the warehouse, type and date; the summary
// across columns 1 to 5 with the number caption; then the number under its caption.
void EntryHeader::place() {
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, m_panel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // m_pick keeps the order of these calls, so indices 0 to 3 sit beside ComboBox1, 2, 3 and 5,
    // which pickButton(n) and the at() calls below rely on.
    const auto pick = [this](const char* name) {
        m_pick << entrycontrols::pickButton(name, m_panel);
        return m_pick.last();
    };
    QGridLayout* g = m_layout;
    QLabel* partnerLabel = label("Label1", m_shape.partnerLabel);
    g->addWidget(partnerLabel, 0, 0);
    g->addWidget(m_partner, 0, 1);
    g->addWidget(pick("SpeedButton1"), 0, 2);
    g->addWidget(label("Label2", QStringLiteral("经   手  人：")), 0, 3);
    g->addWidget(m_handler, 0, 4);
    g->addWidget(pick("SpeedButton2"), 0, 5);
    g->addWidget(captionBox("Edit1", QStringLiteral("  录 单 日 期"), m_panel), 0, 6);
    QLabel* warehouseLabel = label("Label3", m_shape.warehouseLabel);
    g->addWidget(warehouseLabel, 1, 0);
    g->addWidget(m_warehouse, 1, 1);
    g->addWidget(pick("SpeedButton3"), 1, 2);
    QLabel* typeLabel = label("Label4", QStringLiteral("单据类型："));
    g->addWidget(typeLabel, 1, 3);
    g->addWidget(m_type, 1, 4);
    g->addWidget(pick("SpeedButton4"), 1, 5);
    g->addWidget(m_date, 1, 6);
    g->addWidget(label("Label5", QStringLiteral("摘         要：")), 2, 0);
    g->addWidget(m_summary, 2, 1, 1, 5);
    g->addWidget(captionBox("Edit4", QStringLiteral("        单  据  编  号"), m_panel), 2, 6);
    g->addWidget(m_number, 3, 6);

    // Hidden rows still exist, so clear() and setEditable() can reach their widgets.
    const bool firstBox = m_shape.first != FirstBox::None;
    for (QWidget* w : std::initializer_list<QWidget*>{partnerLabel, m_partner, m_pick.at(0)})
        w->setVisible(firstBox);
    for (QWidget* w : std::initializer_list<QWidget*>{typeLabel, m_type, m_pick.at(3)})
        w->setVisible(m_shape.typeBox);
    // Without a first box the warehouse takes its place at the top.
    if (!firstBox) {
        // Moves the warehouse label, box and picker to row 0, columns 0 to 2, into the cells the
        // hidden first box left; row 1 keeps the type box.
        int column = 0;
        for (QWidget* w : std::initializer_list<QWidget*>{warehouseLabel, m_warehouse, m_pick.at(2)}) {
            g->removeWidget(w);
            g->addWidget(w, 0, column++);
        }
    }
}

// For a transfer the first box holds the issuing warehouse and ComboBox3 the receiving one; for
// every other kind ComboBox3 is the issuing warehouse.
QComboBox* EntryHeader::issuing() const {
    return m_shape.first == FirstBox::IssuingWarehouse ? m_partner : m_warehouse;
}

QComboBox* EntryHeader::first() const {
    return m_shape.first == FirstBox::None ? m_warehouse : m_partner;
}

QComboBox* EntryHeader::receiving() const {
    return m_shape.first == FirstBox::IssuingWarehouse ? m_warehouse : nullptr;
}

// The serial is kept apart from the text and handed to each draft by writeTo.
void EntryHeader::setNumber(const QString& number, int serial) {
    m_number->setText(number);
    m_serial = serial;
}

// Only the edit texts are emptied, so the filled item lists stay for the next document.
void EntryHeader::clear() {
    for (QComboBox* box : {m_partner, m_handler, m_warehouse, m_type})
        box->setEditText(QString());
    m_number->clear();
    m_summary->clear();
    m_date->setText(dates::shortDate(dates::Clock::today()));
}

// Handlers and warehouses are always refilled; firstItems and typeItems run only where the shape
// shows those boxes.
void EntryHeader::fillLists(const QSqlDatabase& db, const QString& firstItems, const QString& typeItems) {
    if (m_shape.first != FirstBox::None)
        fillItems(m_partner, db, firstItems);
    fillItems(m_handler, db, QStringLiteral("SELECT ygmc FROM 员工信息表 ORDER BY seq"));
    fillItems(m_warehouse, db, QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq"));
    if (m_shape.typeBox)
        fillItems(m_type, db, typeItems);
}

// The date is not in this list; it keeps the read-only state its rule gave it.
void EntryHeader::setEditable(bool editable) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_partner, m_handler, m_warehouse, m_type, m_summary, m_number})
        w->setEnabled(editable);
    for (QToolButton* b : m_pick)
        b->setEnabled(editable);
}

// Partner is set only for the Partner kind. Example: a transfer from A to B gives warehouse A and
// target B, with partner empty.
void EntryHeader::writeTo(Draft& d) const {
    d.number = m_number->text();
    d.serial = m_serial;
    d.partner = m_shape.first == FirstBox::Partner ? m_partner->currentText() : QString();
    d.warehouse = issuing()->currentText();
    d.target = receiving() ? receiving()->currentText() : QString();
    d.date = m_date->text();
    d.handler = m_handler->currentText();
    d.summary = m_summary->text();
    d.type = m_type->currentText();
}

// Mirrors writeTo: doc.warehouse goes to the issuing box, and doc.target goes to the receiving box
// only where there is one. The number is not set here.
void EntryHeader::load(const LoadedDocument& doc) {
    m_date->setText(doc.date);
    if (m_shape.first == FirstBox::Partner)
        m_partner->setEditText(doc.partner);
    m_handler->setEditText(doc.handler);
    issuing()->setEditText(doc.warehouse);
    if (receiving())
        receiving()->setEditText(doc.target);
    m_summary->setText(doc.summary);
    m_type->setEditText(doc.type);
}

// Each entry pairs a box's text with its empty message and the box's object name.
QList<RequiredBox> EntryHeader::requiredBoxes(const QString& partnerEmpty, const QString& warehouseEmpty) const {
    QList<RequiredBox> boxes;
    if (m_shape.first == FirstBox::Partner)
        boxes << RequiredBox{m_partner->currentText(), partnerEmpty, QStringLiteral("ComboBox1")};
    boxes << RequiredBox{m_warehouse->currentText(), warehouseEmpty, QStringLiteral("ComboBox3")};
    return boxes;
}

bool EntryHeader::eventFilter(QObject* watched, QEvent* event) {
    // Anything but an Enter key press returns false, so the widget handles it as usual.
    if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event)))
        return false;
    // A line edit other than the summary is a combo's editor, so its parent combo is the box
    // looked up. The Enter is swallowed only when a step was taken.
    return walkOn(qobject_cast<QLineEdit*>(watched) && watched != m_summary ? watched->parent() : watched, false);
}

// Looks the box's object name up in the kind's enter pairs, and on a drop-down choice with no step
// falls back to the default HeaderRules walk. Example: with no ComboBox3 pair, Enter there does
// nothing, but choosing a warehouse still steps to Edit5.
bool EntryHeader::walkOn(QObject* box, bool chosen) {
    // A kind whose Enter stays in a box still moves on from a choice, by the design's walk.
    static const HeaderRules design;
    const auto stepOf = [box](const HeaderRules& rules) -> std::optional<QString> {
        for (const auto& [from, to] : rules.enter)
            if (box->objectName() == from)
                return to;
        return std::nullopt;
    };
    std::optional<QString> step = stepOf(m_shape.rules);
    if (!step && chosen)
        step = stepOf(design);
    if (!step)
        return false;
    // The grid is not a header control, so the window is told by signal instead of focusing it by
    // name.
    if (*step == QLatin1String("StringGrid1"))
        emit gridEntered();
    else if (box == m_warehouse && *step == QLatin1String("Edit5") && m_shape.enterToType && !m_type->isHidden())
        m_type->setFocus();
    else
        focusControl(m_panel, *step);
    // Emitted after the focus has moved, on every step taken from the warehouse box, including a
    // step to the grid.
    if (box == m_warehouse)
        emit warehouseEntered();
    return true;
}

} // namespace documents
