/*
 * Tests the master-data helpers against a temporary account set. It covers running numbers per
 * kind, padded codes, writes that skip empty fields, and the cascades that carry a renamed
 * warehouse, a renamed partner or changed goods into the stock and document tables. Each test
 * seeds its rows with sql::insertRow before calling the function under test. The Cascades fixture
 * puts one row into every dependent table, so each test can count which tables a cascade reached
 * and which it left alone. The goods cascade is also run inside the caller's sql::Transaction, to
 * show that one failing statement undoes every copy made before it.
 */
#include "masterdata/cascades.h"
#include "masterdata/codes.h"

#include "common/sql.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace {

// Reads the single value of a count(*) query as an int; values bind to the statement's
// placeholders.
int count(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {})
{
    return sql::scalar(db, statement, values).toInt();
}

TEST(Codes, NextNumberIsTheLargestOfTheKindPlusOne)
{
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    // On an empty table the first number of any kind is 1.
    EXPECT_EQ(codes::nextNumber(db, "往来单位信息表", "bs", "GYS"), 1);
    for (int bh : {1, 2, 7})
        sql::insertRow(db, "往来单位信息表", {{"bs", "GYS"}, {"bh", bh}});
    sql::insertRow(db, "往来单位信息表", {{"bs", "KH"}, {"bh", 40}});
    sql::insertRow(db, "往来单位信息表", {{"bs", "GYS"}}); // a row without number does not count
    // GYS holds 1, 2 and 7, so its largest is 7 and the next is 8. The KH row with 40 and the GYS
    // row with a NULL bh do not change that.
    EXPECT_EQ(codes::nextNumber(db, "往来单位信息表", "bs", "GYS"), 8);
    EXPECT_EQ(codes::nextNumber(db, "往来单位信息表", "bs", "gys"), 8); // kinds compare without case
    EXPECT_EQ(codes::nextNumber(db, "往来单位信息表", "bs", "KH"), 41);
    // Without a kind column, the whole table counts as one kind.
    EXPECT_EQ(codes::nextNumber(db, "员工信息表"), 1);
    EXPECT_THROW(codes::nextNumber(db, "仓库信息表"), sql::Error); // no running number there
}

TEST(Codes, PaddedToTheWidthOfThePrefixLongerNumbersUnpadded)
{
    // Each case is prefix, number, width, expected. With width 4, 42 pads to 0042, while 10000 has
    // more digits than the width and is written as it is.
    const std::tuple<const char*, int, int, const char*> cases[] = {
        {"GYS", 1, 4, "GYS0001"}, {"GYS", 42, 4, "GYS0042"},   {"KH", 999, 4, "KH0999"},  {"GYS", 1000, 4, "GYS1000"},
        {"GYS", 10000, 4, "GYS10000"}, {"YG", 7, 3, "YG007"}, {"YG", 100, 3, "YG100"}, {"HW", 12, 3, "HW012"},
    };
    for (const auto& [prefix, n, width, expected] : cases)
        EXPECT_EQ(codes::code(prefix, n, width), QLatin1String(expected));
}

TEST(Records, OnlyFilledFieldsAreWritten)
{
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    // Both the empty string and the null QVariant count as unfilled, so only ckmc and ckdz reach
    // the row.
    records::addFilled(db, "仓库信息表", {{"ckmc", "甲"}, {"ckwz", ""}, {"ckdz", "东路1号"}, {"bz", QVariant()}});
    auto row = sql::rows(db, "SELECT * FROM 仓库信息表").first();
    EXPECT_TRUE(row.value("ckwz").isNull());
    EXPECT_TRUE(row.value("bz").isNull());
    EXPECT_EQ(row.value("ckdz").toString(), "东路1号");
    // Modify: an emptied field keeps its stored value.
    EXPECT_EQ(records::modifyFilled(db, "仓库信息表", {{"ckmc", "甲"}, {"ckwz", "A区"}, {"ckdz", ""}}, {{"ckmc", "甲"}}),
              1);
    row = sql::rows(db, "SELECT * FROM 仓库信息表").first();
    EXPECT_EQ(row.value("ckwz").toString(), "A区");
    EXPECT_EQ(row.value("ckdz").toString(), "东路1号");
    // Code and running number are always written.
    records::addFilled(db, "员工信息表", {{"ygmc", "乙"}, {"xb", ""}}, {{"ygbh", "YG001"}, {"bh", 1}});
    EXPECT_EQ(count(db, "SELECT count(*) FROM 员工信息表 WHERE ygbh='YG001' AND bh=1 AND xb IS NULL"), 1);
}

class Cascades : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QSqlDatabase db = m_set.db();
        // A second warehouse with its own stock row shows that a rename leaves other warehouses
        // untouched.
        sql::insertRow(db, "库存信息表", {{"ckmc", "旧库"}, {"bm", "1"}});
        sql::insertRow(db, "库存信息表", {{"ckmc", "别库"}, {"bm", "1"}});
        for (const char* t : {"入库信息表", "入库信息详表", "出库信息表", "出库信息详表"})
            sql::insertRow(db, t, {{"ckmc", "旧库"}, {"dwjc", "老王"}});
        for (const char* t : {"损耗信息表", "损耗信息详表"})
            sql::insertRow(db, t, {{"ckmc", "旧库"}});
        // Each transfer table gets the old name once as chck and once as shck, so both columns
        // must be renamed.
        for (const char* t : {"调库信息表", "调库信息详表"}) {
            sql::insertRow(db, t, {{"chck", "旧库"}, {"shck", "别库"}});
            sql::insertRow(db, t, {{"chck", "别库"}, {"shck", "旧库"}});
        }
        sql::insertRow(db, "盘点信息详表", {{"ckmc", "旧库"}, {"bm", "1"}});
        sql::insertRow(db, "货位信息表", {{"ckmc", "旧库"}, {"hwmc", "A"}});
        sql::insertRow(db, "借货信息表", {{"ckmc", "旧库"}, {"dwjc", "老王"}});
        sql::insertRow(db, "借货统计表", {{"dwjc", "老王"}, {"bm", "1"}});
    }
    testsupport::TempAccountSet m_set;
};

TEST_F(Cascades, WarehouseRenameReachesStockAndDocumentsNotLocations)
{
    const QSqlDatabase db = m_set.db();
    cascades::warehouseRenamed(db, "旧库", "新库");
    for (const char* t : {"库存信息表", "入库信息表", "入库信息详表", "出库信息表", "出库信息详表", "损耗信息表",
                          "损耗信息详表", "盘点信息详表"}) {
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE ckmc='旧库'").arg(t)), 0) << t;
        EXPECT_GE(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE ckmc='新库'").arg(t)), 1) << t;
    }
    for (const char* t : {"调库信息表", "调库信息详表"}) {
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE chck='新库' AND shck='别库'").arg(t)), 1);
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE chck='别库' AND shck='新库'").arg(t)), 1);
    }
    // Locations and borrowed goods are outside the warehouse cascade and keep the old name.
    EXPECT_EQ(count(db, "SELECT count(*) FROM 库存信息表 WHERE ckmc='别库'"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM 货位信息表 WHERE ckmc='旧库'"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM 借货信息表 WHERE ckmc='旧库'"), 1);
}

TEST_F(Cascades, PartnerRenameReachesGoodsInAndOutOnly)
{
    const QSqlDatabase db = m_set.db();
    cascades::partnerRenamed(db, "老王", "王记");
    for (const char* t : {"入库信息表", "入库信息详表", "出库信息表", "出库信息详表"})
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE dwjc='王记'").arg(t)), 1) << t;
    // The borrow tables are outside the partner cascade and keep 老王.
    EXPECT_EQ(count(db, "SELECT count(*) FROM 借货信息表 WHERE dwjc='老王'"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM 借货统计表 WHERE dwjc='老王'"), 1);
}

TEST_F(Cascades, GoodsChangeCopiesTheStoredGoodsAndAFailureLeavesNothing)
{
    const QSqlDatabase db = m_set.db();
    // Goods 1 gets new jm, xh, gg and dw values. The detail row is pointed at it, so the cascade
    // has stored values to copy into each table holding bm 1.
    sql::insertRow(db, "货品信息表", {{"bm", "1"}, {"jm", "新名"}, {"xh", "X1"}, {"gg", "G"}, {"dw", "箱"}});
    sql::exec(db, "UPDATE 入库信息详表 SET bm='1'");
    cascades::goodsChanged(db, "1");
    EXPECT_EQ(count(db, "SELECT count(*) FROM 入库信息详表 WHERE jm='新名' AND xh='X1' AND dw='箱'"), 1);
    // Both stock rows hold bm 1, so both take the new name.
    EXPECT_EQ(count(db, "SELECT count(*) FROM 库存信息表 WHERE jm='新名'"), 2);
    EXPECT_EQ(count(db, "SELECT count(*) FROM 盘点信息详表 WHERE gg='G'"), 1);

    // Inside the caller's transaction: a failing statement takes every copy back.
    sql::exec(db, "CREATE TRIGGER stop BEFORE UPDATE ON 盘点信息详表 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    sql::exec(db, "UPDATE 货品信息表 SET jm='再改'");
    EXPECT_THROW(
        {
            sql::Transaction tx(db);
            cascades::goodsChanged(db, "1");
            tx.commit();
        },
        sql::Error);
    // The stock rows still show the first name, so the copies made before the failure were undone
    // together with it.
    EXPECT_EQ(count(db, "SELECT count(*) FROM 库存信息表 WHERE jm='新名'"), 2);
}

} // namespace
