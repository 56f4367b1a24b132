/*
 * Exercises AuditService on a temporary SQLite account set: counting and listing queued documents,
 * posting each kind and its effect on stock, refusing posts that would overdraw stock, batch posts
 * of marked rows, voiding, and the two-step un-audit of checkUnaudit followed by unaudit. Each
 * test starts from 10 of G1 worth 100 in 总仓 plus the master rows of nameMasters. Documents are
 * queued through DocumentSave::saveNew in AfterAudit mode, so they wait 未审核 in 单据审核表 until post is
 * called. Several tests repeat a call or use a second connection to show that a document already
 * handled is reported NotPending or Refused and leaves stock as it was.
 */
#include "documents/auditservice.h"
#include "documents/documentsave.h"
#include "tests/documents/engineset.h"

#include "common/number.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace documents;

namespace {

// A small set with 10 of G1 (value 100) in 总仓 and one queued document of any kind on demand.
class Audit : public ::testing::Test {
protected:
    // pjdj 10 is je 100 over sl 10; rbdj 7 on the goods row is the price a reversed loss uses for
    // a warehouse that has no stock row.
    void SetUp() override {
        sql::insertRow(db(), "货品信息表", {{"bm", "G1"}, {"jm", "螺丝"}, {"rbdj", 7.0}});
        // nameMasters adds the warehouses 总仓 and 分仓 and the partner 借方 that queued() names, plus
        // goods X.
        nameMasters(db(), {"X"});
        sql::insertRow(db(), "库存信息表",
                       {{"ckmc", "总仓"}, {"bm", "G1"}, {"jm", "螺丝"}, {"sl", 10}, {"je", 100}, {"pjdj", 10}});
    }
    QSqlDatabase db() const { return m_set.db(); }
    int count(const QString& statement, const QVariantList& values = {}) const {
        return sql::scalar(db(), statement, values).toInt();
    }
    // column is spliced into the statement text, so only fixed column names such as sl, je or pjdj
    // belong here.
    double stock(const QString& warehouse = "总仓", const char* column = "sl") const {
        return sql::scalar(db(), QStringLiteral("SELECT %1 FROM 库存信息表 WHERE ckmc=? AND bm='G1'").arg(column),
                           {warehouse})
            .toDouble();
    }
    // Queues a document of one line of G1.
    QString queued(Kind k, double quantity, const QString& number = {}) {
        const DocumentKind& dk = kind(k);
        Draft d;
        // Without a number, the kind's prefix gets a serial shared by all kinds in the test, so
        // the first goods-in of a test is RKD-1.
        d.number = number.isEmpty() ? dk.prefix + QString::number(++m_serial) : number;
        d.partner = "借方";
        d.warehouse = "总仓";
        // Only a transfer kind names 分仓 as its target; every other kind leaves it empty.
        d.target = dk.transfer ? "分仓" : "";
        d.date = "2026-12-13";
        DraftLine l;
        l.jm = "螺丝";
        l.bm = "G1";
        l.sl = quantity;
        l.price = 12;
        // The amount is quantity times the price of 12, e.g. 2 × 12 = 24.
        l.je = quantity * 12;
        d.lines = {l};
        // The save is checked inside the helper, so a failed save reports here while the number is
        // still returned.
        EXPECT_EQ(DocumentSave::saveNew(db(), dk, d, {SaveMode::AfterAudit, "0.00", false}).status, SaveOutcome::Saved);
        return d.number;
    }

    testsupport::TempAccountSet m_set;
    // Members initialise in declaration order, so m_set exists before audit takes its connection.
    AuditService audit{m_set.db()};
    int m_serial = 0;
};

TEST_F(Audit, CountsAndListsByKind) {
    queued(Kind::GoodsIn, 1);
    queued(Kind::GoodsIn, 1);
    queued(Kind::GoodsOut, 1);
    const QString posted = queued(Kind::Transfer, 1);
    // Setting a row to 已审核 directly takes it out of the unaudited count without posting, leaving 2
    // goods-ins and 1 goods-out, 3 in all.
    sql::exec(db(), "UPDATE 单据审核表 SET shbz='已审核' WHERE djbh=?", {posted});
    EXPECT_EQ(audit.unauditedCount(AuditService::allKinds()), 3);
    EXPECT_EQ(audit.unauditedCount("入库单据"), 2);
    EXPECT_EQ(audit.unauditedCount("调拨单据"), 0);
    // countText names the kind inside the sentence except for 全部单据, which gives the plain total.
    EXPECT_EQ(AuditService::countText("全部单据", 3), "  共有未审核单据  3  条");
    EXPECT_EQ(AuditService::countText("入库单据", 2), "  共有未审核入库单据  2  条");
    // The list statement binds the kind as a value, and its first row is the first queued
    // goods-in.
    const auto rows = sql::rows(db(), AuditService::listStatement("入库单据"), AuditService::listValues("入库单据"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).value("djbh").toString(), "RKD-1");
    // A kind text with a quote is a value like any other.
    EXPECT_EQ(audit.unauditedCount("出库单据' OR '1'='1"), 0);
}

TEST_F(Audit, PostsEachOfTheEightKindsOnce) {
    // Each case posts 2 of G1 onto the stock left by the one before: 10+2=12 for goods-in, then
    // down to 10, 8, 6 and 4, up to 6 and 8, and down to 6.
    const struct {
        Kind kind;
        double stockAfter; // 总仓 G1 after posting 2
        // The first four kinds return an empty message; the others return their own success
        // notice.
        const char* notice;
    } cases[] = {
        {Kind::GoodsIn, 12, ""},
        {Kind::GoodsOut, 10, ""},
        {Kind::Transfer, 8, ""},
        {Kind::Loss, 6, ""},
        {Kind::LendOut, 4, "借货单过帐成功！"},
        {Kind::ReturnLent, 6, "还货单过帐成功！"},
        {Kind::ReturnIn, 8, "退货入库单过帐成功！"},
        {Kind::ReturnOut, 6, "退货出库单过帐成功！"},
    };
    for (const auto& c : cases) {
        const DocumentKind& dk = kind(c.kind);
        const QString number = queued(c.kind, 2);
        const PostResult r = audit.post(number, dk.djmc, true);
        EXPECT_EQ(r.status, PostResult::Posted) << dk.djmc.toStdString();
        EXPECT_EQ(r.message, QString::fromUtf8(c.notice));
        EXPECT_DOUBLE_EQ(stock(), c.stockAfter) << dk.djmc.toStdString();
        EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND shbz='已审核'", {number}), 1);
        // headerTable is spliced in so the header row is checked in the kind's own table as well
        // as in the queue.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE djbh=? AND shbz='已审核'").arg(dk.headerTable),
                        {number}),
                  1);
        // A second post of the same number is NotPending, so stock moves only once.
        EXPECT_EQ(audit.post(number, dk.djmc, true).status, PostResult::NotPending) << "posted once only";
    }
    // Only the transfer put goods into 分仓, 2 of them.
    EXPECT_DOUBLE_EQ(stock("分仓"), 2);
    // A kind text that does not match the queued row is NotPending even though the number exists.
    EXPECT_EQ(audit.post("RKD-1", "盘点单据", true).status, PostResult::NotPending) << "unknown kind";
}

TEST_F(Audit, StockRefusalAndAnotherUsersPosting) {
    const QString big = queued(Kind::GoodsOut, 11);
    // 11 out of 10 is refused with a message naming the warehouse, the goods and the 10 on hand;
    // the row stays 未审核 and stock stays 10.
    const PostResult refused = audit.post(big, "出库单据", true);
    EXPECT_EQ(refused.status, PostResult::Refused);
    EXPECT_EQ(refused.message, "仓库【总仓】中,货品【螺丝】的数量仅为【10】,数量不够，请修改后再出货！");
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND shbz='未审核'", {big}), 1);
    EXPECT_DOUBLE_EQ(stock(), 10);

    // Another user's connection posts the document after this user's list was read.
    const QString number = queued(Kind::GoodsOut, 3);
    // A second SqliteFile on the same path plays the other user; its post takes 10-3=7, and this
    // service then finds the document no longer pending.
    SqliteFile other = SqliteFile::open(m_set.path());
    EXPECT_EQ(AuditService(other.db()).post(number, "出库单据", true).status, PostResult::Posted);
    EXPECT_EQ(audit.post(number, "出库单据", true).status, PostResult::NotPending);
    EXPECT_DOUBLE_EQ(stock(), 7);
}

TEST_F(Audit, BatchGoesOnAfterARefusalAndKeepsItsMark) {
    const QString first = queued(Kind::GoodsOut, 4);
    const QString second = queued(Kind::GoodsOut, 40);
    const QString third = queued(Kind::GoodsIn, 1);
    const QString unmarked = queued(Kind::GoodsIn, 1);
    for (const QString& n : {first, second, third})
        audit.mark(n, true);
    // Unmarking and marking again leaves third marked, so three rows carry plgz true and plgz1 √.
    audit.mark(third, false);
    audit.mark(third, true);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE plgz='true' AND plgz1='√'"), 3);
    QList<PostResult::Status> results;
    // The fourth argument makes each post a batch post of the rows batchStatement lists.
    for (const QSqlRecord& r : sql::rows(db(), AuditService::batchStatement()))
        results << audit.post(r.value("djbh").toString(), r.value("djmc").toString(), true, true).status;
    // In order: 4 out posted (10-4=6), 40 out refused, 1 in posted (6+1=7), and the unmarked
    // goods-in is left alone.
    EXPECT_EQ(results, QList<PostResult::Status>({PostResult::Posted, PostResult::Refused, PostResult::Posted}));
    EXPECT_DOUBLE_EQ(stock(), 7);
    // The refused row stays unaudited and keeps its mark for a later batch.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND shbz='未审核' AND plgz='true'", {second}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND shbz='未审核'", {unmarked}), 1);
    // A batch post of an unmarked row is not pending.
    EXPECT_EQ(audit.post(unmarked, "入库单据", true, true).status, PostResult::NotPending);
    audit.mark(second, false);
    // Unmarking clears both plgz and plgz1 to empty text.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND plgz='' AND plgz1=''", {second}), 1);
}

TEST_F(Audit, VoidOfEveryKindTouchesNoStock) {
    // Two documents per kind show a void removes only its own number from the line, header and
    // queue tables.
    for (const DocumentKind& dk : kinds()) {
        const QString number = queued(dk.kind, 2);
        const QString other = queued(dk.kind, 1);
        const VoidResult r = audit.voidDocument(number, dk.djmc);
        EXPECT_EQ(r.status, VoidResult::Voided) << dk.djmc.toStdString();
        EXPECT_EQ(r.notice, dk.voidNotice);
        for (const QString& table : {dk.lineTable, dk.headerTable, QStringLiteral("单据审核表")}) {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE djbh=?").arg(table), {number}), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE djbh=?").arg(table), {other}), 1);
        }
        EXPECT_EQ(audit.voidDocument(number, dk.djmc).status, VoidResult::NotPending);
    }
    EXPECT_EQ(AuditService(db()).voidDocument("CKD-1", "出库单据").notice, "");
    EXPECT_EQ(kind(Kind::LendOut).voidNotice, "借货单作废成功！");
    EXPECT_EQ(kind(Kind::ReturnLent).voidNotice, "还货单作废成功！");
    // Voiding never moved stock, so G1 is still 10 and there is a single stock row.
    EXPECT_DOUBLE_EQ(stock(), 10);
    EXPECT_EQ(count("SELECT count(*) FROM 库存信息表"), 1);
    // A posted document cannot be voided.
    const QString posted = queued(Kind::GoodsIn, 1);
    audit.post(posted, "入库单据", true);
    EXPECT_EQ(audit.voidDocument(posted, "入库单据").status, VoidResult::NotPending);
}

TEST_F(Audit, UnauditRefusalsAndReversal) {
    const QString open = queued(Kind::GoodsOut, 2);
    const QString posted = queued(Kind::GoodsOut, 3);
    audit.post(posted, "出库单据", true);
    // Cases run through no type, no number, a type not matching the posted goods-out, an unknown
    // number, a wrong kind, and a document not yet audited; focus names the control given back
    // with the refusal.
    const struct {
        const char* type;
        QString number;
        const char* text;
        const char* focus;
    } refusals[] = {
        {"", posted, "请选择要反审核的单据类型！", ""},
        {"出库单", "", "请录入要反审核的单据编号！", "Edit1"},
        {"借货单", posted, "对不起，反审核除单据出错，请重新选择后再反审核！", ""},
        {"出库单", "CKD-404", "你录入单据不存在，无法反审核！", "Edit1"},
        {"入库单", posted, "你录入单据不存在，无法反审核！", "Edit1"},
        {"出库单", open, "你录入单据还没有审核，无法反审核！", "Edit1"},
    };
    for (const auto& r : refusals) {
        const UnauditResult u = audit.checkUnaudit(QString::fromUtf8(r.type), r.number);
        EXPECT_EQ(u.status, UnauditResult::Refused) << r.type;
        EXPECT_EQ(u.text, QString::fromUtf8(r.text)) << r.type;
        EXPECT_EQ(u.focus, QString::fromUtf8(r.focus)) << r.type;
    }
    // An unknown type runs no SQL: the same check on a closed connection still answers.
    const AuditService closed{QSqlDatabase()};
    // A default QSqlDatabase has no connection: 作废单 answers with failureText without touching it,
    // while 出库单 queries and throws sql::Error.
    EXPECT_EQ(closed.checkUnaudit("作废单", "X").text, AuditService::failureText());
    EXPECT_THROW(closed.checkUnaudit("出库单", "X"), sql::Error);

    const UnauditResult ready = audit.checkUnaudit("出库单", posted);
    ASSERT_EQ(ready.status, UnauditResult::Ready);
    ASSERT_EQ(ready.kind, &kind(Kind::GoodsOut));
    // The posted goods-out took 3, so stock is 7 before the reversal and 10 after it.
    EXPECT_DOUBLE_EQ(stock(), 7);
    EXPECT_EQ(audit.unaudit(*ready.kind, posted).text, "此张单据反审核成功！");
    EXPECT_DOUBLE_EQ(stock(), 10);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND shbz='未审核'", {posted}), 1);
    // A second user who passed the checks before the first reversed it is refused and changes nothing.
    const UnauditResult again = audit.unaudit(*ready.kind, posted);
    EXPECT_EQ(again.status, UnauditResult::Refused);
    EXPECT_EQ(again.text, "你录入单据还没有审核，无法反审核！");
    EXPECT_DOUBLE_EQ(stock(), 10);
}

TEST_F(Audit, UnauditOfATransferTakesBothSidesBack) {
    const QString number = queued(Kind::Transfer, 4);
    ASSERT_EQ(audit.post(number, "调拨单据", true).status, PostResult::Posted);
    EXPECT_DOUBLE_EQ(stock("分仓"), 4);
    // 调库单 is the type text that checkUnaudit maps to the transfer kind.
    const UnauditResult ready = audit.checkUnaudit("调库单", number);
    ASSERT_EQ(ready.status, UnauditResult::Ready);
    EXPECT_EQ(audit.unaudit(*ready.kind, number).status, UnauditResult::Reversed);
    // Both quantity and value come back: 总仓 returns to 10 and 100, and 分仓 falls to 0 and 0.
    EXPECT_DOUBLE_EQ(stock(), 10);
    EXPECT_DOUBLE_EQ(stock("总仓", "je"), 100);
    EXPECT_DOUBLE_EQ(stock("分仓"), 0);
    EXPECT_DOUBLE_EQ(stock("分仓", "je"), 0);
    // The reversal marks the transfer's lines 未审核 as well.
    EXPECT_EQ(count("SELECT count(*) FROM 调库信息详表 WHERE djbh=? AND shbz='未审核'", {number}), 1);
}

TEST_F(Audit, UnauditOfAPostedLossGivesTheGoodsBack) {
    // A loss posted by its own window, written as that window writes it.
    sql::insertRow(db(), "损耗信息表",
                   {{"djbh", "SHD-1"}, {"bh", 1}, {"ckmc", "总仓"}, {"shbz", "已审核"}, {"zy", "破损"}});
    sql::insertRow(db(), "损耗信息详表",
                   {{"djbh", "SHD-1"},
                    {"ckmc", "总仓"},
                    {"jm", "螺丝"},
                    {"bm", "G1"},
                    {"sl", 4},
                    {"jhdj", 10},
                    {"je", 40},
                    {"shbz", "已审核"}});
    sql::insertRow(db(), "损耗信息详表",
                   {{"djbh", "SHD-1"},
                    {"ckmc", "新仓"},
                    {"jm", "螺丝"},
                    {"bm", "G1"},
                    {"sl", 1},
                    {"jhdj", 10},
                    {"je", 10},
                    {"shbz", "已审核"}});
    // Stock is set to 6 and 60, as after posting the 4 taken from 总仓, and 新仓 has no stock row.
    sql::exec(db(), "UPDATE 库存信息表 SET sl=6, je=60");
    sql::insertRow(db(), "仓库信息表", {{"ckmc", "新仓"}}); // a warehouse of the set, as every line names
    const UnauditResult ready = audit.checkUnaudit("损耗单", "SHD-1");
    ASSERT_EQ(ready.status, UnauditResult::Ready);
    // The 4 go back to 总仓 (6+4=10, 60+40=100), and 新仓 gets a new row of 1 priced at rbdj 7 rather
    // than the line's jhdj 10.
    EXPECT_EQ(audit.unaudit(*ready.kind, "SHD-1").status, UnauditResult::Reversed);
    EXPECT_DOUBLE_EQ(stock(), 10);
    EXPECT_DOUBLE_EQ(stock("总仓", "je"), 100);
    // A missing row comes back at the goods' in price.
    EXPECT_DOUBLE_EQ(stock("新仓"), 1);
    EXPECT_DOUBLE_EQ(stock("新仓", "pjdj"), 7);
    EXPECT_EQ(count("SELECT count(*) FROM 损耗信息详表 WHERE shbz='未审核'"), 2);
    // After the reversal the queue holds the loss as 损耗单据 with the header's zy.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='SHD-1' AND djmc='损耗单据' AND zy='破损'"), 1);
    // A second reversal is refused because the loss is no longer audited.
    EXPECT_EQ(audit.unaudit(*ready.kind, "SHD-1").status, UnauditResult::Refused);
}

} // namespace
