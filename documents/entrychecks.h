#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The checks an entry window makes on its grid and header before it saves, as pure functions over the cell texts.
namespace documents {

// The cells of a line grid row.
namespace cell {
enum {
    Name = 0,
    Code = 1,
    Model = 2,
    Size = 3,
    Unit = 4,
    Quantity = 5,
    Price = 6,
    Amount = 7,
    Location = 8,
    Remark = 9,
    Stop = 10
};
}

// The texts of the grid's lines: element 0 is line 1, each holding the texts of its cells from column 0 on.
using GridLines = QList<QStringList>;

// A header box that may not be empty: its text, its message and the control that gets the focus.
struct RequiredBox {
    QString text;
    QString message;
    QString control;
    bool refused = false; // refused whatever its text (two boxes that may not agree)
};

// Two warehouse names that name one stock row: compared as the database compares text, without regard to case.
bool sameWarehouse(const QString& a, const QString& b);

struct EntryFailure {
    enum class Box {
        RowError, // beep, then a box titled "确认" whose only button is Yes
        Hint,     // beep, then an information box titled "提示"
    };
    QString text;
    Box box = Box::Hint;
    int line = 0;      // the line the failure is about (from 1); 0 for a header box
    int column = -1;   // the cell the cursor goes to; -1 leaves the cursor where it is
    QString control{}; // the header control that gets the focus; empty for line failures
    bool operator==(const EntryFailure&) const = default;
};

inline QString invalidNumberText() {
    return QStringLiteral("数量或单价为非法数字！");
}

// Whether a number's text keeps every digit once stored as a number: at most 15 significant digits, those from its
// first non-zero digit to its last ("1234567890123456" does not, "0.000123" and "1200" do).
bool keepsEveryDigit(const QString& text);

// A quantity or price with more digits than a stored number keeps.
inline QString tooManyDigitsText() {
    return QStringLiteral("数量或单价超过15位有效数字，无法准确记录！");
}

// A cell text of a line; empty past the texts given.
QString cellText(const GridLines& lines, int line, int column);
// Name, code, quantity, price and amount all filled: the line is saved and posted.
bool isComplete(const QStringList& line);

// Every check of a save in order, as the entry window makes them. Where the kind checks its lines (`linesFirst`):
// every line with a name and a code has a quantity, a price and an amount that are numbers, the quantity above 0 and
// the others not below 0; then `recompute` (the window's amounts and totals, before any header check). Then the
// number, the kind's header boxes in order, and a complete first line, as `lines` gives them after the recompute.
std::optional<EntryFailure> checkBeforeSave(const std::function<GridLines()>& lines, bool linesFirst,
                                            const std::function<void()>& recompute, const QString& number,
                                            const QList<RequiredBox>& boxes);

// The completeness check at Enter in the remark column: lines 1 to `upToLine`, first the name and code of every
// one, then quantity, price and amount of every one; the first empty cell fails and gets the cursor.
std::optional<EntryFailure> checkFilledLines(const GridLines& lines, int upToLine);

} // namespace documents
