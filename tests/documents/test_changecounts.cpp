#include "engineset.h"
#include "stocktakewindowfixture.h"

#include "documents/auditservice.h"
#include "documents/documentsave.h"
#include "documents/stocktake.h"

#include "common/driver.h"
#include "common/setupgrade.h"
#include "common/sql.h"

#include <QSqlError>
#include <gtest/gtest.h>

using namespace documents;

// Writers on a set whose change counts were added by another login, or could not be added at all: a clerk's own
// server login posts, voids, transfers and ends a count whoever added the counts; a count on a set file whose counts
// cannot be added starts, is kept and ends.
namespace {

QString mark(const QSqlDatabase& db, const QString& table) {
    return sql::Driver::of(db).tablesMark(db, {table});
}

// A goods-out, loss or transfer of `quantity` of G1 from 总仓, saved by `db`'s login as the entry window saves it.
SaveOutcome save(const QSqlDatabase& db, Kind k, const QString& number, double quantity, SaveMode mode) {
    Draft d;
    d.number = number;
    d.partner = "客户";
    d.warehouse = "总仓";
    d.target = k == Kind::Transfer ? QStringLiteral("分仓") : QString();
    d.date = "2026-12-13";
    d.lines << DraftLine{"螺丝", "G1", "", "", "个", quantity, 10, quantity * 10, "", ""};
    return DocumentSave::saveNew(db, kind(k), d, {mode, "0.00", true});
}

} // namespace

class ClerksLogin : public ::testing::TestWithParam<bool> {};

// The set's owner opens it first (adding the counts) or the clerk's program is the first to open it (and cannot
// add them): either way the clerk saves, posts one document and all the rest (全部过帐), voids one, transfers and
// ends a count with its posting; where the counts are, each write moves the stock table's count.
TEST_P(ClerksLogin, PostsVoidsTransfersAndCountsWhoeverAddedTheCounts) {
    const bool ownerFirst = GetParam();
    QString whyNot;
    const auto server = testsupport::PgServer::get(&whyNot);
    if (!server)
        GTEST_SKIP() << whyNot.toStdString();
    testsupport::PgDatabase set(*server, testsupport::uniqueDatabaseName("clerks_rights"));
    const QSqlDatabase owner = set.db();
    datagen::createSchema(owner, schema::Database::AccountSet);
    nameMasters(owner, {"G1"});
    sql::insertRow(owner, "库存信息表",
                   {{"ckmc", "总仓"}, {"bm", "G1"}, {"jm", "螺丝"}, {"sl", 100}, {"je", 1000}, {"pjdj", 10}});
    testsupport::PgClerk clerk(*server, owner);
    const QSqlDatabase mine = clerk.connect("clerk-korvex");
    for (const QSqlDatabase& opening : ownerFirst ? QList<QSqlDatabase>{owner, mine} : QList<QSqlDatabase>{mine}) {
        try {
            setupgrade::addLaterColumns(opening); // as a login opens the set for writing
        } catch (const sql::Error& e) {
            ADD_FAILURE() << e.text().toStdString();
        }
    }
    ASSERT_EQ(sql::Driver::of(mine).countsChanges(mine), ownerFirst);
    QString stockMark = ownerFirst ? mark(mine, "库存信息表") : QString();
    const auto expectCounted = [&](const char* what) {
        if (!ownerFirst)
            return;
        const QString now = mark(mine, "库存信息表");
        EXPECT_NE(now, stockMark) << what;
        stockMark = now;
    };

    for (const char* number : {"CKD-1", "CKD-2", "CKD-3", "CKD-4"})
        EXPECT_EQ(save(mine, Kind::GoodsOut, number, 1, SaveMode::AfterAudit).status, SaveOutcome::Saved) << number;
    EXPECT_EQ(AuditService(mine).post("CKD-1", "出库单据", true).status, PostResult::Posted);
    expectCounted("a posting");
    EXPECT_EQ(AuditService(mine).voidDocument("CKD-4", "出库单据").status, VoidResult::Voided);
    EXPECT_EQ(sql::scalar(owner, "SELECT count(*) FROM 出库信息表 WHERE djbh = 'CKD-4'").toInt(), 0);
    QList<QueueEntry> rest{{"CKD-2", "出库单据"}, {"CKD-3", "出库单据"}};
    const BatchOutcome all = AuditService(mine).postBatch(rest, true, false, {});
    EXPECT_FALSE(all.stopped) << all.stopText.toStdString();
    EXPECT_EQ(all.posted, 2);
    expectCounted("全部过帐");
    const SaveOutcome moved = save(mine, Kind::Transfer, "TKD-1", 5, SaveMode::Direct);
    EXPECT_EQ(moved.status, SaveOutcome::Saved) << moved.text.toStdString();
    expectCounted("a transfer");
    EXPECT_DOUBLE_EQ(sql::scalar(owner, "SELECT sl FROM 库存信息表 WHERE ckmc = '总仓' AND bm = 'G1'").toDouble(), 92);
    EXPECT_DOUBLE_EQ(sql::scalar(owner, "SELECT sl FROM 库存信息表 WHERE ckmc = '分仓' AND bm = 'G1'").toDouble(), 5);

    StocktakeModel model;
    model.setListing(Stocktake::listing(mine, {}, "0.00"));
    model.startCount("0.00", "2026-12-13");
    ASSERT_GE(model.rowCount(), 1);
    StocktakeRow r = model.rows().at(0);
    r[pd::Quantity] = "90";
    ASSERT_TRUE(Stocktake::recompute(r, "0.00"));
    model.setCells(0, r, {pd::Quantity, pd::Amount, pd::DiffQuantity, pd::DiffAmount});
    const DocumentNumber n = Stocktake::nextNumber(mine, QDate(2026, 12, 13));
    const Stocktake::EndResult ended =
        Stocktake::endAndPost(mine, {n.number, n.serial, "2026-12-13", "clerk"}, model.count(), "0.00", true);
    EXPECT_EQ(ended.status, Stocktake::EndStatus::Ended);
    expectCounted("结束盘点");
    EXPECT_EQ(sql::scalar(owner, "SELECT count(*) FROM 盘点信息表").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Openers, ClerksLogin, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OwnerFirst" : "ClerkFirst"; });

// A set file whose change counts cannot be added (a user's tool left a view under the counts' name): the stocktake
// needs only its own columns, so a count starts, is kept and ends with its posting, and the stock list still works.
class StocktakeWithoutCounts : public StocktakeWindowFixture {};

TEST_F(StocktakeWithoutCounts, ACountStartsIsKeptAndEnds) {
    sql::exec(db(), "DROP TABLE 改动计数表");
    for (const QVariantList& trigger :
         sql::rowValues(db(), "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '改动计数表%'"))
        sql::exec(db(), QStringLiteral("DROP TRIGGER \"%1\"").arg(trigger.value(0).toString()));
    sql::exec(db(), "CREATE VIEW 改动计数表 AS SELECT 1 AS bm");
    EXPECT_THROW(setupgrade::addChangeCounts(db()), sql::Error);

    w->ToolButton2Click();
    ASSERT_TRUE(enabled("ToolButton9")) << m_boxes.texts().join(" / ").toStdString();
    ASSERT_EQ(cell(0, pd::Code), "0001");
    countRow(0, "602");
    w->ToolButton9Click();
    EXPECT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
    EXPECT_EQ(stockRow("0001").value("sjsl").toDouble(), 602);
    endAndPost();
    EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
    EXPECT_EQ(stockRow("0001").value("sl").toDouble(), 602);
}
