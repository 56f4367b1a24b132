#pragma once
#include <QString>
#include <QVariant>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

class QSqlDatabase;

namespace num {

namespace detail {
struct Rest;
struct Wide;
} // namespace detail

// The one sum of stored quantities and amounts, as a clerk adds them on paper: each double is taken as its shortest
// decimal text of at most 15 significant digits (what plainNumber writes) and the texts are added exactly, however
// many digits the sum grows to. So 31 amounts of 24.6 read 762.6, 0.1 + 0.7 − 0.72 reads 0.08 in any order, and
// 3 × 1.1 less 3.3 is 0. NULL, NaN and infinities add nothing. The usual figure, a whole number of millionths, adds
// as an integer; any other (a stock row's average price, an amount worked out from one) joins a second integer of
// 10^-24 units, made only then, and only a figure beyond that one's reach goes to a decimal of as many digits as it
// needs.
// Its texts round once, half away from zero, from the exact sum: fixed(places) beside a column that shows that many
// places, plain() (at most 15 significant digits) elsewhere.
class ExactSum {
public:
    ExactSum();
    ExactSum(const ExactSum& other);
    ExactSum& operator=(const ExactSum& other);
    ExactSum(ExactSum&&) noexcept;
    ExactSum& operator=(ExactSum&&) noexcept;
    ~ExactSum();

    void add(double value) {
        if (const std::optional<qint64> m = millionths(value); m && addMillionths(*m))
            return;
        addOther(value);
    }
    // A database value: a text (a server's decimal sum) is taken digit for digit, a whole number as it is, any other
    // value as a double; NULL or an empty value adds nothing.
    void add(const QVariant& value);
    // A whole number, exactly.
    void addWhole(qint64 value);
    // coefficient × 10^−decimals, exactly (decimals 0 to 18).
    void addDecimal(qint64 coefficient, int decimals);
    ExactSum& operator+=(double value) {
        add(value);
        return *this;
    }

    // Whether anything was added (a sum of NULLs alone is none).
    bool any() const { return (m_word & 1) != 0; }
    // The double nearest to the exact sum.
    double value() const;
    // Every digit of the exact sum, without trailing zeros or exponent: "762.6", "-0.08", "0".
    QString text() const;
    // The plain number form of the sum: rounded once to at most 15 significant digits, the shortest such text:
    // "8141340087397990" for 8141340087397985.4.
    QString plain() const;
    // The sum rounded once to `decimals` places (0 to 18) and written with them: "768.83", never "-0.00".
    QString fixed(int decimals) const;
    // The text of a total: to `places` where its column shows that many, plain() where `places` is negative; "0"
    // when nothing was added.
    QString totalText(int places) const;

    // The value's 15-significant-digit decimal form as a whole number of millionths, where it is one below 10^15.
    static std::optional<qint64> millionths(double value) {
        if (!(std::fabs(value) < 1e9))
            return std::nullopt;
        const double scaled = value * 1e6; // within 1.2e-10 × |value| of value × 10^6
        const auto whole = qint64(scaled + (scaled < 0 ? -0.5 : 0.5));
        // Nearer to whole / 10^6 than 0.42e-9 × |value|, so well within half a unit of its fifteenth digit
        // (10^(e−14) for 10^e <= |value|): rounded to 15 digits it is that number of millionths.
        if (!(std::fabs(scaled - double(whole)) <= 0.3e-9 * std::fabs(value)))
            return std::nullopt;
        return whole;
    }

private:
    // Adds whole millionths to the integer part; false where it would overflow.
    bool addMillionths(qint64 m) {
        qint64 twice = 0, sum = 0;
        if (__builtin_mul_overflow(m, qint64(2), &twice) || __builtin_add_overflow(m_word, twice, &sum))
            return false;
        m_word = sum | 1;
        return true;
    }
    void addOther(double value);
    detail::Rest& rest();
    detail::Wide exact() const;

    qint64 m_word = 0;                    // twice the sum of the millionths-terms, plus 1 once anything was added
    std::unique_ptr<detail::Rest> m_rest; // every other term, exactly
};

} // namespace num

namespace sql {

// An aggregate over `value` (an SQL expression) that gives num::ExactSum's every digit for the rows, as text, NULL
// where no row has one: on SQLite our own aggregate, registered on the connection; on a server its decimal sum of
// each value's 15 significant digits. Read it into a num::ExactSum (add(QVariant)) for the total's text.
QString exactSum(const QSqlDatabase& db, const QString& value);

} // namespace sql
