/*
 * These tests drive the server setup page. Each test picks a server and a login through the page's
 * radio buttons and edits, then clicks the next button. It then checks the message boxes the
 * fixture recorded, the rows of xtljb in the system database, the password file, and which page is
 * showing. SetUp builds a fresh Forms set and shows the server page, and TearDown destroys those
 * forms before the fixture's own teardown runs. The round trip to the next page and back is driven
 * through that page's own buttons.
 */
#include "servertoolsfixture.h"

#include "servertools/createsetpage.h"
#include "servertools/plovawindows.h"
#include "servertools/server.h"
#include "servertools/serverhostdialog.h"
#include "servertools/sqlserverslist.h"

#include "common/connection.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "platform/launcher.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// PLOVA's server page: 下一步 proves the login by making and dropping abcde12345, then stores the server.
class ServerPage : public ServerToolsTest {
protected:
    void SetUp() override {
        ServerToolsTest::SetUp();
        if (IsSkipped())
            return;
        m_forms = std::make_unique<plova::Forms>();
        page()->show();
        // The page looks up servers when it is shown, so the test waits up to 5 seconds for that
        // search to end; otherwise a late search result could overwrite the server text that
        // choose types.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page()->serverBox()->isSearching(); }, 5000));
    }
    void TearDown() override {
        m_forms.reset();
        ServerToolsTest::TearDown();
    }
    plova::Tform_server* page() const { return m_forms->server(); }
    template <class T> T* control(const char* name) const { return page()->findChild<T*>(name); }

    // A null user selects integrated login and leaves the edits alone; any non-null user, even an
    // empty one, selects user login and fills both edits.
    void choose(const QString& server, const QString& user = QString(), const QString& password = QString()) {
        page()->serverBox()->setEditText(server);
        if (user.isNull()) {
            control<QRadioButton>("RadioButton1")->click();
        } else {
            control<QRadioButton>("RadioButton2")->click();
            control<QLineEdit>("Edit1")->setText(user);
            control<QLineEdit>("Edit2")->setText(password);
        }
    }
    // Column "1" holds the integrated-login fragment and column "2" the user-login fragment, as
    // the expectations below show; the numeric column names must be quoted to be read.
    QList<QSqlRecord> servers() const { return sql::rows(sysbase(), "SELECT zjmc, \"1\", \"2\" FROM xtljb"); }
    // Failure boxes start with this text and then give the reason, so tests compare by prefix
    // rather than by equality.
    QString failure() const { return QStringLiteral("连接服务器失败，请重新选择或录入服务器名称！"); }

    std::unique_ptr<plova::Forms> m_forms;
};

TEST_F(ServerPage, IntegratedLoginStoresTheServerAndHandsOver) {
    EXPECT_EQ(page()->windowTitle(), "服务器设置");
    EXPECT_TRUE(control<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_FALSE(control<QLineEdit>("Edit1")->isEnabled());
    choose(socketServer());
    QTest::mouseClick(control<QPushButton>("BitBtn7"), Qt::LeftButton);
    // No box at all means the login test passed; on failure, the box texts are printed joined by
    // '|'.
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << s(m_boxes.texts().join('|'));
    // The probe database must be dropped again once the login has been proved.
    EXPECT_FALSE(exists("abcde12345"));
    const auto rows = servers();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(0).toString(), socketServer());
    // Integrated login fills only column 1 and leaves column 2 empty.
    EXPECT_EQ(rows.first().value(1).toString(), "integrated security=sspi;persist security info=false;");
    EXPECT_EQ(rows.first().value(2).toString(), "");
    EXPECT_FALSE(page()->isVisible());
    EXPECT_TRUE(m_forms->xzzt()->isVisible());
    EXPECT_EQ(m_forms->xzzt()->findChild<QLineEdit*>("Edit1")->text(), socketServer());
    // Integrated login has no password, so nothing is written to the password file.
    EXPECT_TRUE(passwordFile().isEmpty());

    // 上一步 comes back; testing the same server again updates its row.
    m_forms->xzzt()->BitBtn7Click();
    EXPECT_TRUE(page()->isVisible());
    EXPECT_FALSE(m_forms->xzzt()->isVisible());
    // An empty, non-null password still selects user login for the same server.
    choose(socketServer(), m_pg->user, "");
    page()->BitBtn7Click();
    ASSERT_EQ(servers().size(), 1);
    // The same server's row is updated in place, and switching to user login empties the
    // integrated column.
    EXPECT_EQ(servers().first().value(1).toString(), "");
    EXPECT_EQ(servers().first().value(2).toString(), "persist security info=true;user id=" + m_pg->user + ";");
}

TEST_F(ServerPage, PasswordLoginKeepsThePasswordInThePasswordFileOnly) {
    choose(tcpServer(), m_pg->user, m_pg->password);
    page()->BitBtn7Click();
    ASSERT_TRUE(m_boxes.texts().isEmpty()) << s(m_boxes.texts().join('|'));
    const auto rows = servers();
    ASSERT_EQ(rows.size(), 1);
    // Columns 0 to 2 are every column read by servers(), so the password appears in none of them.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(rows.first().value(i).toString().contains(m_pg->password));
    EXPECT_EQ(rows.first().value(2).toString(), "persist security info=true;user id=" + m_pg->user + ";");
    const QString line = QStringLiteral("127.0.0.1:%1:*:%2:%3\n").arg(m_pg->port).arg(m_pg->user, m_pg->password);
    EXPECT_EQ(passwordFile(), line);
    // The group and other read/write bits must all be clear, because the client library refuses a
    // password file that others can access.
    EXPECT_EQ(QFileInfo(passwordFilePath()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The stored fragment alone now logs in: the client library finds the password in the file.
    pgadmin::Connection c(tcpServer(), servertools::ServerLogins(sysbase()).fragment(tcpServer()), "postgres");
    EXPECT_EQ(sql::scalar(c.db(), "SELECT current_user").toString(), m_pg->user);

    // Twice: still one row and one line.
    m_forms->xzzt()->BitBtn7Click();
    choose(tcpServer(), m_pg->user, m_pg->password);
    page()->BitBtn7Click();
    // A repeated success neither adds a row nor appends a second password line.
    EXPECT_EQ(servers().size(), 1);
    EXPECT_EQ(passwordFile(), line);
}

TEST_F(ServerPage, FailuresStoreNothing) {
    struct Case {
        const char* what;
        QString server, user, password;
    };
    // "kept as typed" checks that a backslash name is not rewritten into something reachable, and
    // "user with ;" checks that a semicolon in the user cannot smuggle integrated security into
    // the stored fragment; both must fail like the others.
    const QList<Case> cases{
        {"wrong password", tcpServer(), m_pg->user, "wrong"},
        {"unknown user", tcpServer(), "nobody", "x"},
        {"no server there", "127.0.0.1:1", QString(), QString()},
        {"kept as typed", "B\\C", QString(), QString()},
        {"user with ;", socketServer(), "a;integrated security=sspi", "x"},
    };
    for (const Case& c : cases) {
        // Boxes are cleared per case, so the count of 1 below belongs to this case alone.
        m_boxes.clear();
        choose(c.server, c.user, c.password);
        page()->BitBtn7Click();
        ASSERT_EQ(m_boxes.boxes().size(), 1) << c.what;
        EXPECT_EQ(m_boxes.boxes().first().title, "服务器设置提示") << c.what;
        EXPECT_TRUE(m_boxes.boxes().first().text.startsWith(failure())) << c.what;
        EXPECT_GT(m_boxes.boxes().first().text.size(), failure().size()) << c.what; // the reason follows
        EXPECT_TRUE(page()->isVisible()) << c.what;
    }
    // None of the failed attempts may leave a row or a password line behind.
    EXPECT_TRUE(servers().isEmpty());
    EXPECT_TRUE(passwordFile().isEmpty());

    m_boxes.clear();
    // A blank name is treated as no name and gets its own prompt, shown without an icon, instead
    // of a connection attempt.
    page()->serverBox()->setEditText("   ");
    page()->BitBtn7Click();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().text, "请选择或录入SQL服务器名称！");
    EXPECT_EQ(m_boxes.boxes().first().icon, dialogs::Icon::None);
}

// A login the server takes but that may not create databases is told so: the server was reached, the right is what
// is missing, and the server name is not blamed.
TEST_F(ServerPage, ALoginWithoutTheRightToCreateDatabasesIsToldSo) {
    // A unique role name keeps runs apart, and the scope guard drops the role even when an ASSERT
    // leaves the test early.
    const QString role = testsupport::uniqueDatabaseName("plova_nocreatedb");
    sql::exec(admin().db(), QStringLiteral("CREATE ROLE \"%1\" LOGIN NOCREATEDB").arg(role));
    const auto dropRole = qScopeGuard([&] { sql::exec(admin().db(), QStringLiteral("DROP ROLE \"%1\"").arg(role)); });
    choose(socketServer(), role, "");
    page()->BitBtn7Click();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().title, "服务器设置提示");
    // This is the full text, not the generic failure prefix, so the server name is not blamed.
    EXPECT_EQ(m_boxes.boxes().first().text, "此登录无权在服务器上创建或读写（permission denied to create database），"
                                            "所需权限见README的“Server account sets”。");
    EXPECT_TRUE(servers().isEmpty());
    EXPECT_TRUE(page()->isVisible());
}

TEST_F(ServerPage, ALeftoverTestDatabaseFailsOnlyTheFirstTry) {
    {
        // The block closes this connection before the page tries to create the same database.
        pgadmin::Connection admin(socketServer(), userFragment(), "postgres");
        pgadmin::createDatabase(admin.db(), "abcde12345");
    }
    track("abcde12345");
    choose(socketServer());
    page()->BitBtn7Click();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_TRUE(m_boxes.texts().first().startsWith(failure()));
    EXPECT_TRUE(servers().isEmpty());
    // The failed attempt still removed the leftover, which is why the second click succeeds.
    EXPECT_FALSE(exists("abcde12345"));

    m_boxes.clear();
    page()->BitBtn7Click();
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    EXPECT_EQ(servers().size(), 1);
}

TEST_F(ServerPage, UserLoginProposesTheSettingAndHelpWritesItsTopic) {
    control<QRadioButton>("RadioButton2")->click();
    EXPECT_TRUE(control<QLineEdit>("Edit1")->isEnabled());
    // Switching to user login enables the edits and proposes "sa" with an empty password;
    // switching back clears the user and disables the password edit.
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "sa");
    EXPECT_EQ(control<QLineEdit>("Edit2")->text(), "");
    control<QRadioButton>("RadioButton1")->click();
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "");
    EXPECT_FALSE(control<QLineEdit>("Edit2")->isEnabled());

    QList<launcher::Start> started;
    // The starter records each launch and reports success without running anything.
    launcher::setStarter([&](const launcher::Start& st) {
        started << st;
        return true;
    });
    // The help topic is written to help.ini before the viewer is looked for, so it is stored even
    // though only a "提示" box appears.
    page()->BitBtn1Click(); // no viewer in the program folder
    EXPECT_EQ(inifile::value(paths::programFolder() + "/help.ini", "path", "帮助路径"), "创建帐套.htm");
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().title, "提示");

    // An empty file that its owner can read and execute is enough to count as the viewer; the next
    // page's help button then launches it.
    QFile viewer(paths::programFolder() + "/help");
    ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
    viewer.close();
    viewer.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    m_forms->xzzt()->BitBtn9Click();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().program, paths::programFolder() + "/help");
    launcher::setStarter({});
}

TEST_F(ServerPage, ExitClosesEveryPage) {
    m_forms->server()->SpeedButton1Click();
    choose(socketServer());
    page()->BitBtn7Click();
    ASSERT_TRUE(m_forms->xzzt()->isVisible());
    // Exit on the next page hides every page: that one, hjfw and the server page.
    m_forms->xzzt()->BitBtn8Click();
    EXPECT_FALSE(m_forms->xzzt()->isVisible());
    EXPECT_FALSE(m_forms->hjfw()->isVisible());
    EXPECT_FALSE(page()->isVisible());
}

} // namespace
