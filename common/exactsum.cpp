#include "exactsum.h"

#include "binding.h"
#include "number.h"

#include <QSqlDatabase>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sqlite3.h>
#include <string>
#include <utility>

namespace num {
namespace {

using Int = __int128;

// The integer stays below 10^37, so two of them always add without overflow.
constexpr int kDigits = 37;

Int power10(int n) {
    Int p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// 10^n, and 10^kDigits / 10^n: what may be widened by n decimals and stay below 10^kDigits.
struct Powers {
    Int ten[kDigits + 1];
    Int room[kDigits + 1];
    Powers() {
        for (int n = 0; n <= kDigits; ++n) {
            ten[n] = power10(n);
            room[n] = power10(kDigits) / ten[n];
        }
    }
};
const Powers kPowers;

Int magnitude(Int x) {
    return x < 0 ? -x : x;
}

int digitCount(Int x) {
    x = magnitude(x);
    int n = 0;
    for (; x != 0; x /= 10)
        ++n;
    return n;
}

// x / 10^n, rounded half away from zero.
Int dropDigits(Int x, int n) {
    if (n <= 0)
        return x;
    if (n > kDigits)
        return 0;
    const Int p = power10(n);
    Int q = x / p;
    const Int r = magnitude(x % p);
    if (2 * r >= p)
        q += x < 0 ? -1 : 1;
    return q;
}

// x taken from `from` decimals to `to`; the caller has checked that a widened x stays below 10^kDigits.
Int rescale(Int x, int from, int to) {
    if (x == 0)
        return 0;
    return to >= from ? x * power10(to - from) : dropDigits(x, from - to);
}

// The most decimals x (at `decimals`) can be widened to and stay below 10^kDigits.
int roomFor(Int x, int decimals) {
    return x == 0 ? 1 << 20 : kDigits - digitCount(x) + decimals;
}

std::string digitsOf(Int x) {
    std::string s;
    x = magnitude(x);
    do {
        s.insert(s.begin(), char('0' + int(x % 10)));
        x /= 10;
    } while (x != 0);
    return s;
}

// Strict decimal text: optional sign, digits, at most one point, at least one digit.
bool parseDecimal(const QString& text, Int& coefficient, int& decimals, bool& tooLong) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    bool point = false, anyDigit = false;
    int significant = 0;
    coefficient = 0;
    decimals = 0;
    tooLong = false;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        anyDigit = true;
        if (coefficient == 0 && c == u'0' && !point)
            continue;
        if (coefficient != 0 || c != u'0')
            ++significant;
        if (significant > kDigits - 1) {
            tooLong = true;
            continue;
        }
        coefficient = coefficient * 10 + (c - u'0');
        if (point)
            ++decimals;
    }
    if (negative)
        coefficient = -coefficient;
    return anyDigit;
}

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

} // namespace

void ExactSum::add(double value) {
    if (!std::isfinite(value))
        return;
    ++m_terms;
    if (value == 0)
        return;
    // An amount of one or more: its 15 digits (a double nearest to a shorter decimal has that as its 15 digits).
    Int digits = 0;
    int places = 0;
    if (fifteenDigits(std::fabs(value), digits, places)) {
        addScaled(value < 0 ? -digits : digits, places);
        return;
    }
    // Most amounts are the double nearest to a whole number of millionths or coarser: then that number is their
    // decimal form, found without writing the digits out.
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    for (int decimals = 0; decimals < 7; ++decimals) {
        const double scaled = value * kScale[decimals];
        if (!(std::fabs(scaled) < 1e15))
            break;
        const double whole = std::nearbyint(scaled);
        if (whole / kScale[decimals] == value) {
            addScaled(Int(whole), decimals);
            return;
        }
    }
    // The value's 15 significant digits: d.dddddddddddddde±x, as printf's %.14e writes them, without its cost.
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
    if (decimals < 0) {
        if (digitCount(coefficient) - decimals > kDigits) {
            m_overflow += value;
            m_overflowed = true;
            return;
        }
        coefficient *= power10(-decimals);
        decimals = 0;
    }
    addScaled(negative ? -coefficient : coefficient, decimals);
}

void ExactSum::add(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        Int coefficient = 0;
        int decimals = 0;
        bool tooLong = false;
        const QString text = value.toString().trimmed();
        if (!parseDecimal(text, coefficient, decimals, tooLong))
            return;
        if (tooLong) {
            add(text.toDouble());
            return;
        }
        ++m_terms;
        addScaled(coefficient, decimals);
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
    ++m_terms;
    addScaled(value, 0);
}

void ExactSum::addDecimal(qint64 coefficient, int decimals) {
    ++m_terms;
    addScaled(coefficient, decimals);
}

ExactSum& ExactSum::operator+=(const ExactSum& other) {
    if (other.m_overflowed) {
        m_overflow += other.m_overflow;
        m_overflowed = true;
    }
    m_terms += other.m_terms;
    addScaled(other.m_coefficient, other.m_decimals);
    return *this;
}

void ExactSum::addScaled(Int coefficient, int decimals) {
    if (coefficient == 0)
        return;
    // A sum past its digits gives up its last decimal, or is kept as a long double where it has none.
    const auto keepDigits = [this] {
        if (magnitude(m_coefficient) < kPowers.room[0])
            return;
        if (m_decimals > 0) {
            m_coefficient = dropDigits(m_coefficient, 1);
            --m_decimals;
        } else {
            m_overflow += std::strtold(digitsOf(m_coefficient).c_str(), nullptr) * (m_coefficient < 0 ? -1 : 1);
            m_overflowed = true;
            m_coefficient = 0;
        }
    };
    // The usual case, a term of no more decimals than the sum has, added without measuring digits.
    const int wider = m_decimals - decimals;
    if (wider >= 0 && wider <= kDigits && magnitude(coefficient) < kPowers.room[wider] &&
        magnitude(m_coefficient) < kPowers.room[0]) {
        m_coefficient += coefficient * kPowers.ten[wider];
        keepDigits();
        return;
    }
    // The finer scale of the two, unless that would take the integer past its digits: then the smallest digits of
    // whichever has more decimals give way.
    const int to =
        std::min({std::max(m_decimals, decimals), roomFor(m_coefficient, m_decimals), roomFor(coefficient, decimals)});
    m_coefficient = rescale(m_coefficient, m_decimals, to) + rescale(coefficient, decimals, to);
    m_decimals = to;
    keepDigits();
}

std::string ExactSum::decimalText() const {
    std::string s = digitsOf(m_coefficient);
    if (m_decimals > 0) {
        if (int(s.size()) <= m_decimals)
            s.insert(0, std::string(std::size_t(m_decimals) - s.size() + 1, '0'));
        s.insert(s.size() - std::size_t(m_decimals), 1, '.');
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    if (m_coefficient < 0 && s != "0")
        s.insert(0, 1, '-');
    return s;
}

QString ExactSum::text() const {
    return m_overflowed ? plainNumber(value()) : QString::fromStdString(decimalText());
}

double ExactSum::value() const {
    // strtod rounds the decimal text to the nearest double.
    if (!m_overflowed)
        return std::strtod(decimalText().c_str(), nullptr);
    return double(m_overflow + std::strtold(decimalText().c_str(), nullptr));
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
    if (sum && sum->any())
        sqlite3_result_double(context, sum->value());
    else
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
    // float8 to numeric keeps 15 significant digits; numeric adds them exactly and float8 takes the nearest double.
    return QStringLiteral("sum((%1)::numeric)::float8").arg(value);
}

} // namespace sql
