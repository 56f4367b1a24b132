#pragma once
// The hands' own figures: amounts rounded and written, plain numbers and the moving-average steps, worked out here
// apart from the project's code, so that a fault in the project's arithmetic cannot give the same figure on both
// sides of a bench.
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>

namespace hand {

inline bool wholeMillionths(double v, long long& out);

// 10^0 … 10^38.
inline const unsigned __int128* powers10() {
    static const auto table = [] {
        struct Table {
            unsigned __int128 p[39];
        } t{};
        t.p[0] = 1;
        for (int k = 1; k < 39; ++k)
            t.p[k] = t.p[k - 1] * 10;
        return t;
    }();
    return table.p;
}

// v's decimal of 15 significant digits as to_chars writes it with 14 places, worked out in integers: the digits
// (10^14 <= |digits| < 10^15, v's sign) and the power of ten of the first. False outside 10^-7 <= |v| < 10^15, where
// the text is to be written instead.
inline bool decimal15(double v, long long& digits, int& exponent) {
    const double a = std::fabs(v);
    if (!(a >= 1e-7 && a < 1e15))
        return false;
    int e2 = 0;
    const auto m = static_cast<unsigned long long>(std::ldexp(std::frexp(a, &e2), 53));
    const int shift = 53 - e2;
    // a × 10^(14 - e10) rounded half to even, exactly; -1 where the power is past the table's reach.
    const auto scaled = [&](int e10) -> long long {
        const int k = 14 - e10;
        if (k < 0 || k > 22) // 10^22 × 2^53 < 2^127
            return -1;
        const unsigned __int128 n = static_cast<unsigned __int128>(m) * powers10()[k];
        unsigned __int128 q = n >> shift;
        const unsigned __int128 rem = n - (q << shift), half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rem > half || (rem == half && (q & 1)))
            ++q;
        return static_cast<long long>(q);
    };
    constexpr long long low = 100000000000000, high = 1000000000000000;
    int e10 = ((e2 - 1) * 78913) >> 18; // floor(log10(2^(e2−1))): the power of a's first digit or one below
    long long q = scaled(e10);
    if (q >= high)
        q = scaled(++e10);
    else if (q >= 0 && q <= low) {
        // The estimate may be one too high: the lower power wins whenever its digits still fit in fifteen.
        const long long below = scaled(e10 - 1);
        if (below >= 0 && below < high)
            q = below, --e10;
    }
    if (q < low || q >= high)
        return false;
    digits = v < 0 ? -q : q;
    exponent = e10;
    return true;
}

// The double nearest digits × 10^(exponent − 14), as strtod reads the decimal back (one rounding: both exact).
inline bool decimalValue(long long digits, int exponent, double& out) {
    static const double powers[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int k = 14 - exponent;
    if (k < -22 || k > 22)
        return false;
    out = k >= 0 ? double(digits) / powers[k] : double(digits) * powers[-k];
    return true;
}

// A quantity as its text of 15 significant digits reads back.
inline double quantity(double v) {
    if (v == 0 || !std::isfinite(v))
        return 0;
    long long n = 0;
    if ((std::fabs(v) < 1e15 && v == std::trunc(v)) || wholeMillionths(v, n))
        return v;
    int exponent = 0;
    if (double read = 0; decimal15(v, n, exponent) && decimalValue(n, exponent, read))
        return read;
    char buf[40];
    *std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, 14).ptr = '\0';
    return std::strtod(buf, nullptr);
}

// A figure as a whole number of millionths, when it is one below 10^9; else false.
inline bool wholeMillionths(double v, long long& out) {
    if (!(std::fabs(v) < 1e9))
        return false;
    const long long n = std::llround(v * 1e6);
    if (double(n) / 1e6 != v)
        return false;
    out = n;
    return true;
}

// A sum as a clerk adds figures on paper, as the lists' totals take them: each figure as its decimal of 15
// significant digits, added exactly, the total the double nearest that decimal. Figures from 10^-10 to below 10^14
// add up in one integer of 10^-24 units; any other figure, and that integer when it would overflow, goes to a wide
// decimal made only then, so that no figure a double can hold is ever rounded.
class DecimalSum {
public:
    DecimalSum() = default;
    DecimalSum(const DecimalSum& o) : units(o.units), any(o.any), wide(o.wide ? std::make_unique<Wide>(*o.wide) : nullptr) {}
    DecimalSum& operator=(const DecimalSum& o) {
        units = o.units;
        any = o.any;
        wide = o.wide ? std::make_unique<Wide>(*o.wide) : nullptr;
        return *this;
    }
    DecimalSum(DecimalSum&&) = default;
    DecimalSum& operator=(DecimalSum&&) = default;

    void add(double v) {
        if (!std::isfinite(v))
            return;
        any = true;
        long long n = 0;
        if (wholeMillionths(v, n)) {
            addUnits(__int128(n) * kMillionth);
            return;
        }
        int exponent = 0;
        if (!decimal15(v, n, exponent)) {
            // Outside 10^-7 … 10^15: the digits and exponent of the text to_chars writes.
            char buf[40];
            *std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, 14).ptr = '\0';
            const char* e = std::strchr(buf, 'e');
            exponent = std::atoi(e + 1);
            n = 0;
            for (const char* c = buf; c < e; ++c)
                if (*c >= '0' && *c <= '9')
                    n = n * 10 + (*c - '0');
            if (buf[0] == '-')
                n = -n;
        }
        if (exponent >= -10 && exponent <= 13)
            addUnits(__int128(n) * __int128(powers10()[exponent + 10]));
        else
            widePart().add(n, exponent - 14);
    }
    void add(long long whole) {
        any = true;
        addUnits(__int128(whole) * kMillionth * 1000000);
    }
    void addMillionths(long long n) {
        any = true;
        addUnits(__int128(n) * kMillionth);
    }
    bool anything() const { return any; }
    // The sum rounded once, half away from zero, to `places` (0 to 6) and written with them.
    std::string fixed(int places) const {
        if (wide) {
            Wide all = *wide;
            all.addUnits(units);
            return all.fixed(places);
        }
        __int128 step = 1;
        for (int i = 0; i < 24 - places; ++i)
            step *= 10;
        __int128 u = units < 0 ? -units : units;
        __int128 q = u / step;
        if ((u % step) * 2 >= step)
            ++q;
        std::string digits;
        do {
            digits.insert(digits.begin(), char('0' + int(q % 10)));
            q /= 10;
        } while (q != 0);
        if (int(digits.size()) <= places)
            digits.insert(0, std::size_t(places + 1) - digits.size(), '0');
        if (places > 0)
            digits.insert(digits.size() - std::size_t(places), 1, '.');
        const bool zero = digits.find_first_not_of("0.") == std::string::npos;
        return (units < 0 && !zero ? "-" : "") + digits;
    }
    double value() const {
        if (wide) {
            Wide all = *wide;
            all.addUnits(units);
            return std::strtod(all.text().c_str(), nullptr);
        }
        if (units == 0)
            return 0;
        // In 64-bit long double, u / 10^24 is off by a few of its last units (10^24 is exact there); rounded
        // to a double that is the nearest double unless it lies by a midpoint between two, left to strtod.
        static_assert(std::numeric_limits<long double>::digits == 64);
        const unsigned __int128 u = units < 0 ? -units : units;
        const long double x = static_cast<long double>(u) / 1e24L;
        unsigned long long significand = 0;
        std::memcpy(&significand, &x, sizeof significand);
        if (const unsigned low = unsigned(significand & 0x7ff); low < 0x400 - 16 || low > 0x400 + 16)
            return units < 0 ? -double(x) : double(x);
        __int128 r = units < 0 ? -units : units;
        char digits[64];
        int n = 0;
        do {
            digits[n++] = char('0' + int(r % 10));
            r /= 10;
        } while (r != 0);
        std::string text = units < 0 ? "-" : "";
        for (int i = std::max(n - 1, 24); i >= 0; --i) {
            text += i < n ? digits[i] : '0';
            if (i == 24)
                text += '.';
        }
        return std::strtod(text.c_str(), nullptr);
    }

private:
    static constexpr __int128 kMillionth = 1000000000000000000; // 10^18 units
    static constexpr long long kLimb = 1000000000000000000;     // 10^18

    // A signed decimal of every place a double's 15 digits reach: limb k counts 10^(18k − 348) (10^-348 … 10^371),
    // each limb signed and left unnormalised until the sum is written. Limb 18 counts the 10^-24 units.
    struct Wide {
        static constexpr int kLimbs = 40, kOffset = 348, kUnitsLimb = 18;
        __int128 limb[kLimbs] = {};

        // digits × 10^power, |digits| < 10^15.
        void add(long long digits, int power) {
            const int q = power + kOffset;
            put(q / 18, __int128(digits) * __int128(powers10()[q % 18]));
        }
        void addUnits(__int128 u) {
            // |u| < 2^127 < 10^39: three limbs of 18 digits, each with u's sign.
            put(kUnitsLimb, u % kLimb);
            u /= kLimb;
            put(kUnitsLimb + 1, u % kLimb);
            put(kUnitsLimb + 2, u / kLimb);
        }
        // Adds to limb k (|x| < 10^36), carrying its excess up so that no limb passes 10^37.
        void put(int k, __int128 x) {
            limb[k] += x;
            for (; k + 1 < kLimbs && (limb[k] > kBound || limb[k] < -kBound); ++k) {
                limb[k + 1] += limb[k] / kLimb;
                limb[k] %= kLimb;
            }
        }
        static constexpr __int128 kBound = __int128(kLimb) * kLimb; // 10^36

        // The sum's sign and its magnitude in limbs of 0 … 10^18 − 1.
        bool magnitude(long long (&out)[kLimbs]) const {
            __int128 l[kLimbs];
            std::copy(limb, limb + kLimbs, l);
            const auto normalise = [&] {
                for (int k = 0; k + 1 < kLimbs; ++k) {
                    __int128 carry = l[k] / kLimb;
                    l[k] %= kLimb;
                    if (l[k] < 0)
                        l[k] += kLimb, --carry;
                    l[k + 1] += carry;
                }
            };
            normalise();
            const bool negative = l[kLimbs - 1] < 0;
            if (negative) {
                for (__int128& x : l)
                    x = -x;
                normalise();
            }
            for (int k = 0; k < kLimbs; ++k)
                out[k] = static_cast<long long>(l[k]);
            return negative;
        }
        // Every digit, the point after limb 19's last: "-235000025574431.16" with its 348 places.
        std::string text() const {
            long long m[kLimbs];
            const bool negative = magnitude(m);
            std::string digits;
            digits.reserve(kLimbs * 18);
            char buf[24];
            for (int k = kLimbs - 1; k >= 0; --k) {
                std::snprintf(buf, sizeof buf, "%018lld", m[k]);
                digits += buf;
            }
            const std::size_t point = digits.size() - std::size_t(kOffset);
            const std::size_t first = std::min(digits.find_first_not_of('0'), point - 1);
            std::string t = negative ? "-" : "";
            t += digits.substr(first, point - first) + "." + digits.substr(point);
            return t;
        }
        // Rounded once, half away from zero, to `places`, never "-0.00".
        std::string fixed(int places) const {
            const std::string t = text();
            const bool negative = t[0] == '-';
            const std::size_t point = t.find('.');
            std::string digits = t.substr(negative ? 1 : 0, point - (negative ? 1 : 0)) +
                                 t.substr(point + 1, std::size_t(places));
            if (t[point + 1 + std::size_t(places)] >= '5') {
                int i = int(digits.size()) - 1;
                for (; i >= 0 && digits[std::size_t(i)] == '9'; --i)
                    digits[std::size_t(i)] = '0';
                if (i < 0)
                    digits.insert(digits.begin(), '1');
                else
                    ++digits[std::size_t(i)];
            }
            const bool zero = digits.find_first_not_of('0') == std::string::npos;
            if (places > 0)
                digits.insert(digits.size() - std::size_t(places), 1, '.');
            return (negative && !zero ? "-" : "") + digits;
        }
    };

    void addUnits(__int128 u) {
        if (__int128 total = 0; !__builtin_add_overflow(units, u, &total)) {
            units = total;
            return;
        }
        widePart().addUnits(u);
    }
    Wide& widePart() {
        if (!wide)
            wide = std::make_unique<Wide>();
        return *wide;
    }

    __int128 units = 0;
    bool any = false;
    std::unique_ptr<Wide> wide; // figures outside the units' reach, made only when one comes
};

// A sum of quantities or amounts as the summaries add them, whatever order the rows come in: figures of whole
// millionths added exactly as an integer; any other figure as its decimal of 15 significant digits (DecimalSum),
// made only when one comes, the integer's total joining it exactly. Two words, so that a hand keeps one per code and
// source in little memory.
class Sum {
public:
    Sum() = default;
    Sum(const Sum& o) : exact(o.exact), rest(o.rest ? std::make_unique<DecimalSum>(*o.rest) : nullptr) {}
    Sum& operator=(const Sum& o) {
        exact = o.exact;
        rest = o.rest ? std::make_unique<DecimalSum>(*o.rest) : nullptr;
        return *this;
    }
    Sum(Sum&&) = default;
    Sum& operator=(Sum&&) = default;

    void add(double v) {
        long long n = 0, total = 0;
        if (wholeMillionths(v, n) && !__builtin_add_overflow(exact, n, &total)) {
            exact = total;
            return;
        }
        if (!std::isfinite(v))
            return;
        if (!rest)
            rest = std::make_unique<DecimalSum>();
        rest->add(v);
    }
    // A figure already found to be n whole millionths.
    void addMillionths(long long n) {
        if (!__builtin_add_overflow(exact, n, &exact))
            return;
        if (!rest)
            rest = std::make_unique<DecimalSum>();
        rest->addMillionths(n);
    }
    double value() const {
        if (!rest && std::llabs(exact) < (1LL << 53))
            return double(exact) / 1e6;
        DecimalSum all = rest ? *rest : DecimalSum();
        all.addMillionths(exact);
        return all.value();
    }

private:
    long long exact = 0;
    std::unique_ptr<DecimalSum> rest;
};

inline double sum(std::initializer_list<double> values) {
    Sum s;
    for (double v : values)
        s.add(v);
    return s.value();
}

// A total as the windows show it: a whole number below 10^15 as its digits, else 15 significant digits without
// an exponent and without trailing zeros; "0" for nothing.
inline std::string plainNumber(double v) {
    char buf[80];
    if (v == 0 || !std::isfinite(v))
        return "0";
    if (std::fabs(v) < 1e15 && v == std::trunc(v))
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v)).ptr);
    if (long long n = 0; wholeMillionths(v, n)) {
        char* end = buf;
        if (n < 0)
            *end++ = '-';
        long long part = std::llabs(n) % 1000000;
        end = std::to_chars(end, buf + sizeof buf, std::llabs(n) / 1000000).ptr;
        *end++ = '.';
        for (int i = 5; i >= 0; --i, part /= 10)
            end[i] = char('0' + part % 10);
        end += 6;
        while (end[-1] == '0')
            --end;
        return std::string(buf, end);
    }
    // The exponent of the first of the 15 digits as printf rounds them (9.999999999999999 counts as 10).
    std::snprintf(buf, sizeof buf, "%.14e", v);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    if (exponent < -15 || exponent > 20) {
        std::snprintf(buf, sizeof buf, "%.15g", v);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 14 - exponent), v);
    std::string t(buf);
    if (t.find('.') != std::string::npos) {
        while (t.back() == '0')
            t.pop_back();
        if (t.back() == '.')
            t.pop_back();
    }
    return t;
}

inline QString plain(double v) {
    return QString::fromStdString(plainNumber(v));
}

// Decimals of an amount mask "0" … "0.000000"; anything else counts as two.
inline int maskDecimals(const QString& mask) {
    if (mask == QLatin1String("0"))
        return 0;
    if (mask.size() < 3 || mask.size() > 8 || !mask.startsWith(QLatin1String("0.")))
        return 2;
    for (qsizetype i = 2; i < mask.size(); ++i)
        if (mask.at(i) != QLatin1Char('0'))
            return 2;
    return int(mask.size() - 2);
}

// |v| × 10^decimals rounded half away from zero on v's 15-significant-digit decimal form, as a digit string.
inline std::string scaledDigits(double v, int decimals) {
    static const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    const double x = std::fabs(v) * powers[decimals];
    const double fraction = x - std::floor(x);
    char buf[64];
    // Clear of a half, the product's own rounding cannot move the answer: the nearest integer is it.
    if (x < 1e15 && std::fabs(fraction - 0.5) > 1e-9 + x * 1e-12) {
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(std::floor(x + 0.5))).ptr;
        return std::string(buf, end);
    }
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    const int keep = exponent + 1 + decimals; // digits left of the cut
    if (keep < 0)
        return "0";
    if (keep >= int(digits.size()))
        return digits + std::string(size_t(keep) - digits.size(), '0');
    const bool up = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0 && digits[size_t(i)] == '9'; --i)
            digits[size_t(i)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// An amount written with `decimals` places, never "-0.00".
inline QString formatAmount(double v, int decimals) {
    if (!std::isfinite(v))
        v = 0;
    static const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    if (const double x = std::fabs(v) * powers[decimals];
        x < 1e15 && std::fabs(x - std::floor(x) - 0.5) > 1e-9 + x * 1e-12) {
        // Clear of a half, as scaledDigits: the digits of the nearest integer, the point put in by hand.
        char digits[24], text[32];
        const long long n = static_cast<long long>(std::floor(x + 0.5));
        const int count = int(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
        char* end = text;
        if (std::signbit(v) && n != 0)
            *end++ = '-';
        for (int i = std::max(count, decimals + 1); i > 0; --i) {
            if (i == decimals)
                *end++ = '.';
            *end++ = i > count ? '0' : digits[count - i];
        }
        return QString::fromLatin1(text, qsizetype(end - text));
    }
    std::string s = scaledDigits(v, decimals);
    const bool zero = s == "0";
    if (int(s.size()) <= decimals)
        s.insert(0, size_t(decimals + 1) - s.size(), '0');
    if (decimals > 0)
        s.insert(s.size() - size_t(decimals), 1, '.');
    if (std::signbit(v) && !zero)
        s.insert(0, 1, '-');
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

inline double roundAmount(double v, int decimals) {
    if (!std::isfinite(v))
        return 0;
    static const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    double r = 0;
    // Clear of a half the nearest integer is the digits scaledDigits writes, read back without writing them.
    if (const double x = std::fabs(v) * powers[decimals];
        x < 1e15 && std::fabs(x - std::floor(x) - 0.5) > 1e-9 + x * 1e-12)
        r = std::floor(x + 0.5);
    else
        r = std::strtod(scaledDigits(v, decimals).c_str(), nullptr);
    if (r == 0)
        return 0;
    return std::signbit(v) ? -r / powers[decimals] : r / powers[decimals];
}

// One stock row's figures; `exists` false for a row not in the table yet.
struct StockRow {
    bool exists = false;
    double sl = 0, je = 0, pjdj = 0;
};

// `decimals` < 0: figures kept at full precision; else rounded as the set's amounts.
inline double kept(double v, int decimals) {
    return decimals < 0 ? v : roundAmount(v, decimals);
}

inline double perUnit(double amount, double qty) {
    return qty == 0 ? 0 : amount / qty;
}

// Goods received: quantity and amount added, the average from the (rounded) amount.
inline StockRow receipt(StockRow r, double q, double a, int decimals) {
    r.sl = r.exists ? r.sl + q : q;
    r.je = kept(r.exists ? r.je + a : a, decimals);
    r.pjdj = kept(perUnit(r.je, r.sl), decimals);
    r.exists = true;
    return r;
}

// Goods issued at the row's average; a row not there yet is priced by the line's amount.
inline StockRow issue(StockRow r, double q, double a, int decimals) {
    if (!r.exists) {
        r.exists = true;
        r.sl = -quantity(q);
        r.je = kept(-a, decimals);
        r.pjdj = kept(perUnit(r.je, r.sl), decimals);
        return r;
    }
    r.sl = quantity(quantity(r.sl) - quantity(q));
    r.je = kept(r.pjdj * r.sl, decimals);
    return r;
}

} // namespace hand
