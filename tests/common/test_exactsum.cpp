#include "common/exactsum.h"
#include "common/number.h"
#include "common/sql.h"
#include "tests/support/testsupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

// 31 stored amounts whose binary sum, added in order, reads 762.541000000001.
const std::vector<double> kGoodsIn = {73.1,  88.29, 31.9, 29.9,  50.2,  69.3, 80.9,  15.038, 1.941,  39.38, 1.74,
                                      0.367, 1.423, 0.63, 67.58, 26.7,  32.0, 45.6,  0.19,   14.479, 0.2,   0.2,
                                      1.808, 1.8,   0.84, 1.98,  0.445, 1.47, 51.09, 0.85,   31.2};

struct SumCase {
    const char* what;
    std::vector<double> values;
    const char* text;
};

TEST(ExactSum, AddsTheDecimalFormsOfStoredAmounts) {
    const SumCase cases[] = {
        {"a day of goods-in", kGoodsIn, "762.541"},
        {"a balance after returns", {0.2, 0.9, -1.02}, "0.08"},
        {"amounts that cancel", {0.1, 0.2, -0.3}, "0"},
        {"a negative balance", {0.1, -0.7, 0.02}, "-0.58"},
        {"nothing", {}, "0"},
        {"a large amount and a small one", {123456789012345, 0.001}, "123456789012345.001"},
        {"each term at its fifteen digits", {0.1 + 0.2, 1.0 / 3}, "0.633333333333333"},
        {"no exponent for large or tiny", {2e20, 1e-9}, "200000000000000000000.000000001"},
        {"amounts worked out as quantity times price", {3 * 1.1, 99 * 45.67, -7 * 1.15}, "4516.58"},
        {"more than fifteen digits rounded", {123.45678901234567, 0.1}, "123.556789012346"},
        {"fifteen nines rounding up to a power of ten", {9.999999999999999, 999999999999999.9}, "1000000000000010"},
        {"a sixteenth digit of 5 exactly, rounded to even", {1 + 1.0 / 32768, 1 + 3.0 / 32768}, "2.0001220703125"},
        {"NaN and infinities add nothing",
         {1.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 2.25},
         "3.75"},
    };
    for (const SumCase& c : cases) {
        num::ExactSum forward, backward;
        for (double v : c.values)
            forward += v;
        for (auto it = c.values.rbegin(); it != c.values.rend(); ++it)
            backward += *it;
        EXPECT_EQ(forward.text(), c.text) << c.what;
        EXPECT_EQ(backward.text(), c.text) << c.what << ", added the other way round";
        EXPECT_EQ(forward.value(), QString(c.text).toDouble()) << c.what;
    }
    // What the status lines write: the shortest text of the sum.
    num::ExactSum s;
    for (double v : kGoodsIn)
        s += v;
    EXPECT_EQ(num::plainNumber(s.value()), "762.541");
}

TEST(ExactSum, TakesDatabaseValuesAsTheyAreStored) {
    num::ExactSum s;
    s.add(QVariant());
    s.add(QVariant(QMetaType::fromType<double>()));
    EXPECT_FALSE(s.any()) << "NULLs alone are no sum";
    s.add(QVariant(QStringLiteral("762.5410")));          // a server's decimal sum arrives as text
    s.add(QVariant(qlonglong(9007199254740993)));         // a whole number beyond a double's 53 bits
    s.add(QVariant(QStringLiteral("0.000000000000001"))); // digits past a double's fifteen
    s.add(QVariant(QStringLiteral("无")));                // not a number: nothing
    EXPECT_TRUE(s.any());
    EXPECT_EQ(s.text(), "9007199254741755.541000000000001");
}

TEST(ExactSum, KeepsEveryDigitHoweverFarApart) {
    num::ExactSum tiny;
    tiny += 1e-300;
    tiny += 1;
    EXPECT_EQ(tiny.text(), "1." + QString(299, u'0') + "1");
    EXPECT_EQ(tiny.plain(), "1");
    num::ExactSum huge;
    huge += 1e300;
    huge += 1e300;
    huge += 5;
    EXPECT_DOUBLE_EQ(huge.value(), 2e300);
    EXPECT_EQ(huge.plain(), "2e+300");
    EXPECT_EQ(huge.text(), "2" + QString(299, u'0') + "5");
    num::ExactSum past;
    past += 9e36;
    past += 0.25;
    past += 9e36;
    EXPECT_DOUBLE_EQ(past.value(), 1.8e37);
    EXPECT_EQ(past.text(), "18" + QString(36, u'0') + ".25");
}

// Every road into the sum (whole millionths, other figures, texts, sums past what an integer holds) gives the exact
// decimal sum of the figures' fifteen-digit forms.
TEST(ExactSum, EveryFigureAddsAsItsDecimalText) {
    std::vector<double> figures = kGoodsIn;
    // Quantities times prices as a document line works them out (3 × 1.1 is 3.3000000000000003), and their negatives.
    for (int sl = 1; sl < 100; sl += 7)
        for (int cents = 1; cents < 100000; cents += 997) {
            figures.push_back(sl * (cents / 100.0));
            figures.push_back(-sl * (cents / 100.0));
        }
    // Figures of more places than six, or near a half of their fifteenth digit, or too large for millionths.
    figures.insert(figures.end(), {1.0 / 3, 123.45678901234567, 0.1 + 0.2, 9.999999999999999, 999999999.999999, 1e9,
                                   2e20, 1e-9, 0.0000005, 0.0000015, 1 + 1.0 / 32768, 12345678.1234565, -0.0, 0.0});
    unsigned seed = 7;
    for (int i = 0; i < 2000; ++i) { // any double of everyday magnitude
        seed = seed * 1103515245u + 12345u;
        const double mantissa = double(seed % 1000000007u) / 1000000007.0;
        figures.push_back(mantissa * std::pow(10.0, int(seed >> 24) % 14 - 5));
    }
    num::ExactSum all, allAsTexts;
    for (double v : figures) {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.14e", v); // the figure's fifteen digits, written out in full below
        const QString decimal = QString::number(std::strtod(digits, nullptr), 'f', 40);
        num::ExactSum one, asText, fifteen;
        one.add(v);
        asText.add(QVariant(decimal));
        fifteen.add(std::strtod(digits, nullptr));
        ASSERT_EQ(one.text().toStdString(), fifteen.text().toStdString())
            << "the figure " << qPrintable(QString::number(v, 'g', 17));
        all.add(v);
        allAsTexts.add(QVariant(decimal));
        ASSERT_EQ(asText.plain().toStdString(), one.plain().toStdString()) << digits;
    }
    EXPECT_EQ(all.plain().toStdString(), allAsTexts.plain().toStdString());

    num::ExactSum day;
    for (int i = 0; i < 31; ++i)
        day.add(24.6);
    EXPECT_EQ(day.plain(), "762.6");

    // Past what whole millionths hold in 64 bits the rest goes to the decimal beside and nothing is lost.
    num::ExactSum large;
    for (int i = 0; i < 12000; ++i)
        large.add(800000000.5);
    EXPECT_EQ(large.text(), "9600000006000");

    num::ExactSum none, zero;
    none.add(std::numeric_limits<double>::quiet_NaN());
    zero.add(0);
    EXPECT_FALSE(none.any()) << "NaN adds nothing";
    EXPECT_TRUE(zero.any()) << "a zero is a figure";
    EXPECT_EQ(none.totalText(2), "0") << "an empty sum";
    EXPECT_EQ(zero.totalText(2), "0.00");
}

// The sums the summaries, the lists and the printouts kept apart, each in the case that set them apart: one sum,
// rounded once from its exact value.
TEST(ExactSum, OneSumRoundedOnce) {
    struct Case {
        const char* what;
        std::vector<double> values;
        const char* text;  // every digit
        const char* plain; // at most 15 significant digits
        const char* two;   // to two places
        const char* six;   // to six places
    };
    std::vector<double> goodsOutAndReturns;
    for (int i = 0; i < 20; ++i) {
        goodsOutAndReturns.push_back(3 * 1.1); // 3.3000000000000003, as the line works it out
        goodsOutAndReturns.push_back(-3.3);
    }
    std::vector<double> tie(10, 814134008739798);
    tie.push_back(5.4);
    const Case cases[] = {
        {"goods out of 3 × 1.1 and returns of 3.3", goodsOutAndReturns, "0", "0", "0.00", "0.000000"},
        {"past fifteen digits",
         {123456789012345, 0.5},
         "123456789012345.5",
         "123456789012346",
         "123456789012345.50",
         "123456789012345.500000"},
        {"an amount with figures of six places",
         {1234567890.12, 0.333333, 0.000001},
         "1234567890.453334",
         "1234567890.45333",
         "1234567890.45",
         "1234567890.453334"},
        {"a sum whose nearest double is a tie at fifteen digits", tie, "8141340087397985.4", "8141340087397990",
         "8141340087397985.40", "8141340087397985.400000"},
        {"stock amounts of half-cents", {495.375, 149.6, 123.85}, "768.825", "768.825", "768.83", "768.825000"},
        {"a negative sum rounding to zero", {0.001, -0.004}, "-0.003", "-0.003", "0.00", "-0.003000"},
        {"half away from zero below it", {-0.125, -2}, "-2.125", "-2.125", "-2.13", "-2.125000"},
        {"fifteen nines",
         {999999999999999, 0.6},
         "999999999999999.6",
         "1000000000000000",
         "999999999999999.60",
         "999999999999999.600000"},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            num::ExactSum sum;
            for (size_t i = 0; i < c.values.size(); ++i)
                sum.add(c.values[reversed ? c.values.size() - 1 - i : i]);
            const num::ExactSum copy = sum;
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", added the other way round" : ""));
            EXPECT_EQ(sum.text(), c.text);
            EXPECT_EQ(sum.plain(), c.plain);
            EXPECT_EQ(sum.fixed(2), c.two);
            EXPECT_EQ(sum.fixed(6), c.six);
            EXPECT_EQ(sum.totalText(-1), c.plain);
            EXPECT_EQ(copy.text(), c.text) << "a copy holds the same sum";
            EXPECT_EQ(sum.value(), std::strtod(c.text, nullptr)) << "the nearest double";
        }
    }
}

// Past 2^53 millionths the whole millionths are no longer a double's: the value is still the double nearest the sum.
TEST(ExactSum, ValuePastTwoToTheFiftyThreeMillionths) {
    const struct {
        double whole, millionths;
        const char* text;
    } cases[] = {{9078254179, 0.105733, "9078254179.105733"},
                 {9139962084, 0.340797, "9139962084.340797"},
                 {9556474435, 0.415693, "9556474435.415693"},
                 {9790635658, 0.315175, "9790635658.315175"}};
    for (const auto& c : cases) {
        num::ExactSum sum;
        sum.add(c.whole);
        sum.add(c.millionths);
        EXPECT_EQ(sum.text(), c.text);
        EXPECT_EQ(sum.value(), std::strtod(c.text, nullptr)) << c.text;
    }
}

// Figures added in any order read as the decimal sum of the figures: tenths onto 8719.2 do not drift, 100000.1 −
// 100000 is 0.1, and a figure of more places joins whole millionths wherever it comes.
TEST(ExactSum, TheSameInEitherOrder) {
    const struct {
        std::vector<double> values;
        const char* expected;
    } cases[] = {
        {{8719.2, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, "8720.4"},
        {std::vector<double>(60, 0.1), "6"},
        {std::vector<double>(71, 0.7), "49.7"},
        {{100000.1, -100000}, "0.1"},
        {{50000.3, 51977.4, -103000.0, 0.2}, "-1022.1"},
        {{1e300, 1e300, -1e300}, "1e+300"},
        {{0.1, -0.1}, "0"},
        {{}, "0"},
        {{2.5, NAN, 1}, "3.5"},
        {{9.99999999999999, 1e-14}, "10"},
        {{0.5, 0.25, -0.125}, "0.625"},
        {{123456.789, 0.0000001, -0.0000001}, "123456.789"},
        {{1.0 / 3, 2.0 / 3, 1.0 / 3}, "1.33333333333333"},
        // Each third is taken at its fifteen digits, 0.333333333333333, as the clerk reads it.
        {{-1.0 / 3, -1.0 / 3}, "-0.666666666666666"},
        {{10.005, 20.125, -0.13, 0.005}, "30.005"},
        {{0.1, 1.0 / 3, 0.2, 1.0 / 3}, "0.966666666666666"},
        {{999999999.999999, 0.000001}, "1000000000"},
        {{5e9, 5e9, -1e10, 0.1}, "0.1"},
        {{2.5, NAN, -1}, "1.5"},
        {std::vector<double>(10000, 999999999.5), "9999999995000"},
    };
    for (const auto& c : cases)
        for (bool reversed : {false, true}) {
            num::ExactSum sum;
            for (size_t i = 0; i < c.values.size(); ++i)
                sum.add(c.values[reversed ? c.values.size() - 1 - i : i]);
            EXPECT_EQ(sum.plain(), c.expected) << c.expected << (reversed ? " reversed" : "");
        }
}

// Figures that are not whole millionths (a stock row's average price, an amount worked out from one) add up in an
// integer of their own, with those past its reach beside: the sum is the same exact decimal wherever each figure
// went, and its double the nearest, at a midpoint between two doubles too.
TEST(ExactSum, FiguresOfManyPlacesBesideFiguresPastTheirReach) {
    const SumCase cases[] = {
        {"prices of fifteen digits beside whole millionths", {12.3456789012345, 0.5, 7.25, 1.0 / 3}, "20.429012234567833"},
        {"amounts of tenths past 10^13, more than the integer holds, beside small ones",
         [] {
             std::vector<double> v(20, 12345678901234.5);
             v.push_back(0.001);
             v.push_back(1.0 / 3);
             return v;
         }(),
         "246913578024690.334333333333333"},
        {"figures down to 10^-24 and one below", {1e-12, 1e-20, 1.5e-23, 1.25e-25}, "0.000000000001000000010015125"},
        {"a midpoint between two doubles, which rounds to the even", {70368744177664, 0.0078125}, "70368744177664.0078125"},
        {"the same below zero", {-70368744177664, -0.0078125}, "-70368744177664.0078125"},
        {"just past the midpoint", {70368744177664, 0.0078126}, "70368744177664.0078126"},
        {"whole millionths past 2^53 beside a tenth of a nano", {9078254179, 0.105733, 1e-10}, "9078254179.1057330001"},
        {"figures of 10^15 and more beside places", {1e15, 2.5e16, 0.25, 1.0 / 3}, "26000000000000000.583333333333333"},
        {"cancelling to nothing", {12.3456789012345, -12.3456789012345, 1e-25, -1e-25}, "0"},
    };
    for (const SumCase& c : cases)
        for (bool reversed : {false, true}) {
            num::ExactSum sum;
            for (size_t i = 0; i < c.values.size(); ++i)
                sum.add(c.values[reversed ? c.values.size() - 1 - i : i]);
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", added the other way round" : ""));
            EXPECT_EQ(sum.text(), c.text);
            EXPECT_EQ(sum.value(), std::strtod(c.text, nullptr)) << "the nearest double";
            EXPECT_EQ(num::ExactSum(sum).text(), c.text) << "a copy holds the same sum";
        }

    // Running sums of figures of every kind: each one's double is the one its every digit reads as.
    unsigned seed = 11;
    num::ExactSum running;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double mantissa = double(seed % 1000000007u) / 1000000007.0 - 0.3;
        running.add(mantissa * std::pow(10.0, int(seed >> 24) % 20 - 8));
        const QString digits = running.text();
        ASSERT_EQ(running.value(), std::strtod(digits.toLatin1().constData(), nullptr)) << qPrintable(digits);
    }
}

// The aggregate a statement sums with, on either engine.
class ExactSumStatement : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) {
            m_file = std::make_unique<testsupport::TempAccountSet>();
            m_db = m_file->db();
            sql::exec(m_db, "CREATE TABLE t (k INTEGER, v REAL)");
            return;
        }
        QString why;
        auto server = testsupport::PgServer::get(&why);
        if (!server)
            GTEST_SKIP() << why.toStdString();
        m_pg = std::make_unique<testsupport::PgDatabase>(*server, testsupport::uniqueDatabaseName("exactsum"));
        m_db = m_pg->db();
        sql::exec(m_db, "CREATE TABLE t (k integer, v double precision)");
    }
    std::unique_ptr<testsupport::TempAccountSet> m_file;
    std::unique_ptr<testsupport::PgDatabase> m_pg;
    QSqlDatabase m_db;
};

TEST_P(ExactSumStatement, SumsGroupsAsDecimalsAndNullsAsNull) {
    for (double v : kGoodsIn)
        sql::run(m_db, "INSERT INTO t (k, v) VALUES (1, ?)", {v});
    for (double v : {0.2, 0.9, -1.02})
        sql::run(m_db, "INSERT INTO t (k, v) VALUES (2, ?)", {v});
    sql::run(m_db, "INSERT INTO t (k, v) VALUES (3, ?)", {QVariant(QMetaType::fromType<double>())});
    const QList<QVariantList> rows =
        sql::rowValues(m_db, "SELECT k, " + sql::exactSum(m_db, "v") + " FROM t GROUP BY k ORDER BY k");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(num::plainNumber(rows[0][1]), "762.541");
    EXPECT_EQ(num::plainNumber(rows[1][1]), "0.08");
    // Every digit of the sum, past a double's fifteen.
    for (double v : {123456789012345.0, 0.5, 0.25})
        sql::run(m_db, "INSERT INTO t (k, v) VALUES (4, ?)", {v});
    num::ExactSum wide;
    wide.add(sql::scalar(m_db, "SELECT " + sql::exactSum(m_db, "v") + " FROM t WHERE k=4"));
    EXPECT_EQ(wide.text(), "123456789012345.75");
    EXPECT_TRUE(rows[2][1].isNull());
    const QVariant none = sql::scalar(m_db, "SELECT " + sql::exactSum(m_db, "v") + " FROM t WHERE k=9");
    EXPECT_TRUE(none.isNull()) << "no rows, no sum";
    EXPECT_EQ(num::plainNumber(sql::scalar(m_db, "SELECT " + sql::exactSum(m_db, "v*2") + " FROM t WHERE k=2")),
              "0.16");
}

INSTANTIATE_TEST_SUITE_P(Engines, ExactSumStatement, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

} // namespace
