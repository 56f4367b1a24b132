#pragma once
#include <QString>
#include <QVariant>
#include <cmath>
#include <optional>
#include <string>

class QSqlDatabase;

namespace num {

// The decimal sum of stored amounts, as a clerk adds them on paper: each double is taken as its shortest decimal text
// of at most 15 significant digits (what plainNumber writes) and the texts are added exactly, as a scaled integer.
// So 31 amounts of 24.6 read 762.6, not 762.6000000000001, and 0.1 + 0.7 − 0.72 reads 0.08 in any order. A sum
// keeps at least 36 significant digits; only beyond that do the smallest digits give way, rounded half away from
// zero. NULL, NaN and infinities add nothing.
class ExactSum {
public:
    void add(double value);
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
    ExactSum& operator+=(const ExactSum& other);

    // Whether anything was added (a sum of NULLs alone is none).
    bool any() const { return m_terms > 0; }
    // The double nearest to the decimal sum: plainNumber of it writes the sum's digits.
    double value() const;
    // The decimal sum's digits in full, without trailing zeros or exponent: "762.6", "-0.08", "0".
    QString text() const;

private:
    void addScaled(__int128 coefficient, int decimals);
    std::string decimalText() const; // the integer's digits with the point set in

    __int128 m_coefficient = 0; // the sum is m_coefficient / 10^m_decimals
    int m_decimals = 0;
    long double m_overflow = 0; // the sum beyond what the integer holds (never for amounts); then used instead
    bool m_overflowed = false;
    qint64 m_terms = 0;
};

// ExactSum's sum of many stored amounts, for a list that adds millions: a figure whose 15-digit decimal form is a
// whole number of millionths (a stored amount or quantity, or one worked out as quantity times price) adds as an
// integer, any other goes to an ExactSum beside, and the two join exactly.
class AmountSum {
public:
    void add(double value) {
        qint64 sum = 0;
        if (const std::optional<qint64> m = millionths(value); m && !__builtin_add_overflow(m_micros, *m, &sum)) {
            m_micros = sum;
            m_any = true;
            return;
        }
        m_rest.add(value);
    }
    bool any() const { return m_any || m_rest.any(); }
    // The sum as one ExactSum.
    ExactSum sum() const {
        ExactSum all = m_rest;
        if (m_any)
            all.addDecimal(m_micros, 6);
        return all;
    }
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
    qint64 m_micros = 0;
    bool m_any = false;
    ExactSum m_rest;
};

} // namespace num

namespace sql {

// An aggregate over `value` (an SQL expression) that gives num::ExactSum's value for the rows, NULL where no row has
// one: on SQLite our own aggregate, registered on the connection; on a server its decimal sum of each value's 15
// significant digits. Usable wherever sum(`value`) is.
QString exactSum(const QSqlDatabase& db, const QString& value);

} // namespace sql
