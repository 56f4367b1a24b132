/*
 * Tests the shell's services: the rights gate on 用户权限表, the password check, the login stamps on
 * the 系统信息表 rows, deleting account sets, opening sets through the data module, the menu command
 * check, the account-set list's handling of the system database, and starting the print manager.
 * Plain tests build throwaway SQLite files in temporary folders through TempDatabase and
 * TempAccountSet and call the service functions directly. Fixture tests run in a prepared program
 * folder holding a system database and a built-in set. They read every beep and message box
 * through m_boxes and script answers where a question is asked.
 */
#include "tests/support/korvexfixture.h"

#include "shell/accountsets.h"
#include "shell/rightsgate.h"

#include "common/password.h"
#include "common/paths.h"
#include "common/sql.h"
#include "platform/launcher.h"
#include "platform/registry.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace {

using testsupport::TempAccountSet;

// Short converter so QString values can be streamed into gtest failure messages.
std::string s(const QString& text) {
    return text.toStdString();
}

// The table name is quoted as an identifier, but the where text is appended as written, with its ?
// placeholders bound from values. For example, count(db, "帐套信息表", "ztbh=?", {"10"}) counts one set
// number.
qlonglong count(const QSqlDatabase& db, const QString& table, const QString& where = QString(),
                const QVariantList& values = {}) {
    QString statement = QStringLiteral("SELECT COUNT(*) FROM ") + schema::quoteIdentifier(table);
    if (!where.isEmpty())
        statement += QStringLiteral(" WHERE ") + where;
    return sql::scalar(db, statement, values).toLongLong();
}

// An empty database of `which` in a file of its own.
struct TempDatabase {
    // Creates the file inside the temporary folder and gives it the full schema of the chosen
    // database kind, with no rows.
    explicit TempDatabase(schema::Database which, const QString& name = QStringLiteral("db.mdb")) {
        file = SqliteFile::create(dir.filePath(name));
        datagen::createSchema(file.db(), which);
    }
    QSqlDatabase db() const { return file.db(); }
    // dir is declared before file, so the folder exists when file is created, and file is
    // destroyed before the folder is removed.
    QTemporaryDir dir;
    SqliteFile file;
};

// ---- Rights gate ----

struct GrantCase {
    // The stored fields describe the one row inserted for the case, the asked fields are passed to
    // granted, and granted is the expected answer.
    const char* storedUser;
    const char* storedKey;
    std::optional<QString> storedPd; // nullopt: pd left NULL
    const char* askedUser;
    const char* askedKey;
    bool granted;
};

TEST(ShellServicesRights, GrantedOnlyForTheOperatorsTrueRow) {
    // The key matches without regard to case on either side ("N27" against "n27"), and pd must be
    // "true" in any case but untrimmed. The user must match exactly, so a trailing space, an empty
    // name or another user's row gives false.
    const QList<GrantCase> cases{
        {"甲", "n27", "true", "甲", "n27", true},
        {"甲", "n27", "true", "甲", "N27", true},
        {"甲", "N27", "true", "甲", "n27", true},
        // pd compares without regard to case, but not trimmed
        {"甲", "n27", "TRUE", "甲", "n27", true},
        {"甲", "n27", "True", "甲", "n27", true},
        {"甲", "n27", "TRUE ", "甲", "n27", false},
        {"甲", "n27", " true", "甲", "n27", false},
        {"甲", "n27", "false", "甲", "n27", false},
        {"甲", "n27", "", "甲", "n27", false},
        {"甲", "n27", std::nullopt, "甲", "n27", false},
        {"甲", "n27", "1", "甲", "n27", false},
        // only that user's row, only that key
        {"乙", "n27", "true", "甲", "n27", false},
        {"甲", "n27", "true", "甲", "n28", false},
        {"甲", "n27", "true", "甲", "n2", false},
        {"甲", "n27", "true", "甲", "n27 ", false},
        {"甲", "n27", "true", "甲 ", "n27", false},
        {"甲", "n27", "true", "", "n27", false},
        // quotes and wildcards are plain text
        {"o'brien", "n27", "true", "o'brien", "n27", true},
        {"o'brien", "n27", "true", "o", "n27", false},
        {"甲", "n27", "true", "x' or '1'='1", "n27", false},
        {"甲", "n27", "true", "甲", "x' or '1'='1", false},
        {"甲", "n27", "true", "%", "n27", false},
        {"甲", "n27", "true", "甲", "n%", false},
    };
    TempAccountSet set;
    for (const GrantCase& c : cases) {
        // Each case starts from an empty 用户权限表 so that rows left by earlier cases cannot answer
        // it.
        sql::exec(set.db(), QStringLiteral("DELETE FROM 用户权限表"));
        QVariantMap row{{"yhmc", QString::fromUtf8(c.storedUser)}, {"yhqx", QString::fromUtf8(c.storedKey)}};
        // Without pd the column stays NULL, which the gate must treat as refused.
        if (c.storedPd)
            row.insert("pd", *c.storedPd);
        sql::insertRow(set.db(), QStringLiteral("用户权限表"), row);
        // another user holding every key must never leak into the answer
        sql::insertRow(set.db(), QStringLiteral("用户权限表"), {{"yhmc", "旁人"}, {"yhqx", "n27"}, {"pd", "true"}});
        sql::insertRow(set.db(), QStringLiteral("用户权限表"), {{"yhmc", "旁人"}, {"yhqx", "n28"}, {"pd", "true"}});
        EXPECT_EQ(rights::granted(set.db(), QString::fromUtf8(c.askedUser), QString::fromUtf8(c.askedKey)), c.granted)
            << "stored " << c.storedUser << "/" << c.storedKey << "/" << s(c.storedPd.value_or("<null>")) << ", asked "
            << c.askedUser << "/" << c.askedKey;
    }
}

// A file with no schema and a default-constructed, invalid connection both make granted throw
// sql::Error instead of answering false.
TEST(ShellServicesRights, GrantedThrowsWhenTheSetCannotBeAsked) {
    QTemporaryDir dir;
    SqliteFile bare = SqliteFile::create(dir.filePath("bare.mdb"));
    EXPECT_THROW(rights::granted(bare.db(), "甲", "n27"), sql::Error);
    EXPECT_THROW(rights::granted(QSqlDatabase(), "甲", "n27"), sql::Error);
}

TEST(ShellServicesRights, SeededUserHas176RefusedKeysInOrder) {
    TempAccountSet set(true);
    const qlonglong before = count(set.db(), "用户权限表");
    // seedNewUser adds one refused row per key from n5 to n180, which is 180 − 5 + 1 = 176 rows,
    // in key order.
    rights::seedNewUser(set.db(), "新用户");

    const auto rows = sql::rows(
        set.db(), QStringLiteral("SELECT yhmc, yhqx, pd FROM 用户权限表 WHERE yhmc=? ORDER BY seq"), {"新用户"});
    ASSERT_EQ(count(set.db(), "用户权限表"), before + 176);
    ASSERT_EQ(rows.size(), 176);
    for (int i = 0; i < 176; ++i) {
        // Ordered by seq, row i holds key n(i+5): i = 0 gives n5 and i = 175 gives n180.
        const QString key = QStringLiteral("n%1").arg(i + 5);
        EXPECT_EQ(rows[i].value("yhmc").toString(), "新用户") << i;
        EXPECT_EQ(rows[i].value("yhqx").toString(), key) << i;
        EXPECT_EQ(rows[i].value("pd").toString(), "false") << s(key);
    }
    EXPECT_EQ(rows.first().value("yhqx").toString(), "n5");
    EXPECT_EQ(rows.last().value("yhqx").toString(), "n180");

    // The new user is refused every key, including upper-case spellings, while the super
    // administrator seeded in this set is granted the same keys.
    for (const char* key : {"N5", "n27", "N180"}) {
        EXPECT_FALSE(rights::granted(set.db(), "新用户", key)) << key;
        EXPECT_TRUE(rights::granted(set.db(), datagen::superAdministrator(), key)) << key;
    }
}

// ---- Password check and the settings rows ----

TEST(ShellServicesLogin, PasswordCheckTakesTheCanonicalNumberOfTheNamedUser) {
    TempAccountSet set;
    // 空口令 is stored with a null hash. 文字 has the hash of a word, which no typed number can
    // produce.
    const QList<QPair<QString, QString>> users{
        {"甲", password::hashPassword("88")},      {"空口令", QString()},
        {"o'brien", password::hashPassword("12")}, {"文字", password::hashPassword("abc")},
        {"负数", password::hashPassword("-5")},
    };
    for (const auto& [name, hash] : users)
        sql::insertRow(set.db(), "用户信息表", {{"yhmc", name}, {"yhkl", hash}});

    struct Case {
        const char* user;
        const char* typed;
        bool accepted;
    };
    // The typed text is read as an integer and its canonical form is hashed. "0088" and "+88" both
    // become "88", and "-05" becomes "-5". Empty text matches only the null hash; "0", a space and
    // non-numbers fail, as do unknown users.
    const QList<Case> cases{
        {"甲", "88", true},
        {"甲", "0088", true},
        {"甲", "+88", true},
        {"甲", "8", false},
        {"甲", "880", false},
        {"甲", "-88", false},
        {"甲", "", false},
        {"甲", "88a", false},
        {"空口令", "", true},
        {"空口令", "0", false},
        {"空口令", " ", false},
        {"o'brien", "12", true},
        {"o'brien", "012", true},
        {"o'brien", "13", false},
        {"负数", "-5", true},
        {"负数", "-05", true},
        {"负数", "5", false},
        // the typed text must be a number even where the stored hash is of a word
        {"文字", "abc", false},
        {"不存在", "", false},
        {"不存在", "88", false},
        {"x' or '1'='1", "", false},
        {"x' or '1'='1", "88", false},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(login::checkPassword(set.db(), QString::fromUtf8(c.user), QString::fromUtf8(c.typed)), c.accepted)
            << c.user << " typed \"" << c.typed << "\"";
}

// A set (account-set schema) and a system database, each with one seeded settings row.
struct LoginDatabases {
    // Seeds one settings row in the account set and one in the system database, the two tables
    // that recordLogin writes together.
    LoginDatabases() : system(schema::Database::System, "KORVEX.mdb") {
        datagen::seedSettingsRow(set.db());
        datagen::seedSettingsRow(system.db());
    }
    TempAccountSet set;
    TempDatabase system;
};

// This is the row recordLogin and readSettings treat as first. An empty table yields an empty
// record, whose values read as empty strings.
QSqlRecord firstSettingsRow(const QSqlDatabase& db) {
    const auto rows = sql::rows(db, QStringLiteral("SELECT * FROM 系统信息表 ORDER BY seq LIMIT 1"));
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

TEST(ShellServicesLogin, RecordLoginOnAnEmptyTableMakesARowWithUserAndPathOnly) {
    LoginDatabases dbs;
    sql::exec(dbs.set.db(), "DELETE FROM 系统信息表");
    sql::exec(dbs.system.db(), "DELETE FROM 系统信息表");

    // The path carries backslashes and a quote, and must be stored verbatim in both databases.
    login::recordLogin(dbs.set.db(), dbs.system.db(), "张三", "D:\\帐套\\a'b.mdb");

    for (const QSqlDatabase& db : {dbs.set.db(), dbs.system.db()}) {
        ASSERT_EQ(count(db, "系统信息表"), 1) << s(db.databaseName());
        const QSqlRecord r = firstSettingsRow(db);
        EXPECT_EQ(r.value("yhmc").toString(), "张三");
        EXPECT_EQ(r.value("sjlj").toString(), "D:\\帐套\\a'b.mdb");
        // Apart from yhmc, sjlj and the seq key, every column of the new row must stay NULL.
        for (int i = 0; i < r.count(); ++i) {
            const QString name = r.fieldName(i);
            if (name != "yhmc" && name != "sjlj" && name != "seq") {
                EXPECT_TRUE(r.isNull(i)) << "column " << s(name) << " written: " << s(r.value(i).toString());
            }
        }
    }
}

TEST(ShellServicesLogin, RecordLoginUpdatesTheFirstRowAndKeepsTheRest) {
    LoginDatabases dbs;
    // a second row must stay as it is
    for (const QSqlDatabase& db : {dbs.set.db(), dbs.system.db()})
        sql::insertRow(db, "系统信息表", {{"xsdcd", "0.0"}, {"yhmc", "第二行"}, {"sjlj", "第二路径"}});

    login::recordLogin(dbs.set.db(), dbs.system.db(), "超级管理员", paths::builtinMarker());

    for (const QSqlDatabase& db : {dbs.set.db(), dbs.system.db()}) {
        ASSERT_EQ(count(db, "系统信息表"), 2);
        const auto rows = sql::rows(db, "SELECT xsdcd, sffs, hpcx, gzqx, yhmc, sjlj FROM 系统信息表 ORDER BY seq");
        EXPECT_EQ(rows[0].value("yhmc").toString(), "超级管理员");
        EXPECT_EQ(rows[0].value("sjlj").toString(), paths::builtinMarker());
        // The first row keeps its seeded settings; only yhmc and sjlj are overwritten.
        EXPECT_EQ(rows[0].value("xsdcd").toString(), "0.00");
        EXPECT_EQ(rows[0].value("sffs").toString(), "0");
        EXPECT_EQ(rows[0].value("hpcx").toString(), "bm");
        EXPECT_EQ(rows[0].value("gzqx").toString(), "true");
        EXPECT_EQ(rows[1].value("yhmc").toString(), "第二行");
        EXPECT_EQ(rows[1].value("sjlj").toString(), "第二路径");
        EXPECT_EQ(rows[1].value("xsdcd").toString(), "0.0");
    }
}

TEST(ShellServicesLogin, RecordLoginLeavesEmptyValuesUnwritten) {
    struct Case {
        const char* user;
        const char* path;
        const char* yhmc; // in the first row afterwards
        const char* sjlj;
    };
    // An empty argument leaves its column as it was. For example, user "" with path "新路径" keeps
    // yhmc 旧用户 and writes sjlj 新路径.
    const QList<Case> cases{
        {"", "新路径", "旧用户", "新路径"},
        {"新用户", "", "新用户", "旧路径"},
        {"", "", "旧用户", "旧路径"},
    };
    for (const Case& c : cases) {
        LoginDatabases dbs;
        for (const QSqlDatabase& db : {dbs.set.db(), dbs.system.db()})
            sql::updateWhere(db, "系统信息表", {{"yhmc", "旧用户"}, {"sjlj", "旧路径"}}, {});
        login::recordLogin(dbs.set.db(), dbs.system.db(), QString::fromUtf8(c.user), QString::fromUtf8(c.path));
        for (const QSqlDatabase& db : {dbs.set.db(), dbs.system.db()}) {
            EXPECT_EQ(count(db, "系统信息表"), 1);
            const QSqlRecord r = firstSettingsRow(db);
            EXPECT_EQ(r.value("yhmc").toString(), QString::fromUtf8(c.yhmc)) << "user \"" << c.user << "\"";
            EXPECT_EQ(r.value("sjlj").toString(), QString::fromUtf8(c.sjlj)) << "path \"" << c.path << "\"";
            EXPECT_EQ(r.value("xsdcd").toString(), "0.00");
        }
    }

    // nothing to write: an empty table gets no row
    LoginDatabases empty;
    sql::exec(empty.set.db(), "DELETE FROM 系统信息表");
    sql::exec(empty.system.db(), "DELETE FROM 系统信息表");
    // With both values empty there is nothing to write, so even an empty table gets no row.
    login::recordLogin(empty.set.db(), empty.system.db(), "", "");
    EXPECT_EQ(count(empty.set.db(), "系统信息表"), 0);
    EXPECT_EQ(count(empty.system.db(), "系统信息表"), 0);
}

TEST(ShellServicesLogin, ReadSettingsGivesTheFirstRow) {
    LoginDatabases dbs;
    sql::insertRow(dbs.set.db(), "系统信息表", {{"xsdcd", "0.0000"}, {"sffs", "1"}});
    // The added row with "0.0000" and "1" follows the seeded row, so the result still comes from
    // the seeded "0.00" and "0".
    const login::SetSettings got = login::readSettings(dbs.set.db());
    EXPECT_EQ(got.xsdcd, "0.00");
    EXPECT_EQ(got.sffs, "0");
    EXPECT_EQ(got.shf, "false");
    EXPECT_EQ(got.fkc, "false");

    sql::exec(dbs.set.db(), "DELETE FROM 系统信息表");
    // An empty table gives empty strings, not an error, while an invalid connection throws.
    EXPECT_TRUE(login::readSettings(dbs.set.db()).xsdcd.isEmpty());
    EXPECT_THROW(login::readSettings(QSqlDatabase()), sql::Error);
}

TEST(ShellServicesLogin, StampOperatorWritesTheOneRowAndNeverThrows) {
    TempAccountSet set(true);
    // The name with a quote is stored verbatim, and the other seeded columns are kept.
    login::stampOperator(set.db(), "o'brien");
    ASSERT_EQ(count(set.db(), "系统信息表"), 1);
    EXPECT_EQ(firstSettingsRow(set.db()).value("yhmc").toString(), "o'brien");
    EXPECT_EQ(firstSettingsRow(set.db()).value("xsdcd").toString(), "0.00");

    login::stampOperator(set.db(), "超级管理员");
    // A second stamp overwrites yhmc in the same row instead of adding one.
    ASSERT_EQ(count(set.db(), "系统信息表"), 1);
    EXPECT_EQ(firstSettingsRow(set.db()).value("yhmc").toString(), "超级管理员");

    QTemporaryDir dir;
    SqliteFile bare = SqliteFile::create(dir.filePath("bare.mdb"));
    // Stamping a schema-less file, a closed connection and an invalid connection must each pass
    // without throwing.
    EXPECT_NO_THROW(login::stampOperator(bare.db(), "甲"));
    TempAccountSet closed(true);
    QSqlDatabase closedDb = closed.db();
    closedDb.close();
    EXPECT_NO_THROW(login::stampOperator(closedDb, "甲"));
    EXPECT_NO_THROW(login::stampOperator(QSqlDatabase(), "甲"));
}

// ---- Deleting an account set from the list ----

TEST(ShellServicesAccountSets, DeleteTakesTheTrimmedPasswordAndRemovesOnlyOwnedFiles) {
    struct Case {
        // kl is hashed on insert, and typed is compared after trimming but with case kept. Any
        // non-empty net, such as "net" or "是", removes the row but keeps the file. An empty net
        // removes both.
        const char* kl; // plain; stored hashed
        const char* typed;
        const char* net;
        accountsets::Deleted result;
    };
    using D = accountsets::Deleted;
    const QList<Case> cases{
        {"secret", "secret", "", D::RowAndFile},
        {"secret", " secret ", "", D::RowAndFile},
        {"secret", "Secret", "", D::WrongPassword},
        {"secret", "", "", D::WrongPassword},
        {"secret", "secret ", "net", D::RowOnly},
        {"secret", "secre", "net", D::WrongPassword},
        {"", "", "", D::RowAndFile},
        {"", "  ", "", D::RowAndFile},
        {"", "x", "", D::WrongPassword},
        {"", "", "net", D::RowOnly},
        {"", "", "是", D::RowOnly},
    };
    TempDatabase system(schema::Database::System, "KORVEX.mdb");
    QTemporaryDir files;
    // a neighbour row that no case may touch
    sql::insertRow(system.db(), "帐套信息表", {{"ztbh", "99"}, {"ztmc", "邻居"}, {"bclj", files.filePath("邻居.mdb")}});

    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Set numbers run from 10 to 20, so they never meet the neighbour's 99. Each file name
        // contains a space.
        const QString ztbh = QStringLiteral("%1").arg(i + 10);
        const QString file = files.filePath(QStringLiteral("帐套 %1.mdb").arg(i));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("set");
        }
        sql::insertRow(system.db(), "帐套信息表",
                       {{"ztbh", ztbh},
                        {"ztmc", QStringLiteral("帐套%1").arg(i)},
                        {"bclj", file},
                        {"kl", password::hashPassword(QString::fromUtf8(c.kl))},
                        {"net", QString::fromUtf8(c.net)}});
        std::optional<accountsets::SetRow> row;
        // The row is taken from accountsets::list, so deleteSet gets the same SetRow a list window
        // would pass it.
        for (const accountsets::SetRow& r : accountsets::list(system.db()))
            if (r.ztbh == ztbh)
                row = r;
        ASSERT_TRUE(row) << i;
        const qlonglong rowsBefore = count(system.db(), "帐套信息表");

        const D got = accountsets::deleteSet(system.db(), *row, QString::fromUtf8(c.typed));

        const std::string what =
            "case " + std::to_string(i) + ": kl \"" + c.kl + "\" typed \"" + c.typed + "\" net \"" + c.net + "\"";
        EXPECT_EQ(got, c.result) << what;
        // WrongPassword keeps both row and file, RowOnly keeps only the file, and RowAndFile keeps
        // neither.
        const bool rowGone = c.result != D::WrongPassword;
        const bool fileGone = c.result == D::RowAndFile;
        EXPECT_EQ(count(system.db(), "帐套信息表", "ztbh=?", {ztbh}), rowGone ? 0 : 1) << what;
        EXPECT_EQ(count(system.db(), "帐套信息表"), rowsBefore - (rowGone ? 1 : 0)) << what;
        EXPECT_EQ(QFileInfo::exists(file), !fileGone) << what;
        // Removes the case's row when it survived, so the next case counts from the same starting
        // table.
        sql::exec(system.db(), "DELETE FROM 帐套信息表 WHERE ztbh=?", {ztbh});
    }
    EXPECT_EQ(count(system.db(), "帐套信息表", "ztbh='99'"), 1);
}

class ShellServicesShell : public KorvexFixture {};

TEST_F(ShellServicesShell, DeletingTheBuiltinRowLeavesTheBuiltinSetFile) {
    // The fixture's system database lists only the built-in set, whose bclj is the marker rather
    // than a file path.
    SqliteFile system = SqliteFile::open(paths::systemDatabase());
    const auto rows = accountsets::list(system.db());
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows.first().bclj, paths::builtinMarker());
    ASSERT_TRUE(QFileInfo::exists(paths::builtinSetPath()));
    const QFileInfo before(paths::builtinSetPath());

    EXPECT_EQ(accountsets::deleteSet(system.db(), rows.first(), "x"), accountsets::Deleted::WrongPassword);
    EXPECT_EQ(accountsets::list(system.db()).size(), 1);

    // The empty password is accepted, so the row goes, but the built-in set file must keep both
    // its presence and its size.
    EXPECT_NE(accountsets::deleteSet(system.db(), rows.first(), ""), accountsets::Deleted::WrongPassword);
    EXPECT_TRUE(accountsets::list(system.db()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(paths::builtinSetPath()));
    EXPECT_EQ(QFileInfo(paths::builtinSetPath()).size(), before.size());
}

// ---- The data module ----

TEST_F(ShellServicesShell, OpeningTheBuiltinMarkerFillsTheMasterListsFromTheBuiltinSet) {
    // The marker resolves to the built-in set file inside the fixture folder.
    data()->openSet(paths::builtinMarker());
    ASSERT_TRUE(data()->isConnected());
    EXPECT_EQ(data()->filePath(), m_folder.path() + "/resrore/vorda_soft 2000.mdb");

    SqliteFile builtin = SqliteFile::open(m_folder.path() + "/resrore/vorda_soft 2000.mdb");
    ASSERT_GT(count(builtin.db(), "货品信息表"), 0);
    // Every master list dataset must hold all rows of its table, and the goods list keeps seq
    // order.
    for (const QString& name : Tform_data::masterLists()) {
        sql::ListModel* model = data()->dataset(name);
        ASSERT_NE(model, nullptr) << s(name);
        EXPECT_EQ(model->rowCount(), count(builtin.db(), data()->tableOf(name))) << s(name);
    }
    const QString firstGoods = sql::scalar(builtin.db(), "SELECT bm FROM 货品信息表 ORDER BY seq LIMIT 1").toString();
    EXPECT_EQ(data()->dataset("ADOhp")->record(0).value("bm").toString(), firstGoods);
    EXPECT_TRUE(m_boxes.events().isEmpty());
}

TEST_F(ShellServicesShell, OnlyTheExactMarkerNamesTheBuiltinSet) {
    const QString marker = paths::builtinMarker();
    // Only the exact marker maps to the built-in file. Case changes or padding are taken as
    // ordinary paths, whose open throws and leaves no file behind.
    EXPECT_EQ(Tform_data::fileOf(marker), paths::builtinSetPath());
    for (const QString& other : {marker.toLower(), marker.toUpper(), marker + " ", " " + marker}) {
        EXPECT_EQ(Tform_data::fileOf(other), other) << s(other);
        EXPECT_THROW(data()->openSet(other), sql::Error) << s(other);
        EXPECT_FALSE(QFileInfo::exists(other)) << s(other);
    }
}

TEST_F(ShellServicesShell, AFailedOpenBeepsReportsAndCreatesNoFile) {
    QTemporaryDir dir;
    const QList<QString> missing{dir.filePath("没有的帐套.mdb"), paths::builtinMarker().toLower(), QString()};
    // A missing file, a lower-cased marker and an empty path each give a beep, then a 严重错误 box,
    // and a false result.
    for (const QString& path : missing) {
        m_boxes.clear();
        EXPECT_FALSE(data()->ActrefreshExecute(path, nullptr)) << s(path);
        const auto& events = m_boxes.events();
        ASSERT_EQ(events.size(), 2) << s(path);
        EXPECT_EQ(events[0].kind, dialogs::Event::Beep);
        EXPECT_EQ(events[1].kind, dialogs::Event::Box);
        EXPECT_EQ(events[1].title, "严重错误");
        EXPECT_TRUE(events[1].text.startsWith("连接数据库出错")) << s(events[1].text);
        if (!path.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(path)) << s(path);
        }
    }
    // The failed opens created nothing in the folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    m_boxes.clear();
    // The real marker opens without any beep or box.
    EXPECT_TRUE(data()->ActrefreshExecute(paths::builtinMarker(), nullptr));
    EXPECT_TRUE(m_boxes.events().isEmpty());
}

TEST_F(ShellServicesShell, AfterClosingTheSetAnotherSetOpensInTheFreshDataModule) {
    // a second set with a goods row and a user of its own
    QTemporaryDir dir;
    const QString secondPath = dir.filePath("第二 帐套.mdb");
    {
        SqliteFile second = SqliteFile::create(secondPath);
        datagen::createSchema(second.db(), schema::Database::AccountSet);
        sql::insertRow(second.db(), "货品信息表", {{"bm", "ZZ-001"}, {"qm", "第二帐套专用货品"}});
        sql::insertRow(second.db(), "用户信息表", {{"yhmc", "第二管理员"}, {"yhkl", ""}});
    }
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        sql::insertRow(system.db(), "帐套信息表", {{"ztbh", "01"}, {"ztmc", "第二帐套"}, {"bclj", secondPath}});
    }

    loginAsAdministrator();
    ASSERT_FALSE(HasFatalFailure());
    // The QPointer goes null if the old data module is deleted, so the comparisons below cannot
    // touch a dangling pointer.
    const QPointer<Tform_data> old = data();
    ASSERT_GT(old->dataset("ADOhp")->rowCount(), 1);

    m_boxes.script(dialogs::Button::Yes);
    // N4 asks before closing the set; the scripted Yes is consumed, and a new, unconnected data
    // module replaces the old one.
    main()->N4Click();
    EXPECT_EQ(m_boxes.pendingAnswers(), 0);
    EXPECT_FALSE(main()->setOpen());
    Tform_data* fresh = data();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, old.data());
    EXPECT_FALSE(fresh->isConnected());

    m_boxes.clear();
    list()->loadList();
    ASSERT_EQ(list()->rowCount(), 2);
    // Row 0 is the built-in set and row 1 is the second set registered above.
    list()->selectRow(1);
    ASSERT_EQ(list()->currentPath(), secondPath);
    list()->BitBtn1Click();
    EXPECT_TRUE(m_boxes.boxes().isEmpty()) << s(m_boxes.texts().join(" | "));

    // The set opens into the fresh module without replacing it again. Its goods list and the login
    // window's user names come only from the second set.
    ASSERT_EQ(data(), fresh);
    EXPECT_EQ(fresh->filePath(), secondPath);
    sql::ListModel* goods = fresh->dataset("ADOhp");
    ASSERT_EQ(goods->rowCount(), 1);
    EXPECT_EQ(goods->record(0).value("bm").toString(), "ZZ-001");
    EXPECT_EQ(goods->record(0).value("qm").toString(), "第二帐套专用货品");
    ASSERT_TRUE(login()->isVisible());
    const auto* names = login()->findChild<QComboBox*>("ComboBox1");
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->count(), 1);
    EXPECT_EQ(names->itemText(0), "第二管理员");
}

// ---- The gate of a menu command ----

TEST_F(ShellServicesShell, CheckLetsTheHolderThroughSilently) {
    data()->openSet(paths::builtinMarker());
    // Keys are asked for in upper case ("N5" to "N180") and still match the super administrator's
    // rows.
    LoginState::instance().setLogin(datagen::superAdministrator(), paths::builtinMarker(), "2026-01-01");
    for (int n = 5; n <= 180; ++n)
        ASSERT_TRUE(rights::check(main(), QStringLiteral("N%1").arg(n))) << n;
    EXPECT_TRUE(m_boxes.events().isEmpty());
}

TEST_F(ShellServicesShell, CheckRefusesWithABeepAndAWarning) {
    data()->openSet(paths::builtinMarker());
    rights::seedNewUser(data()->conn(), "新用户");
    // The refusal text ends with "！" unless shortMessage is set. A user with no rights rows at all
    // is refused in the same way as one whose rows say false.
    const struct {
        const char* user;
        bool shortMessage;
        const char* text;
    } cases[]{
        {"新用户", false, "你未被授权使用此功能！"},
        {"新用户", true, "你未被授权使用此功能"},
        {"没有权限行的人", false, "你未被授权使用此功能！"},
    };
    for (const auto& c : cases) {
        LoginState::instance().setLogin(c.user, paths::builtinMarker(), "2026-01-01");
        m_boxes.clear();
        EXPECT_FALSE(rights::check(main(), "N27", c.shortMessage)) << c.user;
        const auto& events = m_boxes.events();
        ASSERT_EQ(events.size(), 2) << c.user;
        EXPECT_EQ(events[0].kind, dialogs::Event::Beep);
        EXPECT_EQ(events[1].kind, dialogs::Event::Box);
        EXPECT_EQ(events[1].title, "警告");
        EXPECT_EQ(events[1].text, QString::fromUtf8(c.text));
        EXPECT_EQ(events[1].buttons, dialogs::Buttons::Ok);
    }
}

// ---- The account-set list repairs the data source when the system database is gone ----

TEST_F(ShellServicesShell, AMissingSystemDatabaseRepairsTheDataSource) {
    const QString ini = paths::dataFile("registry.ini");
    ASSERT_FALSE(QFileInfo::exists(ini));
    ASSERT_TRUE(QFile::remove(paths::systemDatabase()));
    // The main window is disabled first, so that enabling it again on failure can be seen.
    main()->setEnabled(false);

    // With the system database gone, the list beeps, shows an error box, writes the data source
    // entry into registry.ini, enables the main window and stays hidden.
    list()->loadList();

    const auto& events = m_boxes.events();
    ASSERT_EQ(events.size(), 2) << s(m_boxes.texts().join(" | "));
    EXPECT_EQ(events[0].kind, dialogs::Event::Beep);
    EXPECT_EQ(events[1].kind, dialogs::Event::Box);
    EXPECT_EQ(events[1].title, "错误");
    EXPECT_EQ(events[1].text, "系统无法预知的错误,请重新启动本系统，如有问题请联系Vorda软件开发商！");
    EXPECT_TRUE(QFileInfo::exists(ini));
    EXPECT_EQ(registry::value("software\\odbc\\odbc.ini\\odbc data sources", "marvistal").toString(),
              "Microsoft Access Driver(*.mdb)");
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_FALSE(list()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(paths::systemDatabase())); // the list never makes an empty one
}

TEST_F(ShellServicesShell, APresentSystemDatabaseIsListedWithoutRepair) {
    list()->loadList();
    EXPECT_TRUE(m_boxes.events().isEmpty()) << s(m_boxes.texts().join(" | "));
    EXPECT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->currentPath(), paths::builtinMarker());
    // A present system database lists its one built-in row with no box, and registry.ini is never
    // written.
    EXPECT_FALSE(QFileInfo::exists(paths::dataFile("registry.ini")));
}

// An earlier version may have left the system database in the write-ahead log: the list shows its sets and takes it
// back to the rollback journal as it opens it, leaving no log or shared-memory file beside it.
TEST_F(ShellServicesShell, ASystemDatabaseLeftInTheWriteAheadLogIsListed) {
    const QString file = paths::systemDatabase();
    sqlite3* raw = nullptr;
    // The raw SQLite API switches the file to write-ahead mode outside the Qt connection that the
    // list uses.
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    list()->loadList();
    EXPECT_TRUE(m_boxes.events().isEmpty()) << s(m_boxes.texts().join(" | "));
    EXPECT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->currentPath(), paths::builtinMarker());
    // No log or shared-memory file may exist either while the list is open or after it closes.
    EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(file + "-shm"));
    list()->close();
    EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(file + "-shm"));
    SqliteFile system = SqliteFile::open(paths::systemDatabase());
    // "delete" shows the return to the rollback journal was stored in the file.
    EXPECT_EQ(sql::scalar(system.db(), "PRAGMA journal_mode").toString(), "delete");
}

// ---- Starting the print manager ----

TEST(ShellServicesLauncher, PrintManagerStartsFromTheProgramFolder) {
    testsupport::ProgramFolder folder;
    QList<launcher::Start> started;
    // The recorder replaces the real process start and answers success.
    launcher::setStarter([&started](const launcher::Start& what) {
        started << what;
        return true;
    });
    // The destructor puts back the default starter when the test leaves, even through an early
    // ASSERT return.
    struct Restore {
        ~Restore() { launcher::setStarter({}); }
    } restore;

    launcher::PrintManagerLauncher::launch();

    ASSERT_EQ(started.size(), 1);
    // The print manager is started from inside the program folder, with that folder as its working
    // folder and no arguments.
    EXPECT_EQ(started[0].program, paths::programFolder() + "/qxprinter");
    EXPECT_EQ(started[0].program, folder.path() + "/qxprinter");
    EXPECT_TRUE(started[0].args.isEmpty());
    EXPECT_EQ(started[0].workingFolder, folder.path());

    // a starter that fails is not reported to the caller
    launcher::setStarter([&started](const launcher::Start& what) {
        started << what;
        return false;
    });
    EXPECT_NO_THROW(launcher::PrintManagerLauncher::launch());
    EXPECT_EQ(started.size(), 2);
}

} // namespace
