/*
 * Tests for the warehouse master data, run against fresh temporary account sets or the built-in
 * demo set. WarehouseService is checked directly on its connection for add, modify with rename
 * cascade, and delete. MasterFind is checked through the datasets of a Tform_data module.
 * TForm_ckzl is checked as a picker that writes the chosen name into FakeCaller windows, and the
 * whole program is driven through menu, list, add/modify dialog and find dialog. The shared state
 * is the forms registry and the LoginState singleton, so fixtures that fill them clear or reset
 * them in TearDown. Data inserted behind a data module becomes visible only after reopen or
 * refresh.
 */
#include "tests/support/korvexfixture.h"

#include "masterdata/finddialog.h"
#include "masterdata/masterfind.h"
#include "masterdata/warehousedialog.h"
#include "masterdata/warehouselistwindow.h"
#include "masterdata/warehouseservice.h"

#include "shell/rightsgate.h"

#include "common/sql.h"
#include "platform/application.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTest>
#include <QToolButton>

namespace {

using Kind = MasterFind::Kind;
using testsupport::TempAccountSet;

// The table name is spliced into the SQL while the name is bound as a parameter, so names holding
// quotes such as O'Neil need no escaping. Works on any table with a ckmc column; here that is
// 仓库信息表, 库存信息表 and 货位信息表.
int count(const QSqlDatabase& db, const QString& table, const QString& ckmc) {
    return sql::scalar(db, QStringLiteral("select count(*) from %1 where ckmc=?").arg(table), {ckmc}).toInt();
}

// An empty position is stored as a null QVariant rather than an empty string; no other column is
// set here.
void addWarehouse(const QSqlDatabase& db, const QString& name, const QString& position = QString()) {
    sql::insertRow(db, "仓库信息表", {{"ckmc", name}, {"ckwz", position.isEmpty() ? QVariant() : position}});
}

// Each call adds exactly one stock row with sl fixed at 5. The tests count these rows and never
// read the quantity.
void addStock(const QSqlDatabase& db, const QString& warehouse, const QString& code) {
    sql::insertRow(db, "库存信息表", {{"ckmc", warehouse}, {"bm", code}, {"sl", 5}});
}

// Reads one field from every row and sorts the result, so a comparison does not depend on the
// order the query returned. For example, rows A库 and A1 come back as {"A1", "A库"}.
QStringList column(sql::ListModel* model, const QString& field) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->record(r).value(field).toString();
    out.sort();
    return out;
}

// A service on a fresh set holding 总仓库 (two stock rows) and 电子仓库 (one).
class WarehouseServiceTest : public ::testing::Test {
protected:
    // Only 总仓库 gets a bz value, so a modify that empties that field can show the stored text
    // survives. The stock counts differ (2 against 1) so a rename cascade can be traced by count.
    void SetUp() override {
        addWarehouse(db(), "总仓库", "一楼");
        addWarehouse(db(), "电子仓库", "二楼");
        sql::exec(db(), "update 仓库信息表 set bz='原备注' where ckmc='总仓库'");
        addStock(db(), "总仓库", "0001");
        addStock(db(), "总仓库", "0002");
        addStock(db(), "电子仓库", "0001");
    }
    QSqlDatabase db() const { return m_set.db(); }
    // A new service is built on each call, so the database is the only state that passes from one
    // call to the next.
    WarehouseService service() const { return WarehouseService(db()); }
    // The column name is spliced into the SQL and the warehouse name is bound, as in count.
    QVariant field(const QString& name, const QString& col) const {
        return sql::scalar(db(), QStringLiteral("select %1 from 仓库信息表 where ckmc=?").arg(col), {name});
    }
    // gtest builds a new fixture object for every test, so each test gets its own set.
    TempAccountSet m_set;
};

TEST_F(WarehouseServiceTest, AddRefusesEmptyAndExistingNamesAndStoresOnlyFilledFields) {
    using R = WarehouseService::AddResult;
    // warehouses is the expected total row count of 仓库信息表 after that case's add.
    struct Case {
        // The four values are read back as ckmc, ckwz, ckdz and bz, in that order, by the checks
        // after the loop.
        WarehouseFields fields;
        R result;
        int warehouses;
    } cases[] = {
        {{"五金仓库", "三楼", "", "新建"}, R::Added, 3},
        {{"", "四楼", "地址", ""}, R::EmptyName, 3},
        {{"总仓库", "五楼", "", ""}, R::Duplicate, 3},
        {{"Main", "", "", ""}, R::Added, 4},
        // Names compare as the database compares text.
        {{"MAIN", "", "", ""}, R::Duplicate, 4},
    };
    // The cases run in order against one set, so each sees the rows added before it. "Main" raises
    // the count from 3 to 4, and "MAIN" is then refused as Duplicate with the count still 4. The
    // EmptyName case stores nothing even though its other fields are filled.
    for (const Case& c : cases) {
        // The trace labels a failure with the name; the empty-name case shows an empty label.
        SCOPED_TRACE(c.fields.ckmc.toStdString());
        EXPECT_EQ(service().add(c.fields), c.result);
        EXPECT_EQ(sql::scalar(db(), "select count(*) from 仓库信息表").toInt(), c.warehouses);
    }
    EXPECT_EQ(field("五金仓库", "ckwz").toString(), "三楼");
    // The empty third value is stored as null, not as an empty string.
    EXPECT_TRUE(field("五金仓库", "ckdz").isNull());
    EXPECT_EQ(field("五金仓库", "bz").toString(), "新建");
    // The refused Duplicate for 总仓库 left the original single row.
    EXPECT_EQ(count(db(), "仓库信息表", "总仓库"), 1);
}

TEST_F(WarehouseServiceTest, ModifyRefusesAnotherWarehousesNameAndCarriesARename) {
    using R = WarehouseService::ModifyResult;
    // nameAfter is the row checked after the call; stockUnderNewName is the number of 库存信息表 rows
    // carrying that name.
    struct Case {
        const char* what;
        QString oldName;
        WarehouseFields fields;
        R result;
        QString nameAfter; // the row that holds the changes (or stays as it was)
        QString positionAfter;
        int stockUnderNewName;
    } cases[] = {
        {"onto another warehouse", "总仓库", {"电子仓库", "九楼", "", ""}, R::NameTaken, "总仓库", "一楼", 2},
        {"empty name", "总仓库", {"", "九楼", "", ""}, R::EmptyName, "总仓库", "一楼", 2},
        {"same name, new position", "总仓库", {"总仓库", "三楼", "", ""}, R::Modified, "总仓库", "三楼", 2},
        {"new name; emptied position kept", "总仓库", {"主仓库", "", "", ""}, R::Modified, "主仓库", "三楼", 2},
    };
    // The cases share one set. Case three moves the position to 三楼, so case four renames with an
    // empty position and expects 三楼 to be kept. The two stock rows move to 主仓库, which shows the
    // rename reached 库存信息表.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(service().modify(c.oldName, c.fields), c.result);
        // For the refused cases the checked row is still 总仓库, with 一楼 and both stock rows
        // untouched.
        EXPECT_EQ(count(db(), "仓库信息表", c.nameAfter), 1);
        EXPECT_EQ(field(c.nameAfter, "ckwz").toString(), c.positionAfter);
        EXPECT_EQ(count(db(), "库存信息表", c.nameAfter), c.stockUnderNewName);
    }
    // No case filled bz, and the SetUp value survived both the modify and the rename.
    EXPECT_EQ(field("主仓库", "bz").toString(), "原备注");
    // The rename updated the row in place and inserted nothing, so there are still two warehouses.
    EXPECT_EQ(sql::scalar(db(), "select count(*) from 仓库信息表").toInt(), 2);

    // A change of letter case alone is no conflict; another warehouse's name in other letters is.
    addWarehouse(db(), "Box");
    addWarehouse(db(), "Side");
    // The query at the next line looks for lowercase 'box' and gets back "BOX". So the column
    // matches text regardless of case, and the stored spelling is now upper case.
    EXPECT_EQ(service().modify("Box", {"BOX", "", "", ""}), R::Modified);
    EXPECT_EQ(sql::scalar(db(), "select ckmc from 仓库信息表 where ckmc='box'").toString(), "BOX");
    // BOX already exists under a case-blind comparison, so renaming Side to "box" is NameTaken and
    // Side stays.
    EXPECT_EQ(service().modify("Side", {"box", "", "", ""}), R::NameTaken);
    EXPECT_EQ(count(db(), "仓库信息表", "Side"), 1);
}

TEST_F(WarehouseServiceTest, ModifyIsUndoneWhenTheRenameCascadeFails) {
    // A row naming 总仓库 is needed because SQLite triggers fire per affected row; without a matching
    // row the cascade's update would touch nothing and the trigger would not fire.
    sql::insertRow(db(), "入库信息表", {{"djbh", "RK1"}, {"ckmc", "总仓库"}});
    sql::exec(db(), "CREATE TRIGGER stop_rename BEFORE UPDATE ON 入库信息表 BEGIN SELECT RAISE(ABORT,'x'); END");
    // The thrown error must roll back every earlier write of the modify. The name stays 总仓库, the
    // new position 三楼 is not kept, and both stock rows keep the old name.
    EXPECT_THROW(service().modify("总仓库", {"主仓库", "三楼", "", ""}), sql::Error);
    EXPECT_EQ(count(db(), "仓库信息表", "总仓库"), 1);
    EXPECT_EQ(field("总仓库", "ckwz").toString(), "一楼");
    EXPECT_EQ(count(db(), "库存信息表", "总仓库"), 2);
}

TEST_F(WarehouseServiceTest, DeleteTakesTheStockRowsOnlyWhenAsked) {
    // Each pass uses its own TempAccountSet, so the first pass's delete cannot affect the second.
    for (const bool withStock : {false, true}) {
        SCOPED_TRACE(withStock);
        TempAccountSet set;
        addWarehouse(set.db(), "总仓库");
        addWarehouse(set.db(), "电子仓库");
        addStock(set.db(), "总仓库", "0001");
        addStock(set.db(), "电子仓库", "0001");
        WarehouseService(set.db()).remove("总仓库", withStock);
        EXPECT_EQ(count(set.db(), "仓库信息表", "总仓库"), 0);
        // With withStock false the deleted warehouse's one stock row remains; with true it goes.
        EXPECT_EQ(count(set.db(), "库存信息表", "总仓库"), withStock ? 0 : 1);
        // In both passes the other warehouse and its stock row are left alone.
        EXPECT_EQ(count(set.db(), "仓库信息表", "电子仓库"), 1);
        EXPECT_EQ(count(set.db(), "库存信息表", "电子仓库"), 1);
    }
}

TEST_F(WarehouseServiceTest, DeleteWhoseSecondStatementFailsLeavesBothTables) {
    // The trigger makes the delete from 仓库信息表 fail. The test expects the stock delete that ran
    // with withStock true to be undone as well, so both tables keep their rows.
    sql::exec(db(), "CREATE TRIGGER keep_warehouses BEFORE DELETE ON 仓库信息表 BEGIN SELECT RAISE(ABORT,'x'); END");
    EXPECT_THROW(service().remove("总仓库", true), sql::Error);
    EXPECT_EQ(count(db(), "仓库信息表", "总仓库"), 1);
    EXPECT_EQ(count(db(), "库存信息表", "总仓库"), 2);
    // The connection is usable afterwards: nothing was left open.
    EXPECT_EQ(service().add({"五金仓库", "", "", ""}), WarehouseService::AddResult::Added);
}

// The master finds on a data module over a fresh set with rows chosen for each kind of match.
class MasterFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Rows are inserted straight through the module's connection after openSet. ADOck is then
        // reopened so its dataset sees them. Pairs are chosen to separate behaviours: A库 and A1
        // against BA test prefix against anywhere matching; 50%仓 against 500仓 and X_Y against XZY
        // test that % and _ in a value are matched literally; O'Neil tests a quote.
        m_data.openSet(m_set.path());
        const QSqlDatabase db = m_data.conn();
        for (const auto& [name, position] : QList<QPair<QString, QString>>{{"A库", "一楼"},
                                                                           {"A1", "二楼"},
                                                                           {"BA", "一楼东"},
                                                                           {"O'Neil", "三楼"},
                                                                           {"50%仓", "三楼"},
                                                                           {"500仓", "三楼"},
                                                                           {"X_Y", "四楼"},
                                                                           {"XZY", "四楼"}})
            addWarehouse(db, name, position);
        // A商 exists as both GYS and KH, so a find under each tick must return only that kind's
        // rows. tel embeds the name so the phone field can be searched by it (电话 like BA finds
        // only BA商).
        for (const auto& [kind, name] : QList<QPair<QString, QString>>{{"GYS", "A商"},
                                                                       {"GYS", "BA商"},
                                                                       {"GYS", "甲'乙"},
                                                                       {"GYS", "10%折"},
                                                                       {"GYS", "100折"},
                                                                       {"KH", "A商"},
                                                                       {"KH", "BA客"}})
            sql::insertRow(db, "往来单位信息表", {{"bs", kind}, {"dwjc", name}, {"tel", "0571-" + name}});
        // 王_五 against 王二五 checks a literal underscore. Every xl is 本科, so an equality find for 本
        // returns nothing.
        for (const QString& name : QStringList{"张三", "张三丰", "李张", "王_五", "王二五"})
            sql::insertRow(db, "员工信息表", {{"ygmc", name}, {"xl", "本科"}});
        // xh 10% against 100 checks a literal %, and O'Ring checks a quote inside a goods name.
        for (const auto& [code, name, model] : QList<std::tuple<QString, QString, QString>>{{"0001", "螺丝钉", "M4"},
                                                                                            {"0002", "大螺丝", "10%"},
                                                                                            {"0003", "螺母", "100"},
                                                                                            {"0004", "O'Ring", "M4"}})
            sql::insertRow(db, "货品信息表", {{"bm", code}, {"jm", name}, {"xh", model}});
        m_data.reopen("ADOck");
    }
    // The cases tick supplier or customer on the LoginState singleton; resetting it keeps those
    // ticks from reaching later tests.
    void TearDown() override { LoginState::instance().reset(); }

    QStringList found(Kind kind) {
        // Maps each kind to the column its list is read by; any kind other than the three named
        // falls through to jm.
        const QString key = kind == Kind::Warehouses  ? "ckmc"
                            : kind == Kind::Partners  ? "dwjc"
                            : kind == Kind::Employees ? "ygmc"
                                                      : "jm";
        return column(m_data.dataset(MasterFind::datasetOf(kind)), key);
    }

    // Members are destroyed in reverse order, so m_data goes before the set whose file it opened.
    TempAccountSet m_set;
    Tform_data m_data;
};

TEST_F(MasterFindTest, EachFindNarrowsItsListByEqualityOrItsPattern) {
    enum Tick { None, Supplier, Customer };
    struct Case {
        Kind kind;
        Tick tick;
        QString field;
        QString comparison;
        QString value;
        // Expected lists are written sorted to match column().
        QStringList expected; // sorted
    } cases[] = {
        {Kind::Warehouses, None, "仓库名称", "=", "A库", {"A库"}},
        // Warehouses match at the start of the column.
        {Kind::Warehouses, None, "仓库名称", "like", "A", {"A1", "A库"}},
        {Kind::Warehouses, None, "仓库位置", "like", "一楼", {"A库", "BA"}},
        {Kind::Warehouses, None, "仓库名称", "=", "O'Neil", {"O'Neil"}},
        {Kind::Warehouses, None, "仓库名称", "like", "50%", {"50%仓"}},
        {Kind::Warehouses, None, "仓库名称", "like", "X_", {"X_Y"}},
        {Kind::Warehouses, None, "仓库名称", "=", "A", {}},
        // Partners match anywhere, and only of the ticked kind.
        {Kind::Partners, Supplier, "简称", "like", "A", {"A商", "BA商"}},
        {Kind::Partners, Customer, "简称", "like", "A", {"A商", "BA客"}},
        {Kind::Partners, Customer, "简称", "=", "A商", {"A商"}},
        {Kind::Partners, Supplier, "简称", "=", "甲'乙", {"甲'乙"}},
        {Kind::Partners, Supplier, "简称", "like", "0%", {"10%折"}},
        {Kind::Partners, Supplier, "电话", "like", "BA", {"BA商"}},
        {Kind::Employees, None, "员工姓名", "like", "张", {"张三", "张三丰"}},
        {Kind::Employees, None, "员工姓名", "=", "张三", {"张三"}},
        {Kind::Employees, None, "员工姓名", "like", "王_", {"王_五"}},
        {Kind::Employees, None, "学历", "=", "本", {}},
        {Kind::Goods, None, "货品简名", "like", "螺丝", {"大螺丝", "螺丝钉"}},
        {Kind::Goods, None, "货品简名", "=", "螺丝", {}},
        {Kind::Goods, None, "型号", "like", "0%", {"大螺丝"}},
        {Kind::Goods, None, "货品简名", "like", "'R", {"O'Ring"}},
        {Kind::Goods, None, "货品编码", "=", "0003", {"螺母"}},
    };
    // One data module serves every case, while each case builds a new MasterFind. For warehouses,
    // like A returns A1 and A库 but not BA, whose A is not at the start.
    for (const Case& c : cases) {
        SCOPED_TRACE((MasterFind::caption(c.kind) + " " + c.field + " " + c.comparison + " " + c.value).toStdString());
        if (c.tick == Supplier)
            LoginState::instance().tickSupplier();
        else if (c.tick == Customer)
            LoginState::instance().tickCustomer();
        MasterFind finds(&m_data);
        EXPECT_TRUE(finds.find(c.kind, {c.field, c.comparison, c.value}));
        EXPECT_EQ(found(c.kind), c.expected);
        // Every partner row left in ADOgys must carry bs for the ticked kind: GYS for Supplier, KH
        // otherwise. So the customer find for A returns A商 and BA客 but never BA商.
        if (c.kind == Kind::Partners) {
            const QString kind = c.tick == Supplier ? "GYS" : "KH";
            for (const QString& bs : column(m_data.dataset("ADOgys"), "bs"))
                EXPECT_EQ(bs, kind);
        }
    }
}

TEST_F(MasterFindTest, AFindWithoutMatchesLeavesTheListEmptyUntilRefresh) {
    MasterFind finds(&m_data);
    // Eight rows, one for each warehouse inserted in SetUp.
    ASSERT_EQ(m_data.dataset("ADOck")->rowCount(), 8);
    // findWarehouses returns true here although nothing matches; the match test is left to the
    // handler (see the caption-table test).
    ASSERT_TRUE(finds.findWarehouses({"仓库名称", "=", "无此仓库"}));
    EXPECT_EQ(m_data.dataset("ADOck")->rowCount(), 0);
    // Writes re-run the narrowed statement; the list stays narrowed.
    addWarehouse(m_data.conn(), "新仓库", "五楼");
    // rerun re-executes the narrowed statement, so the newly inserted 新仓库 still does not appear.
    m_data.rerun("ADOck");
    EXPECT_EQ(m_data.dataset("ADOck")->rowCount(), 0);
    // refresh restores the full statement: the nine rows include 新仓库, and the ckwz column is read
    // again.
    WarehouseService::refresh(&m_data);
    EXPECT_EQ(m_data.dataset("ADOck")->rowCount(), 9);
    EXPECT_EQ(m_data.dataset("ADOck")->record(0).value("ckwz").toString(), "一楼");
}

TEST_F(MasterFindTest, AnUnofferedFieldKeepsTheLastColumnOfItsOwnTableOrIsRefused) {
    MasterFind finds(&m_data);
    // Before any find there is no column to keep.
    EXPECT_FALSE(finds.findWarehouses({"ckmc", "=", "A库"}));
    EXPECT_EQ(m_data.dataset("ADOck")->rowCount(), 8);
    // An offered caption sets the remembered column; here 仓库位置 gives ckwz.
    ASSERT_TRUE(finds.findWarehouses({"仓库位置", "=", "四楼"}));
    EXPECT_EQ(finds.rememberedColumn(), "ckwz");
    // 仓库编号 is not offered, so the remembered ckwz is reused. The value 三楼 matches O'Neil, 50%仓 and
    // 500仓.
    ASSERT_TRUE(finds.findWarehouses({"仓库编号", "=", "三楼"}));
    EXPECT_EQ(found(Kind::Warehouses), QStringList({"50%仓", "500仓", "O'Neil"}));
    // The shared column is no column of the goods table.
    m_data.reopen("ADOhp");
    EXPECT_FALSE(finds.findGoods({"未知", "=", "三楼"}));
    EXPECT_EQ(m_data.dataset("ADOhp")->rowCount(), 4);
    // Partners without a ticked kind are not searched.
    EXPECT_FALSE(finds.findPartners({"简称", "=", "A商"}));
}

TEST_F(MasterFindTest, TheCaptionTableRunsMasterFindsAndRegisteredOnes) {
    MasterFind finds(&m_data);
    // The four master captions come in this fixed order, ahead of any registered ones.
    EXPECT_EQ(finds.captions(), QStringList({"单位查询", "仓库查询", "员工查询", "货品查询"}));
    EXPECT_EQ(MasterFind::fieldCaptions(Kind::Warehouses), QStringList({"仓库名称", "仓库位置"}));
    // A master find closes the dialog only when something matched.
    EXPECT_TRUE(finds.handler("仓库查询")({"仓库名称", "like", "A"}));
    // Equality against 无 matches no goods, so the handler returns false. The goods list is still
    // narrowed to zero rows.
    EXPECT_FALSE(finds.handler("货品查询")({"货品简名", "=", "无"}));
    EXPECT_EQ(m_data.dataset("ADOhp")->rowCount(), 0);
    // An unregistered caption yields an empty function, which converts to false.
    EXPECT_FALSE(finds.handler("入库信息详细查询"));

    FindRequest seen;
    // The registered callback receives the FindRequest exactly as the handler was given it, and
    // its return value becomes the handler's.
    finds.registerFind("入库信息详细查询", [&](const FindRequest& r) {
        seen = r;
        return true;
    });
    EXPECT_TRUE(finds.handler("入库信息详细查询")({"单据编号", "like", "RK"}));
    EXPECT_EQ(seen.field, "单据编号");
    EXPECT_EQ(seen.comparison, "like");
    EXPECT_EQ(seen.value, "RK");
    EXPECT_EQ(finds.captions().last(), "入库信息详细查询");
}

// A document or storage-location window as the list's picker sees it: the named boxes and the follow-up handler.
class FakeCaller : public QWidget {
    Q_OBJECT
public:
    // All boxes are children named as the picker looks them up, so findChild finds them and they
    // are deleted with the window. The combo boxes are editable so setEditText can clear them and
    // the picker can write a name that is not among their items.
    explicit FakeCaller(const QString& name) {
        setObjectName(name);
        for (const char* box : {"ComboBox1", "ComboBox2", "ComboBox3"}) {
            auto* b = new QComboBox(this);
            b->setEditable(true);
            b->setObjectName(QLatin1String(box));
        }
        (new QLineEdit(this))->setObjectName("Edit5");
        (new QToolButton(this))->setObjectName("SpeedButton1");
    }
    // Q_INVOKABLE lets the handler be called by name through the meta-object system. It logs the
    // box text at call time, so a logged name proves the write came before the call.
    Q_INVOKABLE void ComboBox3Change() { calls << "ComboBox3Change:" + text("ComboBox3"); }
    QString text(const QString& box) const {
        auto* b = findChild<QComboBox*>(box);
        // The name must be one of the child names: combo boxes are tried first, then the line
        // edit.
        return b ? b->currentText() : findChild<QLineEdit*>(box)->text();
    }
    // Log of follow-up handler calls; each picker case clears it first.
    QStringList calls;
};

// Object names registered as FakeCaller windows in the picker fixture, one for each caller a
// caption can target.
const QStringList callerNames{"Tform_hwzl", "Tform_hprk", "Tform_csrk", "Tform_hpck",    "Tform_hptk",
                              "Tform_hpjc", "Tform_hphr", "Tform_hpsh", "Tform_hptk_rk", "Tform_hptk_ck"};

bool toolShown(MasterListWindow* list, const QString& name) {
    // Visibility is judged from the QAction stored in the button's toolAction property. A button
    // without that property counts as hidden.
    auto* a = qobject_cast<QAction*>(list->tool(name)->property("toolAction").value<QObject*>());
    return a && a->isVisible();
}

// The warehouse list with the data module and a fake window for every caller, over a set with two warehouses.
class WarehousePickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data module and list are registered first, then one FakeCaller factory per caller
        // name; createAll builds them all.
        QList<forms::Entry> entries{{"Tform_data", [] { return new Tform_data; }},
                                    {"TForm_ckzl", [] { return new TForm_ckzl; }}};
        for (const QString& name : callerNames)
            entries << forms::Entry{name, [name] { return new FakeCaller(name); }};
        forms::createAll(entries);
        // The warehouses are inserted before openSet so the list's dataset holds them when opened.
        addWarehouse(m_set.db(), "总仓库");
        addWarehouse(m_set.db(), "电子仓库");
        Tform_data::current()->openSet(m_set.path());
    }
    void TearDown() override {
        forms::clear();
        // With no event loop running, this delivers pending deleteLater calls now, so windows from
        // this test are gone before the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TForm_ckzl* list() const { return forms::get<TForm_ckzl>(); }
    // Returns null when the named window is not a FakeCaller.
    FakeCaller* caller(const QString& name) const { return qobject_cast<FakeCaller*>(forms::object(name)); }

    TempAccountSet m_set;
    testsupport::Boxes m_boxes;
};

TEST_F(WarehousePickTest, EveryCaptionHandsTheNameToItsCaller) {
    struct Case {
        QString caption;
        QString caller;
        // A Tform_hptk transfer picks a side through the list's pickSide property: 1 writes
        // ComboBox1, 2 writes ComboBox3, and an empty side writes nothing.
        QString side;     // the transfer's pickSide
        QString box;      // receives the name; empty: nothing written
        QString followUp; // the caller's handler run after the write
        QString focus;
        // keepsPick is true only for 仓库资料【增加货位】, whose pick leaves ToolButton10 and ToolButton9
        // shown.
        bool keepsPick;
    } cases[] = {
        {"仓库资料【增加货位】", "Tform_hwzl", "", "ComboBox1", "", "", true},
        {"入库单-选择仓库", "Tform_hprk", "", "ComboBox3", "ComboBox3Change:电子仓库", "Edit5", false},
        {"初始入库-选择仓库", "Tform_csrk", "", "ComboBox3", "ComboBox3Change:电子仓库", "", false},
        {"出库单-选择仓库", "Tform_hpck", "", "ComboBox3", "", "Edit5", false},
        {"调库单-选择仓库", "Tform_hptk", "1", "ComboBox1", "", "ComboBox2", false},
        {"调库单-选择仓库", "Tform_hptk", "2", "ComboBox3", "", "Edit5", false},
        {"调库单-选择仓库", "Tform_hptk", "", "", "", "", false},
        {"借货单-选择仓库", "Tform_hpjc", "", "ComboBox3", "", "Edit5", false},
        {"还货单-选择仓库", "Tform_hphr", "", "ComboBox3", "", "Edit5", false},
        {"损耗单-选择仓库", "Tform_hpsh", "", "ComboBox3", "", "ComboBox2", false},
        {"退货入库单-选择仓库", "Tform_hptk_rk", "", "ComboBox3", "", "Edit5", false},
        {"退货出库单-选择仓库", "Tform_hptk_ck", "", "ComboBox3", "", "Edit5", false},
    };
    // Each case starts from empty boxes and an empty call log. While the list is open as a picker,
    // the target is disabled and ToolButton10 is shown.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.caption + " " + c.side).toStdString());
        FakeCaller* target = caller(c.caller);
        for (const char* box : {"ComboBox1", "ComboBox2", "ComboBox3"})
            target->findChild<QComboBox*>(box)->setEditText(QString());
        target->calls.clear();
        target->show();
        list()->setProperty("pickSide", c.side);
        list()->openAsPicker(target, c.caption);
        ASSERT_FALSE(target->isEnabled());
        ASSERT_TRUE(toolShown(list(), "ToolButton10"));
        // Row 1 is expected to hold 电子仓库, the second warehouse inserted in SetUp.
        list()->setCurrentRow(1);
        list()->pickCurrent();

        // Only the case's box receives the name. For example, the 调库单 side 1 case gets 电子仓库 in
        // ComboBox1 while ComboBox2 and ComboBox3 stay empty; the empty-side case leaves all three
        // empty.
        for (const char* box : {"ComboBox1", "ComboBox2", "ComboBox3"})
            EXPECT_EQ(target->text(box), QLatin1String(box) == c.box ? "电子仓库" : "") << box;
        // Only Tform_hprk and Tform_csrk expect the follow-up, and its logged 电子仓库 shows the box
        // was written first.
        EXPECT_EQ(target->calls, c.followUp.isEmpty() ? QStringList() : QStringList{c.followUp});
        EXPECT_TRUE(target->isEnabled());
        EXPECT_FALSE(list()->isVisible());
        // Focus is checked only for cases that name a focus widget.
        if (!c.focus.isEmpty()) {
            ASSERT_NE(target->focusWidget(), nullptr);
            EXPECT_EQ(target->focusWidget()->objectName(), c.focus);
        }
        EXPECT_EQ(toolShown(list(), "ToolButton10"), c.keepsPick);
        EXPECT_EQ(toolShown(list(), "ToolButton9"), c.keepsPick);
        // Every case leaves the list's status at 选中当前记录.
        EXPECT_EQ(list()->status(), "选中当前记录");
        target->hide();
    }
}

TEST_F(WarehousePickTest, APickWithoutTargetOrRowsWritesNothingAndTheListStaysOpen) {
    FakeCaller* target = caller("Tform_hprk");
    // A caption that no case handles: the pick writes nothing and the list stays open.
    list()->openAsPicker(target, "某窗口-选择仓库");
    list()->pickCurrent();
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(list()->status(), "选中当前记录");

    // The caption is switched by changing only the window title. The find then empties the list,
    // so the pick has no row: nothing is written and the caller stays disabled.
    list()->setWindowTitle("入库单-选择仓库");
    ASSERT_TRUE(MasterFind(Tform_data::current()).findWarehouses({"仓库名称", "=", "无"}));
    list()->pickCurrent();
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(target->text("ComboBox3"), "");
    EXPECT_FALSE(target->isEnabled());
    // Closing gives the caller back and hides 选中 and its separator.
    list()->exitList();
    EXPECT_TRUE(target->isEnabled());
    EXPECT_FALSE(toolShown(list(), "ToolButton10"));
    EXPECT_FALSE(toolShown(list(), "ToolButton9"));
}

TEST_F(WarehousePickTest, TheLocationsButtonFillsTheStorageLocationWindow) {
    // Here the list is shown plainly, not as a picker. The location window's ComboBox1 is given
    // items first so the test can see them cleared.
    FakeCaller* locations = caller("Tform_hwzl");
    locations->findChild<QComboBox*>("ComboBox1")->addItems({"总仓库", "电子仓库"});
    list()->show();
    list()->setCurrentRow(1);
    // The expected result: the items are cleared and the selected warehouse becomes the edit text.
    // SpeedButton1 is disabled, the location window is shown, and the list is disabled while that
    // window is open.
    list()->ToolButton14Click();
    const auto* box = locations->findChild<QComboBox*>("ComboBox1");
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(box->currentText(), "电子仓库");
    EXPECT_FALSE(locations->findChild<QWidget*>("SpeedButton1")->isEnabled());
    EXPECT_TRUE(locations->isVisible());
    EXPECT_FALSE(list()->isEnabled());
    EXPECT_EQ(list()->status(), "添加货位记录");
}

TEST(WarehouseListShow, AFailingShowHandlerSaysSoAndGivesTheMainWindowBack) {
    testsupport::Boxes boxes;
    // No Tform_data is registered, so the list's show handler cannot reach a data module.
    forms::createAll({{"TForm_ckzl", [] { return new TForm_ckzl; }}}); // no data module
    forms::get<TForm_ckzl>()->show();
    // The test expects one error box with this text, title and icon, plus one beep.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, "系统无法预知的错误！！");
    EXPECT_EQ(boxes.boxes().first().title, "错误");
    EXPECT_EQ(boxes.boxes().first().icon, dialogs::Icon::Error);
    EXPECT_EQ(boxes.beeps(), 1);
    // The registry is cleared by hand because this plain test has no TearDown.
    forms::clear();
}

// The whole program: menu, list, dialog, find dialog on the built-in demo set.
class WarehouseWindows : public KorvexFixture {
protected:
    TForm_ckzl* ckzl() const { return forms::get<TForm_ckzl>(); }
    Tform_bcck* bcck() const { return forms::get<Tform_bcck>(); }
    Tform_gyscx* gyscx() const { return forms::get<Tform_gyscx>(); }
    QSqlDatabase db() const { return data()->conn(); }
    // If several rows match, the last one stays current. The ASSERT aborts only this helper when
    // the name is absent, so a caller can follow on with a wrong row.
    void selectWarehouse(const QString& name) {
        for (int r = 0; r < ckzl()->rowCount(); ++r)
            if (ckzl()->dataset()->record(r).value("ckmc").toString() == name)
                ckzl()->setCurrentRow(r);
        ASSERT_EQ(ckzl()->currentRecord().value("ckmc").toString(), name);
    }
    // Logs in as administrator and runs menu command N24, which must show the list. Boxes raised
    // so far are cleared so each test checks only its own.
    void openFromMenu() {
        loginAsAdministrator();
        main()->runCommand("N24");
        ASSERT_TRUE(ckzl()->isVisible());
        m_boxes.clear();
    }
    // Returns null when no child of that type has the name.
    template <class T> T* in(QWidget* w, const char* name) { return w->findChild<T*>(QLatin1String(name)); }
};

// The demo set holds three warehouses (electronic, hardware and main), some of them with stock and
// location rows.
TEST_F(WarehouseWindows, MenuAddDuplicateAndDeleteWithBothAnswers) {
    openFromMenu();
    EXPECT_EQ(ckzl()->windowTitle(), platform::Application::title() + "【仓库资料】");
    EXPECT_TRUE(toolShown(ckzl(), "ToolButton2"));
    EXPECT_TRUE(toolShown(ckzl(), "ToolButton3"));
    EXPECT_TRUE(toolShown(ckzl(), "ToolButton14"));
    EXPECT_FALSE(toolShown(ckzl(), "ToolButton10"));
    // The main window stays disabled while the list is open.
    EXPECT_FALSE(main()->isEnabled());
    EXPECT_EQ(ckzl()->rowCount(), 3);
    EXPECT_TRUE(ckzl()->tool("ToolButton2")->isEnabled());

    ckzl()->tool("ToolButton1")->click();
    ASSERT_TRUE(bcck()->isVisible());
    EXPECT_EQ(bcck()->windowTitle(), "添加仓库");
    EXPECT_EQ(ckzl()->status(), "添加记录");
    EXPECT_FALSE(ckzl()->isEnabled());
    auto* edit1 = in<QLineEdit>(bcck(), "Edit1");
    edit1->setText("配件仓库");
    // Return in Edit1 is expected to move focus to Edit2.
    QTest::keyClick(edit1, Qt::Key_Return);
    EXPECT_EQ(bcck()->focusWidget(), in<QLineEdit>(bcck(), "Edit2"));
    in<QLineEdit>(bcck(), "Edit2")->setText("三号楼");
    in<QPushButton>(bcck(), "BitBtn1")->click();
    // A successful add shows one message with no beep, and the list grows from 3 to 4.
    EXPECT_EQ(m_boxes.texts(), QStringList{"添加仓库成功！"});
    EXPECT_EQ(m_boxes.beeps(), 0);
    EXPECT_EQ(ckzl()->rowCount(), 4);
    EXPECT_EQ(sql::scalar(db(), "select ckwz from 仓库信息表 where ckmc='配件仓库'").toString(), "三号楼");
    // The dialog stays open, empty, for the next one.
    EXPECT_TRUE(bcck()->isVisible());
    EXPECT_EQ(edit1->text(), "");
    EXPECT_EQ(in<QLineEdit>(bcck(), "Edit2")->text(), "");

    // Adding the same name again is refused with a beep. The text stays in Edit1 and the table
    // still holds one such row.
    m_boxes.clear();
    edit1->setText("配件仓库");
    in<QPushButton>(bcck(), "BitBtn1")->click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"已经存在此仓库名称，请修改仓库名称！"});
    EXPECT_EQ(m_boxes.beeps(), 1);
    EXPECT_EQ(edit1->text(), "配件仓库");
    EXPECT_EQ(count(db(), "仓库信息表", "配件仓库"), 1);

    m_boxes.clear();
    edit1->clear();
    in<QPushButton>(bcck(), "BitBtn1")->click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"仓库名称不可以为空"});

    // BitBtn2 closes the dialog and gives the list back.
    in<QPushButton>(bcck(), "BitBtn2")->click();
    EXPECT_FALSE(bcck()->isVisible());
    EXPECT_TRUE(ckzl()->isEnabled());

    // OK, then Cancel: the warehouse goes, its stock rows stay.
    const int electronicStock = count(db(), "库存信息表", "电子仓库");
    ASSERT_GT(electronicStock, 0);
    selectWarehouse("电子仓库");
    m_boxes.clear();
    // Scripted answers are consumed in order by the two questions: Ok confirms the delete, and
    // Cancel declines removing stock. The warehouse goes and its stock count is unchanged.
    m_boxes.script(dialogs::Button::Ok);
    m_boxes.script(dialogs::Button::Cancel);
    ckzl()->tool("ToolButton3")->click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"删除记录不能恢复，并且影响到货位记录，你确定要删除当前记录吗？",
                                            "要删除和此仓库相关联的库存货品记录吗？"}));
    EXPECT_EQ(count(db(), "仓库信息表", "电子仓库"), 0);
    EXPECT_EQ(count(db(), "库存信息表", "电子仓库"), electronicStock);
    EXPECT_EQ(ckzl()->rowCount(), 3);
    EXPECT_EQ(ckzl()->status(), "删除记录");

    // OK, OK: the stock rows go too; locations stay.
    const int locations = count(db(), "货位信息表", "五金仓库");
    ASSERT_GT(count(db(), "库存信息表", "五金仓库"), 0);
    selectWarehouse("五金仓库");
    m_boxes.script(dialogs::Button::Ok);
    m_boxes.script(dialogs::Button::Ok);
    ckzl()->tool("ToolButton3")->click();
    EXPECT_EQ(count(db(), "仓库信息表", "五金仓库"), 0);
    EXPECT_EQ(count(db(), "库存信息表", "五金仓库"), 0);
    EXPECT_EQ(count(db(), "货位信息表", "五金仓库"), locations);
    EXPECT_EQ(ckzl()->rowCount(), 2);

    // Cancel on the first question deletes nothing.
    selectWarehouse("总仓库");
    // Cancel on the first question ends the delete. pendingAnswers of zero shows no second
    // question consumed an answer.
    m_boxes.script(dialogs::Button::Cancel);
    ckzl()->ToolButton3Click();
    EXPECT_EQ(count(db(), "仓库信息表", "总仓库"), 1);
    EXPECT_EQ(m_boxes.pendingAnswers(), 0);

    // ToolButton11 closes the list, re-enables the main window and hides the menu-mode tools.
    ckzl()->tool("ToolButton11")->click();
    EXPECT_FALSE(ckzl()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_FALSE(toolShown(ckzl(), "ToolButton2"));
    EXPECT_FALSE(toolShown(ckzl(), "ToolButton3"));
}

TEST_F(WarehouseWindows, DeletingTheLastRowDisablesTheRowButtons) {
    openFromMenu();
    // Ok then Cancel three times deletes the three demo warehouses and keeps their stock rows.
    for (int i = 0; i < 3; ++i) {
        m_boxes.script(dialogs::Button::Ok);
        m_boxes.script(dialogs::Button::Cancel);
        ckzl()->ToolButton3Click();
    }
    EXPECT_EQ(ckzl()->rowCount(), 0);
    // With no rows, every row-dependent tool button is disabled.
    for (const char* name :
         {"ToolButton2", "ToolButton3", "ToolButton5", "ToolButton6", "ToolButton12", "ToolButton14"})
        EXPECT_FALSE(ckzl()->tool(name)->isEnabled()) << name;
    m_boxes.clear();
    // A delete on an empty list shows this message; the test expects two beeps to be counted with
    // it.
    ckzl()->ToolButton3Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"当前没有记录可以删除！"});
    EXPECT_EQ(m_boxes.beeps(), 2);
    // The first add enables them again.
    ckzl()->ToolButton1Click();
    in<QLineEdit>(bcck(), "Edit1")->setText("新仓库");
    bcck()->BitBtn1Click();
    bcck()->BitBtn2Click();
    EXPECT_TRUE(ckzl()->tool("ToolButton2")->isEnabled());
}

TEST_F(WarehouseWindows, ModifyRenamesAndRefusesAnotherWarehousesName) {
    openFromMenu();
    // The stock count is taken before the rename so it can be traced to the new name.
    const int stock = count(db(), "库存信息表", "五金仓库");
    selectWarehouse("五金仓库");
    ckzl()->tool("ToolButton2")->click();
    ASSERT_TRUE(bcck()->isVisible());
    EXPECT_EQ(bcck()->windowTitle(), "修改仓库");
    EXPECT_EQ(ckzl()->status(), "修改记录");
    // The dialog is preloaded with the stored ckwz and bz. Label5 holds the name the row had when
    // the dialog opened, and is hidden.
    EXPECT_EQ(in<QLineEdit>(bcck(), "Edit2")->text(), "二号楼一层");
    EXPECT_EQ(in<QPlainTextEdit>(bcck(), "Memo2")->toPlainText(), "五金工具、紧固件");
    EXPECT_EQ(in<QLabel>(bcck(), "Label5")->text(), "五金仓库");
    EXPECT_FALSE(in<QLabel>(bcck(), "Label5")->isVisible());

    // Renaming onto another warehouse's name is refused. The dialog stays open and no rows move.
    in<QLineEdit>(bcck(), "Edit1")->setText("总仓库");
    bcck()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"已经存在此仓库名称，请修改仓库名称！"});
    EXPECT_TRUE(bcck()->isVisible());
    EXPECT_EQ(count(db(), "仓库信息表", "总仓库"), 1);
    EXPECT_EQ(count(db(), "库存信息表", "五金仓库"), stock);

    m_boxes.clear();
    // Rename with Memo2 cleared: on success the dialog closes and the list is enabled again.
    in<QLineEdit>(bcck(), "Edit1")->setText("五金配件仓库");
    in<QPlainTextEdit>(bcck(), "Memo2")->clear();
    bcck()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"修改成功！"});
    EXPECT_FALSE(bcck()->isVisible());
    EXPECT_TRUE(ckzl()->isEnabled());
    // The stock rows follow the rename.
    EXPECT_EQ(count(db(), "库存信息表", "五金配件仓库"), stock);
    // An emptied field keeps the stored value.
    EXPECT_EQ(sql::scalar(db(), "select bz from 仓库信息表 where ckmc='五金配件仓库'").toString(), "五金工具、紧固件");
    // The list's current row follows the renamed warehouse.
    EXPECT_EQ(ckzl()->currentRecord().value("ckmc").toString(), "五金配件仓库");
}

TEST_F(WarehouseWindows, FindWithoutMatchKeepsTheDialogAndTheEmptyListUntilRefresh) {
    openFromMenu();
    // ToolButton12 opens the find dialog as 仓库查询 and disables the list.
    ckzl()->tool("ToolButton12")->click();
    ASSERT_TRUE(gyscx()->isVisible());
    EXPECT_EQ(gyscx()->windowTitle(), "仓库查询");
    EXPECT_EQ(ckzl()->status(), "查询记录");
    EXPECT_FALSE(ckzl()->isEnabled());
    auto* fields = in<QComboBox>(gyscx(), "ComboBox1");
    // The field box is not editable and offers only the two warehouse captions, starting at 仓库名称.
    EXPECT_FALSE(fields->isEditable());
    EXPECT_EQ(fields->currentText(), "仓库名称");
    EXPECT_EQ(fields->count(), 2);

    // An empty value is refused before any find runs, so the list keeps all three rows.
    gyscx()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"请录入要查找的内容！"});
    EXPECT_EQ(ckzl()->rowCount(), 3);

    m_boxes.clear();
    // Warehouse finds match at the start, and no demo name starts with 仓库. The no-match message
    // comes with a beep, the dialog stays, and the list is left empty.
    in<QComboBox>(gyscx(), "ComboBox2")->setCurrentText("like");
    in<QLineEdit>(gyscx(), "Edit1")->setText("仓库");
    gyscx()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"没有你要查找的记录内容！"});
    EXPECT_EQ(m_boxes.beeps(), 1);
    EXPECT_TRUE(gyscx()->isVisible());
    EXPECT_EQ(ckzl()->rowCount(), 0);

    // Closing the dialog does not restore the list; it stays at zero rows.
    in<QPushButton>(gyscx(), "BitBtn2")->click();
    EXPECT_FALSE(gyscx()->isVisible());
    EXPECT_TRUE(ckzl()->isEnabled());
    EXPECT_EQ(ckzl()->rowCount(), 0);

    // The comparison is kept for the next use; the value is not.
    ckzl()->ToolButton12Click();
    EXPECT_EQ(in<QComboBox>(gyscx(), "ComboBox2")->currentText(), "like");
    EXPECT_EQ(in<QLineEdit>(gyscx(), "Edit1")->text(), "");
    // 五金 is a prefix of one demo name, so the find matches one row and closes the dialog.
    in<QLineEdit>(gyscx(), "Edit1")->setText("五金");
    gyscx()->BitBtn1Click();
    EXPECT_FALSE(gyscx()->isVisible());
    EXPECT_EQ(ckzl()->rowCount(), 1);

    // ToolButton13 refreshes back to all three rows.
    ckzl()->tool("ToolButton13")->click();
    EXPECT_EQ(ckzl()->rowCount(), 3);
    EXPECT_EQ(ckzl()->status(), "刷新记录");
}

// A find text longer than the database compares finds nothing and says so, as any text that matches nothing.
TEST_F(WarehouseWindows, AFindTextTooLongForTheDatabaseFindsNothing) {
    openFromMenu();
    ckzl()->tool("ToolButton12")->click();
    // The field is switched to 仓库位置 before the find runs.
    in<QComboBox>(gyscx(), "ComboBox1")->setCurrentText("仓库位置"); // compared row by row
    in<QComboBox>(gyscx(), "ComboBox2")->setCurrentText("like");
    // The value repeats one character 20000 times.
    in<QLineEdit>(gyscx(), "Edit1")->setText(QString(20000, QChar(0x4ed3))); // 60,000 bytes: past SQLite's limit
    gyscx()->BitBtn1Click();
    // The result is the same as any text that matches nothing: the message, the dialog still open,
    // and an empty list.
    EXPECT_EQ(m_boxes.texts(), QStringList{"没有你要查找的记录内容！"});
    EXPECT_TRUE(gyscx()->isVisible());
    EXPECT_EQ(ckzl()->rowCount(), 0);
    // Closing the dialog gives the list back before teardown.
    in<QPushButton>(gyscx(), "BitBtn2")->click();
}

TEST_F(WarehouseWindows, TheFindDialogGivesBackEveryListAndRunsRegisteredFinds) {
    loginAsAdministrator();
    QWidget* goods = forms::window("Tform_hpzl");
    ASSERT_NE(goods, nullptr);
    // Tform_hpzl is disabled by hand to check that a finished find re-enables it along with the
    // list the dialog was opened for.
    goods->setEnabled(false);
    int runs = 0;
    MasterFind::shared().registerFind("盘点信息详细查询", [&](const FindRequest&) {
        ++runs;
        return true;
    });
    // openFor sets the dialog's caption and offered fields, and disables ckzl while the dialog is
    // open.
    gyscx()->openFor(ckzl(), "盘点信息详细查询", {"单据编号", "仓库名称"});
    EXPECT_FALSE(ckzl()->isEnabled());
    in<QLineEdit>(gyscx(), "Edit1")->setText("PD");
    // The registered find runs once and returns true, so the dialog closes and both disabled
    // windows are enabled again.
    gyscx()->BitBtn1Click();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(gyscx()->isVisible());
    EXPECT_TRUE(ckzl()->isEnabled());
    EXPECT_TRUE(goods->isEnabled());
    // Registering an empty function clears the shared handler, so no later use of this shared
    // finder calls the lambda holding a reference to the local runs.
    MasterFind::shared().registerFind("盘点信息详细查询", {});
}

TEST_F(WarehouseWindows, AddOutsideTheMenuAsksForTheListsRight) {
    openFromMenu();
    // A new user is seeded and made the login while the path and date are kept.
    rights::seedNewUser(db(), "仓管员");
    LoginState::instance().setLogin("仓管员", LoginState::instance().setPath(), LoginState::instance().loginDate());
    // In the menu mode the command's gate has already been passed.
    ckzl()->ToolButton1Click();
    EXPECT_TRUE(bcck()->isVisible());
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    bcck()->BitBtn2Click();
    ckzl()->exitList();

    // Each picker caption is tried twice. With pd false for n24 the add shows a warning with a
    // beep and opens nothing; with pd true the dialog opens and the list stays disabled until
    // BitBtn2.
    for (const QString caption : {"入库单-选择仓库", "仓库资料【增加货位】"}) {
        SCOPED_TRACE(caption.toStdString());
        sql::exec(db(), "update 用户权限表 set pd='false' where yhmc='仓管员' and yhqx='n24'");
        m_boxes.clear();
        // A null target is enough here, because only the add button is used, not a pick.
        ckzl()->openAsPicker(nullptr, caption);
        ckzl()->ToolButton1Click();
        EXPECT_EQ(m_boxes.texts(), QStringList{"你未被授权使用此功能！"});
        EXPECT_EQ(m_boxes.boxes().value(0).title, "警告");
        EXPECT_EQ(m_boxes.beeps(), 1);
        EXPECT_FALSE(bcck()->isVisible());
        EXPECT_TRUE(ckzl()->isEnabled());

        sql::exec(db(), "update 用户权限表 set pd='true' where yhmc='仓管员' and yhqx='n24'");
        m_boxes.clear();
        ckzl()->ToolButton1Click();
        EXPECT_TRUE(m_boxes.texts().isEmpty());
        EXPECT_TRUE(bcck()->isVisible());
        EXPECT_FALSE(ckzl()->isEnabled());
        bcck()->BitBtn2Click();
        EXPECT_TRUE(ckzl()->isEnabled());
        ckzl()->exitList();
    }
}

} // namespace

#include "test_warehouses.moc"
