/*
 * Checks how the program starts: the set chooser's list, server login fragments and the database
 * they configure, removing and carrying sets, the registry repair for the data source, the shipped
 * sc_model schema, login password checks and counted tries, per-set rights, entering a network set
 * on a test server, and the exit path when the system database is damaged. Chooser and LoginRights
 * run on local SQLite files. NetworkEntry needs a test server and drops the server table it
 * writes. Multi-step writes are interrupted with aborting triggers to show each one rolls back as
 * a whole.
 */
#include "zelmarfixture.h"

#include "assembly/rights.h"
#include "assembly/setchooser.h"
#include "assembly/setchooserwindow.h"
#include "assembly/startupwindows.h"

#include "common/connection.h"
#include "common/pgadmin.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QTimer>

namespace {

using zelmar::Login;
using zelmar::Rights;
using zelmar::SetChooser;

// No fixture of its own; each test adds set and server rows to the system database through the
// base helpers.
class Chooser : public ZelmarTest {};

TEST_F(Chooser, ListsServerSetsInTableOrderAndLeavesFileSetsOut) {
    // The shipped list starts with KORVEX's built-in file set, which has no server.
    addSet("b_set", "srv2");
    // A set with an empty server is a file set and is left out. Server sets keep insertion order,
    // not name order, so b_set comes before a_set.
    addSet("file2", "");
    addSet("a_set", "srv1");
    const auto rows = SetChooser(system()).list();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).ztmc, "b_set");
    EXPECT_EQ(rows.at(1).ztmc, "a_set");
    EXPECT_EQ(rows.at(1).zjmc, "srv1");
}

TEST_F(Chooser, FragmentOfTheServerRow) {
    // Each server row has two fragment columns. The login fragment is the first when it is
    // non-empty, otherwise the second; the joined fragment puts both together.
    addServer("both", "integrated security=sspi;", "user id=u;");
    addServer("two", "", "user id=u;");
    addServer("none", "", "");
    SetChooser c(system());
    EXPECT_EQ(c.loginFragment("both"), QString("integrated security=sspi;"));
    EXPECT_EQ(c.joinedFragment("both"), QString("integrated security=sspi;user id=u;"));
    EXPECT_EQ(c.loginFragment("two"), QString("user id=u;"));
    EXPECT_EQ(c.loginFragment("none"), QString(""));
    EXPECT_EQ(c.loginFragment("BOTH"), QString("integrated security=sspi;")); // server names ignore case
    // An unknown server gives no value at all, which is not the same as the empty fragment of
    // "none".
    EXPECT_FALSE(c.loginFragment("absent").has_value());
    EXPECT_EQ(SetChooser::unavailableText("absent"),
              QStringLiteral("服务器【 absent　】暂时不可用，请先测试连接后再进入系统！"));
}

TEST_F(Chooser, FragmentBecomesHostDatabaseAndUserWithoutAnyPasswordText) {
    {
        // The port is split off the host text and the user name comes from the user id key. The
        // other key has no effect on these fields, and the database is configured but not opened.
        const QSqlDatabase db =
            server::configureDatabase("zel-cfg", "dbhost:5433", "persist security info=true;user id=wang;", "set_a");
        EXPECT_EQ(db.driverName(), "QPSQL");
        EXPECT_EQ(db.hostName(), "dbhost");
        EXPECT_EQ(db.port(), 5433);
        EXPECT_EQ(db.databaseName(), "set_a");
        EXPECT_EQ(db.userName(), "wang");
        EXPECT_TRUE(db.password().isEmpty());
        EXPECT_FALSE(db.isOpen());
    }
    // The connection is removed after the block, so no QSqlDatabase copy of it is still alive.
    QSqlDatabase::removeDatabase("zel-cfg");
    // A fragment carrying a password is refused, and the refusal does not repeat it.
    try {
        // A fragment that contains a password is refused with an sql::Error whose text leaves the
        // password out.
        server::configureDatabase("zel-cfg2", "dbhost", "user id=wang;password=Secret77;", "set_a");
        FAIL() << "a password in a fragment must be refused";
    } catch (const sql::Error& e) {
        EXPECT_FALSE(e.text().contains("Secret77"));
    }
    // An empty fragment is configured by 确定 and fails at the first query.
    zelmar::Tform_data& data = zelmar::Tform_data::instance();
    // setServerSet accepts an empty fragment; the error appears only when conn() is asked for the
    // connection.
    data.setServerSet("dbhost", "", "set_a");
    try {
        data.conn();
        FAIL() << "an empty fragment has no login";
    } catch (const sql::Error& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
}

TEST_F(Chooser, RemovingARowNeedsTheSetPassword) {
    // The first row stores the hash of its password; the second has an empty kl.
    addSet("one", "srv", hashOf("Pw1"));
    addSet("two", "srv", "");
    SetChooser c(system());
    auto rows = c.list();
    EXPECT_FALSE(SetChooser::passwordMatches(rows.at(0), "pw1")); // exact, case counts
    EXPECT_FALSE(SetChooser::passwordMatches(rows.at(0), ""));
    EXPECT_TRUE(SetChooser::passwordMatches(rows.at(0), "Pw1"));
    EXPECT_TRUE(SetChooser::passwordMatches(rows.at(1), "")); // an empty kl is matched by an empty entry
    EXPECT_FALSE(SetChooser::passwordMatches(rows.at(1), "x"));
    // removeRow takes only the row, so checking the password is up to the caller before this call.
    c.removeRow(rows.at(0));
    rows = c.list();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).ztmc, "two");
}

TEST_F(Chooser, CarriesPlovaSetsOnceAndOverwritesNothing) {
    // Builds the other program's SysBase.mdb in the data folder, with three sets spread over two
    // servers.
    datagen::buildSysBase(file("data/SysBase.mdb"));
    {
        SqliteFile sysbase = SqliteFile::open(file("data/SysBase.mdb"));
        const auto ztxxb = [&](const QString& ztbh, const QString& zjmc) {
            sql::insertRow(sysbase.db(), "ztxxb",
                           {{"ztbh", ztbh},
                            {"ztmc", "名" + ztbh},
                            {"jlrq", "2026-03-01"},
                            {"kl", hashOf("k")},
                            {"zjmc", zjmc},
                            {"net", "是"}});
        };
        // newset is new, known already exists locally, and other sits on srvB, whose local server
        // row is added below with a different fragment.
        ztxxb("newset", "srvA");
        ztxxb("known", "srvA");
        ztxxb("other", "srvB");
        sql::insertRow(sysbase.db(), "xtljb", {{"zjmc", "srvA"}, {"1", ""}, {"2", "user id=plova;"}});
        sql::insertRow(sysbase.db(), "xtljb", {{"zjmc", "srvB"}, {"1", "integrated security=sspi;"}, {"2", ""}});
    }
    addSet("known", "srvA", "", "是"); // KORVEX's own row stays as it is
    addServer("srvB", "", "user id=mine;");

    SetChooser c(system());
    c.carryPlovaSets();
    // The second run must add no duplicates.
    c.carryPlovaSets();
    // Three server sets are present: newset and other carried over, and known once, as it already
    // was.
    EXPECT_EQ(count(system(), "SELECT count(*) FROM 帐套信息表 WHERE zjmc <> ''"), 3);
    const auto row =
        sql::rows(system(), "SELECT ztmc, ztbh, zjmc, jlrq, kl, net FROM 帐套信息表 WHERE ztmc = 'newset'");
    ASSERT_EQ(row.size(), 1);
    // A carried row keeps its number, date and password hash from the source, but its net mark
    // starts empty.
    EXPECT_EQ(row.at(0).value("ztbh").toString(), "newset");
    EXPECT_EQ(row.at(0).value("jlrq").toString(), "2026-03-01");
    EXPECT_EQ(row.at(0).value("kl").toString(), hashOf("k"));
    EXPECT_EQ(row.at(0).value("net").toString(), "");
    EXPECT_EQ(sql::scalar(system(), "SELECT net FROM 帐套信息表 WHERE ztmc = 'known'").toString(), "是");
    EXPECT_EQ(c.loginFragment("srvA"), QString("user id=plova;"));
    EXPECT_EQ(c.loginFragment("srvB"), QString("user id=mine;")); // not overwritten
    // Two server rows: srvA carried over and srvB kept as it was.
    EXPECT_EQ(count(system(), "SELECT count(*) FROM 系统路径表"), 2);
}

// Without the source file, carrying leaves only the built-in set and does not create the file.
TEST_F(Chooser, NoSysBaseFileAddsNothing) {
    SetChooser(system()).carryPlovaSets();
    EXPECT_EQ(count(system(), "SELECT count(*) FROM 帐套信息表"), 1);
    EXPECT_FALSE(QFile::exists(file("data/SysBase.mdb")));
}

// The repair writes the data source's name, driver, ID and Jet engine values into the registry;
// each is read back here.
TEST_F(Chooser, DataSourceRepairWritesZelmarsKeys) {
    SetChooser::repairDataSource();
    const QString source = "software\\odbc\\odbc.ini\\marvistal";
    const QString jet = source + "\\engines\\jet";
    EXPECT_EQ(registry::value("software\\odbc\\odbc.ini\\odbc data sources", "marvistal").toString(),
              "Microsoft Access Driver(*.mdb)");
    EXPECT_EQ(registry::value(source, "driver").toString(), "I:\\windows\\system32\\odbcjt32.dll");
    EXPECT_EQ(registry::value(source, "DriverID").toString(), "25");
    EXPECT_EQ(registry::value(source, "FIL").toString(), "Ms Access;");
    EXPECT_EQ(registry::value(source, "UID").toString(), "");
    EXPECT_EQ(registry::value(jet, "implicitcommitsync").toString(), "yes");
    EXPECT_EQ(registry::value(jet, "maxbuffersize").toInt(), 512);
    EXPECT_EQ(registry::value(jet, "pagetimeout").toInt(), 10);
    EXPECT_EQ(registry::value(jet, "threeds").toInt(), 3);
    EXPECT_EQ(registry::value(jet, "usercommitsync").toString(), "yes");
}

TEST_F(Chooser, ShippedScModelHoldsTablesUniqueIndexesAndTheSuperAdministrator) {
    EXPECT_TRUE(zelmar::ScModelSchema::hasTables(sc()));
    // Collects the column names of every unique index on a table by walking index_list and then
    // index_info.
    const auto unique = [&](const QString& table) {
        QStringList out;
        for (const QSqlRecord& r : sql::rows(sc(), QStringLiteral("PRAGMA index_list(%1)").arg(table)))
            if (r.value("unique").toInt() == 1)
                for (const QSqlRecord& c :
                     sql::rows(sc(), QStringLiteral("PRAGMA index_info(%1)").arg(r.value("name").toString())))
                    out << c.value("name").toString();
        return out;
    };
    EXPECT_EQ(unique("sc_model"), QStringList{"zzbm"});
    EXPECT_EQ(unique("sczzd"), QStringList{"zzbh"});
    EXPECT_EQ(unique("sccxd"), QStringList{"zzbh"});
    // (jm, sslb) is checked by the editor, not by an index.
    sql::exec(sc(), "INSERT INTO sc_model (ztmc, zzbm, jm, sslb) VALUES ('a', 'M1', 'x', 'c')");
    sql::exec(sc(), "INSERT INTO sc_model (ztmc, zzbm, jm, sslb) VALUES ('a', 'M2', 'x', 'c')");
    EXPECT_THROW(sql::exec(sc(), "INSERT INTO sc_model (ztmc, zzbm) VALUES ('b', 'm1')"), sql::Error);
    // Counters are never reused.
    sql::exec(sc(), "INSERT INTO sczzd (zzbh, ztmc, zzrq) VALUES ('ZZD-1', 'a', '2026-12-13')");
    sql::exec(sc(), "DELETE FROM sczzd");
    sql::exec(sc(), "INSERT INTO sczzd (zzbh, ztmc, zzrq) VALUES ('ZZD-2', 'a', '2026-12-13')");
    EXPECT_EQ(sql::scalar(sc(), "SELECT id FROM sczzd").toInt(), 2);

    // The super administrator has 50 rows for the empty set name. The granted keys equal
    // Rights::keys once both lists are sorted.
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM yhqxb WHERE yhmc = '超级管理员' AND ztmc = ''"), 50);
    QStringList granted;
    for (const QSqlRecord& r : sql::rows(sc(), "SELECT yhqx FROM yhqxb WHERE pd = 'true' ORDER BY seq"))
        granted << r.value(0).toString();
    QStringList keys = Rights::keys();
    std::sort(keys.begin(), keys.end());
    std::sort(granted.begin(), granted.end());
    EXPECT_EQ(granted, keys);
}

TEST_F(Chooser, AScModelFileWithoutTheTablesIsRefused) {
    m_sc.close();
    QFile::remove(file("sc_model.mdb"));
    zelmar::Tform_data& data = zelmar::Tform_data::instance();
    // With the file removed, opening throws and does not create it. A newly created file without
    // the tables is refused too.
    EXPECT_THROW(data.openScModel(), sql::Error);
    EXPECT_FALSE(QFile::exists(file("sc_model.mdb"))); // opened without create
    SqliteFile::create(file("sc_model.mdb")).close();
    EXPECT_THROW(data.openScModel(), sql::Error);
}

class LoginRights : public ZelmarTest {
protected:
    // A temporary account set with two users: one with a hashed numeric password, one with an
    // empty password.
    void SetUp() override {
        ZelmarTest::SetUp();
        m_set = std::make_unique<testsupport::TempAccountSet>();
        sql::insertRow(m_set->db(), "用户信息表", {{"yhmc", "张三"}, {"yhkl", hashOf("123")}});
        sql::insertRow(m_set->db(), "用户信息表", {{"yhmc", "李四"}, {"yhkl", ""}});
    }
    QSqlDatabase server() const { return m_set->db(); }
    std::unique_ptr<testsupport::TempAccountSet> m_set;
};

// The typed text is compared as the number a numeric field would keep, so "0123" and "+123" match
// 123, while letters, a different number or an empty entry fail. An empty entry matches only a
// stored empty password.
TEST_F(LoginRights, PasswordIsComparedAsTheDigitsTheFieldLeaves) {
    const struct {
        const char* user;
        const char* typed;
        bool ok;
    } cases[] = {
        {"张三", "123", true},         {"张三", "0123", true}, {"张三", "+123", true}, {"张三", "124", false},
        {"张三", "", false},           {"张三", "12a", false}, {"李四", "", true},     {"李四", "0", false},
        {"王五", "", false},           // unknown users are refused, also with an empty password
        {"超级管理员", "8888", false}, // a set without that user
    };
    for (const auto& c : cases)
        EXPECT_EQ(Login::passwordMatches(server(), QString::fromUtf8(c.user), c.typed), c.ok)
            << c.user << " " << c.typed;
}

// Every check counts as a try, whether the user is known or not. A right entry up to the third try
// passes, reset starts the count over, and a third wrong entry gives LastTryFailed.
TEST_F(LoginRights, ThreeWrongTriesEndTheLoginAndARightOneInBetweenPasses) {
    Login login(server());
    EXPECT_EQ(login.check("张三", "1"), Login::Outcome::Wrong);
    EXPECT_EQ(login.check("王五", ""), Login::Outcome::Wrong); // an unknown user counts as a try
    EXPECT_EQ(login.check("张三", "123"), Login::Outcome::LoggedIn);

    login.reset();
    EXPECT_EQ(login.check("超级管理员", ""), Login::Outcome::Wrong);
    EXPECT_EQ(login.check("张三", "9"), Login::Outcome::Wrong);
    EXPECT_EQ(login.check("张三", "123"), Login::Outcome::LoggedIn) << "the third try may still be right";

    login.reset();
    login.check("张三", "1");
    login.check("张三", "2");
    EXPECT_EQ(login.check("张三", "3"), Login::Outcome::LastTryFailed);
}

// Keys are compared without case. The super administrator passes for any set name, including the
// empty one, but not for N30. Other users need a row for the current set.
TEST_F(LoginRights, GateMatchesKeysWithoutCaseAndTheSuperAdministratorInEverySet) {
    Rights r(sc());
    r.grant("张三", "setA", {"n6"});
    EXPECT_TRUE(r.allowed("张三", "setA", "N6"));
    EXPECT_FALSE(r.allowed("张三", "setA", "N7"));
    EXPECT_FALSE(r.allowed("张三", "setB", "N6")) << "other users need the row of the current set";
    EXPECT_TRUE(r.allowed("超级管理员", "any set", "N1"));
    EXPECT_TRUE(r.allowed("超级管理员", "", "N13"));
    EXPECT_FALSE(r.allowed("超级管理员", "setA", "N30"));
    // A user name containing quote text finds no row and is refused.
    EXPECT_FALSE(r.allowed("张三' OR '1'='1", "setA", "N6"));
}

// The first grant writes one row per rights key, 50 in all, and marks only the granted keys. A
// regrant updates those rows, so the granted list is replaced. A second set adds its own 50 rows.
TEST_F(LoginRights, FirstGrantMakesFiftyRowsAndARegrantOnlyUpdates) {
    Rights r(sc());
    r.grant("张三", "setA", {"n1", "n4", "n12"});
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM yhqxb WHERE yhmc = '张三' AND ztmc = 'setA'"), 50);
    EXPECT_EQ(r.granted("张三", "setA"), (QStringList{"n1", "n4", "n12"}));
    r.grant("张三", "setA", {"n7"});
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM yhqxb WHERE yhmc = '张三' AND ztmc = 'setA'"), 50);
    EXPECT_EQ(r.granted("张三", "setA"), QStringList{"n7"});
    r.grant("张三", "setB", {"n6"});
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM yhqxb WHERE yhmc = '张三'"), 100);
}

TEST_F(LoginRights, AnInterruptedGrantChangesNothing) {
    Rights r(sc());
    // The trigger aborts the update that touches n13, partway through the grant.
    sql::exec(sc(), "CREATE TRIGGER stop_grant BEFORE UPDATE ON yhqxb WHEN NEW.yhqx = 'n13' "
                    "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_THROW(r.grant("张三", "setA", {"n1"}), sql::Error);
    // Even the rows inserted before the abort are gone, so a first grant is one transaction.
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM yhqxb WHERE yhmc = '张三'"), 0);
    sql::exec(sc(), "DROP TRIGGER stop_grant");
    r.grant("张三", "setA", {"n1"});
    sql::exec(sc(), "CREATE TRIGGER stop_grant BEFORE UPDATE ON yhqxb WHEN NEW.yhqx = 'n13' "
                    "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // A regrant aborted partway leaves the earlier n1 grant exactly as it was.
    EXPECT_THROW(r.grant("张三", "setA", {"n4"}), sql::Error);
    EXPECT_EQ(r.granted("张三", "setA"), QStringList{"n1"});
}

TEST_F(LoginRights, DeletingRightsGoesThroughEverySet) {
    Rights r(sc());
    r.grant("张三", "setA", {"n1"});
    r.grant("张三", "setB", {"n1"});
    r.grant("李四", "setA", {"n1"});
    EXPECT_FALSE(Login::passwordMatches(server(), "张三", "321"));
    EXPECT_TRUE(Login::passwordMatches(server(), "张三", "123"));
    // removeUser drops this user's rows in every set and leaves the other user's 50 rows.
    r.removeUser("张三");
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM yhqxb WHERE yhmc = '张三'"), 0);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM yhqxb WHERE yhmc = '李四'"), 50);
}

// The network-set entry on the test server.
class NetworkEntry : public ZelmarServerTest {
protected:
    // When m_pg is set, the server table is dropped. Errors are swallowed so that the base
    // TearDown is always reached.
    void TearDown() override {
        if (m_pg) {
            try {
                pgadmin::Connection admin(server(), userFragment(), "postgres");
                sql::exec(admin.db(), "DROP TABLE IF EXISTS mvckdatebase");
            } catch (const sql::Error&) {
            }
        }
        ZelmarServerTest::TearDown();
    }
    // Counts this database's rows in the server table; gives 0 when the query fails, for example
    // when the table was never created.
    qlonglong serverRows() {
        pgadmin::Connection admin(server(), userFragment(), "postgres");
        try {
            return sql::scalar(admin.db(), "SELECT count(*) FROM mvckdatebase WHERE ztmc = ?", {database()})
                .toLongLong();
        } catch (const sql::Error&) {
            return 0;
        }
    }
};

TEST_F(NetworkEntry, RecordsTheSetOnTheServerAndInTheSystemDatabase) {
    addSet(database(), server(), hashOf("k"));
    addServer(server(), "", userFragment());
    SetChooser c(system());
    // Entering copies the set's row to the server table, marks net in the system database and adds
    // a system-info row.
    c.enterAsNetworkSet(c.list().at(0));
    pgadmin::Connection admin(server(), userFragment(), "postgres");
    const auto rows = sql::rows(admin.db(), "SELECT ztmc, kl, zjmc, net, jlrq FROM mvckdatebase");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).value("kl").toString(), hashOf("k")) << "the hash is copied, never the clear text";
    EXPECT_EQ(rows.at(0).value("zjmc").toString(), server());
    EXPECT_EQ(rows.at(0).value("net").toString(), "是");
    EXPECT_EQ(c.list().at(0).net, "是");
    const auto info = sql::rows(system(), "SELECT zjmc, ztmc, bak FROM 系统信息表 ORDER BY seq");
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info.at(0).value("zjmc").toString(), server());
    EXPECT_EQ(info.at(0).value("ztmc").toString(), database());
    EXPECT_EQ(info.at(0).value("bak").toString(), "") << "no login armed VIVA";
}

TEST_F(NetworkEntry, AFailingSystemDatabaseLeavesNeitherTheServerRowNorTheMark) {
    addSet(database(), server(), "");
    addServer(server(), userFragment());
    // The trigger blocks the net mark in the system database. The server row must then be missing
    // too, so the two writes succeed or fail together.
    sql::exec(system(), "CREATE TRIGGER no_net BEFORE UPDATE ON 帐套信息表 BEGIN SELECT RAISE(ABORT, 'locked'); END");
    SetChooser c(system());
    EXPECT_THROW(c.enterAsNetworkSet(c.list().at(0)), sql::Error);
    EXPECT_EQ(serverRows(), 0);
    EXPECT_EQ(c.list().at(0).net, "");
    EXPECT_EQ(count(system(), "SELECT count(*) FROM 系统信息表 WHERE bak = ?", {database()}), 0);
}

TEST_F(NetworkEntry, ServerConnectionOpensOnTheFirstQuery) {
    zelmar::Tform_data& data = zelmar::Tform_data::instance();
    // setServerSet only records the host, fragment and database; the connection is opened by
    // conn() when the query needs it.
    data.setServerSet(server(), userFragment(), database());
    EXPECT_EQ(Login::userNames(data.conn()), (QStringList{"张三", "李四"}));
}

// ZELMAR started on a damaged system database says so and ends, even though the list fails before the event loop
// runs; it never stays as a process without a window.
TEST_F(Chooser, ADamagedSystemDatabaseAtStartEndsTheProgram) {
    // The system database is closed and overwritten with repeated text, so opening it at start
    // fails.
    m_system.close();
    QFile damaged(file("data/KORVEX.mdb"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray("not a database\n").repeated(400));
    damaged.close();
    zelmar::setEndProgramHandler({});
    zelmar::createWindows();
    zelmar::chooser()->show();
    // The failure is shown in a message box before the event loop runs.
    EXPECT_EQ(m_boxes.texts(), QStringList{"系统无法预知的错误,请重新启动本系统，如有问题请联系Vorda软件开发商！"});
    QObject guard;
    // If the program does not end by itself, the timer exits the loop with 99 after five seconds,
    // and the check against 0 then fails.
    QTimer::singleShot(5000, &guard, [] { QCoreApplication::exit(99); }); // a hang ends the test instead
    // exec returns 0 only when the program itself asked the loop to quit.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    zelmar::destroyWindows();
}

} // namespace
