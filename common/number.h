#pragma once
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

class QSqlDatabase;

// Amounts as the system writes them: one rounding rule and one text form everywhere.
namespace num {

// Number of decimals of an amount mask "0", "0.0" ... "0.000000"; an unknown mask counts as "0.00".
int maskDecimals(const QString& mask);

// Rounds half away from zero on the value's 15-significant-digit decimal form and writes it with the mask's
// decimals: 2.675 -> "2.68", 1.005 -> "1.01"; never "-0.00".
QString formatAmount(double value, const QString& mask);
double roundAmount(double value, const QString& mask);
// The same with the mask's count of decimals (0 to 6).
QString formatAmount(double value, int decimals);
double roundAmount(double value, int decimals);

namespace detail {
// formatAmount worked out on the decimal text alone, what the quick path must always agree with.
QString formatAmountByText(double value, int decimals);
} // namespace detail

// Shortest decimal text with at most 15 significant digits, no grouping: 100.1 + 200.2 -> "300.3".
QString plainNumber(double value);
// The same for a database value; NULL or empty gives "0".
QString plainNumber(const QVariant& value);

// Strict number text: optional sign, digits, at most one point. Anything else gives nothing.
std::optional<double> parseNumber(const QString& text);

// A grid's number display: "," grouping and `decimals` places (rounded as formatAmount), `prefix` in front of the
// digits (after a minus), right-justified with blanks to `width` characters: "%15.2n" is (v, 2, 15).
QString formatGrouped(double value, int decimals, int width = 15, const QString& prefix = {});
// The currency symbol of money cells (setting "format/currency_symbol", "¥" by default).
QString currencySymbol();

} // namespace num

namespace sql {

// An expression that rounds `value` (an SQL expression) to `decimals` places exactly as num::roundAmount does, so
// that a statement over many rows stores the figures the program would: on SQLite our own function, registered on
// the connection; on PostgreSQL its decimal rounding of the value's 15 significant digits. NULL stays NULL.
QString roundedAmount(const QSqlDatabase& db, const QString& value, int decimals);

} // namespace sql
