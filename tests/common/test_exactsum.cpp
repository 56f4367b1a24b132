#include "common/exactsum.h"
#include "common/number.h"
#include "common/sql.h"
#include "tests/support/testsupport.h"

#include <algorithm>
#include <cmath>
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

    num::ExactSum part, whole;
    part += 0.9;
    whole += 0.2;
    whole += part;
    whole += -1.02;
    EXPECT_EQ(whole.text(), "0.08") << "sums of parts add as their terms do";
}

TEST(ExactSum, KeepsMagnitudesBeyondTheIntegerItHolds) {
    num::ExactSum tiny;
    tiny += 1e-300;
    tiny += 1;
    EXPECT_EQ(tiny.text(), "1") << "digits past 36 give way";
    num::ExactSum huge;
    huge += 1e300;
    huge += 1e300;
    huge += 5;
    EXPECT_DOUBLE_EQ(huge.value(), 2e300);
    num::ExactSum past;
    past += 9e36;
    past += 0.25;
    past += 9e36;
    EXPECT_DOUBLE_EQ(past.value(), 1.8e37) << "a sum past the integer's digits";
}

// A list's sum of many amounts takes the usual figure as whole millionths: it must read as ExactSum reads, figure by
// figure and for a whole column, whatever the figures are.
TEST(AmountSum, ReadsAsTheExactSumOfTheSameFigures) {
    std::vector<double> figures = kGoodsIn;
    // Quantities times prices as a document line works them out (3 × 1.1 is 3.3000000000000003), and their negatives.
    for (int sl = 1; sl < 100; sl += 7)
        for (int cents = 1; cents < 100000; cents += 997) {
            figures.push_back(sl * (cents / 100.0));
            figures.push_back(-sl * (cents / 100.0));
        }
    // Figures of more places than six, or near a half of their fifteenth digit, or too large for millionths.
    figures.insert(figures.end(), {1.0 / 3, 123.45678901234567, 0.1 + 0.2, 9.999999999999999, 999999999.999999, 1e9,
                                   2e20, 1e-9, 0.0000005, 0.0000015, 1 + 1.0 / 32768, 12345678.1234565, -0.0, 0.0,
                                   std::numeric_limits<double>::quiet_NaN()});
    unsigned seed = 7;
    for (int i = 0; i < 2000; ++i) { // any double of everyday magnitude
        seed = seed * 1103515245u + 12345u;
        const double mantissa = double(seed % 1000000007u) / 1000000007.0;
        figures.push_back(mantissa * std::pow(10.0, int(seed >> 24) % 14 - 5));
    }
    num::AmountSum all;
    num::ExactSum exact;
    for (double v : figures) {
        num::AmountSum one;
        num::ExactSum exactOne;
        one.add(v);
        exactOne.add(v);
        ASSERT_EQ(one.sum().text().toStdString(), exactOne.text().toStdString())
            << "the figure " << qPrintable(QString::number(v, 'g', 17));
        all.add(v);
        exact.add(v);
    }
    EXPECT_EQ(all.sum().text().toStdString(), exact.text().toStdString());
    EXPECT_EQ(all.sum().value(), exact.value());

    num::AmountSum day;
    for (int i = 0; i < 31; ++i)
        day.add(24.6);
    EXPECT_EQ(num::plainNumber(day.sum().value()), "762.6");

    // Past what whole millionths hold in 64 bits the rest goes to the exact sum and nothing is lost.
    num::AmountSum large;
    for (int i = 0; i < 12000; ++i)
        large.add(800000000.5);
    EXPECT_EQ(large.sum().text(), "9600000006000");

    num::AmountSum none, zero;
    none.add(std::numeric_limits<double>::quiet_NaN());
    zero.add(0);
    EXPECT_FALSE(none.any()) << "NaN adds nothing";
    EXPECT_TRUE(zero.any()) << "a zero is a figure";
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
    EXPECT_TRUE(rows[2][1].isNull());
    const QVariant none = sql::scalar(m_db, "SELECT " + sql::exactSum(m_db, "v") + " FROM t WHERE k=9");
    EXPECT_TRUE(none.isNull()) << "no rows, no sum";
    EXPECT_EQ(num::plainNumber(sql::scalar(m_db, "SELECT " + sql::exactSum(m_db, "v*2") + " FROM t WHERE k=2")),
              "0.16");
}

INSTANTIATE_TEST_SUITE_P(Engines, ExactSumStatement, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

} // namespace
