#include "engineset.h"

#include "documents/stocktake.h"
#include "documents/stocktakemodel.h"
#include "documents/stocktakewindow.h"
#include "tests/support/korvexfixture.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/schema.h"
#include "common/sql.h"
#include "scripts/datagen/datagen.h"

#include <cstring>

#include <QRegularExpression>
#include <QSqlDriver>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

using namespace documents;

namespace {

const QString kMask = "0.00";
const QString kDay = "2026-03-10";

QVariant null() {
    return QVariant(QMetaType::fromType<double>());
}

// One account set on either engine.
struct Set {
    explicit Set(bool server) {
        if (!server) {
            file = std::make_unique<testsupport::TempAccountSet>();
            db = file->db();
            return;
        }
        QString why;
        auto s = testsupport::PgServer::get(&why);
        if (!s)
            return;
        pg = std::make_unique<testsupport::PgDatabase>(*s, testsupport::uniqueDatabaseName("stocktakecount"));
        db = pg->db();
        datagen::createSchema(db, schema::Database::AccountSet);
    }
    bool ok() const { return db.isValid() && db.isOpen(); }
    void stock(const QString& ckmc, const QString& bm, const QVariant& sl, const QVariant& pjdj, const QVariant& je,
               const QVariantMap& more = {}) {
        QVariantMap row{{"ckmc", ckmc}, {"bm", bm},     {"jm", "货" + bm}, {"dw", "个"},
                        {"sl", sl},     {"pjdj", pjdj}, {"je", je}};
        row.insert(more);
        sql::insertRow(db, "库存信息表", row);
        stockMasters(db, ckmc, bm);
    }
    // Rows of a statement, each as its values' texts.
    QStringList texts(const QString& statement, const QVariantList& values = {}) const {
        QStringList out;
        for (const QVariantList& r : sql::rowValues(db, statement, values)) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join('|');
        }
        return out;
    }
    std::unique_ptr<testsupport::TempAccountSet> file;
    std::unique_ptr<testsupport::PgDatabase> pg;
    QSqlDatabase db;
};

// Stock rows that try the edges: an amount half-way at the set's decimals, nothing booked, working figures left
// unrounded with an empty date, no warehouse, another warehouse, and the row that is no goods.
void edgeStock(Set& s) {
    s.stock("总仓库", "G1", 10, 3, 30);
    s.stock("总仓库", "G2", 4, 2.5, 10.125);
    s.stock("总仓库", "G3", null(), null(), null());
    s.stock("总仓库", "G4", 5, 2, 10, {{"sjsl", 5}, {"sjdj", 2}, {"sjje", 10.004}, {"syje", null()}, {"pdrq", ""}});
    s.stock("", "G5", 1, 1, 1);
    s.stock("五金仓库", "G1", 2, 0.335, 0.67);
    s.stock("总仓库", "0000000000", 1, 1, 1);
}

// The count as typed: G1 counted 12 at 3, G2's price cleared, G4's quantity typed with a leading zero.
void type(const std::function<StocktakeRow(int)>& rowAt, const std::function<void(int, const StocktakeRow&)>& put,
          int rows) {
    for (int i = 0; i < rows; ++i) {
        StocktakeRow r = rowAt(i);
        if (r[pd::Warehouse] != "总仓库")
            continue;
        if (r[pd::Code] == "G1") {
            r[pd::Quantity] = "12";
            r[pd::Price] = "3";
        } else if (r[pd::Code] == "G2") {
            r[pd::Price] = "";
        } else if (r[pd::Code] == "G4") {
            r[pd::Quantity] = "012.50";
        } else {
            continue;
        }
        Stocktake::recompute(r, kMask);
        put(i, r);
    }
}

class StocktakeCounts : public ::testing::TestWithParam<bool> {};

// The grid's count written in whole statements over the listed stock rows stores and posts what writing its rows
// one by one does (as it does once a listed row is gone): the same lines, header and book figures, whether kept
// before the end, posted, restricted or continued from the working figures; a stock row written after the listing is
// no part of it, one posted to after the listing takes the count's difference on top, and a row never counted keeps
// its book and gets no line.
TEST_P(StocktakeCounts, WholeStatementsStoreAndPostWhatRowByRowDoes) {
    const struct {
        const char* name;
        bool started, keptBefore, post;
        StocktakeCriteria criteria;
        int lines;
    } cases[] = {
        {"started and ended", true, false, true, {}, 5},
        {"kept, typed, ended", true, true, true, {}, 5},
        {"ended without posting", true, false, false, {}, 5},
        {"one warehouse", true, true, true, {"", "总仓库", true}, 3},
        {"continued, rows never counted", false, false, true, {}, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Set whole(GetParam()), byRow(GetParam());
        if (!whole.ok() || !byRow.ok())
            GTEST_SKIP() << "no PostgreSQL server";
        edgeStock(whole);
        edgeStock(byRow);
        // Listed last and gone before anything is written: every write of byRow's count goes row by row.
        byRow.stock("总仓库", "G8", null(), null(), null());

        StocktakeModel model, rows;
        model.setListing(Stocktake::listing(whole.db, k.criteria, kMask));
        rows.setListing(Stocktake::listing(byRow.db, k.criteria, kMask));
        sql::exec(byRow.db, "DELETE FROM 库存信息表 WHERE bm='G8'");
        for (StocktakeModel* m : {&model, &rows}) {
            if (k.started)
                m->startCount(kMask, kDay);
            if (k.keptBefore) {
                Stocktake::saveTemporary(m == &model ? whole.db : byRow.db, m->count(), kMask);
                m->clearChanged();
            }
            type([&](int i) { return m->rows().at(i); },
                 [&](int i, const StocktakeRow& r) {
                     m->setCells(i, r, {pd::Quantity, pd::Price, pd::Amount, pd::DiffQuantity, pd::DiffAmount});
                 },
                 m->rowCount());
        }
        ASSERT_EQ(rows.rows().last()[pd::Code], "G8");
        ASSERT_EQ(model.rows(), rows.rows().first(rows.rowCount() - 1));
        for (Set* s : {&whole, &byRow}) {
            s->stock("总仓库", "G7", 9, 10, 90);
            // Another clerk's goods-in of 5 at 3 of the counted G1 (10 listed, 12 counted).
            sql::exec(s->db, "UPDATE 库存信息表 SET sl=sl+5, je=je+15 WHERE ckmc='总仓库' AND bm='G1'");
        }

        const StocktakeHeader header{"PDD-1", 1, kDay, "甲"};
        const Stocktake::EndResult a = Stocktake::endAndPost(whole.db, header, model.count(), kMask, k.post);
        const Stocktake::EndResult b = Stocktake::endAndPost(byRow.db, header, rows.count(), kMask, k.post);
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.posted, k.post);
        EXPECT_EQ(b.posted, k.post);
        const QString lines =
            "SELECT " + QString("ckmc, jm, bm, xh, gg, dw, sl, pjdj, je, sjsl, sjdj, sjje, sysl, syje, "
                                "pdrq FROM 盘点信息详表 ORDER BY bh");
        EXPECT_EQ(whole.texts(lines), byRow.texts(lines));
        EXPECT_EQ(whole.texts(lines).size(), k.lines);
        const QString head = "SELECT pdhm, pdrq, je, sjje, syje, zzy, bh FROM 盘点信息表";
        EXPECT_EQ(whole.texts(head), byRow.texts(head));
        const QString book = "SELECT ckmc, bm, sl, pjdj, je FROM 库存信息表 ORDER BY seq";
        EXPECT_EQ(whole.texts(book), byRow.texts(book));
        EXPECT_EQ(whole.texts("SELECT sl, je, sjsl FROM 库存信息表 WHERE bm='G7'"), QStringList{"9|90|<null>"});
        // G1: the book as listed, the count and its difference in the line; on the stock the difference on top of
        // the goods-in, at the row's average cost.
        EXPECT_EQ(whole.texts("SELECT sl, sjsl, sysl FROM 盘点信息详表 WHERE ckmc='总仓库' AND bm='G1'"),
                  QStringList{"10|12|2"});
        EXPECT_EQ(whole.texts("SELECT sl, pjdj, je FROM 库存信息表 WHERE ckmc='总仓库' AND bm='G1'"),
                  QStringList{k.post ? "17|3|51" : "15|3|45"});
        EXPECT_EQ(a.moved, k.post ? QStringList{"货G1"} : QStringList());
        EXPECT_EQ(b.moved, a.moved);
        if (!k.started) { // never counted: the book stays
            EXPECT_EQ(whole.texts("SELECT sl, pjdj, je FROM 库存信息表 WHERE ckmc='总仓库' AND bm='G2'"),
                      QStringList{"4|2.5|10.125"});
        }
        // Every listed row reads as counted once the count is posted: no count in progress (G7 was no part of it).
        const QString differing = "SELECT bm FROM 库存信息表 WHERE bm<>'G7' AND (coalesce(sjsl,0)<>coalesce(sl,0) OR "
                                  "coalesce(sjdj,0)<>coalesce(pjdj,0))";
        if (k.post && !k.criteria.restricted) {
            EXPECT_EQ(whole.texts(differing), QStringList());
            EXPECT_EQ(byRow.texts(differing), QStringList());
        }
    }
}

// What the window shows on opening, from the listing's one read: the count and sums of the rows listed (a sum of no
// figure reads 0), and whether a count is in progress.
TEST_P(StocktakeCounts, TheListingsStatusAndInProgressReadTheRowsListed) {
    Set s(GetParam());
    if (!s.ok())
        GTEST_SKIP() << "no PostgreSQL server";
    const QString none = "0条记录,合计:帐面金额0元,实际金额0元,损溢金额0元。";
    EXPECT_EQ(Stocktake::listing(s.db, {}, kMask).status, none);
    EXPECT_EQ(Stocktake::listing(s.db, {"", "总仓库", true}, kMask).status, none);
    EXPECT_FALSE(Stocktake::listing(s.db, {}, kMask).inProgress);
    edgeStock(s);
    // 30 + 10.125 + 10 + 1 + 0.67 + 1 booked, G4's 10.004 counted, no difference kept.
    EXPECT_EQ(Stocktake::listing(s.db, {}, kMask).status, "7条记录,合计:帐面金额52.795元,实际金额10.004元,损溢金额0元");
    EXPECT_EQ(Stocktake::listing(s.db, {"G1", "", true}, kMask).status, "2条记录,帐面合计总金额30.67元");
    EXPECT_TRUE(Stocktake::listing(s.db, {}, kMask).inProgress) << "G1 booked 10, counted nothing";
    sql::exec(s.db, "UPDATE 库存信息表 SET sjsl=sl, sjdj=pjdj");
    EXPECT_FALSE(Stocktake::listing(s.db, {}, kMask).inProgress);
    const StocktakeListing l = Stocktake::listing(s.db, {"", "五金仓库", true}, kMask);
    ASSERT_EQ(l.rows.size(), 1);
    EXPECT_EQ(l.lastSeq, sql::scalar(s.db, "SELECT seq FROM 库存信息表 WHERE ckmc='五金仓库'").toLongLong());
}

// The listing's status sums the amounts booked as decimals: 31 rows whose binary sum, added in the order listed,
// reads 762.541000000001.
TEST_P(StocktakeCounts, TheListingsSumsAreDecimalSums) {
    Set s(GetParam());
    if (!s.ok())
        GTEST_SKIP() << "no PostgreSQL server";
    const double amounts[] = {73.1,  88.29, 31.9, 29.9,  50.2,  69.3, 80.9,  15.038, 1.941,  39.38, 1.74,
                              0.367, 1.423, 0.63, 67.58, 26.7,  32.0, 45.6,  0.19,   14.479, 0.2,   0.2,
                              1.808, 1.8,   0.84, 1.98,  0.445, 1.47, 51.09, 0.85,   31.2};
    int n = 0;
    for (double je : amounts)
        s.stock("总仓库", QString("G%1").arg(++n), 1, je, je);
    EXPECT_EQ(Stocktake::listing(s.db, {"", "总仓库", true}, kMask).status, "31条记录,帐面合计总金额762.541元");
}

// Listing again writes into the memory of a listing no longer shown: the rows read as a fresh listing's, every cell
// and whether it is null, dates of any form included; a row held from before keeps what it read.
TEST_P(StocktakeCounts, ListingAgainInTheMemoryOfAnEarlierListingReadsAsAFreshOne) {
    Set s(GetParam());
    if (!s.ok())
        GTEST_SKIP() << "no PostgreSQL server";
    edgeStock(s);
    s.stock("总仓库", "G6", 1, 1, 1, {{"xh", ""}, {"gg", "大号"}, {"pdrq", "2026-3-1"}});
    s.stock("总仓库", "G7", 1, 1, 1, {{"pdrq", "2026-03-01"}});
    s.stock("总仓库", "G8", 1, 1, 1, {{"pdrq", "2026-02-30"}});
    const auto cells = [](const StocktakeRows& rows) {
        QStringList out;
        for (const StocktakeRow& r : rows)
            for (int c = 0; c < pd::Columns; ++c)
                out << (r.text(c).isNull() ? QStringLiteral("<null>") : r.text(c));
        return out;
    };
    StocktakeModel model;
    model.setListing(Stocktake::listing(s.db, {}, kMask, model.spareListing()));
    const StocktakeRow held = model.rows().at(0);
    const QStringList heldCells = cells({held});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        sql::exec(s.db, "UPDATE 库存信息表 SET jm = jm || 'x' WHERE bm='G1'");
        model.setListing(Stocktake::listing(s.db, {}, kMask, model.spareListing()));
        EXPECT_EQ(cells(model.rows()), cells(Stocktake::listing(s.db, {}, kMask).rows));
        EXPECT_EQ(cells({held}), heldCells);
    }
    const QStringList dates = cells(model.rows()).filter(QRegularExpression("^2026-"));
    EXPECT_EQ(dates, (QStringList{"2026-3-1", "2026-03-01", "2026-02-30"}));
}

// Two clerks' counts on one set: a row the other clerk has counted since this count kept it refuses this count's
// 临时存盘 and 结束盘点, nothing written; listed again, this count ends with the other clerk's figure.
TEST_P(StocktakeCounts, AnotherClerksCountRefusesTheKeepAndTheEnd) {
    Set s(GetParam());
    if (!s.ok())
        GTEST_SKIP() << "no PostgreSQL server";
    s.stock("总仓库", "G1", 10, 3, 30);
    s.stock("总仓库", "G2", 4, 2.5, 10, {{"dw", QVariant(QMetaType::fromType<QString>())}});
    const auto countRow = [](StocktakeModel& m, int row, const QString& quantity) {
        StocktakeRow r = m.rows().at(row);
        r[pd::Quantity] = quantity;
        ASSERT_TRUE(Stocktake::recompute(r, kMask));
        m.setCells(row, r, {pd::Quantity, pd::Amount, pd::DiffQuantity, pd::DiffAmount});
    };
    StocktakeModel mine, other;
    mine.setListing(Stocktake::listing(s.db, {}, kMask));
    mine.startCount(kMask, kDay);
    Stocktake::saveTemporary(s.db, mine.count(), kMask);
    mine.clearChanged();
    other.setListing(Stocktake::listing(s.db, {}, kMask));
    countRow(other, 1, "5");
    Stocktake::saveTemporary(s.db, other.count(), kMask);
    countRow(mine, 1, "6");
    countRow(mine, 0, "11");
    for (const bool ending : {false, true}) {
        SCOPED_TRACE(ending ? "结束盘点" : "临时存盘");
        try {
            if (ending)
                Stocktake::endAndPost(s.db, {"PDD-1", 1, kDay, "甲"}, mine.count(), kMask, true);
            else
                Stocktake::saveTemporary(s.db, mine.count(), kMask);
            ADD_FAILURE() << "not refused";
        } catch (const StocktakeRefused& e) {
            EXPECT_EQ(e.text(), QString("仓库【总仓库】中货品【货G2】在上一时刻已被其它用户盘点，") +
                                    (ending ? "无法结束盘点！" : "无法临时存盘！"));
        }
        EXPECT_EQ(s.texts("SELECT sjsl FROM 库存信息表 ORDER BY seq"), (QStringList{"10", "5"}));
        EXPECT_EQ(s.texts("SELECT count(*) FROM 盘点信息表"), QStringList{"0"});
    }
    mine.setListing(Stocktake::listing(s.db, {}, kMask));
    EXPECT_EQ(mine.cell(1, pd::Quantity), "5");
    countRow(mine, 0, "11");
    const Stocktake::EndResult ended = Stocktake::endAndPost(s.db, {"PDD-1", 1, kDay, "甲"}, mine.count(), kMask, true);
    EXPECT_TRUE(ended.posted) << ended.postError.toStdString();
    EXPECT_EQ(s.texts("SELECT sl, je FROM 库存信息表 ORDER BY seq"), (QStringList{"11|33", "5|12.5"}));
    EXPECT_EQ(s.texts("SELECT je, sjje, syje FROM 盘点信息表"), QStringList{"40|45.5|5.5"});
}

// A count with more rows typed than one statement over the listed rows takes from the grid stores the same lines, in
// the order listed, and posts the same book as writing its rows one by one does: typed rows, rows as started or
// kept, and a row whose count was cleared (no line) side by side across the statements' bounds.
TEST_P(StocktakeCounts, ManyRowsTypedStoreAndPostWhatRowByRowDoes) {
    constexpr int kRows = 2300;
    for (const bool keptBefore : {false, true}) {
        SCOPED_TRACE(keptBefore ? "kept before typing" : "typed after 新盘点");
        Set whole(GetParam()), byRow(GetParam());
        if (!whole.ok() || !byRow.ok())
            GTEST_SKIP() << "no PostgreSQL server";
        for (Set* s : {&whole, &byRow}) {
            sql::Transaction tx(s->db);
            stockMasters(s->db, "总仓库", "");
            const QString numbers = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ";
            sql::run(s->db, numbers + "INSERT INTO 货品信息表 (bm, jm) SELECT 'C' || i, '货' || i FROM n", {kRows - 1});
            sql::run(s->db,
                     numbers + "INSERT INTO 库存信息表 (ckmc, bm, jm, dw, sl, pjdj, je) SELECT '总仓库', 'C' || i, "
                               "'货' || i, '个', i % 13, 1 + (i % 7) * 0.25, (i % 13) * (1 + (i % 7) * 0.25) FROM n",
                     {kRows - 1});
            tx.commit();
        }
        // Listed last and gone before anything is written: every write of byRow's count goes row by row.
        byRow.stock("总仓库", "G8", null(), null(), null());
        StocktakeModel model, rows;
        model.setListing(Stocktake::listing(whole.db, {}, kMask));
        rows.setListing(Stocktake::listing(byRow.db, {}, kMask));
        sql::exec(byRow.db, "DELETE FROM 库存信息表 WHERE bm='G8'");
        for (StocktakeModel* m : {&model, &rows}) {
            m->startCount(kMask, kDay);
            if (keptBefore) {
                Stocktake::saveTemporary(m == &model ? whole.db : byRow.db, m->count(), kMask);
                m->clearChanged();
            }
            // Every row but each tenth counted off its book by -2 to 2; row 1501's count cleared.
            for (int i = 0; i < kRows; ++i) {
                if (i % 10 == 0)
                    continue;
                StocktakeRow r = m->rows().at(i);
                r[pd::Quantity] = i == 1501 ? QString() : num::plainNumber(r.numberOr0(pd::BookQuantity) + i % 5 - 2);
                if (i != 1501) {
                    ASSERT_TRUE(Stocktake::recompute(r, kMask));
                }
                m->setCells(i, r, {pd::Quantity, pd::Amount, pd::DiffQuantity, pd::DiffAmount});
            }
        }
        ASSERT_EQ(model.rows(), rows.rows().first(rows.rowCount() - 1));
        const StocktakeHeader header{"PDD-1", 1, kDay, "甲"};
        const Stocktake::EndResult a = Stocktake::endAndPost(whole.db, header, model.count(), kMask, true);
        const Stocktake::EndResult b = Stocktake::endAndPost(byRow.db, header, rows.count(), kMask, true);
        EXPECT_TRUE(a.posted) << a.postError.toStdString();
        EXPECT_TRUE(b.posted) << b.postError.toStdString();
        const QString lines =
            "SELECT bm, sl, pjdj, je, sjsl, sjdj, sjje, sysl, syje, pdrq FROM 盘点信息详表 ORDER BY bh";
        const QStringList stored = whole.texts(lines);
        EXPECT_EQ(stored.size(), kRows - 1);
        EXPECT_EQ(stored, byRow.texts(lines));
        // Typed, untyped, cleared (no line), typed.
        EXPECT_EQ(stored.value(1499), "C1499|4|1.25|5|6|1.25|7.5|2|2.5|2026-03-10");
        EXPECT_EQ(stored.value(1500), "C1500|5|1.5|7.5|5|1.5|7.5|0|0|2026-03-10");
        EXPECT_EQ(stored.value(1501), "C1502|7|2|14|7|2|14|0|0|2026-03-10");
        const QString head = "SELECT je, sjje, syje FROM 盘点信息表";
        EXPECT_EQ(whole.texts(head), byRow.texts(head));
        const QString book = "SELECT bm, sl, pjdj, je FROM 库存信息表 ORDER BY seq";
        EXPECT_EQ(whole.texts(book), byRow.texts(book));
    }
}

// A counted row whose stock row no longer names a warehouse gets no line: the end is refused, naming the row where the
// grid wrote it, and nothing is stored.
TEST_P(StocktakeCounts, ACountedRowWithoutItsWarehouseRefusesTheEnd) {
    const struct {
        const char* name;
        bool typed; // the row typed since the last 临时存盘
        QString refusal;
    } cases[] = {
        {"typed", true, "仓库【总仓库】中货品【货G1】的库存已不存在，无法结束盘点！"},
        {"kept", false, "盘点的库存记录已被其他用户改动，无法结束盘点！"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Set s(GetParam());
        if (!s.ok())
            GTEST_SKIP() << "no PostgreSQL server";
        s.stock("总仓库", "G1", 10, 3, 30);
        s.stock("总仓库", "G2", 4, 2.5, 10);
        StocktakeModel m;
        m.setListing(Stocktake::listing(s.db, {}, kMask));
        m.startCount(kMask, kDay);
        Stocktake::saveTemporary(s.db, m.count(), kMask);
        m.clearChanged();
        if (k.typed) {
            StocktakeRow r = m.rows().at(0);
            r[pd::Quantity] = "11";
            ASSERT_TRUE(Stocktake::recompute(r, kMask));
            m.setCells(0, r, {pd::Quantity, pd::Amount, pd::DiffQuantity, pd::DiffAmount});
        }
        sql::exec(s.db, "UPDATE 库存信息表 SET ckmc='' WHERE bm='G1'");
        try {
            Stocktake::endAndPost(s.db, {"PDD-1", 1, kDay, "甲"}, m.count(), kMask, true);
            ADD_FAILURE() << "not refused";
        } catch (const StocktakeRefused& e) {
            EXPECT_EQ(e.text(), k.refusal);
        }
        EXPECT_EQ(s.texts("SELECT count(*) FROM 盘点信息详表"), QStringList{"0"});
        EXPECT_EQ(s.texts("SELECT sl, sjsl FROM 库存信息表 ORDER BY seq"), (QStringList{"10|10", "4|4"}));
    }
}

// A row counted without a price (stocked after the last keep, its working figures empty) and kept so: the posting
// sets its quantity and leaves its average and its value as they are, each figure posted only where the count has
// one, whichever way the end writes.
TEST_P(StocktakeCounts, ACountWithoutAPriceKeepsTheStocksValue) {
    Set whole(GetParam()), byRow(GetParam());
    if (!whole.ok() || !byRow.ok())
        GTEST_SKIP() << "no PostgreSQL server";
    for (Set* s : {&whole, &byRow})
        s->stock("总仓库", "G1", 4, 2.5, 10);
    // Listed last and gone before anything is written: byRow's count is written row by row.
    byRow.stock("总仓库", "G8", null(), null(), null());
    StocktakeModel model, rows;
    model.setListing(Stocktake::listing(whole.db, {}, kMask));
    rows.setListing(Stocktake::listing(byRow.db, {}, kMask));
    sql::exec(byRow.db, "DELETE FROM 库存信息表 WHERE bm='G8'");
    for (StocktakeModel* m : {&model, &rows}) {
        StocktakeRow r = m->rows().at(0);
        ASSERT_EQ(r[pd::Code], "G1");
        ASSERT_TRUE(r.isEmpty(pd::Price));
        r[pd::Quantity] = "6";
        ASSERT_TRUE(Stocktake::recompute(r, kMask));
        ASSERT_TRUE(r.isEmpty(pd::Amount));
        m->setCells(0, r, {pd::Quantity, pd::Price, pd::Amount, pd::DiffQuantity, pd::DiffAmount});
    }
    const StocktakeHeader header{"PDD-1", 1, kDay, "甲"};
    for (const auto& [set, counted] : {std::pair{&whole, &model}, std::pair{&byRow, &rows}}) {
        SCOPED_TRACE(set == &whole ? "whole statements" : "row by row");
        // Kept first: the end takes the count from the stock row that holds it.
        Stocktake::saveTemporary(set->db, counted->count(), kMask);
        counted->clearChanged();
        EXPECT_EQ(set->texts("SELECT sjsl, sjdj, sjje FROM 库存信息表 WHERE bm='G1'"), QStringList{"6|<null>|<null>"});
        const Stocktake::EndResult e = Stocktake::endAndPost(set->db, header, counted->count(), kMask, true);
        EXPECT_TRUE(e.posted) << e.postError.toStdString();
        EXPECT_EQ(set->texts("SELECT sl, pjdj, je FROM 库存信息表 WHERE bm='G1'"), QStringList{"6|2.5|10"});
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StocktakeCounts, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Postgres" : "Sqlite"); });

// Counts the statements a SQLite connection starts, whoever runs them (a trigger's run inside one is not another).
class StatementTrace {
public:
    explicit StatementTrace(const QSqlDatabase& db)
        : m_db(*static_cast<sqlite3* const*>(db.driver()->handle().constData())) {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementTrace::seen, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    qint64 count = 0;

private:
    static int seen(unsigned, void* self, void*, void* text) {
        if (std::strncmp(static_cast<const char*>(text), "--", 2) != 0)
            ++static_cast<StatementTrace*>(self)->count;
        return 0;
    }
    sqlite3* m_db;
};

// The stocktake window on the demo set, on a fixed day, with `extra` more goods stocked in a warehouse of its own.
class StocktakeStatements : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        loginAsAdministrator();
    }
    void TearDown() override {
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }
    // The statements of 新盘点's first 临时存盘 and of 结束盘点 with posting after one row typed.
    QPair<qint64, qint64> statements(int extra) {
        const QSqlDatabase db = data()->conn();
        {
            sql::Transaction tx(db);
            for (int i = 0; i < extra; ++i) {
                sql::insertRow(
                    db, "库存信息表",
                    {{"ckmc", "盘点仓库"}, {"bm", QString("X%1").arg(i)}, {"sl", 1}, {"pjdj", 2}, {"je", 2}});
                stockMasters(db, "盘点仓库", QString("X%1").arg(i));
            }
            tx.commit();
        }
        main()->runCommand("N65");
        auto* w = forms::get<Tform_pddj>();
        w->ToolButton2Click();
        qint64 kept = 0, ended = 0;
        {
            const StatementTrace trace(db);
            w->ToolButton9Click();
            kept = trace.count;
        }
        // One row counted off its book.
        w->grid()->setText(0, pd::Quantity, num::plainNumber(w->model()->rows().at(0).numberOr0(pd::BookQuantity) + 1));
        m_boxes.script(dialogs::Button::Yes);
        m_boxes.script(dialogs::Button::Yes);
        {
            const StatementTrace trace(db);
            w->ToolButton15Click();
            ended = trace.count;
        }
        EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
        w->ToolButton11Click();
        return {kept, ended};
    }
};

// Keeping and ending a count are whole statements over the stock rows: their number does not grow with the rows.
TEST_F(StocktakeStatements, KeepingAndEndingDoNotGrowWithTheStock) {
    const QPair<qint64, qint64> few = statements(0);
    EXPECT_EQ(statements(300), few);
}

} // namespace
