/*
 * Tests how Documents saves assembly and dismantling records across a local SQLite file and a
 * PostgreSQL account set, how Models keeps bills of materials, and the numbering, stock
 * arithmetic, evaluation and goods lookup around them. Most tests run on the Production fixture,
 * which seeds two warehouses, two parts and the model M1. After each call they read back both
 * databases, to check that a refused or failed save leaves every table as it was. Two tests start
 * this same binary again as child processes, filtered to ZelmarCrashChild or ZelmarNumberChild and
 * steered by ZELMAR_* environment variables, so that a save can be killed part-way or two programs
 * can save at the same moment. Those child tests skip themselves when their variable is absent.
 */
#include "zelmarfixture.h"

#include "assembly/documents.h"
#include "assembly/models.h"

#include "common/categoryservice.h"
#include "common/connection.h"
#include "common/dates.h"
#include "common/dberror.h"
#include "common/driver.h"
#include "common/setupgrade.h"
#include "common/stocksteps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

using namespace zelmar;

// One assembly of M1 from 仓库A into 仓库B, or its dismantling back, as the crash test saves it.
DocDraft productionDraft(const QSqlDatabase& sc, const QSqlDatabase& server, const DocKind& kind,
                         const QString& number) {
    // Builds the draft from the lines stored for model M1 under setA, so that model must already
    // exist; every kind other than assembly is marked as a dismantling.
    return M1Draft{.number = number,
                   .lines = Models(sc, server, "setA").load("M1")->lines,
                   .dismantling = kind.id != DocKind::Assembly}
        .draft();
}

// Run by Production.ASaveKilledAtAnyStepIsWholeOrGoneAfterTheNextStart in a process of its own: one save, killed at
// the step the environment names. Skipped in an ordinary run.
TEST(ZelmarCrashChild, SaveAndDie) {
    // The parent passes the step as its integer value; an empty variable means this is an ordinary
    // test run.
    const QString step = qEnvironmentVariable("ZELMAR_CRASH_STEP");
    if (step.isEmpty())
        GTEST_SKIP() << "run by the crash test only";
    testsupport::ProgramFolder folder;
    const DocKind& kind =
        DocKind::of(qEnvironmentVariable("ZELMAR_CRASH_KIND") == "1" ? DocKind::Dismantling : DocKind::Assembly);
    SqliteFile sc = SqliteFile::open(qEnvironmentVariable("ZELMAR_CRASH_SC"));
    QSqlDatabase server =
        server::openDatabase("crash-child", qEnvironmentVariable("ZELMAR_CRASH_SERVER"),
                             qEnvironmentVariable("ZELMAR_CRASH_LOGIN"), qEnvironmentVariable("ZELMAR_CRASH_DB"));
    Documents d(kind, sc.db(), server, "setA", "张三");
    // The hook fires as the save passes each SaveStep; SIGKILL ends the process at once, so no
    // destructor, rollback or commit of either database runs after it, which is the state the
    // parent wants to recover from.
    d.onStep([&](SaveStep s) {
        if (QString::number(int(s)) == step)
            raise(SIGKILL);
    });
    const SaveOutcome out = d.save(productionDraft(sc.db(), server, kind, qEnvironmentVariable("ZELMAR_CRASH_NUMBER")));
    // Reaching this line means no step matched; the process then exits normally, and the parent's
    // CrashExit check fails as well.
    ADD_FAILURE() << "the save ran to its end: " << (out.messages.isEmpty() ? "" : s(out.messages.last().text));
}

// Run by Production.TwoProgramsSavingAtOnceEachGetTheirOwnNumbers in a process of its own: assemblies saved under
// the number the window proposes, the first once the parent says go. Prints one line per save.
TEST(ZelmarNumberChild, SaveSeveral) {
    // The go path doubles as the run switch: empty means the numbering test did not start this
    // process.
    const QString go = qEnvironmentVariable("ZELMAR_NUMBER_GO");
    if (go.isEmpty())
        GTEST_SKIP() << "run by the numbering test only";
    testsupport::ProgramFolder folder;
    SqliteFile sc = SqliteFile::open(qEnvironmentVariable("ZELMAR_NUMBER_SC"));
    QSqlDatabase server =
        server::openDatabase("number-child", qEnvironmentVariable("ZELMAR_NUMBER_SERVER"),
                             qEnvironmentVariable("ZELMAR_NUMBER_LOGIN"), qEnvironmentVariable("ZELMAR_NUMBER_DB"));
    Documents d(DocKind::assembly(), sc.db(), server, qEnvironmentVariable("ZELMAR_NUMBER_SET"), "张三");
    for (int i = 0; i < 5; ++i) {
        // Each pass asks for the next number afresh and marks it as proposed, which lets save move
        // to the next free number if another program took this one meanwhile, instead of refusing
        // it.
        DocDraft draft = productionDraft(sc.db(), server, DocKind::assembly(), d.nextNumber(dates::Clock::today()));
        draft.proposed = draft.zzbh;
        if (i == 0) {
            // Creating the ready file tells the parent this child's first number is proposed;
            // waiting on the go file then makes both children reach their first save with numbers
            // proposed before either has saved.
            QFile(qEnvironmentVariable("ZELMAR_NUMBER_READY")).open(QIODevice::WriteOnly); // its number proposed
            while (!QFile::exists(go))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const SaveOutcome out = d.save(draft);
        // The parent keeps lines starting with "saved " and takes the number from character 6 on,
        // so this format must stay as it is; a refusal prints the last message instead.
        std::printf("%s %s\n", out.saved ? "saved" : "refused",
                    (out.saved ? out.number : out.messages.last().text).toUtf8().constData());
        // Flushed after each line so the pipe to the parent holds every line written so far.
        std::fflush(stdout);
    }
}

// Each row gives the figures before, whether it is a receipt, the quantity q and amount a, then
// the expected sl, je and pjdj; je is kept to two places and pjdj to three.
TEST(StockSteps, ReceiptsAndIssuesWithTheModulesRounding) {
    const struct {
        StockFigures before;
        bool receipt;
        double q, a;
        double sl, je, pjdj;
    } cases[] = {
        {{false, 0, 0, 0}, true, 3, 10, 3, 10, 3.333},           // a new row
        {{true, 3, 10, 3.333}, true, 1, 0.005, 4, 10.01, 2.503}, // amount rounded first, average from it
        {{true, 4, 10.01, 2.503}, false, 1, 0, 3, 7.51, 2.503},  // issue: value at the kept average
        {{true, 3, 7.51, 2.503}, false, 3, 0, 0, 0, 2.503},      // issue to 0 keeps the average
        {{true, -2, -5, 2.5}, true, 2, 7, 0, 2, 0},              // a receipt that reaches 0: average 0
        {{true, 0.3, 1, 3.333}, false, 0.1, 0, 0.2, 0.67, 3.333},
    };
    // Second row: the amount 0.005 is rounded to 0.01 before it is added, so je is 10.01 over sl 4
    // and pjdj 2.5025 shows as 2.503. Third row: the issue takes 1 × 2.503 from 10.01, leaving
    // 7.507, kept as 7.51, while pjdj stays.
    for (const auto& c : cases) {
        // receiptStep takes a quantity and an amount; issueStep takes only the quantity and values
        // it at the pjdj already held. Fifth row: −2 + 2 reaches sl 0, so pjdj becomes 0 rather
        // than 2 / 0, and je is −5 + 7 = 2.
        const StockFigures r = c.receipt ? receiptStep(c.before, c.q, c.a) : issueStep(c.before, c.q);
        EXPECT_DOUBLE_EQ(r.sl, c.sl) << c.q;
        EXPECT_DOUBLE_EQ(r.je, c.je) << c.q;
        EXPECT_DOUBLE_EQ(r.pjdj, c.pjdj) << c.q;
    }
}

// numberFor adds one to the last serial and pads it to five digits; past 99999 the serial is not
// cut, so 123456 gives a six-digit 123457.
TEST(Numbering, SerialPaddedToFiveDigits) {
    const QDate day(2026, 12, 13);
    const struct {
        qint64 last;
        const char* number;
    } cases[] = {{0, "ZZD-2026-12-13-00001"},      {8, "ZZD-2026-12-13-00009"},    {9, "ZZD-2026-12-13-00010"},
                 {98, "ZZD-2026-12-13-00099"},     {9998, "ZZD-2026-12-13-09999"}, {9999, "ZZD-2026-12-13-10000"},
                 {123456, "ZZD-2026-12-13-123457"}};
    for (const auto& c : cases)
        EXPECT_EQ(Documents::numberFor("ZZD-", day, c.last), QString(c.number)) << c.last;
}

// Numbers count from the documents that exist: the newest one deleted, its number is given again.
using NumberingFromDocuments = ZelmarTest;

// The four rows get ids 1 to 4 in insertion order and plain numbers rather than dated ones; the
// expected serials follow the highest id, not the row count.
TEST_F(NumberingFromDocuments, TheNewestDocumentDeletedGivesItsNumberAgain) {
    const QDate day(2026, 12, 13);
    for (const DocKind* kind : {&DocKind::assembly(), &DocKind::dismantling()}) {
        SCOPED_TRACE(s(kind->header));
        for (int i = 1; i <= 4; ++i)
            sql::exec(sc(), QStringLiteral("INSERT INTO %1 (zzbh, ztmc) VALUES (?, 'setA')").arg(kind->header),
                      {kind->prefix + QString::number(i)});
        // A default QSqlDatabase is passed as the server connection; nextNumber answers from the
        // local file alone here.
        const Documents d(*kind, sc(), QSqlDatabase(), "setA", "张三");
        EXPECT_EQ(d.nextNumber(day), kind->prefix + "2026-12-13-00005");
        sql::exec(sc(), QStringLiteral("DELETE FROM %1 WHERE id = 4").arg(kind->header));
        // With id 4 removed the highest id is 3, so serial 00004 is given again.
        EXPECT_EQ(d.nextNumber(day), kind->prefix + "2026-12-13-00004");
        // One deleted in the middle changes nothing.
        sql::exec(sc(), QStringLiteral("DELETE FROM %1 WHERE id = 2").arg(kind->header));
        // With ids 1 and 3 left, two rows remain but the highest id is still 3, so the serial
        // stays 00004.
        EXPECT_EQ(d.nextNumber(day), kind->prefix + "2026-12-13-00004");
    }
}

// A server set with two warehouses, parts P1 (10 at 2.5) and P2 (4 at 1.25) in 仓库A, and a model M1 made of one
// P1 and two P2 (parts amount 5.00 per product).
class Production : public ZelmarServerTest {
protected:
    void SetUp() override {
        ZelmarServerTest::SetUp();
        // When the base fixture skips, none of the rows below are written.
        if (IsSkipped())
            return;
        for (const char* w : {"仓库A", "仓库B"})
            sql::insertRow(db(), "仓库信息表", {{"ckmc", QString::fromUtf8(w)}});
        // P1 holds 10 with je 25, so pjdj 2.5; P2 holds 4 with je 5, so pjdj 1.25.
        addStock("仓库A", "P1", "螺丝", 10, 25);
        addStock("仓库A", "P2", "垫片", 4, 5);
        sql::insertRow(db(), "货品信息表", {{"bm", "P1"}, {"jm", "螺丝"}, {"rbdj", 2.5}});
        sql::insertRow(db(), "货品信息表", {{"bm", "P2"}, {"jm", "垫片"}, {"rbdj", 1.25}});
        Model m = model("M1", "组件", {line("螺丝", "P1", "1", "2.5"), line("垫片", "P2", "2", "1.25")});
        // Adding M1 through Models also writes its goods row on the server, which
        // ModelsAddModifyDeleteAcrossSets relies on.
        ASSERT_EQ(models().add(m).text, "货品资料添加成功！");
    }
    QSqlDatabase db() const { return m_set->db(); }
    // pjdj is je / sl, or 0 for an empty row so nothing is divided by zero; addStock(…, 3, 90)
    // gives pjdj 30.
    void addStock(const char* w, const char* bm, const char* jm, double sl, double je) {
        sql::insertRow(db(), "库存信息表",
                       {{"ckmc", QString::fromUtf8(w)},
                        {"bm", bm},
                        {"jm", QString::fromUtf8(jm)},
                        {"sl", sl},
                        {"je", je},
                        {"pjdj", sl ? je / sl : 0}});
    }
    // The line amount comes from Models::lineAmount, so it matches what the model code computes;
    // the optional is dereferenced, so sl and price must parse.
    static PartLine line(const QString& jm, const QString& bm, const QString& sl, const QString& price) {
        PartLine l;
        l.jm = jm;
        l.bm = bm;
        l.sl = sl;
        l.price = price;
        l.je = *Models::lineAmount(l);
        return l;
    }
    static Model model(const QString& code, const QString& name, const QList<PartLine>& lines) {
        Model m;
        m.zzbm = code;
        m.jm = name;
        m.sslb = "成品";
        m.lines = lines;
        return m;
    }
    Models models(const QString& set = "setA") { return Models(sc(), db(), set); }
    Documents docs(const DocKind& kind = DocKind::assembly(), const QString& set = "setA") {
        return Documents(kind, sc(), db(), set, "张三");
    }
    // Pads to 14 lines with empty PartLine values; only the two filled lines are later stored
    // (sczzd_xx counts 2), so blank lines are skipped on save. The default price 30 gives 30.00
    // per product.
    DocDraft assembly(const QString& zzbh, const QString& quantity, const QString& price = "30") {
        DocDraft d =
            M1Draft{.number = zzbh, .quantity = quantity, .price = price, .lines = models().load("M1")->lines}.draft();
        while (d.lines.size() < 14)
            d.lines << PartLine{};
        return d;
    }
    // A code with no row in that warehouse yields a default StockFigures whose exists is false.
    StockFigures stockOf(const QString& w, const QString& bm) {
        const auto rows = sql::rows(db(), "SELECT sl, je, pjdj FROM 库存信息表 WHERE ckmc = ? AND bm = ?", {w, bm});
        if (rows.isEmpty())
            return {};
        return {true, rows.at(0).value(0).toDouble(), rows.at(0).value(1).toDouble(), rows.at(0).value(2).toDouble()};
    }
    // Counts rows in the local file; the default table is the assembly header table.
    qlonglong docRows(const QString& table = "sczzd") { return count(sc(), "SELECT count(*) FROM " + table); }
};

TEST_F(Production, AssemblyWritesTheDocumentAndMovesStock) {
    Documents d = docs();
    // An empty local file gives serial 00001.
    EXPECT_EQ(d.nextNumber(QDate(2026, 12, 13)), "ZZD-2026-12-13-00001");
    DocDraft draft = assembly("ZZD-2026-12-13-00001", "2");
    // amount is zzsl × zzdj to two places, 2 × 30 = 60.00; lossGain subtracts zzsl × pjje, 60 − 2
    // × 5.00 = 50.00.
    draft.zzje = Documents::amount(draft.zzsl, draft.zzdj);
    draft.syje = d.lossGain(draft.zzsl, draft.zzje, draft.pjje);
    EXPECT_EQ(draft.zzje, "60.00");
    EXPECT_EQ(draft.syje, "50.00");
    const SaveOutcome out = d.save(draft);
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(out.messages.last().text, "组装单据编号【ZZD-2026-12-13-00001】组装单已经组装成功！");
    EXPECT_EQ(docRows("sczzd"), 1);
    // One header row, and one line row per filled part.
    EXPECT_EQ(docRows("sczzd_xx"), 2);
    const auto line = sql::rows(sc(), "SELECT ztmc, czy, pjzs, pjje, sl, dj, je, zzrq FROM sczzd_xx WHERE bm = 'P2'");
    EXPECT_EQ(line.at(0).value("ztmc").toString(), "setA");
    EXPECT_EQ(line.at(0).value("czy").toString(), "张三");
    // Each line row carries totals of the whole document: pjzs is 3 parts per M1 times 2, pjje is
    // 5.00 times 2; zzrq is stored as year-month-day.
    EXPECT_DOUBLE_EQ(line.at(0).value("pjzs").toDouble(), 6);
    EXPECT_DOUBLE_EQ(line.at(0).value("pjje").toDouble(), 10);
    EXPECT_EQ(line.at(0).value("zzrq").toString(), "2026-12-13");

    const StockFigures p1 = stockOf("仓库A", "P1");
    // P1 issues 1 × 2 at 2.5: sl 10 → 8 and je 25 → 20. P2 issues 2 × 2 = 4, exactly what it held.
    EXPECT_DOUBLE_EQ(p1.sl, 8);
    EXPECT_DOUBLE_EQ(p1.je, 20);
    const StockFigures p2 = stockOf("仓库A", "P2");
    EXPECT_DOUBLE_EQ(p2.sl, 0) << "exactly the stock on hand passes";
    EXPECT_DOUBLE_EQ(p2.je, 0);
    const StockFigures m1 = stockOf("仓库B", "M1");
    // The product enters 仓库B at the document price: 2 × 30 = 60, pjdj 30.
    EXPECT_DOUBLE_EQ(m1.sl, 2);
    EXPECT_DOUBLE_EQ(m1.je, 60);
    EXPECT_DOUBLE_EQ(m1.pjdj, 30);
    // The serial does not restart on a new day: one document exists, so the next is 00002 under
    // the new date.
    EXPECT_EQ(d.nextNumber(QDate(2026, 12, 14)), "ZZD-2026-12-14-00002");
    // Numbering counts over every set.
    EXPECT_EQ(docs(DocKind::assembly(), "setB").nextNumber(QDate(2026, 12, 14)), "ZZD-2026-12-14-00002");

    // The same number again is refused before anything moves.
    sql::exec(db(), "UPDATE 库存信息表 SET sl = 4, je = 5 WHERE bm = 'P2'");
    // P2 was refilled just above, so the repeated number is the only reason left to refuse; P1
    // still at 8 shows nothing was issued.
    const SaveOutcome again = d.save(assembly("ZZD-2026-12-13-00001", "1"));
    EXPECT_FALSE(again.saved);
    EXPECT_EQ(again.messages.last().text, "请注意：组装单据编号【ZZD-2026-12-13-00001】已存在，请更改单据编号！");
    EXPECT_DOUBLE_EQ(stockOf("仓库A", "P1").sl, 8);
}

TEST_F(Production, ShortageRefusesAndTheNeedIsSummedPerCode) {
    // Three M1 need 6 P2 but 仓库A holds 4; the refusal names the part and warehouse, and P1, which
    // would fit, is not issued either.
    const SaveOutcome out = docs().save(assembly("Z1", "3"));
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.messages.last().text, "请注意：货品【垫片】在仓库【仓库A】中数量不够,无法组装！");
    EXPECT_EQ(docRows(), 0);
    EXPECT_DOUBLE_EQ(stockOf("仓库A", "P1").sl, 10);

    // One part listed twice: each line alone fits, together they do not.
    DocDraft twice = assembly("Z2", "1");
    // Needs of one code are added up before comparing: 1 + 6 + 5 = 12 P1 against 10 in stock,
    // though no single line asks for more than 10.
    twice.lines[1] = line("螺丝再", "P1", "6", "2.5");
    twice.lines[2] = line("螺丝", "P1", "5", "2.5");
    const SaveOutcome summed = docs().save(twice);
    EXPECT_FALSE(summed.saved);
    EXPECT_EQ(summed.messages.last().text, "请注意：货品【螺丝】在仓库【仓库A】中数量不够,无法组装！");

    DocDraft missing = assembly("Z3", "1");
    // A part code with no stock row gets its own refusal, naming the line's jm.
    missing.lines[1] = line("新件", "P9", "1", "1");
    EXPECT_EQ(docs().save(missing).messages.last().text, "请注意：货品【新件】在仓库【仓库A】中不存在，无法组装！");
    EXPECT_EQ(docRows(), 0);
}

TEST_F(Production, BadNumbersAndDatesAreRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* field;
        const char* value;
        const char* text;
    } cases[] = {
        {"zzrq", "2026-13-01", "组装日期为非法日期！"}, {"zzrq", "13/12/2026", "组装日期为非法日期！"},
        {"zzsl", "2x", "数量或单价为非法数字！"},       {"zzdj", "3..0", "数量或单价为非法数字！"},
        {"line", "1a", "数量或单价为非法数字！"},       {"zzsl", "", "请先录入组装数量！"},
        {"zzsl", "0", "组装数理不可以小于或等于0"},     {"zzdj", "", "请先录入组装单价！"},
        {"zzdj", "-1", "组装单价不可以小于或等于0"},    {"zzbm", "", "组装编码不可以为空！"},
    };
    // Each case breaks one field of an otherwise valid draft and expects exactly one message, so
    // checking stops at the first problem found.
    for (const auto& c : cases) {
        DocDraft d = assembly("Z1", "1");
        const QString v = QString::fromUtf8(c.value);
        // The "line" case edits the first part line's sl.
        if (QLatin1String(c.field) == QLatin1String("zzrq"))
            d.zzrq = v;
        else if (QLatin1String(c.field) == QLatin1String("zzsl"))
            d.zzsl = v;
        else if (QLatin1String(c.field) == QLatin1String("zzdj"))
            d.zzdj = v;
        else if (QLatin1String(c.field) == QLatin1String("zzbm"))
            d.zzbm = v;
        else
            d.lines[0].sl = v;
        const SaveOutcome out = docs().save(d);
        EXPECT_FALSE(out.saved);
        ASSERT_EQ(out.messages.size(), 1);
        EXPECT_EQ(out.messages.at(0).text, QString::fromUtf8(c.text)) << c.field << " " << c.value;
    }
    // None of the refused drafts wrote a document or moved stock.
    EXPECT_EQ(docRows(), 0);
    EXPECT_DOUBLE_EQ(stockOf("仓库A", "P1").sl, 10);
    DocDraft d = assembly("C1", "1");
    // A day that does not exist in its month is refused, and the dismantling kind uses its own
    // wording for the date message.
    d.zzrq = "2026-02-30";
    EXPECT_EQ(docs(DocKind::dismantling()).save(d).messages.at(0).text, "拆卸日期为非法日期！");
}

TEST_F(Production, FailuresLeaveStockAndDocumentsAsBefore) {
    // A failure after the stock moves, while the document is written.
    sql::exec(sc(), "CREATE TRIGGER broken BEFORE INSERT ON sczzd BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const SaveOutcome out = docs().save(assembly("Z1", "1"));
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.messages.last().text, "组装单据编号【Z1】组装单组装出错，请重新组装！");
    EXPECT_EQ(docRows("sczzd_xx"), 0);
    EXPECT_DOUBLE_EQ(stockOf("仓库A", "P1").sl, 10);
    // Not even a product stock row is left in 仓库B.
    EXPECT_FALSE(stockOf("仓库B", "M1").exists);
    sql::exec(sc(), "DROP TRIGGER broken");

    // A failed server commit: the document goes again.
    const SaveOutcome late = docs().save(assembly("Z2", "1"), [] { throw sql::Error("connection lost"); });
    EXPECT_FALSE(late.saved);
    EXPECT_EQ(docRows("sczzd"), 0);
    EXPECT_EQ(docRows("sczzd_xx"), 0);
    EXPECT_DOUBLE_EQ(stockOf("仓库A", "P1").sl, 10);
}

TEST_F(Production, TheSaveTakesTheModelStoredUnderTheCode) {
    // A code that names no model is refused before anything is written or moved.
    const struct {
        const DocKind* kind;
        const char* text;
    } kinds[] = {{&DocKind::assembly(), "没有此组装编码的配料单信息，请先登记配料单资料！"},
                 {&DocKind::dismantling(), "没有此拆卸编码的配料单信息，请先登记配料单资料！"}};
    // M1 stock in 仓库B means the dismantling case can fail only on the unknown code.
    addStock("仓库B", "M1", "组件", 3, 90);
    for (const auto& k : kinds) {
        DocDraft phantom = assembly("Z0", "1");
        phantom.zzbm = "M1x";
        // A dismantling issues the product from chck, so it points at the warehouse holding M1.
        if (k.kind->id == DocKind::Dismantling)
            phantom.chck = "仓库B";
        const SaveOutcome out = docs(*k.kind).save(phantom);
        EXPECT_FALSE(out.saved);
        ASSERT_EQ(out.messages.size(), 1);
        EXPECT_EQ(out.messages.at(0).text, QString::fromUtf8(k.text));
        // focus names the input the window returns to, Edit1 for the code box.
        EXPECT_EQ(out.messages.at(0).focus, "Edit1");
    }
    EXPECT_EQ(docRows("sczzd") + docRows("sccxd"), 0);
    EXPECT_DOUBLE_EQ(stockOf("仓库A", "P1").sl, 10);
    EXPECT_DOUBLE_EQ(stockOf("仓库B", "M1").sl, 3);
    // No stock row was created under the unknown code.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM 库存信息表 WHERE bm = 'M1x'"), 0);

    // The product's code and name are the stored model's, whatever the boxes still showed.
    sql::exec(db(), "DELETE FROM 库存信息表 WHERE ckmc = '仓库B'");
    DocDraft d = assembly("Z1", "1");
    // The lower-case code still finds M1, and the stock row and stored document take the model's
    // code and name, not zzbm and zzjm as typed.
    d.zzbm = "m1";
    d.zzjm = "别的货品";
    ASSERT_TRUE(docs().save(d).saved);
    const auto product = sql::rows(db(), "SELECT bm, jm FROM 库存信息表 WHERE ckmc = '仓库B'");
    ASSERT_EQ(product.size(), 1);
    EXPECT_EQ(product.at(0).value(0).toString(), "M1");
    EXPECT_EQ(product.at(0).value(1).toString(), "组件");
    const auto stored = docs().load("Z1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->draft.zzbm, "M1");
    EXPECT_EQ(stored->draft.zzjm, "组件");
    // Amounts read as the entry window wrote them.
    EXPECT_EQ(stored->draft.zzje, "30.00");
    EXPECT_EQ(stored->draft.syje, "25.00");
    EXPECT_EQ(stored->draft.pjje, "5.00");
}

TEST_F(Production, DismantlingIssuesTheProductAndReceivesTheParts) {
    // M1 3 at je 90, so pjdj 30.
    addStock("仓库B", "M1", "组件", 3, 90);
    // A second P1 row in 仓库A with zero stock; the parts go to 仓库C below, so neither 仓库A row is
    // touched.
    addStock("仓库A", "P1", "螺丝", 0, 0); // a second row of the pair stays untouched
    DocDraft d = assembly("CXD-1", "2", "30");
    d.chck = "仓库B";
    d.shck = "仓库A";
    d.lines[1].je = "3.00"; // the dismantling keeps the line amounts as typed
    d.lines[1].price = "1.5";
    // Overrides 仓库A; 仓库C is not among the fixture's warehouses, yet the receipt creates stock rows
    // there.
    d.shck = "仓库C";
    Documents dis = docs(DocKind::dismantling());
    const SaveOutcome out = dis.save(d);
    ASSERT_TRUE(out.saved) << s(out.messages.last().text);
    EXPECT_EQ(out.messages.last().text, "拆卸单据编号【CXD-1】拆卸单已经拆卸成功！");
    const StockFigures product = stockOf("仓库B", "M1");
    // Two M1 leave at pjdj 30: sl 3 → 1, je 90 − 60 = 30.
    EXPECT_DOUBLE_EQ(product.sl, 1);
    EXPECT_DOUBLE_EQ(product.je, 30);
    const StockFigures p1 = stockOf("仓库C", "P1");
    EXPECT_TRUE(p1.exists);
    // P1 arrives 1 × 2 with its 2.50 line amount per product: je 5, pjdj 2.5.
    EXPECT_DOUBLE_EQ(p1.sl, 2);
    EXPECT_DOUBLE_EQ(p1.je, 5);
    EXPECT_DOUBLE_EQ(p1.pjdj, 2.5);
    const StockFigures p2 = stockOf("仓库C", "P2");
    // P2 arrives 2 × 2 = 4 at the typed 3.00 per product: je 6, pjdj 1.5.
    EXPECT_DOUBLE_EQ(p2.sl, 4);
    EXPECT_DOUBLE_EQ(p2.je, 6);
    EXPECT_DOUBLE_EQ(p2.pjdj, 1.5);
    EXPECT_EQ(docRows("sccxd"), 1);
    // Dismantling numbers use the CXD- prefix and follow that kind's own header table.
    EXPECT_EQ(docs(DocKind::dismantling()).nextNumber(QDate(2026, 12, 13)), "CXD-2026-12-13-00002");

    DocDraft more = d;
    more.zzbh = "CXD-2";
    more.zzsl = "5";
    // Only 1 M1 is left in 仓库B, so five cannot be dismantled; this refusal names the product's
    // code.
    EXPECT_EQ(dis.save(more).messages.last().text, "请注意：货品【M1】在仓库【仓库B】中数量不够,无法拆卸！");

    const auto stored = dis.load("CXD-1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->draft.chck, "仓库B");
    // The twelve blank lines were not stored, and the typed amount survives the round trip.
    EXPECT_EQ(stored->draft.lines.size(), 2);
    EXPECT_EQ(stored->draft.lines.at(1).je, "3.00");
    // load finds documents only in the set its Documents object was made for.
    EXPECT_FALSE(docs(DocKind::dismantling(), "setB").load("CXD-1").has_value());
}

TEST_F(Production, EvaluationFillsTheScratchTableAndListsByFilter) {
    DocDraft d = assembly("Z1", "2");
    // lines[2] was blank, so the draft now asks for P1, P2 and the unknown P9.
    d.lines[2] = line("新件", "P9", "1", "1");
    // evaluate writes one row per part into the local table pgxxb and reports missing stock rows
    // as messages without refusing.
    const EvaluationOutcome out = docs().evaluate(d);
    ASSERT_TRUE(out.filled);
    EXPECT_EQ(out.messages.size(), 1);
    EXPECT_EQ(out.messages.at(0).text, "请注意：货品【新件】在仓库【仓库A】中不存在！");
    const EvaluationListing all = Documents::listEvaluation(sc(), 0);
    ASSERT_EQ(all.rows.size(), 3);
    // P9 has no stock, so sl is 0 and slce is 0 − 1 × 2 = −2.
    EXPECT_EQ(all.rows.at(2).sl, "0");
    EXPECT_EQ(all.rows.at(2).slce, "-2");
    // Stock 10 + 4 + 0 = 14, need 2 + 4 + 2 = 8, remainder 8 + 0 − 2 = 6.
    EXPECT_EQ(all.totals, "合计库存数量为：14 合计所需数量为：8  合计剩余数量为：6");
    // Filter 1 keeps only rows whose remainder is below zero; filter 2 keeps rows at zero or
    // above, so P2, holding exactly its need, is among them.
    const EvaluationListing shortRows = Documents::listEvaluation(sc(), 1);
    ASSERT_EQ(shortRows.rows.size(), 1);
    EXPECT_EQ(shortRows.rows.at(0).bm, "P9");
    EXPECT_EQ(Documents::listEvaluation(sc(), 2).rows.size(), 2) << "exactly the stock counts as sufficient";

    DocDraft product = assembly("C1", "1");
    product.chck = "仓库B";
    // A dismantling evaluates the product itself in chck, and 仓库B holds no M1 in this fixture.
    const EvaluationOutcome dis = docs(DocKind::dismantling()).evaluate(product);
    EXPECT_EQ(dis.messages.at(0).text, "请注意：货品【M1】在仓库【仓库B】中不存在！");
    // The second evaluation replaced the first one's three rows.
    const EvaluationListing one = Documents::listEvaluation(sc(), 0);
    ASSERT_EQ(one.rows.size(), 1);
    EXPECT_EQ(one.rows.at(0).sl, "") << "a product without a stock row shows an empty stock";
    EXPECT_EQ(one.rows.at(0).slce, "-1");
}

// The evaluation's totals add the quantities shown exactly: remainders of 1.1, 1.1, 1.1 and -3.3 total 0, never the
// binary sum's 4.44e-16.
TEST_F(Production, EvaluationTotalsAreTheExactSumsOfTheRowsShown) {
    // Emptied so only the four rows below are summed.
    sql::exec(sc(), "DELETE FROM pgxxb");
    const double rows[][3] = {{2.2, 1.1, 1.1}, {2.2, 1.1, 1.1}, {2.2, 1.1, 1.1}, {0.1, 3.4, -3.3}};
    for (const auto& r : rows)
        sql::exec(sc(), "INSERT INTO pgxxb (bm, jm, sl, sxsl, slce) VALUES ('P1', '件', ?, ?, ?)", {r[0], r[1], r[2]});
    // Stock 2.2 × 3 + 0.1 = 6.7, need 1.1 × 3 + 3.4 = 6.7, remainder 1.1 × 3 − 3.3 = 0; filter 2
    // drops the negative row, leaving 6.6, 3.3 and 3.3.
    EXPECT_EQ(Documents::listEvaluation(sc(), 0).totals,
              "合计库存数量为：6.7 合计所需数量为：6.7  合计剩余数量为：0");
    EXPECT_EQ(Documents::listEvaluation(sc(), 2).totals,
              "合计库存数量为：6.6 合计所需数量为：3.3  合计剩余数量为：3.3");
}

TEST_F(Production, ConcurrentSavesWaitForEachOther) {
    const QString scPath = file("sc_model.mdb");
    // Each thread opens its own local file and server connection under a name made unique by the
    // static counter, since a Qt SQL connection belongs to the thread that opened it; result
    // becomes 1 when saved and 2 when refused, and stays 0 while the save runs.
    const auto saveInThread = [&](DocDraft draft, std::atomic<int>* result) {
        return std::thread([=, this] {
            static std::atomic<int> n{0};
            const QString name = QStringLiteral("zel-thread-%1").arg(++n);
            {
                SqliteFile local = SqliteFile::open(scPath);
                QSqlDatabase server = server::openDatabase(name, this->server(), userFragment(), database());
                Documents d(DocKind::assembly(), local.db(), server, "setA", "李四");
                *result = d.save(draft).saved ? 1 : 2;
                server.close();
            }
            // The inner scope closes first, so no QSqlDatabase handle is left when the connection
            // name is removed.
            QSqlDatabase::removeDatabase(name);
        });
    };
    // Another writer holds the stock lock and takes six P1.
    {
        // This transaction on the fixture's connection holds the stock lock and lowers P1 to 4
        // before the thread starts.
        sql::Transaction other(db());
        stock::lockForPosting(db());
        sql::exec(db(), "UPDATE 库存信息表 SET sl = 4 WHERE bm = 'P1'");
        DocDraft d = assembly("Z1", "1");
        // The draft needs only P1, 5 of them: more than the 4 left by the other writer, fewer than
        // the 10 before it.
        d.lines[0].sl = "5";
        d.lines[1] = PartLine{};
        std::atomic<int> result{0};
        std::thread t = saveInThread(d, &result);
        // 400 ms is time enough for an unblocked save to finish; result 0 shows it is still
        // waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_EQ(result.load(), 0) << "the save waits for the lock";
        other.commit();
        t.join();
        // After the commit the save reads sl 4 and refuses, so it did not act on the stock from
        // before the lock.
        EXPECT_EQ(result.load(), 2) << "and then sees the new quantity";
    }
    // Two saves that both create the product's stock row.
    std::atomic<int> a{0}, b{0};
    // Neither draft finds an M1 row in 仓库B; with the lock taken in turn, the second adds to the
    // row the first created, leaving one row of sl 2.
    std::thread ta = saveInThread(assembly("Z2", "1"), &a);
    std::thread tb = saveInThread(assembly("Z3", "1"), &b);
    ta.join();
    tb.join();
    EXPECT_EQ(a.load(), 1);
    EXPECT_EQ(b.load(), 1);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM 库存信息表 WHERE ckmc = '仓库B' AND bm = 'M1'"), 1);
    EXPECT_DOUBLE_EQ(stockOf("仓库B", "M1").sl, 2);
}

// The two databases of a save cannot share one commit. A program killed before, between or after the two commits
// leaves, once it starts again (or saves again), the document with its stock moved or neither.
TEST_F(Production, ASaveKilledAtAnyStepIsWholeOrGoneAfterTheNextStart) {
    addStock("仓库B", "M1", "组件", 3, 90);
    // Snapshot of every stock row as ckmc/bm/sl/je, compared before and after each killed save.
    const auto stockTable = [&] {
        QStringList rows;
        for (const QSqlRecord& r : sql::rows(db(), "SELECT ckmc, bm, sl, je FROM 库存信息表 ORDER BY ckmc, bm"))
            rows << QStringLiteral("%1/%2/%3/%4")
                        .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                             r.value(3).toString());
        return rows;
    };
    // What the killed program's server connection held is rolled back once the server sees it gone.
    const auto settled = [&] {
        QElapsedTimer t;
        t.start();
        // settlePending is called until it reports nothing left or 10 s pass; the lambda succeeds
        // only if pending_saves is then empty.
        while (Documents::settlePending(sc(), db()) > 0 && t.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return count(sc(), "SELECT count(*) FROM pending_saves") == 0;
    };
    const struct {
        const DocKind* kind;
        SaveStep step;
        bool whole;         // the document stays and the stock has moved; else neither
        bool settledBySave; // the next save settles it, not the next start
    } cases[] = {
        {&DocKind::assembly(), SaveStep::BeforeLocalCommit, false, false},
        {&DocKind::assembly(), SaveStep::BetweenCommits, false, false},
        {&DocKind::assembly(), SaveStep::AfterCommits, true, false},
        {&DocKind::dismantling(), SaveStep::BeforeLocalCommit, false, true},
        {&DocKind::dismantling(), SaveStep::BetweenCommits, false, true},
        {&DocKind::dismantling(), SaveStep::AfterCommits, true, true},
    };
    // Each case saves under the kind's prefix and a running count, so no two cases share a number.
    int n = 0;
    for (const auto& c : cases) {
        const QString number = c.kind->prefix + QString::number(++n);
        SCOPED_TRACE(s(number));
        const QStringList before = stockTable();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Passes what SaveAndDie reads: step and kind as integers, the local file path and this
        // fixture's server login.
        env.insert("ZELMAR_CRASH_STEP", QString::number(int(c.step)));
        env.insert("ZELMAR_CRASH_KIND", QString::number(int(c.kind->id)));
        env.insert("ZELMAR_CRASH_SC", file("sc_model.mdb"));
        env.insert("ZELMAR_CRASH_SERVER", server());
        env.insert("ZELMAR_CRASH_LOGIN", userFragment());
        env.insert("ZELMAR_CRASH_DB", database());
        env.insert("ZELMAR_CRASH_NUMBER", number);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs this same test binary with only SaveAndDie selected.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ZelmarCrashChild.SaveAndDie"});
        ASSERT_TRUE(child.waitForFinished(60000));
        // A crash exit means SIGKILL came at the chosen step; if the child finished instead, its
        // output is shown.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

        if (c.settledBySave) {
            // The next save of the other kind settles first; it is refused before it moves anything.
            QElapsedTimer t;
            t.start();
            // Waits up to 10 s until no other session is connected to this database, that is,
            // until the server has dropped the killed child's connection.
            while (count(db(), "SELECT count(*) FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()",
                         {database()}) > 0 &&
                   t.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A draft of 1000 M1 is refused for shortage, yet the pending record is gone
            // afterwards, so the save settles pending records before its own checks.
            DocDraft refused = productionDraft(sc(), db(), DocKind::assembly(), "Z-none");
            refused.zzsl = "1000";
            EXPECT_FALSE(docs().save(refused).saved);
            EXPECT_EQ(count(sc(), "SELECT count(*) FROM pending_saves"), 0);
        } else {
            EXPECT_TRUE(settled());
        }
        // Header, both part lines and a changed stock table must all match whole: the save is
        // there entirely or not at all.
        const bool documented =
            count(sc(), QStringLiteral("SELECT count(*) FROM %1 WHERE zzbh = ?").arg(c.kind->header), {number}) == 1;
        const bool lines =
            count(sc(), QStringLiteral("SELECT count(*) FROM %1 WHERE zzbh = ?").arg(c.kind->lines), {number}) == 2;
        const bool moved = stockTable() != before;
        EXPECT_EQ(documented, c.whole);
        EXPECT_EQ(lines, c.whole);
        EXPECT_EQ(moved, c.whole) << s(before.join(' ')) << " -> " << s(stockTable().join(' '));
    }
    // Only the two AfterCommits cases went through: the assembly took M1 to 4 and P1 to 9, the
    // dismantling brought them back to 3 and 10.
    EXPECT_DOUBLE_EQ(stockOf("仓库B", "M1").sl, 3) << "one assembly and one dismantling went through";
    EXPECT_DOUBLE_EQ(stockOf("仓库A", "P1").sl, 10);
}

// Two programs on one machine share sc_model.mdb and save at the same moment, on one set or on two: each save lands
// under a number of its own; a proposed number taken meanwhile gives way to the next free one.
TEST_F(Production, TwoProgramsSavingAtOnceEachGetTheirOwnNumbers) {
    // 100 of each part keeps all fifteen setA assemblies clear of shortage; je keeps pjdj at 2.5
    // and 1.25.
    sql::exec(db(), "UPDATE 库存信息表 SET sl = 100, je = 250 WHERE bm = 'P1'");
    sql::exec(db(), "UPDATE 库存信息表 SET sl = 100, je = 125 WHERE bm = 'P2'");
    // A second database with the account-set schema and its own stock rows serves as setB in the
    // second case.
    testsupport::PgDatabase other(*m_pg, testsupport::uniqueDatabaseName("zel"));
    datagen::createSchema(other.db(), schema::Database::AccountSet);
    for (const auto& [bm, je] : {std::pair{"P1", 250}, std::pair{"P2", 125}})
        sql::insertRow(other.db(), "库存信息表", {{"ckmc", "仓库A"}, {"bm", bm}, {"sl", 100}, {"je", je}});
    const struct {
        const char* name;
        QString secondSet, secondDatabase;
    } cases[] = {{"one set", "setA", database()}, {"two sets", "setB", other.name()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The go file is named per case, so the second case's children cannot see the first case's
        // signal.
        const QString go = file(QStringLiteral("go-%1").arg(c.secondSet));
        QProcess children[2];
        for (int i = 0; i < 2; ++i) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("ZELMAR_NUMBER_GO", go);
            env.insert("ZELMAR_NUMBER_SC", file("sc_model.mdb"));
            env.insert("ZELMAR_NUMBER_SERVER", server());
            env.insert("ZELMAR_NUMBER_LOGIN", userFragment());
            env.insert("ZELMAR_NUMBER_DB", i == 0 ? database() : c.secondDatabase);
            env.insert("ZELMAR_NUMBER_SET", i == 0 ? QString("setA") : c.secondSet);
            // Each child signals through its own ready file, the go path plus .ready0 or .ready1.
            env.insert("ZELMAR_NUMBER_READY", QStringLiteral("%1.ready%2").arg(go).arg(i));
            children[i].setProcessEnvironment(env);
            children[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            children[i].start(QCoreApplication::applicationFilePath(),
                              {"--gtest_filter=ZelmarNumberChild.SaveSeveral"});
            ASSERT_TRUE(children[i].waitForStarted());
        }
        // Both connected and their first numbers proposed before either saves (a hang guard, generous).
        for (int waited = 0; !(QFile::exists(go + ".ready0") && QFile::exists(go + ".ready1")) && waited < 120000;
             waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Creating the go file releases both children together.
        QFile(go).open(QIODevice::WriteOnly);
        QStringList lines;
        for (QProcess& child : children) {
            ASSERT_TRUE(child.waitForFinished(120000));
            EXPECT_EQ(child.exitCode(), 0);
            lines << QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        }
        // All ten saves must succeed although both children's first save started from a proposed
        // number.
        const QStringList saved = lines.filter(QRegularExpression("^saved "));
        EXPECT_EQ(saved.size(), 10) << s(lines.filter(QRegularExpression("^(saved|refused) ")).join(" | "));
        QStringList numbers;
        for (const QList<QVariant>& r : sql::rowValues(sc(), "SELECT zzbh FROM sczzd"))
            numbers << r.at(0).toString();
        // No number is stored twice.
        EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
        for (const QString& line : saved)
            EXPECT_TRUE(numbers.contains(line.mid(6))) << "the number the program was told is the stored one";
        EXPECT_EQ(count(sc(), "SELECT count(*) FROM pending_saves"), 0);
    }
    // Ten documents per case.
    EXPECT_EQ(docRows(), 20);
    // Case one saves ten on setA and case two five more, one P1 each: 100 − 15 = 85; the other
    // database lost 5.
    EXPECT_DOUBLE_EQ(stockOf("仓库A", "P1").sl, 85) << "fifteen assemblies on setA";
    EXPECT_DOUBLE_EQ(sql::scalar(other.db(), "SELECT sl FROM 库存信息表 WHERE bm = 'P1'").toDouble(), 95);
}

TEST_F(Production, AProposedNumberTakenMeanwhileGivesWayATypedOneIsRefused) {
    // Fixes the clock so today's numbers are predictable.
    dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    // P2 10 at je 12.5 keeps pjdj 1.25 and leaves room for more than two assemblies.
    sql::exec(db(), "UPDATE 库存信息表 SET sl = 10, je = 12.5 WHERE bm = 'P2'");
    Documents d = docs();
    DocDraft first = assembly(d.nextNumber(dates::Clock::today()), "1");
    first.proposed = first.zzbh;
    // A copy carrying the same proposed number, as a second program would hold it.
    const DocDraft second = first; // another program proposed the same number
    ASSERT_TRUE(d.save(first).saved);
    const SaveOutcome out = d.save(second);
    // Reset before any ASSERT can return from the test, so the fixed clock does not outlast it.
    dates::Clock::reset();
    ASSERT_TRUE(out.saved);
    // The proposed number was taken by the first save, so the second moves to the next free serial
    // and says so before its success message.
    EXPECT_EQ(out.number, "ZZD-2026-12-13-00002");
    ASSERT_EQ(out.messages.size(), 2);
    EXPECT_EQ(
        out.messages.at(0).text,
        "请注意：单据编号【ZZD-2026-12-13-00001】已被其它用户使用，本组装单改用单据编号【ZZD-2026-12-13-00002】！");
    EXPECT_EQ(out.messages.at(1).text, "组装单据编号【ZZD-2026-12-13-00002】组装单已经组装成功！");
    DocDraft typed = assembly("ZZD-2026-12-13-00001", "1");
    // zzbh differs from proposed, so the number counts as typed: a typed number already in use is
    // refused, not replaced.
    typed.proposed = "ZZD-2026-12-13-00003";
    EXPECT_EQ(d.save(typed).messages.last().text,
              "请注意：组装单据编号【ZZD-2026-12-13-00001】已存在，请更改单据编号！");
    EXPECT_EQ(docRows(), 2);
    // Two assemblies took 1 P1 each: 10 − 2 = 8.
    EXPECT_DOUBLE_EQ(stockOf("仓库A", "P1").sl, 8);
}

// Pending records whose server transaction ended every way there is, and records the server cannot answer for:
// a save is never blocked, nothing is settled against a transaction that is not the record's, and the clerk is told
// once of each record of this set that cannot be confirmed.
TEST_F(Production, PendingRecordsSettleByWhatTheServerCanAnswer) {
    // Made as the program makes it, so that the records below fit it whatever it held before.
    ScModelSchema::preparePendingTable(sc());
    // The server's cluster identifier and this database's oid, written into records as the
    // identity they were saved against.
    const QList<QVariant> here =
        sql::rowValues(db(), "SELECT (SELECT system_identifier FROM pg_control_system())::text, "
                             "(SELECT oid FROM pg_database WHERE datname = current_database())::bigint")
            .at(0);
    // txid_status returns NULL for a transaction the server no longer has a status for; P-UNKNOWN
    // relies on 3 being such an id here.
    ASSERT_TRUE(sql::scalar(db(), "SELECT txid_status(3)").isNull()) << "the server still remembers transaction 3";
    const QString name = "pending-other";
    QSqlDatabase other = server::openDatabase(name, server(), userFragment(), database());
    // Opens a transaction on the second connection, reads its id, then ends it as asked; a null
    // end would leave it open.
    const auto txidEndedBy = [&](const char* end) {
        sql::exec(other, "BEGIN");
        const qint64 txid = sql::scalar(other, "SELECT txid_current()").toLongLong();
        if (end)
            sql::exec(other, end);
        return txid;
    };
    const qint64 committed = txidEndedBy("COMMIT"), aborted = txidEndedBy("ROLLBACK");
    // A million past the current id: a transaction that has not happened yet.
    const qint64 future = sql::scalar(db(), "SELECT txid_current()").toLongLong() + 1000000;
    const QString port = QString::number(m_pg->port);
    // The key this fixture's own connection would spell; cases with an empty key use it.
    const QString spelled = db().hostName() + ":" + port + "/" + database();
    const struct {
        const char* zzbh;
        qint64 txid;
        QVariant cluster; // NULL: a record written before the set's identity was kept
        QString key;      // host:port/db as the saving program spelled it; empty: as this connection does
        const char* set;
        bool recordStays, documentStays, told;
    } cases[] = {
        {"P-COMMITTED", committed, here.at(0), "", "setA", false, true, false},
        {"P-ABORTED", aborted, here.at(0), "", "setA", false, false, false},
        {"P-FUTURE", future, here.at(0), "", "setA", true, true, true},
        {"P-UNKNOWN", 3, here.at(0), "", "setA", true, true, true},
        // Another spelling of this server: the identity settles it; an older record's loopback spelling is adopted.
        {"P-SPELLED", committed, here.at(0), "127.0.0.1:" + port + "/" + database(), "setA", false, true, false},
        {"P-OLD-LOCAL", aborted, QVariant(), "localhost:" + port + "/" + database(), "setA", false, false, false},
        // Another cluster, whose id means nothing here (this cluster aborted its own): kept; told for this set only.
        {"P-CLUSTER", aborted, QString("1"), "", "setA", true, true, true},
        {"P-CLUSTER-B", aborted, QString("1"), "", "setB", true, true, false},
        {"P-OLD-ELSEWHERE", aborted, QVariant(), "elsewhere:" + port + "/" + database(), "setA", true, true, true},
    };
    // Each case gets a header row and a pending record; dboid is written only alongside a cluster
    // id.
    for (const auto& c : cases) {
        sql::exec(sc(), "INSERT INTO sczzd (zzbh, ztmc) VALUES (?, ?)", {c.zzbh, c.set});
        sql::exec(sc(), "INSERT INTO pending_saves (kind, zzbh, server, txid, cluster, dboid) VALUES (0,?,?,?,?,?)",
                  {c.zzbh, c.key.isEmpty() ? spelled : c.key, c.txid, c.cluster,
                   c.cluster.isNull() ? QVariant() : here.at(1)});
    }
    // The newest transaction, still running, and none of this test commits after it began: the server's snapshot
    // then ends at its very id (xmax), yet it is no transaction to come.
    sql::exec(other, "BEGIN");
    const qint64 running = sql::scalar(other, "SELECT txid_current()").toLongLong();
    // P-RUNNING is recorded after the cases and has the newest transaction id; this save must
    // leave its record in place and say nothing of it.
    sql::exec(sc(), "INSERT INTO sczzd (zzbh, ztmc) VALUES ('P-RUNNING', 'setA')");
    sql::exec(
        sc(),
        "INSERT INTO pending_saves (kind, zzbh, server, txid, cluster, dboid) VALUES (0, 'P-RUNNING', ?, ?, ?, ?)",
        {spelled, running, here.at(0), here.at(1)});

    // The save settles pending records first, and none of them may stop it.
    const SaveOutcome out = docs().save(assembly("Z1", "1"));
    ASSERT_TRUE(out.saved) << s(out.messages.last().text);
    QStringList told;
    for (const Message& m : out.messages)
        told << m.text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zzbh);
        // A record goes once its transaction's outcome is known: the header stays if it committed
        // and is removed if it aborted; records that cannot be answered stay with their header.
        EXPECT_EQ(count(sc(), "SELECT count(*) FROM pending_saves WHERE zzbh = ?", {c.zzbh}), c.recordStays ? 1 : 0);
        EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE zzbh = ?", {c.zzbh}), c.documentStays ? 1 : 0);
        EXPECT_EQ(told.contains(QStringLiteral("请注意：先前保存的组装单【%1】无法在当前服务器上确认其库存变动，"
                                               "请核对该单据与库存！")
                                    .arg(c.zzbh)),
                  c.told);
    }
    // The four told are P-FUTURE, P-UNKNOWN, P-CLUSTER and P-OLD-ELSEWHERE, all of setA;
    // P-CLUSTER-B belongs to setB.
    EXPECT_EQ(told.size(), 5) << "four records, then the save's own message: " << s(told.join(" | "));
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM pending_saves WHERE zzbh = 'P-RUNNING'"), 1);
    EXPECT_FALSE(told.join(" | ").contains("P-RUNNING")) << "a save still running is not unconfirmable";
    // The future transaction is also written to the error log.
    QFile log(dberror::logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains("pending save P-FUTURE (server transaction")) << s(logged);
    EXPECT_TRUE(logged.contains("in the future"));

    // Told once: the next save says nothing of them; the running one settles once its transaction commits.
    const SaveOutcome again = docs().save(assembly("Z2", "1"));
    ASSERT_TRUE(again.saved);
    EXPECT_EQ(again.messages.size(), 1);
    sql::exec(other, "COMMIT");
    // Once committed, settling removes P-RUNNING's record and keeps its header.
    EXPECT_EQ(Documents::settlePending(sc(), db()), 0);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM pending_saves WHERE zzbh = 'P-RUNNING'"), 0);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE zzbh = 'P-RUNNING'"), 1);
    other.close();
    // The handle is dropped before removeDatabase so the name is no longer in use.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

TEST_F(Production, ModelsAddModifyDeleteAcrossSets) {
    // The model of the fixture created its product.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM 货品信息表 WHERE bm = 'M1'"), 1);
    const auto stored = models().load("M1");
    ASSERT_TRUE(stored);
    // pjzs and pjje are totals over the lines: 1 + 2 = 3 parts, 2.50 + 2.50 = 5.00.
    EXPECT_EQ(stored->pjzs, "3");
    EXPECT_EQ(stored->pjje, "5.00");
    // Adding also fills the py column of the local model table.
    EXPECT_EQ(sql::scalar(sc(), "SELECT py FROM sc_model WHERE zzbm = 'M1'").toString(), "ZJ");

    // A code is unique over every set, and so are short name and category.
    Model again = model("m1", "别的", {line("螺丝", "P1", "1", "2")});
    // m1 in setB clashes with M1 of setA, so codes are compared without case and over every set.
    EXPECT_EQ(models("setB").add(again).text,
              "组装货品编码相同的货品记录已经存在，或者货品类别和货品简名相同的货品记录已经存在！");
    Model sameName = model("M2", "组件", {line("螺丝", "P1", "1", "2")});
    EXPECT_EQ(models("setB").add(sameName).text,
              "组装货品编码相同的货品记录已经存在，或者货品类别和货品简名相同的货品记录已经存在！");
    // A code already in the server's goods table is refused with a message naming that table.
    Model goodsExists = model("P1", "螺丝组", {line("螺丝", "P1", "1", "2")});
    EXPECT_EQ(models().add(goodsExists).text,
              "组装货品编码相同的货品记录在货品信息表中已经存在，或者货品类别和货品简名相同的货品记录已经存在！");

    // Bad boxes refuse with their texts and write nothing.
    Model badLimit = model("M3", "新组件", {line("螺丝", "P1", "1", "2")});
    // jjsx must parse as a number.
    badLimit.jjsx = "1x";
    EXPECT_EQ(models().add(badLimit).text, "警戒上限或警戒下限为非法数字！");
    Model badLine = model("M3", "新组件", {line("螺丝", "P1", "1", "2")});
    badLine.lines[0].sl = "0";
    // Line errors name the row counted from 1.
    EXPECT_EQ(models().add(badLine).text, "第【1】行有错误。数量不可以小于等于0,金额、单价不可以小于0！");
    // Still only M1 locally, and no goods row for M3 on the server.
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sc_model"), 1);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM 货品信息表 WHERE bm = 'M3'"), 0);

    // Modify rewrites the lines and the goods row; empty price boxes write NULL.
    Model changed = *stored;
    changed.qm = "组件全称";
    // An empty dj writes NULL to the goods row, not 0 or an empty string.
    changed.dj = "";
    changed.lines = {line("螺丝", "P1", "4", "2.5")};
    EXPECT_EQ(models().modify(changed).text, "货品资料修改成功！");
    EXPECT_EQ(models().load("M1")->lines.size(), 1);
    // One line of 4 × 2.5 = 10.00.
    EXPECT_EQ(models().load("M1")->pjje, "10.00");
    EXPECT_EQ(sql::scalar(db(), "SELECT qm FROM 货品信息表 WHERE bm = 'M1'").toString(), "组件全称");
    EXPECT_TRUE(sql::scalar(db(), "SELECT dj FROM 货品信息表 WHERE bm = 'M1'").isNull());

    // A failing modify changes nothing.
    sql::exec(sc(), "CREATE TRIGGER stop BEFORE INSERT ON sc_pl BEGIN SELECT RAISE(ABORT, 'full'); END");
    Model failing = *models().load("M1");
    failing.qm = "不应保存";
    failing.lines = {line("垫片", "P2", "9", "1")};
    // The trigger aborts the line insert; modify throws sql::Error, and both the local lines and
    // the server's qm stay as they were.
    EXPECT_THROW(models().modify(failing), sql::Error);
    EXPECT_EQ(models().load("M1")->lines.at(0).bm, "P1");
    EXPECT_EQ(sql::scalar(db(), "SELECT qm FROM 货品信息表 WHERE bm = 'M1'").toString(), "组件全称");
    sql::exec(sc(), "DROP TRIGGER stop");

    // Removing deletes the model and its lines but leaves the product's goods row on the server.
    models().remove("M1");
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sc_model"), 0);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sc_pl"), 0);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM 货品信息表 WHERE bm = 'M1'"), 1) << "the product stays";
}

// A clerk's own login, given the set's tables as the README tells an administrator: it saves an assembly, a
// dismantling and a bill of materials, whether the owner's program added the change counts before it or the clerk's
// program was the first to open the set (and could not add them); where the counts are, the clerk's writes move them.
class ClerkProduction : public Production, public ::testing::WithParamInterface<bool> {};

TEST_P(ClerkProduction, AClerksLoginSavesWhoeverAddedTheCounts) {
    const bool ownerFirst = GetParam();
    // PgClerk sets up a separate login on the fixture's server; mine is that login's own
    // connection.
    testsupport::PgClerk clerk(*m_pg, db());
    const QSqlDatabase mine = clerk.connect("clerk-zelmar");
    // Each program opens the set for writing as its login does: whatever cannot be added is left for later.
    for (const QSqlDatabase& opening : ownerFirst ? QList<QSqlDatabase>{db(), mine} : QList<QSqlDatabase>{mine}) {
        try {
            setupgrade::addLaterColumns(opening);
        } catch (const sql::Error& e) {
            ADD_FAILURE() << s(e.text());
        }
    }
    // Change counting is present exactly when the owner opened the set first.
    ASSERT_EQ(sql::Driver::of(mine).countsChanges(mine), ownerFirst);
    // tablesMark reads a mark of the stock table that the clerk's writes must change; without
    // counts there is nothing to compare.
    const auto stockMark = [&] {
        return ownerFirst ? sql::Driver::of(mine).tablesMark(mine, {"库存信息表"}) : QString();
    };
    const QString before = stockMark();

    Documents assemblies(DocKind::assembly(), sc(), mine, "setA", "张三");
    DocDraft made = assembly("ZZD-1", "1");
    made.zzje = Documents::amount(made.zzsl, made.zzdj);
    made.syje = assemblies.lossGain(made.zzsl, made.zzje, made.pjje);
    const SaveOutcome assembled = assemblies.save(made);
    EXPECT_TRUE(assembled.saved) << s(assembled.messages.last().text);
    // The fixture holds no M1 in 仓库B, so one assembly leaves 1.
    EXPECT_DOUBLE_EQ(stockOf("仓库B", "M1").sl, 1);
    if (ownerFirst) {
        EXPECT_NE(stockMark(), before);
    }

    DocDraft back = assembly("CXD-1", "1");
    back.chck = "仓库B";
    back.shck = "仓库A";
    const SaveOutcome dismantled = Documents(DocKind::dismantling(), sc(), mine, "setA", "张三").save(back);
    EXPECT_TRUE(dismantled.saved) << s(dismantled.messages.last().text);
    // The dismantling takes it back to 0.
    EXPECT_DOUBLE_EQ(stockOf("仓库B", "M1").sl, 0);

    Models clerksModels(sc(), mine, "setA");
    EXPECT_EQ(clerksModels.add(model("M2", "新组件", {line("螺丝", "P1", "2", "2.5")})).text, "货品资料添加成功！");
    Model changed = *clerksModels.load("M2");
    changed.qm = "新组件全称";
    EXPECT_EQ(clerksModels.modify(changed).text, "货品资料修改成功！");
    // The clerk's modify reached the goods row on the server.
    EXPECT_EQ(sql::scalar(db(), "SELECT qm FROM 货品信息表 WHERE bm = 'M2'").toString(), "新组件全称");
    clerksModels.remove("M2");
    EXPECT_FALSE(clerksModels.load("M2").has_value());
}

// Names the two runs OwnerFirst and ClerkFirst after the parameter.
INSTANTIATE_TEST_SUITE_P(Openers, ClerkProduction, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OwnerFirst" : "ClerkFirst"; });

TEST_F(Production, GoodsChooserFiltersByLevelAndSorts) {
    // Builds a category tree: 电子 above 板卡 above 主板, with 外设 beside 电子.
    CategoryService cats(db(), CategoryTexts::korvex());
    cats.add("电子", "");
    cats.add("板卡", "电子");
    cats.add("主板", "板卡");
    cats.add("外设", "");
    sql::exec(db(), "UPDATE 货品信息表 SET sslb = '主板' WHERE bm = 'P1'");
    sql::exec(db(), "UPDATE 货品信息表 SET sslb = '板卡' WHERE bm = 'P2'");
    // A1 gets py "SB" for the Pinyin lookup below.
    sql::insertRow(db(), "货品信息表", {{"bm", "A1"}, {"jm", "鼠标"}, {"sslb", "外设"}, {"py", "SB"}});
    GoodsChooser g(db());
    const auto codes = [](const QList<GoodsRow>& rows) {
        QStringList out;
        for (const GoodsRow& r : rows)
            out << r.bm;
        return out;
    };
    // A category takes in its descendants: 电子 gives P1 (in 主板) and P2 (in 板卡), ascending by bm.
    EXPECT_EQ(codes(g.byCategory("电子", "bm", false)), (QStringList{"P1", "P2"}));
    // true sorts descending.
    EXPECT_EQ(codes(g.byCategory("板卡", "bm", true)), (QStringList{"P2", "P1"}));
    EXPECT_EQ(codes(g.byCategory("主板", "jm", false)), QStringList{"P1"});
    // 商品类别 lists all four goods rows: P1, P2, A1 and M1.
    EXPECT_EQ(codes(g.byCategory("商品类别", "bm", false)).size(), 4);
    EXPECT_EQ(codes(g.sorted("板卡", "bm", false)), QStringList{"P2"}) << "sorting keeps only the category itself";
    EXPECT_EQ(codes(g.sorted("", "bm", true)).first(), "P2") << "no category: every goods item in that order";
    // An unknown sort name still lists all four rows without an error.
    EXPECT_EQ(codes(g.sorted("", "no_such; DROP", false)).size(), 4);
    // Lookups ignore case: "sb" finds py SB, and "p" finds P1 and P2 but not M1 or A1.
    EXPECT_EQ(codes(g.lookup(GoodsChooser::Lookup::Pinyin, "sb")), QStringList{"A1"});
    EXPECT_EQ(codes(g.lookup(GoodsChooser::Lookup::Code, "p")), (QStringList{"P1", "P2"}));
    // "%" finds nothing, so it is not taken as a pattern matching every name.
    EXPECT_TRUE(g.lookup(GoodsChooser::Lookup::Name, "%").isEmpty());
    QString total;
    // stockRows lists the stock rows for a code and writes their total sl into total: P1 has one
    // row of 10, while an unknown code leaves total empty.
    const auto rows = docs().stockRows("P1", 149, &total);
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(total, "10");
    docs().stockRows("NONE", 149, &total);
    EXPECT_EQ(total, "");
}

} // namespace
