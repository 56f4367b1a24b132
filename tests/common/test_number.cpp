/*
 * Tests the num helpers that round and print amounts, read decimal masks, write plain numbers and
 * parse strict numeric text. The amount tests share one rule: rounding is half away from zero on
 * the value's shortest decimal text, not on its binary value, so 2.675 gives 2.68 although the
 * stored double sits just below it. formatAmount, roundAmount and detail::formatAmountByText are
 * cross-checked over fixed and random values, so the quick path and the text path cannot drift
 * apart. plainNumber and parseNumber cover showing stored values and refusing anything but a sign,
 * digits and one point.
 */
#include "common/number.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iomanip>
#include <random>
#include <vector>

namespace {

// One table row: the value to format, the mask that sets the decimal places, and the exact text
// formatAmount must give.
struct AmountCase {
    double value;
    const char* mask;
    const char* expected;
};

TEST(Number, FormatAmountRoundsHalfAwayFromZeroOnTheDecimalForm) {
    // The rows cover halves that binary stores below their decimal form (2.675, 1.005), negative
    // halves, a carry into a new digit (9.995 to 10.00), a tiny negative that rounds to an
    // unsigned zero, and masks that are unknown or empty, which both give two places.
    const AmountCase cases[] = {
        {2.675, "0.00", "2.68"}, // binary 2.67499999... still rounds up
        {1.005, "0.00", "1.01"},
        {-2.675, "0.00", "-2.68"},
        {0.5, "0", "1"},
        {-0.5, "0", "-1"},
        {1.5, "0", "2"},
        {2.5, "0", "3"},
        {3 * 1.111, "0.00", "3.33"},
        {0, "0.00", "0.00"},
        {-0.001, "0.00", "0.00"}, // never "-0.00"
        {-0.0, "0.000", "0.000"},
        {9.995, "0.00", "10.00"},
        {999999.9999, "0.000", "1000000.000"},
        {123.456789, "0.000000", "123.456789"},
        {0.1 + 0.2, "0.0", "0.3"},
        {12, "0.0000", "12.0000"},
        {0.000004, "0.00000", "0.00000"},
        {0.000005, "0.00000", "0.00001"},
        {1234567.891, "0.00", "1234567.89"},
        {5.55, "bogus", "5.55"}, // an unknown mask formats as "0.00"
        {5.555, "", "5.56"},
    };
    // Each failure prints the value and the mask, so the failing row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(num::formatAmount(c.value, QString::fromLatin1(c.mask)), QLatin1String(c.expected))
            << c.value << " with " << c.mask;
}

TEST(Number, RoundAmountMatchesTheText) {
    EXPECT_DOUBLE_EQ(num::roundAmount(2.675, "0.00"), 2.68);
    // roundAmount returns the double of the rounded text, so -1.005 to two places is -1.01: away
    // from zero, not toward it.
    EXPECT_DOUBLE_EQ(num::roundAmount(-1.005, "0.00"), -1.01);
    EXPECT_DOUBLE_EQ(num::roundAmount(7.4, "0"), 7);
}

// The quick rounding and writing must give exactly the decimal text's answer, on halves, near halves and at the
// ends of the range alike.
TEST(Number, RoundAmountIsTheValueOfItsTextForAnyValue) {
    // The fixed values are the hard spots: decimal halves stored below their binary value, exact
    // binary halves such as 0.125, 4503599627370495.5 just under 2^52 where a half can still be
    // held, magnitudes from 1e-300 to 1e300, and negative zero.
    std::vector<double> values{2.675,
                               1.005,
                               -2.675,
                               0.125,
                               -0.125,
                               9.995,
                               0.000005,
                               0.0000049999999,
                               1e-300,
                               -1e-300,
                               0.5,
                               -0.5,
                               1.5,
                               2.5,
                               4503599627370495.5,
                               1e15,
                               1e17,
                               -1e20,
                               1e300,
                               123456789.125,
                               99999999999.995,
                               0.1 + 0.2,
                               3 * 1.111,
                               1234567.891,
                               -0.0,
                               0.045,
                               0.015,
                               1.0049999999999999};
    // A fixed seed gives the same random values on every run, so a failure can be repeated.
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    std::uniform_int_distribution<int> cents(-100000000, 100000000);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(any(rng));
        // An integer over 1000 plus 0.0005 is a half at the fourth place, e.g. 12345 gives 12.345
        // + 0.0005 = 12.3455, which rounds to 12.346 at three places.
        values.push_back(cents(rng) / 1000.0 + 0.0005); // halves of the third place, as decimal text reads them
        // Multiplying by 1.111 gives products with binary noise, like the 3 * 1.111 case above.
        values.push_back(cents(rng) / 100.0 * 1.111);
    }
    for (double v : values)
        for (int decimals = 0; decimals <= 6; ++decimals) {
            // The slow text path is the reference answer for both checks below.
            const QString text = num::detail::formatAmountByText(v, decimals);
            // ASSERT stops at the first mismatch; with about 60000 values at seven precisions
            // each, EXPECT would flood the output.
            ASSERT_EQ(num::formatAmount(v, decimals), text) << std::setprecision(17) << v << " to " << decimals;
            const double got = num::roundAmount(v, decimals);
            // The comparison is exact equality with the parsed text, not a tolerance.
            ASSERT_EQ(got, text.toDouble()) << std::setprecision(17) << v << " to " << decimals << " places";
            if (got == 0) {
                // A check on signbit is needed because -0.0 compares equal to 0; a case such as
                // -0.001 to two places must come back as +0.
                ASSERT_FALSE(std::signbit(got)) << v; // never a negative zero
            }
        }
    // The integer-places overload and the mask overload must agree for the same number of places.
    EXPECT_EQ(num::formatAmount(2.675, 2), num::formatAmount(2.675, "0.00"));
}

TEST(Number, MaskDecimals) {
    EXPECT_EQ(num::maskDecimals("0"), 0);
    EXPECT_EQ(num::maskDecimals("0.0"), 1);
    EXPECT_EQ(num::maskDecimals("0.000000"), 6);
    // Seven zeros give 2, the same as the fallback for an unknown mask, so only masks of up to six
    // places are read as written.
    EXPECT_EQ(num::maskDecimals("0.0000000"), 2);
    // Grouping marks before the point do not affect the count; only the zeros after the point do.
    EXPECT_EQ(num::maskDecimals("#,##0.00"), 2);
}

// plainNumber writes up to fifteen significant digits counted from the first nonzero digit, with
// no exponent, no trailing zeros and no negative zero; 1234567890123456.0 therefore loses its
// sixteenth digit, and 17.000001 - 17 keeps its binary noise.
TEST(Number, PlainNumberIsShortestTextWithFifteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {100.1 + 200.2, "300.3"},
        {0, "0"},
        {-0.0, "0"},
        {3, "3"},
        {2.5, "2.5"},
        {0.125, "0.125"},
        {-12.75, "-12.75"},
        {1e-7, "0.0000001"},
        {1234567890123.0, "1234567890123"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {1e15, "1000000000000000"},
        {123456789.125, "123456789.125"},
        {-40, "-40"},
        {999999999999999.0, "999999999999999"},
        {-1e15, "-1000000000000000"},
        {1234567890123456.0, "1234567890123460"}, // past fifteen digits the text rounds
        {999999999.999999, "999999999.999999"},
        {-0.000001, "-0.000001"},
        {0.1234567, "0.1234567"},
        {1000000000.5, "1000000000.5"},
        {17.000001 - 17, "0.00000100000000102796"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(num::plainNumber(value), QLatin1String(expected)) << value;
}

TEST(Number, PlainNumberOfDatabaseValues) {
    // A null or invalid variant of any type, and empty text, write as "0"; text such as "12.50" is
    // read as a number and then written plainly.
    EXPECT_EQ(num::plainNumber(QVariant()), "0");
    EXPECT_EQ(num::plainNumber(QVariant(QMetaType::fromType<double>())), "0");
    EXPECT_EQ(num::plainNumber(QVariant(QStringLiteral("12.50"))), "12.5");
    EXPECT_EQ(num::plainNumber(QVariant(QStringLiteral(""))), "0");
    EXPECT_EQ(num::plainNumber(QVariant(qlonglong(42))), "42");
}

TEST(Number, StrictParserRefusesWhatIsNotANumber) {
    // parseNumber accepts an optional sign, digits and one point with digits on at least one side;
    // blanks, grouping commas, exponents, hex, nan, inf and full-width digits all give no value.
    const std::pair<const char*, double> good[] = {{"0", 0},        {"12", 12},  {"-3.5", -3.5}, {"+4", 4},
                                                   {"007.50", 7.5}, {".5", 0.5}, {"5.", 5}};
    for (const auto& [text, value] : good) {
        const auto parsed = num::parseNumber(QString::fromLatin1(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_DOUBLE_EQ(*parsed, value) << text;
    }
    for (const char* bad :
         {"", " ", "1,000", "1.2.3", "abc", "1e5", "--1", "+", ".", " 12", "12 ", "0x10", "nan", "inf", "１２"})
        EXPECT_FALSE(num::parseNumber(QString::fromUtf8(bad)).has_value()) << bad;
}

} // namespace
