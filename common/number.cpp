#include "number.h"

#include "binding.h"
#include "exactsum.h"
#include "settings.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace num {
namespace {

// The value's 15 significant digits and the power of ten of the first one.
struct Decimal {
    bool negative = false;
    QString digits; // 15 digits, no point
    int exponent = 0;
};

Decimal decompose(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const QString text = QString::fromLatin1(buf); // d.dddddddddddddde+XX
    const int e = text.indexOf(QLatin1Char('e'));
    d.digits = text.left(1) + text.mid(2, e - 2);
    d.exponent = text.mid(e + 1).toInt();
    return d;
}

// Digits of |value| rounded half away from zero to `decimals` places, as an integer digit string scaled by
// 10^decimals (no leading zeros except "0").
QString roundedScaled(const Decimal& d, int decimals) {
    if (d.digits.count(QLatin1Char('0')) == d.digits.size())
        return QStringLiteral("0");
    // Position (count of digits before the cut) in the digit string, where digit i stands for 10^(exponent - i).
    const int keep = d.exponent + 1 + decimals;
    if (keep < 0)
        return QStringLiteral("0");
    QString kept =
        keep >= d.digits.size() ? d.digits + QString(keep - d.digits.size(), QLatin1Char('0')) : d.digits.left(keep);
    const bool roundUp = keep < d.digits.size() && d.digits.at(keep) >= QLatin1Char('5');
    if (roundUp) {
        int i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == QLatin1Char('9')) {
            kept[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            kept.prepend(QLatin1Char('1'));
        else
            kept[i] = QChar(kept.at(i).unicode() + 1);
    }
    while (kept.size() > 1 && kept.at(0) == QLatin1Char('0'))
        kept.remove(0, 1);
    return kept.isEmpty() ? QStringLiteral("0") : kept;
}

} // namespace

int maskDecimals(const QString& mask) {
    // A set has one mask: the last one asked about is remembered.
    thread_local QString lastMask;
    thread_local int lastDecimals = -1;
    if (lastDecimals >= 0 && mask == lastMask)
        return lastDecimals;
    static const QRegularExpression re(QStringLiteral("^0(\\.(0{1,6}))?$"));
    int decimals = 2;
    if (mask == QLatin1String("0"))
        decimals = 0;
    else if (const auto m = re.match(mask); m.hasMatch())
        decimals = int(m.capturedLength(2));
    lastMask = mask;
    lastDecimals = decimals;
    return decimals;
}

QString formatAmount(double value, const QString& mask) {
    return formatAmount(value, maskDecimals(mask));
}

namespace {

constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

// The amount scaled by 10^decimals and rounded, when that needs no decimal text: away from a half the nearest
// integer of the scaled value is the answer, as the product is off by less than its last bit and the 15-digit form
// by less than 1e-14 of it, both far less than the margin. Near a half, or too large, the text decides.
std::optional<double> quickScaled(double value, int decimals) {
    const double x = value * kScale[decimals];
    const double ax = std::fabs(x);
    if (!std::isfinite(x) || ax >= 1e15 || std::fabs(ax - std::floor(ax) - 0.5) <= ax * 1e-12 + 1e-9)
        return std::nullopt;
    return std::round(x);
}

} // namespace

QString formatAmount(double value, int decimals) {
    decimals = qBound(0, decimals, 6);
    if (!std::isfinite(value))
        value = 0;
    if (const std::optional<double> r = quickScaled(value, decimals)) {
        // Written from the last digit, the point after `decimals` of them, at least one digit before it.
        const qint64 scaled = qint64(*r);
        quint64 rest = scaled < 0 ? quint64(-scaled) : quint64(scaled);
        char text[32];
        char* const end = text + sizeof text;
        char* p = end;
        int written = 0;
        do {
            *--p = char('0' + rest % 10);
            rest /= 10;
            if (++written == decimals)
                *--p = '.';
        } while (rest != 0 || written <= decimals);
        if (scaled < 0)
            *--p = '-';
        return QString::fromLatin1(p, end - p);
    }
    return detail::formatAmountByText(value, decimals);
}

namespace detail {

QString formatAmountByText(double value, int decimals) {
    decimals = qBound(0, decimals, 6);
    if (!std::isfinite(value))
        value = 0;
    const Decimal d = decompose(value);
    QString scaled = roundedScaled(d, decimals);
    const bool zero = scaled == QLatin1String("0");
    if (scaled.size() <= decimals)
        scaled.prepend(QString(decimals + 1 - scaled.size(), QLatin1Char('0')));
    QString text =
        decimals == 0 ? scaled : scaled.left(scaled.size() - decimals) + QLatin1Char('.') + scaled.right(decimals);
    if (d.negative && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace detail

double roundAmount(double value, const QString& mask) {
    return roundAmount(value, maskDecimals(mask));
}

double roundAmount(double value, int decimals) {
    decimals = qBound(0, decimals, 6);
    // Dividing two integers held exactly rounds as reading the decimal text does.
    if (const std::optional<double> r = quickScaled(value, decimals))
        return *r == 0 ? 0.0 : *r / kScale[decimals];
    return detail::formatAmountByText(value, decimals).toDouble();
}

QString plainNumber(double value) {
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // A whole number below 10^15 is its own fifteen digits.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    // Whole millionths below 10^9 (a typed quantity, a stored amount) are their own fifteen digits too.
    if (std::fabs(value) < 1e9) {
        const double scaled = std::nearbyint(value * 1e6);
        if (scaled / 1e6 == value) {
            qint64 rest = qint64(std::fabs(scaled));
            int places = 6;
            for (; rest % 10 == 0; rest /= 10)
                --places;
            char text[32];
            char* const end = text + sizeof text;
            char* p = end;
            for (int written = 0; rest != 0 || written <= places; ++written) {
                if (written == places && places > 0)
                    *--p = '.';
                *--p = char('0' + rest % 10);
                rest /= 10;
            }
            if (value < 0)
                *--p = '-';
            return QString::fromLatin1(p, end - p);
        }
    }
    const Decimal d = decompose(value);
    if (d.exponent < -15 || d.exponent > 20) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", value);
        return QString::fromLatin1(buf);
    }
    QString digits = d.digits;
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString text;
    const int intLen = d.exponent + 1;
    if (intLen <= 0)
        text = QStringLiteral("0.") + QString(-intLen, QLatin1Char('0')) + digits;
    else if (intLen >= digits.size())
        text = digits + QString(intLen - digits.size(), QLatin1Char('0'));
    else
        text = digits.left(intLen) + QLatin1Char('.') + digits.mid(intLen);
    if (d.negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString plainNumber(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QStringLiteral("0");
    if (value.typeId() == QMetaType::QString) {
        // A decimal text (a database's exact sum) is rounded once, from its own digits.
        ExactSum exact;
        exact.add(value);
        return exact.totalText(-1);
    }
    return plainNumber(value.toDouble());
}

std::optional<double> parseNumber(const QString& text) {
    // Optional sign, digits, at most one point, at least one digit: checked by hand, as grids parse it per cell.
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString formatGrouped(double value, int decimals, int width, const QString& prefix) {
    const QString mask =
        decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
    QString plain = formatAmount(value, mask);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const int point = plain.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    const QString text = (negative ? QStringLiteral("-") : QString()) + prefix + whole + fraction;
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString currencySymbol() {
    return settings::value(QStringLiteral("format/currency_symbol"));
}

} // namespace num

namespace {

// round_amount(value, decimals): num::roundAmount on a SQLite connection.
void roundAmountFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_double(context, num::roundAmount(sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1])));
}

} // namespace

namespace sql {

QString roundedAmount(const QSqlDatabase& db, const QString& value, int decimals) {
    decimals = qBound(0, decimals, 6);
    if (sqlite3* h = binding::sqliteOf(db)) {
        // Registered once per connection: a statement naming it prepares once it is there.
        sqlite3_stmt* probe = nullptr;
        const bool known = sqlite3_prepare_v2(h, "SELECT round_amount(0,0)", -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        if (!known && sqlite3_create_function_v2(h, "round_amount", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                 roundAmountFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
            binding::sqliteFailed(db.driver(), h, QStringLiteral("round_amount"));
        return QStringLiteral("round_amount(%1,%2)").arg(value).arg(decimals);
    }
    // float8 to numeric keeps 15 significant digits; numeric rounds half away from zero.
    return QStringLiteral("round((%1)::numeric,%2)::float8").arg(value).arg(decimals);
}

} // namespace sql
