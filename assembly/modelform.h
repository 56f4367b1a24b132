#pragma once
#include "models.h"
#include "modulewindow.h"

#include <QMap>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace zelmar {

// The product's header boxes, the parts' totals and the line grid that the model editor and the document windows
// share.
class ModelForm : public widgets::FormWindow {
    Q_OBJECT
public:
    using FormWindow::FormWindow;
    QLineEdit* box(const QString& name) const { return m_boxes.value(name); }
    QComboBox* combo(const QString& name) const { return m_combos.value(name); }
    QTableWidget* grid() const { return m_grid; }
    QString partsQuantity() const;
    QString partsAmount() const;

protected:
    // Caption and box pairs, four to a row; names starting with "ComboBox" become editable combo boxes. `beside`
    // goes right of Edit1.
    void addFields(QGridLayout* grid, const QList<QPair<QString, QString>>& fields, QWidget* beside);
    // Label19 and Label17.
    void makeTotals();
    // The model's header boxes and totals, and its lines in place of every line shown.
    void showModel(const Model& m);
    void clearForm();
    // The Enter chain of the header boxes, `leading` boxes first, Edit2 .. Edit10 and then the grid; a pick in
    // ComboBox1, ComboBox2, ComboBox3 moves on to Edit6, ComboBox3, Edit8. The price and limit boxes take number
    // keys only, and a price that is not a number is refused and emptied.
    void installHeaderKeys(const QStringList& leading);
    // Enter in each control of `chain` but the last moves the focus to the next one that can take it.
    void enterChain(const QStringList& chain);
    // The named control of this window (box, combo box, grid or button).
    QWidget* control(const QString& name) const;
    // Focus on chain[from], or the first control after it that can take the focus.
    void focusAlong(const QStringList& chain, qsizetype from);
    // A changed quantity or price of a line: its amount and the totals; a text that is not a number is refused
    // and the line's quantity and amount emptied (false).
    bool recalcLine(int row);

    QMap<QString, QLineEdit*> m_boxes;
    QMap<QString, QComboBox*> m_combos;
    QLabel* m_quantity = nullptr;
    QLabel* m_amount = nullptr;
    QTableWidget* m_grid = nullptr;
};

} // namespace zelmar
