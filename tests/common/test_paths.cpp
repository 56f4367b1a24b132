/*
 * Tests program-folder paths, settings defaults and the opening of SQLite files. Each test first
 * builds a testsupport::ProgramFolder, and the paths and the settings file below are resolved
 * inside it, so that folder must exist before they are asked for. SqliteFile tests check that a
 * missing file is reported and not created, and that awkward file names round-trip.
 */
#include "common/paths.h"
#include "common/settings.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include "tests/support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(Paths, ProgramFolderFilesAndTheBuiltinMarker) {
    testsupport::ProgramFolder folder;
    EXPECT_EQ(paths::systemDatabase(), folder.path() + "/data/KORVEX.mdb");
    EXPECT_EQ(paths::reportDatabase(), folder.path() + "/data/report.mdb");
    EXPECT_EQ(paths::settingsFile(), folder.path() + "/data/settings.ini");
    const QString builtin = folder.path() + "/resrore/vorda_soft 2000.mdb";
    // Only the exact builtinMarker resolves to the built-in set under the program folder; a
    // literal text that merely looks like it (backslashes, upper case) is returned as it is, and
    // so is an absolute path.
    EXPECT_EQ(paths::resolveSetPath(paths::builtinMarker()), builtin);
    EXPECT_EQ(paths::resolveSetPath("程序默认路径\\RESRORE\\vorda_soft 2000.MDB"),
              "程序默认路径\\RESRORE\\vorda_soft 2000.MDB");
    EXPECT_EQ(paths::resolveSetPath("/srv/sets/a.mdb"), "/srv/sets/a.mdb");
}

TEST(Settings, MissingKeysGiveTheirDefaults) {
    testsupport::ProgramFolder folder;
    // Missing keys fall back to built-in defaults until setValue stores a value.
    EXPECT_EQ(settings::value("database/password"), "quimbertz8270916");
    EXPECT_EQ(settings::value("superadmin/initial_password"), "8888");
    EXPECT_EQ(settings::value("server/maintenance_database"), "postgres");
    settings::setValue("superadmin/initial_password", "1234");
    EXPECT_EQ(settings::value("superadmin/initial_password"), "1234");
    // setValue writes data/settings.ini under the program folder.
    EXPECT_TRUE(QFileInfo::exists(folder.file("data/settings.ini")));
    // An unknown key with no default gives empty text.
    EXPECT_EQ(settings::value("no/such/key"), "");
}

TEST(SqliteFile, MissingFileIsAnErrorAndIsNotCreated) {
    testsupport::ProgramFolder folder;
    const QString missing = folder.file("data/missing.mdb");
    // open on a missing path throws sql::Error and must leave no empty file behind.
    EXPECT_THROW(SqliteFile::open(missing), sql::Error);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(SqliteFile, PathsWithAwkwardCharactersOpen) {
    testsupport::ProgramFolder folder;
    // The names hold a blank, #, ?, %, Chinese text and a literal %20: characters that carry
    // meaning in URI-style file names, and that must all reach the disk as written.
    for (const QString& name :
         {QStringLiteral("with blank.mdb"), QStringLiteral("hash#1.mdb"), QStringLiteral("what?.mdb"),
          QStringLiteral("100%.mdb"), QStringLiteral("帐套 一.mdb"), QStringLiteral("%20literal.mdb")}) {
        const QString path = folder.file(name);
        {
            // The inner block ends the created file object, so the file is closed before it is
            // opened again.
            SqliteFile created = SqliteFile::create(path);
            sql::exec(created.db(), "CREATE TABLE t (v TEXT)");
            sql::exec(created.db(), "INSERT INTO t VALUES (?)", {name});
        }
        ASSERT_TRUE(QFileInfo::exists(path)) << name.toStdString();
        SqliteFile reopened = SqliteFile::open(path);
        EXPECT_EQ(sql::scalar(reopened.db(), "SELECT v FROM t").toString(), name);
        // Files are opened in delete journal mode, which leaves no write-ahead log files beside
        // the set.
        EXPECT_EQ(sql::scalar(reopened.db(), "PRAGMA journal_mode").toString(), "delete");
    }
}

} // namespace
