/*
 * ModelForm keeps the header line boxes and combo boxes by object name in m_boxes and m_combos,
 * along with the two total labels and the line grid, and gives subclasses the steps they share on
 * them. addFields and makeTotals build the controls. installHeaderKeys then makes Enter walk a
 * chain of those names, which control and focusAlong turn into widgets. showModel, clearForm and
 * recalcLine keep the grid and totals in step: a load replaces every line, a clear resets the
 * totals to "0", and each line change recomputes the totals from all lines.
 */
#include "modelform.h"

#include "documents.h"
#include "modulewidgets.h"

#include "common/number.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace zelmar {

QWidget* ModelForm::control(const QString& name) const {
    // Lookup order is boxes, then combo boxes, then the grid by its object name, then any child,
    // such as a button, by object name; the result is null when nothing matches.
    if (QLineEdit* e = m_boxes.value(name))
        return e;
    if (QComboBox* c = m_combos.value(name))
        return c;
    if (m_grid && m_grid->objectName() == name)
        return m_grid;
    return findChild<QWidget*>(name);
}

void ModelForm::focusAlong(const QStringList& chain, qsizetype from) {
    for (qsizetype i = from; i < chain.size(); ++i) {
        QWidget* w = control(chain[i]);
        // A disabled or hidden control cannot take the focus; the next one in the chain does.
        if (w && w->isEnabled() && w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void ModelForm::enterChain(const QStringList& chain) {
    // The last control gets no Enter step: with the chain [Edit1, Edit2, grid], Enter in Edit1
    // tries Edit2 and falls through to the grid when Edit2 is disabled.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        QWidget* w = control(chain[i]);
        // A name with no control is skipped here, and focusAlong skips it too.
        if (!w)
            continue;
        // chain and i are captured by value, so each step keeps its own position after the loop
        // ends.
        QObject* step = onEnter(w, [this, chain, i] { focusAlong(chain, i + 1); });
        // An editable combo box types into its own line box.
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
            c->lineEdit()->installEventFilter(step);
    }
}

void ModelForm::installHeaderKeys(const QStringList& leading) {
    // The grid's object name ends the chain, so Enter in Edit10 moves into the grid.
    const QStringList chain =
        leading + QStringList{QStringLiteral("Edit2"), QStringLiteral("Edit3"),     QStringLiteral("Edit4"),
                              QStringLiteral("Edit5"), QStringLiteral("ComboBox1"), QStringLiteral("Edit6"),
                              QStringLiteral("Edit7"), QStringLiteral("ComboBox2"), QStringLiteral("ComboBox3"),
                              QStringLiteral("Edit8"), QStringLiteral("Edit9"),     QStringLiteral("Edit10"),
                              m_grid->objectName()};
    enterChain(chain);
    const QList<QPair<QString, QString>> picks{{QStringLiteral("ComboBox1"), QStringLiteral("Edit6")},
                                               {QStringLiteral("ComboBox2"), QStringLiteral("ComboBox3")},
                                               {QStringLiteral("ComboBox3"), QStringLiteral("Edit8")}};
    // A pick jumps to a fixed next control, found by its index in the chain, and moves further
    // forward when that control cannot take the focus.
    for (const auto& [combo, next] : picks)
        connect(m_combos.value(combo), &QComboBox::activated, this,
                [this, chain, next] { focusAlong(chain, chain.indexOf(next)); });
    // The price and limit boxes get the key restriction; only the two prices are also checked as
    // numbers below.
    for (const char* n : {"Edit6", "Edit7", "Edit8", "Edit9"})
        numericKeysOnly(m_boxes.value(QString::fromLatin1(n)));
    for (const char* n : {"Edit6", "Edit7"}) {
        QLineEdit* e = m_boxes.value(QString::fromLatin1(n));
        connect(e, &QLineEdit::textChanged, this, [this, e](const QString& text) {
            // Clearing emits textChanged again with empty text, which returns here, so the refusal
            // does not repeat.
            if (text.isEmpty() || num::parseNumber(text))
                return;
            dialogs::beep();
            dialogs::information(this, QStringLiteral("价格为非法数字！"));
            e->clear();
            e->setFocus();
        });
    }
}

QString ModelForm::partsQuantity() const {
    return m_quantity->text();
}

QString ModelForm::partsAmount() const {
    return m_amount->text();
}

void ModelForm::addFields(QGridLayout* head, const QList<QPair<QString, QString>>& fields, QWidget* beside) {
    int i = 0;
    for (const auto& [name, caption] : fields) {
        QWidget* w = nullptr;
        if (name.startsWith(QLatin1String("ComboBox"))) {
            auto* c = new QComboBox(this);
            c->setEditable(true);
            c->setObjectName(name);
            m_combos.insert(name, c);
            w = c;
        } else {
            auto* e = new QLineEdit(this);
            e->setObjectName(name);
            m_boxes.insert(name, e);
            w = e;
        }
        // Field i goes on row i / 4, with its label at column 2 * (i % 4) and its control just to
        // the right; the sixth field, i = 5, lands on row 1 with its label in column 2 and its
        // control in column 3.
        head->addWidget(new QLabel(caption, this), i / 4, (i % 4) * 2);
        if (beside && name == QLatin1String("Edit1")) {
            auto* withButton = new QHBoxLayout;
            withButton->addWidget(w, 1);
            withButton->addWidget(beside);
            head->addLayout(withButton, i / 4, (i % 4) * 2 + 1);
        } else {
            head->addWidget(w, i / 4, (i % 4) * 2 + 1);
        }
        ++i;
    }
}

void ModelForm::makeTotals() {
    m_quantity = new QLabel(QStringLiteral("0"), this);
    m_quantity->setObjectName(QStringLiteral("Label19"));
    m_amount = new QLabel(QStringLiteral("0"), this);
    m_amount->setObjectName(QStringLiteral("Label17"));
}

void ModelForm::showModel(const Model& m) {
    const QList<QPair<const char*, QString>> values{
        {"Edit1", m.zzbm}, {"Edit2", m.jm},   {"Edit3", m.qm},   {"Edit4", m.xh},   {"Edit5", m.gg},
        {"Edit6", m.dj},   {"Edit7", m.rbdj}, {"Edit8", m.jjsx}, {"Edit9", m.jjxx}, {"Edit10", m.bz}};
    for (const auto& [name, value] : values)
        m_boxes.value(QString::fromLatin1(name))->setText(value);
    m_combos.value(QStringLiteral("ComboBox1"))->setEditText(m.dw);
    m_combos.value(QStringLiteral("ComboBox2"))->setEditText(m.cshw);
    m_combos.value(QStringLiteral("ComboBox3"))->setEditText(m.sslb);
    // Empty totals show as "0", as they do after clearForm.
    m_quantity->setText(m.pjzs.isEmpty() ? QStringLiteral("0") : m.pjzs);
    m_amount->setText(m.pjje.isEmpty() ? QStringLiteral("0") : m.pjje);
    // A load replaces every line: a previous model's lines never stay behind.
    clearLines(m_grid);
    writeLines(m_grid, m.lines);
}

bool ModelForm::recalcLine(int row) {
    const QString q = cell(m_grid, row, 5), p = cell(m_grid, row, 6);
    // A non-number in either cell is refused: the quantity and amount are emptied, the price is
    // kept, and the totals are not recomputed.
    if ((!q.isEmpty() && !num::parseNumber(q)) || (!p.isEmpty() && !num::parseNumber(p))) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("数量或单价为非法数字！"));
        setCell(m_grid, row, 5, QString());
        setCell(m_grid, row, 7, QString());
        return false;
    }
    // The amount is set only when both values are present, otherwise the old amount stays; the
    // totals are still recomputed from every line.
    if (!q.isEmpty() && !p.isEmpty())
        setCell(m_grid, row, 7, Documents::amount(q, p));
    const LineTotals t = Models::totals(readLines(m_grid));
    m_quantity->setText(t.quantity);
    m_amount->setText(t.amount);
    return true;
}

void ModelForm::clearForm() {
    for (QLineEdit* e : std::as_const(m_boxes))
        e->clear();
    for (QComboBox* c : std::as_const(m_combos)) {
        // The index is reset before the text, so no list item stays selected behind an empty edit
        // text.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    m_quantity->setText(QStringLiteral("0"));
    m_amount->setText(QStringLiteral("0"));
    clearLines(m_grid);
}

} // namespace zelmar
