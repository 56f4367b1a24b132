#include "exactsum.h"

#include "binding.h"

#include <QSqlDatabase>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace num {

using Int = __int128;

// 10^0 … 10^38, the powers an Int holds.
constexpr auto kPowers = [] {
    struct Table {
        Int p[39] = {};
    } t;
    t.p[0] = 1;
    for (int k = 1; k < 39; ++k)
        t.p[k] = t.p[k - 1] * 10;
    return t;
}();

namespace detail {

// A decimal of any length: ±magnitude × 10^−scale, the magnitude in limbs of nine digits, the lowest first.
struct Wide {
    static constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs; // no high zero limbs; empty for zero
    bool negative = false;
    int scale = 0;

    static Wide of(Int coefficient, int decimals) {
        Wide w;
        w.negative = coefficient < 0;
        unsigned __int128 m = w.negative ? -static_cast<unsigned __int128>(coefficient) : coefficient;
        for (; m != 0; m /= kBase)
            w.limbs.push_back(std::uint32_t(m % kBase));
        if (decimals < 0)
            w.timesTen(-decimals);
        else
            w.scale = decimals;
        w.trim();
        return w;
    }
    void trim() {
        while (!limbs.empty() && limbs.back() == 0)
            limbs.pop_back();
        if (limbs.empty())
            negative = false;
    }
    void timesSmall(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& l : limbs) {
            const std::uint64_t x = std::uint64_t(l) * factor + carry;
            l = std::uint32_t(x % kBase);
            carry = x / kBase;
        }
        if (carry)
            limbs.push_back(std::uint32_t(carry));
    }
    // × 10^n: the magnitude only; the caller keeps the scale.
    void timesTen(int n) {
        static constexpr std::uint32_t kTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        if (limbs.empty())
            return;
        limbs.insert(limbs.begin(), std::size_t(n / 9), 0);
        if (n % 9)
            timesSmall(kTen[n % 9]);
    }
    void rescale(int to) {
        if (to > scale) {
            timesTen(to - scale);
            scale = to;
        }
    }
    static int compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        for (std::size_t i = a.size(); i-- > 0;)
            if (a[i] != b[i])
                return a[i] < b[i] ? -1 : 1;
        return 0;
    }
    // a += b, magnitudes.
    static void addTo(std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        if (a.size() < b.size())
            a.resize(b.size(), 0);
        std::uint32_t carry = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::uint32_t x = a[i] + carry + (i < b.size() ? b[i] : 0);
            carry = x >= kBase;
            a[i] = carry ? x - kBase : x;
            if (!carry && i >= b.size())
                break;
        }
        if (carry)
            a.push_back(1);
    }
    // a −= b, magnitudes, a >= b.
    static void takeFrom(std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::int64_t x = std::int64_t(a[i]) - borrow - (i < b.size() ? b[i] : 0);
            borrow = x < 0;
            a[i] = std::uint32_t(borrow ? x + kBase : x);
            if (!borrow && i >= b.size())
                break;
        }
    }
    void add(Wide term) {
        if (term.limbs.empty())
            return;
        if (limbs.empty())
            negative = term.negative;
        const int to = std::max(scale, term.scale);
        rescale(to);
        term.rescale(to);
        if (term.negative == negative) {
            addTo(limbs, term.limbs);
        } else if (compare(limbs, term.limbs) >= 0) {
            takeFrom(limbs, term.limbs);
        } else {
            takeFrom(term.limbs, limbs);
            limbs = std::move(term.limbs);
            negative = term.negative;
        }
        trim();
    }
    // The magnitude's digits, "0" for zero.
    std::string digits() const {
        if (limbs.empty())
            return "0";
        std::string s = std::to_string(limbs.back());
        for (std::size_t i = limbs.size() - 1; i-- > 0;) {
            const std::string part = std::to_string(limbs[i]);
            s.append(9 - part.size(), '0');
            s += part;
        }
        return s;
    }
};

// The terms that are not whole millionths. Those of 10^-24 units (every figure of 15 digits from 10^-10 to below
// 10^14, a stored price or an amount worked out from one) add up in one integer; only a term past its reach, or
// what would overflow it, goes to the decimal beside, made only then.
struct Rest {
    static constexpr int kPlaces = 24;
    Int units = 0;
    Wide wide;

    // coefficient × 10^−decimals, exactly.
    void add(Int coefficient, int decimals) {
        const int up = kPlaces - decimals;
        Int scaled = 0, sum = 0;
        if (up >= 0 && up <= 38 && !__builtin_mul_overflow(coefficient, kPowers.p[up], &scaled) &&
            !__builtin_add_overflow(units, scaled, &sum)) {
            units = sum;
            return;
        }
        wide.add(Wide::of(coefficient, decimals));
    }
};

} // namespace detail

namespace {

using detail::Rest;
using detail::Wide;

// The 15 significant digits of `a` (1 <= a < 1e15) as printf's %.14e rounds them, without trailing zeros, found by
// arithmetic alone; false outside that range or where the rounding is too near a tie to call so.
bool fifteenDigits(double a, Int& coefficient, int& decimals) {
    static constexpr double kTen[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (!(a >= 1 && a < 1e15))
        return false;
    const auto truncated = static_cast<unsigned long long>(a);
    if (double(truncated) == a) { // a whole number below 10^15 is its own digits
        coefficient = Int(truncated);
        decimals = 0;
        return true;
    }
    int e = 0;
    while (a >= kTen[e + 1])
        ++e;
    // a × 10^(14−e), below 2^50: its whole part and the rest are exact, and its rounding error is at most 1/16.
    const double scale = kTen[14 - e];
    const double product = a * scale;
    auto c = static_cast<unsigned long long>(product);
    double rest = product - double(c);
    if (std::fabs(rest - 0.5) < 0.07) { // near a tie the product's rounding error decides
        rest += std::fma(a, scale, -product);
        if (std::fabs(rest - 0.5) < 1e-6)
            return false;
    }
    if (rest > 0.5)
        ++c;
    decimals = 14 - e;
    // Trailing zeros off, eight, four, two and one at a time.
    for (const auto& [zeros, power] :
         {std::pair(8, 100000000ull), std::pair(4, 10000ull), std::pair(2, 100ull), std::pair(1, 10ull)}) {
        if (decimals >= zeros && c % power == 0) {
            c /= power;
            decimals -= zeros;
        }
    }
    coefficient = Int(c);
    return true;
}

// The 15 significant digits of a finite, non-zero value as coefficient × 10^−decimals (decimals may be negative for a
// value of 10^15 or more).
std::pair<Int, int> decimalForm(double value) {
    Int digits = 0;
    int places = 0;
    if (fifteenDigits(std::fabs(value), digits, places))
        return {value < 0 ? -digits : digits, places};
    // Most other amounts are the double nearest to a whole number of a few decimals.
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    for (int decimals = 0; decimals < 7; ++decimals) {
        const double scaled = value * kScale[decimals];
        if (!(std::fabs(scaled) < 1e15))
            break;
        const double whole = std::nearbyint(scaled);
        if (whole / kScale[decimals] == value)
            return {Int(whole), decimals};
    }
    // d.dddddddddddddde±x, as printf's %.14e writes them, without its cost.
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 14).ptr = '\0';
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    Int coefficient = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            coefficient = coefficient * 10 + (*p - '0');
    int decimals = 14 - std::atoi(p + 1);
    while (coefficient % 10 == 0 && decimals > 0) {
        coefficient /= 10;
        --decimals;
    }
    return {negative ? -coefficient : coefficient, decimals};
}

// Strict decimal text: optional sign, digits, at most one point, at least one digit; any number of digits.
std::optional<Wide> parseDecimal(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    bool point = false, anyDigit = false;
    std::string digits;
    int decimals = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        digits += char(c);
        if (point)
            ++decimals;
    }
    if (!anyDigit)
        return std::nullopt;
    Wide w;
    // Nine digits a limb, from the last.
    for (std::size_t end = digits.size(); end > 0;) {
        const std::size_t begin = end >= 9 ? end - 9 : 0;
        w.limbs.push_back(std::uint32_t(std::stoul(digits.substr(begin, end - begin))));
        end = begin;
    }
    w.negative = negative;
    w.scale = decimals;
    w.trim();
    return w;
}

// Adds one to a string of digits, in place; a carry out of the first makes it one longer.
void increment(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

ExactSum::ExactSum() = default;
ExactSum::~ExactSum() = default;
ExactSum::ExactSum(ExactSum&&) noexcept = default;
ExactSum& ExactSum::operator=(ExactSum&&) noexcept = default;
ExactSum::ExactSum(const ExactSum& other)
    : m_word(other.m_word), m_rest(other.m_rest ? std::make_unique<Rest>(*other.m_rest) : nullptr) {}
ExactSum& ExactSum::operator=(const ExactSum& other) {
    if (this != &other)
        *this = ExactSum(other);
    return *this;
}

Rest& ExactSum::rest() {
    if (!m_rest)
        m_rest = std::make_unique<Rest>();
    return *m_rest;
}

void ExactSum::addOther(double value) {
    if (!std::isfinite(value))
        return;
    m_word |= 1;
    if (value == 0)
        return;
    const auto [coefficient, decimals] = decimalForm(value);
    rest().add(coefficient, decimals);
}

void ExactSum::add(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        std::optional<Wide> w = parseDecimal(value.toString().trimmed());
        if (!w)
            return;
        m_word |= 1;
        rest().wide.add(std::move(*w));
        return;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        addWhole(value.toLongLong());
        return;
    default:
        add(value.toDouble());
    }
}

void ExactSum::addWhole(qint64 value) {
    addDecimal(value, 0);
}

void ExactSum::addDecimal(qint64 coefficient, int decimals) {
    static constexpr qint64 kTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    qint64 m = 0;
    if (decimals >= 0 && decimals <= 6 && !__builtin_mul_overflow(coefficient, kTen[6 - decimals], &m) &&
        addMillionths(m))
        return;
    m_word |= 1;
    rest().add(coefficient, decimals);
}

Wide ExactSum::exact() const {
    Wide all = m_rest ? m_rest->wide : Wide();
    if (m_rest)
        all.add(Wide::of(m_rest->units, Rest::kPlaces));
    all.add(Wide::of(m_word >> 1, 6));
    return all;
}

namespace {

// The sum's digits with the point set in, without trailing zeros: "762.6", "-0.08", "0".
std::string fullText(const Wide& w) {
    std::string s = w.digits();
    if (w.scale > 0) {
        if (int(s.size()) <= w.scale)
            s.insert(0, std::size_t(w.scale) - s.size() + 1, '0');
        s.insert(s.size() - std::size_t(w.scale), 1, '.');
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    if (w.negative && s != "0")
        s.insert(0, 1, '-');
    return s;
}

} // namespace

QString ExactSum::text() const {
    return QString::fromStdString(fullText(exact()));
}

namespace {

// The double nearest to units × 10^−24, found without writing the decimal out where that can be told for sure.
std::optional<double> nearestOfUnits(Int units) {
    if constexpr (std::numeric_limits<long double>::digits == 64) {
        if (units == 0)
            return 0.0;
        const unsigned __int128 magnitude = units < 0 ? -static_cast<unsigned __int128>(units) : units;
        // Two roundings of 64 bits (the magnitude, then the quotient by 10^24, which the type holds exactly) leave
        // the quotient within a few units of its last bit. Rounding it to a double's 53 bits gives the nearest double
        // unless the 11 bits it drops lie by the midpoint between two doubles, where those units could decide.
        const long double quotient = static_cast<long double>(magnitude) / 1e24L;
        std::uint64_t significand = 0;
        std::memcpy(&significand, &quotient, sizeof significand);
        const unsigned dropped = unsigned(significand & 0x7ff);
        if (dropped > 0x400 - 16 && dropped < 0x400 + 16)
            return std::nullopt;
        const auto nearest = static_cast<double>(quotient);
        return units < 0 ? -nearest : nearest;
    }
    return std::nullopt;
}

} // namespace

double ExactSum::value() const {
    const qint64 micros = m_word >> 1;
    // Two doubles held exactly: their quotient is rounded once.
    if (!m_rest && micros > -(qint64(1) << 53) && micros < (qint64(1) << 53))
        return micros == 0 ? 0.0 : double(micros) / 1e6;
    // The millionths join the units (|micros| < 2^62, so micros × 10^18 < 10^38 fits).
    if (Int units = 0; (!m_rest || m_rest->wide.limbs.empty()) &&
                       !__builtin_add_overflow(m_rest ? m_rest->units : 0, Int(micros) * kPowers.p[18], &units))
        if (const std::optional<double> nearest = nearestOfUnits(units))
            return *nearest;
    // strtod rounds the decimal text to the nearest double.
    return std::strtod(fullText(exact()).c_str(), nullptr);
}

QString ExactSum::fixed(int decimals) const {
    decimals = std::clamp(decimals, 0, 18);
    const Wide w = exact();
    std::string digits = w.digits();
    // At least one digit before the point, then cut at `decimals` places and round half away from zero.
    if (int(digits.size()) <= w.scale)
        digits.insert(0, std::size_t(w.scale) - digits.size() + 1, '0');
    if (w.scale <= decimals) {
        digits.append(std::size_t(decimals - w.scale), '0');
    } else {
        const std::size_t cut = digits.size() - std::size_t(w.scale - decimals);
        const bool up = digits[cut] >= '5';
        digits.resize(cut);
        if (up)
            increment(digits);
    }
    if (decimals > 0)
        digits.insert(digits.size() - std::size_t(decimals), 1, '.');
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (w.negative && !zero)
        digits.insert(0, 1, '-');
    return QString::fromStdString(digits);
}

QString ExactSum::plain() const {
    const Wide w = exact();
    if (w.limbs.empty())
        return QStringLiteral("0");
    std::string digits = w.digits();
    // The value is 0.digits × 10^point.
    int point = int(digits.size()) - w.scale;
    if (digits.size() > 15) {
        const bool up = digits[15] >= '5';
        digits.resize(15);
        if (up) {
            increment(digits);
            if (digits.size() > 15) { // 999… became 1000…
                digits.pop_back();
                ++point;
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string s;
    const int exponent = point - 1; // of the first digit
    if (exponent < -15 || exponent > 20) {
        // As %.15g writes what plainNumber does not spell out.
        s = digits.substr(0, 1);
        if (digits.size() > 1)
            s += '.' + digits.substr(1);
        s += exponent < 0 ? "e-" : "e+";
        const std::string e = std::to_string(std::abs(exponent));
        s += (e.size() < 2 ? "0" : "") + e;
    } else if (point <= 0) {
        s = "0." + std::string(std::size_t(-point), '0') + digits;
    } else if (point >= int(digits.size())) {
        s = digits + std::string(std::size_t(point) - digits.size(), '0');
    } else {
        s = digits.substr(0, std::size_t(point)) + '.' + digits.substr(std::size_t(point));
    }
    if (w.negative)
        s.insert(0, 1, '-');
    return QString::fromStdString(s);
}

QString ExactSum::totalText(int places) const {
    if (!any())
        return QStringLiteral("0");
    return places < 0 ? plain() : fixed(places);
}

} // namespace num

namespace {

// exact_sum(value): num::ExactSum over the rows of a group on a SQLite connection.
void exactSumStep(sqlite3_context* context, int, sqlite3_value** argv) {
    auto** slot = static_cast<num::ExactSum**>(sqlite3_aggregate_context(context, sizeof(num::ExactSum*)));
    if (!slot) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (!*slot)
        *slot = new num::ExactSum;
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        (*slot)->addWhole(sqlite3_value_int64(v));
        break;
    case SQLITE_FLOAT:
        (*slot)->add(sqlite3_value_double(v));
        break;
    case SQLITE_TEXT:
        (*slot)->add(
            QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v))));
        break;
    default: // NULL and blobs add nothing
        break;
    }
}

void exactSumFinal(sqlite3_context* context) {
    auto** slot = static_cast<num::ExactSum**>(sqlite3_aggregate_context(context, 0));
    num::ExactSum* sum = slot ? *slot : nullptr;
    if (sum && sum->any()) {
        const QByteArray text = sum->text().toLatin1();
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else
        sqlite3_result_null(context);
    delete sum;
}

} // namespace

namespace sql {

QString exactSum(const QSqlDatabase& db, const QString& value) {
    if (sqlite3* h = binding::sqliteOf(db)) {
        // Registered once per connection: a statement naming it prepares once it is there.
        sqlite3_stmt* probe = nullptr;
        const bool known = sqlite3_prepare_v2(h, "SELECT exact_sum(0)", -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        if (!known && sqlite3_create_function_v2(h, "exact_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                 nullptr, exactSumStep, exactSumFinal, nullptr) != SQLITE_OK)
            binding::sqliteFailed(db.driver(), h, QStringLiteral("exact_sum"));
        return QStringLiteral("exact_sum(%1)").arg(value);
    }
    // float8 to numeric keeps 15 significant digits and numeric adds them exactly; the text keeps every digit.
    return QStringLiteral("sum((%1)::numeric)::text").arg(value);
}

} // namespace sql
