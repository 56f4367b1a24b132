#pragma once
#include <QList>
#include <QString>
#include <array>
#include <initializer_list>
#include <optional>

namespace documents {

// The cells of a stocktake row.
namespace pd {
enum {
    Warehouse = 0,
    Name,
    Code,
    Model,
    Size,
    Unit,
    BookQuantity = 6,
    BookPrice,
    BookAmount,
    Quantity = 9, // counted
    Price,
    Amount,
    DiffQuantity = 12, // surplus (+) or loss (-)
    DiffAmount,
    Date = 14,
    Columns = 15
};
}

// One row of the count: names, codes and date as texts; the eight figures as numbers, written out in their form
// (a plain number, or an amount with the set's decimals) only when a cell is shown. A figure the user typed keeps
// the typed text, number or not, until it is replaced.
class StocktakeRow {
public:
    StocktakeRow() = default;
    // The cells as texts, in column order (missing ones empty).
    StocktakeRow(std::initializer_list<QString> texts);

    static bool isFigure(int column) { return column >= pd::BookQuantity && column <= pd::DiffAmount; }

    // The cell as the grid shows it.
    QString text(int column) const;
    bool isEmpty(int column) const;
    // The number a figure reads as: nothing when it is empty or typed text that is no number.
    std::optional<double> number(int column) const;
    // The number of a figure, empty or not a number as 0.
    double numberOr0(int column) const { return number(column).value_or(0); }

    // A text as typed (an empty text empties a figure).
    void setText(int column, const QString& text);
    // A figure shown as a plain number.
    void setNumber(int column, double value);
    // A figure shown as an amount with `decimals` places; it holds the value its text reads as.
    void setAmount(int column, double value, int decimals);
    void clear(int column);
    // Cell `column` of `from`, as it stands there.
    void copyCell(int column, const StocktakeRow& from, int fromColumn);
    // Whether cell `column` holds the same as cell `column` of `other` (its text, its number and its form).
    bool sameCell(int column, const StocktakeRow& other) const;
    // Whether two figures read the same as the grid shows them.
    bool sameText(int column, int otherColumn) const;

    // The working cells (what a temporary save writes: counted figures, differences and date) as they stand, to
    // tell cheaply whether a change touched them.
    struct Work {
        std::array<double, 5> values;
        std::array<quint8, 5> forms, decimals;
        QString date;
        QList<QString> typed;
    };
    Work work() const;
    bool sameWork(const Work& before) const;

    // Rows compare by their texts.
    bool operator==(const StocktakeRow& other) const;

    // A cell reached by index: read as its text, written as typed.
    class Cell {
    public:
        operator QString() const { return m_row.text(m_column); }
        Cell& operator=(const QString& text) {
            m_row.setText(m_column, text);
            return *this;
        }
        Cell& operator=(const char* text) { return *this = QString::fromUtf8(text); }
        Cell& operator=(const Cell& other) {
            m_row.copyCell(m_column, other.m_row, other.m_column);
            return *this;
        }
        friend bool operator==(const Cell& a, const QString& b) { return a.m_row.text(a.m_column) == b; }
        friend bool operator==(const Cell& a, const char* b) {
            return a.m_row.text(a.m_column) == QString::fromUtf8(b);
        }
        friend bool operator!=(const Cell& a, const QString& b) { return !(a == b); }
        friend bool operator!=(const Cell& a, const char* b) { return !(a == b); }

    private:
        friend class StocktakeRow;
        Cell(StocktakeRow& row, int column) : m_row(row), m_column(column) {}
        StocktakeRow& m_row;
        int m_column;
    };
    Cell operator[](int column) { return Cell(*this, column); }
    QString operator[](int column) const { return text(column); }

private:
    enum class Form : quint8 { Empty, Plain, Amount, Typed };
    static int textSlot(int column) { return column == pd::Date ? 6 : column; }
    static int figureSlot(int column) { return column - pd::BookQuantity; }

    std::array<QString, 7> m_texts;     // warehouse .. unit, date
    std::array<double, 8> m_values{};   // the figures
    std::array<Form, 8> m_forms{};      // how each figure is held
    std::array<quint8, 8> m_decimals{}; // an amount's places
    QList<QString> m_typed;             // the typed figures' texts (none until one is typed)
};

using StocktakeRows = QList<StocktakeRow>;

} // namespace documents

// A row is moved as its bytes when the list grows (its members are).
Q_DECLARE_TYPEINFO(documents::StocktakeRow, Q_RELOCATABLE_TYPE);
