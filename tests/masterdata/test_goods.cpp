/*
 * Tests goods master data from the services up to the windows. It covers validation and writes in
 * GoodsService, filters, sort columns, deletes and stock figures in GoodsListService, the category
 * and location trees, and the Tform_hpzl list with its Tform_bchp dialog, used both as a menu
 * window and as a goods picker. Most fixtures fill a fresh TempAccountSet with the demo content
 * through fill, and the expected codes 0001..0020 come from that content. GoodsWindowTest builds
 * the forms, registers a GoodsCaller fake under every caller name, opens the set in Tform_data and
 * sets the amount mask before each test, then clears it all afterwards. GoodsMainRoad drives the
 * whole program from the main menu through KorvexFixture.
 */
#include "tests/support/korvexfixture.h"

#include "masterdata/goodsdialog.h"
#include "masterdata/goodslistservice.h"
#include "masterdata/goodsservice.h"
#include "masterdata/finddialog.h"
#include "masterdata/goodslistwindow.h"
#include "masterdata/trees.h"

#include "shell/rightsgate.h"

#include "common/categorytree.h"
#include "common/sql.h"
#include "platform/application.h"
#include "scripts/datagen/datagen.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <optional>

namespace {

using testsupport::TempAccountSet;

// Runs a built statement with its bound values and collects bm in result order, so comparisons
// check both which goods were selected and how they were sorted.
QStringList codesOf(const QSqlDatabase& db, const Statement& s) {
    QStringList out;
    for (const QSqlRecord& r : sql::rows(db, s.text, s.values))
        out << r.value("bm").toString();
    return out;
}

// Builds four-digit, zero-padded codes, for example codeRange(1, 3) gives 0001, 0002, 0003,
// matching the demo goods codes.
QStringList codeRange(int first, int last) {
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    return out;
}

// The table name is formatted into the text while the code is bound as a value.
int count(const QSqlDatabase& db, const QString& table, const QString& code) {
    return sql::scalar(db, QStringLiteral("select count(*) from %1 where bm=?").arg(table), {code}).toInt();
}

// value(0) returns an empty record when no goods matches, so comparing a missing goods still
// works.
QSqlRecord goodsRow(const QSqlDatabase& db, const QString& code) {
    return sql::rows(db, "select * from 货品信息表 where bm=?", {code}).value(0);
}

// Fields not passed stay empty strings, which the services treat as not filled.
GoodsInput input(const QString& bm, const QString& jm, const QString& dj = {}, const QString& rbdj = {},
                 const QString& jjsx = {}, const QString& jjxx = {}) {
    GoodsInput in;
    in.bm = bm;
    in.jm = jm;
    in.dj = dj;
    in.rbdj = rbdj;
    in.jjsx = jjsx;
    in.jjxx = jjxx;
    return in;
}

// std::nullopt means the column must be NULL. Otherwise the column must hold a value before it is
// compared, and the ASSERT returns from this helper early if it doesn't.
void expectNumber(const QVariant& stored, std::optional<double> expected, const char* column) {
    SCOPED_TRACE(column);
    if (!expected) {
        EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
        return;
    }
    ASSERT_FALSE(stored.isNull());
    EXPECT_DOUBLE_EQ(stored.toDouble(), *expected);
}

// The demo content, written in one transaction (the guard ends with the function, so later changes are not nested).
void fill(const QSqlDatabase& db) {
    sql::Transaction tx(db);
    datagen::fillDemoContent(db);
    tx.commit();
}

// A fresh set with the demo content: 3 warehouses with 2 locations each, 10 categories, goods 0001..0020, stock.
class GoodsData : public ::testing::Test {
protected:
    // Each test gets its own freshly filled set, so writes in one test never reach another.
    void SetUp() override { fill(db()); }
    QSqlDatabase db() const { return m_set.db(); }
    TempAccountSet m_set{true};
};

using GoodsServiceTest = GoodsData;

// Each case gives the input, the amount mask, the expected stored numbers (nullopt for NULL) and
// the initials. 3.14159 with mask 0.00 gives 3.14, and 1.0005 with 0.000 gives 1.001. -7.005 gives
// -7.01, half rounded away from zero. An empty price or upper limit is stored as 0, while an empty
// lower limit stays NULL and a typed 0 is stored as 0.
TEST_F(GoodsServiceTest, AddStoresRoundedPricesLimitsAndInitials) {
    struct Case {
        GoodsInput in;
        QString mask;
        std::optional<double> dj, rbdj, jjsx, jjxx;
        QString py;
    };
    const QList<Case> cases{
        {input("0101", "货品仓库", "12.5", "3.14159"), "0.00", 12.5, 3.14, 0, std::nullopt, "HPCK"},
        {input("0102", "中文", "2.675", "1.0005", "100", "5"), "0.000", 2.675, 1.001, 100, 5, "ZW"},
        {input("0103", "A货品", "", "", "", "0"), "0.00", 0, 0, 0, 0, "AHP"},
        {input("0104", "中文", "-7.005", ".5", "12.5", "-3"), "0.00", -7.01, 0.5, 12.5, -3, "ZW"},
        {input("0105", "螺丝", "1.23456", "0.0004", "", ""), "0.000", 1.235, 0, 0, std::nullopt, "LS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.bm.toStdString());
        // A new service per case, since the mask differs between cases.
        GoodsService(db(), c.mask).add(c.in);
        const QSqlRecord row = goodsRow(db(), c.in.bm);
        expectNumber(row.value("dj"), c.dj, "dj");
        expectNumber(row.value("rbdj"), c.rbdj, "rbdj");
        expectNumber(row.value("jjsx"), c.jjsx, "jjsx");
        expectNumber(row.value("jjxx"), c.jjxx, "jjxx");
        // Chinese characters give their pinyin initials, while Latin letters are kept, so A货品
        // gives AHP.
        EXPECT_EQ(row.value("py").toString(), c.py);
        EXPECT_FALSE(row.value("py").toString().contains(QChar(0)));
        EXPECT_EQ(row.value("jm").toString(), c.in.jm);
    }
}

// validate returns only the first refusal, in this order: code, name, duplicate code (only when
// adding), price, second price, upper limit, lower limit. field names the control to focus.
// Several cases hold more than one bad field, for example the first has an empty code and also an
// invalid price and limit, yet only the code is reported.
TEST_F(GoodsServiceTest, RefusalsComeInOrderAndWriteNothing) {
    struct Case {
        GoodsInput in;
        bool adding;
        QString message, field;
    };
    const QList<Case> cases{
        {input("", "", "x", "", "x"), true, "货品编码不可为空！", "Edit1"},
        {input("0150", "", "1.2.3"), true, "货品简名不可为空！", "Edit2"},
        {input("0001", "复印纸", "1.2.3"), true, "货品编码相同的货品记录已经存在！", "Edit1"},
        {input("0150", "新货品", "1.2.3"), true, "价格为非法数字！", "Edit6"},
        {input("0150", "新货品", "", "-"), true, "价格为非法数字！", "Edit7"},
        {input("0150", "新货品", "1", "2", "1..2", "x"), true, "警戒上限为非法数字！", "Edit8"},
        {input("0150", "新货品", "1", "2", "3", "--1"), true, "警戒下限为非法数字！", "Edit9"},
        {input("0150", "新货品", "", "", "", "."), true, "警戒下限为非法数字！", "Edit9"},
        {input("0001", "复印纸", "", "", "1-"), false, "警戒上限为非法数字！", "Edit8"},
    };
    // The service is const, so validate, add and modify are all callable without changing it.
    const GoodsService service(db(), "0.00");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const std::optional<GoodsRefusal> refusal = service.validate(c.in, c.adding);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_EQ(refusal->field, c.field);
        const QSqlRecord before = goodsRow(db(), "0001");
        // A refused input makes add or modify throw Failure. Afterwards 0150 must not exist and
        // 0001 must equal its copy from before.
        EXPECT_THROW(c.adding ? service.add(c.in) : service.modify(c.in), Failure);
        EXPECT_EQ(count(db(), "货品信息表", "0150"), 0);
        EXPECT_EQ(goodsRow(db(), "0001"), before);
    }
    // A changed goods keeps its code; only adding asks whether the code is taken.
    EXPECT_FALSE(service.validate(input("0001", "复印纸"), false).has_value());
}

// The cases run in turn on the same goods, so each starts from the row the previous one left. An
// empty upper limit writes 0, while an empty lower limit keeps the stored value: 10 in the first
// case and 3 in the third. The price 28.456 rounds to 28.46 with mask 0.00, and the empty second
// price becomes 0.
TEST_F(GoodsServiceTest, ModifyWritesEveryFieldKeepsAnEmptyLowerLimitAndCascades) {
    struct Case {
        QString jjsx, jjxx;
        double expectedJjsx, expectedJjxx;
    };
    // 0012 starts with the limits 0 and 10 and has a stock row in 五金仓库.
    const QList<Case> cases{{"", "", 0, 10}, {"20", "3", 20, 3}, {"", "", 0, 3}, {"7.5", "-1", 7.5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.jjsx + "/" + c.jjxx).toStdString());
        GoodsInput in = input("0012", "自攻螺钉", "28.456", "", c.jjsx, c.jjxx);
        in.xh = "M4x25";
        GoodsService(db(), "0.00").modify(in);
        const QSqlRecord row = goodsRow(db(), "0012");
        EXPECT_DOUBLE_EQ(row.value("jjsx").toDouble(), c.expectedJjsx);
        EXPECT_DOUBLE_EQ(row.value("jjxx").toDouble(), c.expectedJjxx);
        EXPECT_DOUBLE_EQ(row.value("dj").toDouble(), 28.46);
        EXPECT_DOUBLE_EQ(row.value("rbdj").toDouble(), 0);
        EXPECT_EQ(row.value("py").toString(), "ZGLD");
        // Fields emptied in the dialog are emptied in the row (unlike the other master dialogs).
        EXPECT_TRUE(row.value("gg").isNull());
        EXPECT_TRUE(row.value("qm").isNull());
        // The cascade copies the new name and model into the goods' stock row.
        EXPECT_EQ(sql::scalar(db(), "select jm || '/' || xh from 库存信息表 where bm='0012'").toString(),
                  "自攻螺钉/M4x25");
    }
    EXPECT_EQ(count(db(), "货品信息表", "0012"), 1);
}

// The trigger aborts every stock update, so the cascade inside modify fails. The goods row must
// still equal its earlier copy, which shows the goods update and the cascade are undone as one.
TEST_F(GoodsServiceTest, AFailingCascadeUndoesTheWholeChange) {
    sql::exec(db(), "create trigger no_stock_update before update on 库存信息表 "
                    "begin select raise(abort, 'stock is locked'); end");
    const QSqlRecord before = goodsRow(db(), "0014");
    EXPECT_THROW(GoodsService(db(), "0.00").modify(input("0014", "绝缘胶布", "9")), sql::Error);
    EXPECT_EQ(goodsRow(db(), "0014"), before);
    // A goods deleted meanwhile is no silent success either.
    EXPECT_THROW(GoodsService(db(), "0.00").modify(input("0999", "不存在")), sql::Error);
    EXPECT_EQ(count(db(), "货品信息表", "0999"), 0);
}

using GoodsListServiceTest = GoodsData;

// With summing, a category also takes in goods of every category below it. Without summing it
// holds only the goods directly filed under it. Summed, the root 货品类别 gives all 20 goods and
// unsummed none. Summed, an unknown category also gives all 20.
TEST_F(GoodsListServiceTest, CategoryFilterWithAndWithoutSummingAtEveryLevel) {
    struct Case {
        QString category;
        bool summing;
        QStringList codes;
    };
    const QList<Case> cases{
        {"办公用品", false, {"0007", "0008"}},
        {"办公用品", true, codeRange(1, 8)},
        {"纸张本册", false, {"0003", "0004"}},
        {"纸张本册", true, codeRange(1, 4)},
        {"复印纸", false, {"0001", "0002"}},
        {"复印纸", true, {"0001", "0002"}},
        {"五金工具", true, codeRange(9, 14)},
        {"电子产品", true, codeRange(15, 20)},
        {"电子产品", false, {"0020"}},
        {"货品类别", true, codeRange(1, 20)},
        {"货品类别", false, {}},
        {"无此类别", true, codeRange(1, 20)},
    };
    const GoodsListService service(db());
    for (const Case& c : cases) {
        SCOPED_TRACE((c.category + (c.summing ? " summed" : "")).toStdString());
        const Statement s = service.categoryFilter(c.category, c.summing, "货品编码", false);
        EXPECT_EQ(codesOf(db(), s), c.codes);
        // The category name must be a bound value, never part of the SQL text.
        EXPECT_FALSE(s.text.contains(c.category)) << "values are bound";
    }
}

// sortColumn maps a caption from sortCaptions to its column and maps any other text to jm, so text
// that is not a caption never reaches the ORDER BY. Prices sort by numeric value in both
// directions.
TEST_F(GoodsListServiceTest, SortColumnsComeFromTheListAndPricesSortByValue) {
    EXPECT_EQ(GoodsListService::sortCaptions(),
              QStringList({"货品简称", "货品编码", "型号", "规格", "单价", "警戒上限", "警戒下限"}));
    EXPECT_EQ(GoodsListService::sortColumn("单价"), "dj");
    EXPECT_EQ(GoodsListService::sortColumn("bm; drop table 货品信息表"), "jm");
    const GoodsListService service(db());
    EXPECT_EQ(codesOf(db(), service.categoryFilter("电子产品", true, "单价", true)),
              QStringList({"0018", "0016", "0015", "0017", "0020", "0019"}));
    EXPECT_EQ(codesOf(db(), service.categoryFilter("电子产品", true, "单价", false)),
              QStringList({"0019", "0020", "0017", "0015", "0016", "0018"}));
}

TEST_F(GoodsListServiceTest, LocationFilterTakesTheLocationOfTheNode) {
    const GoodsListService service(db());
    // A location node's text resolves to the string warehouse-location, the form used by
    // locationFilter.
    EXPECT_EQ(service.locationReference("A区货架(HW001)"), "总仓库-A区货架");
    EXPECT_EQ(service.locationReference("防潮柜(HW005)"), "电子仓库-防潮柜");
    // A warehouse node is no location, so no reference comes back.
    EXPECT_FALSE(service.locationReference("总仓库").has_value());
    EXPECT_EQ(codesOf(db(), GoodsListService::locationFilter("总仓库-A区货架", "货品编码", false)),
              QStringList({"0001", "0002", "0008"}));
    EXPECT_EQ(codesOf(db(), GoodsListService::locationFilter("电子仓库-防潮柜", "货品编码", true)),
              QStringList({"0018", "0017"}));
    // A bare warehouse name is no location reference and matches no goods.
    EXPECT_TRUE(codesOf(db(), GoodsListService::locationFilter("总仓库", "货品编码", false)).isEmpty());
}

// directionFilter keeps the current filter and only changes direction. In category mode it matches
// goods of that one category, without children. A location text in category mode matches nothing,
// and an empty filter lists every goods.
TEST_F(GoodsListServiceTest, DirectionClickFiltersByTheCategoryItselfOrTheLocation) {
    struct Case {
        QString filter;
        bool categoryMode, descending;
        QStringList codes;
    };
    const QList<Case> cases{
        {"办公用品", true, false, {"0007", "0008"}}, // a level-1 category without its children
        {"办公用品", true, true, {"0008", "0007"}},
        {"总仓库-A区货架", false, false, {"0001", "0002", "0008"}},
        {"总仓库-A区货架", true, false, {}},
        {"", true, false, codeRange(1, 20)},
        {"", false, true,
         [] {
             // Descending by code over all goods is the ascending range reversed.
             QStringList l = codeRange(1, 20);
             std::reverse(l.begin(), l.end());
             return l;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        EXPECT_EQ(codesOf(db(), GoodsListService::directionFilter(c.filter, c.categoryMode, "货品编码", c.descending)),
                  c.codes);
    }
}

// The refresh sorts by code as text, so 0000 comes first and 0010A falls between 0010 and 0011, at
// index 10 of the range.
TEST_F(GoodsListServiceTest, RefreshListsEveryGoodsByCode) {
    sql::insertRow(db(), "货品信息表", {{"bm", "0000"}, {"jm", "最后录入"}});
    sql::insertRow(db(), "货品信息表", {{"bm", "0010A"}, {"jm", "插入"}});
    QStringList expected = codeRange(1, 20);
    expected.insert(10, "0010A");
    expected.prepend("0000");
    EXPECT_EQ(codesOf(db(), GoodsListService::refresh()), expected);
}

TEST_F(GoodsListServiceTest, DeleteWithOrWithoutStockRowsAndAFailureLeavesBoth) {
    struct Case {
        const char* name;
        bool withStock;
        bool failing;
        int goodsLeft, stockLeft;
    };
    // Each case is goods left, then stock rows left. The failing case shows that a refused goods
    // delete also keeps the two stock rows that would have gone with it.
    const QList<Case> cases{
        {"goods only", false, false, 0, 2},
        {"with stock", true, false, 0, 0},
        {"goods delete fails", true, true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case deletes 0014, so each builds and fills its own set.
        TempAccountSet set(true);
        fill(set.db());
        if (c.failing)
            sql::exec(set.db(), "create trigger keep_goods before delete on 货品信息表 "
                                "begin select raise(abort, 'goods are locked'); end");
        const GoodsListService service(set.db());
        if (c.failing)
            EXPECT_THROW(service.remove("0014", c.withStock), sql::Error);
        else
            service.remove("0014", c.withStock);
        EXPECT_EQ(count(set.db(), "货品信息表", "0014"), c.goodsLeft);
        EXPECT_EQ(count(set.db(), "库存信息表", "0014"), c.stockLeft);
        // Other goods, conversions and document lines stay.
        EXPECT_EQ(sql::scalar(set.db(), "select count(*) from 货品信息表").toInt(), 19 + c.goodsLeft);
        // 0019's stock rows show that a delete reaches only the chosen goods.
        EXPECT_EQ(count(set.db(), "库存信息表", "0019"), 2);
    }
}

// The total stock is the decimal sum of the quantities stored: 0.2 + 0.9 − 1.02 reads 0.08.
TEST_F(GoodsListServiceTest, TheStockTotalIsADecimalSum) {
    const GoodsListService service(db());
    int n = 0;
    // Each quantity goes into its own warehouse, 仓1 to 仓3. Summing these three as binary doubles
    // leaves trailing digits, which the expected 0.08 excludes.
    for (double sl : {0.2, 0.9, -1.02})
        sql::insertRow(db(), "库存信息表", {{"ckmc", QString("仓%1").arg(++n)}, {"bm", "0002"}, {"sl", sl}});
    EXPECT_EQ(service.stockTotal("0002"), "0.08");
}

TEST_F(GoodsListServiceTest, StockPanelRowsAndTotal) {
    const GoodsListService service(db());
    // Each row is warehouse, quantity and average price as display text. The total adds the
    // quantities 40 and 120 to 160.
    EXPECT_EQ(service.stockRows("0014"), (QList<StockPanelRow>{{"总仓库", "40", "1.75"}, {"五金仓库", "120", "1.75"}}));
    EXPECT_EQ(service.stockTotal("0014"), "160");
    EXPECT_TRUE(service.stockRows("0002").isEmpty());
    // With no stock rows the total is empty rather than 0.
    EXPECT_EQ(service.stockTotal("0002"), "");

    sql::insertRow(db(), "库存信息表", {{"ckmc", "A"}, {"bm", "0002"}, {"sl", 100.1}, {"pjdj", 2.345678}});
    sql::insertRow(db(), "库存信息表", {{"ckmc", "B"}, {"bm", "0002"}, {"sl", 200.2}});
    EXPECT_EQ(service.stockTotal("0002"), "300.3");
    // A stock row without an average price shows an empty price cell.
    EXPECT_EQ(service.stockRows("0002"), (QList<StockPanelRow>{{"A", "100.1", "2.345678"}, {"B", "200.2", ""}}));

    // The panel shows 149 rows; the total counts them all.
    {
        sql::Transaction tx(db());
        // All 160 rows go in under one transaction, and each has its own warehouse name 0 to 159.
        for (int i = 0; i < 160; ++i)
            sql::insertRow(db(), "库存信息表", {{"ckmc", QString::number(i)}, {"bm", "0900"}, {"sl", 1}});
        tx.commit();
    }
    const QList<StockPanelRow> many = service.stockRows("0900");
    // Only the first 149 rows in insertion order come back, from 0 to 148, while the total still
    // counts all 160.
    ASSERT_EQ(many.size(), 149);
    EXPECT_EQ(many.first().ckmc, "0");
    EXPECT_EQ(many.last().ckmc, "148");
    EXPECT_EQ(service.stockTotal("0900"), "160");
}

using TreeTest = GoodsData;

// Produces one line per node, indented two spaces per depth and suffixed with kind and level, so a
// whole tree compares as one list.
QStringList outline(const TreeNode& node, int depth = 0) {
    QStringList out{QString(depth * 2, ' ') + node.text + QStringLiteral("/%1/%2").arg(node.kind).arg(node.level)};
    for (const TreeNode& c : node.children)
        out << outline(c, depth + 1);
    return out;
}

TEST_F(TreeTest, CategoryTreeShowsOnlyTheChainsInTableOrder) {
    // Outside the chain: a level-3 row under a level-1 parent, a level 4, an orphan; a second parent of the same
    // name gets the same children.
    for (const auto& [hplb, csy, bs] : {std::tuple{"直挂三级", "办公用品", "3"}, std::tuple{"四级", "复印纸", "4"},
                                        std::tuple{"孤儿", "不存在", "2"}, std::tuple{"五金工具", "", "1"}})
        sql::insertRow(db(), "货品类别表", {{"hplb", hplb}, {"csy", csy}, {"bs", bs}});
    // Only the root (kind 0), then level 1, 2 and 3 chains in table order appear. The level-3 row
    // under a level-1 parent, the level 4 and the orphan do not. The second 五金工具 row comes last
    // and repeats the first one's children.
    const QStringList expected{"货品类别/0/0",     "  办公用品/1/1",   "    纸张本册/1/2",   "      复印纸/1/3",
                               "    书写工具/1/2", "  五金工具/1/1",   "    手动工具/1/2",   "    紧固件/1/2",
                               "  电子产品/1/1",   "    电脑配件/1/2", "      存储设备/1/3", "  五金工具/1/1",
                               "    手动工具/1/2", "    紧固件/1/2"};
    EXPECT_EQ(outline(categorytree::build(db())), expected);
}

TEST_F(TreeTest, LocationTreeAndTheWidgetFill) {
    sql::insertRow(db(), "仓库信息表", {{"ckmc", "空仓库"}});
    sql::insertRow(db(), "货位信息表", {{"ckmc", "无此仓库"}, {"hwmc", "X"}, {"bs", "X(HW099)"}});
    sql::insertRow(db(), "货位信息表", {{"ckmc", "总仓库"}, {"hwmc", "C区"}, {"bs", "C区(HW007)"}});
    // Warehouses come from 仓库信息表, so the warehouse without locations still appears. The location
    // whose warehouse does not exist is dropped, and C区 joins 总仓库 after its other locations.
    const TreeNode root = trees::locationTree(db());
    const QStringList expected{
        "货位资料/0/0",       "  总仓库/2/1",          "    A区货架(HW001)/3/2",  "    B区货架(HW002)/3/2",
        "    C区(HW007)/3/2", "  五金仓库/2/1",        "    一号货架(HW003)/3/2", "    二号货架(HW004)/3/2",
        "  电子仓库/2/1",     "    防潮柜(HW005)/3/2", "    三号货架(HW006)/3/2", "  空仓库/2/1"};
    EXPECT_EQ(outline(root), expected);

    QTreeWidget tree;
    trees::fill(&tree, categorytree::build(db()));
    // A fill after another replaces the first tree, so only one top item remains.
    trees::fill(&tree, root); // a second fill replaces the first
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_TRUE(top->isExpanded());
    EXPECT_EQ(trees::kindOf(top), TreeNode::Root);
    // The third warehouse under the root is 电子仓库, and its first location is 防潮柜.
    QTreeWidgetItem* location = top->child(2)->child(0);
    EXPECT_EQ(location->text(0), "防潮柜(HW005)");
    EXPECT_EQ(trees::kindOf(location), TreeNode::Location);
    EXPECT_EQ(trees::levelOf(location), 2);
    EXPECT_EQ(trees::kindOf(top->child(2)), TreeNode::Warehouse);
}

// A document or query window as the goods picker sees it: the line grid, the warehouse boxes, the fields and the
// handlers the picker runs.
class GoodsCaller : public QWidget {
    Q_OBJECT
public:
    // The object names are the ones the picker looks controls up by. The grid has 4 rows and 10
    // columns, which covers the line columns written.
    explicit GoodsCaller(const QString& name) {
        setObjectName(name);
        grid = new QTableWidget(4, 10, this);
        grid->setObjectName("StringGrid1");
        for (const char* box : {"ComboBox1", "ComboBox3"}) {
            auto* b = new QComboBox(this);
            b->setEditable(true);
            b->setObjectName(QLatin1String(box));
        }
        for (const char* edit : {"Edit1", "Edit2", "Edit3"})
            (new QLineEdit(this))->setObjectName(QLatin1String(edit));
        (new QLabel(this))->setObjectName("Label6");
    }
    // Each handler only records that it ran, so a test can check which handlers the picker called
    // and in what order.
    Q_INVOKABLE void ActbdExecute() { calls << "ActbdExecute"; }
    // Records the code in column 1 at call time, which shows whether the line was already written
    // when the handler ran.
    Q_INVOKABLE void ActpdcfExecute() { calls << "ActpdcfExecute:" + cell(1); }
    QString cell(int column) const {
        QTableWidgetItem* i = grid->item(grid->currentRow(), column);
        return i ? i->text() : QString();
    }
    // Reads whichever of combo box, line edit or label carries the name. Any other name reaches
    // qobject_cast<QLabel*> with no label to return.
    QString text(const char* control) const {
        QObject* c = findChild<QObject*>(QLatin1String(control));
        if (auto* b = qobject_cast<QComboBox*>(c))
            return b->currentText();
        if (auto* e = qobject_cast<QLineEdit*>(c))
            return e->text();
        return qobject_cast<QLabel*>(c)->text();
    }
    // Writes through the same writeControl function the program uses to fill caller controls.
    void setText(const char* control, const QString& text) { writeControl(this, QLatin1String(control), text); }
    QTableWidget* grid;
    QStringList calls;
};

// The document windows that take a goods line in their grid.
const QStringList lineCallers{"Tform_hprk", "Tform_csrk", "Tform_hpck", "Tform_hptk", "Tform_hpsh",
                              "Tform_hpjc", "Tform_hphr", "Tform_hptk_rk", "Tform_hptk_ck"};
// The query windows that take goods fields into edits and a label.
const QStringList queryCallers{"Tform_wplx", "Tform_kccx",  "Tform_kctjb", "Tform_csrkcx",
                               "Tform_kchz", "Tform_hpbxb", "Tform_jxchz"};

// A tool button keeps its QAction in the toolAction property, and the button counts as shown when
// that action is visible.
bool toolShown(MasterListWindow* list, const QString& name) {
    auto* a = qobject_cast<QAction*>(list->tool(name)->property("toolAction").value<QObject*>());
    return a && a->isVisible();
}

// The goods list and dialog with the data module and a fake window for every caller, over the demo content plus
// 0900 and 0901 without prices (0900 has a stock row at 0 in 五金仓库, 0901 one at 2.345678 in 总仓库).
class GoodsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fill(m_set.db());
        for (const char* code : {"0900", "0901"})
            sql::insertRow(m_set.db(), "货品信息表", {{"bm", code}, {"jm", "无价货品"}, {"dw", "个"}});
        sql::insertRow(m_set.db(), "库存信息表", {{"ckmc", "五金仓库"}, {"bm", "0900"}, {"sl", 1}, {"pjdj", 0}});
        sql::insertRow(m_set.db(), "库存信息表", {{"ckmc", "总仓库"}, {"bm", "0901"}, {"sl", 1}, {"pjdj", 2.345678}});
        // Creates the data module, the find dialog, the goods list and the goods dialog under the
        // names the program looks them up by.
        QList<forms::Entry> entries{{"Tform_data", [] { return new Tform_data; }},
                                    {"Tform_gyscx", [] { return new Tform_gyscx; }},
                                    {"Tform_hpzl", [] { return new Tform_hpzl; }},
                                    {"Tform_bchp", [] { return new Tform_bchp; }}};
        forms::createAll(entries);
        // Registers a fake under every caller name, so the picker finds a window for every
        // caption.
        for (const QString& name : lineCallers + queryCallers)
            forms::ensure(name, [name] { return new GoodsCaller(name); });
        Tform_data::current()->openSet(m_set.path());
        // Sets the amount mask 0.00 that the dialog and list format prices with.
        LoginState::instance().setSetSettings("0.00", "", "", "");
    }
    void TearDown() override {
        forms::clear();
        // Runs the pending deferred deletes now, so the forms are gone before the next test
        // creates its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LoginState::instance().reset();
    }
    Tform_hpzl* list() const { return forms::get<Tform_hpzl>(); }
    Tform_bchp* dialog() const { return forms::get<Tform_bchp>(); }
    GoodsCaller* caller(const QString& name) const { return qobject_cast<GoodsCaller*>(forms::object(name)); }
    QSqlDatabase db() const { return Tform_data::current()->conn(); }
    // Scans the list's dataset for the code and makes that row current. The test stops if the code
    // is not listed.
    void select(const QString& code) {
        for (int r = 0; r < list()->rowCount(); ++r)
            if (list()->dataset()->record(r).value("bm").toString() == code)
                list()->setCurrentRow(r);
        ASSERT_EQ(list()->currentRecord().value("bm").toString(), code);
    }
    QStringList listed() const {
        QStringList out;
        for (int r = 0; r < list()->rowCount(); ++r)
            out << list()->dataset()->record(r).value("bm").toString();
        return out;
    }
    QString gridText(int row, int column) const {
        return list()->grid()->model()->index(row, column).data().toString();
    }
    template <class T> T* in(QWidget* w, const char* name) const { return w->findChild<T*>(QLatin1String(name)); }

    TempAccountSet m_set{true};
    testsupport::Boxes m_boxes;
};

// Column 6 gets a price that depends on the caption. Where nothing is found, most captions keep
// old, while transfer and loss write an empty cell. For out, transfer and loss, the price comes
// from the stock row in the warehouse box's warehouse when one exists: 0014 gives 1.75 in 总仓库 and
// 3 in 电子仓库, and 0900 gives 0 in 五金仓库. Out and transfer documents run two handlers, while borrow,
// return and return-goods documents run none.
TEST_F(GoodsWindowTest, EveryDocumentCaptionWritesTheLineAndItsPrice) {
    struct Case {
        QString caption, caller, warehouseBox, warehouse, code;
        QString price; // "old": the cell keeps its text
        QStringList handlers;
    };
    const QStringList pdcf{"ActpdcfExecute:"};
    const QStringList bdPdcf{"ActbdExecute", "ActpdcfExecute:"};
    const QList<Case> cases{
        {"入库单-选择货品", "Tform_hprk", "", "", "0001", "19.5", pdcf},
        {"入库单-选择货品", "Tform_hprk", "", "", "0900", "old", pdcf},
        {"初始入库-选择货品", "Tform_csrk", "", "", "0005", "1.15", pdcf},
        {"初始入库-选择货品", "Tform_csrk", "", "", "0900", "old", pdcf},
        {"出库单-选择货品", "Tform_hpck", "ComboBox3", "总仓库", "0014", "1.75", bdPdcf},
        {"出库单-选择货品", "Tform_hpck", "ComboBox3", "电子仓库", "0014", "3", bdPdcf},
        {"出库单-选择货品", "Tform_hpck", "ComboBox3", "电子仓库", "0900", "old", bdPdcf},
        {"出库单-选择货品", "Tform_hpck", "ComboBox3", "五金仓库", "0900", "0", bdPdcf},
        {"调库单-选择货品", "Tform_hptk", "ComboBox1", "五金仓库", "0019", "0.95", bdPdcf},
        {"调库单-选择货品", "Tform_hptk", "ComboBox1", "总仓库", "0019", "0.92", bdPdcf},
        {"调库单-选择货品", "Tform_hptk", "ComboBox1", "总仓库", "0900", "", bdPdcf},
        {"调库单-选择货品", "Tform_hptk", "ComboBox3", "五金仓库", "0019", "0.92", bdPdcf},
        {"损耗单-选择货品", "Tform_hpsh", "ComboBox3", "电子仓库", "0018", "318", pdcf},
        {"损耗单-选择货品", "Tform_hpsh", "ComboBox3", "总仓库", "0901", "2.345678", pdcf},
        {"损耗单-选择货品", "Tform_hpsh", "ComboBox3", "电子仓库", "0900", "", pdcf},
        {"借货单-选择货品", "Tform_hpjc", "", "", "0009", "24.8", {}},
        {"借货单-选择货品", "Tform_hpjc", "", "", "0900", "old", {}},
        {"还货单-选择货品", "Tform_hphr", "", "", "0009", "24.8", {}},
        {"还货单-选择货品", "Tform_hphr", "", "", "0900", "old", {}},
        {"退货入库单-选择货品", "Tform_hptk_rk", "", "", "0009", "36", {}},
        {"退货入库单-选择货品", "Tform_hptk_rk", "", "", "0900", "old", {}},
        {"退货出库单-选择货品", "Tform_hptk_ck", "", "", "0009", "24.8", {}},
        {"退货出库单-选择货品", "Tform_hptk_ck", "", "", "0900", "old", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.caption + " " + c.warehouse + " " + c.code).toStdString());
        GoodsCaller* target = caller(c.caller);
        target->calls.clear();
        target->grid->clearContents();
        // Seeds old in the price cell of the current row, so a kept price can be told apart from a
        // written one.
        target->grid->setItem(2, 6, new QTableWidgetItem("old"));
        target->grid->setCurrentCell(2, 0);
        target->setText("ComboBox1", "");
        target->setText("ComboBox3", "");
        if (!c.warehouseBox.isEmpty())
            target->setText(c.warehouseBox.toLatin1().constData(), c.warehouse);
        target->show();
        list()->openAsPicker(target, c.caption);
        // While the picker is open the caller is disabled, and the picker's own tool ToolButton11
        // is shown.
        EXPECT_FALSE(target->isEnabled());
        EXPECT_TRUE(toolShown(list(), "ToolButton11"));
        select(c.code);
        list()->pickCurrent();

        const QSqlRecord g = goodsRow(db(), c.code);
        EXPECT_EQ(target->grid->currentRow(), 2);
        // After the pick, the caller's cursor stays on row 2 and moves to column 5, which is left
        // empty.
        EXPECT_EQ(target->grid->currentColumn(), 5);
        EXPECT_EQ(target->cell(0), g.value("jm").toString());
        EXPECT_EQ(target->cell(1), c.code);
        EXPECT_EQ(target->cell(2), g.value("xh").toString());
        EXPECT_EQ(target->cell(3), g.value("gg").toString());
        EXPECT_EQ(target->cell(4), g.value("dw").toString());
        EXPECT_EQ(target->cell(6), c.price);
        EXPECT_EQ(target->cell(8), g.value("cshw").toString());
        EXPECT_EQ(target->cell(5), "");
        QStringList handlers = c.handlers;
        if (!handlers.isEmpty())
            handlers.last() += c.code; // the duplicate check sees the written line
        EXPECT_EQ(target->calls, handlers);
        EXPECT_TRUE(target->isEnabled());
        EXPECT_FALSE(list()->isVisible());
        EXPECT_FALSE(toolShown(list(), "ToolButton11"));
        EXPECT_EQ(list()->status(), "选中当前记录");
        target->hide();
    }
}

// Each query caption writes its own fields, enables only the windows it wrote to and closes the
// list. 库存查询 writes into both Tform_kccx and Tform_kctjb. Every other query window stays disabled
// and keeps before in Edit1.
TEST_F(GoodsWindowTest, EveryQueryCaptionWritesItsFieldsAndEnablesOnlyItsWindows) {
    struct Case {
        QString caption, code;
        QList<std::tuple<QString, const char*, QString>> writes; // window, control, text
    };
    const QList<Case> cases{
        {"货品流向-选择货品",
         "0001",
         {{"Tform_wplx", "Edit3", "0001"},
          {"Tform_wplx", "Edit1", "A4复印纸"},
          {"Tform_wplx", "Edit2", "包"},
          {"Tform_wplx", "Label6", "19.5"}}},
        {"货品流向-选择货品", "0900", {{"Tform_wplx", "Edit3", "0900"}, {"Tform_wplx", "Label6", ""}}},
        {"库存查询-选择货品", "0015", {{"Tform_kccx", "Edit1", "0015"}, {"Tform_kctjb", "Edit1", "0015"}}},
        {"初始入库查询-选择货品", "0003", {{"Tform_csrkcx", "Edit1", "0003"}}},
        {"库存汇总-选择货品", "0004", {{"Tform_kchz", "Edit3", "0004"}}},
        {"排行榜-选择货品", "0005", {{"Tform_hpbxb", "Edit3", "0005"}}},
        {"进销存汇总-选择货品", "0006", {{"Tform_jxchz", "Edit1", "0006"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        for (const QString& name : queryCallers) {
            // Every query window starts disabled with before in all four controls, so any write or
            // enable the pick causes is visible.
            caller(name)->setEnabled(false);
            for (const char* control : {"Edit1", "Edit2", "Edit3", "Label6"})
                caller(name)->setText(control, "before");
        }
        // No caller window is given here, so the caption alone decides which windows are written.
        list()->openAsPicker(nullptr, c.caption);
        select(c.code);
        list()->pickCurrent();
        QSet<QString> written;
        for (const auto& [window, control, text] : c.writes) {
            EXPECT_EQ(caller(window)->text(control), text) << window.toStdString() << " " << control;
            written << window;
        }
        for (const QString& name : queryCallers) {
            EXPECT_EQ(caller(name)->isEnabled(), written.contains(name)) << name.toStdString();
            if (!written.contains(name)) {
                EXPECT_EQ(caller(name)->text("Edit1"), "before") << name.toStdString();
            }
        }
        EXPECT_FALSE(list()->isVisible());
    }
}

// A picker run again must query the table anew rather than show the rows it loaded the first time.
TEST_F(GoodsWindowTest, APickerShowsGoodsAddedSinceTheListLastRan) {
    list()->openAsPicker(caller("Tform_hpsh"), "损耗单-选择货品");
    const QStringList before = listed();
    list()->exitList();
    // Another clerk adds goods while the list is closed.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another-clerk");
    other.setDatabaseName(m_set.path());
    ASSERT_TRUE(other.open());
    sql::insertRow(other, "货品信息表", {{"bm", "0950"}, {"jm", "新到货品"}});
    other.close();
    // Drops the last handle before removeDatabase, so Qt does not find the connection still in
    // use.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("another-clerk");
    list()->openAsPicker(caller("Tform_hpsh"), "损耗单-选择货品");
    EXPECT_EQ(list()->rowCount(), before.size() + 1);
    EXPECT_TRUE(listed().contains("0950"));
    list()->exitList();
}

TEST_F(GoodsWindowTest, APickOnAnEmptyListOrOutsideAPickerWritesNothingAndTheListStays) {
    GoodsCaller* target = caller("Tform_hprk");
    target->grid->setCurrentCell(0, 0);
    list()->openAsPicker(target, "入库单-选择货品");
    // Swaps the list's dataset for one that matches no goods, so there is no current record to
    // pick.
    Tform_data::current()->reopen("ADOhp", "select * from 货品信息表 where bm=?", {"none"});
    list()->pickCurrent();
    EXPECT_EQ(target->cell(1), "");
    EXPECT_FALSE(target->isEnabled());
    // A pick with no record writes nothing, keeps the list open and leaves the caller disabled.
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(list()->status(), "选中当前记录");
    // Closing gives the caller back.
    list()->exitList();
    EXPECT_TRUE(target->isEnabled());

    list()->show();
    // In menu mode, with no caller, a pick after a refresh also writes nothing and leaves the list
    // open.
    list()->setMode(list()->menuCaption(), nullptr);
    list()->ToolButton8Click();
    list()->pickCurrent();
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(target->cell(1), "");
}

TEST_F(GoodsWindowTest, TreesFilterTheListAndADirectionClickKeepsTheCategoryOnly) {
    list()->show();
    list()->setMode(list()->menuCaption(), nullptr);
    QTreeWidget* categories = list()->categoryTree();
    ASSERT_EQ(categories->topLevelItemCount(), 1);
    QTreeWidgetItem* office = categories->topLevelItem(0)->child(0);
    ASSERT_EQ(office->text(0), "办公用品");
    EXPECT_EQ(list()->status(), "就绪...");

    // Sorts by code with summing on, so 办公用品 covers 0001..0008.
    in<QComboBox>(list(), "ComboBox1")->setCurrentText("货品编码");
    in<QCheckBox>(list(), "CheckBox2")->setChecked(true);
    categories->setCurrentItem(office);
    list()->TreeView1Click(office);
    EXPECT_EQ(listed(), codeRange(1, 8));
    EXPECT_EQ(list()->filterText(), "办公用品");
    EXPECT_EQ(list()->status(), "按货品类别检索货品记录");

    // 添加 offers the selected category.
    list()->ToolButton1Click();
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_FALSE(list()->isEnabled());
    EXPECT_EQ(in<QComboBox>(dialog(), "ComboBox3")->currentText(), "办公用品");
    EXPECT_EQ(list()->status(), "添加记录");
    dialog()->BitBtn2Click();
    EXPECT_TRUE(list()->isEnabled());

    // A direction click keeps only the selected category itself and drops its children, giving
    // 0008 then 0007.
    in<QRadioButton>(list(), "RadioButton4")->click();
    EXPECT_EQ(listed(), QStringList({"0008", "0007"}));
    EXPECT_EQ(list()->status(), "以降序对检索货品记录排序");

    in<QRadioButton>(list(), "RadioButton2")->click();
    // Switching to the location tree clears the filter text. A warehouse node then leaves the list
    // unchanged, while a location node filters on it in the current, descending, order.
    EXPECT_TRUE(list()->locationTree()->isVisibleTo(list()));
    EXPECT_FALSE(categories->isVisibleTo(list()));
    EXPECT_EQ(list()->filterText(), "");
    QTreeWidgetItem* warehouse = list()->locationTree()->topLevelItem(0)->child(0);
    list()->TreeView2Click(warehouse);
    EXPECT_EQ(listed(), QStringList({"0008", "0007"})); // a warehouse node changes nothing
    list()->TreeView2Click(warehouse->child(0));
    EXPECT_EQ(list()->filterText(), "总仓库-A区货架");
    EXPECT_EQ(listed(), QStringList({"0008", "0002", "0001"}));
    EXPECT_EQ(list()->status(), "按货位资料检索货品记录");

    in<QRadioButton>(list(), "RadioButton3")->click();
    EXPECT_EQ(listed(), QStringList({"0001", "0002", "0008"}));
    EXPECT_EQ(list()->status(), "以升序对检索货品记录排序");

    list()->ToolButton8Click();
    // The refresh lists the 20 demo goods and the two added in SetUp.
    EXPECT_EQ(listed().size(), 22);
    EXPECT_EQ(listed().first(), "0001");
    EXPECT_EQ(list()->status(), "刷新记录");
}

// The panel opens through CheckBox1 and fills from the current goods. Escape in its grid hides it
// and unchecks the box, and while hidden it is not refilled.
TEST_F(GoodsWindowTest, StockPanelFollowsTheCurrentGoods) {
    list()->show();
    list()->ToolButton8Click();
    QDockWidget* panel = list()->stockPanel();
    auto* box = in<QCheckBox>(list(), "CheckBox1");
    auto* grid = in<QTableWidget>(panel, "StringGrid1");
    EXPECT_FALSE(panel->isVisibleTo(list()));
    box->click();
    EXPECT_TRUE(panel->isVisibleTo(list()));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "    仓库名称");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "平均单价");
    EXPECT_GE(grid->columnWidth(0), 100) << "the given width is the least";
    // The panel grid keeps a fixed 149 rows whatever the goods has.
    EXPECT_EQ(grid->rowCount(), 149);

    select("0014");
    EXPECT_EQ(in<QLabel>(panel, "Label2")->text(), "电工胶布");
    EXPECT_EQ(in<QLabel>(panel, "StockTotal")->text(), "160");
    EXPECT_EQ(grid->item(0, 0)->text(), "总仓库");
    EXPECT_EQ(grid->item(1, 1)->text(), "120");
    EXPECT_EQ(grid->item(1, 2)->text(), "1.75");
    select("0002");
    EXPECT_EQ(in<QLabel>(panel, "StockTotal")->text(), "");
    // A goods without stock clears the cells left by the previous goods.
    EXPECT_EQ(grid->item(0, 0), nullptr);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisibleTo(list()));
    EXPECT_FALSE(box->isChecked());
    select("0014");
    EXPECT_EQ(in<QLabel>(panel, "StockTotal")->text(), "") << "not refilled while hidden";
}

TEST_F(GoodsWindowTest, DialogModesKeyFilterAndMessages) {
    list()->show();
    list()->setMode(list()->menuCaption(), nullptr);
    list()->ToolButton8Click();
    const auto edit = [this](const char* name) { return in<QLineEdit>(dialog(), name); };

    // 修改: the current goods loaded with its prices in the amount format; the code locked.
    select("0001");
    list()->ToolButton2Click();
    EXPECT_EQ(dialog()->windowTitle(), "修改货品资料");
    EXPECT_EQ(list()->status(), "修改记录");
    EXPECT_FALSE(edit("Edit1")->isEnabled());
    EXPECT_EQ(edit("Edit2")->text(), "A4复印纸");
    EXPECT_EQ(edit("Edit3")->text(), "A4复印纸 70克");
    EXPECT_EQ(edit("Edit6")->text(), "25.00");
    EXPECT_EQ(edit("Edit7")->text(), "19.50");
    EXPECT_EQ(edit("Edit8")->text(), "500");
    EXPECT_EQ(in<QComboBox>(dialog(), "ComboBox2")->currentText(), "总仓库-A区货架");
    EXPECT_GT(in<QComboBox>(dialog(), "ComboBox1")->count(), 0);
    EXPECT_FALSE(in<QCheckBox>(dialog(), "CheckBox1")->isVisibleTo(dialog()));

    // The key filter drops everything but digits, "-" and "."; a text that is no number is refused at once.
    edit("Edit6")->clear();
    edit("Edit6")->setFocus();
    // The letters and the comma are dropped, leaving 12.5.
    QTest::keyClicks(edit("Edit6"), "1a2,.5x");
    EXPECT_EQ(edit("Edit6")->text(), "12.5");
    // A second dot makes 12.5. no number, so the price is refused with a message and a beep, and
    // the edit is cleared.
    QTest::keyClicks(edit("Edit6"), ".");
    EXPECT_EQ(m_boxes.texts(), QStringList{"价格为非法数字！"});
    EXPECT_EQ(m_boxes.beeps(), 1);
    EXPECT_EQ(edit("Edit6")->text(), "");
    // Edit8 already holds 500. Typing 1a.2. appends 1.2., because limits are not checked per key.
    QTest::keyClicks(edit("Edit8"), "1a.2.");
    EXPECT_EQ(edit("Edit8")->text(), "5001.2.") << "limits are checked at the save";
    m_boxes.clear();
    edit("Edit6")->setText("30");
    edit("Edit2")->setText("复印纸");
    // Changing the short name is mirrored into Edit3.
    EXPECT_EQ(edit("Edit3")->text(), "复印纸");
    dialog()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"警戒上限为非法数字！"});
    EXPECT_TRUE(dialog()->isVisible());
    // The refused save left the stored name unchanged.
    EXPECT_EQ(goodsRow(db(), "0001").value("jm").toString(), "A4复印纸");

    m_boxes.clear();
    edit("Edit8")->setText("");
    dialog()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"货品资料修改成功！"});
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(list()->isEnabled());
    EXPECT_EQ(list()->currentRecord().value("jm").toString(), "复印纸");
    // After the save the list shows the new row, with 30 formatted as 30.00.
    EXPECT_EQ(gridText(list()->currentRow(), 6), "30.00");
    EXPECT_EQ(goodsRow(db(), "0001").value("py").toString(), "FYZ");

    // 详情: read-only view; leaving it shows 保存 again.
    list()->ToolButton7Click();
    EXPECT_EQ(dialog()->windowTitle(), "详细资料");
    EXPECT_FALSE(in<QPushButton>(dialog(), "BitBtn1")->isVisibleTo(dialog()));
    EXPECT_EQ(list()->status(), "查看记录详细情况");
    dialog()->close();
    EXPECT_TRUE(in<QPushButton>(dialog(), "BitBtn1")->isVisibleTo(dialog()));
    EXPECT_TRUE(list()->isEnabled());

    // 添加 with 复制到下一条: everything stays, so saving again is refused as a duplicate.
    m_boxes.clear();
    // Add mode shows the copy-to-next checkbox and unlocks the code.
    list()->ToolButton1Click();
    EXPECT_TRUE(in<QCheckBox>(dialog(), "CheckBox1")->isVisibleTo(dialog()));
    EXPECT_TRUE(edit("Edit1")->isEnabled());
    EXPECT_EQ(edit("Edit2")->text(), "");
    dialog()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"货品编码不可为空！"});
    edit("Edit1")->setText("0300");
    dialog()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts().last(), "货品简名不可为空！");
    edit("Edit2")->setText("中文");
    // With the checkbox on, every field stays after a save, so saving again hits the
    // duplicate-code check. Exactly one 0300 row is stored.
    in<QCheckBox>(dialog(), "CheckBox1")->setChecked(true);
    dialog()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts().last(), "货品资料添加成功！");
    EXPECT_EQ(edit("Edit1")->text(), "0300");
    dialog()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts().last(), "货品编码相同的货品记录已经存在！");
    EXPECT_EQ(count(db(), "货品信息表", "0300"), 1);
    QTest::keyClick(dialog(), Qt::Key_Escape);
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(list()->isEnabled());
}

// The first box confirms the delete and the second asks about stock rows. Cancel there deletes
// only the goods, leaving 0014's two stock rows, and the list drops from 22 to 21.
TEST_F(GoodsWindowTest, DeleteAsksTwiceAndEmptyListsRefuse) {
    list()->show();
    list()->setMode(list()->menuCaption(), nullptr);
    list()->ToolButton8Click();
    select("0014");
    m_boxes.script(dialogs::Button::Ok);
    m_boxes.script(dialogs::Button::Cancel);
    list()->ToolButton3Click();
    EXPECT_EQ(m_boxes.texts(),
              QStringList({"删除记录不能恢复，你确定要删除当前记录吗？", "要删除和此货品相关联的库存货品记录吗？"}));
    EXPECT_EQ(count(db(), "货品信息表", "0014"), 0);
    EXPECT_EQ(count(db(), "库存信息表", "0014"), 2);
    EXPECT_EQ(list()->rowCount(), 21);
    EXPECT_EQ(list()->status(), "删除记录");

    // A failing delete says so and leaves the list as it was.
    sql::exec(db(), "create trigger keep_goods before delete on 货品信息表 begin select raise(abort, 'locked'); end");
    select("0019");
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    m_boxes.script(dialogs::Button::Ok);
    list()->ToolButton3Click();
    EXPECT_EQ(m_boxes.boxes().last().icon, dialogs::Icon::Error);
    EXPECT_EQ(count(db(), "库存信息表", "0019"), 2);
    EXPECT_EQ(list()->rowCount(), 21);

    // The dataset now holds only 0019, so after the delete the list is empty. Modify and find are
    // disabled, while refresh stays available.
    Tform_data::current()->reopen("ADOhp", "select * from 货品信息表 where bm=?", {"0019"});
    sql::exec(db(), "drop trigger keep_goods");
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    m_boxes.script(dialogs::Button::Ok);
    list()->ToolButton3Click();
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_FALSE(list()->tool("ToolButton2")->isEnabled());
    EXPECT_FALSE(list()->tool("ToolButton6")->isEnabled());
    EXPECT_TRUE(list()->tool("ToolButton8")->isEnabled());

    struct Case {
        void (Tform_hpzl::*command)();
        QString text;
    };
    // Every command needing a current record refuses an empty list with its message and a beep,
    // opens no dialog and leaves the list enabled.
    const QList<Case> empty{{&Tform_hpzl::ToolButton2Click, "当前没有记录可以修改！"},
                            {&Tform_hpzl::ToolButton3Click, "当前没有记录可以删除！"},
                            {&Tform_hpzl::ToolButton7Click, "当前没有记录可以查看！"},
                            {&Tform_hpzl::N1Click, "对不起，暂时没有记录可以打印！"},
                            {&Tform_hpzl::N2Click, "对不起，暂时没有记录可以打印！"}};
    for (const Case& c : empty) {
        SCOPED_TRACE(c.text.toStdString());
        m_boxes.clear();
        (list()->*c.command)();
        EXPECT_EQ(m_boxes.texts(), QStringList{c.text});
        EXPECT_GE(m_boxes.beeps(), 1);
        EXPECT_FALSE(dialog()->isVisible());
        EXPECT_TRUE(list()->isEnabled());
    }
    // A refresh restores the rows and enables modify again.
    list()->ToolButton8Click();
    EXPECT_TRUE(list()->tool("ToolButton2")->isEnabled());
}

// The whole program: menu, list, dialog, find, refresh and a pick.
class GoodsMainRoad : public KorvexFixture {
protected:
    Tform_hpzl* hpzl() const { return forms::get<Tform_hpzl>(); }
    Tform_bchp* bchp() const { return forms::get<Tform_bchp>(); }
    Tform_gyscx* gyscx() const { return forms::get<Tform_gyscx>(); }
    QSqlDatabase db() const { return data()->conn(); }
    // Returns the list row holding the code, or -1 if the code is not listed.
    int rowOf(const QString& code) const {
        for (int r = 0; r < hpzl()->rowCount(); ++r)
            if (hpzl()->dataset()->record(r).value("bm").toString() == code)
                return r;
        return -1;
    }
    template <class T> T* in(QWidget* w, const char* name) const { return w->findChild<T*>(QLatin1String(name)); }
};

TEST_F(GoodsMainRoad, MenuDialogFindRefreshAndPick) {
    loginAsAdministrator();
    m_boxes.clear();
    // N27Click returns whether the goods list was opened. The main window stays disabled while the
    // list is up.
    ASSERT_TRUE(main()->N27Click());
    ASSERT_TRUE(hpzl()->isVisible());
    EXPECT_EQ(hpzl()->windowTitle(), platform::Application::title() + "【货品资料】");
    EXPECT_FALSE(main()->isEnabled());
    for (const char* shown : {"ToolButton2", "ToolButton3", "ToolButton10"})
        EXPECT_TRUE(toolShown(hpzl(), shown)) << shown;
    EXPECT_FALSE(toolShown(hpzl(), "ToolButton11"));
    EXPECT_EQ(hpzl()->rowCount(), 20);
    EXPECT_EQ(hpzl()->categoryTree()->topLevelItem(0)->text(0), "货品类别");
    EXPECT_EQ(hpzl()->locationTree()->topLevelItem(0)->text(0), "货位资料");

    hpzl()->tool("ToolButton1")->click();
    ASSERT_TRUE(bchp()->isVisible());
    EXPECT_EQ(bchp()->windowTitle(), "添加货品资料");
    EXPECT_FALSE(hpzl()->isEnabled());
    in<QLineEdit>(bchp(), "Edit1")->setText("0101");
    in<QLineEdit>(bchp(), "Edit2")->setText("货品仓库");
    in<QComboBox>(bchp(), "ComboBox1")->setCurrentText("个");
    // Prices go in as typed keys so the key filter runs. 8.125 is later shown as 8.13 under the
    // 0.00 mask.
    QTest::keyClicks(in<QLineEdit>(bchp(), "Edit6"), "12.5");
    QTest::keyClicks(in<QLineEdit>(bchp(), "Edit7"), "8.125");
    in<QPushButton>(bchp(), "BitBtn1")->click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"货品资料添加成功！"});
    EXPECT_TRUE(bchp()->isVisible());
    // After a save in add mode the dialog stays open with the code field cleared for the next
    // goods.
    EXPECT_EQ(in<QLineEdit>(bchp(), "Edit1")->text(), "");
    EXPECT_EQ(sql::scalar(db(), "select py from 货品信息表 where bm='0101'").toString(), "HPCK");
    in<QPushButton>(bchp(), "BitBtn2")->click();
    EXPECT_TRUE(hpzl()->isEnabled());
    const int row = rowOf("0101");
    ASSERT_GE(row, 0);
    EXPECT_EQ(hpzl()->currentRow(), row);
    const QAbstractItemModel* grid = hpzl()->grid()->model();
    EXPECT_EQ(grid->index(row, 0).data().toString(), "货品仓库");
    EXPECT_EQ(grid->index(row, 6).data().toString(), "12.50");
    EXPECT_EQ(grid->index(row, 7).data().toString(), "8.13");

    m_boxes.clear();
    hpzl()->tool("ToolButton6")->click();
    ASSERT_TRUE(gyscx()->isVisible());
    EXPECT_EQ(gyscx()->windowTitle(), "货品查询");
    EXPECT_FALSE(hpzl()->isEnabled());
    auto* fields = in<QComboBox>(gyscx(), "ComboBox1");
    // The find dialog offers six fields. A like search on 不存在% finds nothing and empties the list.
    ASSERT_EQ(fields->count(), 6);
    EXPECT_EQ(fields->currentText(), "货品简名");
    EXPECT_EQ(fields->itemText(2), "简名首字拼音");
    fields->setCurrentIndex(1);
    in<QComboBox>(gyscx(), "ComboBox2")->setCurrentText("like");
    in<QLineEdit>(gyscx(), "Edit1")->setText("不存在%");
    in<QPushButton>(gyscx(), "BitBtn1")->click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"没有你要查找的记录内容！"});
    EXPECT_EQ(hpzl()->rowCount(), 0);
    in<QPushButton>(gyscx(), "BitBtn2")->click();
    EXPECT_TRUE(hpzl()->isEnabled());
    EXPECT_EQ(hpzl()->status(), "查询记录");

    hpzl()->tool("ToolButton8")->click();
    // The refresh brings back the 20 demo goods and the new 0101.
    EXPECT_EQ(hpzl()->rowCount(), 21);
    EXPECT_EQ(hpzl()->status(), "刷新记录");
    EXPECT_TRUE(hpzl()->tool("ToolButton2")->isEnabled());

    // 打印 itself explains its menu; the two items stamp the operator for the report first.
    m_boxes.clear();
    hpzl()->tool("ToolButton10")->click();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().title, "打印提示");
    // The user name is cleared first, so the check below proves each print item writes it.
    sql::exec(db(), "update 系统信息表 set yhmc=null");
    struct Print {
        void (Tform_hpzl::*item)();
        const char* status;
    };
    for (const Print& p :
         {Print{&Tform_hpzl::N1Click, "按标准模式打印报表"}, Print{&Tform_hpzl::N2Click, "启用报表设计模式"}}) {
        (hpzl()->*p.item)();
        EXPECT_EQ(hpzl()->status(), p.status);
        EXPECT_EQ(sql::scalar(db(), "select yhmc from 系统信息表").toString(), "超级管理员");
    }

    // ToolButton12 closes the list, enables the main window and hides the menu-mode tools.
    hpzl()->tool("ToolButton12")->click();
    EXPECT_FALSE(hpzl()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_FALSE(toolShown(hpzl(), "ToolButton2"));

    // A return-goods document picks the new goods with its out price.
    auto* caller =
        qobject_cast<GoodsCaller*>(forms::ensure("Tform_hptk_rk", [] { return new GoodsCaller("Tform_hptk_rk"); }));
    ASSERT_NE(caller, nullptr);
    caller->show();
    caller->grid->setCurrentCell(0, 0);
    hpzl()->openAsPicker(caller, "退货入库单-选择货品");
    EXPECT_FALSE(caller->isEnabled());
    EXPECT_TRUE(toolShown(hpzl(), "ToolButton11"));
    QCoreApplication::processEvents(); // lays out the grid
    const QModelIndex cell = grid->index(rowOf("0101"), 1);
    hpzl()->grid()->scrollTo(cell);
    // A double-click is the press of the second click followed by the double-click event.
    const QPoint at = hpzl()->grid()->visualRect(cell).center();
    QTest::mousePress(hpzl()->grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(hpzl()->grid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(caller->isEnabled());
    EXPECT_EQ(caller->cell(0), "货品仓库");
    EXPECT_EQ(caller->cell(1), "0101");
    EXPECT_EQ(caller->cell(4), "个");
    EXPECT_EQ(caller->cell(6), "12.5");
    EXPECT_FALSE(hpzl()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
}

// A user without the n27 right is refused at the menu. A picker's add checks that right each time
// it is pressed, while the menu mode's add relies on the check the menu already made.
TEST_F(GoodsMainRoad, N27TellsWhetherTheGateGrantedAndSideRoadsAskForTheRight) {
    loginAsAdministrator();
    // Gives the new user the default rights, then logs them in with the current set and date.
    rights::seedNewUser(db(), "仓管员");
    LoginState::instance().setLogin("仓管员", LoginState::instance().setPath(), LoginState::instance().loginDate());
    m_boxes.clear();
    EXPECT_FALSE(main()->N27Click());
    EXPECT_FALSE(hpzl()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_EQ(m_boxes.texts(), QStringList{"你未被授权使用此功能！"});

    // A picker's 添加 asks for the list's right, refused and then granted.
    hpzl()->openAsPicker(nullptr, "入库单-选择货品");
    m_boxes.clear();
    hpzl()->ToolButton1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"你未被授权使用此功能！"});
    EXPECT_EQ(m_boxes.boxes().value(0).title, "警告");
    EXPECT_FALSE(bchp()->isVisible());
    EXPECT_TRUE(hpzl()->isEnabled());

    // Granting n27 in the rights table lets the picker's next add open the dialog with no message.
    sql::exec(db(), "update 用户权限表 set pd='true' where yhmc='仓管员' and yhqx='n27'");
    m_boxes.clear();
    hpzl()->ToolButton1Click();
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    EXPECT_TRUE(bchp()->isVisible());
    bchp()->BitBtn2Click();
    hpzl()->exitList();

    // The menu's gate has been passed already; the menu mode's 添加 asks nothing more.
    m_boxes.clear();
    EXPECT_TRUE(main()->N27Click());
    // Taking the right away after the menu let the user in does not stop the menu mode's add.
    sql::exec(db(), "update 用户权限表 set pd='false' where yhmc='仓管员' and yhqx='n27'");
    hpzl()->ToolButton1Click();
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    EXPECT_TRUE(bchp()->isVisible());
}

} // namespace

#include "test_goods.moc"
