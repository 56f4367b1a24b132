#include "documents/documentsave.h"
#include "engineset.h"
#include "stocktakewindowfixture.h"
#include "tests/support/quickclerk.h"

#include "documents/stocktake.h"
#include "documents/stocktakemodel.h"
#include "documents/stocktakewindow.h"
#include "masterdata/goodslistservice.h"
#include "masterdata/warehouseservice.h"
#include "shell/accountsets.h"
#include "tests/support/gridkeys.h"
#include "tests/support/korvexfixture.h"
#include "tests/support/otherprogram.h"

#include "platform/launcher.h"

#include "common/dates.h"
#include "common/exactsum.h"
#include "common/listmodel.h"
#include "common/number.h"
#include "common/paths.h"
#include "common/schema.h"
#include "common/settings.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "scripts/datagen/datagen.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <memory>
#include <tuple>

using namespace documents;

namespace {

QVariant null() {
    return QVariant(QMetaType::fromType<double>());
}

// The stocktake's SQL on both engines.
class StocktakeService : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) {
            m_file = std::make_unique<testsupport::TempAccountSet>();
            m_db = m_file->db();
            return;
        }
        QString why;
        auto server = testsupport::PgServer::get(&why);
        if (!server)
            GTEST_SKIP() << why.toStdString();
        m_pg = std::make_unique<testsupport::PgDatabase>(*server, testsupport::uniqueDatabaseName("stocktake"));
        m_db = m_pg->db();
        datagen::createSchema(m_db, schema::Database::AccountSet);
    }
    // Updates of the stock rows of `code` fail from now on.
    void failUpdatesOf(const QString& code) {
        if (!GetParam()) {
            sql::exec(db(), QStringLiteral("CREATE TRIGGER fail_post BEFORE UPDATE ON 库存信息表 WHEN NEW.bm='%1' "
                                           "BEGIN SELECT RAISE(ABORT, 'locked'); END")
                                .arg(code));
            return;
        }
        sql::exec(db(), QStringLiteral("CREATE FUNCTION fail_post() RETURNS trigger AS $$ BEGIN IF NEW.bm='%1' THEN "
                                       "RAISE EXCEPTION 'locked'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                            .arg(code));
        sql::exec(db(),
                  "CREATE TRIGGER fail_post BEFORE UPDATE ON 库存信息表 FOR EACH ROW EXECUTE FUNCTION fail_post()");
    }
    QSqlDatabase db() const { return m_db; }
    void stock(const QString& warehouse, const QString& code, const QVariant& sl, const QVariant& pjdj,
               const QVariantMap& more = {}) {
        QVariantMap row{{"ckmc", warehouse},
                        {"bm", code},
                        {"jm", "货" + code},
                        {"dw", "个"},
                        {"sl", sl},
                        {"pjdj", pjdj},
                        {"je", sl.toDouble() * pjdj.toDouble()}};
        row.insert(more);
        sql::insertRow(db(), "库存信息表", row);
        stockMasters(db(), warehouse, code);
    }
    QSqlRecord stockRow(const QString& warehouse, const QString& code) const {
        return sql::rows(db(), "SELECT * FROM 库存信息表 WHERE ckmc=? AND bm=?", {warehouse, code}).value(0);
    }
    // What the window shows on listing the stock: whether a count is in progress, the status bar.
    bool inProgress() const { return Stocktake::listing(db(), {}, "0.00").inProgress; }
    QString status(const StocktakeCriteria& criteria) const {
        return Stocktake::listing(db(), criteria, "0.00").status;
    }
    // The grid after 新盘点.
    void start(StocktakeModel& model, const StocktakeCriteria& criteria = {}) const {
        model.setListing(Stocktake::listing(db(), criteria, "0.00"));
        model.startCount("0.00", "2026-03-10");
    }
    // The stock table as a set made before counts kept their book has it.
    void madeBeforeTheKeptBook() {
        schema::Table old = *schema::findTable(schema::Database::AccountSet, "库存信息表");
        old.columns.removeIf([](const schema::Column& c) { return c.name.startsWith("zm"); });
        sql::exec(db(), "DROP TABLE 库存信息表");
        for (const QString& statement :
             schema::tableDdl(old, GetParam() ? schema::Engine::Postgres : schema::Engine::Sqlite, 99))
            sql::exec(db(), statement);
    }
    static void count(StocktakeRow& r, const QString& quantity, const QString& price) {
        r[pd::Quantity] = quantity;
        r[pd::Price] = price;
        ASSERT_TRUE(Stocktake::recompute(r, "0.00"));
    }
    // Row `i` of the grid counted as typed.
    static void count(StocktakeModel& model, int i, const QString& quantity, const QString& price) {
        StocktakeRow r = model.rows().at(i);
        count(r, quantity, price);
        model.setCells(i, r, {pd::Quantity, pd::Price, pd::Amount, pd::DiffQuantity, pd::DiffAmount});
    }
    std::unique_ptr<testsupport::TempAccountSet> m_file;
    std::unique_ptr<testsupport::PgDatabase> m_pg;
    QSqlDatabase m_db;
};

TEST_P(StocktakeService, InProgressWhenWorkingFiguresDifferFromTheBook) {
    const struct {
        const char* name;
        QVariant sl, pjdj, sjsl, sjdj;
        bool inProgress;
    } cases[] = {
        {"counted as booked", 10, 3, 10, 3, false},
        {"never counted, empty book", null(), null(), null(), null(), false},
        {"empty reads as 0", 0, 0, null(), null(), false},
        {"posted since the last count", 12, 3, 10, 3, true},
        {"price changed since", 10, 3.5, 10, 3, true},
        {"created by a posting", 5, 2, null(), null(), true},
        {"created by a posting at price only", 0, 2, null(), null(), true},
    };
    for (const auto& c : cases) {
        sql::exec(db(), "DELETE FROM 库存信息表");
        stock("总仓库", "G1", 1, 1, {{"sjsl", 1}, {"sjdj", 1}});
        stock("总仓库", "G2", c.sl, c.pjdj, {{"sjsl", c.sjsl}, {"sjdj", c.sjdj}});
        EXPECT_EQ(inProgress(), c.inProgress) << c.name;
    }
    sql::exec(db(), "DELETE FROM 库存信息表");
    stock("总仓库", "G1", 12, 3, {{"sjsl", 12}, {"sjdj", 3}, {"zmsl", 10}, {"zmdj", 3}});
    EXPECT_TRUE(inProgress()) << "counted 12 against 10, posted up to 12 since";
}

TEST_P(StocktakeService, NumbersCountPerDay) {
    EXPECT_EQ(Stocktake::nextNumber(db(), QDate(2026, 3, 10)).number, "PDD-2026-03-10-00001");
    sql::insertRow(db(), "盘点信息表", {{"pdhm", "PDD-2026-03-10-00009"}, {"pdrq", "2026-03-10"}, {"bh", 9}});
    sql::insertRow(db(), "盘点信息表", {{"pdhm", "PDD-2026-03-09-00020"}, {"pdrq", "2026-03-09"}, {"bh", 20}});
    const DocumentNumber n = Stocktake::nextNumber(db(), QDate(2026, 3, 10));
    EXPECT_EQ(n.number, "PDD-2026-03-10-00010");
    EXPECT_EQ(n.serial, 10);
    EXPECT_EQ(Stocktake::nextNumber(db(), QDate(2026, 3, 11)).number, "PDD-2026-03-11-00001");
}

TEST_P(StocktakeService, ListingRecomputeAndStatus) {
    EXPECT_EQ(status({}), "0条记录,合计:帐面金额0元,实际金额0元,损溢金额0元。");
    EXPECT_TRUE(Stocktake::listing(db(), {}, "0.00").rows.isEmpty());
    stock("总仓库", "G1", 10, 3);
    stock("五金仓库", "G2", 4, 2.5, {{"sjsl", 5}, {"sjdj", 2.5}, {"sjje", 12.5}, {"pdrq", "2026-03-01"}});
    EXPECT_EQ(status({}), "2条记录,合计:帐面金额40元,实际金额12.5元,损溢金额0元");
    EXPECT_EQ(status({"", "五金仓库", true}), "1条记录,帐面合计总金额10元");
    EXPECT_EQ(status({"X", "", true}), "0条记录,合计:帐面金额0元,实际金额0元,损溢金额0元。");

    StocktakeRows rows = Stocktake::listing(db(), {}, "0.00").rows;
    ASSERT_EQ(rows.size(), 2);
    // Not counted (its counted quantity NULL): no counted amount and no differences, as the grid empties them.
    const StocktakeRow expected{"总仓库", "货G1", "G1", "", "", "个", "10", "3", "30.00", "", "", "", "", "", ""};
    EXPECT_EQ(rows[0], expected);
    EXPECT_EQ(rows[1][pd::Quantity], "5");
    EXPECT_EQ(rows[1][pd::Date], "2026-03-01");

    // Counted 12 against 10 at 3: 36.00, surplus 2 and 6.00.
    count(rows[0], "12", "3");
    EXPECT_EQ(rows[0][pd::Amount], "36.00");
    EXPECT_EQ(rows[0][pd::DiffQuantity], "2");
    EXPECT_EQ(rows[0][pd::DiffAmount], "6.00");
    StocktakeRow bad = rows[0];
    bad[pd::Price] = "1.2.3";
    EXPECT_FALSE(Stocktake::recompute(bad, "0.00"));
    const StocktakeTotals t = Stocktake::totals(rows, "0.00");
    EXPECT_EQ(Stocktake::totalsText(2, t), "2条记录,合计:帐面金额40.00元,实际金额48.50元,损溢金额6.00元");
}

// The line after the success message names a few of the goods that moved during the count, then how many.
TEST(StocktakeNotice, NamesAFewMovedGoodsThenHowMany) {
    const struct {
        QStringList goods;
        QString notice;
    } cases[] = {
        {{}, ""},
        {{"甲"}, "盘点期间库存有变动，已按盘点差额过帐：甲"},
        {{"甲", "乙", "丙"}, "盘点期间库存有变动，已按盘点差额过帐：甲、乙、丙"},
        {{"甲", "乙", "丙", "丁", "戊"}, "盘点期间库存有变动，已按盘点差额过帐：甲、乙、丙等5项"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Stocktake::movedNotice(c.goods), c.notice);
}

// Figures are held as numbers and written out in their form; what the user types is kept as typed.
TEST(StocktakeRowCells, FiguresReadAsShownAndTypedTextStays) {
    StocktakeRow r;
    r.setNumber(pd::BookQuantity, 0.1 + 0.2);
    r.setAmount(pd::BookAmount, 2.675, 2);
    EXPECT_EQ(r.text(pd::BookQuantity), "0.3");
    EXPECT_EQ(r.text(pd::BookAmount), "2.68");
    EXPECT_EQ(r.number(pd::BookAmount), 2.68); // an amount holds the value its text reads as
    r[pd::Quantity] = "012.50";
    r[pd::Price] = "2";
    EXPECT_EQ(r[pd::Quantity], "012.50");
    ASSERT_TRUE(Stocktake::recompute(r, "0.00"));
    EXPECT_EQ(r.text(pd::Amount), "25.00");
    EXPECT_EQ(r.text(pd::DiffQuantity), "12.2");
    EXPECT_EQ(r.text(pd::DiffAmount), "22.32");
    EXPECT_EQ(r[pd::Quantity], "012.50");
    r[pd::Quantity] = "";
    EXPECT_TRUE(r.isEmpty(pd::Quantity));
    EXPECT_FALSE(r.number(pd::Quantity));
    r[pd::Price] = "二";
    EXPECT_EQ(r[pd::Price], "二");
    EXPECT_FALSE(r.number(pd::Price));

    // A count started from the book reads as the book; the model sees only the rows whose working cells change.
    StocktakeModel model;
    StocktakeRow other = r;
    other.setText(pd::Code, "G2");
    model.setRows({r, other});
    model.changeAll([](StocktakeRow& row) {
        if (row.text(pd::Code) == "G2")
            Stocktake::startCount(row, "0.00", "2026-03-10");
    });
    EXPECT_EQ(model.changedRows(), QList<int>{1});
    EXPECT_EQ(model.cell(1, pd::Quantity), "0.3");
    EXPECT_EQ(model.cell(1, pd::Amount), "2.68");
    // The first row is not counted (its quantity emptied) and keeps its book, 2.68; the second is counted at 2.68.
    EXPECT_EQ(model.totals("0.00").counted, "5.36");
}

// The count's totals are exact sums rounded once to the amount format: counted less book is the surplus however
// large the amounts, and a row whose counted quantity is emptied is not counted and keeps its book (in the book and
// the counted total alike, nothing in the surplus). Another clerk's listing of the kept count shows that row and
// the totals as this grid does; the ended stocktake holds the rows counted and their totals.
TEST_P(StocktakeService, TheCountsTotalsAreExactAndAgreeInEveryWindow) {
    for (int i = 1; i <= 9; ++i)
        stock("总仓库", QString("G%1").arg(i), 1, 99999999999999.9);
    stock("总仓库", "S1", 10, 3);
    stock("总仓库", "S2", 4, 2.5);
    StocktakeModel model;
    start(model);
    const auto expectTotals = [](const StocktakeTotals& t, const QString& book, const QString& counted,
                                 const QString& difference) {
        EXPECT_EQ(t.book, book);
        EXPECT_EQ(t.counted, counted);
        EXPECT_EQ(t.difference, difference);
        // Counted less book is the surplus, to the cent (the books here are positive).
        num::ExactSum check;
        check.add(QVariant(t.counted));
        check.add(QVariant("-" + t.book));
        EXPECT_EQ(check.fixed(2), t.difference);
    };
    expectTotals(model.totals("0.00"), "900000000000039.10", "900000000000039.10", "0.00");

    count(model, 9, "12", "3");  // S1: 36.00 against 30.00
    count(model, 10, "", "2.5"); // S2 emptied: not counted
    EXPECT_EQ(model.cell(10, pd::Amount), "");
    EXPECT_EQ(model.cell(10, pd::DiffAmount), "");
    const StocktakeTotals mine = model.totals("0.00");
    expectTotals(mine, "900000000000039.10", "900000000000045.10", "6.00");
    const StocktakeTotals summed = Stocktake::totals(model.rows(), "0.00");
    EXPECT_EQ(std::tie(summed.book, summed.counted, summed.difference),
              std::tie(mine.book, mine.counted, mine.difference));

    // Kept, and listed by another clerk's window while the count is in progress.
    model.clearChanged(Stocktake::saveTemporary(db(), model.count(), "0.00"));
    StocktakeModel other;
    other.setListing(Stocktake::listing(db(), {}, "0.00"));
    other.zeroUnchanged("0.00");
    for (int column = 0; column < pd::Columns - 1; ++column)
        EXPECT_EQ(other.cell(10, column), model.cell(10, column)) << "column " << column;
    const StocktakeTotals theirs = other.totals("0.00");
    EXPECT_EQ(std::tie(theirs.book, theirs.counted, theirs.difference),
              std::tie(mine.book, mine.counted, mine.difference));

    const Stocktake::EndResult ended =
        Stocktake::endAndPost(db(), {"PDD-1", 1, "2026-03-10", "甲"}, model.count(), "0.00", true);
    expectTotals(ended.totals, "900000000000029.10", "900000000000035.10", "6.00");
}

TEST_P(StocktakeService, TemporarySaveWritesOnlyFilledCells) {
    stock("总仓库", "G1", 10, 3, {{"sjsl", 7}, {"sjdj", 3}, {"pdrq", "2026-03-01"}});
    stock("总仓库", "NOPE", 1, 1);
    StocktakeModel model;
    model.setListing(Stocktake::listing(db(), {}, "0.00"));
    StocktakeRow typed = model.rows().at(0);
    typed[pd::Quantity] = "9";
    typed[pd::Price] = "";
    typed[pd::Amount] = "";
    typed[pd::DiffQuantity] = "-1";
    typed[pd::DiffAmount] = "-3.00";
    typed[pd::Date] = "";
    model.setCells(0, typed, {pd::Quantity, pd::Price, pd::Amount, pd::DiffQuantity, pd::DiffAmount, pd::Date});
    Stocktake::saveTemporary(db(), model.count(), "0.00");
    model.clearChanged();
    const QSqlRecord r = stockRow("总仓库", "G1");
    EXPECT_EQ(r.value("sjsl").toDouble(), 9);
    EXPECT_EQ(r.value("sjdj").toDouble(), 3);
    EXPECT_TRUE(r.value("sjje").isNull());
    EXPECT_EQ(r.value("sysl").toDouble(), -1);
    EXPECT_EQ(r.value("syje").toDouble(), -3);
    EXPECT_EQ(r.value("pdrq").toString(), "2026-03-01");
    EXPECT_EQ(r.value("sl").toDouble(), 10);

    // A cell that is no number, or a counted row whose stock row is gone, writes nothing at all.
    sql::exec(db(), "DELETE FROM 库存信息表 WHERE bm='NOPE'");
    sql::exec(db(), "DELETE FROM 货品信息表 WHERE bm='NOPE'");
    model.setCell(0, pd::Quantity, "1");
    model.setCell(1, pd::Quantity, "9");
    EXPECT_THROW(
        try { Stocktake::saveTemporary(db(), model.count(), "0.00"); } catch (const StocktakeRefused& e) {
            EXPECT_EQ(e.text(), "货品【货NOPE】不存在，无法临时存盘！");
            throw;
        },
        StocktakeRefused);
    EXPECT_EQ(stockRow("总仓库", "G1").value("sjsl").toDouble(), 9);
    model.setCell(0, pd::Quantity, "1.2.3");
    EXPECT_THROW(Stocktake::saveTemporary(db(), model.count(), "0.00"), Failure);
    EXPECT_EQ(stockRow("总仓库", "G1").value("sjsl").toDouble(), 9);
}

// A count kept by 临时存盘 keeps the book it was counted against: listed again after the stock moved, the row shows
// that book, the count and their difference, and the end adds the difference onto the stock as it is then, whether
// it writes the listed rows in whole statements or row by row (a listed row gone before the end).
TEST_P(StocktakeService, AKeptCountKeepsTheBookItWasCountedAgainst) {
    for (const bool byRow : {false, true}) {
        SCOPED_TRACE(byRow ? "row by row" : "whole statements");
        sql::exec(db(), "DELETE FROM 库存信息表");
        sql::exec(db(), "DELETE FROM 盘点信息详表");
        sql::exec(db(), "DELETE FROM 盘点信息表");
        stock("总仓库", "G1", 10, 3);
        stock("总仓库", "G2", 4, 2.5);
        if (byRow)
            stock("总仓库", "G9", null(), null());
        StocktakeModel model;
        model.setListing(Stocktake::listing(db(), {}, "0.00"));
        model.startCount("0.00", "2026-03-10");
        StocktakeRow r = model.rows().at(0);
        count(r, "12", "3");
        model.setCells(0, r, {pd::Quantity, pd::Amount, pd::DiffQuantity, pd::DiffAmount});
        Stocktake::saveTemporary(db(), model.count(), "0.00");
        model.clearChanged();
        sql::exec(db(), "UPDATE 库存信息表 SET sl=15, je=45 WHERE bm='G1'"); // a goods-in of 5 at 3 posted since

        const StocktakeListing listed = Stocktake::listing(db(), {}, "0.00");
        EXPECT_TRUE(listed.inProgress);
        model.setListing(listed);
        const auto cells = [&](int row) {
            QStringList out;
            for (int c : {pd::BookQuantity, pd::BookPrice, pd::BookAmount, pd::Quantity, pd::Amount, pd::DiffQuantity,
                          pd::DiffAmount})
                out << model.cell(row, c);
            return out.join(' ');
        };
        EXPECT_EQ(cells(0), "10 3 30.00 12 36.00 2 6.00");
        EXPECT_EQ(cells(1), "4 2.5 10.00 4 10.00 0 0.00");
        EXPECT_TRUE(model.movedSinceCounted(0));
        EXPECT_FALSE(model.movedSinceCounted(1));

        const StocktakeHeader header{"PDD-2026-03-10-00001", 1, "2026-03-10", "甲"};
        if (byRow)
            sql::exec(db(), "DELETE FROM 库存信息表 WHERE bm='G9'");
        const Stocktake::EndResult ended = Stocktake::endAndPost(db(), header, model.count(), "0.00", true);
        EXPECT_TRUE(ended.posted) << ended.postError.toStdString();
        EXPECT_EQ(ended.moved, QStringList{"货G1"});
        EXPECT_EQ(stockRow("总仓库", "G1").value("sl").toDouble(), 17);
        EXPECT_DOUBLE_EQ(stockRow("总仓库", "G1").value("je").toDouble(), 51);
        EXPECT_EQ(stockRow("总仓库", "G2").value("sl").toDouble(), 4);
        const QList<QVariantList> line =
            sql::rowValues(db(), "SELECT sl, je, sjsl, sjje, sysl, syje FROM 盘点信息详表 WHERE bm='G1'");
        ASSERT_EQ(line.size(), 1);
        EXPECT_EQ(line[0], (QVariantList{10.0, 30.0, 12.0, 36.0, 2.0, 6.0}));
        EXPECT_FALSE(inProgress());
    }
}

// A count kept at 598, then another clerk goes on with the same count, counts 597 and ends it with posting: a keep of
// the first count is refused as its end is, naming the goods, and writes nothing, whether anything was typed since its
// last keep or not.
TEST_P(StocktakeService, AKeepAfterAnotherClerksEndIsRefusedAsTheEndIs) {
    stock("总仓库", "G1", 600, 3);
    stock("总仓库", "G2", 10, 2);
    StocktakeModel first;
    start(first);
    count(first, 0, "598", "3");
    first.clearChanged(Stocktake::saveTemporary(db(), first.count(), "0.00"));
    StocktakeModel second; // 继续盘点 in another clerk's window
    second.setListing(Stocktake::listing(db(), {}, "0.00"));
    count(second, 0, "597", "3");
    const Stocktake::EndResult ended =
        Stocktake::endAndPost(db(), {"PDD-2026-03-10-00001", 1, "2026-03-10", "乙"}, second.count(), "0.00", true);
    ASSERT_TRUE(ended.posted) << ended.postError.toStdString();
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "G2 typed since the last keep" : "nothing typed since the last keep");
        if (typed)
            count(first, 1, "11", "2");
        try {
            Stocktake::saveTemporary(db(), first.count(), "0.00");
            ADD_FAILURE() << "kept over another clerk's ended count";
        } catch (const StocktakeRefused& e) {
            EXPECT_TRUE(e.text().contains("在上一时刻已被其它用户盘点")) << e.text().toStdString();
            EXPECT_TRUE(e.text().endsWith("无法临时存盘！")) << e.text().toStdString();
        }
        EXPECT_EQ(stockRow("总仓库", "G1").value("sl").toDouble(), 597);
        EXPECT_EQ(stockRow("总仓库", "G1").value("sjsl").toDouble(), 597);
        EXPECT_EQ(stockRow("总仓库", "G2").value("sjsl").toDouble(), 10);
    }
    // The end says the same.
    EXPECT_THROW(
        Stocktake::endAndPost(db(), {"PDD-2026-03-10-00002", 2, "2026-03-10", "甲"}, first.count(), "0.00", true),
        StocktakeRefused);
}

// A set made before counts kept their book: its kept counts list against the book now, as before, and it gains the
// columns of the kept book when a program opens it for writing.
TEST_P(StocktakeService, ASetWithoutTheKeptBookGainsItWhenOpenedForWriting) {
    madeBeforeTheKeptBook();
    stock("总仓库", "G1", 15, 3, {{"sjsl", 12}, {"sjdj", 3}, {"sjje", 36}, {"sysl", 2}, {"syje", 6}});
    EXPECT_TRUE(inProgress());
    StocktakeModel model;
    model.setListing(Stocktake::listing(db(), {}, "0.00"));
    EXPECT_EQ(model.cell(0, pd::BookQuantity), "15");
    EXPECT_EQ(model.cell(0, pd::Quantity), "12");
    EXPECT_FALSE(model.movedSinceCounted(0));

    setupgrade::addLaterColumns(db());
    EXPECT_TRUE(db().record("库存信息表").contains("zmsl"));
    setupgrade::addLaterColumns(db()); // opened again: nothing left to add
    Stocktake::saveTemporary(db(), model.count(), "0.00");
    EXPECT_TRUE(stockRow("总仓库", "G1").value("zmsl").isNull());
    model.setListing(Stocktake::listing(db(), {}, "0.00"));
    EXPECT_EQ(model.cell(0, pd::BookQuantity), "15");
}

// A set made before counts kept their book, logged into while another program holds a transaction that read the stock
// table (a backup's dump, a long report): the login is written and goes on without the columns, and a later opening
// adds them.
TEST_P(StocktakeService, ALoginBesideAHeldStockTableGoesOnWithoutTheLaterColumns) {
    if (!GetParam())
        GTEST_SKIP() << "a file's reader holds the whole file: the login itself waits for it, as it should";
    testsupport::ProgramFolder folder;
    datagen::buildSystemDatabase(paths::systemDatabase());
    SqliteFile system = SqliteFile::open(paths::systemDatabase());
    madeBeforeTheKeptBook();
    stock("总仓库", "G1", 15, 3);
    QString whyNot;
    {
        testsupport::OtherConnection reader(*testsupport::PgServer::get(&whyNot), m_pg->name());
        sql::exec(reader.db(), "BEGIN");
        EXPECT_EQ(sql::scalar(reader.db(), "SELECT count(*) FROM 库存信息表").toInt(), 1);
        try {
            login::openForWriting(db(), system.db(), "甲", "/sets/a.mdb");
        } catch (const sql::Error& e) {
            ADD_FAILURE() << e.text().toStdString();
        }
        EXPECT_EQ(sql::scalar(db(), "SELECT yhmc FROM 系统信息表").toString(), "甲");
        EXPECT_FALSE(db().record("库存信息表").contains("zmsl"));
        sql::exec(reader.db(), "ROLLBACK");
    }
    login::openForWriting(db(), system.db(), "乙", "/sets/a.mdb");
    EXPECT_TRUE(db().record("库存信息表").contains("zmsl"));
}

// A set made before counts kept their book, opened for writing while another clerk's program lists the stock rows
// with a statement it prepared before: the count takes no lock on the stock table beyond its rows, so that clerk's
// stock read goes on while the count is being saved and ended, and that clerk's list runs again afterwards, the new
// columns in it.
TEST_P(StocktakeService, ACountChangesNoTableUnderAnotherClerksList) {
    testsupport::ProgramFolder folder;
    settings::setValue("server/lock_timeout_seconds", "2"); // a hang guard: the read never waits
    madeBeforeTheKeptBook();
    stock("总仓库", "G1", 15, 3);
    stock("总仓库", "G2", 4, 2.5);
    QString whyNot;
    const std::unique_ptr<testsupport::OtherConnection> otherClerk =
        m_file ? std::make_unique<testsupport::OtherConnection>(m_file->path())
               : std::make_unique<testsupport::OtherConnection>(*testsupport::PgServer::get(&whyNot), m_pg->name());
    const QSqlDatabase other = otherClerk->db();
    const QString list = "SELECT * FROM 库存信息表 ORDER BY seq";
    sql::ListModel shown;
    shown.open(other, list);
    const int columnsBefore = shown.columnCount();
    ASSERT_EQ(shown.fieldIndex("zmsl"), -1);

    setupgrade::addLaterColumns(db()); // this clerk's program opens the set for writing
    QStringList readMeanwhile;
    const auto otherReads = [&](int, int) {
        try {
            readMeanwhile << sql::scalar(other, "SELECT sl FROM 库存信息表 WHERE bm = 'G1'").toString();
        } catch (const sql::Error& e) {
            readMeanwhile << e.text();
        }
    };
    StocktakeModel model;
    start(model);
    count(model, 0, "12", "3");
    Stocktake::saveTemporary(db(), model.count(), "0.00", otherReads);
    model.clearChanged();
    const Stocktake::EndResult ended =
        Stocktake::endAndPost(db(), {"PDD-1", 1, "2026-03-10", "甲"}, model.count(), "0.00", true, otherReads);
    EXPECT_TRUE(ended.posted) << ended.postError.toStdString();
    ASSERT_FALSE(readMeanwhile.isEmpty());
    EXPECT_EQ(readMeanwhile.filter("15").size(), readMeanwhile.size()) << readMeanwhile.join(" | ").toStdString();

    try {
        shown.open(other, list);
        EXPECT_EQ(shown.columnCount(), columnsBefore + 3);
        EXPECT_EQ(shown.value(0, shown.fieldIndex("zmsl")).toDouble(), 12);
    } catch (const sql::Error& e) {
        ADD_FAILURE() << e.text().toStdString();
    }
}

TEST_P(StocktakeService, TemporarySaveAfterTheFirstWritesOnlyTheRowsChangedSince) {
    for (const char* code : {"G1", "G2", "G3"})
        stock("总仓库", code, 10, 3);
    StocktakeModel model;
    model.setListing(Stocktake::listing(db(), {}, "0.00"));
    EXPECT_TRUE(model.changedRows().isEmpty());
    // 新盘点 changes every row; one that already reads as counted stays unchanged.
    model.changeAll([](StocktakeRow& r) {
        if (r[pd::Code] != "G3")
            Stocktake::startCount(r, "0.00", "2026-03-10");
    });
    EXPECT_EQ(model.changedRows(), (QList<int>{0, 1}));
    Stocktake::saveTemporary(db(), model.count(), "0.00");
    model.clearChanged();
    EXPECT_EQ(stockRow("总仓库", "G2").value("sjsl").toDouble(), 10);
    EXPECT_TRUE(stockRow("总仓库", "G3").value("sjsl").isNull());

    // Someone else's working figure of G1 stays: only G2, typed since, is written.
    sql::exec(db(), "UPDATE 库存信息表 SET sjsl=5 WHERE bm='G1'");
    model.setCell(1, pd::Quantity, "12");
    model.setCell(1, pd::Quantity, "12"); // the same text again is no change
    EXPECT_EQ(model.changedRows(), QList<int>{1});
    Stocktake::saveTemporary(db(), model.count(), "0.00");
    EXPECT_EQ(stockRow("总仓库", "G1").value("sjsl").toDouble(), 5);
    EXPECT_EQ(stockRow("总仓库", "G2").value("sjsl").toDouble(), 12);
}

// Ended without posting, the stocktake is stored and its number taken; ended and posted, the stock takes the count.
TEST_P(StocktakeService, EndStoresHeaderAndLinesThenPostingSetsTheStock) {
    for (const bool post : {false, true}) {
        SCOPED_TRACE(post ? "posted" : "not posted");
        for (const char* table : {"库存信息表", "盘点信息详表", "盘点信息表"})
            sql::exec(db(), QStringLiteral("DELETE FROM ") + table);
        stock("总仓库", "G1", 10, 3);
        stock("总仓库", "G2", 4, 2.5);
        stock("五金仓库", "G1", 1, 0.333);
        StocktakeModel model;
        start(model);
        count(model, 0, "12", "3");
        count(model, 2, "0.5", "0.335");
        model.setCell(1, pd::Price, ""); // an empty cell is stored as NULL
        const StocktakeHeader header{"PDD-2026-03-10-00001", 1, "2026-03-10", "超级管理员"};
        const Stocktake::EndResult ended = Stocktake::endAndPost(db(), header, model.count(), "0.00", post);
        ASSERT_EQ(ended.status, Stocktake::EndStatus::Ended);
        EXPECT_EQ(ended.posted, post) << ended.postError.toStdString();

        const QSqlRecord h = sql::rows(db(), "SELECT * FROM 盘点信息表").value(0);
        const QSqlRecord sums = sql::rows(db(), "SELECT count(*), sum(je), sum(sjje), sum(syje) FROM 盘点信息详表 "
                                                "WHERE pdhm='PDD-2026-03-10-00001'")
                                    .value(0);
        EXPECT_EQ(sums.value(0).toInt(), 3);
        for (const auto& [header, line] : {std::pair{"je", 1}, std::pair{"sjje", 2}, std::pair{"syje", 3}})
            EXPECT_NEAR(h.value(header).toDouble(), sums.value(line).toDouble(), 1e-9) << header;
        EXPECT_NEAR(h.value("syje").toDouble(), 6 + (0.17 - 0.33), 1e-9);
        EXPECT_EQ(h.value("zzy").toString(), "超级管理员");
        EXPECT_EQ(h.value("bh").toInt(), 1);
        EXPECT_TRUE(sql::scalar(db(), "SELECT sjdj FROM 盘点信息详表 WHERE bm='G2'").isNull());

        if (!post) {
            // The number is taken now: a second end stores nothing, and the stock keeps its book.
            EXPECT_EQ(Stocktake::endAndPost(db(), header, model.count(), "0.00", true).status,
                      Stocktake::EndStatus::NumberTaken);
            EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 盘点信息详表").toInt(), 3);
            EXPECT_EQ(stockRow("总仓库", "G1").value("sl").toDouble(), 10);
            continue;
        }
        const QSqlRecord g1 = stockRow("总仓库", "G1");
        EXPECT_EQ(g1.value("sl").toDouble(), 12);
        EXPECT_EQ(g1.value("je").toDouble(), 36);
        EXPECT_EQ(g1.value("sjsl").toDouble(), 12);
        EXPECT_EQ(g1.value("sysl").toDouble(), 2);
        EXPECT_EQ(stockRow("总仓库", "G2").value("pjdj").toDouble(), 2.5); // empty counted price: the book one stays
        EXPECT_EQ(stockRow("五金仓库", "G1").value("pjdj").toDouble(), 0.335);
        // Every posted row reads as counted, the one counted without a price at its book price: the count is over.
        EXPECT_EQ(stockRow("总仓库", "G2").value("sjdj").toDouble(), 2.5);
        EXPECT_FALSE(inProgress());

        const Stocktake::Loaded l = Stocktake::load(db(), header.number);
        EXPECT_EQ(l.rows.size(), 3);
        EXPECT_EQ(l.rows[0][pd::Quantity], "12");
        EXPECT_EQ(l.rows[1][pd::Price], "");
        EXPECT_EQ(l.book, "40.33");
        EXPECT_EQ(l.status, "3条记录,合计:帐面金额40.33元,实际金额46.17元,损溢金额5.84元");
    }
}

TEST_P(StocktakeService, ARestrictedCountStoresAndPostsItsRowsOnly) {
    stock("总仓库", "G1", 10, 3);
    stock("五金仓库", "G1", 5, 3);
    stock("五金仓库", "0000000000", 1, 1);
    StocktakeModel model;
    start(model, {"", "五金仓库", true});
    ASSERT_EQ(model.rowCount(), 1);
    count(model, 0, "7", "3");
    EXPECT_TRUE(Stocktake::endAndPost(db(), {"PDD-1", 1, "2026-03-10", "甲"}, model.count(), "0.00", true).posted);
    EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 盘点信息详表").toInt(), 1);
    EXPECT_EQ(stockRow("五金仓库", "G1").value("sl").toDouble(), 7);
    EXPECT_EQ(stockRow("总仓库", "G1").value("sl").toDouble(), 10);
    EXPECT_TRUE(stockRow("总仓库", "G1").value("sjsl").isNull());
}

// Written in whole statements or row by row (a listed row gone before the end), a posting that fails keeps the
// ended stocktake and leaves the stock as it was.
TEST_P(StocktakeService, AFailedPostingKeepsTheStocktakeAndTheStock) {
    for (const bool byRow : {false, true}) {
        SCOPED_TRACE(byRow ? "row by row" : "whole statements");
        sql::exec(db(), "DROP TRIGGER IF EXISTS fail_post" + QString(GetParam() ? " ON 库存信息表" : ""));
        if (GetParam())
            sql::exec(db(), "DROP FUNCTION IF EXISTS fail_post()");
        for (const char* table : {"库存信息表", "盘点信息详表", "盘点信息表"})
            sql::exec(db(), QStringLiteral("DELETE FROM ") + table);
        stock("总仓库", "G1", 10, 3);
        stock("总仓库", "G2", 4, 2.5);
        if (byRow)
            stock("总仓库", "G9", null(), null());
        StocktakeModel model;
        start(model);
        count(model, 0, "12", "3");
        if (byRow)
            sql::exec(db(), "DELETE FROM 库存信息表 WHERE bm='G9'");
        failUpdatesOf("G2");
        const Stocktake::EndResult ended =
            Stocktake::endAndPost(db(), {"PDD-1", 1, "2026-03-10", "甲"}, model.count(), "0.00", true);
        EXPECT_EQ(ended.status, Stocktake::EndStatus::Ended);
        EXPECT_FALSE(ended.posted);
        EXPECT_FALSE(ended.postError.isEmpty());
        EXPECT_EQ(stockRow("总仓库", "G1").value("sl").toDouble(), 10);
        EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 盘点信息详表").toInt(), 2);
    }
}

TEST_P(StocktakeService, EndingWithAFailedPostingKeepsTheEndedStocktakeAndTheStock) {
    stock("总仓库", "G1", 10, 3);
    stock("总仓库", "G2", 4, 2.5);
    StocktakeModel model;
    start(model);
    count(model, 0, "12", "3");
    failUpdatesOf("G2");
    const Stocktake::EndResult failed =
        Stocktake::endAndPost(db(), {"PDD-1", 1, "2026-03-10", "甲"}, model.count(), "0.00", true);
    EXPECT_EQ(failed.status, Stocktake::EndStatus::Ended);
    EXPECT_FALSE(failed.posted);
    EXPECT_FALSE(failed.postError.isEmpty());
    EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 盘点信息详表").toInt(), 2);
    EXPECT_EQ(stockRow("总仓库", "G1").value("sl").toDouble(), 10);
    // The connection goes on as usual: the number is taken now, and a new one ends and posts.
    EXPECT_EQ(Stocktake::endAndPost(db(), {"PDD-1", 1, "2026-03-10", "甲"}, model.count(), "0.00", true).status,
              Stocktake::EndStatus::NumberTaken);
    sql::exec(db(), "DROP TRIGGER fail_post" + QString(GetParam() ? " ON 库存信息表" : ""));
    EXPECT_TRUE(Stocktake::endAndPost(db(), {"PDD-2", 2, "2026-03-10", "甲"}, model.count(), "0.00", true).posted);
    EXPECT_EQ(stockRow("总仓库", "G1").value("sl").toDouble(), 12);
}

INSTANTIATE_TEST_SUITE_P(Engines, StocktakeService, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Postgres" : "Sqlite"); });

// A goods-in of `quantity` of a goods at `price` into 总仓库, posted at once, as a clerk's 入库登记 saves it.
SaveOutcome saveGoodsIn(const QSqlDatabase& db, const QString& number, const QString& code, const QString& name,
                        double quantity, double price) {
    Draft d;
    d.number = number;
    d.partner = "青禾文具";
    d.warehouse = "总仓库";
    d.date = "2026-03-10";
    d.operatorName = "超级管理员";
    DraftLine l;
    l.jm = name;
    l.bm = code;
    l.sl = quantity;
    l.price = price;
    l.je = quantity * price;
    d.lines = {l};
    return DocumentSave::saveNew(db, kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true});
}

// Another clerk's program on the same set file: saves a goods-in of 5 of 总仓库 0001 and reports it.
TEST(StocktakeOtherClerk, SavesAGoodsIn) {
    const QStringList args = testsupport::childArguments();
    if (args.value(0) != "goods-in")
        GTEST_SKIP() << "run by the StocktakeWindow tests";
    const SqliteFile set = SqliteFile::open(args.at(1));
    const SaveOutcome saved = saveGoodsIn(set.db(), "RKD-2026-03-10-00001", "0001", "A4复印纸", 5, 19.5);
    testsupport::report(saved.status == SaveOutcome::Saved ? QStringLiteral("saved")
                                                           : QStringLiteral("failed ") + saved.text);
}

// Another clerk's program changing the master data under a count: "rename" path old new renames a warehouse (the
// rename reaches its stock rows); "delete" path code withStock deletes a goods, with its stock rows when withStock
// is "stock".
TEST(StocktakeOtherClerk, ChangesTheMasters) {
    const QStringList args = testsupport::childArguments();
    if (args.value(0) != "rename" && args.value(0) != "delete")
        GTEST_SKIP() << "run by the StocktakeWindow tests";
    const SqliteFile set = SqliteFile::open(args.at(1));
    if (args.at(0) == "rename") {
        WarehouseFields fields;
        fields.ckmc = args.at(3);
        const bool renamed =
            WarehouseService(set.db()).modify(args.at(2), fields) == WarehouseService::ModifyResult::Modified;
        testsupport::report(renamed ? QStringLiteral("done") : QStringLiteral("failed"));
        return;
    }
    GoodsListService(set.db()).remove(args.at(2), args.at(3) == "stock");
    testsupport::report(QStringLiteral("done"));
}

// The stocktake window's tests that lose a count's goods.
class StocktakeWindow : public StocktakeWindowFixture {
protected:
    QString countThenLoseTheGoods(bool withStock);
};

TEST_F(StocktakeWindow, ACountTypedKeptEndedAndPosted) {
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【盘点单登记】");
    EXPECT_FALSE(main()->isEnabled());
    // The demo stock was never counted: its book figures differ from the empty working ones.
    EXPECT_TRUE(enabled("ToolButton2"));
    EXPECT_TRUE(enabled("ToolButton3"));
    EXPECT_FALSE(enabled("ToolButton15"));
    EXPECT_FALSE(enabled("StringGrid1"));
    ASSERT_EQ(w->model()->rowCount(), stockRows());

    w->ToolButton2Click();
    EXPECT_EQ(w->findChild<QLineEdit*>("Edit3")->text(), "PDD-2026-03-10-00001");
    EXPECT_TRUE(enabled("StringGrid1"));
    EXPECT_TRUE(enabled("ToolButton15"));
    EXPECT_EQ(cell(0, pd::Quantity), cell(0, pd::BookQuantity));
    EXPECT_EQ(cell(0, pd::DiffAmount), "0.00");

    // Row 1 (总仓库 0001: 600 at 19.50) counted as 602.
    w->grid()->setFocus();
    w->grid()->setCurrent(0, 0);
    key(Qt::Key_Return);
    EXPECT_EQ(w->grid()->currentIndex().column(), pd::Quantity);
    key(Qt::Key_Backspace);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Backspace);
    type("602");
    EXPECT_EQ(cell(0, pd::Amount), "11739.00");
    key(Qt::Key_Return);
    EXPECT_EQ(w->grid()->currentIndex().column(), pd::Price);
    EXPECT_EQ(cell(0, pd::DiffQuantity), "2");
    EXPECT_EQ(cell(0, pd::DiffAmount), "39.00");
    EXPECT_EQ(w->findChild<QLabel*>("Label3")->text(), "39.00");
    EXPECT_TRUE(w->statusText().startsWith(QString::number(stockRows()) + "条记录,合计:帐面金额"));
    EXPECT_TRUE(w->statusText().endsWith("损溢金额39.00元"));

    w->ToolButton9Click();
    EXPECT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
    EXPECT_EQ(sql::scalar(db(), "SELECT sjsl FROM 库存信息表 WHERE ckmc='总仓库' AND bm='0001'").toDouble(), 602);

    m_boxes.script(dialogs::Button::Yes);
    m_boxes.script(dialogs::Button::Yes);
    w->ToolButton15Click();
    EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
    EXPECT_FALSE(enabled("StringGrid1"));
    EXPECT_EQ(sql::scalar(db(), "SELECT syje FROM 盘点信息表 WHERE pdhm='PDD-2026-03-10-00001'").toDouble(), 39);
    EXPECT_EQ(sql::scalar(db(), "SELECT sl FROM 库存信息表 WHERE ckmc='总仓库' AND bm='0001'").toDouble(), 602);

    w->ToolButton11Click();
    EXPECT_TRUE(main()->isEnabled());
    open();
    EXPECT_FALSE(enabled("ToolButton3")); // nothing in progress after the posting
    EXPECT_EQ(cell(0, pd::Quantity), "0");
}

// A count pasted into the counted cell from its editor's menu, with no key, is worked out as a typed one: its amount
// at once, its difference when the cell is left by a click, and the count ends with that difference.
TEST_F(StocktakeWindow, ACountPastedWithoutAKeyIsWorkedOutAndEndedAsTyped) {
    w->ToolButton2Click();
    ASSERT_EQ(cell(0, pd::Quantity), "600");
    w->grid()->setFocus();
    w->grid()->setCurrent(0, pd::Quantity);
    w->grid()->edit(w->grid()->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(w->grid()->editor());
    ASSERT_TRUE(editor);
    QGuiApplication::clipboard()->setText("602");
    editor->selectAll();
    editor->paste(); // what the editor's menu 粘贴 does
    testsupport::deliver();
    EXPECT_EQ(cell(0, pd::Amount), "11739.00");
    testsupport::sendCellClick(w->grid(), 1, 0);
    testsupport::deliver();
    EXPECT_EQ(cell(0, pd::Quantity), "602");
    EXPECT_EQ(cell(0, pd::DiffQuantity), "2");
    EXPECT_EQ(cell(0, pd::DiffAmount), "39.00");
    endAndPost();
    EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
    EXPECT_EQ(sql::scalar(db(), "SELECT syje FROM 盘点信息表 WHERE pdhm='PDD-2026-03-10-00001'").toDouble(), 39);
    EXPECT_EQ(sql::scalar(db(), "SELECT sl FROM 库存信息表 WHERE ckmc='总仓库' AND bm='0001'").toDouble(), 602);
}

// A price typed into no number is refused once; the cell keeps the price it last read as, with its amount.
// A count started or continued on a set whose login could not give it the kept book (another program held the stock
// table then) gains it first, in a change of its own, so that the count keeps the book it is counted against; while
// another program still holds the table, the count is refused in words before anything is counted.
TEST_F(StocktakeWindow, ACountGivesASetOfAnEarlierVersionTheKeptBookFirst) {
    const struct {
        const char* button;
        void (*click)(Tform_pddj*);
        bool keepsBook; // a new count keeps its book; a continued one was begun before the set kept books
    } starts[] = {{"新盘点", [](Tform_pddj* window) { window->ToolButton2Click(); }, true},
                  {"继续盘点", [](Tform_pddj* window) { window->ToolButton3Click(); }, false}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.button);
        for (const char* column : {"zmsl", "zmdj", "zmje", "pdhm"})
            sql::exec(db(), QStringLiteral("ALTER TABLE 库存信息表 DROP COLUMN %1").arg(column));
        ASSERT_FALSE(db().record("库存信息表").contains("zmsl"));
        m_boxes.clear();
        {
            testsupport::OtherConnection reader(data()->filePath());
            sql::exec(reader.db(), "BEGIN");
            ASSERT_GT(sql::scalar(reader.db(), "SELECT count(*) FROM 库存信息表").toInt(), 0);
            start.click(w);
            ASSERT_EQ(m_boxes.boxes().size(), 1);
            EXPECT_TRUE(m_boxes.texts().first().startsWith("盘点所需的栏目暂时不能加入帐套，请稍后再试！"))
                << m_boxes.texts().first().toStdString();
            EXPECT_FALSE(enabled("StringGrid1"));
            sql::exec(reader.db(), "ROLLBACK");
        }
        m_boxes.clear();
        start.click(w);
        EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(" / ").toStdString();
        for (const char* column : {"zmsl", "zmdj", "zmje", "pdhm"})
            EXPECT_TRUE(db().record("库存信息表").contains(column)) << column;
        countRow(0, "602");    // 总仓库 0001, 600 on the book
        w->ToolButton9Click(); // 临时存盘 keeps the book the row is counted against
        EXPECT_EQ(m_boxes.texts().value(0), "盘点临时存盘成功！");
        if (start.keepsBook) {
            EXPECT_EQ(sql::scalar(db(), "SELECT zmsl FROM 库存信息表 WHERE ckmc='总仓库' AND bm='0001'").toDouble(),
                      600);
        }
        w->ToolButton11Click();
        open();
    }
}

TEST_F(StocktakeWindow, ACountedPriceThatIsNoNumberIsRefused) {
    w->ToolButton2Click();
    w->grid()->setFocus();
    w->grid()->setCurrent(1, pd::Price);
    const qsizetype boxes = m_boxes.texts().size();
    type("1..");
    EXPECT_EQ(m_boxes.texts().mid(boxes), QStringList{"数量或单价为非法数字！"});
    EXPECT_EQ(cell(1, pd::Price), "1.");
    EXPECT_EQ(cell(1, pd::Amount), num::formatAmount(cell(1, pd::Quantity).toDouble() * 1, "0.00"));
    EXPECT_EQ(w->grid()->currentIndex().column(), pd::Quantity);
}

TEST_F(StocktakeWindow, EnterInTheLastCellOfTheLastRowStays) {
    w->ToolButton2Click();
    const int last = w->model()->rowCount() - 1;
    w->grid()->setFocus();
    w->grid()->setCurrent(last, pd::Price);
    key(Qt::Key_Return);
    EXPECT_EQ(m_boxes.texts().last(), "已经到最后一行，不可以再移动。");
    EXPECT_EQ(w->grid()->currentIndex().row(), last);
}

TEST_F(StocktakeWindow, APostingFailureShowsTheErrorAndKeepsTheStock) {
    w->ToolButton2Click();
    w->grid()->setText(0, pd::Quantity, "1");
    sql::exec(db(), "CREATE TRIGGER fail_post BEFORE UPDATE ON 库存信息表 BEGIN SELECT RAISE(ABORT, 'locked'); END");
    m_boxes.script(dialogs::Button::Yes);
    m_boxes.script(dialogs::Button::Yes);
    w->ToolButton15Click();
    EXPECT_TRUE(m_boxes.texts().last().startsWith("盘点过帐出错！"));
    EXPECT_FALSE(m_boxes.texts().contains("此次盘点成功！"));
    EXPECT_FALSE(enabled("ToolButton15"));
    EXPECT_EQ(sql::scalar(db(), "SELECT sl FROM 库存信息表 WHERE ckmc='总仓库' AND bm='0001'").toDouble(), 600);
    EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 盘点信息详表").toInt(), stockRows());

    // The ended stocktake opens for viewing from the stocktake query.
    w->ToolButton11Click();
    QWidget* query = forms::window("Tform_pdcx");
    w->openForViewing(query, "PDD-2026-03-10-00001", "2026-03-10");
    EXPECT_EQ(w->windowTitle(), "盘点单查询详细");
    EXPECT_FALSE(query->isEnabled());
    EXPECT_EQ(w->model()->rowCount(), stockRows());
    EXPECT_EQ(cell(0, pd::Quantity), "1");
    EXPECT_TRUE(w->statusText().startsWith(QString::number(stockRows()) + "条记录,合计:帐面金额"));
    w->close();
    EXPECT_TRUE(query->isEnabled());
}

// Another clerk's goods-in saved from another program while the count is kept: the posting adds the count's
// difference against the book as listed to the stock as it is now, and the success message names the row.
TEST_F(StocktakeWindow, AnotherClerksGoodsInDuringTheCountIsKept) {
    w->ToolButton2Click();
    ASSERT_EQ(cell(0, pd::Code), "0001");
    ASSERT_EQ(cell(0, pd::BookQuantity), "600");
    countRow(0, "602");
    ASSERT_EQ(cell(0, pd::DiffQuantity), "2");
    w->ToolButton9Click();
    {
        testsupport::OtherProgram other("StocktakeOtherClerk.SavesAGoodsIn", {"goods-in", data()->filePath()});
        EXPECT_EQ(other.waitFor("saved"), "");
        EXPECT_EQ(other.finish(), 0) << other.reports().join(" / ").toStdString();
    }
    ASSERT_EQ(stockRow("0001").value("sl").toDouble(), 605);

    endAndPost();
    const QSqlRecord after = stockRow("0001");
    EXPECT_EQ(after.value("sl").toDouble(), 600 + 2 + 5);
    EXPECT_DOUBLE_EQ(after.value("pjdj").toDouble(), 19.5);
    EXPECT_DOUBLE_EQ(after.value("je").toDouble(), 607 * 19.5);
    const QString message = m_boxes.texts().last();
    EXPECT_TRUE(message.startsWith("此次盘点成功！")) << message.toStdString();
    EXPECT_TRUE(message.contains("A4复印纸")) << message.toStdString();
    EXPECT_FALSE(message.contains("中性笔")) << message.toStdString(); // 0005 did not move
    // The line keeps the book as listed, the count and the difference.
    const QSqlRecord line = sql::rows(db(), "SELECT * FROM 盘点信息详表 WHERE ckmc='总仓库' AND bm='0001'").value(0);
    EXPECT_EQ(line.value("sl").toDouble(), 600);
    EXPECT_EQ(line.value("sjsl").toDouble(), 602);
    EXPECT_EQ(line.value("sysl").toDouble(), 2);
    // A row that did not move takes its count as before.
    EXPECT_EQ(stockRow("0005").value("sl").toDouble(), 1440);

    w->ToolButton11Click();
    open();
    EXPECT_FALSE(enabled("ToolButton3")) << "the posted count is over";
}

// 继续盘点 of a count kept before a goods was first stocked: that stock row was never counted, keeps its figures,
// gets no line, and the posted end leaves no count in progress.
TEST_F(StocktakeWindow, ARowNeverCountedKeepsItsStockAndTheEndedCountIsOver) {
    w->ToolButton2Click();
    countRow(0, "602");
    w->ToolButton9Click();
    w->ToolButton11Click();
    ASSERT_EQ(saveGoodsIn(db(), "RKD-2026-03-10-00001", "0002", "A3复印纸", 5, 10).status, SaveOutcome::Saved);
    ASSERT_TRUE(stockRow("0002").value("sjsl").isNull());

    open();
    EXPECT_TRUE(enabled("ToolButton3"));
    w->ToolButton3Click();
    endAndPost();
    EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
    const QSqlRecord never = stockRow("0002");
    EXPECT_EQ(never.value("sl").toDouble(), 5);
    EXPECT_EQ(never.value("je").toDouble(), 50);
    EXPECT_EQ(never.value("pjdj").toDouble(), 10);
    EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 盘点信息详表 WHERE bm='0002'").toInt(), 0);
    EXPECT_EQ(sql::scalar(db(), "SELECT sysl FROM 盘点信息详表 WHERE ckmc='总仓库' AND bm='0001'").toDouble(), 2);
    EXPECT_EQ(stockRow("0001").value("sl").toDouble(), 602);

    w->ToolButton11Click();
    open();
    EXPECT_FALSE(enabled("ToolButton3")) << "no count in progress after the posted end";
}

// A count kept by 临时存盘 (602 against a book of 600), then another clerk's goods-in of 5, then the count listed
// again by 刷新 or by closing the window and 继续盘点: the row shows the book it was counted against, the count and
// their difference, and that the stock moved; the posting adds the difference onto the stock as it is then.
TEST_F(StocktakeWindow, AKeptCountIsPostedAgainstTheBookItWasCountedAgainst) {
    for (const char* road : {"刷新", "继续盘点"}) {
        SCOPED_TRACE(road);
        sql::exec(db(), "UPDATE 库存信息表 SET sl=600, je=600*19.5, pjdj=19.5 WHERE ckmc='总仓库' AND bm='0001'");
        w->ToolButton11Click();
        open();
        w->ToolButton2Click();
        ASSERT_EQ(cell(0, pd::Code), "0001");
        ASSERT_EQ(cell(0, pd::BookQuantity), "600");
        countRow(0, "602");
        w->ToolButton9Click();
        otherClerkSavesAGoodsIn();
        if (QString(road) == "刷新") {
            m_boxes.script(dialogs::Button::Yes);
            w->ToolButton13Click();
        } else {
            w->ToolButton11Click();
            open();
            ASSERT_TRUE(enabled("ToolButton3"));
            w->ToolButton3Click();
        }
        EXPECT_EQ(cell(0, pd::BookQuantity), "600");
        EXPECT_EQ(cell(0, pd::BookAmount), "11700.00");
        EXPECT_EQ(cell(0, pd::Quantity), "602");
        EXPECT_EQ(cell(0, pd::DiffQuantity), "2");
        EXPECT_EQ(cell(0, pd::DiffAmount), "39.00");
        EXPECT_TRUE(w->model()->movedSinceCounted(0));
        EXPECT_EQ(w->model()->data(w->model()->index(0, pd::BookQuantity), Qt::ToolTipRole).toString(),
                  "盘点后库存已变动，现帐面数量605，帐面单价19.5，帐面金额11797.5");
        EXPECT_FALSE(w->model()->movedSinceCounted(1));

        endAndPost();
        EXPECT_TRUE(m_boxes.texts().last().startsWith("此次盘点成功！")) << m_boxes.texts().last().toStdString();
        const QSqlRecord after = stockRow("0001");
        EXPECT_EQ(after.value("sl").toDouble(), 600 + 2 + 5);
        EXPECT_DOUBLE_EQ(after.value("je").toDouble(), 607 * 19.5);
        const QSqlRecord line = sql::rows(db(), "SELECT * FROM 盘点信息详表 WHERE pdhm=? AND bm='0001'",
                                          {w->findChild<QLineEdit*>("Edit3")->text()})
                                    .value(0);
        EXPECT_EQ(line.value("sl").toDouble(), 600);
        EXPECT_EQ(line.value("je").toDouble(), 11700);
        EXPECT_EQ(line.value("sjsl").toDouble(), 602);
        EXPECT_EQ(line.value("sysl").toDouble(), 2);
        EXPECT_EQ(line.value("syje").toDouble(), 39);

        // The posted count is over: a later goods-in neither undoes it nor counts it twice.
        otherClerkSavesAGoodsIn();
        w->ToolButton11Click();
        open();
        ASSERT_TRUE(enabled("ToolButton3")) << "the stock moved since the count";
        w->ToolButton3Click();
        EXPECT_EQ(cell(0, pd::DiffQuantity), "0");
        endAndPost();
        EXPECT_EQ(stockRow("0001").value("sl").toDouble(), 612);
    }
}

// A row counted again after the stock moved is counted against the book as it is now.
TEST_F(StocktakeWindow, ARowCountedAgainTakesTheBookNow) {
    w->ToolButton2Click();
    countRow(0, "602");
    w->ToolButton9Click();
    otherClerkSavesAGoodsIn();
    m_boxes.script(dialogs::Button::Yes);
    w->ToolButton13Click();
    ASSERT_TRUE(w->model()->movedSinceCounted(0));
    countRow(0, "606");
    EXPECT_FALSE(w->model()->movedSinceCounted(0));
    EXPECT_EQ(cell(0, pd::BookQuantity), "605");
    EXPECT_EQ(cell(0, pd::DiffQuantity), "1");
    EXPECT_EQ(w->statusText(), gridTotals());
    w->ToolButton9Click();
    w->ToolButton11Click();
    open();
    w->ToolButton3Click();
    EXPECT_EQ(cell(0, pd::BookQuantity), "605");
    EXPECT_FALSE(w->model()->movedSinceCounted(0));
    endAndPost();
    EXPECT_EQ(stockRow("0001").value("sl").toDouble(), 606);
    EXPECT_EQ(lineOf("0001").value("sl").toDouble(), 605);
}

// A warehouse renamed by another clerk while a count is typed: the count follows its stock rows, whether the count
// lists the whole stock or only that warehouse.
TEST_F(StocktakeWindow, ACountFollowsItsStockRowsThroughARename) {
    for (const bool restricted : {false, true}) {
        SCOPED_TRACE(restricted ? "查询 by warehouse" : "the whole stock");
        const QString from = restricted ? "总库" : "总仓库", to = restricted ? "总仓库" : "总库";
        if (restricted) {
            w->findChild<QCheckBox*>("CheckBox2")->setChecked(true);
            w->findChild<QComboBox*>("ComboBox1")->setEditText(from);
            w->ToolButton1Click();
        }
        w->ToolButton2Click();
        ASSERT_EQ(cell(0, pd::Code), "0001");
        const double book = cell(0, pd::BookQuantity).toDouble();
        countRow(0, QString::number(book + 2));
        otherClerkChanges({"rename", from, to});

        endAndPost();
        EXPECT_TRUE(m_boxes.texts().last().startsWith("此次盘点成功！")) << m_boxes.texts().last().toStdString();
        const QSqlRecord stock = sql::rows(db(), "SELECT sl FROM 库存信息表 WHERE ckmc=? AND bm='0001'", {to}).value(0);
        EXPECT_EQ(stock.value("sl").toDouble(), book + 2);
        const QSqlRecord line = sql::rows(db(), "SELECT * FROM 盘点信息详表 WHERE pdhm=? AND bm='0001'",
                                          {w->findChild<QLineEdit*>("Edit3")->text()})
                                    .value(0);
        EXPECT_EQ(line.value("ckmc").toString(), to);
        EXPECT_EQ(line.value("sl").toDouble(), book);
        EXPECT_EQ(line.value("sjsl").toDouble(), book + 2);
        EXPECT_EQ(line.value("sysl").toDouble(), 2);
    }
}

// 新盘点 with 0001 counted at 602, then another clerk deletes goods 0001 (with its stock rows or without them), then
// 临时存盘 and 结束盘点 with posting: the end is refused and nothing of it is written, the count stays on screen.
// The box after 临时存盘.
QString StocktakeWindow::countThenLoseTheGoods(bool withStock) {
    w->ToolButton2Click();
    EXPECT_EQ(cell(0, pd::Code), "0001");
    const QString number = w->findChild<QLineEdit*>("Edit3")->text();
    countRow(0, "602");
    otherClerkChanges({"delete", "0001", withStock ? "stock" : "keep"});
    w->ToolButton9Click();
    const QString saved = m_boxes.texts().last();
    m_boxes.script(dialogs::Button::Yes);
    m_boxes.script(dialogs::Button::Yes);
    w->ToolButton15Click();
    EXPECT_EQ(m_boxes.texts().last(), "货品【A4复印纸】不存在，无法结束盘点！");
    EXPECT_FALSE(sql::scalar(db(), "SELECT 1 FROM 盘点信息表 WHERE pdhm=?", {number}).isValid());
    EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 盘点信息详表").toInt(), 0);
    EXPECT_EQ(cell(0, pd::Quantity), "602");
    EXPECT_TRUE(enabled("ToolButton15"));
    return saved;
}

// A goods deleted by another clerk with its stock rows while a count of it is typed: 临时存盘 is refused too.
TEST_F(StocktakeWindow, ACountOfAGoodsDeletedWithItsStockIsRefusedNotDropped) {
    EXPECT_EQ(countThenLoseTheGoods(true), "货品【A4复印纸】不存在，无法临时存盘！");
}

// A goods deleted from the list by another clerk, its stock rows kept, while a count of it is typed: the count is
// kept on its stock row, and the same count ends once the goods is in the list again.
TEST_F(StocktakeWindow, ACountOfAGoodsDeletedFromTheListEndsOnlyOnceItIsBack) {
    EXPECT_EQ(countThenLoseTheGoods(false), "盘点临时存盘成功！");
    EXPECT_EQ(stockRow("0001").value("sjsl").toDouble(), 602);
    EXPECT_EQ(stockRow("0001").value("sl").toDouble(), 600);

    sql::insertRow(db(), "货品信息表", {{"bm", "0001"}, {"jm", "A4复印纸"}});
    endAndPost();
    EXPECT_TRUE(m_boxes.texts().last().startsWith("此次盘点成功！")) << m_boxes.texts().last().toStdString();
    EXPECT_EQ(stockRow("0001").value("sl").toDouble(), 602);
    EXPECT_EQ(lineOf("0001").value("sysl").toDouble(), 2);
}

// A number another clerk has taken meanwhile is refused before the posting question, and nothing is written.
TEST_F(StocktakeWindow, ANumberTakenMeanwhileIsRefusedBeforeThePostingQuestion) {
    w->ToolButton2Click();
    countRow(0, "602");
    const QString number = w->findChild<QLineEdit*>("Edit3")->text();
    sql::insertRow(db(), "盘点信息表", {{"pdhm", number}, {"pdrq", "2026-03-10"}, {"bh", 1}, {"zzy", "李四"}});
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    w->ToolButton15Click();
    EXPECT_EQ(m_boxes.texts(), (QStringList{"你确定要结束此次盘点吗？",
                                            "你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！"}));
    EXPECT_EQ(m_boxes.pendingAnswers(), 0);
    EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 盘点信息详表").toInt(), 0);
    EXPECT_EQ(stockRow("0001").value("sl").toDouble(), 600);
    EXPECT_EQ(cell(0, pd::Quantity), "602");
}

// The status bar reads the totals of the grid below it, in the amount format, whatever last changed the grid.
TEST_F(StocktakeWindow, TheStatusBarShowsTheTotalsOfTheGrid) {
    EXPECT_EQ(w->statusText(), gridTotals()) << "opened";
    w->ToolButton2Click();
    EXPECT_EQ(w->statusText(), gridTotals()) << "新盘点";
    EXPECT_NE(gridSums()[1], "0.00");
    countRow(0, "602");
    EXPECT_EQ(w->statusText(), gridTotals()) << "typed";
    w->ToolButton9Click();
    m_boxes.script(dialogs::Button::Yes);
    w->ToolButton4Click();
    EXPECT_EQ(w->statusText(), gridTotals()) << "废弃";
    m_boxes.script(dialogs::Button::Yes);
    w->ToolButton13Click();
    EXPECT_EQ(w->statusText(), gridTotals()) << "刷新";
    w->findChild<QCheckBox*>("CheckBox2")->setChecked(true);
    w->findChild<QComboBox*>("ComboBox1")->setEditText("总仓库");
    w->ToolButton1Click();
    EXPECT_EQ(w->statusText(), QString("%1条记录,帐面合计总金额%2元").arg(w->model()->rowCount()).arg(gridSums()[0]))
        << "查询";
    w->ToolButton2Click();
    countRow(0, "601");
    endAndPost();
    EXPECT_EQ(w->statusText(), gridTotals()) << "ended";
    w->ToolButton11Click();
    open();
    EXPECT_EQ(w->statusText(), gridTotals()) << "opened after the end";
    w->ToolButton11Click();
    w->openForViewing(forms::window("Tform_pdcx"), "PDD-2026-03-10-00001", "2026-03-10");
    EXPECT_EQ(w->statusText(), gridTotals()) << "viewed";
    w->close();
}

// Amounts past fifteen digits: the status line, the labels and the printed total row read exact totals, rounded
// once, from 新盘点 to the end: a row emptied keeps its book while counting, and the ended stocktake holds the rows
// counted.
TEST_F(StocktakeWindow, TheCountsTotalsAreExactOnScreenAndOnThePrintout) {
    w->ToolButton11Click();
    sql::exec(db(), "DELETE FROM 库存信息表 WHERE seq NOT IN (SELECT seq FROM 库存信息表 ORDER BY seq LIMIT 9)");
    sql::exec(db(), "UPDATE 库存信息表 SET sl=1, pjdj=99999999999999.9, je=99999999999999.9, sjsl=1, "
                    "sjdj=99999999999999.9, sjje=99999999999999.9, sysl=0, syje=0");
    ASSERT_EQ(stockRows(), 9);
    open();
    w->ToolButton2Click();
    EXPECT_EQ(w->statusText(), "9条记录,合计:帐面金额899999999999999.10元,实际金额899999999999999.10元,损溢金额0.00元");
    countRow(8, "");
    EXPECT_EQ(cell(8, pd::Amount), "");
    EXPECT_EQ(w->statusText(), "9条记录,合计:帐面金额899999999999999.10元,实际金额899999999999999.10元,损溢金额0.00元");
    endAndPost();
    QStringList labels;
    for (const char* name : {"Label1", "Label2", "Label3"})
        labels << w->findChild<QLabel*>(name)->text();
    EXPECT_EQ(labels, (QStringList{"799999999999999.20", "799999999999999.20", "0.00"}));

    // 报表设置: the total row under the lines.
    QStringList started;
    launcher::setStarter([&](const launcher::Start& s) {
        started << s.program;
        return true;
    });
    sql::exec(db(), "DELETE FROM 打印内容表");
    w->N2Click();
    launcher::setStarter({});
    ASSERT_EQ(started.size(), 1);
    QStringList total;
    for (const QSqlRecord& r : sql::rows(db(), "SELECT * FROM 打印内容表 ORDER BY seq DESC LIMIT 1"))
        for (int c = 1; c <= 20; ++c)
            if (const QString text = r.value(QString::number(c)).toString(); !text.isEmpty())
                total << text;
    ASSERT_FALSE(total.isEmpty());
    EXPECT_EQ(total.first(), " 合  计");
    EXPECT_TRUE(total.contains("799999999999999.20")) << total.join('|').toStdString();
    EXPECT_FALSE(total.contains("799999999999999.00")) << total.join('|').toStdString();
}

// The titles over the coloured columns stay dark on their colours while the grid is disabled.
TEST_F(StocktakeWindow, TheDisabledGridsTitlesStayReadable) {
    ASSERT_FALSE(w->grid()->isEnabled());
    QHeaderView* header = w->grid()->horizontalHeader();
    for (int column : {pd::BookQuantity, pd::Quantity, pd::DiffQuantity}) {
        w->grid()->scrollTo(w->model()->index(0, column));
        const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
        const QImage image = header->grab(section).toImage();
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = qMin(darkest, qGray(image.pixel(x, y)));
        EXPECT_LT(darkest, 80) << "column " << column;
    }
}

// The window opens inside the screen it opens on: as wide as the screen where its designed width does not fit, the
// grid scrolling.
TEST_F(StocktakeWindow, OpensInsideTheScreen) {
    const QRect available = w->screen()->availableGeometry();
    ASSERT_LT(available.width(), 1180);
    EXPECT_LE(w->frameGeometry().width(), available.width());
    EXPECT_LE(w->frameGeometry().height(), available.height());
    EXPECT_GT(w->grid()->horizontalScrollBar()->maximum(), 0);

    const struct {
        QSize available, opening;
    } cases[] = {
        {{1366, 738}, {1180, 620}},
        {{1024, 738}, {1024 - 8, 620}},
        {{800, 600}, {800 - 8, 600 - 30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tform_pddj::openingSize(c.available, QMargins(4, 26, 4, 4)), c.opening) << c.available.width();
}

// ---- 结束盘点 as one transaction ----

// Run by the test below in a child process: ends the stocktake of the set at STOCKTAKE_END_SET with the answer
// STOCKTAKE_END_POST, and kills itself at the STOCKTAKE_END_KILL-th progress report (0: never).
TEST(StocktakeEndChild, EndsAndMaybeDies) {
    const QString path = qEnvironmentVariable("STOCKTAKE_END_SET");
    if (path.isEmpty())
        GTEST_SKIP() << "run by StocktakeEnd in a child process";
    const SqliteFile set = SqliteFile::open(path);
    StocktakeModel model;
    model.setListing(Stocktake::listing(set.db(), {}, "0.00"));
    model.startCount("0.00", "2026-03-10");
    StocktakeRow counted = model.rows().at(0);
    counted[pd::Quantity] = "12";
    ASSERT_TRUE(Stocktake::recompute(counted, "0.00"));
    model.setCells(0, counted, {pd::Quantity, pd::Amount, pd::DiffQuantity, pd::DiffAmount});
    const int killAt = qEnvironmentVariableIntValue("STOCKTAKE_END_KILL");
    int reports = 0;
    const auto progress = [&](int, int) {
        if (++reports == killAt)
            std::raise(SIGKILL);
    };
    const Stocktake::EndResult r =
        Stocktake::endAndPost(set.db(), {"PDD-1", 1, "2026-03-10", "甲"}, model.count(), "0.00",
                              qEnvironmentVariableIntValue("STOCKTAKE_END_POST") != 0, progress);
    EXPECT_EQ(r.status, Stocktake::EndStatus::Ended);
}

TEST(StocktakeEnd, AKillBeforeTheCommitLeavesItNotEndedOtherwiseEndedAsAnswered) {
    const struct {
        const char* name;
        bool post;
        int killAt; // the progress report the child dies at: 1 after storing, 2 after posting, 0 never
        bool ended, posted;
    } cases[] = {
        {"killed after storing", true, 1, false, false},
        {"killed after posting", true, 2, false, false},
        {"killed, answer no", false, 1, false, false},
        {"answer no", false, 0, true, false},
        {"answer yes", true, 0, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("set.mdb");
        {
            const SqliteFile set = SqliteFile::create(path);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
            for (const char* code : {"G1", "G2"}) {
                sql::insertRow(set.db(), "库存信息表",
                               {{"ckmc", "总仓库"}, {"bm", code}, {"jm", "货"}, {"sl", 10}, {"pjdj", 3}, {"je", 30}});
                stockMasters(set.db(), "总仓库", code);
            }
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("STOCKTAKE_END_SET", path);
        env.insert("STOCKTAKE_END_POST", k.post ? "1" : "0");
        env.insert("STOCKTAKE_END_KILL", QString::number(k.killAt));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StocktakeEndChild.*"});
        ASSERT_TRUE(child.waitForFinished(60000));
        if (k.killAt)
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        else
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

        const SqliteFile set = SqliteFile::open(path);
        const int headers = sql::scalar(set.db(), "SELECT count(*) FROM 盘点信息表").toInt();
        const int lines = sql::scalar(set.db(), "SELECT count(*) FROM 盘点信息详表").toInt();
        EXPECT_EQ(headers, k.ended ? 1 : 0);
        EXPECT_EQ(lines, k.ended ? 2 : 0);
        EXPECT_EQ(sql::scalar(set.db(), "SELECT sl FROM 库存信息表 WHERE bm='G1'").toDouble(), k.posted ? 12 : 10);
    }
}

} // namespace
