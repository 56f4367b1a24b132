/*
 * Exercises the partner, employee, employee-category and document-type services, together with the
 * list, dialog and picker windows built on them, against temporary account sets and the built-in
 * demo set. The service tests check how each kind is numbered, the uniqueness rules that ignore
 * letter case, what a modify writes or keeps, and that a failing rename cascade leaves every table
 * as it was. The picker tests stand fake document windows in the forms registry, then check that
 * each caption hands the chosen value to the right box and that every side route to a write asks
 * for its command's right. The last group drives whole windows through their buttons and checks
 * titles, message boxes, beeps and the rows stored.
 */
#include "tests/support/korvexfixture.h"

#include "masterdata/partnerdialog.h"
#include "masterdata/employeedialog.h"
#include "masterdata/doctypewindow.h"
#include "masterdata/doctypeservice.h"
#include "masterdata/employeeservice.h"
#include "masterdata/finddialog.h"
#include "masterdata/partnerlistwindow.h"
#include "masterdata/partnerservice.h"
#include "masterdata/employeecategorywindow.h"
#include "masterdata/employeelistwindow.h"

#include "shell/rightsgate.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/launcher.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

using testsupport::TempAccountSet;
using PK = PartnerKind;

// A partner of that short name, its other fields empty.
PartnerFields named(const QString& dwjc) {
    PartnerFields f;
    f.dwjc = dwjc;
    return f;
}

// Runs a one-value query and reads it as an int, so a count(*) statement yields its count
// directly.
int count(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {}) {
    return sql::scalar(db, statement, values).toInt();
}

// Counts the rows of one kind (bs) with exactly that dwjc; the partner tests use it to check that
// a row exists once, or not at all, after an add, rename or delete.
int partners(const QSqlDatabase& db, const QString& bs, const QString& name) {
    return count(db, "select count(*) from 往来单位信息表 where bs=? and dwjc=?", {bs, name});
}

// Tool buttons carry their QAction in the "toolAction" property, and visibility is judged on that
// action, not on the button. A missing property or an object that is not a QAction gives null,
// which reads as hidden.
bool toolShown(MasterListWindow* list, const QString& name) {
    auto* a = qobject_cast<QAction*>(list->tool(name)->property("toolAction").value<QObject*>());
    return a && a->isVisible();
}

// Looks a widget up by object name among all descendants, since findChild searches recursively by
// default; it returns null when no child of that type has the name.
template <class T> T* in(QObject* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name));
}

// ---------------------------------------------------------------------------------------------------------------
// Partners

class PartnerServiceTest : public ::testing::Test {
protected:
    QSqlDatabase db() const { return m_set.db(); }
    PartnerService service() const { return PartnerService(db()); }
    // Writes a partner row straight into the table, skipping the service. dwbh is bs and bh joined
    // with no padding, so ("GYS", 1) gives "GYS1", not the service's "GYS0001". An empty tel is
    // stored as NULL, not as an empty text.
    void addPartner(const char* bs, int bh, const QString& name, const QString& tel = QString()) {
        sql::insertRow(db(), "往来单位信息表",
                       {{"bs", bs},
                        {"bh", bh},
                        {"dwbh", QString::fromLatin1(bs) + QString::number(bh)},
                        {"dwjc", name},
                        {"tel", tel.isEmpty() ? QVariant() : tel}});
    }
    // The column name is spliced into the statement text because bound values can only stand for
    // values, not identifiers; bs and dwjc are bound as usual.
    QVariant field(const QString& bs, const QString& name, const QString& column) const {
        return sql::scalar(db(), QStringLiteral("select %1 from 往来单位信息表 where bs=? and dwjc=?").arg(column),
                           {bs, name});
    }
    TempAccountSet m_set;
};

// The next number is one more than the largest of that kind, and the code pads it to four digits
// without cutting a longer one: existing {1, 2, 7} gives 8 and "GYS0008", and 9999 gives 10000 and
// "GYS10000".
TEST_F(PartnerServiceTest, NumbersAndCodesCountPerKind) {
    struct Case {
        PK kind;
        QList<int> existing; // running numbers of the kind already stored
        int number;
        QString code;
    } cases[] = {
        {PK::Supplier, {}, 1, "GYS0001"},        {PK::Customer, {}, 1, "KH0001"},
        {PK::Supplier, {1, 2, 7}, 8, "GYS0008"}, {PK::Customer, {5, 99}, 100, "KH0100"},
        {PK::Customer, {999}, 1000, "KH1000"},   {PK::Supplier, {9999}, 10000, "GYS10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Every case starts from an empty table, so only that case's own rows and the single row
        // of the other kind are present.
        sql::exec(db(), "delete from 往来单位信息表");
        // A high number of the other kind never counts.
        addPartner(c.kind == PK::Supplier ? "KH" : "GYS", 5000, "别的");
        for (int bh : c.existing)
            addPartner(c.kind == PK::Supplier ? "GYS" : "KH", bh, QStringLiteral("单位%1").arg(bh));
        // next only proposes a code; nothing is written, so calling it twice in a row gives the
        // same answer.
        const PartnerCode next = service().next(c.kind);
        EXPECT_EQ(next.bh.toInt(), c.number);
        EXPECT_EQ(next.dwbh, c.code);
    }
    // A deleted largest number is given again.
    sql::exec(db(), "delete from 往来单位信息表");
    // Each add takes the code that next proposes at that moment, so 甲 gets 1 and 乙 gets 2.
    ASSERT_EQ(service().add(PK::Supplier, service().next(PK::Supplier), named("甲")), PartnerService::AddResult::Added);
    ASSERT_EQ(service().add(PK::Supplier, service().next(PK::Supplier), named("乙")), PartnerService::AddResult::Added);
    EXPECT_EQ(field("GYS", "乙", "dwbh").toString(), "GYS0002");
    service().remove("GYS", "乙");
    // With 乙 removed the largest stored supplier number is 1 again, so next proposes 2 and
    // "GYS0002" once more.
    EXPECT_EQ(service().next(PK::Supplier).dwbh, "GYS0002");
}

// The cases run in order on a shared table, and the two running counts show whether each add wrote
// a row. A refused add writes nothing, so the numbers that follow stay dense.
TEST_F(PartnerServiceTest, ShortNamesAreUniqueWithinTheKindWhateverTheLetterCase) {
    using R = PartnerService::AddResult;
    struct Case {
        PK kind;
        QString name;
        R result;
        int suppliers, customers;
    } cases[] = {
        {PK::Supplier, "青禾", R::Added, 1, 0}, {PK::Supplier, "青禾", R::Duplicate, 1, 0},
        {PK::Customer, "青禾", R::Added, 1, 1}, {PK::Customer, "青禾", R::Duplicate, 1, 1},
        {PK::Supplier, "Acme", R::Added, 2, 1}, {PK::Supplier, "ACME", R::Duplicate, 2, 1},
        {PK::Customer, "acme", R::Added, 2, 2}, {PK::Supplier, "", R::EmptyName, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        PartnerFields f;
        f.dwjc = c.name;
        f.tel = "0571-1";
        // next is asked afresh for every case, so a Duplicate or EmptyName result never uses up a
        // number.
        EXPECT_EQ(service().add(c.kind, service().next(c.kind), f), c.result);
        EXPECT_EQ(count(db(), "select count(*) from 往来单位信息表 where bs='GYS'"), c.suppliers);
        EXPECT_EQ(count(db(), "select count(*) from 往来单位信息表 where bs='KH'"), c.customers);
    }
    // The kind as written, the code and number, the filled fields; the others NULL.
    EXPECT_EQ(field("KH", "acme", "dwbh").toString(), "KH0002");
    EXPECT_EQ(field("KH", "acme", "bh").toInt(), 2);
    // The lookup with lower-case 'kh' still finds the row, and the stored text comes back
    // upper-case; the comparison on bs ignores letter case while the kind is written as given.
    EXPECT_EQ(sql::scalar(db(), "select bs from 往来单位信息表 where bs='kh' and bh=2").toString(), "KH");
    EXPECT_EQ(field("KH", "acme", "tel").toString(), "0571-1");
    // qc was never set in the fields, and it comes back NULL rather than as an empty text.
    EXPECT_TRUE(field("KH", "acme", "qc").isNull());
}

// The cases share one table and run in order, so each expectation builds on the earlier ones. For
// example, the phone "2" set by the first case is still there when later refused cases are
// checked.
TEST_F(PartnerServiceTest, ModifyRefusesAnotherNameOfTheKindAndCarriesARename) {
    using R = PartnerService::ModifyResult;
    addPartner("GYS", 1, "甲", "1");
    addPartner("GYS", 2, "乙");
    addPartner("GYS", 3, "Abc");
    addPartner("KH", 1, "丙", "k");
    // Each document table gets one row naming 甲, so a rename can be counted table by table; the
    // two lending tables are seeded to show they are left alone.
    for (const char* table : {"入库信息表", "入库信息详表", "出库信息表", "出库信息详表", "借货信息表"})
        sql::insertRow(db(), table, {{"djbh", "D1"}, {"dwjc", "甲"}});
    sql::insertRow(db(), "借货统计表", {{"dwjc", "甲"}, {"bm", "0001"}});

    struct Case {
        const char* what;
        QString oldName;
        QString newName;
        QString tel;
        R result;
        QString holder; // the supplier row holding the values afterwards
        QString telAfter;
        int documentsUnderHolder; // of the four goods-in and goods-out tables
    } cases[] = {
        {"same name, new phone", "甲", "甲", "2", R::Modified, "甲", "2", 4},
        {"onto another supplier", "甲", "乙", "3", R::NameTaken, "甲", "2", 4},
        {"onto another supplier in other letters", "甲", "ABC", "3", R::NameTaken, "甲", "2", 4},
        {"only the letter case of its own name", "Abc", "ABC", "3", R::NameTaken, "Abc", "", 0},
        {"empty name", "甲", "", "3", R::EmptyName, "甲", "2", 4},
        {"a customer's name is free for a supplier", "甲", "丙", "", R::Modified, "丙", "2", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartnerFields f;
        f.dwjc = c.newName;
        f.tel = c.tel;
        // The code is read from the row being changed, so a modify rewrites bh and dwbh to the
        // values they already hold.
        const PartnerCode code{field("GYS", c.oldName, "bh"), field("GYS", c.oldName, "dwbh").toString()};
        EXPECT_EQ(service().modify(PK::Supplier, c.oldName, code, f), c.result);
        // holder names the supplier that should exist exactly once after the case. For a refused
        // rename it is the old name, and for an allowed one it is the new name.
        EXPECT_EQ(partners(db(), "GYS", c.holder), 1);
        // For the Abc case the expected phone is empty, because addPartner stored NULL for it and
        // toString turns NULL into an empty text.
        EXPECT_EQ(field("GYS", c.holder, "tel").toString(), c.telAfter);
        int documents = 0;
        for (const char* table : {"入库信息表", "入库信息详表", "出库信息表", "出库信息详表"})
            documents += count(db(), QStringLiteral("select count(*) from %1 where dwjc=?").arg(table), {c.holder});
        // Only 甲 has document rows, so the count is 4 while the holder is 甲 or the name it was
        // renamed to, and 0 for Abc.
        EXPECT_EQ(documents, c.documentsUnderHolder);
    }
    // Refused renames added no rows and the allowed ones replaced in place, so the four seeded
    // partners are still four.
    EXPECT_EQ(count(db(), "select count(*) from 往来单位信息表"), 4);
    // The renamed supplier keeps the unpadded dwbh that addPartner gave 甲, which shows that a
    // modify writes back the code it was handed and never a fresh one.
    EXPECT_EQ(field("GYS", "丙", "dwbh").toString(), "GYS1");
    // The customer of that name keeps its own fields; lending rows keep the old name.
    EXPECT_EQ(field("KH", "丙", "tel").toString(), "k");
    EXPECT_EQ(count(db(), "select count(*) from 借货信息表 where dwjc='甲'"), 1);
    EXPECT_EQ(count(db(), "select count(*) from 借货统计表 where dwjc='甲'"), 1);
}

// The trigger aborts every update on 出库信息表, and the expectations show that the master row and the
// other document tables are rolled back with it.
TEST_F(PartnerServiceTest, ACascadeFailingPartWayLeavesEveryTableAsItWas) {
    addPartner("GYS", 1, "甲", "1");
    for (const char* table : {"入库信息表", "入库信息详表", "出库信息表", "出库信息详表"})
        sql::insertRow(db(), table, {{"djbh", "D1"}, {"dwjc", "甲"}});
    // The last of the four statements fails, after the master row and three tables were written.
    sql::exec(db(), "CREATE TRIGGER stop_rename BEFORE UPDATE ON 出库信息表 BEGIN SELECT RAISE(ABORT,'x'); END");
    PartnerFields f;
    f.dwjc = "丁";
    f.tel = "9";
    // The code passed is {1, "GYS0001"}, yet dwbh still reads "GYS1" afterwards, so the master-row
    // write was undone along with the cascade.
    EXPECT_THROW(service().modify(PK::Supplier, "甲", {1, "GYS0001"}, f), sql::Error);
    EXPECT_EQ(partners(db(), "GYS", "甲"), 1);
    EXPECT_EQ(field("GYS", "甲", "tel").toString(), "1");
    EXPECT_EQ(field("GYS", "甲", "dwbh").toString(), "GYS1");
    for (const char* table : {"入库信息表", "入库信息详表", "出库信息表", "出库信息详表"})
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from %1 where dwjc='甲'").arg(table)), 1) << table;
    // Nothing was left open on the connection.
    EXPECT_EQ(service().add(PK::Supplier, service().next(PK::Supplier), named("戊")), PartnerService::AddResult::Added);
}

// ---------------------------------------------------------------------------------------------------------------
// Employees, categories, document types

class EmployeeServiceTest : public ::testing::Test {
protected:
    // Reads one column of the employee with that ygmc; as in the partner fixture, the column name
    // is spliced into the statement text.
    QSqlDatabase db() const { return m_set.db(); }
    EmployeeService service() const { return EmployeeService(db()); }
    QVariant field(const QString& name, const QString& column) const {
        return sql::scalar(db(), QStringLiteral("select %1 from 员工信息表 where ygmc=?").arg(column), {name});
    }
    TempAccountSet m_set;
};

// Employees have one sequence with a "YG" prefix and three digits. A refused add leaves the next
// code where it was, and a name differing only in letter case counts as the same name.
TEST_F(EmployeeServiceTest, AddNumbersAllEmployeesAndRefusesAnExistingName) {
    using R = EmployeeService::AddResult;
    EXPECT_EQ(service().next().ygbh, "YG001");
    struct Case {
        QString name;
        R result;
        QString code; // of the next employee afterwards
    } cases[] = {
        {"张三", R::Added, "YG002"}, {"张三", R::Duplicate, "YG002"}, {"张三（1）", R::Added, "YG003"},
        {"Li", R::Added, "YG004"},   {"LI", R::Duplicate, "YG004"},   {"", R::EmptyName, "YG004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EmployeeFields f;
        f.ygmc = c.name;
        EXPECT_EQ(service().add(service().next(), f), c.result);
        EXPECT_EQ(service().next().ygbh, c.code);
    }
    // Three adds succeeded: 张三, 张三（1） and Li.
    EXPECT_EQ(count(db(), "select count(*) from 员工信息表"), 3);
    // A row written directly with bh 99 becomes the largest number, so next gives 100, and the
    // three-digit padding grows to "YG100" without cutting.
    sql::insertRow(db(), "员工信息表", {{"ygmc", "老员工"}, {"bh", 99}});
    EXPECT_EQ(service().next().ygbh, "YG100");
}

// Each case adds one employee with the same dates and sex but a different in-service value, then
// reads the stored row back.
TEST_F(EmployeeServiceTest, StoresDatesInServiceAndOnlyFilledFields) {
    struct Case {
        QString name;
        std::optional<bool> sfzz;
        QVariant stored; // sfzz as stored
        bool inService;  // as the dialog reads it
    } cases[] = {
        {"甲", std::nullopt, QVariant(), true},
        {"乙", true, "true", true},
        {"丙", false, "false", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EmployeeFields f;
        f.ygmc = c.name;
        f.xb = "男";
        f.csrq = QDate(1990, 1, 2);
        f.lzrq = QDate(2020, 12, 31);
        f.sfzz = c.sfzz;
        ASSERT_EQ(service().add(service().next(), f), EmployeeService::AddResult::Added);
        // An unset sfzz is stored as NULL, while a set one is stored as the text "true" or
        // "false".
        EXPECT_EQ(field(c.name, "sfzz").isNull(), c.stored.isNull());
        EXPECT_EQ(field(c.name, "sfzz").toString(), c.stored.toString());
        // inService reads NULL as in service, so only an explicit "false" gives false.
        EXPECT_EQ(EmployeeService::inService(field(c.name, "sfzz")), c.inService);
        // Dates are stored as ISO text, year-month-day with zero padding.
        EXPECT_EQ(field(c.name, "csrq").toString(), "1990-01-02");
        EXPECT_EQ(field(c.name, "lzrq").toString(), "2020-12-31");
        EXPECT_EQ(field(c.name, "xb").toString(), "男");
        EXPECT_TRUE(field(c.name, "xl").isNull());
    }
    // 丙 is the third employee added, so it gets bh 3 and "YG003".
    EXPECT_EQ(field("丙", "ygbh").toString(), "YG003");
    EXPECT_EQ(field("丙", "bh").toInt(), 3);
}

// modify addresses the row by the old name and code, not by the ygmc in the fields, which is never
// written. An empty text field leaves the stored value as it was, and the dates are written every
// time.
TEST_F(EmployeeServiceTest, ModifyKeepsTheNameAndEveryClearedField) {
    EmployeeFields f;
    f.ygmc = "张三";
    f.sj = "139";
    f.xl = "本科";
    f.csrq = QDate(1990, 1, 2);
    f.lzrq = QDate(2020, 1, 1);
    f.sfzz = false;
    ASSERT_EQ(service().add({1, "YG001"}, f), EmployeeService::AddResult::Added);
    struct Case {
        const char* what;
        std::function<void(EmployeeFields&)> change;
        QString column;
        QVariant stored;
    } cases[] = {
        {"the name in the fields is not written", [](EmployeeFields& e) { e.ygmc = "李四"; }, "ygmc", "张三"},
        {"a cleared field keeps its value", [](EmployeeFields& e) { e.sj.clear(); }, "sj", "139"},
        {"a changed field", [](EmployeeFields& e) { e.xl = "硕士"; }, "xl", "硕士"},
        {"in service unset keeps it", [](EmployeeFields& e) { e.sfzz.reset(); }, "sfzz", "false"},
        {"in service ticked", [](EmployeeFields& e) { e.sfzz = true; }, "sfzz", "true"},
        {"dates are always written", [](EmployeeFields& e) { e.lzrq = QDate(2021, 3, 4); }, "lzrq", "2021-03-04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the fields as first added, but the stored row carries every
        // earlier case's write. That is why the unset sfzz case still finds "false" there.
        EmployeeFields changed = f;
        c.change(changed);
        // modify returns 1 in each case here, with one employee matching the old name.
        EXPECT_EQ(service().modify("张三", {1, "YG001"}, changed), 1);
        EXPECT_EQ(field("张三", c.column), c.stored);
    }
    EXPECT_EQ(count(db(), "select count(*) from 员工信息表"), 1);
}

// Category names are unique without regard to letter case when added, but a modify does not check
// them. A delete takes one row by its id.
TEST(EmployeeCategories, AddedNamesAreUniqueChangesAndDeletesHitOneRow) {
    TempAccountSet set;
    EmployeeCategoryService service(set.db());
    using R = EmployeeCategoryService::Result;
    EXPECT_EQ(service.add("仓管员", "收发货"), R::Done);
    EXPECT_EQ(service.add("Driver", ""), R::Done);
    EXPECT_EQ(service.add("DRIVER", "x"), R::Duplicate);
    EXPECT_EQ(service.add("", "x"), R::EmptyName);
    // rows comes back in the order the rows were added: 仓管员 first, then Driver.
    auto rows = service.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).yglb, "仓管员");
    // A change is not checked against the other names, and touches only its row.
    EXPECT_EQ(service.modify(rows.at(1).id, "仓管员", "夜班"), R::Done);
    // A modify with an empty name is refused before anything is written, so row 1 keeps the values
    // set on the line above.
    EXPECT_EQ(service.modify(rows.at(1).id, "", "夜班"), R::EmptyName);
    rows = service.rows();
    EXPECT_EQ(rows.at(0).bz, "收发货");
    EXPECT_EQ(rows.at(1).yglb, "仓管员");
    EXPECT_EQ(rows.at(1).bz, "夜班");
    // After the removal the single remaining row is the former second row, which now also reads
    // 仓管员.
    service.remove(rows.at(0).id);
    rows = service.rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).bz, "夜班");
}

// Unlike the other master lists, document types accept a repeated name. A modify is by id, a
// remove is by name and returns how many rows it deleted, and each Table value works on its own
// table.
TEST(DocumentTypes, DuplicateNamesAreAddedAChangeHitsItsRowADeleteEveryRowOfTheName) {
    TempAccountSet set;
    // The same steps run on both tables through the one service class, chosen by the Table value
    // passed to the constructor.
    for (const auto table : {DocTypeService::Table::GoodsIn, DocTypeService::Table::GoodsOut}) {
        const QString name = DocTypeService::tableName(table);
        SCOPED_TRACE(name.toStdString());
        DocTypeService service(set.db(), table);
        service.add("采购", "第一");
        service.add("采购", "");
        service.add("其它", "杂项");
        auto rows = service.rows();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows.at(1).name, "采购");
        // An empty description is stored as an empty text.
        EXPECT_EQ(count(set.db(), QStringLiteral("select count(*) from %1 where sm=''").arg(name)), 1);

        // modify returns 1 here, and only the second 采购 row becomes 退货; the first keeps "第一".
        EXPECT_EQ(service.modify(rows.at(1).id, "退货", "第二"), 1);
        rows = service.rows();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows.at(0).name, "采购");
        EXPECT_EQ(rows.at(0).sm, "第一");
        EXPECT_EQ(rows.at(1).name, "退货");
        EXPECT_EQ(rows.at(1).sm, "第二");

        service.add("退货", "");
        // The modified row and the one just added share the name 退货, so remove deletes both and
        // returns 2.
        EXPECT_EQ(service.remove("退货"), 2);
        // names lists what is left in stored order, so 采购 comes before 其它.
        EXPECT_EQ(service.names(), QStringList({"采购", "其它"}));
    }
    // The two tables are apart.
    EXPECT_EQ(count(set.db(), "select count(*) from 入库单据类型表"), 2);
    EXPECT_EQ(count(set.db(), "select count(*) from 出库单据类型表"), 2);
}

// ---------------------------------------------------------------------------------------------------------------
// Pickers and rights: the lists with fake document windows.

// A document window as the pickers see it: the partner, handler and warehouse boxes, the next field, the type box.
class FakeDocument : public QWidget {
    Q_OBJECT
public:
    // Makes the four editable combo boxes and the line edit with the object names that the pickers
    // look for, so a picker can write into them and move focus among them.
    explicit FakeDocument(const QString& name) {
        setObjectName(name);
        for (const char* box : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox5"}) {
            auto* b = new QComboBox(this);
            b->setEditable(true);
            b->setObjectName(QLatin1String(box));
        }
        (new QLineEdit(this))->setObjectName("Edit5");
    }
    // in takes a non-const QObject, so the const method casts constness away to read the box's
    // current text.
    QString text(const char* box) const { return in<QComboBox>(const_cast<FakeDocument*>(this), box)->currentText(); }
    QComboBox* box(const char* name) { return in<QComboBox>(this, name); }
};

// Builds the real list windows and their data module, stands fake windows in for the document
// windows, and seeds one row of each kind of master data. Tests then log in as the 仓管员 user so
// that rights decide what is allowed.
class PickerTest : public ::testing::Test {
public: // the side-road table's steps reach in through a pointer
    void SetUp() override {
        // Registers the real windows under their class names; the data module is listed first, and
        // later calls reach it through Tform_data::current().
        forms::createAll({{"Tform_data", [] { return new Tform_data; }},
                          {"Tform_gyszl", [] { return new Tform_gyszl; }},
                          {"Tform_bcdw", [] { return new Tform_bcdw; }},
                          {"Tform_ygzl", [] { return new Tform_ygzl; }},
                          {"Tform_bcyg", [] { return new Tform_bcyg; }},
                          {"Tform_yglb", [] { return new Tform_yglb; }},
                          {"Tform_djlx", [] { return new Tform_djlx; }}});
        // forms::ensure puts a FakeDocument under each document window's class name, so
        // forms::object finds it as the pickers' caller.
        for (const char* name : {"Tform_hprk", "Tform_hpck", "Tform_hptk", "Tform_hpjc", "Tform_hpsh", "Tform_hphr",
                                 "Tform_hptk_rk", "Tform_hptk_ck"}) {
            const QString className = QLatin1String(name);
            forms::ensure(className, [className] { return new FakeDocument(className); });
        }
        const QSqlDatabase db = m_set.db();
        // One supplier and one customer both take bh 1, so a supplier-only list and a
        // customer-only list each show one row, and a list of both kinds shows two.
        for (const auto& [bs, name] : QList<QPair<QString, QString>>{{"GYS", "青禾文具"}, {"KH", "远帆物业"}})
            sql::insertRow(db, "往来单位信息表", {{"bs", bs}, {"dwjc", name}, {"bh", 1}});
        for (const char* name : {"周文涛", "吴静"})
            sql::insertRow(db, "员工信息表", {{"ygmc", name}});
        sql::insertRow(db, "员工类别表", {{"yglb", "仓管员"}});
        sql::insertRow(db, "入库单据类型表", {{"rkdj", "采购入库"}, {"sm", "采购"}});
        sql::insertRow(db, "出库单据类型表", {{"ckdj", "销售出库"}, {"sm", "销售"}});
        // The rights rows for 仓管员 are seeded before login, so grant can later set individual keys.
        rights::seedNewUser(db, "仓管员");
        LoginState::instance().setLogin("仓管员", m_set.path(), "2024-01-01");
        // The rows are written through the temporary set's own connection before the data module
        // opens the same path, so its datasets can see them from the start.
        Tform_data::current()->openSet(m_set.path());
    }
    void TearDown() override {
        forms::clear();
        // forms::clear may leave windows to deleteLater; posting the pending DeferredDelete events
        // destroys them before the next test builds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LoginState::instance().reset();
    }
    // Goes through the data module's connection, which is the one the windows use, rather than
    // m_set's.
    QSqlDatabase db() const { return Tform_data::current()->conn(); }
    FakeDocument* document(const QString& name) const { return qobject_cast<FakeDocument*>(forms::object(name)); }
    Tform_gyszl* gyszl() const { return forms::get<Tform_gyszl>(); }
    Tform_ygzl* ygzl() const { return forms::get<Tform_ygzl>(); }
    Tform_djlx* djlx() const { return forms::get<Tform_djlx>(); }
    Tform_yglb* yglb() const { return forms::get<Tform_yglb>(); }
    // The key is lower-cased before matching yhqx, so a command name such as "N105" updates the
    // row stored for "n105".
    void grant(const QString& key, bool granted) {
        sql::exec(db(), "update 用户权限表 set pd=? where yhmc='仓管员' and yhqx=?",
                  {granted ? "true" : "false", key.toLower()});
    }

    TempAccountSet m_set;
    // Intercepts message boxes for each test: the texts and titles shown, the beeps, and answers
    // scripted ahead of a question.
    testsupport::Boxes m_boxes;
};

TEST_F(PickerTest, EveryPartnerCaptionHandsTheShortNameToItsCaller) {
    // Only suppliers are listed, so the list holds just 青禾文具 and rowCount is 1.
    LoginState::instance().tickSupplier();
    const struct {
        QString caption;
        QString caller;
    } cases[] = {
        {"入库单-选择往来单位", "Tform_hprk"},    {"出库单-选择往来单位", "Tform_hpck"},
        {"借货单-选择借货单位", "Tform_hpjc"},    {"还货单-选择还货单位", "Tform_hphr"},
        {"退货入库单-选择客户", "Tform_hptk_rk"}, {"退货出库单-选择供应商", "Tform_hptk_ck"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        FakeDocument* target = document(c.caller);
        target->show();
        // While the picker is open the calling document is disabled and the pick tool ToolButton15
        // is shown; both are undone by the pick.
        gyszl()->openAsPicker(target, c.caption);
        ASSERT_FALSE(target->isEnabled());
        ASSERT_TRUE(toolShown(gyszl(), "ToolButton15"));
        ASSERT_EQ(gyszl()->rowCount(), 1);
        // The pick writes the chosen name into the caller's ComboBox1, moves focus to ComboBox2,
        // hides the list and hides the pick tool again.
        gyszl()->pickCurrent();
        EXPECT_EQ(target->text("ComboBox1"), "青禾文具");
        EXPECT_EQ(target->text("ComboBox2"), "");
        EXPECT_TRUE(target->isEnabled());
        ASSERT_NE(target->focusWidget(), nullptr);
        EXPECT_EQ(target->focusWidget()->objectName(), "ComboBox2");
        EXPECT_FALSE(gyszl()->isVisible());
        EXPECT_FALSE(toolShown(gyszl(), "ToolButton15"));
        EXPECT_EQ(gyszl()->status(), "选中当前记录");
        target->hide();
    }
}

// openForDocument with the goods-in caption lists suppliers and customers together, under the
// neutral 单位 column titles.
TEST_F(PickerTest, TheGoodsInOpenerListsBothKindsUnderTheCommonTitles) {
    LoginState::instance().tickSupplier();
    FakeDocument* goodsIn = document("Tform_hprk");
    goodsIn->show();
    gyszl()->openForDocument(goodsIn, "入库单-选择往来单位");
    EXPECT_EQ(gyszl()->rowCount(), 2);
    EXPECT_EQ(gyszl()->columnTitle(0), "单位简称");
    EXPECT_EQ(gyszl()->columnTitle(1), "单位编号");
    EXPECT_EQ(gyszl()->columnTitle(2), "单位全称");
    EXPECT_EQ(gyszl()->columnTitle(3), "联系人");
    EXPECT_FALSE(goodsIn->isEnabled());
    // Outside a picker caption, and on an empty list, a pick writes nothing and closes the list.
    gyszl()->setWindowTitle("某单-选择往来单位");
    // The title no longer matches any picker caption, so the pick only closes the list; ComboBox1
    // stays empty and the pick tool is hidden.
    gyszl()->pickCurrent();
    EXPECT_FALSE(gyszl()->isVisible());
    EXPECT_EQ(goodsIn->text("ComboBox1"), "");
    EXPECT_FALSE(toolShown(gyszl(), "ToolButton15"));

    // With customers ticked the same caption gives the 客户 column titles.
    LoginState::instance().tickCustomer();
    gyszl()->openAsPicker(goodsIn, "入库单-选择往来单位");
    EXPECT_EQ(gyszl()->columnTitle(0), "客户简称");
    sql::exec(db(), "delete from 往来单位信息表");
    // Reruns the ADOgys dataset so the list shows the emptied table; a pick then has no current
    // row, writes nothing and closes the list.
    Tform_data::current()->rerun("ADOgys");
    gyszl()->pickCurrent();
    EXPECT_FALSE(gyszl()->isVisible());
    EXPECT_EQ(goodsIn->text("ComboBox1"), "");
}

// focus is the widget each caller gets after an employee pick: ComboBox3 for most documents, Edit5
// for the 损耗单 and 还货单.
TEST_F(PickerTest, EveryEmployeeCaptionHandsTheNameToItsCaller) {
    const struct {
        QString caption;
        QString caller;
        QString focus;
    } cases[] = {
        {"入库单-选择员工", "Tform_hprk", "ComboBox3"},
        {"出库单-选择员工", "Tform_hpck", "ComboBox3"},
        {"调库单-选择员工", "Tform_hptk", "ComboBox3"},
        {"借货单-选择员工", "Tform_hpjc", "ComboBox3"},
        {"损耗单-选择员工", "Tform_hpsh", "Edit5"},
        {"还货单-选择员工", "Tform_hphr", "Edit5"},
        {"退货入库单-选择员工", "Tform_hptk_rk", "ComboBox3"},
        {"退货出库单-选择员工", "Tform_hptk_ck", "ComboBox3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        FakeDocument* target = document(c.caller);
        target->show();
        ygzl()->openAsPicker(target, c.caption);
        ASSERT_TRUE(toolShown(ygzl(), "ToolButton15"));
        // Both ToolButton15 and ToolButton14 appear while picking and are hidden again after the
        // pick.
        ASSERT_TRUE(toolShown(ygzl(), "ToolButton14"));
        // Row 1 is 吴静, the second employee seeded, so the test can tell a chosen row apart from
        // the first.
        ygzl()->setCurrentRow(1);
        ygzl()->pickCurrent();
        // Employee picks write into ComboBox2 and leave ComboBox1 alone.
        EXPECT_EQ(target->text("ComboBox2"), "吴静");
        EXPECT_EQ(target->text("ComboBox1"), "");
        EXPECT_TRUE(target->isEnabled());
        ASSERT_NE(target->focusWidget(), nullptr);
        EXPECT_EQ(target->focusWidget()->objectName(), c.focus);
        EXPECT_FALSE(ygzl()->isVisible());
        EXPECT_FALSE(toolShown(ygzl(), "ToolButton15"));
        EXPECT_FALSE(toolShown(ygzl(), "ToolButton14"));
        // ComboBox2 is emptied because the same fake window may be picked into again, and a
        // leftover name would hide a pick that wrote nothing.
        target->box("ComboBox2")->setEditText(QString());
        target->hide();
    }
}

// header is the grid's first column title, which changes with the table the picker opens on.
TEST_F(PickerTest, TheTypePickersHandTheTypeAndRefillTheCallersBox) {
    const struct {
        QString caption;
        QString caller;
        QString type;
        QString header;
    } cases[] = {
        {"选择入库单据类型", "Tform_hprk", "采购入库", "     入库单据"},
        {"选择出库单据类型", "Tform_hpck", "销售出库", "     出库单据"},
    };
    // Adding a type inside the picker is a side route that checks these rights, as the side-road
    // test shows, so both are granted before the add in each case.
    grant("N105", true);
    grant("N106", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        FakeDocument* target = document(c.caller);
        target->show();
        djlx()->openAsPicker(target, c.caption);
        EXPECT_FALSE(target->isEnabled());
        EXPECT_EQ(djlx()->grid()->horizontalHeaderItem(0)->text(), c.header);

        // An empty row is refused and the window stays.
        djlx()->grid()->setCurrentCell(5, 1);
        // Row 5 lies past the single seeded type, so the double-click finds an empty cell.
        djlx()->StringGrid1DblClick();
        EXPECT_EQ(m_boxes.texts(), QStringList{"选择不可以为空！"});
        EXPECT_TRUE(djlx()->isVisible());

        // A type added here reaches the caller's table and its box's items.
        djlx()->BitBtn5Click();
        in<QLineEdit>(djlx(), "Edit1")->setText("新类型");
        // BitBtn5 opens adding, Edit1 takes the name, and BitBtn1 saves it; the new type lands in
        // row 1, under the seeded one.
        djlx()->BitBtn1Click();
        EXPECT_EQ(djlx()->grid()->item(1, 0)->text(), "新类型");

        djlx()->grid()->setCurrentCell(0, 1);
        // Row 0 holds the seeded type, so this pick is accepted: the picker closes, the caller is
        // enabled again and ComboBox5 shows the type.
        djlx()->StringGrid1DblClick();
        EXPECT_FALSE(djlx()->isVisible());
        EXPECT_TRUE(target->isEnabled());
        EXPECT_EQ(target->text("ComboBox5"), c.type);
        QStringList items;
        for (int i = 0; i < target->box("ComboBox5")->count(); ++i)
            items << target->box("ComboBox5")->itemText(i);
        // The caller's box items are reloaded from the table, so the type added in the picker is
        // offered after the seeded one.
        EXPECT_EQ(items, QStringList({c.type, "新类型"}));
        m_boxes.clear();
        target->hide();
    }
}

// Each write reached other than by its menu command asks for that command's right first.
TEST_F(PickerTest, SideRoadsAskForTheirCommandsRight) {
    // Each road opens a window, presses the button that writes, reports whether the write went
    // ahead, and puts things back. The loop below runs each road once refused and once granted.
    struct Road {
        const char* what;
        QString key;
        std::function<void(PickerTest*)> open;      // reaches the window that offers the write
        std::function<void(PickerTest*)> write;     // presses the button
        std::function<bool(PickerTest*)> proceeded; // what the write did, if allowed
        std::function<void(PickerTest*)> close;
        bool asks = false; // an allowed write asks Yes/No first
    };
    // For the partner roads, reaching the partner dialog counts as the write going ahead.
    const auto bcdwShown = [](PickerTest*) { return forms::window("Tform_bcdw")->isVisible(); };
    const Road roads[] = {
        {"supplier added from the goods-in picker", "N18",
         [](PickerTest* t) {
             LoginState::instance().tickSupplier();
             t->gyszl()->openForDocument(t->document("Tform_hprk"), "入库单-选择往来单位");
         },
         [](PickerTest* t) { t->gyszl()->ToolButton1Click(); }, bcdwShown,
         [](PickerTest* t) {
             forms::window("Tform_bcdw")->close();
             t->gyszl()->exitList();
         }},
        {"customer added from the lending picker", "N19",
         [](PickerTest* t) {
             LoginState::instance().tickCustomer();
             t->gyszl()->openAsPicker(t->document("Tform_hpjc"), "借货单-选择借货单位");
         },
         [](PickerTest* t) { t->gyszl()->ToolButton1Click(); }, bcdwShown,
         [](PickerTest* t) {
             forms::window("Tform_bcdw")->close();
             t->gyszl()->exitList();
         }},
        {"supplier changed from the goods-in picker", "N18",
         [](PickerTest* t) {
             LoginState::instance().tickSupplier();
             t->gyszl()->openForDocument(t->document("Tform_hprk"), "入库单-选择往来单位");
         },
         [](PickerTest* t) { t->gyszl()->ToolButton2Click(); }, bcdwShown,
         [](PickerTest* t) {
             forms::window("Tform_bcdw")->close();
             t->gyszl()->exitList();
         }},
        {"customer deleted from the lending picker", "N19",
         [](PickerTest* t) {
             LoginState::instance().tickCustomer();
             t->gyszl()->openAsPicker(t->document("Tform_hpjc"), "借货单-选择借货单位");
         },
         [](PickerTest* t) {
             // The question comes only when the right lets it.
             if (rights::granted(t->db(), "仓管员", "N19"))
                 t->m_boxes.script(dialogs::Button::Ok);
             // With the right refused the warning comes first, so the scripted Ok would be left
             // unused; scripting only when granted keeps the answers matched to the questions.
             t->gyszl()->ToolButton3Click();
         },
         [](PickerTest* t) { return count(t->db(), "select count(*) from 往来单位信息表 where bs='KH'") == 0; },
         [](PickerTest* t) {
             t->gyszl()->exitList();
             // Puts the seeded customer back after a delete, so the refused and granted runs, and
             // the later roads, each start with one customer.
             if (count(t->db(), "select count(*) from 往来单位信息表 where bs='KH'") == 0)
                 sql::insertRow(t->db(), "往来单位信息表", {{"bs", "KH"}, {"dwjc", "远帆物业"}, {"bh", 1}});
         }},
        {"employee added from a picker", "N31",
         [](PickerTest* t) { t->ygzl()->openAsPicker(t->document("Tform_hpck"), "出库单-选择员工"); },
         [](PickerTest* t) { t->ygzl()->ToolButton1Click(); },
         [](PickerTest*) { return forms::window("Tform_bcyg")->isVisible(); },
         [](PickerTest* t) {
             forms::window("Tform_bcyg")->close();
             t->ygzl()->exitList();
         }},
        {"category added from the employee dialog", "N30",
         [](PickerTest* t) { t->yglb()->openFromDialog(forms::window("Tform_bcyg")); },
         [](PickerTest* t) { t->yglb()->BitBtn1Click(); },
         [](PickerTest* t) { return t->yglb()->mode() == Tform_yglb::Mode::Adding; },
         [](PickerTest* t) { t->yglb()->BitBtn4Click(); }},
        {"category deleted from the employee dialog", "N30",
         [](PickerTest* t) { t->yglb()->openFromDialog(forms::window("Tform_bcyg")); },
         [](PickerTest* t) { t->yglb()->BitBtn5Click(); },
         [](PickerTest* t) { return count(t->db(), "select count(*) from 员工类别表") == 0; },
         [](PickerTest* t) {
             // BitBtn4 leaves the editor; the table is then reset to its single seeded category,
             // whatever the delete did.
             t->yglb()->BitBtn4Click();
             sql::exec(t->db(), "delete from 员工类别表");
             sql::insertRow(t->db(), "员工类别表", {{"yglb", "仓管员"}});
         },
         true},
        {"goods-in type added in its picker", "N105",
         [](PickerTest* t) { t->djlx()->openAsPicker(t->document("Tform_hprk"), "选择入库单据类型"); },
         [](PickerTest* t) { t->djlx()->BitBtn5Click(); }, [](PickerTest* t) { return t->djlx()->editMode() == "t"; },
         [](PickerTest* t) { t->djlx()->close(); }},
        {"goods-out type changed in its picker", "N106",
         [](PickerTest* t) { t->djlx()->openAsPicker(t->document("Tform_hpck"), "选择出库单据类型"); },
         [](PickerTest* t) { t->djlx()->BitBtn2Click(); }, [](PickerTest* t) { return t->djlx()->editMode() == "s"; },
         [](PickerTest* t) { t->djlx()->close(); }},
        {"goods-out type deleted in its picker", "N106",
         [](PickerTest* t) {
             // The type picker opens on the goods-out table, where the single seeded row is 销售出库.
             t->djlx()->openAsPicker(t->document("Tform_hpck"), "选择出库单据类型");
             // Row 0 is made current so that BitBtn3 has a type to delete.
             t->djlx()->grid()->setCurrentCell(0, 0);
         },
         [](PickerTest* t) { t->djlx()->BitBtn3Click(); },
         [](PickerTest* t) { return count(t->db(), "select count(*) from 出库单据类型表") == 0; },
         [](PickerTest* t) { t->djlx()->close(); }},
    };
    // The three type and category counts are taken once per road, before either run, as the
    // baseline a refused write must leave untouched.
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const int typesIn = count(db(), "select count(*) from 入库单据类型表");
        const int typesOut = count(db(), "select count(*) from 出库单据类型表");
        const int categories = count(db(), "select count(*) from 员工类别表");
        for (const bool granted : {false, true}) {
            SCOPED_TRACE(granted ? "granted" : "refused");
            // Every other key is granted: only the road's own key decides.
            sql::exec(db(), "update 用户权限表 set pd='true' where yhmc='仓管员'");
            grant(road.key, granted);
            road.open(this);
            // Boxes from opening the window are dropped, so the checks below see only what the
            // write raised.
            m_boxes.clear();
            // A road marked asks puts a question when allowed; a Yes is scripted so the write goes
            // through.
            if (granted && road.asks)
                m_boxes.script(dialogs::Button::Yes);
            road.write(this);
            // A refused write shows one box with the title 警告, beeps once, and changes none of the
            // counted tables.
            if (!granted) {
                EXPECT_EQ(m_boxes.texts(), QStringList{"你未被授权使用此功能！"});
                EXPECT_EQ(m_boxes.boxes().value(0).title, "警告");
                EXPECT_EQ(m_boxes.beeps(), 1);
                EXPECT_FALSE(road.proceeded(this));
                EXPECT_EQ(count(db(), "select count(*) from 入库单据类型表"), typesIn);
                EXPECT_EQ(count(db(), "select count(*) from 出库单据类型表"), typesOut);
                EXPECT_EQ(count(db(), "select count(*) from 员工类别表"), categories);
            } else {
                EXPECT_FALSE(m_boxes.texts().contains("你未被授权使用此功能！"));
                EXPECT_TRUE(road.proceeded(this));
            }
            road.close(this);
            // Every run ends with the goods-out type table back at its single seeded row, since
            // the change and delete roads may have altered it.
            sql::exec(db(), "delete from 出库单据类型表");
            sql::insertRow(db(), "出库单据类型表", {{"ckdj", "销售出库"}, {"sm", "销售"}});
        }
    }
}

// Only the list window is registered and no data module, so showing the list fails inside its show
// handler.
TEST(PartnerListShow, AFailingShowHandlerSaysSoAndGivesTheMainWindowBack) {
    testsupport::Boxes boxes;
    LoginState::instance().tickSupplier();
    forms::createAll({{"Tform_gyszl", [] { return new Tform_gyszl; }}}); // no data module
    forms::get<Tform_gyszl>()->show();
    // The failure is reported as one error box with a single beep.
    EXPECT_EQ(boxes.texts(), QStringList{"系统无法预知的错误！！"});
    EXPECT_EQ(boxes.boxes().value(0).icon, dialogs::Icon::Error);
    EXPECT_EQ(boxes.beeps(), 1);
    forms::clear();
    LoginState::instance().reset();
}

// ---------------------------------------------------------------------------------------------------------------
// The whole program on the built-in demo set.

class PartnerWindows : public KorvexFixture {
protected:
    // Runs against KorvexFixture's program on the built-in demo set; each accessor fetches the
    // window the forms registry holds, so the same instance comes back across commands.
    Tform_gyszl* gyszl() const { return forms::get<Tform_gyszl>(); }
    Tform_bcdw* bcdw() const { return forms::get<Tform_bcdw>(); }
    Tform_ygzl* ygzl() const { return forms::get<Tform_ygzl>(); }
    Tform_bcyg* bcyg() const { return forms::get<Tform_bcyg>(); }
    Tform_yglb* yglb() const { return forms::get<Tform_yglb>(); }
    Tform_djlx* djlx() const { return forms::get<Tform_djlx>(); }
    Tform_gyscx* gyscx() const { return forms::get<Tform_gyscx>(); }
    QSqlDatabase db() const { return data()->conn(); }
    // Logs in as administrator and runs a menu command by name, then drops any boxes raised on the
    // way so the tests count only their own.
    void run(const char* command) {
        loginAsAdministrator();
        main()->runCommand(command);
        m_boxes.clear();
    }
    // Scans the dataset for the row whose dwjc matches and makes it current; when several match,
    // the last one wins.
    void selectPartner(const QString& name) {
        for (int r = 0; r < gyszl()->rowCount(); ++r)
            if (gyszl()->dataset()->record(r).value("dwjc").toString() == name)
                gyszl()->setCurrentRow(r);
        // A failed ASSERT here ends only this helper, as gtest fatal assertions do in a called
        // function; the test itself goes on.
        ASSERT_EQ(gyszl()->currentRecord().value("dwjc").toString(), name);
    }
    void selectEmployee(const QString& name) {
        for (int r = 0; r < ygzl()->rowCount(); ++r)
            if (ygzl()->dataset()->record(r).value("ygmc").toString() == name)
                ygzl()->setCurrentRow(r);
        ASSERT_EQ(ygzl()->currentRecord().value("ygmc").toString(), name);
    }
};

// Adds a supplier through the dialog, is refused a duplicate and an empty name, renames it with
// the rename carried into a goods-in document, views it and deletes it.
TEST_F(PartnerWindows, SupplierAddedThenADuplicateRefusedThenRenamed) {
    run("N18");
    ASSERT_TRUE(gyszl()->isVisible());
    EXPECT_EQ(gyszl()->windowTitle(), platform::Application::title() + "【供应商资料】");
    EXPECT_EQ(gyszl()->columnTitle(0), "供应商简称");
    // The demo set holds three suppliers in the supplier list.
    EXPECT_EQ(gyszl()->rowCount(), 3);
    EXPECT_EQ(gyszl()->status(), "就绪...");
    for (const char* shown : {"ToolButton2", "ToolButton3", "ToolButton10"})
        EXPECT_TRUE(toolShown(gyszl(), shown)) << shown;
    EXPECT_FALSE(toolShown(gyszl(), "ToolButton15"));
    // The main window is disabled while the list is open and given back by exitList at the end.
    EXPECT_FALSE(main()->isEnabled());

    gyszl()->tool("ToolButton1")->click();
    ASSERT_TRUE(bcdw()->isVisible());
    EXPECT_EQ(bcdw()->windowTitle(), "添加供应商资料");
    EXPECT_EQ(in<QLabel>(bcdw(), "Label1")->text(), "供应商编号");
    // The next supplier code is GYS0004, one past the three demo suppliers' largest number.
    EXPECT_EQ(in<QLabel>(bcdw(), "Label3")->text(), "GYS0004");
    EXPECT_EQ(gyszl()->status(), "添加记录");
    EXPECT_FALSE(gyszl()->isEnabled());
    auto* name = in<QLineEdit>(bcdw(), "Edit1");
    name->setText("海川贸易");
    // Return in the name field moves focus to Edit2 instead of saving.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(bcdw()->focusWidget(), in<QLineEdit>(bcdw(), "Edit2"));
    in<QLineEdit>(bcdw(), "Edit5")->setText("0571-88888888");
    in<QPushButton>(bcdw(), "BitBtn1")->click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"添加成功！"});
    EXPECT_EQ(m_boxes.boxes().value(0).title, "提示");
    // A successful add shows the 提示 box without a beep.
    EXPECT_EQ(m_boxes.beeps(), 0);
    EXPECT_EQ(partners(db(), "GYS", "海川贸易"), 1);
    EXPECT_EQ(sql::scalar(db(), "select dwbh from 往来单位信息表 where dwjc='海川贸易'").toString(), "GYS0004");
    EXPECT_EQ(gyszl()->rowCount(), 4);
    // The dialog stays, emptied, with the next code.
    EXPECT_TRUE(bcdw()->isVisible());
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(in<QLineEdit>(bcdw(), "Edit5")->text(), "");
    // After an add the dialog stays open with its fields emptied and the code moved on to GYS0005.
    EXPECT_EQ(in<QLabel>(bcdw(), "Label3")->text(), "GYS0005");

    m_boxes.clear();
    name->setText("青禾文具");
    bcdw()->BitBtn1Click();
    // A duplicate of an existing supplier is refused, and the typed name is left in the field so
    // it can be corrected.
    EXPECT_EQ(m_boxes.texts(), QStringList{"已经存在此简名相同的记录。"});
    EXPECT_EQ(partners(db(), "GYS", "青禾文具"), 1);
    EXPECT_EQ(name->text(), "青禾文具");

    m_boxes.clear();
    name->clear();
    bcdw()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"简称不可以为空"});
    // An empty name gets its own message and one beep; BitBtn2 then leaves the dialog and enables
    // the list again.
    EXPECT_EQ(m_boxes.beeps(), 1);
    bcdw()->BitBtn2Click();
    EXPECT_TRUE(gyszl()->isEnabled());

    // A goods-in document naming the new supplier, so the rename below can be seen reaching it.
    sql::insertRow(db(), "入库信息表", {{"djbh", "RK1"}, {"dwjc", "海川贸易"}});
    selectPartner("海川贸易");
    m_boxes.clear();
    gyszl()->tool("ToolButton2")->click();
    ASSERT_TRUE(bcdw()->isVisible());
    EXPECT_EQ(bcdw()->windowTitle(), "修改供应商资料");
    EXPECT_EQ(in<QLabel>(bcdw(), "Label18")->text(), "海川贸易");
    EXPECT_EQ(in<QLineEdit>(bcdw(), "Edit5")->text(), "0571-88888888");
    // A case-only change or another supplier's name is refused.
    name->setText("联拓电子");
    bcdw()->BitBtn1Click();
    // The rename is refused while the dialog stays open, with a message worded apart from the one
    // for a refused add.
    EXPECT_EQ(m_boxes.texts(), QStringList{"已经存在简名相同的记录！"});
    EXPECT_TRUE(bcdw()->isVisible());

    m_boxes.clear();
    name->setText("海川商贸");
    // The phone is cleared before saving, yet the stored phone remains "0571-88888888": a cleared
    // field keeps its stored value, as in the employee modify.
    in<QLineEdit>(bcdw(), "Edit5")->clear();
    bcdw()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"修改成功！"});
    EXPECT_FALSE(bcdw()->isVisible());
    EXPECT_TRUE(gyszl()->isEnabled());
    EXPECT_EQ(partners(db(), "GYS", "海川贸易"), 0);
    EXPECT_EQ(partners(db(), "GYS", "海川商贸"), 1);
    EXPECT_EQ(sql::scalar(db(), "select tel from 往来单位信息表 where dwjc='海川商贸'").toString(), "0571-88888888");
    // The rename reaches the goods-in document written for the old name.
    EXPECT_EQ(sql::scalar(db(), "select dwjc from 入库信息表 where djbh='RK1'").toString(), "海川商贸");
    EXPECT_EQ(gyszl()->currentRecord().value("dwjc").toString(), "海川商贸");

    // Viewing hides 保存 until the dialog is left; a delete asks first.
    gyszl()->ToolButton9Click();
    EXPECT_EQ(bcdw()->windowTitle(), "详细资料");
    EXPECT_FALSE(in<QPushButton>(bcdw(), "BitBtn1")->isVisible());
    bcdw()->close();
    // isVisible is false for any closed window, so isHidden is checked instead; it is false only
    // when BitBtn1 is no longer hidden on its own, ready for the next add or modify.
    EXPECT_FALSE(in<QPushButton>(bcdw(), "BitBtn1")->isHidden());
    m_boxes.clear();
    // The delete asks with the message below; the scripted Ok lets it go ahead.
    m_boxes.script(dialogs::Button::Ok);
    gyszl()->ToolButton3Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"删除记录不能恢复，你确定要删除当前记录吗？"});
    EXPECT_EQ(partners(db(), "GYS", "海川商贸"), 0);
    // Deleting the supplier leaves the goods-in document with its name untouched.
    EXPECT_EQ(sql::scalar(db(), "select dwjc from 入库信息表 where djbh='RK1'").toString(), "海川商贸");

    gyszl()->exitList();
    EXPECT_TRUE(main()->isEnabled());
    // Leaving the list hides its tools again and enables the main window.
    EXPECT_FALSE(toolShown(gyszl(), "ToolButton2"));
    EXPECT_FALSE(toolShown(gyszl(), "ToolButton10"));
}

// The same trigger as in the service test makes the rename cascade fail inside the dialog.
TEST_F(PartnerWindows, AFailingCascadeKeepsTheDialogItsInputAndEveryRow) {
    run("N18");
    sql::insertRow(db(), "入库信息表", {{"djbh", "RK1"}, {"dwjc", "锐锋五金"}});
    sql::insertRow(db(), "出库信息表", {{"djbh", "CK1"}, {"dwjc", "锐锋五金"}});
    sql::exec(db(), "CREATE TRIGGER stop_rename BEFORE UPDATE ON 出库信息表 BEGIN SELECT RAISE(ABORT,'x'); END");
    const QString phone = sql::scalar(db(), "select tel from 往来单位信息表 where dwjc='锐锋五金'").toString();
    selectPartner("锐锋五金");
    gyszl()->ToolButton2Click();
    in<QLineEdit>(bcdw(), "Edit1")->setText("锐锋机电");
    in<QLineEdit>(bcdw(), "Edit5")->setText("000");
    bcdw()->BitBtn1Click();
    // The failure shows exactly one box, with the error icon, and no success message.
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().icon, dialogs::Icon::Error);
    EXPECT_FALSE(m_boxes.texts().contains("修改成功！"));
    EXPECT_TRUE(bcdw()->isVisible());
    // The dialog stays open with the typed name, so the user can try again; the stored name, phone
    // and goods-in row keep their old values.
    EXPECT_EQ(in<QLineEdit>(bcdw(), "Edit1")->text(), "锐锋机电");
    EXPECT_EQ(partners(db(), "GYS", "锐锋五金"), 1);
    EXPECT_EQ(partners(db(), "GYS", "锐锋机电"), 0);
    EXPECT_EQ(sql::scalar(db(), "select tel from 往来单位信息表 where dwjc='锐锋五金'").toString(), phone);
    EXPECT_EQ(sql::scalar(db(), "select dwjc from 入库信息表 where djbh='RK1'").toString(), "锐锋五金");
}

TEST_F(PartnerWindows, CustomersAreFoundRefreshedAndPrinted) {
    QList<launcher::Start> started;
    // Records every launch instead of starting a process, and reports each one as started.
    launcher::setStarter([&](const launcher::Start& s) {
        started << s;
        return true;
    });
    run("N19");
    EXPECT_EQ(gyszl()->windowTitle(), platform::Application::title() + "【客户资料】");
    EXPECT_EQ(gyszl()->columnTitle(0), "客户简称");
    EXPECT_EQ(gyszl()->columnTitle(2), "客户全称");
    // The demo set holds three customers, and every row shown has bs "KH".
    ASSERT_EQ(gyszl()->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(gyszl()->dataset()->record(r).value("bs").toString(), "KH");

    // 打印 itself explains; 报表设置 stages the rows and starts the print manager.
    gyszl()->tool("ToolButton10")->click();
    EXPECT_EQ(m_boxes.boxes().value(0).title, "打印提示");
    // The operator name in 系统信息表 is changed first, so the check below proves N2Click wrote it back
    // before starting the print manager.
    sql::exec(db(), "update 系统信息表 set yhmc='别人'");
    gyszl()->N2Click();
    ASSERT_EQ(started.size(), 1);
    // N2Click starts one program whose path ends in /qxprinter.
    EXPECT_TRUE(started.first().program.endsWith("/qxprinter"));
    EXPECT_EQ(gyszl()->status(), "启用报表设计模式");
    // The operator is recorded for the report first.
    EXPECT_EQ(sql::scalar(db(), "select yhmc from 系统信息表").toString(), LoginState::instance().operatorName());

    // ToolButton12 opens the 单位查询 window, disables the list while it is open, and sets the status
    // to 查询记录.
    gyszl()->tool("ToolButton12")->click();
    ASSERT_TRUE(gyscx()->isVisible());
    EXPECT_EQ(gyscx()->windowTitle(), "单位查询");
    EXPECT_EQ(gyszl()->status(), "查询记录");
    EXPECT_FALSE(gyszl()->isEnabled());
    auto* fields = in<QComboBox>(gyscx(), "ComboBox1");
    QStringList offered;
    for (int i = 0; i < fields->count(); ++i)
        offered << fields->itemText(i);
    EXPECT_EQ(offered, QStringList({"简称", "编号", "全称", "联系人", "手机", "电话", "传真"}));
    // A text matching no customer gets the "not found" box.
    in<QLineEdit>(gyscx(), "Edit1")->setText("无此客户");
    m_boxes.clear();
    gyscx()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"没有你要查找的记录内容！"});
    // After the unsuccessful query the list is left empty, which sets up the empty-list print
    // checks below.
    gyscx()->BitBtn2Click();
    EXPECT_EQ(gyszl()->rowCount(), 0);

    // An empty list is not printed either way.
    for (auto print : {&Tform_gyszl::N1Click, &Tform_gyszl::N2Click}) {
        m_boxes.clear();
        (gyszl()->*print)();
        EXPECT_EQ(m_boxes.texts(), QStringList{"对不起，暂时没有记录可以打印！"});
        EXPECT_EQ(m_boxes.beeps(), 1);
    }
    // The refused prints started nothing, so the print manager was still started only once.
    EXPECT_EQ(started.size(), 1);

    gyszl()->tool("ToolButton13")->click();
    // ToolButton13 reloads the list with all three customers again.
    EXPECT_EQ(gyszl()->rowCount(), 3);
    EXPECT_EQ(gyszl()->status(), "刷新记录");
    gyszl()->N1Click();
    EXPECT_EQ(gyszl()->status(), "按标准模式打印报表");
    // A double-click in the menu mode closes the list and gives the main window back.
    gyszl()->pickCurrent();
    EXPECT_FALSE(gyszl()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    // Puts the default starter back, so later tests launch as usual.
    launcher::setStarter({});
}

// Adds an employee after a duplicate is refused, adds a category through the editor opened from
// the dialog, then modifies the employee.
TEST_F(PartnerWindows, EmployeesAddedChangedAndGivenANewCategory) {
    run("N31");
    ASSERT_TRUE(ygzl()->isVisible());
    EXPECT_EQ(ygzl()->windowTitle(), platform::Application::title() + "【员工资料】");
    EXPECT_EQ(ygzl()->status(), "就绪...");
    EXPECT_EQ(ygzl()->rowCount(), 4);
    for (const char* name : {"ToolButton2", "ToolButton3", "ToolButton5", "ToolButton6", "ToolButton9", "ToolButton12"})
        EXPECT_TRUE(ygzl()->tool(name)->isEnabled()) << name;
    // The employee dialog's category box is filled with the three demo categories before the
    // dialog is first shown.
    auto* categories = in<QComboBox>(bcyg(), "ComboBox3");
    EXPECT_EQ(categories->count(), 3);
    // reportProject is KORVEX.rav inside the fixture's folder.
    EXPECT_EQ(Tform_ygzl::reportProject(), m_folder.path() + "/KORVEX.rav");

    ygzl()->ToolButton1Click();
    ASSERT_TRUE(bcyg()->isVisible());
    EXPECT_EQ(bcyg()->windowTitle(), "添加员工资料");
    // The demo set holds four employees, and the next code is YG005.
    EXPECT_EQ(in<QLabel>(bcyg(), "Label3")->text(), "YG005");
    // The date picker starts on dates::Clock's today.
    EXPECT_EQ(in<QDateEdit>(bcyg(), "DateTimePicker2")->date(), dates::Clock::today());
    auto* name = in<QLineEdit>(bcyg(), "Edit1");
    name->setText("周文涛");
    bcyg()->BitBtn1Click();
    ASSERT_EQ(m_boxes.texts().size(), 1);
    // 周文涛 is a demo employee, so the add is refused with one beep; only the start of the message
    // is fixed.
    EXPECT_TRUE(m_boxes.texts().first().startsWith("已经存在相同姓名的员工！"));
    EXPECT_EQ(m_boxes.beeps(), 1);

    // The category editor opened from the dialog: the new category is offered when it closes.
    bcyg()->SpeedButton1Click();
    ASSERT_TRUE(yglb()->isVisible());
    EXPECT_EQ(yglb()->windowTitle(), "员工类别详情");
    EXPECT_FALSE(bcyg()->isEnabled());
    yglb()->BitBtn1Click();
    in<QLineEdit>(yglb(), "DBEdit1")->setText("质检员");
    // BitBtn1 starts a row, DBEdit1 takes the name, BitBtn3 saves it, and BitBtn4 leaves the
    // editor.
    yglb()->BitBtn3Click();
    yglb()->BitBtn4Click();
    EXPECT_TRUE(bcyg()->isEnabled());
    // The new category is offered in the box at index 3, after the three demo categories.
    EXPECT_EQ(categories->findText("质检员"), 3);

    m_boxes.clear();
    name->setText("钱七");
    categories->setEditText("质检员");
    // checkbox2 being checked makes sfzz "false", as the stored value below shows.
    in<QRadioButton>(bcyg(), "checkbox2")->setChecked(true);
    bcyg()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"添加成功！"});
    EXPECT_EQ(sql::scalar(db(), "select ygbh from 员工信息表 where ygmc='钱七'").toString(), "YG005");
    EXPECT_EQ(sql::scalar(db(), "select yglb from 员工信息表 where ygmc='钱七'").toString(), "质检员");
    EXPECT_EQ(sql::scalar(db(), "select sfzz from 员工信息表 where ygmc='钱七'").toString(), "false");
    EXPECT_EQ(in<QLabel>(bcyg(), "Label3")->text(), "YG006");
    // A successful add moves the code to YG006 and resets checkbox2.
    EXPECT_FALSE(in<QRadioButton>(bcyg(), "checkbox2")->isChecked());
    bcyg()->BitBtn2Click();
    EXPECT_EQ(ygzl()->rowCount(), 5);

    selectEmployee("钱七");
    m_boxes.clear();
    ygzl()->ToolButton2Click();
    EXPECT_EQ(bcyg()->windowTitle(), "修改员工资料");
    // The name field is disabled while modifying, matching the service's modify, which never
    // writes the name; it is enabled again once the dialog closes.
    EXPECT_FALSE(name->isEnabled());
    // The dialog reads sfzz "false" back into checkbox2 when it is filled for a modify.
    EXPECT_TRUE(in<QRadioButton>(bcyg(), "checkbox2")->isChecked());
    in<QLineEdit>(bcyg(), "Edit4")->setText("13800000000");
    bcyg()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"修改成功！"});
    EXPECT_FALSE(bcyg()->isVisible());
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(sql::scalar(db(), "select sj from 员工信息表 where ygmc='钱七'").toString(), "13800000000");
    // The modify added no row, so there are still five employees.
    EXPECT_EQ(sql::scalar(db(), "select count(*) from 员工信息表").toInt(), 5);
}

// Drives the category editor from the menu: cancel drops an added or edited row, save checks the
// name, and deleting every row disables 修改 and 删除.
TEST_F(PartnerWindows, TheCategoryEditorDiscardsPendingRowsOnCancel) {
    run("N30");
    ASSERT_TRUE(yglb()->isVisible());
    EXPECT_EQ(yglb()->windowTitle(), platform::Application::title() + "【员工类别资料】");
    EXPECT_TRUE(in<QPushButton>(yglb(), "BitBtn2")->isEnabled());
    EXPECT_TRUE(in<QPushButton>(yglb(), "BitBtn5")->isEnabled());
    // BitBtn3, the save, is only enabled while adding or modifying.
    EXPECT_FALSE(in<QPushButton>(yglb(), "BitBtn3")->isEnabled());
    QStandardItemModel* rows = yglb()->rows();
    ASSERT_EQ(rows->rowCount(), 3);
    // Counts the stored categories, so the model's rows can be told apart from what was written.
    const auto stored = [this] { return sql::scalar(db(), "select count(*) from 员工类别表").toInt(); };

    // An appended row and an edited row (in the field or in the grid) go with 取消.
    yglb()->BitBtn1Click();
    // BitBtn1 appends a pending row to the model at once, before anything is stored.
    EXPECT_EQ(rows->rowCount(), 4);
    in<QLineEdit>(yglb(), "DBEdit1")->setText("临时");
    // BitBtn6 cancels: the pending row is dropped and the table still holds three categories.
    yglb()->BitBtn6Click();
    EXPECT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(stored(), 3);
    yglb()->setCurrentRow(0);
    yglb()->BitBtn2Click();
    ASSERT_EQ(yglb()->mode(), Tform_yglb::Mode::Modifying);
    // An edit in the grid cell is mirrored into DBMemo1 while modifying.
    rows->item(0, 1)->setText("改过的备注");
    EXPECT_EQ(in<QPlainTextEdit>(yglb(), "DBMemo1")->toPlainText(), "改过的备注");
    yglb()->BitBtn6Click();
    // Cancel puts the grid cell back to the stored remark, and the table was never written.
    EXPECT_EQ(rows->item(0, 1)->text(), "负责收发货与盘点");
    EXPECT_EQ(sql::scalar(db(), "select bz from 员工类别表 where yglb='仓管员'").toString(), "负责收发货与盘点");

    // 保存 checks first; a refused save stays in editing.
    yglb()->BitBtn1Click();
    // A save with an empty name is refused with a message.
    yglb()->BitBtn3Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"员工类别名称不可为空！"});
    in<QLineEdit>(yglb(), "DBEdit1")->setText("采购员");
    yglb()->BitBtn3Click();
    // A name that already exists is also refused, and the editor stays in Adding so the name can
    // be changed.
    EXPECT_EQ(m_boxes.texts().last(), "已经存在此员工类别名称！");
    EXPECT_EQ(yglb()->mode(), Tform_yglb::Mode::Adding);
    in<QLineEdit>(yglb(), "DBEdit1")->setText("质检员");
    yglb()->BitBtn3Click();
    EXPECT_EQ(yglb()->mode(), Tform_yglb::Mode::Browsing);
    EXPECT_EQ(stored(), 4);
    // The stored table and the data module's ADOyglb dataset both hold four rows after the save.
    EXPECT_EQ(data()->dataset("ADOyglb")->rowCount(), 4);

    // Deleting every row disables 修改 and 删除.
    for (int i = 0; i < 4; ++i) {
        // Each delete asks first, so a Yes is scripted before every press.
        m_boxes.script(dialogs::Button::Yes);
        yglb()->BitBtn5Click();
    }
    EXPECT_EQ(stored(), 0);
    // With no rows left, 修改 and 删除 are disabled.
    EXPECT_FALSE(in<QPushButton>(yglb(), "BitBtn2")->isEnabled());
    EXPECT_FALSE(in<QPushButton>(yglb(), "BitBtn5")->isEnabled());
    yglb()->BitBtn4Click();
    EXPECT_TRUE(main()->isEnabled());
}

// Drives the type window from the menu on the goods-in table, then reopens it on the goods-out
// table.
TEST_F(PartnerWindows, TypesAreAddedChangedAndDeletedInTheMenuWindow) {
    run("N105");
    ASSERT_TRUE(djlx()->isVisible());
    QTableWidget* grid = djlx()->grid();
    EXPECT_EQ(djlx()->windowTitle(), platform::Application::title() + "【入库单据类型资料】");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "     入库单据");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "     说明");
    // The given widths are the least; a longer remark widens its column.
    EXPECT_GE(grid->columnWidth(0), 100);
    EXPECT_GE(grid->columnWidth(1), 150);
    // The grid always has 99 rows, whatever the table holds; unused rows read as empty.
    EXPECT_EQ(grid->rowCount(), 99);
    EXPECT_EQ(grid->item(0, 0)->text(), "采购入库");
    EXPECT_EQ(grid->item(1, 0)->text(), "其它入库");
    // Edit1 is only enabled while adding or changing.
    EXPECT_FALSE(in<QLineEdit>(djlx(), "Edit1")->isEnabled());
    const auto stored = [this](const QString& name) {
        return sql::scalar(db(), "select count(*) from 入库单据类型表 where rkdj=?", {name}).toInt();
    };

    // An empty name is refused and editing ends.
    djlx()->BitBtn5Click();
    // Saving an empty name is refused with a message, leaves editMode empty and disables Edit1
    // again.
    djlx()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"请录入要增加的单据种类！"});
    EXPECT_TRUE(djlx()->editMode().isEmpty());
    EXPECT_FALSE(in<QLineEdit>(djlx(), "Edit1")->isEnabled());

    // The same name twice makes two rows.
    for (int i = 0; i < 2; ++i) {
        // Each pass adds 退货入库 once more; no duplicate check is made.
        djlx()->BitBtn5Click();
        in<QLineEdit>(djlx(), "Edit1")->setText("退货入库");
        djlx()->BitBtn1Click();
    }
    EXPECT_EQ(stored("退货入库"), 2);
    // Two seeded types come first, so the first 退货入库 lands in row 2 and the second in row 3.
    EXPECT_EQ(grid->item(3, 0)->text(), "退货入库");

    // 修改 from the description cell edits that row only.
    grid->setCurrentCell(1, 1);
    // A click on a row copies its name into Edit1, here from the description cell of row 1.
    djlx()->StringGrid1Click();
    EXPECT_EQ(in<QLineEdit>(djlx(), "Edit1")->text(), "其它入库");
    djlx()->BitBtn2Click();
    in<QLineEdit>(djlx(), "Edit1")->setText("赠品入库");
    in<QLineEdit>(djlx(), "Edit2")->setText("赠品");
    // Saving after BitBtn2 rewrites only row 1: the name and the description change, and the table
    // still holds four rows.
    djlx()->BitBtn1Click();
    EXPECT_EQ(stored("其它入库"), 0);
    EXPECT_EQ(stored("赠品入库"), 1);
    EXPECT_EQ(sql::scalar(db(), "select count(*) from 入库单据类型表").toInt(), 4);
    EXPECT_EQ(grid->item(1, 1)->text(), "赠品");

    // 删除 takes every row of the name, without a question.
    grid->setCurrentCell(2, 0);
    m_boxes.clear();
    // The delete asks no question, and both 退货入库 rows go.
    djlx()->BitBtn3Click();
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    EXPECT_EQ(stored("退货入库"), 0);
    // Only two types remain, so row 2 shows empty.
    EXPECT_EQ(grid->item(2, 0)->text(), "");

    // A double-click in the menu window closes it.
    grid->setCurrentCell(0, 0);
    // With no caller, a double-click closes the window and gives the main window back.
    djlx()->StringGrid1DblClick();
    EXPECT_FALSE(djlx()->isVisible());
    EXPECT_TRUE(main()->isEnabled());

    // The goods-out table holds more types than the grid's 99 rows.
    for (int i = 1; i <= 99; ++i)
        sql::insertRow(db(), "出库单据类型表", {{"ckdj", QStringLiteral("类型%1").arg(i)}});
    // Runs N106 on the same login without calling run(); the grid pointer taken earlier is reused
    // because the one window serves both tables.
    main()->runCommand("N106");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "     出库单据");
    EXPECT_EQ(grid->item(0, 0)->text(), "销售出库");
    // The seeded 销售出库 plus 99 added types make 100 rows, and only the first 99 fit: row 98 shows
    // 类型97.
    EXPECT_EQ(grid->item(98, 0)->text(), "类型97");
    // 类型98 and 类型99 fall past the last grid row, so 类型99 appears in no row.
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_NE(grid->item(r, 0)->text(), "类型99");
}

} // namespace

#include "test_partners.moc"
