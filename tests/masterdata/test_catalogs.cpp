/*
 * Tests the master-data catalogs. The service layer covers category add, change and remove with
 * their ordered refusals and level bookkeeping, location numbering and saving per warehouse, and
 * units and conversions, including the unit-change plan that rescales goods and stock. The window
 * tests then drive the same operations through the main window. Each service test works on its own
 * TempAccountSet seeded in SetUp or by a helper, and compares whole-table snapshots before and
 * after, which proves that refusals and failing statements leave rows untouched. Window tests log
 * in as administrator, read message boxes through m_boxes and reach windows through forms::get.
 * The rights tests switch to a clerk and flip single keys in the rights table. Inside many tests
 * the steps must stay in order, because each one relies on rows or window state left by the one
 * before.
 */
#include "tests/support/korvexfixture.h"

#include "masterdata/goodsdialog.h"
#include "masterdata/warehouselistwindow.h"
#include "masterdata/unitconversionwindow.h"
#include "masterdata/categorywindow.h"
#include "masterdata/goodslistwindow.h"
#include "masterdata/locationwindow.h"
#include "masterdata/unitwindow.h"
#include "masterdata/listwindow.h"
#include "masterdata/locationservice.h"
#include "masterdata/trees.h"
#include "masterdata/unitservice.h"

#include "shell/rightsgate.h"

#include "common/categoryservice.h"
#include "common/categorytree.h"
#include "common/sql.h"
#include "platform/application.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>

namespace {

using testsupport::TempAccountSet;

// Every row of a table in the order written, one text per row.
QStringList snapshot(const QSqlDatabase& db, const QString& table) {
    QStringList out;
    // Ordering by seq makes the list follow insertion order, so a row appended by a save always
    // shows up last.
    for (const QSqlRecord& r : sql::rows(db, QStringLiteral("SELECT * FROM %1 ORDER BY seq").arg(table))) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
        // Cells are joined with '|' so that tests can compare whole rows or cut out leading
        // columns with section('|', 0, n).
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Walks the tree pre-order and indents each text two spaces per depth, so a root, a child and a
// grandchild read "root", "  child", "    grandchild". A built tree can then be compared with a
// widget tree as two flat lists.
QStringList outline(const TreeNode& node, int depth = 0) {
    QStringList out{QString(depth * 2, ' ') + node.text};
    for (const TreeNode& c : node.children)
        out << outline(c, depth + 1);
    return out;
}

// Same walk over a widget item, reading only column 0, so its result lines up with the TreeNode
// overload.
QStringList outline(const QTreeWidgetItem* item, int depth = 0) {
    QStringList out{QString(depth * 2, ' ') + item->text(0)};
    for (int i = 0; i < item->childCount(); ++i)
        out << outline(item->child(i), depth + 1);
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Categories

// 五金(1) > 手动工具(2) > 扳手(3); 电子(1) > 元件(2); 工具(1); Tools(1); goods filed under 手动工具, 元件 and 扳手.
void seedCategories(const QSqlDatabase& db) {
    // Parents are inserted before their children, so seq order is also tree order. Level is stored
    // as text in bs, and a level-1 row has an empty csy.
    for (const auto& [hplb, csy, bs] :
         {std::tuple{"五金", "", "1"}, std::tuple{"手动工具", "五金", "2"}, std::tuple{"扳手", "手动工具", "3"},
          std::tuple{"电子", "", "1"}, std::tuple{"元件", "电子", "2"}, std::tuple{"工具", "", "1"},
          std::tuple{"Tools", "", "1"}})
        sql::insertRow(db, "货品类别表", {{"hplb", hplb}, {"csy", csy}, {"bs", bs}});
    // Two goods (0001, 0004) share 手动工具, so a rename must update every matching goods row and not
    // just the first.
    for (const auto& [bm, sslb] : {std::pair{"0001", "手动工具"}, std::pair{"0002", "元件"}, std::pair{"0003", "扳手"},
                                   std::pair{"0004", "手动工具"}})
        sql::insertRow(db, "货品信息表", {{"bm", bm}, {"sslb", sslb}});
}

// "name:parent:level" of every category, in table order.
QStringList categoriesOf(const QSqlDatabase& db) {
    QStringList out;
    for (const QSqlRecord& r : sql::rows(db, "SELECT hplb, csy, bs FROM 货品类别表 ORDER BY seq"))
        out << r.value(0).toString() + ":" + r.value(1).toString() + ":" + r.value(2).toString();
    return out;
}

QString goodsCategoryOf(const QSqlDatabase& db, const QString& bm) {
    return sql::scalar(db, "SELECT sslb FROM 货品信息表 WHERE bm=?", {bm}).toString();
}

// Each test gets a fresh account set seeded in SetUp. service() builds a new CategoryService on
// every call, so the database is the only state carried from one call to the next.
class CategoryServiceTest : public ::testing::Test {
protected:
    void SetUp() override { seedCategories(db()); }
    QSqlDatabase db() const { return m_set.db(); }
    CategoryService service() const { return CategoryService(db(), CategoryTexts::korvex()); }
    QStringList categories() const { return categoriesOf(db()); }
    QString goodsCategory(const QString& bm) const { return goodsCategoryOf(db(), bm); }
    TempAccountSet m_set;
};

TEST_F(CategoryServiceTest, AddAtEachLevelAndEveryRefusalInOrder) {
    const QString sameAsParent = "货品类别和从属于不可以相同！";
    const QString noParent = CategoryService::noParent();
    // All cases run in sequence on one database, so successes pile up: 紧固件 is added at level 2 and
    // only then can 螺丝 go under it at level 3. ok and beep are checked apart because the two
    // same-as-parent refusals do not beep.
    struct Case {
        QString name, parent;
        bool ok, beep;
        QString text;
        QString stored; // "parent:level" of the new row
    } cases[] = {
        {"", "", false, false, sameAsParent, ""}, // both empty: this test comes first
        {"螺丝", "螺丝", false, false, sameAsParent, ""},
        {"", "五金", false, true, "请录入货品类别！", ""},
        {"电子", "", false, true, "录入货品类别已经存在！", ""},
        {"TOOLS", "", false, true, "录入货品类别已经存在！", ""}, // names compare without case
        {"办公", "", true, false, "货品父类别增加成功！", ":1"},
        {"耗材", "货品类别", true, false, "货品父类别增加成功！", ":1"},
        {"紧固件", "五金", true, false, "货品子类别增加成功！", "五金:2"},
        {"螺丝", "紧固件", true, false, "货品子类别增加成功！", "紧固件:3"},
        {"电工工具", "tools", true, false, "货品子类别增加成功！", "Tools:2"}, // the parent's stored spelling
        {"螺帽", "扳手", false, true, noParent, ""},                           // a level-3 parent
        {"螺栓", "没有的类别", false, true, noParent, ""},
    };
    // A refusal must leave the table exactly as it was, and a success must append exactly one row.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + "/" + c.parent).toStdString());
        const QStringList before = categories();
        const CategoryOutcome out = service().add(c.name, c.parent);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.beep, c.beep);
        EXPECT_EQ(out.text, c.text);
        if (c.ok)
            EXPECT_EQ(categories(), before + QStringList{c.name + ":" + c.stored});
        else
            EXPECT_EQ(categories(), before);
    }
}

TEST_F(CategoryServiceTest, EveryChangeRefusalLeavesEveryRowAsItWas) {
    const QString noParent = CategoryService::noParent();
    const QString tooDeep = CategoryService::tooDeep();
    struct Case {
        QString old, name, parent, text;
    } cases[] = {
        {"手动工具", "五金", "五金", "货品类别和从属于不可以相同！"},
        {"不存在", "新名", "", "请选择货品类别！"},
        {"手动工具", "", "五金", "请录入货品类别！"},
        {"手动工具", "元件", "五金", "录入货品类别已经存在！"},
        {"手动工具", "TOOLS", "五金", "录入货品类别已经存在！"},
        {"手动工具", "手动工具", "没有的类别", noParent},
        {"元件", "元件", "扳手", noParent},        // a level-3 parent
        {"五金", "五金", "手动工具", noParent},    // its own child
        {"五金", "新五金", "五金", noParent},      // itself
        {"五金", "五金", "电子", tooDeep},         // its grandchild would sink to level 4
        {"手动工具", "手动工具", "元件", tooDeep}, // its child would sink to level 4
    };
    // The list is taken once, since no case may change anything and every case is checked against
    // the seeded table.
    const QStringList before = categories();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.old + "/" + c.name + "/" + c.parent).toStdString());
        const CategoryOutcome out = service().change(c.old, c.name, c.parent);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.text, c.text);
        // As with add, only the same-as-parent refusal comes without a beep.
        EXPECT_EQ(out.beep, c.text != "货品类别和从属于不可以相同！");
        EXPECT_EQ(categories(), before);
        // Goods 0001 staying on 手动工具 shows that the goods rename never ran either.
        EXPECT_EQ(goodsCategory("0001"), "手动工具");
    }
}

// Every case seeds its own account set, because a successful move would otherwise change where the
// next case starts.
TEST(CategoryMoves, LegalMovesGiveTheLevelsAndCarryTheNewName) {
    struct Case {
        QString old, name, parent, text;
        QList<std::pair<QString, QString>> changed; // stored name -> "name:parent:level" afterwards
        QString goods0001, goods0003;
    } cases[] = {
        // A rename in place: the children follow, so do the goods.
        {"手动工具",
         "手用工具",
         "五金",
         "货品类别修改成功！",
         {{"手动工具", "手用工具:五金:2"}, {"扳手", "扳手:手用工具:3"}},
         "手用工具",
         "扳手"},
        // Up to level 1: the level-3 child becomes level 2.
        {"手动工具",
         "手动工具",
         "",
         "货品父类别修改成功！",
         {{"手动工具", "手动工具::1"}, {"扳手", "扳手:手动工具:2"}},
         "手动工具",
         "扳手"},
        {"手动工具",
         "手工具",
         "货品类别",
         "货品父类别修改成功！",
         {{"手动工具", "手工具:货品类别:1"}, {"扳手", "扳手:手工具:2"}},
         "手工具",
         "扳手"},
        // A level-1 category without grandchildren under another one.
        {"电子",
         "电子",
         "工具",
         "货品类别修改成功！",
         {{"电子", "电子:工具:2"}, {"元件", "元件:电子:3"}},
         "手动工具",
         "扳手"},
        // A leaf up a level, renamed on the way.
        {"扳手", "扳子", "电子", "货品类别修改成功！", {{"扳手", "扳子:电子:2"}}, "手动工具", "扳子"},
        // A change of letter case alone is no conflict.
        {"Tools", "TOOLS", "", "货品父类别修改成功！", {{"Tools", "TOOLS::1"}}, "手动工具", "扳手"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.old + "/" + c.name + "/" + c.parent).toStdString());
        TempAccountSet set;
        seedCategories(set.db());
        // The expected list is the seeded one with matching rows replaced in place. In the rename
        // case "手动工具:五金:2" becomes "手用工具:五金:2" and "扳手:手动工具:3" becomes "扳手:手用工具:3", while row
        // order and all other rows stay.
        QStringList expected = categoriesOf(set.db());
        for (QString& row : expected)
            for (const auto& [name, after] : c.changed)
                if (row.section(':', 0, 0) == name)
                    row = after;
        const CategoryOutcome out = CategoryService(set.db(), CategoryTexts::korvex()).change(c.old, c.name, c.parent);
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(categoriesOf(set.db()), expected);
        // 0001 and 0004 are both filed under 手动工具, so both must carry the same new name. 0002
        // under 元件 is never touched by these moves.
        EXPECT_EQ(goodsCategoryOf(set.db(), "0001"), c.goods0001);
        EXPECT_EQ(goodsCategoryOf(set.db(), "0004"), c.goods0001);
        EXPECT_EQ(goodsCategoryOf(set.db(), "0003"), c.goods0003);
        EXPECT_EQ(goodsCategoryOf(set.db(), "0002"), "元件");
    }
}

TEST_F(CategoryServiceTest, DeleteTakesTheWholeSubtreeAndGoodsKeepTheirCategory) {
    // The count is every row deleted: 五金 itself plus 手动工具 and 扳手 beneath it, which makes 3.
    EXPECT_EQ(service().remove("五金"), 3);
    EXPECT_EQ(categories(), (QStringList{"电子::1", "元件:电子:2", "工具::1", "Tools::1"}));
    // Removing a category does not clear the goods filed under it, so 0003 still names 扳手.
    EXPECT_EQ(goodsCategory("0003"), "扳手");
    EXPECT_EQ(service().remove("元件"), 1);
    // An unknown name deletes nothing and returns 0 rather than failing.
    EXPECT_EQ(service().remove("没有的类别"), 0);
    EXPECT_EQ(categories(), (QStringList{"电子::1", "工具::1", "Tools::1"}));
}

// The first trigger blocks the delete of the level-3 row, which comes after its ancestors are
// reached. The second blocks the goods update that follows the category rename. Unchanged rows
// afterwards show that the steps before each failure were undone, and that the failure surfaced as
// sql::Error.
TEST_F(CategoryServiceTest, AFailingStatementUndoesTheWholeDeleteOrChange) {
    sql::exec(db(), "CREATE TRIGGER keep_wrench BEFORE DELETE ON 货品类别表 WHEN old.hplb='扳手' "
                    "BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    sql::exec(db(), "CREATE TRIGGER keep_goods BEFORE UPDATE ON 货品信息表 BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    const QStringList before = categories();
    EXPECT_THROW(service().remove("五金"), sql::Error);
    EXPECT_THROW(service().change("手动工具", "手用工具", "五金"), sql::Error);
    EXPECT_EQ(categories(), before);
    EXPECT_EQ(goodsCategory("0001"), "手动工具");
}

TEST_F(CategoryServiceTest, DepthWarningAndLookups) {
    // 五金 has the level-3 grandchild 扳手. 手动工具 has only a leaf child, and 电子's child 元件 has no
    // children.
    EXPECT_TRUE(service().hasDeepGrandchildren("五金"));
    EXPECT_FALSE(service().hasDeepGrandchildren("手动工具"));
    EXPECT_FALSE(service().hasDeepGrandchildren("电子"));
    // Lookup ignores letter case but returns the stored spelling and level. The root name 货品类别 is
    // no stored row, so it is not found.
    const std::optional<Category> c = service().find("tools");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Tools");
    EXPECT_EQ(c->level, 1);
    EXPECT_FALSE(service().find("货品类别"));
}

// ---------------------------------------------------------------------------------------------------------------
// Locations

class LocationServiceTest : public ::testing::Test {
protected:
    // Two warehouses and no locations, so numbering starts from an empty location table.
    void SetUp() override {
        for (const char* w : {"总仓库", "五金仓库"})
            sql::insertRow(db(), "仓库信息表", {{"ckmc", w}});
    }
    QSqlDatabase db() const { return m_set.db(); }
    LocationService service() const { return LocationService(db()); }
    TempAccountSet m_set;
};

TEST_F(LocationServiceTest, NumbersAreTheLargestPlusOneWithThreeDigitCodes) {
    // With no locations the first number is 1.
    EXPECT_EQ(service().nextNumber(), 1);
    const std::pair<int, const char*> cases[] = {{1, "HW001"},  {9, "HW009"},   {10, "HW010"},
                                                 {99, "HW099"}, {100, "HW100"}, {1000, "HW1000"}};
    for (const auto& [n, code] : cases)
        EXPECT_EQ(LocationService::codeOf(n), QLatin1String(code));
    sql::insertRow(db(), "货位信息表", {{"ckmc", "总仓库"}, {"hwmc", "甲"}, {"bh", 9}});
    sql::insertRow(db(), "货位信息表", {{"ckmc", "总仓库"}, {"hwmc", "乙"}, {"bh", 4}});
    // After numbers 9 and 4 the next is 10, the largest plus one, not the row count plus one,
    // which would be 3.
    EXPECT_EQ(service().nextNumber(), 10);
}

TEST_F(LocationServiceTest, SaveRefusesInOrderAndAddsPerWarehouse) {
    using R = LocationService::Result;
    // Cases share one database. rows is the location count expected after each case, so only the
    // two Added cases raise it.
    struct Case {
        LocationFields f;
        bool modify;
        R result;
        int rows;
    } cases[] = {
        {{"", "A区", "", "", 1, "HW001"}, false, R::NoWarehouse, 0},
        {{"总仓库", "", "", "", 1, "HW001"}, false, R::NoName, 0},
        {{"无此仓库", "A区", "", "", 1, "HW001"}, false, R::UnknownWarehouse, 0},
        {{"无此仓库", "A区", "", "", 1, "HW001"}, true, R::UnknownWarehouse, 0},
        {{"总仓库", "A区", "一层东", "", 1, "HW001"}, false, R::Added, 1},
        {{"五金仓库", "A区", "", "备注", 2, "HW002"}, false, R::Added, 2}, // the same name in another warehouse
        {{"总仓库", "A区", "二层", "", 3, "HW003"}, false, R::Duplicate, 2},
        {{"总仓库", "a区", "二层", "", 3, "HW003"}, false, R::Duplicate, 2}, // names compare without letter case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LocationService::messageOf(c.result).toStdString());
        // Refusals come in the order warehouse empty, name empty, unknown warehouse. The
        // unknown-warehouse check applies to a modify as well as an add.
        EXPECT_EQ(service().save(c.f, c.modify), c.result);
        EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 货位信息表").toInt(), c.rows);
    }
    const QStringList rows = snapshot(db(), "货位信息表");
    // The stored display text is the name followed by the code in parentheses, and the empty
    // position or memo is stored as null.
    EXPECT_EQ(rows.value(0), "总仓库|A区|1|HW001|A区(HW001)|一层东|<null>|1");
    EXPECT_EQ(rows.value(1), "五金仓库|A区|2|HW002|A区(HW002)|<null>|备注|2");
    // Lookup is by that display text. The bare name "A区" matches nothing.
    const std::optional<LocationFields> found = service().findByText("A区(HW002)");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ckmc, "五金仓库");
    EXPECT_EQ(found->bh, 2);
    EXPECT_FALSE(service().findByText("A区"));
}

TEST_F(LocationServiceTest, ChangeKeepsEmptiedFieldsAndRecreatesAVanishedRow) {
    ASSERT_EQ(service().save({"总仓库", "A区", "一层东", "旧备注", 1, "HW001"}, false), LocationService::Result::Added);
    // A modify with an empty position keeps the stored "一层东" while the memo is replaced.
    EXPECT_EQ(service().save({"总仓库", "A区", "", "新备注", 1, "HW001"}, true), LocationService::Result::Modified);
    EXPECT_EQ(snapshot(db(), "货位信息表"), QStringList{"总仓库|A区|1|HW001|A区(HW001)|一层东|新备注|1"});
    // With both fields empty, the modify keeps both stored values.
    EXPECT_EQ(service().save({"总仓库", "A区", "", "", 1, "HW001"}, true), LocationService::Result::Modified);
    EXPECT_EQ(snapshot(db(), "货位信息表"), QStringList{"总仓库|A区|1|HW001|A区(HW001)|一层东|新备注|1"});

    // The goods row points at the location by "warehouse-name" text, the form the goods dialog's
    // picker writes.
    sql::insertRow(db(), "货品信息表", {{"bm", "0001"}, {"cshw", "总仓库-A区"}});
    // remove returns the rows deleted: 1 the first time and 0 once the row is gone.
    EXPECT_EQ(service().remove("总仓库", "A区"), 1);
    EXPECT_EQ(service().remove("总仓库", "A区"), 0);
    // Deleting a location does not rewrite the goods rows that name it.
    EXPECT_EQ(sql::scalar(db(), "SELECT cshw FROM 货品信息表").toString(), "总仓库-A区");
    // Changed after someone else deleted it: saved again with the number and code it was loaded with.
    EXPECT_EQ(service().save({"总仓库", "A区", "一层西", "", 7, "HW007"}, true), LocationService::Result::Added);
    EXPECT_EQ(snapshot(db(), "货位信息表").value(0).section('|', 0, 5), "总仓库|A区|7|HW007|A区(HW007)|一层西");
}

// ---------------------------------------------------------------------------------------------------------------
// Units and conversions

TEST(UnitServiceTest, AddRefusesEmptyAndExistingUnitsRenameAndDeleteByRow) {
    TempAccountSet set;
    UnitService units(set.db());
    using R = UnitService::Result;
    // The cases run in order on one set. "pcs" is refused because "PCS" was saved earlier, since
    // names compare without letter case.
    const std::pair<const char*, R> cases[] = {{"", R::Empty},       {"箱", R::Saved},  {"个", R::Saved},
                                               {"箱", R::Duplicate}, {"PCS", R::Saved}, {"pcs", R::Duplicate}};
    for (const auto& [name, result] : cases)
        EXPECT_EQ(units.add(QString::fromUtf8(name)), result) << name;
    // names() lists units in the order they were added; refused names are absent.
    EXPECT_EQ(units.names(), (QStringList{"箱", "个", "PCS"}));
    // rename and remove address a row by its seq, not by its name.
    const qint64 second = sql::scalar(set.db(), "SELECT seq FROM 计量单位信息表 WHERE jldw='个'").toLongLong();
    EXPECT_EQ(units.rename(second, ""), R::Empty);
    EXPECT_EQ(units.rename(second, "只"), R::Saved);
    EXPECT_EQ(units.names(), (QStringList{"箱", "只", "PCS"}));
    EXPECT_TRUE(units.remove(second));
    // remove returns true only when a row was actually deleted, so a second call on the same seq
    // gives false.
    EXPECT_FALSE(units.remove(second));
    EXPECT_EQ(UnitService::messageOf(R::Duplicate), "已经存在此计量单位！");
    EXPECT_EQ(UnitService::messageOf(R::Empty), "计量单位不可为空！");
}

class ConversionTest : public ::testing::Test {
protected:
    // 0001 is kept in 箱 with prices 120 and 96. Its stock sits in 箱 in two warehouses and in 公斤 in
    // a third, so the unit-mismatch refusal can be reached. ZH1 says 1 箱 = 12 个.
    void SetUp() override {
        for (const char* w : {"总仓库", "五金仓库", "电子仓库"})
            sql::insertRow(db(), "仓库信息表", {{"ckmc", w}});
        sql::insertRow(db(), "货品信息表",
                       {{"bm", "0001"}, {"jm", "螺丝"}, {"dw", "箱"}, {"dj", 120.0}, {"rbdj", 96.0}});
        sql::insertRow(db(), "货品信息表", {{"bm", "0002"}, {"jm", "螺母"}, {"dw", "个"}, {"dj", 1.0}});
        addStock("总仓库", "0001", "箱", 2, 100, 200);
        addStock("五金仓库", "0001", "箱", 3, 90, 270);
        addStock("电子仓库", "0001", "公斤", 5, 10, 50);
        addStock("总仓库", "0002", "个", 10, 1, 10);
        sql::insertRow(
            db(), "dwzh",
            {{"zhbh", "ZH1"}, {"bm", "0001"}, {"jm", "螺丝"}, {"dw1", "箱"}, {"sl1", 1}, {"dw2", "个"}, {"sl2", 12}});
    }
    // je is passed in, and each call gives sl × pjdj (2 × 100 = 200), so a rescale that leaves je
    // alone keeps it consistent.
    void addStock(const char* ckmc, const char* bm, const char* dw, double sl, double pjdj, double je) {
        sql::insertRow(db(), "库存信息表",
                       {{"ckmc", ckmc}, {"bm", bm}, {"dw", dw}, {"sl", sl}, {"pjdj", pjdj}, {"je", je}});
    }
    QSqlDatabase db() const { return m_set.db(); }
    ConversionService service() const { return ConversionService(db()); }
    QSqlRecord goods(const QString& bm) const {
        return sql::rows(db(), "SELECT dw, dj, rbdj FROM 货品信息表 WHERE bm=?", {bm}).value(0);
    }
    QSqlRecord stock(const QString& ckmc, const QString& bm) const {
        return sql::rows(db(), "SELECT dw, sl, pjdj, je FROM 库存信息表 WHERE ckmc=? AND bm=?", {ckmc, bm}).value(0);
    }
    // Goods rows followed by stock rows, used to prove that a refused or failing change touched
    // neither table.
    QStringList everything() const { return snapshot(db(), "货品信息表") + snapshot(db(), "库存信息表"); }
    TempAccountSet m_set;
};

TEST_F(ConversionTest, SaveChecksComeInTheWindowsOrder) {
    using F = ConversionField;
    // Every case is refused with a beep and names the field to focus, or None for the goods code
    // and for a duplicate code. The order is: code, goods, both numbers empty, unit 1 empty, units
    // equal, unit 2 empty, then number validity ("0", "-5", "1.2.3", "-"), then the code's
    // uniqueness.
    struct Case {
        Conversion c;
        QString text;
        F focus;
    } cases[] = {
        {{"", "", "", "", "", "", ""}, "转换编号不能为空！", F::Code},
        {{"ZH2", "", "", "", "", "", ""}, "转换产品编号不能为空！", F::None},
        {{"ZH2", "0002", "螺母", "", "", "", ""}, "转换数不能为空！", F::Number1},
        {{"ZH2", "0002", "螺母", "1", "", "", ""}, "转换数不能为空！", F::Number2},
        {{"ZH2", "0002", "螺母", "1", "", "100", ""}, "转换单位不能为空！", F::Unit1},
        {{"ZH2", "0002", "螺母", "1", "个", "100", "个"}, "转换单位不可以相同！", F::Unit1},
        {{"ZH2", "0002", "螺母", "1", "盒", "100", ""}, "转换单位不能为空！", F::Unit2},
        {{"ZH2", "0002", "螺母", "0", "盒", "100", "个"}, "转换数必须为大于0的数字！", F::Number1},
        {{"ZH2", "0002", "螺母", "1", "盒", "-5", "个"}, "转换数必须为大于0的数字！", F::Number2},
        {{"ZH2", "0002", "螺母", "1.2.3", "盒", "100", "个"}, "转换数必须为大于0的数字！", F::Number1},
        {{"ZH2", "0002", "螺母", "1", "盒", "-", "个"}, "转换数必须为大于0的数字！", F::Number2},
        // A code is unique across all goods.
        {{"ZH1", "0002", "螺母", "1", "盒", "100", "个"}, "当前转换编号已存在，请更换转换编号！", F::None},
    };
    const QStringList before = snapshot(db(), "dwzh");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ConversionService::Outcome saved = service().save(c.c, false);
        EXPECT_FALSE(saved.ok);
        EXPECT_TRUE(saved.message.beep);
        EXPECT_EQ(saved.message.text, c.text);
        EXPECT_EQ(saved.message.focus, c.focus);
        // A refused save must leave the conversion table as it was.
        EXPECT_EQ(snapshot(db(), "dwzh"), before);
    }
}

TEST_F(ConversionTest, AddChangeAndDeleteByTheCodeInTheField) {
    ConversionService::Outcome saved = service().save({"ZH2", "0002", "螺母", "1", "盒", "100", "个"}, false);
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.message.text, "单们转换添加完成！");
    // The second argument chooses modify, and the row is found by the code in the field (ZH2).
    saved = service().save({"ZH2", "0002", "螺母", "2", "盒", "250.5", "个"}, true);
    EXPECT_EQ(saved.message.text, "单们转换修改完成！");
    // ZH9 has no row, so the modify is refused instead of adding one.
    saved = service().save({"ZH9", "0002", "螺母", "2", "盒", "250", "个"}, true);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.message.text, "当前转换编号不存在，无法修改！");
    const QList<Conversion> of0002 = service().ofGoods("0002");
    ASSERT_EQ(of0002.size(), 1);
    // Numbers come back as text as stored, so "250.5" stays "250.5" and the seeded 12 reads "12".
    EXPECT_EQ(of0002.first().sl1 + ":" + of0002.first().sl2, "2:250.5");
    EXPECT_EQ(service().ofGoods("0001").first().sl2, "12");

    EXPECT_EQ(service().remove("ZH9").message.text, "当前转换编号不存在，无法删除！");
    // Delete is also by code. It removes only ZH2 and leaves 0001's ZH1.
    const ConversionService::Outcome removed = service().remove("ZH2");
    EXPECT_TRUE(removed.ok);
    EXPECT_EQ(removed.message.text, "单位转换删除完成!");
    EXPECT_TRUE(service().ofGoods("0002").isEmpty());
    EXPECT_EQ(service().ofGoods("0001").size(), 1);
}

TEST(UnitChangePlan, RefusalsInOrderAndTheDirectionOfTheChange) {
    // plan is pure and returns either a refusal message or a UnitChange. An empty refused marks a
    // case that must give a change.
    struct Case {
        const char *warehouse, *stockUnit, *n1, *u1, *n2, *u2;
        QString refused{}; // empty: a change
        QString oldUnit{}, newUnit{};
        double nOld = 0, nNew = 0;
    } cases[] = {
        {"", "", "", "", "", "", "请选择要更换单位的仓库！"},
        {"总仓库", "", "1", "箱", "12", "个", "库中此产品单位不存在，请修改后再更换！"},
        {"总仓库", "箱", "0", "箱", "12", "个", "转换数必须为大于0的数字！"},
        {"总仓库", "箱", "1", "箱", "", "个", "转换数必须为大于0的数字！"},
        {"总仓库", "公斤", "1", "箱", "12", "个", "进行转换的单位和库存单位不符。请修改后再转换！"},
        {"总仓库", "箱", "1", "箱", "12", "个", "", "箱", "个", 1, 12},
        {"总仓库", "个", "1", "箱", "12", "个", "", "个", "箱", 12, 1},
        {"总仓库", "个", "2", "个", "1.5", "个", "", "个", "个", 1.5, 2}, // unit 2 is looked at first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused.toStdString() + c.stockUnit);
        // Refusals come in the order warehouse empty, stock unit empty, numbers not above 0, stock
        // unit matching neither side. Otherwise a stock unit equal to unit 2 gives a change from
        // unit 2 to unit 1 with nOld = n2 and nNew = n1. A stock unit equal to unit 1 gives the
        // reverse.
        const auto out = unitchange::plan(c.warehouse, c.stockUnit, c.n1, c.u1, c.n2, c.u2);
        if (!c.refused.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<ConversionMessage>(out));
            EXPECT_EQ(std::get<ConversionMessage>(out).text, c.refused);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<UnitChange>(out));
        const UnitChange& u = std::get<UnitChange>(out);
        EXPECT_EQ(u.oldUnit, c.oldUnit);
        EXPECT_EQ(u.newUnit, c.newUnit);
        EXPECT_EQ(u.nOld, c.nOld);
        EXPECT_EQ(u.nNew, c.nNew);
    }
    // The product first, with room above the largest double.
    EXPECT_DOUBLE_EQ(unitchange::scale(1e308, 10, 100), 1e307);
    EXPECT_TRUE(std::isfinite(unitchange::scale(1e308, 10, 100)));
}

TEST_F(ConversionTest, ChangeMovesTheGoodsOnceAndEachWarehouseWhenAsked) {
    // 1 箱 = 12 个, stock in 箱: quantities times 12, prices divided by 12, the value untouched.
    EXPECT_FALSE(service().changeUnit("0001", "总仓库", "1", "箱", "12", "个"));
    QSqlRecord g = goods("0001");
    EXPECT_EQ(g.value("dw").toString(), "个");
    EXPECT_DOUBLE_EQ(g.value("dj").toDouble(), 10);
    EXPECT_DOUBLE_EQ(g.value("rbdj").toDouble(), 8);
    QSqlRecord s = stock("总仓库", "0001");
    EXPECT_EQ(s.value("dw").toString(), "个");
    EXPECT_DOUBLE_EQ(s.value("sl").toDouble(), 24);
    EXPECT_DOUBLE_EQ(s.value("pjdj").toDouble(), 100.0 / 12); // unrounded
    EXPECT_DOUBLE_EQ(s.value("je").toDouble(), 200);
    // Only the named warehouse moves, so 五金仓库 still holds 3 箱.
    EXPECT_EQ(stock("五金仓库", "0001").value("dw").toString(), "箱");
    EXPECT_DOUBLE_EQ(stock("五金仓库", "0001").value("sl").toDouble(), 3);

    // The second warehouse follows; the goods, already in 个, is not rescaled again.
    EXPECT_FALSE(service().changeUnit("0001", "五金仓库", "1", "箱", "12", "个"));
    g = goods("0001");
    EXPECT_EQ(g.value("dw").toString(), "个");
    EXPECT_DOUBLE_EQ(g.value("dj").toDouble(), 10);
    s = stock("五金仓库", "0001");
    EXPECT_EQ(s.value("dw").toString(), "个");
    EXPECT_DOUBLE_EQ(s.value("sl").toDouble(), 36);
    EXPECT_DOUBLE_EQ(s.value("pjdj").toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(s.value("je").toDouble(), 270);

    // Back through unit 2 of the same conversion: the goods in 个 goes back to 箱 with the first warehouse.
    EXPECT_FALSE(service().changeUnit("0001", "总仓库", "1", "箱", "12", "个"));
    EXPECT_EQ(goods("0001").value("dw").toString(), "箱");
    EXPECT_DOUBLE_EQ(goods("0001").value("dj").toDouble(), 120);
    EXPECT_DOUBLE_EQ(stock("总仓库", "0001").value("sl").toDouble(), 2);
    EXPECT_DOUBLE_EQ(stock("总仓库", "0001").value("pjdj").toDouble(), 100);
    // Goods 0002 is never touched by 0001's changes.
    EXPECT_EQ(goods("0002").value("dw").toString(), "个");
}

TEST_F(ConversionTest, EveryRefusedChangeLeavesEveryRowUnchanged) {
    // 空仓库 holds no stock of 0001, so its stock unit is empty and that refusal is reached.
    sql::insertRow(db(), "仓库信息表", {{"ckmc", "空仓库"}});
    struct Case {
        const char *warehouse, *n1, *n2, *text;
    } cases[] = {
        {"", "1", "12", "请选择要更换单位的仓库！"},
        {"空仓库", "1", "12", "库中此产品单位不存在，请修改后再更换！"},
        {"总仓库", "0", "12", "转换数必须为大于0的数字！"},
        {"总仓库", "1", "abc", "转换数必须为大于0的数字！"},
        {"电子仓库", "1", "12", "进行转换的单位和库存单位不符。请修改后再转换！"},
    };
    // Each refusal is compared with both tables as they were before any case ran.
    const QStringList before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ConversionMessage> refused =
            service().changeUnit("0001", c.warehouse, c.n1, "箱", c.n2, "个");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->text, QString::fromUtf8(c.text));
        EXPECT_EQ(everything(), before);
    }
    // A failure part-way undoes the goods row with the stock row.
    sql::exec(db(), "CREATE TRIGGER keep_stock BEFORE UPDATE ON 库存信息表 BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    EXPECT_THROW(service().changeUnit("0001", "总仓库", "1", "箱", "12", "个"), sql::Error);
    EXPECT_EQ(everything(), before);
}

// ---------------------------------------------------------------------------------------------------------------
// The windows, through the main window on the demo set

bool toolShown(QWidget* list, const QString& name) {
    // Visibility is read from the QAction held in the button's "toolAction" property. The result
    // is false when the button or the action is missing.
    auto* b = list->findChild<QToolButton*>(name);
    auto* a = b ? qobject_cast<QAction*>(b->property("toolAction").value<QObject*>()) : nullptr;
    return a && a->isVisible();
}

class CatalogWindows : public KorvexFixture {
protected:
    // Every test starts as administrator, who holds every menu right, with the captured message
    // boxes emptied so each test sees only its own.
    void SetUp() override {
        KorvexFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(loginAsAdministrator());
        m_boxes.clear();
    }
    QSqlDatabase db() const { return data()->conn(); }
    Tform_hplb* hplb() const { return forms::get<Tform_hplb>(); }
    Tform_hwzl* hwzl() const { return forms::get<Tform_hwzl>(); }
    Tform_jldw* jldw() const { return forms::get<Tform_jldw>(); }
    Tform_dwzh* dwzh() const { return forms::get<Tform_dwzh>(); }
    Tform_hpzl* hpzl() const { return forms::get<Tform_hpzl>(); }
    Tform_bchp* bchp() const { return forms::get<Tform_bchp>(); }
    TForm_ckzl* ckzl() const { return forms::get<TForm_ckzl>(); }
    template <class T> T* in(QWidget* w, const char* name) const { return w->findChild<T*>(QLatin1String(name)); }
    void click(QWidget* w, const char* button) const { in<QPushButton>(w, button)->click(); }
    // A non-administrator who holds no right, then one key granted or taken away.
    void becomeClerk() {
        // Only the user name changes; the set path and login date are passed back as they were.
        rights::seedNewUser(db(), "仓管员");
        LoginState& s = LoginState::instance();
        s.setLogin("仓管员", s.setPath(), s.loginDate());
    }
    void grant(const char* key, bool granted) {
        // Rights are stored as the text 'true' or 'false' in pd, keyed by the lower-cased menu
        // key, so "N22" updates the row with yhqx 'n22'.
        sql::exec(db(), "UPDATE 用户权限表 SET pd=? WHERE yhmc='仓管员' AND yhqx=?",
                  {granted ? "true" : "false", QString::fromLatin1(key).toLower()});
    }
    void selectGoods(const QString& code) {
        // Scans every row, and the last matching row stays current. The assertion fails the test
        // at once when no row has the code.
        for (int r = 0; r < hpzl()->rowCount(); ++r)
            if (hpzl()->dataset()->record(r).value("bm").toString() == code)
                hpzl()->setCurrentRow(r);
        ASSERT_EQ(hpzl()->currentRecord().value("bm").toString(), code);
    }
    QAction* conversionItem(const char* name) const {
        // Conversion actions are looked up by object name in ToolButton9's menu. Null comes back
        // when the button has no menu.
        QMenu* menu = hpzl()->tool("ToolButton9")->menu();
        return menu ? menu->findChild<QAction*>(QLatin1String(name)) : nullptr;
    }
    void clickNode(QTreeWidget* tree, QTreeWidgetItem* item) const {
        ASSERT_NE(item, nullptr);
        // setCurrentItem does not emit itemClicked, so the signal is emitted by hand to run the
        // window's click handler.
        tree->setCurrentItem(item);
        emit tree->itemClicked(item, 0);
    }
};

TEST_F(CatalogWindows, CategoryAndSubCategoryAddedFromTheMenuAndShownInTheTree) {
    main()->runCommand("N25");
    ASSERT_TRUE(hplb()->isVisible());
    // While the window is open the main window is disabled, and it is enabled again on close.
    EXPECT_EQ(hplb()->windowTitle(), platform::Application::title() + "【货品类别】");
    EXPECT_FALSE(main()->isEnabled());
    QTreeWidget* tree = hplb()->tree();
    // The widget tree must match the tree built straight from the database, node for node.
    EXPECT_EQ(outline(tree->topLevelItem(0)), outline(categorytree::build(db())));

    click(hplb(), "BitBtn1"); // 添加
    // 添加 disables itself and enables the save button until the entry is done.
    EXPECT_FALSE(in<QPushButton>(hplb(), "BitBtn1")->isEnabled());
    EXPECT_TRUE(in<QPushButton>(hplb(), "BitBtn2")->isEnabled());
    in<QLineEdit>(hplb(), "Edit1")->setText("劳保用品");
    click(hplb(), "BitBtn2");
    EXPECT_EQ(m_boxes.texts(), QStringList{"货品父类别增加成功！"});
    // After a successful save, save stays enabled for another entry.
    EXPECT_TRUE(in<QPushButton>(hplb(), "BitBtn2")->isEnabled()); // ready for the next one
    // A click in edit state chooses the parent; a level-3 node is refused.
    clickNode(tree, hplb()->findNode("复印纸"));
    EXPECT_EQ(m_boxes.texts().last(), CategoryService::tooDeep());
    clickNode(tree, hplb()->findNode("劳保用品"));
    // Choosing 劳保用品 writes its name into the parent field, so the next save adds 手套 under it at
    // level 2.
    EXPECT_EQ(in<QLineEdit>(hplb(), "combobox1")->text(), "劳保用品");
    in<QLineEdit>(hplb(), "Edit1")->setText("手套");
    m_boxes.clear();
    click(hplb(), "BitBtn2");
    EXPECT_EQ(m_boxes.texts(), QStringList{"货品子类别增加成功！"});
    QTreeWidgetItem* glove = hplb()->findNode("手套");
    ASSERT_NE(glove, nullptr);
    EXPECT_EQ(glove->parent()->text(0), "劳保用品");
    EXPECT_EQ(trees::levelOf(glove), 2);

    // 修改 needs a stored category: the root is none.
    click(hplb(), "BitBtn3");
    clickNode(tree, tree->topLevelItem(0));
    m_boxes.clear();
    // With the root chosen there is no stored category to modify, so the refusal comes with a
    // beep.
    click(hplb(), "BitBtn5");
    EXPECT_EQ(m_boxes.texts(), QStringList{"请选择货品类别！"});
    EXPECT_GE(m_boxes.beeps(), 1);
    clickNode(tree, hplb()->findNode("手套"));
    // 修改 on a stored node loads its name and its parent into the two fields.
    click(hplb(), "BitBtn5");
    EXPECT_EQ(in<QLineEdit>(hplb(), "Edit1")->text(), "手套");
    EXPECT_EQ(in<QLineEdit>(hplb(), "combobox1")->text(), "劳保用品");
    in<QLineEdit>(hplb(), "Edit1")->setText("防护手套");
    m_boxes.clear();
    click(hplb(), "BitBtn2");
    EXPECT_EQ(m_boxes.texts(), QStringList{"货品类别修改成功！"});
    EXPECT_NE(hplb()->findNode("防护手套"), nullptr);
    EXPECT_EQ(hplb()->findNode("手套"), nullptr);

    // 删除 of a parent asks the Yes/No question and takes its children.
    clickNode(tree, hplb()->findNode("劳保用品"));
    m_boxes.clear();
    // The scripted Yes answers the parent-delete question. Without it the delete would not go
    // ahead.
    m_boxes.script(dialogs::Button::Yes);
    click(hplb(), "BitBtn4");
    EXPECT_EQ(m_boxes.texts(),
              (QStringList{"此类别为父类别，如果删除，它的子类别将全部被删除,确定要删除？", "货品类别已经被删除！"}));
    EXPECT_EQ(hplb()->findNode("防护手套"), nullptr);
    EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 货品类别表 WHERE hplb IN ('劳保用品','防护手套')").toInt(), 0);

    click(hplb(), "BitBtn6");
    // Closing hides the window and gives the main window back.
    EXPECT_FALSE(hplb()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(CatalogWindows, TreesLeaveOutRowsOutsideTheChain) {
    // A level-3 row placed straight under a level-1 category and a row whose parent does not exist
    // both lie outside the parent chain.
    sql::insertRow(db(), "货品类别表", {{"hplb", "直挂三级"}, {"csy", "办公用品"}, {"bs", "3"}});
    sql::insertRow(db(), "货品类别表", {{"hplb", "孤儿"}, {"csy", "不存在"}, {"bs", "2"}});
    // A location whose warehouse does not exist has no warehouse node to hang under.
    sql::insertRow(db(), "货位信息表", {{"ckmc", "无此仓库"}, {"hwmc", "X"}, {"bs", "X(HW099)"}});
    main()->runCommand("N25");
    EXPECT_EQ(hplb()->findNode("直挂三级"), nullptr);
    EXPECT_EQ(hplb()->findNode("孤儿"), nullptr);
    // Demo rows still show, so the missing nodes are left out one by one, not the whole tree.
    EXPECT_NE(hplb()->findNode("存储设备"), nullptr);
    click(hplb(), "BitBtn6");
    main()->runCommand("N22");
    EXPECT_EQ(hwzl()->findNode("X(HW099)"), nullptr);
    EXPECT_NE(hwzl()->findNode("防潮柜(HW005)"), nullptr);
}

TEST_F(CatalogWindows, LocationsFromTheMenuAddChangeAndDelete) {
    main()->runCommand("N22");
    ASSERT_TRUE(hwzl()->isVisible());
    // Opening from the menu ticks both the login state and the menu action; closing clears both.
    EXPECT_TRUE(LoginState::instance().locationTicked());
    EXPECT_TRUE(main()->action("N22")->isChecked());
    auto* warehouse = in<QComboBox>(hwzl(), "ComboBox1");
    // The warehouse box lists the demo set's three warehouses with 总仓库 first.
    EXPECT_EQ(warehouse->count(), 3);
    EXPECT_EQ(warehouse->currentText(), "总仓库");
    EXPECT_TRUE(in<QToolButton>(hwzl(), "SpeedButton1")->isEnabled());

    click(hwzl(), "BitBtn1");
    // 添加 shows the next code at once, taken from the largest stored number plus one.
    EXPECT_EQ(in<QLabel>(hwzl(), "Label6")->text(), "HW007");
    // While adding, a warehouse node chooses the warehouse and a location node loads nothing.
    clickNode(hwzl()->tree(), hwzl()->findNode("五金仓库"));
    EXPECT_EQ(warehouse->currentText(), "五金仓库");
    // While adding, a location click leaves the code and name fields alone.
    clickNode(hwzl()->tree(), hwzl()->findNode("A区货架(HW001)"));
    EXPECT_EQ(in<QLabel>(hwzl(), "Label6")->text(), "HW007");
    EXPECT_EQ(in<QLineEdit>(hwzl(), "Edit1")->text(), "");
    clickNode(hwzl()->tree(), hwzl()->findNode("总仓库"));
    in<QLineEdit>(hwzl(), "Edit1")->setText("C区货架");
    in<QLineEdit>(hwzl(), "Edit2")->setText("一层北");
    click(hwzl(), "BitBtn2");
    EXPECT_EQ(m_boxes.texts(), QStringList{"货位添加成功！"});
    EXPECT_NE(hwzl()->findNode("C区货架(HW007)"), nullptr);
    EXPECT_EQ(hwzl()->findNode("C区货架(HW007)")->parent()->text(0), "总仓库");

    // A typed warehouse that does not exist is refused.
    click(hwzl(), "BitBtn1");
    // The box is editable, so a typed name that matches no warehouse reaches save and is refused.
    warehouse->setEditText("不存在的仓库");
    in<QLineEdit>(hwzl(), "Edit1")->setText("D区");
    m_boxes.clear();
    click(hwzl(), "BitBtn2");
    EXPECT_EQ(m_boxes.texts(), QStringList{"此仓库不存在，请选择仓库！"});
    click(hwzl(), "BitBtn3");

    clickNode(hwzl()->tree(), hwzl()->findNode("C区货架(HW007)"));
    EXPECT_EQ(warehouse->currentText(), "总仓库");
    EXPECT_EQ(in<QLineEdit>(hwzl(), "Edit2")->text(), "一层北");
    click(hwzl(), "BitBtn5");
    // In modify state the name field is disabled, so only position, memo and warehouse can change.
    EXPECT_FALSE(in<QLineEdit>(hwzl(), "Edit1")->isEnabled());
    in<QLineEdit>(hwzl(), "Edit2")->clear();
    in<QPlainTextEdit>(hwzl(), "Memo1")->setPlainText("常用");
    m_boxes.clear();
    click(hwzl(), "BitBtn2");
    EXPECT_EQ(m_boxes.texts(), QStringList{"货位修改成功！"});
    // The emptied position field keeps its stored value, as the location service does on a modify.
    EXPECT_EQ(sql::rows(db(), "SELECT wzms, bz FROM 货位信息表 WHERE hwbh='HW007'").value(0).value(0).toString(),
              "一层北");

    clickNode(hwzl()->tree(), hwzl()->findNode("C区货架(HW007)"));
    m_boxes.clear();
    // The scripted Ok confirms the delete question that precedes the deletion.
    m_boxes.script(dialogs::Button::Ok);
    click(hwzl(), "BitBtn4");
    EXPECT_EQ(m_boxes.texts(), (QStringList{"删除记录不可恢复，你确定要删除此货位记录吗？", "货位信息已成功删除！"}));
    EXPECT_EQ(hwzl()->findNode("C区货架(HW007)"), nullptr);

    click(hwzl(), "BitBtn6");
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_FALSE(LoginState::instance().locationTicked());
    EXPECT_FALSE(main()->action("N22")->isChecked());
}

TEST_F(CatalogWindows, ALocationAndACategoryArePickedIntoTheGoodsDialog) {
    // N27Click opens the goods list, and ToolButton1Click opens the goods dialog from it.
    ASSERT_TRUE(main()->N27Click());
    hpzl()->ToolButton1Click();
    ASSERT_TRUE(bchp()->isVisible());

    in<QToolButton>(bchp(), "SpeedButton1")->click();
    ASSERT_TRUE(hwzl()->isVisible());
    EXPECT_EQ(hwzl()->windowTitle(), "货品资料--选择货位");
    // The picker disables the goods dialog until it closes.
    EXPECT_FALSE(bchp()->isEnabled());
    click(hwzl(), "BitBtn7");
    // Picking with no location chosen is refused.
    EXPECT_EQ(m_boxes.texts(), QStringList{"请选择货位！"});
    clickNode(hwzl()->tree(), hwzl()->findNode("一号货架(HW003)"));
    click(hwzl(), "BitBtn7");
    EXPECT_FALSE(hwzl()->isVisible());
    EXPECT_TRUE(bchp()->isEnabled());
    // The pick writes "warehouse-name", the same text form the goods rows store for a location.
    EXPECT_EQ(in<QComboBox>(bchp(), "ComboBox2")->currentText(), "五金仓库-一号货架");
    // After a pick the pick button is disabled again, ready for the next time the window is used.
    EXPECT_FALSE(in<QPushButton>(hwzl(), "BitBtn7")->isEnabled());

    in<QToolButton>(bchp(), "SpeedButton2")->click();
    ASSERT_TRUE(hplb()->isVisible());
    EXPECT_EQ(hplb()->windowTitle(), "货品资料--选择货品类别");
    clickNode(hplb()->tree(), hplb()->findNode("紧固件"));
    click(hplb(), "BitBtn7");
    EXPECT_FALSE(hplb()->isVisible());
    EXPECT_TRUE(bchp()->isEnabled());
    EXPECT_EQ(in<QComboBox>(bchp(), "ComboBox3")->currentText(), "紧固件");

    // Closed without a pick, the dialog is given back all the same.
    in<QToolButton>(bchp(), "SpeedButton1")->click();
    // Closing without a pick still enables the goods dialog. The main window stays disabled
    // because the goods list is still open.
    click(hwzl(), "BitBtn6");
    EXPECT_TRUE(bchp()->isEnabled());
    EXPECT_FALSE(main()->isEnabled());
}

TEST_F(CatalogWindows, TheWarehouseListOpensLocationsAndPicksAWarehouseForThem) {
    main()->runCommand("N24");
    ckzl()->setCurrentRow(1);
    // Opened from a warehouse row, the location window presets that warehouse and disables its own
    // warehouse picker so the two windows cannot open each other in a loop.
    ckzl()->ToolButton14Click();
    ASSERT_TRUE(hwzl()->isVisible());
    EXPECT_EQ(in<QComboBox>(hwzl(), "ComboBox1")->currentText(), "五金仓库");
    EXPECT_FALSE(in<QToolButton>(hwzl(), "SpeedButton1")->isEnabled());
    click(hwzl(), "BitBtn6");
    EXPECT_TRUE(ckzl()->isEnabled());
    // exitList closes the warehouse list before the opposite road is tried.
    ckzl()->exitList();

    main()->runCommand("N22");
    in<QToolButton>(hwzl(), "SpeedButton1")->click();
    ASSERT_TRUE(ckzl()->isVisible());
    EXPECT_EQ(ckzl()->windowTitle(), "仓库资料【增加货位】");
    EXPECT_FALSE(hwzl()->isEnabled());
    // As a picker for locations the warehouse list hides ToolButton14 and shows ToolButton10.
    EXPECT_FALSE(toolShown(ckzl(), "ToolButton14"));
    EXPECT_TRUE(toolShown(ckzl(), "ToolButton10"));
    ckzl()->setCurrentRow(2);
    // The pick writes the chosen row's warehouse into the location window and enables it again.
    ckzl()->pickCurrent();
    EXPECT_TRUE(hwzl()->isEnabled());
    EXPECT_EQ(in<QComboBox>(hwzl(), "ComboBox1")->currentText(), "电子仓库");
}

TEST_F(CatalogWindows, UnitsWindowDropsAPendingRowOnCancel) {
    main()->runCommand("N26");
    ASSERT_TRUE(jldw()->isVisible());
    EXPECT_EQ(jldw()->windowTitle(), platform::Application::title() + "【计量单位资料】");
    const QStringList before = UnitService(db()).names();
    // The grid holds one row per stored unit, save starts enabled and BitBtn3 starts disabled.
    EXPECT_EQ(jldw()->rows()->rowCount(), before.size());
    EXPECT_TRUE(in<QPushButton>(jldw(), "BitBtn2")->isEnabled());
    EXPECT_FALSE(in<QPushButton>(jldw(), "BitBtn3")->isEnabled());

    auto* field = in<QLineEdit>(jldw(), "DBEdit1");
    click(jldw(), "BitBtn1"); // 添加
    // 添加 appends one pending grid row.
    EXPECT_EQ(jldw()->rows()->rowCount(), before.size() + 1);
    field->setText("吨");
    // setText does not emit textEdited, so the signal is sent by hand for the field to write into
    // the grid.
    emit field->textEdited("吨");
    EXPECT_EQ(jldw()->rows()->index(before.size(), 0).data().toString(), "吨");
    click(jldw(), "BitBtn4"); // 取消
    // 取消 drops the pending row, and no unit reaches the table.
    EXPECT_EQ(jldw()->rows()->rowCount(), before.size());
    EXPECT_EQ(UnitService(db()).names(), before);

    // A grid edit of a changed row is dropped as well.
    jldw()->setCurrentRow(0);
    click(jldw(), "BitBtn2");
    jldw()->rows()->setData(jldw()->rows()->index(0, 0), "只");
    // A grid edit shows up in the bound field at once.
    EXPECT_EQ(field->text(), "只");
    click(jldw(), "BitBtn4");
    EXPECT_EQ(UnitService(db()).names(), before);
    // 取消 also restores the changed row, so the field shows the stored first unit again.
    EXPECT_EQ(field->text(), before.first());

    // 保存 checks the new unit.
    click(jldw(), "BitBtn1");
    jldw()->rows()->setData(jldw()->rows()->index(before.size(), 0), "箱");
    m_boxes.clear();
    click(jldw(), "BitBtn3");
    // 箱 already exists among the demo units, so the save is refused with UnitService's duplicate
    // text.
    EXPECT_EQ(m_boxes.texts(), QStringList{"已经存在此计量单位！"});
    jldw()->rows()->setData(jldw()->rows()->index(before.size(), 0), "吨");
    click(jldw(), "BitBtn3");
    EXPECT_EQ(UnitService(db()).names(), before + QStringList{"吨"});
    // After a save nothing is pending and 添加 is enabled again.
    EXPECT_FALSE(jldw()->rows()->hasPending());
    EXPECT_TRUE(in<QPushButton>(jldw(), "BitBtn1")->isEnabled());

    jldw()->setCurrentRow(before.size());
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    click(jldw(), "BitBtn5");
    // The scripted Ok confirms the question, and the newly saved 吨 is deleted, leaving the table
    // as before.
    EXPECT_EQ(m_boxes.texts(), QStringList{"删除记录不能恢复，你确定要删除当前记录吗？"});
    EXPECT_EQ(UnitService(db()).names(), before);

    click(jldw(), "BitBtn6");
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(CatalogWindows, ChangeOfUnitFromTheGoodsList) {
    ASSERT_TRUE(main()->N27Click());
    selectGoods("0001"); // 包, 600 包 in 总仓库 at 19.50; ZH002: 1 箱 = 5 包
    ASSERT_NE(conversionItem("N6"), nullptr);
    // N6 opens the conversion window in change-unit mode, which fills the code and goods fields
    // from the goods' conversion.
    conversionItem("N6")->trigger();
    ASSERT_TRUE(dwzh()->isVisible());
    EXPECT_EQ(dwzh()->windowTitle(), "更换产品单位");
    EXPECT_FALSE(hpzl()->isEnabled());
    EXPECT_EQ(in<QLineEdit>(dwzh(), "Edit1")->text(), "ZH002");
    EXPECT_EQ(in<QLineEdit>(dwzh(), "Edit2")->text(), "0001");
    // Change mode shows BitBtn3 and hides BitBtn1. isVisibleTo checks this against the window
    // itself.
    EXPECT_TRUE(in<QPushButton>(dwzh(), "BitBtn3")->isVisibleTo(dwzh()));
    EXPECT_FALSE(in<QPushButton>(dwzh(), "BitBtn1")->isVisibleTo(dwzh()));
    EXPECT_EQ(dwzh()->grid()->item(0, 0)->text(), "ZH002");
    // Column 5 joins the two numbers of the conversion as "1:5".
    EXPECT_EQ(dwzh()->grid()->item(0, 5)->text(), "1:5");
    EXPECT_EQ(dwzh()->grid()->horizontalHeaderItem(2)->text(), "      产品名称");

    m_boxes.script(dialogs::Button::Ok);
    click(dwzh(), "BitBtn3");
    // The confirmation comes first and the missing warehouse is refused after it, so both texts
    // are recorded.
    EXPECT_EQ(m_boxes.texts(), (QStringList{"你确定要对此产品进行单位更换？", "请选择要更换单位的仓库！"}));

    const double quantity = sql::scalar(db(), "SELECT sl FROM 库存信息表 WHERE bm='0001' AND ckmc='总仓库'").toDouble();
    auto* warehouse = in<QComboBox>(dwzh(), "ComboBox3");
    warehouse->setCurrentText("总仓库");
    // The handler is called directly, and it loads the warehouse's stock unit into Edit6.
    dwzh()->ComboBox3Change();
    EXPECT_EQ(in<QLineEdit>(dwzh(), "Edit6")->text(), "包");
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    click(dwzh(), "BitBtn3");
    EXPECT_EQ(m_boxes.texts(), (QStringList{"你确定要对此产品进行单位更换？", "单位转换更新完毕！"}));
    EXPECT_EQ(sql::scalar(db(), "SELECT dw FROM 货品信息表 WHERE bm='0001'").toString(), "箱");
    // Moving from 包 to 箱 scales this price by 5, since 97.5 is 19.5 × 5, and the stock quantity is
    // divided by 5.
    EXPECT_DOUBLE_EQ(sql::scalar(db(), "SELECT rbdj FROM 货品信息表 WHERE bm='0001'").toDouble(), 97.5);
    EXPECT_DOUBLE_EQ(sql::scalar(db(), "SELECT sl FROM 库存信息表 WHERE bm='0001' AND ckmc='总仓库'").toDouble(),
                     quantity / 5);
    // After the change the shown stock unit is refreshed to 箱.
    EXPECT_EQ(in<QLineEdit>(dwzh(), "Edit6")->text(), "箱");

    click(dwzh(), "BitBtn4");
    // Closing enables the goods list again and hides BitBtn3, so the next opening starts from its
    // mode.
    EXPECT_TRUE(hpzl()->isEnabled());
    EXPECT_FALSE(in<QPushButton>(dwzh(), "BitBtn3")->isVisibleTo(dwzh()));
}

TEST_F(CatalogWindows, ConversionItemsAddChangeAndDelete) {
    ASSERT_TRUE(main()->N27Click());
    selectGoods("0002"); // no conversion
    conversionItem("N4")->trigger();
    // 0002 has no conversion, so modify and delete are refused and the window never opens.
    EXPECT_EQ(m_boxes.texts(), QStringList{"没有此货品相关单们转换资料，无法修改！"});
    conversionItem("N5")->trigger();
    EXPECT_EQ(m_boxes.texts().last(), "没有此货品相关单们转换资料，无法删除！");
    EXPECT_FALSE(dwzh()->isVisible());
    EXPECT_TRUE(hpzl()->isEnabled());

    conversionItem("N3")->trigger();
    ASSERT_TRUE(dwzh()->isVisible());
    EXPECT_EQ(dwzh()->windowTitle(), "添加单位转换");
    // Add mode presets the first number to 1 and the first unit to the goods' unit 包.
    EXPECT_EQ(in<QLineEdit>(dwzh(), "Edit4")->text(), "1");
    EXPECT_EQ(in<QComboBox>(dwzh(), "ComboBox1")->currentText(), "包");
    in<QLineEdit>(dwzh(), "Edit1")->setText("ZH003");
    in<QLineEdit>(dwzh(), "Edit5")->setText("0");
    in<QComboBox>(dwzh(), "ComboBox2")->setEditText("箱");
    m_boxes.clear();
    click(dwzh(), "BitBtn1");
    // A second number of 0 is refused; 0.2 is accepted because only values above 0 pass.
    EXPECT_EQ(m_boxes.texts(), QStringList{"转换数必须为大于0的数字！"});
    in<QLineEdit>(dwzh(), "Edit5")->setText("0.2");
    m_boxes.clear();
    click(dwzh(), "BitBtn1");
    EXPECT_EQ(m_boxes.texts(), QStringList{"单们转换添加完成！"});
    click(dwzh(), "BitBtn4");

    conversionItem("N5")->trigger();
    EXPECT_EQ(dwzh()->windowTitle(), "删除单位转换");
    // Delete mode loads the goods' conversion code into Edit1.
    EXPECT_EQ(in<QLineEdit>(dwzh(), "Edit1")->text(), "ZH003");
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    click(dwzh(), "BitBtn2");
    EXPECT_EQ(m_boxes.texts(), (QStringList{"删除记录不能恢复，你确定要删除当前记录吗？", "单位转换删除完成!"}));
    EXPECT_EQ(dwzh()->grid()->item(0, 0)->text(), "ZH003"); // the grid is not filled again
    click(dwzh(), "BitBtn4");
    // The database, not the grid, shows that the conversion is gone.
    EXPECT_TRUE(ConversionService(db()).ofGoods("0002").isEmpty());
}

// The goods and warehouse lists as pickers: 修改 and 删除 ask for the list's menu right before anything happens.
TEST_F(CatalogWindows, PickerModifyAndDeleteAskForTheListsRight) {
    // The clerk starts with every right false, and each list's own key is revoked once more before
    // it opens as a picker.
    becomeClerk();
    const struct {
        const char* key;
        MasterListWindow* list;
        const char* caption;
        const char* dialog;
        const char* table;
    } lists[] = {
        {"N27", hpzl(), "入库单-选择货品", "Tform_bchp", "货品信息表"},
        {"N24", ckzl(), "入库单-选择仓库", "Tform_bcck", "仓库信息表"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.key);
        const int rows = sql::scalar(db(), QStringLiteral("SELECT count(*) FROM %1").arg(l.table)).toInt();
        grant(l.key, false);
        l.list->openAsPicker(nullptr, l.caption);
        for (const char* slot : {"ToolButton2Click", "ToolButton3Click"}) {
            m_boxes.clear();
            // The slots are invoked through the meta-object. Both 修改 and 删除 show the refusal with
            // the title 警告 before anything else.
            ASSERT_TRUE(QMetaObject::invokeMethod(l.list, slot));
            EXPECT_EQ(m_boxes.texts(), QStringList{"你未被授权使用此功能！"}) << slot;
            EXPECT_EQ(m_boxes.boxes().value(0).title, "警告");
        }
        EXPECT_FALSE(forms::window(l.dialog)->isVisible());
        // No record dialog opens and no row is lost while the right is missing.
        EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT count(*) FROM %1").arg(l.table)).toInt(), rows);
        // Granted, 修改 opens the record dialog.
        grant(l.key, true);
        m_boxes.clear();
        // With the right granted the same slot opens the record dialog silently.
        ASSERT_TRUE(QMetaObject::invokeMethod(l.list, "ToolButton2Click"));
        EXPECT_TRUE(m_boxes.texts().isEmpty());
        EXPECT_TRUE(forms::window(l.dialog)->isVisible());
        forms::window(l.dialog)->close();
        // The dialog is closed and the list left so the next list starts from a clean state.
        l.list->exitList();
    }
}

TEST_F(CatalogWindows, SideRoadsAskForTheMenuCommandsRight) {
    becomeClerk();
    const QString refused = "你未被授权使用此功能！";

    // Categories from the goods dialog: N25.
    in<QToolButton>(bchp(), "SpeedButton2")->click();
    ASSERT_TRUE(hplb()->isVisible());
    m_boxes.clear();
    click(hplb(), "BitBtn1");
    EXPECT_EQ(m_boxes.texts(), QStringList{refused});
    EXPECT_EQ(m_boxes.boxes().value(0).title, "警告");
    // A refused 添加 changes no state, so 添加 stays enabled.
    EXPECT_TRUE(in<QPushButton>(hplb(), "BitBtn1")->isEnabled());
    clickNode(hplb()->tree(), hplb()->findNode("紧固件"));
    m_boxes.clear();
    click(hplb(), "BitBtn4");
    EXPECT_EQ(m_boxes.texts(), QStringList{refused});
    // The refused delete leaves 紧固件 in the table.
    EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 货品类别表 WHERE hplb='紧固件'").toInt(), 1);
    grant("N25", true);
    m_boxes.clear();
    click(hplb(), "BitBtn1");
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    // Once N25 is granted, 添加 enters edit state with no message.
    EXPECT_TRUE(in<QPushButton>(hplb(), "BitBtn2")->isEnabled());
    click(hplb(), "BitBtn6");

    // Locations from the goods dialog and from the warehouse list: N22.
    for (bool fromWarehouses : {false, true}) {
        SCOPED_TRACE(fromWarehouses ? "warehouse list" : "goods dialog");
        // The same N22 gate holds whether locations open from the goods dialog or from the
        // warehouse list.
        grant("N22", false);
        if (fromWarehouses) {
            ckzl()->show();
            ckzl()->ToolButton14Click();
        } else {
            in<QToolButton>(bchp(), "SpeedButton1")->click();
        }
        ASSERT_TRUE(hwzl()->isVisible());
        clickNode(hwzl()->tree(), hwzl()->findNode("防潮柜(HW005)"));
        for (const char* button : {"BitBtn1", "BitBtn5", "BitBtn4"}) {
            m_boxes.clear();
            click(hwzl(), button);
            EXPECT_EQ(m_boxes.texts(), QStringList{refused}) << button;
            EXPECT_TRUE(in<QPushButton>(hwzl(), "BitBtn1")->isEnabled());
        }
        // The demo set's six locations are all still there after the three refused buttons.
        EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 货位信息表").toInt(), 6);
        grant("N22", true);
        m_boxes.clear();
        click(hwzl(), "BitBtn1");
        EXPECT_TRUE(m_boxes.texts().isEmpty());
        EXPECT_TRUE(in<QPushButton>(hwzl(), "BitBtn2")->isEnabled());
        click(hwzl(), "BitBtn6");
        // Closing the warehouse list does nothing harmful when the road did not open it.
        ckzl()->close();
    }

    // The conversion items while the goods list is a picker: N27.
    hpzl()->openAsPicker(nullptr, "入库单-选择货品");
    m_boxes.clear();
    conversionItem("N3")->trigger();
    EXPECT_EQ(m_boxes.texts(), QStringList{refused});
    EXPECT_FALSE(dwzh()->isVisible());
    grant("N27", true);
    m_boxes.clear();
    conversionItem("N3")->trigger();
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    EXPECT_TRUE(dwzh()->isVisible());
    click(dwzh(), "BitBtn4");
    hpzl()->exitList();

    // The menu roads have passed their gate already.
    for (const char* key : {"N22", "N25", "N27"})
        grant(key, true);
    m_boxes.clear();
    main()->runCommand("N22");
    // Revoking the key after the window is open no longer blocks it, because the menu road was
    // checked when it opened.
    grant("N22", false);
    click(hwzl(), "BitBtn1");
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    click(hwzl(), "BitBtn6");
    main()->runCommand("N25");
    grant("N25", false);
    click(hplb(), "BitBtn1");
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    click(hplb(), "BitBtn6");
    ASSERT_TRUE(main()->N27Click());
    grant("N27", false);
    selectGoods("0001");
    conversionItem("N3")->trigger();
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    // The conversion window opens silently, even though N27 was revoked after the goods list
    // opened.
    EXPECT_TRUE(dwzh()->isVisible());
}

} // namespace
