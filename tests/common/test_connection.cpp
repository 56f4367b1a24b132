/*
 * Tests the server connection helpers: turning a connection-string fragment into a login method,
 * splitting a server name into host and port, writing the password file, and opening a PostgreSQL
 * database whose password comes only from that file. The fragment cases show that a fragment with
 * a password key or a Data Source key is refused, and that integrated security takes precedence
 * over a user name. The PasswordFile fixture points PGPASSFILE at a file in its own temporary
 * folder before each test and puts the old value back afterwards, so storePassword,
 * passwordFilePath and openDatabase all work on that file.
 */
#include "common/connection.h"
#include "common/sql.h"

#include "tests/support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ServerLogin, FragmentsNameAMethodNeverAPassword) {
    struct Case {
        const char* fragment;
        bool accepted;
        bool integrated;
        const char* user;
    };
    // Each row gives whether a login results, whether it is integrated, and which user it names.
    // An integrated login carries an empty user even when User ID is also present.
    const Case cases[] = {
        {"Integrated Security=SSPI;Persist Security Info=False;", true, true, ""},
        {"Persist Security Info=True;User ID=sa;", true, false, "sa"},
        {"user id=korvex;", true, false, "korvex"},
        {"Integrated Security=SSPI;User ID=sa;", true, true, ""}, // integrated wins
        {"Password=secret;User ID=sa;", false, false, ""},
        {"User ID=sa;Pwd=x;", false, false, ""},
        {"User ID=sa;Data Source=evil;", false, false, ""},
        {"Persist Security Info=False;", false, false, ""}, // no user, no integrated login
        {"", false, false, ""},
        {";;", false, false, ""},
    };
    for (const Case& c : cases) {
        const auto r = server::parseFragment(QString::fromLatin1(c.fragment));
        EXPECT_EQ(r.login.has_value(), c.accepted) << c.fragment;
        if (r.login) {
            EXPECT_EQ(r.login->integrated, c.integrated) << c.fragment;
            EXPECT_EQ(r.login->user, QLatin1String(c.user)) << c.fragment;
        }
    }
    // An empty fragment yields no login but also no error, while a refused one yields a non-empty
    // error, so a caller can tell "no method given" apart from "method refused".
    EXPECT_TRUE(server::parseFragment("").error.isEmpty());             // empty: simply no login method
    EXPECT_FALSE(server::parseFragment("Password=x;").error.isEmpty()); // refused, with a reason
}

TEST(ServerLogin, ServerNames) {
    struct Case {
        const char* name;
        bool valid;
        const char* host;
        int port;
    };
    // A name without a port gets 5432, a bracketed IPv6 address loses its brackets, and a socket
    // path is kept whole as the host. A non-numeric port, a port such as 70000, or an unclosed
    // bracket makes the name invalid.
    const Case cases[] = {
        {"dbhost", true, "dbhost", 5432},
        {"dbhost:6543", true, "dbhost", 6543},
        {"127.0.0.1:5433", true, "127.0.0.1", 5433},
        {"[::1]:5434", true, "::1", 5434},
        {"[::1]", true, "::1", 5432},
        {"/run/postgresql", true, "/run/postgresql", 5432},
        {"", false, "", 0},
        {"host:notaport", false, "", 0},
        {"host:70000", false, "", 0},
        {"[::1", false, "", 0},
    };
    for (const Case& c : cases) {
        const auto a = server::parseServerName(QString::fromLatin1(c.name));
        EXPECT_EQ(a.valid, c.valid) << c.name;
        // Host and port are checked only for valid names, because nothing is expected of them
        // otherwise.
        if (c.valid) {
            EXPECT_EQ(a.host, QLatin1String(c.host)) << c.name;
            EXPECT_EQ(a.port, c.port) << c.name;
        }
    }
}

class PasswordFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = qgetenv("PGPASSFILE");
        m_path = m_dir.filePath("pgpass");
        qputenv("PGPASSFILE", m_path.toUtf8());
    }
    void TearDown() override {
        // An empty saved value counts as unset, so the variable is removed rather than set back to
        // empty text.
        if (m_old.isEmpty())
            qunsetenv("PGPASSFILE");
        else
            qputenv("PGPASSFILE", m_old);
    }
    // Reads the whole file; an unopened file reads as empty text, which makes the comparison fail
    // instead of throwing.
    QString contents() const {
        QFile f(m_path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_old;
};

TEST_F(PasswordFile, ReplacesOnlyItsOwnLineEscapesAndKeepsItPrivate) {
    {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is seeded with an unrelated entry and a stale entry for dbhost and sa.
        f.write("other:5432:*:someone:keep\ndbhost:5432:*:sa:old\n");
    }
    server::storePassword("dbhost", "sa", "new:pa\\ss");
    server::storePassword("[::1]:6000", "ops", "p");
    EXPECT_EQ(server::passwordFilePath(), m_path);
    // The unrelated line is kept and the dbhost/sa line is replaced in place, with ':' written as
    // '\:' and '\' as '\\'. The port defaults to 5432 and the database field is '*'. The IPv6 host
    // is appended without brackets and with its colons escaped.
    EXPECT_EQ(contents(), "other:5432:*:someone:keep\ndbhost:5432:*:sa:new\\:pa\\\\ss\n\\:\\:1:6000:*:ops:p\n");
    // No group or other read or write bit may be set on the stored file.
    EXPECT_EQ(QFileInfo(m_path).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(PasswordFile, TcpLoginReadsThePasswordFromTheFile) {
    SKIP_WITHOUT_PG(pg);
    const QString serverName = QStringLiteral("%1:%2").arg(pg->host).arg(pg->port);
    const QString fragment = QStringLiteral("Persist Security Info=True;User ID=%1;").arg(pg->user);
    // Without the password the server refuses.
    EXPECT_THROW(server::openDatabase("conn-a", serverName, fragment, "postgres"), sql::Error);
    // The connection name is released so that a later openDatabase call can reuse it.
    QSqlDatabase::removeDatabase("conn-a");

    server::storePassword(serverName, pg->user, pg->password);
    {
        // The handle lives in its own scope so that no copy is still in use when removeDatabase
        // runs below.
        QSqlDatabase db = server::openDatabase("conn-b", serverName, fragment, "postgres");
        EXPECT_EQ(sql::scalar(db, "SELECT current_user").toString(), pg->user);
        // The login succeeds although the connection itself holds no password, so the password
        // must have come from the file.
        EXPECT_TRUE(db.password().isEmpty());
    }
    QSqlDatabase::removeDatabase("conn-b");

    // No login method: no connection at all.
    EXPECT_THROW(server::openDatabase("conn-c", serverName, "", "postgres"), sql::Error);
    // The password-bearing fragment is refused, as in the parsing test, so no connection is
    // attempted even though a password is stored.
    EXPECT_THROW(server::openDatabase("conn-d", serverName, "User ID=x;Password=y;", "postgres"), sql::Error);
    QSqlDatabase::removeDatabase("conn-c");
    QSqlDatabase::removeDatabase("conn-d");
}

} // namespace
