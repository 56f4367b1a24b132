/*
 * Tests ServerSets, which creates account sets as databases on the server and records each one in
 * ztxxb in the system database. Network sets are also listed in keltrasqlbasedata in the postgres
 * database. Other tests cover input checks, the sample set restored from its archive, taking,
 * dropping and forgetting network sets, and turning permission errors into one Chinese reason. The
 * template-table tests need no server. Tests that make a role undo their changes in a scope guard,
 * so the cleanup runs even when an assertion ends the test early.
 */
#include "servertoolsfixture.h"

#include "servertools/serverbackup.h"
#include "servertools/serversets.h"

#include "common/dates.h"
#include "common/password.h"
#include "common/paths.h"
#include "common/schema.h"
#include "scripts/datagen/serversample.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <memory>

namespace {

using servertools::NewSetInput;
using servertools::ServerSets;

class Sets : public ServerToolsTest {
protected:
    void SetUp() override {
        ServerToolsTest::SetUp();
        if (IsSkipped())
            return;
        // Records the socket server in xtljb with the integrated login; tests that log in as
        // another role rewrite this row.
        knowServer(socketServer(), integrated());
        m_usesNetworkTable = true;
    }
    NewSetInput input(const QString& database, bool network = true) const {
        // The set name carries spaces that create trims, the password and its confirmation match,
        // and the set is a network set unless asked otherwise.
        return NewSetInput{socketServer(), database, QStringLiteral("  测试帐套 "), "pw", "pw", network};
    }
    // Ordering by seq makes last() the row recorded after the others.
    QList<QSqlRecord> ztxxb() const { return sql::rows(sysbase(), "SELECT * FROM ztxxb ORDER BY seq"); }
    qlonglong networkRows(const QString& ztbh) const {
        try {
            // The table lives in postgres; before it exists the query throws sql::Error, which
            // counts as zero rows.
            return valueIn("postgres", "SELECT count(*) FROM keltrasqlbasedata WHERE ztbh = ?", {ztbh}).toLongLong();
        } catch (const sql::Error&) {
            return 0; // no table yet
        }
    }
    // The sample archive, made once per run the way the build makes it, copied into this program folder.
    void installSample() {
        // Removed when the run ends.
        static std::unique_ptr<QTemporaryDir> made;
        // made is static, so the archive is built once per run from copies of this test's script
        // and system database, and every later test reuses it.
        if (!made) {
            made = std::make_unique<QTemporaryDir>();
            QDir().mkpath(made->filePath("data"));
            QFile::copy(file("data/KELTRASQLB.ini"), made->filePath("data/KELTRASQLB.ini"));
            QFile::copy(file("data/SysBase.mdb"), made->filePath("data/SysBase.mdb"));
            datagen::buildServerSample(made->path(), socketServer(), userFragment());
            // The build leaves the program folder pointing elsewhere, so it is set back to this
            // test's folder.
            paths::setProgramFolder(m_folder->path());
        }
        // QFile::copy fails when the target already exists, so the test stops if a sample archive
        // is already present.
        ASSERT_TRUE(QFile::copy(made->filePath("data/KELTRASQL_Sample.bak"), file("data/KELTRASQL_Sample.bak")));
    }
};

// Every template table must exist in both the SysBase and the account-set schema with each listed
// column, and the list keeps a fixed order.
TEST(TemplateTables, EveryListedColumnExistsInSysBaseAndInAServerSet) {
    QStringList order;
    for (const servertools::TemplateTable& t : servertools::templateTables()) {
        order << t.table;
        const schema::Table* from = schema::findTable(schema::Database::SysBase, t.table);
        const schema::Table* to = schema::findTable(schema::Database::AccountSet, t.table);
        // Stopping here avoids looking up columns on a null table.
        ASSERT_TRUE(from && to) << s(t.table);
        for (const QString& c : t.columns)
            EXPECT_TRUE(from->column(c) && to->column(c)) << s(t.table + "." + c);
    }
    EXPECT_EQ(order, (QStringList{"ckdsz", "ckdsz01", "ckdsz02", "czyqxxxb", "czyssz", "hpszxxb", "hpszxxb_show",
                                  "users", "票据类型信息表", "系统信息表"}));
}

TEST(TemplateTables, TheShippedSysBaseHoldsOnlyTheSettingsRow) {
    QTemporaryDir dir;
    datagen::buildSysBase(dir.filePath("SysBase.mdb"));
    SqliteFile f = SqliteFile::open(dir.filePath("SysBase.mdb"));
    // Only 系统信息表 may hold a row; xtljb, ztxxb and the other template tables must be empty.
    QStringList empty{"xtljb", "ztxxb"};
    for (const servertools::TemplateTable& t : servertools::templateTables())
        if (t.table != "系统信息表")
            empty << t.table;
    for (const QString& table : empty)
        EXPECT_EQ(sql::scalar(f.db(), "SELECT count(*) FROM " + schema::quoteIdentifier(table)).toInt(), 0) << s(table);
    const auto settingsRows = sql::rows(f.db(), "SELECT xsdcd, sffs, hpcx, gzqx FROM 系统信息表");
    ASSERT_EQ(settingsRows.size(), 1);
    EXPECT_EQ(settingsRows.first().value("xsdcd").toString(), "0.00");
    EXPECT_EQ(settingsRows.first().value("hpcx").toString(), "bm");
}

TEST_F(Sets, CreateMakesTheSchemaCopiesTheTemplatesAndRecordsTheSet) {
    // Rows are placed in the system database before create so their copies can be checked, and the
    // NULL in pz2 shows how NULL is carried over.
    sql::insertRow(sysbase(), "ckdsz", {{"djlx1", "入库单"}, {"pz2", QVariant()}, {"pz3", "x"}});
    sql::insertRow(sysbase(), "ckdsz", {{"djlx1", "出库单"}});
    sql::insertRow(sysbase(), "票据类型信息表", {{"pjlx", "增值税发票"}, {"sfmr", "是"}});
    const QString name = uniqueName("created");
    // The spaces around the name are trimmed, since the database is then opened under the bare
    // name.
    const auto result = ServerSets(sysbase()).create(input(" " + name + " "));
    EXPECT_TRUE(result.networkError.isEmpty()) << s(result.networkError);

    pgadmin::Connection set(socketServer(), userFragment(), name);
    EXPECT_EQ(count(set.db(), "SELECT count(*) FROM 用户权限表 WHERE yhmc = ?", {"超级管理员"}), 176);
    EXPECT_EQ(count(set.db(), "SELECT count(*) FROM 打印初始表"), 30);
    EXPECT_EQ(count(set.db(), "SELECT count(*) FROM 货品信息表"), 0);
    const auto settingsRows = sql::rows(set.db(), "SELECT * FROM 系统信息表");
    ASSERT_EQ(settingsRows.size(), 1);
    EXPECT_EQ(settingsRows.first().value("xsdcd").toString(), "0.00");
    EXPECT_EQ(settingsRows.first().value("gzqx").toString(), "true");
    const auto ckdsz = sql::rows(set.db(), "SELECT djlx1, pz2, pz3, pz4 FROM ckdsz ORDER BY seq");
    ASSERT_EQ(ckdsz.size(), 2);
    EXPECT_EQ(ckdsz.at(0).value("djlx1").toString(), "入库单");
    EXPECT_FALSE(ckdsz.at(0).value("pz2").isNull()); // NULL arrives as empty text
    EXPECT_EQ(ckdsz.at(0).value("pz2").toString(), "");
    EXPECT_EQ(ckdsz.at(0).value("pz3").toString(), "x");
    EXPECT_EQ(ckdsz.at(1).value("djlx1").toString(), "出库单");
    EXPECT_EQ(count(set.db(), "SELECT count(*) FROM 票据类型信息表 WHERE pjlx = ?", {"增值税发票"}), 1);
    set.close();

    // One ztxxb row records the trimmed set name, today's short date, the server, "是" for a
    // network set, and a password hash that verifies against "pw" without being the plain text.
    const auto rows = ztxxb();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("ztbh").toString(), name);
    EXPECT_EQ(rows.first().value("ztmc").toString(), "测试帐套");
    EXPECT_EQ(rows.first().value("jlrq").toString(), dates::shortDate(dates::Clock::today()));
    EXPECT_EQ(rows.first().value("zjmc").toString(), socketServer());
    EXPECT_EQ(rows.first().value("net").toString(), "是");
    EXPECT_NE(rows.first().value("kl").toString(), "pw");
    EXPECT_TRUE(password::verifyPassword(rows.first().value("kl").toString(), "pw"));
    // networkSets reads the set back from the network table, and passwordMatches compares with
    // case.
    const auto listed = ServerSets(sysbase()).networkSets(socketServer());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().ztbh, name);
    EXPECT_EQ(listed.first().ztmc, "测试帐套");
    EXPECT_TRUE(ServerSets::passwordMatches(listed.first(), "pw"));
    EXPECT_FALSE(ServerSets::passwordMatches(listed.first(), "PW"));

    // Not a network set: "否" and nothing in the table of network sets.
    const QString local = uniqueName("local");
    ServerSets(sysbase()).create(input(local, false));
    EXPECT_EQ(ztxxb().last().value("net").toString(), "否");
    EXPECT_EQ(networkRows(local), 0);
    EXPECT_TRUE(exists(local));
}

// What the README promises: a role with LOGIN and CREATEDB, allowed to create the table of network sets, does it all.
TEST_F(Sets, APlainRoleWithCreatedbCreatesBacksUpRestoresAndDeletes) {
    const QString role = testsupport::uniqueDatabaseName("plova_role");
    // The role owns the databases it creates (datdba), and CREATE on public lets it make the
    // network table in postgres.
    sql::exec(admin().db(), QStringLiteral("CREATE ROLE \"%1\" LOGIN CREATEDB").arg(role));
    sql::exec(admin().db(), QStringLiteral("GRANT CREATE ON SCHEMA public TO \"%1\"").arg(role));
    // Databases are dropped before the table, the grant and the role, because the server refuses
    // to drop a role that still owns objects or holds privileges.
    const auto dropRole = qScopeGuard([&] {
        for (const QString& name : m_created)
            dropForced(name);
        sql::exec(admin().db(), "DROP TABLE IF EXISTS keltrasqlbasedata");
        sql::exec(admin().db(), QStringLiteral("REVOKE CREATE ON SCHEMA public FROM \"%1\"").arg(role));
        sql::exec(admin().db(), QStringLiteral("DROP ROLE \"%1\"").arg(role));
    });
    const QString login = servertools::ServerLogins::userFragment(role);
    // Rewrites the socket server's xtljb row so ServerSets logs in as the role.
    sql::updateWhere(sysbase(), "xtljb", {{"1", ""}, {"2", login}}, {{"zjmc", socketServer()}});

    const QString name = uniqueName("plain");
    EXPECT_TRUE(ServerSets(sysbase()).create(input(name)).networkError.isEmpty());
    EXPECT_EQ(valueIn("postgres", "SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = ?", {name}), role);

    QTemporaryDir cards;
    const servertools::CurrentSet set{"1", "", socketServer(), name, login};
    // The backup is written first, and xsdcd is then changed so the restore shows: afterwards it
    // reads "0.00" again.
    ASSERT_EQ(servertools::ServerBackup::backup(set, cards.path()), servertools::ServerBackup::BackupResult::Written);
    valueIn(name, "UPDATE 系统信息表 SET xsdcd = '0.000' RETURNING 1");
    servertools::ServerBackup::restore(set, cards.path(), servertools::ServerBackup::todaysCard(name));
    EXPECT_EQ(valueIn(name, "SELECT xsdcd FROM 系统信息表").toString(), "0.00");

    const auto listed = ServerSets(sysbase()).networkSets(socketServer());
    ASSERT_EQ(listed.size(), 1);
    // dropSet works from the listed network row, which create wrote under the role.
    ServerSets(sysbase()).dropSet(socketServer(), listed.first());
    EXPECT_FALSE(exists(name));
}

// A login that may not create in the maintenance database's public schema (nor, later, create databases): the set is
// made, and each refusal reads as the server's own reason in one Chinese line.
TEST_F(Sets, ALoginWithoutTheRightsIsToldTheServersReason) {
    const QString role = testsupport::uniqueDatabaseName("plova_norights");
    sql::exec(admin().db(), QStringLiteral("CREATE ROLE \"%1\" LOGIN CREATEDB").arg(role));
    // The role may create databases but not objects in public, so the network table cannot be
    // made.
    sql::exec(admin().db(), QStringLiteral("REVOKE CREATE ON SCHEMA public FROM \"%1\"").arg(role));
    const auto dropRole = qScopeGuard([&] {
        for (const QString& name : m_created)
            dropForced(name);
        sql::exec(admin().db(), "DROP TABLE IF EXISTS keltrasqlbasedata");
        sql::exec(admin().db(), QStringLiteral("DROP ROLE \"%1\"").arg(role));
    });
    // If the server grants CREATE on public to every login, the checks below would prove nothing,
    // so the test stops.
    ASSERT_FALSE(valueIn("postgres", "SELECT has_schema_privilege(?, 'public', 'CREATE')", {role}).toBool())
        << "this server lets every login create in public";
    sql::updateWhere(sysbase(), "xtljb", {{"1", ""}, {"2", servertools::ServerLogins::userFragment(role)}},
                     {{"zjmc", socketServer()}});
    const QString readme = QStringLiteral("），所需权限见README的“Server account sets”。");

    const QString name = uniqueName("norights");
    // The database is still made, and only its network listing fails; that failure comes back in
    // networkError rather than as an exception.
    EXPECT_EQ(ServerSets(sysbase()).create(input(name)).networkError,
              "此登录无权在数据库【postgres】中创建或读写（permission denied for schema public" + readme);
    EXPECT_TRUE(exists(name));
    // why starts as "x" to show that a missing table leaves it untouched.
    QString why = "x";
    EXPECT_TRUE(ServerSets(sysbase()).networkSets(socketServer(), &why).isEmpty());
    EXPECT_EQ(why, "x") << "no table yet is no error";

    // The table made by an administrator, without rights for this login.
    sql::exec(admin().db(), servertools::networkTableDdl());
    // Once an administrator has made the table, the role's read is refused, and the reason is
    // written into why.
    EXPECT_TRUE(ServerSets(sysbase()).networkSets(socketServer(), &why).isEmpty());
    EXPECT_EQ(why,
              "此登录无权在数据库【postgres】中创建或读写（permission denied for table keltrasqlbasedata" + readme);

    // Without CREATEDB, create throws Failure, which serverReason renders as the server-wide form
    // of the reason.
    sql::exec(admin().db(), QStringLiteral("ALTER ROLE \"%1\" NOCREATEDB").arg(role));
    try {
        ServerSets(sysbase()).create(input(uniqueName("nocreatedb")));
        ADD_FAILURE() << "created without CREATEDB";
    } catch (const Failure& e) {
        EXPECT_EQ(servertools::serverReason(e),
                  "此登录无权在服务器上创建或读写（permission denied to create database" + readme);
    }
    // Any other failure keeps its own line.
    EXPECT_EQ(servertools::serverReason(Failure("备份文件不存在：x")), "备份文件不存在：x");
}

TEST_F(Sets, RefusalsComeFirstAndWriteNothing) {
    // Each case holds the input, the message expected and the field that takes focus, which is
    // empty when there is none.
    struct Case {
        NewSetInput in;
        const char* text;
        const char* field;
    };
    const QString name = uniqueName("refused");
    // A database name of one space counts as empty. A leading digit or any character outside
    // letters, digits and underscore is refused. An empty password or an empty confirmation both
    // point at Edit6.
    const Case cases[] = {
        {{"", name, "帐套", "1", "1", true}, "服务器名称不能为空,请点击“上一步”获取可加用的服务器名称！", ""},
        {{socketServer(), " ", "帐套", "1", "1", true}, "数据库名称不能为空！", "Edit5"},
        {{socketServer(), "9lives", "帐套", "1", "1", true},
         "数据库名称只能由英文字母、数字和下划线组成，且不能以数字开头！",
         "Edit5"},
        {{socketServer(), "a;drop", "帐套", "1", "1", true},
         "数据库名称只能由英文字母、数字和下划线组成，且不能以数字开头！",
         "Edit5"},
        {{socketServer(), name, "", "1", "1", true}, "帐套名称不能为空！", "Edit2"},
        {{socketServer(), name, "帐套", "1", "", true}, "帐套口令校验错误！", "Edit6"},
        {{socketServer(), name, "帐套", "", "1", true}, "帐套口令校验错误！", "Edit6"},
    };
    for (const Case& c : cases) {
        // check gives the refusal without touching the server, and create with the same input
        // throws Failure.
        const auto refusal = ServerSets::check(c.in);
        ASSERT_TRUE(refusal.has_value()) << c.text;
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->field, QString::fromUtf8(c.field));
        EXPECT_THROW(ServerSets(sysbase()).create(c.in), Failure) << c.text;
    }
    // The valid input passes check, yet since only check ran, no database or ztxxb row exists.
    EXPECT_FALSE(ServerSets::check(input(name)).has_value());
    EXPECT_FALSE(exists(name));
    EXPECT_TRUE(ztxxb().isEmpty());
}

TEST_F(Sets, AnExistingNameOrABrokenScriptLeavesNoTrace) {
    const QString taken = uniqueName("taken");
    {
        // The connection lives in its own block, so it is closed before create runs.
        pgadmin::Connection admin(socketServer(), userFragment(), "postgres");
        pgadmin::createDatabase(admin.db(), taken);
    }
    // create throws on a name already taken, and neither drops that database nor adds tables to
    // it.
    EXPECT_THROW(ServerSets(sysbase()).create(input(taken)), sql::Error);
    EXPECT_TRUE(exists(taken)); // someone else's database is left alone
    EXPECT_EQ(valueIn(taken, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'").toInt(), 0);

    // A statement with a syntax error is appended to the creation script, and the half-made
    // database must then be removed.
    writeScript(script() + "\nCREATE TABLE broken (;\n");
    const QString broken = uniqueName("broken");
    try {
        ServerSets(sysbase()).create(input(broken));
        ADD_FAILURE() << "a broken script must fail";
    } catch (const sql::Error& e) {
        // The clerk reads the server's message; the script itself goes to the log only.
        EXPECT_TRUE(e.detail().contains("broken")) << s(e.detail());
        EXPECT_FALSE(e.text().contains("CREATE TABLE")) << s(e.text());
        EXPECT_FALSE(e.text().isEmpty());
    }
    EXPECT_FALSE(exists(broken));

    // Without the script nothing is created at all.
    QFile::remove(file("data/KELTRASQLB.ini"));
    const QString refused = uniqueName("noscript");
    EXPECT_THROW(ServerSets(sysbase()).create(input(refused)), Failure);
    EXPECT_FALSE(exists(refused));

    EXPECT_TRUE(ztxxb().isEmpty());
    // None of the failed attempts may appear in ztxxb or in the network table.
    EXPECT_EQ(networkRows(taken) + networkRows(broken) + networkRows(refused), 0);
}

TEST_F(Sets, TheSampleIsRestoredOnceAndNeverOverwritten) {
    installSample();
    // Tracking the sample lets the fixture remove it after the test.
    track(ServerSets::sampleDatabase());
    // createSample restores the archive and records the set in ztxxb and in the network table.
    ServerSets(sysbase()).createSample(socketServer(), "", true);
    const QString sample = ServerSets::sampleDatabase();
    EXPECT_GE(valueIn(sample, "SELECT count(*) FROM 货品信息表").toInt(), 15);
    EXPECT_EQ(valueIn(sample, "SELECT count(*) FROM 系统信息表").toInt(), 1);
    EXPECT_EQ(valueIn(sample, "SELECT count(*) FROM 用户信息表 WHERE yhmc = ?", {"超级管理员"}).toInt(), 1);
    const auto rows = ztxxb();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("ztbh").toString(), "KELTRASQL_Sample");
    EXPECT_EQ(rows.first().value("ztmc").toString(), "Keltra例子帐套");
    EXPECT_EQ(networkRows(sample), 1);

    {
        pgadmin::Connection c(socketServer(), userFragment(), sample);
        // Emptying a table marks the sample, so that a second restore over it would show.
        sql::exec(c.db(), "DELETE FROM 仓库信息表");
    }
    // A second createSample throws because the database exists, restores nothing over it, and
    // records no second row.
    EXPECT_THROW(ServerSets(sysbase()).createSample(socketServer(), "", true), sql::Error);
    EXPECT_EQ(valueIn(sample, "SELECT count(*) FROM 仓库信息表").toInt(), 0); // not restored over
    EXPECT_EQ(ztxxb().size(), 1);
    EXPECT_EQ(networkRows(sample), 1);
}

TEST_F(Sets, NetworkSetsAreTakenOnceAndDeletedWithTheirPassword) {
    const QString first = uniqueName("first");
    ServerSets sets(sysbase());
    sets.create(input(first));
    // Emptying ztxxb leaves the set listed only in the network table.
    sql::exec(sysbase(), "DELETE FROM ztxxb"); // as on another computer's PLOVA
    // A row for a database that is gone already.
    sql::insertRow(admin().db(), "KELTRASQLBASEDATA", {{"ztbh", "ghost"}, {"ztmc", "幽灵"}, {"kl", ""}});

    auto listed = sets.networkSets(socketServer());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.at(0).ztbh, first);
    // alreadyTaken checks ztxxb; take records the set there with "是" and the password hash copied
    // from the network row.
    EXPECT_FALSE(sets.alreadyTaken(listed.at(0)));
    sets.take(listed.at(0), socketServer());
    EXPECT_TRUE(sets.alreadyTaken(listed.at(0)));
    const auto taken = ztxxb();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.first().value("net").toString(), "是");
    EXPECT_TRUE(password::verifyPassword(taken.first().value("kl").toString(), "pw"));

    // An empty password is matched by an empty entry only.
    EXPECT_TRUE(ServerSets::passwordMatches(listed.at(1), ""));
    EXPECT_FALSE(ServerSets::passwordMatches(listed.at(1), " "));

    // A set in use is refused by the server and stays.
    {
        // While a connection to the set is open, the server refuses the drop, and both listed rows
        // stay.
        pgadmin::Connection user(socketServer(), userFragment(), first);
        EXPECT_THROW(sets.dropSet(socketServer(), listed.at(0)), sql::Error);
    }
    EXPECT_TRUE(exists(first));
    EXPECT_EQ(sets.networkSets(socketServer()).size(), 2);

    // Once the connection is closed, dropSet removes the database and its network row but leaves
    // PLOVA's ztxxb row.
    sets.dropSet(socketServer(), listed.at(0));
    EXPECT_FALSE(exists(first));
    listed = sets.networkSets(socketServer());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(ztxxb().size(), 1); // PLOVA's own record stays

    // The ghost cannot be dropped; only its row can go.
    EXPECT_THROW(sets.dropSet(socketServer(), listed.at(0)), sql::Error);
    // forget removes only the network row, which is all that is left of the ghost.
    sets.forget(socketServer(), listed.at(0));
    EXPECT_TRUE(sets.networkSets(socketServer()).isEmpty());
}

} // namespace
