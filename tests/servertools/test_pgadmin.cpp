/*
 * These are unit checks for helpers used by the server tools: database name validation and
 * quoting, parsing a socket folder with a port, in-place editing of ini files, and the dump and
 * restore wrappers that run external tools. The FakeTools fixture points both the pg_dump and
 * pg_restore settings at one shell script. That script overwrites a record file with one argument
 * per line, appends its environment, writes to stderr and exits with FAKE_EXIT (0 if unset).
 * PGPASSWORD is set before each test so the tests can see whether it reaches the tool.
 */
#include "servertoolsfixture.h"

#include "common/connection.h"
#include "common/dberror.h"
#include "common/inifile.h"
#include "common/settings.h"
#include "scripts/datagen/serversample.h"

#include <QFile>
#include <QFileInfo>

namespace {

TEST(DatabaseNames, OnlyPlainIdentifiersReachTheServer) {
    struct Case {
        QString name;
        bool valid;
    };
    // Valid names start with an ASCII letter or underscore, go on with letters, digits or
    // underscores, and have at most 63 characters, the server's identifier limit; spaces, dashes,
    // quotes, dots, slashes and non-ASCII characters are all refused.
    const Case cases[] = {
        {"KELTRASQL_Sample", true},
        {"_set1", true},
        {"a", true},
        {QString(63, QLatin1Char('x')), true},
        {QString(64, QLatin1Char('x')), false},
        {"1set", false},
        {"", false},
        {"my set", false},
        {"my-set", false},
        {"set\"; DROP DATABASE postgres; --", false},
        {"帐套", false},
        {"set.db", false},
        {"../set", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pgadmin::isValidDatabaseName(c.name), c.valid) << s(c.name);
        // Only valid names get double-quoted; an invalid one throws instead of being quoted.
        if (c.valid)
            EXPECT_EQ(pgadmin::quotedDatabase(c.name), "\"" + c.name + "\"");
        else
            EXPECT_THROW(pgadmin::quotedDatabase(c.name), sql::Error) << s(c.name);
    }
    // Even an 80-character base is cut to fit in 63 characters, and two calls with the same base
    // give different names.
    EXPECT_LE(datagen::scratchDatabaseName(QString(80, QLatin1Char('s'))).size(), 63);
    EXPECT_TRUE(pgadmin::isValidDatabaseName(datagen::scratchDatabaseName("new")));
    EXPECT_NE(datagen::scratchDatabaseName("new"), datagen::scratchDatabaseName("new"));
}

TEST(ServerNames, SocketFolderMayNameItsPort) {
    // The port is split off at the last colon, so the folder may contain spaces; a non-numeric
    // port makes the whole name invalid.
    const auto a = server::parseServerName("/tmp/pg sock:5433");
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.host, "/tmp/pg sock");
    EXPECT_EQ(a.port, 5433);
    EXPECT_FALSE(server::parseServerName("/tmp/sock:port").valid);
}

TEST(IniFile, KeysStayLiteralAndOtherLinesSurvive) {
    QTemporaryDir dir;
    const QString path = dir.filePath("help.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file has another section, a comment and a key after the target, so the test can see
        // what survives the edit.
        f.write("[other]\nkey=1\n\n[path]\n; a note\n帮助路径=old.htm\nnext=2\n");
    }
    ASSERT_TRUE(inifile::setValue(path, "path", "帮助路径", "创建帐套.htm"));
    ASSERT_TRUE(inifile::setValue(path, "new", "k", "v"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The value is replaced on its own line, while the comment and next=2 stay; a missing section
    // is appended after a blank line.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "[other]\nkey=1\n\n[path]\n; a note\n帮助路径=创建帐套.htm\nnext=2\n\n[new]\nk=v\n");
    EXPECT_EQ(inifile::value(path, "path", "帮助路径"), "创建帐套.htm");
    // A file in a missing folder is not created, and setValue returns false.
    EXPECT_FALSE(inifile::setValue(dir.filePath("missing/help.ini"), "path", "k", "v"));
}

// A stand-in tool that writes down its arguments and environment, prints on stderr and exits as told.
class FakeTools : public ::testing::Test {
protected:
    void SetUp() override {
        m_record = m_dir.filePath("record");
        const QString tool = m_dir.filePath("tool.sh");
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first redirect truncates the record, so after each run it shows only the latest
        // arguments followed by the environment.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nenv >> '%1'\necho 'tool said no' >&2\n"
                               "exit \"${FAKE_EXIT:-0}\"\n")
                    .arg(m_record)
                    .toUtf8());
        f.close();
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        settings::setValue("tools/pg_dump", tool);
        settings::setValue("tools/pg_restore", tool);
        qputenv("PGPASSWORD", "leaked-secret");
    }
    void TearDown() override {
        qunsetenv("PGPASSWORD");
        qunsetenv("FAKE_EXIT");
    }
    QString record() const {
        QFile f(m_record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    testsupport::ProgramFolder m_folder;
    QTemporaryDir m_dir;
    QString m_record;
};

TEST_F(FakeTools, ArgumentListsCarryTheLoginButNeverAPassword) {
    // "dbhost:6543" becomes separate --host and --port options, the user id becomes --username,
    // and the relative file is made absolute.
    pgadmin::dump("dbhost:6543", "persist security info=true;user id=ops;", "set1", "relative.bak");
    const QStringList lines = record().split('\n');
    EXPECT_TRUE(lines.contains("--host=dbhost"));
    EXPECT_TRUE(lines.contains("--port=6543"));
    EXPECT_TRUE(lines.contains("--username=ops"));
    EXPECT_TRUE(lines.contains("--no-password"));
    EXPECT_TRUE(lines.contains("--format=custom"));
    EXPECT_TRUE(lines.contains("--dbname=set1"));
    EXPECT_TRUE(lines.contains("--file=" + QFileInfo("relative.bak").absoluteFilePath()));
    // The environment is part of the record, so this shows PGPASSWORD was removed from the tool's
    // environment, not just left out of the arguments.
    EXPECT_FALSE(record().contains("leaked-secret"));

    // Integrated: no user at all, so the client library takes the operating-system user.
    QFile touch(m_dir.filePath("card"));
    ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
    touch.close();
    // A socket folder with a port is passed to the host option the same way a host name is.
    pgadmin::restoreInto("/run/pg:5544", "integrated security=sspi;", "set1", m_dir.filePath("card"));
    const QStringList restore = record().split('\n');
    EXPECT_TRUE(restore.contains("--host=/run/pg"));
    EXPECT_TRUE(restore.contains("--no-owner"));
    EXPECT_TRUE(restore.contains("--exit-on-error"));
    EXPECT_TRUE(restore.contains(m_dir.filePath("card")));
    // With an integrated fragment no --username is passed at all.
    EXPECT_FALSE(record().contains("--username"));
}

TEST_F(FakeTools, RefusedLoginsAndNamesStopBeforeTheToolAndFailuresShowItsMessage) {
    // An empty fragment, a fragment with a password, a name carrying an option, and an empty
    // server are each refused before any tool runs.
    EXPECT_THROW(pgadmin::dump("dbhost", "", "set1", "x.bak"), sql::Error);
    EXPECT_THROW(pgadmin::dump("dbhost", "user id=a;password=b;", "set1", "x.bak"), sql::Error);
    EXPECT_THROW(pgadmin::dump("dbhost", "user id=a;", "set1 --clean", "x.bak"), sql::Error);
    EXPECT_THROW(pgadmin::dump("", "user id=a;", "set1", "x.bak"), sql::Error);
    // The record file exists only if the script ran, so its absence proves none of the four calls
    // started it.
    EXPECT_FALSE(QFileInfo::exists(m_record));

    // A failing tool: what failed in the system's words; its own message, with its command line, in the log.
    qputenv("FAKE_EXIT", "1");
    // The message names only the log file's name, not its folder.
    const QString log = "详细原因已记入日志文件" + QFileInfo(dberror::logFile()).fileName() + "。";
    try {
        pgadmin::dump("dbhost", "user id=a;", "set1", "x.bak");
        ADD_FAILURE() << "a failing tool must throw";
    } catch (const sql::Error& e) {
        // A failed dump names the database, while a failed restore names the card by its file name
        // only.
        EXPECT_EQ(e.text(), "数据库【set1】的数据未能读出，备份卡没有写成。\n" + log);
    }
    QFile card(m_dir.filePath("2026-12-13.set1"));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.close();
    try {
        pgadmin::restoreInto("dbhost", "user id=a;", "set1", card.fileName());
        ADD_FAILURE() << "a failing tool must throw";
    } catch (const sql::Error& e) {
        EXPECT_EQ(e.text(), "备份卡【2026-12-13.set1】未能载入数据库。\n" + log);
    }
    QFile logged(dberror::logFile());
    ASSERT_TRUE(logged.open(QIODevice::ReadOnly));
    const QString entries = QString::fromUtf8(logged.readAll());
    // Both runs' stderr reached the log, together with the command line and the exit code.
    EXPECT_EQ(entries.count("tool said no"), 2) << entries.toStdString();
    EXPECT_TRUE(entries.contains("--dbname=set1")) << entries.toStdString();
    EXPECT_TRUE(entries.contains("exit code 1")) << entries.toStdString();
}

} // namespace
