#include "engineset.h"

#include "documents/auditservice.h"
#include "documents/documentsave.h"
#include "documents/initialstock.h"
#include "documents/namecheck.h"
#include "documents/numbering.h"
#include "masterdata/warehouseservice.h"

#include "common/dates.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "tests/support/otherprogram.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace documents;

namespace {

// The master rows every document below names: warehouses 总仓 and 分仓, goods G1 and supplier 供一.
void masters(const QSqlDatabase& db) {
    sql::Transaction tx(db);
    sql::insertRow(db, "仓库信息表", {{"ckmc", "总仓"}});
    sql::insertRow(db, "仓库信息表", {{"ckmc", "分仓"}});
    sql::insertRow(db, "货品信息表", {{"bm", "G1"}, {"jm", "螺丝"}, {"rbdj", 7.0}});
    sql::insertRow(db, "往来单位信息表", {{"bs", "GYS"}, {"dwjc", "供一"}, {"dwbh", "GYS0001"}, {"bh", 1}});
    tx.commit();
}

Draft goodsIn(const QString& number, const QString& warehouse, double quantity) {
    Draft d;
    d.number = number;
    d.serial = 1;
    d.partner = "供一";
    d.warehouse = warehouse;
    d.date = "2026-12-13";
    d.operatorName = "超级管理员";
    d.lines = {DraftLine{"螺丝", "G1", "", "", "个", quantity, 10, quantity * 10, "", ""}};
    return d;
}

int count(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {}) {
    return sql::scalar(db, statement, values).toInt();
}

// ---- the refusals, at each moment, on both engines ----

class Vanished : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        QString why;
        if (!m_set.open(GetParam(), "vanished", &why))
            GTEST_SKIP() << why.toStdString();
        m_db = m_set.db();
        masters(m_db);
    }
    EngineSet m_set;
    QSqlDatabase m_db;
};

// What a refusal leaves: the stock of G1 in 总仓, the headers and the queue rows of both kinds, their states.
QString stateOf(const QSqlDatabase& db) {
    QStringList out;
    for (const char* statement :
         {"SELECT count(*) FROM 库存信息表", "SELECT coalesce(sum(sl), 0) FROM 库存信息表",
          "SELECT count(*) FROM 入库信息表", "SELECT count(*) FROM 入库信息详表", "SELECT count(*) FROM 调库信息表",
          "SELECT count(*) FROM 单据审核表", "SELECT count(*) FROM 单据审核表 WHERE shbz='未审核'",
          "SELECT count(*) FROM 入库信息表 WHERE shbz='已审核'"})
        out << sql::scalar(db, QString::fromUtf8(statement)).toString();
    return out.join(QLatin1Char('/'));
}

TEST_P(Vanished, ASaveAPostingAndAnUnauditRefuseANameThatIsGone) {
    enum class Moment { QueuedSave, DirectSave, ModifySave, Posting, Unaudit, TransferSave, InitialStock };
    struct Case {
        Moment moment;
        const char* gone; // the statement that takes the name away
        QString refusal;
    };
    const QList<Case> cases{
        {Moment::QueuedSave, "DELETE FROM 仓库信息表 WHERE ckmc='总仓'", "仓库【总仓】不存在，请修改后再保存！"},
        {Moment::QueuedSave, "DELETE FROM 货品信息表 WHERE bm='G1'", "货品【螺丝】不存在，请修改后再保存！"},
        {Moment::DirectSave, "UPDATE 仓库信息表 SET ckmc='新仓' WHERE ckmc='总仓'",
         "仓库【总仓】不存在，请修改后再保存！"},
        {Moment::DirectSave, "DELETE FROM 货品信息表 WHERE bm='G1'", "货品【螺丝】不存在，请修改后再保存！"},
        {Moment::ModifySave, "DELETE FROM 仓库信息表 WHERE ckmc='总仓'", "仓库【总仓】不存在，请修改后再保存！"},
        {Moment::Posting, "DELETE FROM 仓库信息表 WHERE ckmc='总仓'", "仓库【总仓】不存在，无法过帐！"},
        {Moment::Posting, "DELETE FROM 货品信息表 WHERE bm='G1'", "货品【螺丝】不存在，无法过帐！"},
        {Moment::Unaudit, "UPDATE 仓库信息表 SET ckmc='新仓' WHERE ckmc='总仓'", "仓库【总仓】不存在，无法反审核！"},
        {Moment::Unaudit, "DELETE FROM 货品信息表 WHERE bm='G1'", "货品【螺丝】不存在，无法反审核！"},
        {Moment::TransferSave, "DELETE FROM 仓库信息表 WHERE ckmc='分仓'", "仓库【分仓】不存在，请修改后再保存！"},
        {Moment::InitialStock, "DELETE FROM 仓库信息表 WHERE ckmc='总仓'", "仓库【总仓】不存在，请修改后再保存！"},
        {Moment::InitialStock, "DELETE FROM 货品信息表 WHERE bm='G1'", "货品【螺丝】不存在，请修改后再保存！"},
    };
    const SaveOptions queued{SaveMode::AfterAudit, "0.00", true};
    const SaveOptions direct{SaveMode::Direct, "0.00", true};
    int n = 0;
    for (const Case& c : cases) {
        const QString number = QStringLiteral("RKD-%1").arg(++n);
        SCOPED_TRACE(number.toStdString() + " " + c.gone);
        // Each case on the masters as they were, with what came before it wiped.
        for (const char* table : {"仓库信息表", "货品信息表", "往来单位信息表", "库存信息表", "csrk", "入库信息表",
                                  "入库信息详表", "调库信息表", "调库信息详表", "单据审核表"})
            sql::run(m_db, QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
        masters(m_db);
        // What was done while the name was there.
        if (c.moment == Moment::ModifySave || c.moment == Moment::Posting || c.moment == Moment::Unaudit) {
            const SaveOptions o = c.moment == Moment::Unaudit ? direct : queued;
            ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::GoodsIn), goodsIn(number, "总仓", 2), o).status,
                      SaveOutcome::Saved);
        }
        sql::run(m_db, QString::fromUtf8(c.gone));
        const QString before = stateOf(m_db);
        QString refusal;
        switch (c.moment) {
        case Moment::QueuedSave:
        case Moment::DirectSave:
        case Moment::ModifySave: {
            const SaveOutcome o =
                c.moment == Moment::ModifySave
                    ? DocumentSave::saveModify(m_db, kind(Kind::GoodsIn), goodsIn(number, "总仓", 3), direct)
                    : DocumentSave::saveNew(m_db, kind(Kind::GoodsIn), goodsIn(number, "总仓", 2),
                                            c.moment == Moment::DirectSave ? direct : queued);
            EXPECT_EQ(o.status, SaveOutcome::NameRefused);
            refusal = o.text;
            break;
        }
        case Moment::TransferSave: {
            Draft d = goodsIn(number, "总仓", 1);
            d.partner.clear();
            d.target = "分仓";
            const SaveOutcome o = DocumentSave::saveNew(m_db, kind(Kind::Transfer), d, direct);
            EXPECT_EQ(o.status, SaveOutcome::NameRefused);
            refusal = o.text;
            break;
        }
        case Moment::Posting: {
            const PostResult r = AuditService(m_db).post(number, "入库单据", true);
            EXPECT_EQ(r.status, PostResult::Refused);
            refusal = r.message;
            break;
        }
        case Moment::Unaudit: {
            const UnauditResult r = AuditService(m_db).unaudit(kind(Kind::GoodsIn), number);
            EXPECT_EQ(r.status, UnauditResult::Refused);
            refusal = r.text;
            break;
        }
        case Moment::InitialStock: {
            const GridLines lines{{"螺丝", "G1", "", "", "个", "4", "10", "40"}};
            const InitialStock::Outcome o = InitialStock::save(m_db, "总仓", lines);
            EXPECT_EQ(o.status, InitialStock::Outcome::Refused);
            refusal = o.failure.text;
            break;
        }
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(stateOf(m_db), before); // nothing written
    }
    // With the names back every moment goes through: the check refuses nothing that is there.
    sql::run(m_db, "DELETE FROM 单据审核表");
    for (const char* table : {"仓库信息表", "货品信息表", "往来单位信息表", "库存信息表", "入库信息表", "入库信息详表"})
        sql::run(m_db, QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
    masters(m_db);
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::GoodsIn), goodsIn("RKD-A", "总仓", 2), queued).status,
              SaveOutcome::Saved);
    EXPECT_EQ(AuditService(m_db).post("RKD-A", "入库单据", true).status, PostResult::Posted);
    EXPECT_EQ(AuditService(m_db).unaudit(kind(Kind::GoodsIn), "RKD-A").status, UnauditResult::Reversed);
}

// A partner is a copy of what the clerk typed: a name that is no row of 往来单位信息表 is saved, modified, posted
// (alone and in a batch) and un-audited, and stays as typed in the header and the lines.
TEST_P(Vanished, APartnerTypedOutsideTheListIsKeptAsTyped) {
    const SaveOptions queued{SaveMode::AfterAudit, "0.00", true};
    const SaveOptions direct{SaveMode::Direct, "0.00", true};
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::GoodsIn), goodsIn("RKD-0", "总仓", 20), direct).status,
              SaveOutcome::Saved);
    sql::run(m_db, "DELETE FROM 往来单位信息表"); // 供一 too is now only a typed name
    const auto typed = [](const QString& number, const QString& partner, double quantity) {
        Draft d = goodsIn(number, "总仓", quantity);
        d.partner = partner;
        return d;
    };
    struct Case {
        Kind kind;
        QString number, partner;
        bool unaudit;
    };
    const QList<Case> cases{{Kind::GoodsIn, "RKD-1", "华兴", true},
                            {Kind::GoodsOut, "CKD-1", "华兴", true},
                            {Kind::LendOut, "JHD-1", "张三（个人）", false},
                            {Kind::GoodsIn, "RKD-2", "供一", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        const DocumentKind& k = kind(c.kind);
        SaveOutcome o = DocumentSave::saveNew(m_db, k, typed(c.number, c.partner, 2), queued);
        ASSERT_EQ(o.status, SaveOutcome::Saved) << o.text.toStdString();
        o = DocumentSave::saveModify(m_db, k, typed(c.number, c.partner, 3), queued);
        ASSERT_EQ(o.status, SaveOutcome::Saved) << o.text.toStdString();
        const PostResult r = AuditService(m_db).post(c.number, k.djmc, true);
        ASSERT_EQ(r.status, PostResult::Posted) << r.message.toStdString();
        if (c.unaudit) {
            const UnauditResult u = AuditService(m_db).unaudit(k, c.number);
            EXPECT_EQ(u.status, UnauditResult::Reversed) << u.text.toStdString();
        }
        for (const QString& table : {k.headerTable, k.lineTable})
            EXPECT_EQ(
                sql::scalar(m_db, QStringLiteral("SELECT dwjc FROM %1 WHERE djbh=?").arg(table), {c.number}).toString(),
                c.partner)
                << table.toStdString();
    }
    // A batch, and a direct save.
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::GoodsOut), typed("CKD-2", "远方客户", 1), queued).status,
              SaveOutcome::Saved);
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::GoodsOut), typed("CKD-3", "华兴", 1), queued).status,
              SaveOutcome::Saved);
    QStringList told;
    const BatchOutcome b =
        AuditService(m_db).postBatch({{"CKD-2", "出库单据"}, {"CKD-3", "出库单据"}}, true, false,
                                     [&](const BatchStep& s) { told << s.failure + s.result.message; });
    EXPECT_EQ(b.posted, 2) << told.join('\n').toStdString();
    EXPECT_EQ(count(m_db, "SELECT count(*) FROM 出库信息详表 WHERE djbh='CKD-2' AND dwjc='远方客户' AND shbz='已审核'"),
              1);
    EXPECT_EQ(DocumentSave::saveNew(m_db, kind(Kind::GoodsIn), typed("RKD-3", "华兴", 1), direct).status,
              SaveOutcome::Saved);
    EXPECT_EQ(count(m_db, "SELECT count(*) FROM 往来单位信息表"), 0); // nothing was added to the list
}

// A refusal quotes a name the clerk pasted a page of text into as a readable line that still says what it refuses.
TEST_P(Vanished, ARefusalCutsALongNameToAReadableLength) {
    const QString longName = QString(2000, QChar(u'仓'));
    const SaveOptions direct{SaveMode::Direct, "0.00", true};
    const SaveOutcome o = DocumentSave::saveNew(m_db, kind(Kind::GoodsIn), goodsIn("RKD-1", longName, 2), direct);
    EXPECT_EQ(o.status, SaveOutcome::NameRefused);
    EXPECT_EQ(o.text, "仓库【" + QString(quotedNameLimit, QChar(u'仓')) + "…】不存在，请修改后再保存！");
    EXPECT_EQ(quotedName("总仓"), "总仓");
    EXPECT_EQ(quotedName(QString(quotedNameLimit, QChar(u'货'))), QString(quotedNameLimit, QChar(u'货')));
}

// A name is cut by its characters, not by the halves a character beyond the basic plane is stored in: fifty
// characters ending in 𠮷 stand whole, fifty-one are cut after the fiftieth.
TEST_P(Vanished, ARefusalCountsANamesCharactersNotItsHalves) {
    const QString fifty = QString(quotedNameLimit - 1, QChar(u'仓')) + QStringLiteral("𠮷");
    ASSERT_EQ(fifty.toUcs4().size(), quotedNameLimit);
    const SaveOptions direct{SaveMode::Direct, "0.00", true};
    const SaveOutcome o = DocumentSave::saveNew(m_db, kind(Kind::GoodsIn), goodsIn("RKD-1", fifty, 2), direct);
    EXPECT_EQ(o.status, SaveOutcome::NameRefused);
    EXPECT_EQ(o.text, "仓库【" + fifty + "】不存在，请修改后再保存！");
    const QString fiftyOne = QStringLiteral("𠮷") + fifty;
    EXPECT_EQ(quotedName(fiftyOne), QStringLiteral("𠮷") + fifty.chopped(2) + "…");
}

// Many documents' names in one read: the refusal of each, the missing names read once.
TEST_P(Vanished, ManyDocumentsNamesAreReadInOneStatement) {
    sql::run(m_db, "DELETE FROM 货品信息表 WHERE bm='G1'");
    sql::insertRow(m_db, "货品信息表", {{"bm", "g2"}, {"jm", "垫片"}});
    const auto line = [](const QString& warehouse, const QString& bm, const QString& jm) {
        PostingLine l;
        l.warehouse = warehouse;
        l.partner = "供一";
        l.jm = jm;
        l.bm = bm;
        return l;
    };
    const QList<QList<PostingLine>> docs{
        {line("总仓", "G2", "垫片")},                             // goods compare without letter case
        {line("总仓", "G2", "垫片"), line("总仓", "G1", "螺丝")}, // the second line's goods are gone
        {line("旧仓", "G2", "垫片")},
        {line("分仓", "G2", "垫片")}};
    NameCheck names(m_db);
    for (const QList<PostingLine>& d : docs)
        names.add(kind(Kind::GoodsOut), d);
    const qint64 before = sql::statementCount();
    QStringList refusals;
    for (const QList<PostingLine>& d : docs)
        refusals << names.refusal(kind(Kind::GoodsOut), d, NameCheck::postingEnding());
    EXPECT_EQ(sql::statementCount() - before, 1);
    EXPECT_EQ(refusals, QStringList({"", "货品【螺丝】不存在，无法过帐！", "仓库【旧仓】不存在，无法过帐！", ""}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Vanished, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

// ---- renames while another program saves ----

QSqlDatabase openServerSet(const testsupport::PgServer& server, const QString& connection, const QString& database) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(server.socket);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setDatabaseName(database);
    if (!db.open())
        throw sql::Error(db.lastError(), QStringLiteral("connect ") + database);
    return db;
}

// The other program of the race below: on the set named (a file, or a database of the test server) it saves a
// directly posted goods-in of 2 under 总仓 again and again until told anything, and reports after each "saved",
// "refused <text>" or "failed <text>".
TEST(NameRaceChild, SavesUnderTheOldName) {
    const QStringList args = testsupport::childArguments();
    if (args.value(0) != "saves")
        GTEST_SKIP() << "run by Engines/NameRace.*";
    std::optional<SqliteFile> file;
    QSqlDatabase db;
    if (args.at(1) == "file") {
        file.emplace(SqliteFile::open(args.at(2)));
        db = file->db();
    } else {
        QString why;
        const auto server = testsupport::PgServer::get(&why);
        ASSERT_TRUE(server) << why.toStdString();
        db = openServerSet(*server, "name-race-child", args.at(2));
    }
    testsupport::report("ready");
    const QDate day(2026, 12, 13);
    while (!testsupport::told()) {
        try {
            const DocumentNumber n = DocumentNumbering::next(db, kind(Kind::GoodsIn), day);
            Draft d = goodsIn(n.number, "总仓", 2);
            d.serial = n.serial;
            const SaveOutcome o =
                DocumentSave::saveNew(db, kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true, true});
            if (o.status == SaveOutcome::Saved)
                testsupport::report("saved");
            else
                testsupport::report(QStringLiteral("refused %1 %2").arg(int(o.status)).arg(o.text));
        } catch (const sql::Error& e) {
            testsupport::report("failed " + e.text());
        }
    }
}

class NameRace : public ::testing::TestWithParam<bool> {};

// Every document and stock row names a warehouse that is there, and each warehouse holds one row per goods.
void expectNamesThere(const QSqlDatabase& db) {
    for (const char* table : {"入库信息表", "入库信息详表", "库存信息表"})
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE ckmc NOT IN (SELECT ckmc FROM 仓库信息表)")
                                .arg(QString::fromUtf8(table))),
                  0)
            << table;
    EXPECT_EQ(count(db, "SELECT count(*) FROM (SELECT ckmc, bm FROM 库存信息表 GROUP BY ckmc, bm HAVING count(*) > 1) "
                        "AS twice"),
              0);
}

TEST_P(NameRace, RenamesWhileAnotherProgramSavesLeaveNoDocumentUnderAGoneNameAndOneStockRowPerGoods) {
    std::unique_ptr<testsupport::TempAccountSet> file;
    std::unique_ptr<testsupport::PgDatabase> server;
    QSqlDatabase db;
    QStringList where;
    if (!GetParam()) {
        file = std::make_unique<testsupport::TempAccountSet>();
        db = file->db();
        where = QStringList{"file", file->path()};
    } else {
        QString why;
        const auto pg = testsupport::PgServer::get(&why);
        if (!pg)
            GTEST_SKIP() << why.toStdString();
        server = std::make_unique<testsupport::PgDatabase>(*pg, testsupport::uniqueDatabaseName("namerace"));
        db = server->db();
        datagen::createSchema(db, schema::Database::AccountSet);
        where = QStringList{"server", server->name()};
    }
    masters(db);
    sql::run(db, "DELETE FROM 仓库信息表 WHERE ckmc='分仓'");
    testsupport::OtherProgram clerk("NameRaceChild.SavesUnderTheOldName", QStringList{"saves"} + where);
    ASSERT_FALSE(clerk.waitFor("ready").isNull());
    // Waits until the other program has reported `more` saves beyond those so far.
    const auto awaitSaves = [&](int more) {
        const qsizetype target = clerk.reports().size() + more;
        for (int i = 0; i < 3000 && clerk.reports().size() < target; ++i)
            QThread::msleep(5);
        ASSERT_GE(clerk.reports().size(), target) << "the other program stopped saving";
    };
    awaitSaves(1);
    WarehouseService warehouses(db);
    QString name = "总仓";
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const QString next = name == "总仓" ? QStringLiteral("别仓") : QStringLiteral("总仓");
        ASSERT_EQ(warehouses.modify(name, {next, {}, {}, {}}), WarehouseService::ModifyResult::Modified);
        name = next;
        // Two of three renames let a save begin under the name as it now is; the third follows at once, into a
        // save that may be under way.
        if (round % 3 != 2) {
            awaitSaves(2);
            expectNamesThere(db);
        } else {
            QThread::msleep(QRandomGenerator::global()->bounded(3));
        }
    }
    ASSERT_EQ(name, "总仓");
    clerk.tell("stop");
    EXPECT_EQ(clerk.finish(), 0);
    const QStringList reports = clerk.reports();
    EXPECT_GT(reports.filter(QRegularExpression("^saved")).size(), 0);
    EXPECT_GT(reports.filter(QRegularExpression("^refused")).size(), 0); // a save under 总仓 while it was 别仓
    for (const QString& r : reports) {
        EXPECT_TRUE(
            r == "ready" || r == "saved" ||
            r == QStringLiteral("refused %1 仓库【总仓】不存在，请修改后再保存！").arg(int(SaveOutcome::NameRefused)))
            << r.toStdString();
    }
    expectNamesThere(db);
    // The stock is what the posted lines put there, in one row.
    const double posted = sql::scalar(db, "SELECT coalesce(sum(sl), 0) FROM 入库信息详表 WHERE ckmc='总仓' AND bm='G1' "
                                          "AND shbz='已审核'")
                              .toDouble();
    EXPECT_EQ(posted, 2.0 * reports.filter(QRegularExpression("^saved")).size());
    EXPECT_EQ(count(db, "SELECT count(*) FROM 库存信息表 WHERE ckmc='总仓' AND bm='G1'"), 1);
    EXPECT_EQ(sql::scalar(db, "SELECT sl FROM 库存信息表 WHERE ckmc='总仓' AND bm='G1'").toDouble(), posted);
    // So all of it can go out again in one goods-out.
    Draft out = goodsIn("CKD-1", "总仓", posted);
    EXPECT_EQ(DocumentSave::saveNew(db, kind(Kind::GoodsOut), out, {SaveMode::Direct, "0.00", true}).status,
              SaveOutcome::Saved);
    EXPECT_EQ(StockPosting::readStock(db, "总仓", "G1").sl, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Engines, NameRace, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

} // namespace
