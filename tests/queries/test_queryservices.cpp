/*
 * Checks the query-service functions for every document kind against a fresh temporary account set
 * per test. It covers criteria and find conditions turned into WHERE clauses, counts and sums,
 * sort memory, status texts, and document and line deletes together with their audit-queue rows.
 * SetUp writes the same four documents, one of them the placeholder numbered 0000000000, into each
 * member's tables in one transaction. A final test reruns the main statements on a PostgreSQL
 * database.
 */
#include "queries/documentkinds.h"
#include "queries/documentqueries.h"
#include "queryfixture.h"

#include "common/periodstamp.h"
#include "common/sql.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QSqlRecord>

namespace {

using namespace queries;
using querytest::addDocument;

QString nameOf(Member m) {
    return headerQuery(m).className;
}

// Three documents of every member, the placeholder header and a placeholder goods line.
class QueryServices : public ::testing::Test {
protected:
    // Each member gets D-1 (1 Jan, unaudited, G1 2×10 and G2 3×20), D-2 (31 Jan, audited, G1 1×5),
    // D-3 (1 Feb, G3 4×100) and the placeholder (15 Jan, code 000000000). Every non-stocktake
    // member adds a queue row per number, so each number has four.
    void SetUp() override {
        sql::Transaction tx(db());
        for (Member m : members()) {
            addDocument(db(), m, "D-1", "2026-01-01", "未审核", "一号库", {{"G1", 2, 10}, {"G2", 3, 20}});
            addDocument(db(), m, "D-2", "2026-01-31", "已审核", "二号库", {{"G1", 1, 5}});
            addDocument(db(), m, "D-3", "2026-02-01", "未审核", "一号库", {{"G3", 4, 100}});
            addDocument(db(), m, "0000000000", "2026-01-15", "未审核", "一号库", {{"000000000", 7, 70}});
        }
        tx.commit();
    }
    QSqlDatabase db() const { return m_set.db(); }

    // Headers matched by a criteria query of the member, as count and amount.
    Totals headers(Member m, const CriteriaValues& v) const {
        const HeaderQuery& h = headerQuery(m);
        // With the placeholder number and true, header 0000000000 is left out, giving 3 headers,
        // where the refresh test's empty key and false see 4.
        const Bound where =
            whereClause({h.table, h.key, "0000000000"}, criteriaCondition(h.criteria, v, false, h.hasAudit), true);
        return countWithSums(db(), h.table, h.sums, where);
    }
    Totals lines(Member m, const CriteriaValues& v) const {
        const HeaderQuery& h = headerQuery(m);
        const LineQuery& l = lineQuery(m);
        const Bound where =
            whereClause({l.table, "bm", "000000000"}, criteriaCondition(h.criteria, v, true, h.hasAudit), true);
        return countWithSums(db(), l.table, l.sums, where);
    }
    // The period 1 to 31 Jan 2026 is always filled in, ticked or not. A null text only ticks the
    // box; any other text, the empty one included, is stored under the control that the goods-in
    // criteria give that box, whatever member it is used with.
    static CriteriaValues ticked(std::initializer_list<std::pair<const char*, QString>> boxes) {
        CriteriaValues v;
        v.from = QDate(2026, 1, 1);
        v.to = QDate(2026, 1, 31);
        for (const auto& [box, text] : boxes) {
            v.ticked.insert(box);
            if (!text.isNull())
                for (const Criterion& c : headerQuery(Member::GoodsIn).criteria)
                    if (c.box == QLatin1String(box))
                        v.texts.insert(c.control, text);
        }
        return v;
    }

    testsupport::TempAccountSet m_set;
};

TEST_F(QueryServices, CriteriaAloneAndCombinedOnEveryMember) {
    const auto audit = [](CriteriaValues v, AuditFilter a) {
        v.audit = a;
        return v;
    };
    CriteriaValues reversed = ticked({{"CheckBox5", {}}});
    std::swap(reversed.from, reversed.to);
    // Traced from SetUp: with nothing ticked the counts are D-1, D-2 and D-3 with lines G1, G2,
    // G1, G3, so 3 and 4. The period keeps D-1 and D-2 with 3 lines. G1 leaves all 3 headers but 2
    // lines. Unaudited keeps D-1 and D-3 with 3 lines.
    const struct {
        const char* name;
        CriteriaValues values;
        qint64 headers; // -1: not applicable to the stocktake
        qint64 lines;
    } cases[] = {
        {"nothing ticked: all but the placeholder", {}, 3, 4},
        {"period, both ends included", ticked({{"CheckBox5", {}}}), 2, 3},
        {"period whose start lies after its end", reversed, 0, 0},
        {"number", ticked({{"CheckBox1", "D-1"}}), 1, 2},
        {"ticked box with an empty value adds nothing", ticked({{"CheckBox1", ""}}), 3, 4},
        {"value of an unticked box adds nothing",
         [] {
             CriteriaValues v;
             v.texts.insert("Edit1", "D-1");
             return v;
         }(),
         3, 4},
        {"number and period", ticked({{"CheckBox5", {}}, {"CheckBox1", "D-3"}}), 0, 0},
        {"goods code narrows the lines only", ticked({{"CheckBox7", "G1"}}), 3, 2},
        {"goods code and number", ticked({{"CheckBox7", "G1"}, {"CheckBox1", "D-1"}}), 1, 1},
        {"quote, percent and underscore are plain values", ticked({{"CheckBox1", "D'%_"}}), 0, 0},
        {"unaudited", audit({}, AuditFilter::Unaudited), 2, 3},
        {"audited within the period", audit(ticked({{"CheckBox5", {}}}), AuditFilter::Audited), 1, 1},
    };
    for (Member m : members()) {
        const bool stocktake = m == Member::Stocktake;
        for (const auto& c : cases) {
            const bool auditCase = c.values.audit != AuditFilter::All;
            // The stocktake has no audit state: the filter is ignored.
            const qint64 expectHeaders = stocktake && auditCase ? (c.values.ticked.isEmpty() ? 3 : 2) : c.headers;
            const qint64 expectLines = stocktake && auditCase ? (c.values.ticked.isEmpty() ? 4 : 3) : c.lines;
            EXPECT_EQ(headers(m, c.values).count, expectHeaders) << nameOf(m).toStdString() << ": " << c.name;
            EXPECT_EQ(lines(m, c.values).count, expectLines) << nameOf(m).toStdString() << ": " << c.name;
        }
    }
}

TEST_F(QueryServices, WarehouseCriterionUsesTheMembersColumn) {
    for (Member m : members()) {
        // Only D-2 lies in 二号库, so one header and one line match.
        const QString box = m == Member::Stocktake ? "CheckBox2" : "CheckBox4";
        CriteriaValues v;
        v.ticked.insert(box);
        for (const Criterion& c : headerQuery(m).criteria)
            if (c.box == box)
                v.texts.insert(c.control, "二号库");
        // The stocktake's warehouse box is for its lines only.
        EXPECT_EQ(headers(m, v).count, m == Member::Stocktake ? 3 : 1) << nameOf(m).toStdString();
        EXPECT_EQ(lines(m, v).count, 1) << nameOf(m).toStdString();
    }
}

TEST_F(QueryServices, RefreshListsThePlaceholders) {
    for (Member m : members()) {
        const HeaderQuery& h = headerQuery(m);
        // An empty key and false leave the placeholder in: 4 headers, and 5 lines counting its
        // line of code 000000000.
        const Totals all = countWithSums(db(), h.table, h.sums, whereClause({h.table, h.key, {}}, {}, false));
        EXPECT_EQ(all.count, 4) << nameOf(m).toStdString();
        const LineQuery& l = lineQuery(m);
        EXPECT_EQ(countWithSums(db(), l.table, l.refreshSums, whereClause({l.table, {}, {}}, {}, false)).count, 5);
    }
}

TEST_F(QueryServices, QueryBoxesAndSortMemory) {
    // The test expects the goods-code box CheckBox7 alone not to count as a query box, unlike
    // CheckBox6, and CheckBox2 of the stocktake and of the loss not to count either.
    EXPECT_FALSE(anyQueryBoxTicked(headerQuery(Member::GoodsIn).criteria, ticked({{"CheckBox7", "G1"}})));
    EXPECT_TRUE(anyQueryBoxTicked(headerQuery(Member::GoodsIn).criteria, ticked({{"CheckBox6", "x"}})));
    EXPECT_FALSE(anyQueryBoxTicked(headerQuery(Member::Stocktake).criteria, ticked({{"CheckBox2", "x"}})));
    EXPECT_FALSE(anyQueryBoxTicked(headerQuery(Member::Loss).criteria, ticked({{"CheckBox2", "x"}})));

    const QList<SortEntry>& sort = headerQuery(Member::Stocktake).sort;
    // One SortMemory serves all five calls, so each result depends on the texts passed before it.
    SortMemory memory;
    EXPECT_EQ(memory.columnFor(sort, "typed"), "pdhm") << "never matched: the first entry";
    EXPECT_EQ(memory.columnFor(sort, "损溢金额"), "syje");
    EXPECT_EQ(memory.columnFor(sort, ""), "syje") << "an empty entry keeps the previous column";
    // An unmatched text after a match keeps the remembered column instead of going back to the
    // first entry.
    EXPECT_EQ(memory.columnFor(sort, "other"), "syje");
    EXPECT_EQ(memory.columnFor(sort, "盘点日期"), "pdrq");
}

TEST_F(QueryServices, AmountSortIsNumeric) {
    const HeaderQuery& h = headerQuery(Member::GoodsIn);
    // Sorted by hjje descending, the amounts 100, 30 and 5 give D-3, D-1, D-2; compared as text
    // they would come out as 5, 30, 100.
    const Bound list = listStatement(h.table, whereClause({h.table, h.key, "0000000000"}, {}, true), "hjje", true);
    QStringList order;
    for (const QSqlRecord& r : sql::rows(db(), list.text, list.values))
        order << r.value("djbh").toString();
    EXPECT_EQ(order, QStringList({"D-3", "D-1", "D-2"}));
}

TEST_F(QueryServices, FindConditions) {
    const LineQuery& l = lineQuery(Member::GoodsIn);
    // Two extra lines whose numbers hold the LIKE wildcards _ and %, with no date, state or
    // warehouse, bring the table to 7 lines.
    sql::insertRow(db(), l.table, {{"djbh", "D_X"}, {"bm", "G9"}, {"sl", 1}, {"je", 1}});
    sql::insertRow(db(), l.table, {{"djbh", "D%Y"}, {"bm", "G9"}, {"sl", 1}, {"je", 1}});
    // On those 7 lines, like is a prefix match: D- gives D-1's 2 lines plus D-2 and D-3, 4. D_ and
    // D% each match only their literal number, 1. G gives G1, G2, G1, G3 and both G9, 6. 已审核 gives
    // only D-2's line.
    const struct {
        const char* caption;
        const char* comparison;
        QString value;
        qint64 count;
    } cases[] = {
        {"单据编号", "=", "D-1", 2},    {"单据编号", "like", "D-", 4}, {"单据编号", "like", "D_", 1},
        {"单据编号", "like", "D%", 1},  {"单据编号", "=", "D", 0},     {"货品编码", "like", "G", 6},
        {"审核状态", "=", "已审核", 1}, {"单据编号", "like", "d'", 0},
    };
    for (const auto& c : cases) {
        const std::optional<Bound> cond = findCondition(l.find, c.caption, c.comparison, c.value);
        ASSERT_TRUE(cond) << c.caption;
        // The condition is used alone, so the placeholder's line is in range too, though no value
        // here matches it.
        EXPECT_EQ(countWithSums(db(), l.table, l.sums, {" WHERE " + cond->text, cond->values}).count, c.count)
            << c.caption << " " << c.comparison << " " << c.value.toStdString();
    }
    EXPECT_FALSE(findCondition(l.find, "收货单位", "=", "x")) << "a caption of another member names no column";
    // The stocktake's lines offer no 审核状态 caption, so no column is found.
    EXPECT_FALSE(findCondition(lineQuery(Member::Stocktake).find, "审核状态", "=", "x"));
}

TEST_F(QueryServices, StatusTextsPerMember) {
    // The exact sums of columns, each of the one database value given.
    const auto sums = [](const QList<QPair<QString, QVariant>>& values) {
        QHash<QString, num::ExactSum> out;
        for (const auto& [column, value] : values)
            out[column].add(value);
        return out;
    };
    // Line totals: 2 rows, je 30.1, sl 5, sjje NULL and syje -1.5; the NULL sjje shows as 0 in the
    // stocktake text.
    Totals lineTotals;
    lineTotals.count = 2;
    lineTotals.sums = sums({{"je", 30.1}, {"sl", 5}, {"sjje", QVariant()}, {"syje", -1.5}});
    // Header totals: no rows, and a NULL hjje shown as 0. je holds the double 0.1 + 0.2, which is
    // not exactly 0.3 but shows as 0.3.
    Totals headerTotals;
    headerTotals.count = 0;
    headerTotals.sums = sums({{"hjje", QVariant()}, {"je", 0.1 + 0.2}, {"sjje", 100.0}, {"syje", QVariant()}});
    const QString pd = "2条记录,合计:帐面金额30.1元, 实际金额0元,损溢金额-1.5元";
    // The texts are compared character for character, including the double space after the comma
    // in some members' texts.
    const struct {
        Member m;
        QString header, criteria, find, refresh;
    } cases[] = {
        {Member::GoodsIn, "0条记录,合计总金额0元", "2条记录,合计总数量5, 合计总金额30.1元",
         "2条记录,合计总数量5, 合计总金额30.1元", "2条记录,合计总金额30.1元"},
        {Member::GoodsOut, "0条记录,合计总金额0元", "2条记录,合计总数量5,  合计总金额30.1元",
         "2条记录,合计总数量5, 合计总金额30.1元", "2条记录,合计总金额30.1元"},
        {Member::Transfer, "0条记录,合计总金额0元", "2条记录,合计总数量5, 合计总金额30.1元",
         "2条记录,合计总数量5,  合计总金额30.1元", "2条记录,合计总金额30.1元"},
        {Member::Loss, "0条记录,合计总金额0元", "2条记录,合计总数量5, 合计总金额30.1元",
         "2条记录,合计总数量5, 合计总金额30.1元", "2条记录,合计总金额30.1元"},
        {Member::Stocktake, "0条记录,合计:帐面金额0.3元, 实际金额100元,损溢金额0元", pd, pd, pd},
    };
    for (const auto& c : cases) {
        const LineQuery& l = lineQuery(c.m);
        EXPECT_EQ(statusText(headerQuery(c.m).status, headerTotals), c.header);
        EXPECT_EQ(statusText(l.criteriaStatus, lineTotals), c.criteria);
        EXPECT_EQ(statusText(l.findStatus, lineTotals), c.find);
        EXPECT_EQ(statusText(l.refreshStatus, lineTotals), c.refresh);
    }
    // The empty find text ends with 。 and has no space after the first comma, unlike pd.
    EXPECT_EQ(lineQuery(Member::Stocktake).findEmptyStatus, "0条记录,合计:帐面金额0元,实际金额0元,损溢金额0元。");
}

// ---- deletes ----

qint64 count(const QSqlDatabase& db, const QString& table, const QString& where = "1=1",
             const QVariantList& values = {}) {
    // Table and condition are pasted into the statement; values bind only the ? placeholders in
    // the condition.
    return sql::scalar(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where), values).toLongLong();
}

DocumentTables documentTables(Member m) {
    const HeaderQuery& h = headerQuery(m);
    return {h.table, h.lineTable, h.key, h.checkState, h.deleteQueue};
}

LineTables lineTables(Member m) {
    const LineQuery& l = lineQuery(m);
    return {l.table, l.headerTable, l.key, l.headerTotals, l.queueOnLast};
}

TEST_F(QueryServices, DocumentDeleteTakesLinesQueueAndHeaderTogether) {
    // A stock row with quantity 9, checked at the end, shows that no delete touches stock.
    sql::insertRow(db(), "库存信息表", {{"ckmc", "一号库"}, {"bm", "G1"}, {"sl", 9}});
    for (Member m : members()) {
        const HeaderQuery& h = headerQuery(m);
        const bool stocktake = m == Member::Stocktake;
        const qint64 queueBefore = count(db(), "单据审核表");
        // All members share 单据审核表, so the queue count is read again for each member.
        EXPECT_EQ(deleteDocument(db(), documentTables(m), "D-1"), DocumentDelete::Deleted) << nameOf(m).toStdString();
        EXPECT_EQ(count(db(), h.table, h.key + "='D-1'"), 0);
        EXPECT_EQ(count(db(), h.lineTable, h.key + "='D-1'"), 0);
        // D-2, D-3 and the placeholder remain.
        EXPECT_EQ(count(db(), h.table), 3) << "other documents stay";
        // The queue is keyed by number alone; the stocktake's delete leaves it alone.
        if (stocktake)
            EXPECT_EQ(count(db(), "单据审核表"), queueBefore);
        else
            EXPECT_EQ(count(db(), "单据审核表", "djbh='D-1'"), 0);
        // D-3's four queue rows, one from each non-stocktake member, survive D-1's delete.
        EXPECT_EQ(count(db(), "单据审核表", "djbh='D-3'"), 4);
        // Audited: refused unless the member has no audit state.
        EXPECT_EQ(deleteDocument(db(), documentTables(m), "D-2"),
                  stocktake ? DocumentDelete::Deleted : DocumentDelete::AlreadyAudited);
        EXPECT_EQ(deleteDocument(db(), documentTables(m), "nothing"), DocumentDelete::Missing);
    }
    EXPECT_EQ(count(db(), "库存信息表", "sl=9"), 1);
}

TEST_F(QueryServices, DocumentAuditedSinceListedIsRefusedAndAFailureChangesNothing) {
    const HeaderQuery& h = headerQuery(Member::GoodsIn);
    // D-3 is marked audited after SetUp; the delete still refuses it and keeps its one line.
    sql::exec(db(), "UPDATE 入库信息表 SET shbz='已审核' WHERE djbh='D-3'");
    EXPECT_EQ(deleteDocument(db(), documentTables(Member::GoodsIn), "D-3"), DocumentDelete::AlreadyAudited);
    EXPECT_EQ(count(db(), h.lineTable, "djbh='D-3'"), 1);

    // A trigger makes the header delete abort. The error surfaces as sql::Error, and D-1's lines
    // and queue rows stay with its header, so the delete's steps fail together.
    sql::exec(db(), "CREATE TRIGGER refuse BEFORE DELETE ON 入库信息表 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(deleteDocument(db(), documentTables(Member::GoodsIn), "D-1"), sql::Error);
    EXPECT_EQ(count(db(), h.lineTable, "djbh='D-1'"), 2);
    EXPECT_EQ(count(db(), "单据审核表", "djbh='D-1'"), 4) << "every member's queue row is still there";
    EXPECT_EQ(count(db(), h.table, "djbh='D-1'"), 1);
}

TEST_F(QueryServices, LineDeletes) {
    for (Member m : members()) {
        const LineQuery& l = lineQuery(m);
        const bool stocktake = m == Member::Stocktake;
        // The stocktake's header amount is je; the others keep the amount in hjje and the quantity
        // in hjsl.
        const QString total = stocktake ? "je" : "hjje";
        const auto bhOf = [&](const QString& doc, const QString& bm) {
            return sql::scalar(db(), QStringLiteral("SELECT bh FROM %1 WHERE %2=? AND bm=?").arg(l.table, l.key),
                               {doc, bm})
                .toLongLong();
        };
        const auto headerValue = [&](const QString& doc, const QString& column) {
            return sql::scalar(db(), QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(column, l.headerTable, l.key),
                               {doc});
        };
        // One of two lines: the header's totals follow.
        const qint64 g2 = bhOf("D-1", "G2");
        const LineInfo info = lineInfo(db(), lineTables(m), g2);
        EXPECT_TRUE(info.found);
        EXPECT_EQ(info.document, "D-1");
        EXPECT_EQ(info.documentLines, 2);
        EXPECT_EQ(deleteLine(db(), lineTables(m), g2, false), LineDelete::Deleted);
        // D-1 keeps only G1 (2×10): amount 10 and quantity 2. For the stocktake the counted amount
        // is twice the book amount, 20, and the difference is 10.
        EXPECT_DOUBLE_EQ(headerValue("D-1", total).toDouble(), 10);
        if (stocktake) {
            EXPECT_DOUBLE_EQ(headerValue("D-1", "sjje").toDouble(), 20);
            EXPECT_DOUBLE_EQ(headerValue("D-1", "syje").toDouble(), 10);
        } else {
            EXPECT_DOUBLE_EQ(headerValue("D-1", "hjsl").toDouble(), 2);
        }
        // Deleting the same bh again finds the line already gone.
        EXPECT_EQ(deleteLine(db(), lineTables(m), g2, false), LineDelete::LineGone);

        // The last line with No: the header stays, without lines and with nothing left in its totals.
        EXPECT_EQ(deleteLine(db(), lineTables(m), bhOf("D-1", "G1"), false), LineDelete::Deleted);
        EXPECT_DOUBLE_EQ(headerValue("D-1", total).toDouble(), 0);
        EXPECT_EQ(count(db(), l.table, l.key + "='D-1'"), 0);

        // The last line with Yes: header and queue row go (the stocktake keeps the queue).
        const qint64 queueBefore = count(db(), "单据审核表", "djbh='D-2'");
        EXPECT_EQ(deleteLine(db(), lineTables(m), bhOf("D-2", "G1"), true), LineDelete::Deleted);
        // With no header row left, scalar gives an invalid QVariant.
        EXPECT_FALSE(headerValue("D-2", l.key).isValid());
        EXPECT_EQ(count(db(), "单据审核表", "djbh='D-2'"), stocktake ? queueBefore : 0);

        // A line whose header is gone: refused, nothing changes.
        sql::exec(db(), QStringLiteral("DELETE FROM %1 WHERE %2='D-3'").arg(l.headerTable, l.key));
        EXPECT_EQ(deleteLine(db(), lineTables(m), bhOf("D-3", "G3"), false), LineDelete::HeaderMissing);
        EXPECT_EQ(count(db(), l.table, l.key + "='D-3'"), 1);
    }
}

TEST(PeriodStamp, EditsTheOneRowOrInsertsIt) {
    testsupport::TempAccountSet set;
    // After write and then clear, 日期表 must hold exactly one row whose dates both read 0000-00-00.
    PeriodStamp::write(set.db(), "2026-01-01", "2026-01-31");
    PeriodStamp::clear(set.db());
    const QList<QSqlRecord> rows = sql::rows(set.db(), "SELECT date1, date2 FROM 日期表");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(0).toString(), "0000-00-00");
    EXPECT_EQ(rows.first().value(1).toString(), "0000-00-00");
}

} // namespace

namespace {

using namespace queries;

// The same statements on a server set: bound dates, escaped prefixes, numeric sums and the deletes.
TEST(QueryServicesOnServer, CriteriaFindSortAndDeletes) {
    SKIP_WITHOUT_PG(server);
    testsupport::PgDatabase pg(*server, testsupport::uniqueDatabaseName("queries"));
    const QSqlDatabase db = pg.db();
    datagen::createSchema(db, schema::Database::AccountSet);
    // Code g1 is lower case here while the criterion asks for G1.
    querytest::addDocument(db, Member::GoodsIn, "D-1", "2026-01-01", "未审核", "一号库",
                           {{"g1", 2, 10}, {"G2", 3, 20}});
    querytest::addDocument(db, Member::GoodsIn, "D_2", "2026-01-31", "已审核", "二号库", {{"G1", 1, 5}});
    querytest::addDocument(db, Member::GoodsIn, "0000000000", "2026-01-15", "未审核", "一号库", {{"000000000", 1, 1}});
    const HeaderQuery& h = headerQuery(Member::GoodsIn);
    const LineQuery& l = lineQuery(Member::GoodsIn);

    CriteriaValues v;
    v.ticked = {"CheckBox5", "CheckBox7"};
    v.from = QDate(2026, 1, 1);
    v.to = QDate(2026, 1, 31);
    v.texts.insert("Edit3", "G1");
    // Within the period, D-1 (30) and D_2 (5) match: 2 headers summing to 35, with D-1 listed
    // first by descending amount.
    const Bound headerWhere =
        whereClause({h.table, h.key, "0000000000"}, criteriaCondition(h.criteria, v, false, true), true);
    const Totals headers = countWithSums(db, h.table, h.sums, headerWhere);
    EXPECT_EQ(headers.count, 2);
    EXPECT_EQ(headers.sum("hjje"), "35");
    const Bound list = listStatement(h.table, headerWhere, "hjje", true);
    EXPECT_EQ(sql::rows(db, list.text, list.values).first().value("djbh").toString(), "D-1");
    const Bound lineWhere =
        whereClause({l.table, "bm", "000000000"}, criteriaCondition(h.criteria, v, true, true), true);
    EXPECT_EQ(countWithSums(db, l.table, l.sums, lineWhere).count, 2) << "codes compare without regard to case";

    const auto found = [&](const char* comparison, const char* value) {
        const Bound c = *findCondition(l.find, "单据编号", comparison, value);
        return countWithSums(db, l.table, l.sums, {" WHERE " + c.text, c.values}).count;
    };
    // like D_ finds only D_2's line; like D finds D-1's two lines and D_2's, 3, since the
    // placeholder's number starts with 0.
    EXPECT_EQ(found("like", "D_"), 1);
    EXPECT_EQ(found("like", "D"), 3);
    EXPECT_EQ(found("=", "D'1"), 0);

    // Both flags are given as true here, and the audited D_2 is refused.
    EXPECT_EQ(deleteDocument(db, {h.table, h.lineTable, h.key, true, true}, "D_2"), DocumentDelete::AlreadyAudited);
    const LineTables lines{l.table, l.headerTable, l.key, l.headerTotals, l.queueOnLast};
    const qint64 bh = sql::scalar(db, "SELECT bh FROM 入库信息详表 WHERE bm='G2'").toLongLong();
    EXPECT_EQ(deleteLine(db, lines, bh, false), LineDelete::Deleted);
    // Deleting G2 (3×20) leaves D-1's total at its G1 line, 10.
    EXPECT_DOUBLE_EQ(sql::scalar(db, "SELECT hjje FROM 入库信息表 WHERE djbh='D-1'").toDouble(), 10);
    EXPECT_EQ(deleteDocument(db, {h.table, h.lineTable, h.key, true, true}, "D-1"), DocumentDelete::Deleted);
    EXPECT_EQ(sql::scalar(db, "SELECT count(*) FROM 入库信息详表 WHERE djbh='D-1'").toInt(), 0);
    EXPECT_EQ(sql::scalar(db, "SELECT count(*) FROM 单据审核表 WHERE djbh='D-1'").toInt(), 0);
}

} // namespace
