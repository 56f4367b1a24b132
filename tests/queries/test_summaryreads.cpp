#include "queries/codegroups.h"
#include "queries/periodsummary.h"
#include "queries/summarytext.h"
#include "queries/textgrid.h"

#include "common/driver.h"
#include "common/exactsum.h"
#include "common/number.h"
#include "common/sql.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace queries;

namespace {

TEST(TextGrid, ZeroTextsAreTheZerosOfTheMasks) {
    const struct {
        const char* text;
        bool zero;
    } cases[] = {{"0", true},   {"0.0", true}, {"0.000000", true}, {"0.0000000", false},
                 {"0.", false}, {"00", false}, {"-0", false},      {"0.01", false},
                 {"", false},   {"1", false},  {"0,00", false},    {"0.0a", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TextGrid::isZeroText(QString::fromUtf8(c.text)), c.zero) << c.text;
}

// Codes group as the file compares them: ASCII letters without regard to case, every other byte as it is; the
// order is the file's.
TEST(CodeGroups, GroupAndOrderAsTheFileDoes) {
    CodeGroups g;
    const int e = g.add("e");
    EXPECT_EQ(g.add("E"), e);
    EXPECT_EQ(g.find("E"), e);
    EXPECT_EQ(g.text(e), "e"); // the text it first came with
    const int wide = g.add("Ｅ");
    EXPECT_NE(wide, e);
    EXPECT_NE(g.add("ｅ"), wide);
    EXPECT_EQ(g.find("nothing"), -1);
    for (int i = 0; i < 1000; ++i) // grows and finds them all again
        g.add(QByteArray("G") + QByteArray::number(i));
    for (int i = 0; i < 1000; i += 97)
        EXPECT_EQ(g.bytes(g.find(QByteArray("g") + QByteArray::number(i))), "G" + std::to_string(i));
    EXPECT_EQ(g.size(), 1003);

    EXPECT_FALSE(CodeGroups::less("B", "b"));
    EXPECT_FALSE(CodeGroups::less("b", "B"));

    // The file's own order of codes.
    testsupport::TempAccountSet set;
    const QStringList codes{"_", "Z", "a", "B", "b1", "B0", "中", "Ａ", "ａ", "", "10", "9", "a b"};
    std::vector<int> groups;
    CodeGroups ordered;
    for (const QString& code : codes) {
        sql::insertRow(set.db(), "货品信息表", {{"bm", code}});
        groups.push_back(ordered.add(code.toUtf8()));
    }
    ordered.sort(groups);
    QStringList ours;
    for (int i : groups)
        ours << ordered.text(i);
    QStringList file;
    for (const QVariantList& r : sql::rowValues(set.db(), "SELECT bm FROM 货品信息表 ORDER BY bm, seq"))
        file << r.at(0).toString();
    EXPECT_EQ(ours, file);
}

// A group's sums stay where they are, with their values, while many more groups come after them; taken over, each
// group is found under its number.
TEST(GroupedSums, SumsStayInPlaceAsGroupsAreAdded) {
    struct Sums {
        num::ExactSum quantity;
        int rows = 0;
    };
    GroupedSums<Sums> groups;
    const int first = groups.group("G0");
    Sums* const kept = &groups[first];
    for (int i = 0; i < 3000; ++i) {
        Sums& s = groups[groups.group(QByteArray("G") + QByteArray::number(i % 1000))];
        s.quantity.add(0.1);
        ++s.rows;
    }
    EXPECT_EQ(&groups[first], kept);
    EXPECT_EQ(groups.size(), 1000);
    const Blocks<Sums> taken = groups.takeSums();
    ASSERT_EQ(taken.size(), 1000u);
    for (size_t g = 0; g < taken.size(); g += 111) {
        EXPECT_EQ(taken[g].rows, 3) << g;
        EXPECT_EQ(taken[g].quantity.value(), 0.3) << g;
    }
}

// Lines of a small part of the table's dates are read through the date index, most of them in file order.
TEST(SummaryReads, TheDateIndexForAFewDaysFileOrderForMost) {
    testsupport::TempAccountSet set;
    sql::Transaction tx(set.db());
    const QDate first(2025, 1, 1);
    for (int d = 0; d < 100; ++d)
        sql::insertRow(set.db(), "出库信息详表", {{"djbh", "CK"}, {"rdrq", first.addDays(d).toString(Qt::ISODate)}});
    tx.commit();
    const auto term = [&](const QDate& from, const QDate& to = QDate()) {
        return sql::Driver::of(set.db()).dateTerm(set.db(), "出库信息详表", "rdrq", from, to);
    };
    EXPECT_EQ(term(first.addDays(95)), "rdrq");
    EXPECT_EQ(term(first.addDays(50)), "+rdrq");
    EXPECT_EQ(term(first.addDays(-10), first.addDays(5)), "rdrq");
    EXPECT_EQ(term(first.addDays(200)), "rdrq");
    EXPECT_EQ(sql::Driver::of(set.db()).dateTerm(set.db(), "入库信息详表", "rdrq", first, QDate()), "rdrq"); // no lines
}

// Codes that differ in case beyond ASCII are one goods for the grid, as they were when the file grouped them.
TEST(SummaryReads, CodesDifferingInCaseBeyondAsciiShareARow) {
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    sql::insertRow(db, "货品信息表", {{"bm", "ｅ1"}, {"jm", "宽"}, {"rbdj", 2}});
    sql::insertRow(db, "库存信息表", {{"ckmc", "仓库A"}, {"bm", "Ｅ1"}, {"sl", 5}, {"pjdj", 2}, {"je", 10}});
    for (const char* bm : {"ｅ1", "Ｅ1"})
        sql::insertRow(db, "出库信息详表",
                       {{"djbh", "CK"}, {"rdrq", "2026-12-05"}, {"bm", bm}, {"sl", 1}, {"je", 3}, {"shbz", "已审核"}});
    PeriodSummary::Criteria c;
    c.from = QDate(2026, 12, 1);
    c.to = QDate(2026, 12, 10);
    const TextGrid g = PeriodSummary::summarize(db, c, "0.00");
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.row(0), (QStringList{"Ｅ1", "宽", "7", "14.00", "", "", "2", "6.00", "5", "8.00"}));
}

} // namespace
