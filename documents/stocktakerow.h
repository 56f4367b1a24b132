#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSharedData>
#include <QString>
#include <array>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>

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

// One row of the count, small enough that a listing of a few hundred thousand stays compact: names and codes as
// their UTF-8 bytes (the rows of one listing share one block of them), the date as its day, the eight figures as
// numbers; a cell is written out as the grid shows it (a plain number, or an amount with the set's decimals) only when
// it is asked for. A figure the user typed keeps the typed text, number or not, until it is replaced.
class StocktakeRow {
public:
    static constexpr int kNames = pd::Unit + 1; // the names: warehouse .. unit

    StocktakeRow() = default;
    // The cells as texts, in column order (missing ones empty).
    StocktakeRow(std::initializer_list<QString> texts);

    static bool isFigure(int column) { return column >= pd::BookQuantity && column <= pd::DiffAmount; }

    // The cell as the grid shows it.
    QString text(int column) const;
    // Whether name `column` reads as `utf8` (a null name as an empty one).
    bool sameName(int column, QByteArrayView utf8) const {
        return isName(column) && (nullName(column) ? utf8.isEmpty() : nameBytes(column) == utf8);
    }
    bool isEmpty(int column) const;
    // The number a figure reads as: nothing when it is empty or typed text that is no number.
    std::optional<double> number(int column) const {
        if (!isFigure(column))
            return std::nullopt;
        const int f = figureSlot(column);
        if (form(f) == Form::Plain || form(f) == Form::Amount)
            return m_values[f];
        return typedNumber(f);
    }
    // The number of a figure, empty or not a number as 0.
    double numberOr0(int column) const { return number(column).value_or(0); }

    // A text as typed (an empty text empties a figure).
    void setText(int column, const QString& text);
    // A figure shown as a plain number.
    void setNumber(int column, double value);
    // A figure shown as an amount with `decimals` places; it holds the value its text reads as.
    void setAmount(int column, double value, int decimals);
    void clear(int column);
    // The eight figures as a listing reads them from a stock row (`values` from the book quantity on; bit i of
    // `nulls`: value i is NULL): quantities and prices as stored, a NULL one empty; the amounts shown with `decimals`
    // places, a NULL one as 0; a row without a counted quantity with its counted amount and differences empty.
    void setListedFigures(const std::array<double, 8>& values, quint8 nulls, int decimals);
    // The date as read, in UTF-8 (a null view is a null text).
    void setListedDate(QByteArrayView text);
    // Cell `column` of `from`, as it stands there.
    void copyCell(int column, const StocktakeRow& from, int fromColumn);
    // Whether cell `column` holds the same as cell `column` of `other` (its text, its number and its form).
    bool sameCell(int column, const StocktakeRow& other) const;
    // Whether two figures read the same as the grid shows them.
    bool sameText(int column, int otherColumn) const;

    // A new count's working cells (Stocktake::resetCount): counted as nothing, prices and amounts with `decimals`
    // places, dated `today`; made once for many rows.
    class Reset {
    public:
        Reset(int decimals, const QString& today);

    private:
        friend class StocktakeRow;
        std::array<quint8, 5> m_kinds;
        std::array<double, 5> m_values;
        qint32 m_day;
        QString m_text;
    };
    // The working cells as `reset` makes them; whether one changed (as sameWork() tells).
    bool resetWork(const Reset& reset) {
        const int first = figureSlot(pd::Quantity);
        bool changed = false;
        for (int i = 0; i < 5; ++i) {
            changed |= m_kinds[first + i] != reset.m_kinds[i] || m_values[first + i] != reset.m_values[i];
            m_kinds[first + i] = reset.m_kinds[i];
            m_values[first + i] = reset.m_values[i];
        }
        if (m_day == reset.m_day && m_day != kDateText)
            return changed;
        return resetDate(reset) || changed;
    }

private:
    struct Typed;

public:
    // Stocktake::zeroUnchanged(): the differences as `reset` makes them when the counted quantity and price read as
    // the book's; dated as `reset` when `dated`. Whether a working cell changed (as sameWork() tells).
    bool zeroUnchanged(const Reset& reset, bool dated);

    // The working cells (what a temporary save writes: counted figures, differences and date) as they stand, to
    // tell cheaply whether a change touched them.
    struct Work {
        std::array<double, 5> values;
        std::array<quint8, 5> kinds;
        qint32 day;
        QSharedDataPointer<Typed> typed;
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
    friend class StocktakeNames;
    friend class StocktakeDates;
    enum class Form : quint8 { Empty, Plain, Amount, Typed };
    static bool isName(int column) { return column >= pd::Warehouse && column <= pd::Unit; }
    static int figureSlot(int column) { return column - pd::BookQuantity; }

    // A figure's kind: its form in the low two bits, an amount's places above them (0 in any other form).
    Form form(int f) const { return Form(m_kinds[f] & 3); }
    int places(int f) const { return m_kinds[f] >> 2; }
    static quint8 kind(Form form, int places) { return quint8(int(form) | places << 2); }

    QByteArrayView nameBytes(int column) const {
        return m_block ? QByteArrayView(m_block->bytes.get() + m_at[column], m_at[column + 1] - m_at[column])
                       : QByteArrayView();
    }
    bool nullName(int column) const { return m_nullNames & (1u << column); }
    void setNames(const std::array<QString, kNames>& names);
    std::optional<double> typedNumber(int figure) const;
    const QString& typedText(int slot) const;
    void setTypedText(int slot, const QString& text);
    QString dateText() const;
    void setDate(const QString& text);
    static bool sameDate(qint32 a, const QString& aText, qint32 b, const QString& bText);
    bool resetDate(const Reset& reset);

    // The date when it is no day: none, empty, or a text kept as the typed ones are (in slot kDateSlot).
    static constexpr qint32 kNoDate = std::numeric_limits<qint32>::min();
    static constexpr qint32 kEmptyDate = kNoDate + 1;
    static constexpr qint32 kDateText = kNoDate + 2;
    static constexpr int kDateSlot = 8;

    // Bytes written one after the other; the rows' offsets stay valid as it grows.
    struct Block : QSharedData {
        std::unique_ptr<char[]> bytes;
        size_t size = 0, capacity = 0;
        char* grow(size_t count);
    };
    QExplicitlySharedDataPointer<Block> m_block; // the names' bytes (none while every name is null)
    std::array<quint32, kNames + 1> m_at{};      // name i from m_at[i] to m_at[i + 1] of the block
    quint8 m_nullNames = (1u << kNames) - 1;     // bit i: name i is null
    std::array<quint8, 8> m_kinds{};             // each figure's kind, see kind()
    qint32 m_day = kNoDate;                      // the date's Julian day, or kNoDate ...
    std::array<double, 8> m_values{};            // the figures
    QSharedDataPointer<Typed> m_typed;           // the typed texts (none until one is typed)
};

// The typed figures' texts and a date that is no day.
struct StocktakeRow::Typed : QSharedData {
    std::array<QString, 9> texts;
};

using StocktakeRows = QList<StocktakeRow>;

// The names of rows read in one go, kept one after the other in one block that those rows share, so that a listing
// costs no string per cell.
class StocktakeNames {
public:
    // Warehouse .. unit of `row` as `names` (a null view is a null text). The block only grows: rows named earlier
    // keep theirs.
    void set(StocktakeRow& row, const std::array<QByteArrayView, StocktakeRow::kNames>& names);
    // Names the rows to come from the start of the block again when no row holds a name of it any more (its memory
    // is used again), otherwise in a new block.
    void restart();

private:
    QExplicitlySharedDataPointer<StocktakeRow::Block> m_block;
};

// The dates of rows read in one go: a date that repeats the one read before is not read again.
class StocktakeDates {
public:
    // StocktakeRow::setListedDate().
    void set(StocktakeRow& row, QByteArrayView text);

private:
    std::string m_last; // the text read before, when it gave a day (or no date)
    bool m_lastNull = false;
    bool m_known = false;
    qint32 m_day = 0;
};

} // namespace documents

// A row is moved as its bytes when the list grows (its members are).
Q_DECLARE_TYPEINFO(documents::StocktakeRow, Q_RELOCATABLE_TYPE);
