/*
 * Tests the server search PLOVA offers and the dialog that looks up a host. Browse answers are
 * parsed into server names, and candidate addresses are probed with a time limit. The candidate
 * list is built from this computer, the known servers and the configured hosts. ServerBrowser is
 * checked for its signals and its lifetime, the combo box for how it shows a search, and
 * TForm_HJFW for its click handlers. Search and GetServer build on ServerToolsTest, which supplies
 * the test server's TCP and socket addresses and records every message box in m_boxes.
 */
#include "servertoolsfixture.h"

#include "servertools/plovawindows.h"
#include "servertools/server.h"
#include "servertools/serverbrowser.h"
#include "servertools/serverhostdialog.h"
#include "servertools/sqlserverslist.h"

#include "common/settings.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>
#include <QThread>

namespace {

// Each case pairs a raw browse answer with the names expected from the braces after "={", split on
// commas. An empty name between two commas is kept, a trailing empty one is dropped, and "{}" or
// an empty answer gives no names.
TEST(ParseServerList, AnswersOfTheBrowse) {
    struct Case {
        const char* answer;
        QStringList items;
    };
    const Case cases[] = {
        {"Server={A,B\\C};UID:Login ID=?;PWD:Password=?;", {"A", "B\\C"}},
        {"Server={only};", {"only"}},
        {"Server={a,,b};", {"a", "", "b"}},
        {"Server={a,b,};", {"a", "b"}},
        {"Server={};", {}},
        {"Server={A,B", {"A", "B"}}, // no end: everything after "={"
        {"XA,B};rest", {"A", "B"}},  // no "={": the first character goes
        {"", {}},
    };
    // The raw answer is printed with a failure so the failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(ParseServerList(QString::fromUtf8(c.answer)), c.items) << c.answer;
}

// A loopback port on which nothing listens.
quint16 closedPort() {
    // Listening on port 0 lets the system choose a free port, and closing it at once leaves a port
    // where nothing listens.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Search adds nothing to the fixture; its tests use the servers and settings ServerToolsTest
// provides.
class Search : public ServerToolsTest {};

TEST_F(Search, FindsTheServerOnItsPortAndSocketAndGivesUpOnClosedPortsInTime) {
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    // The program folder paired with the server's port reads as a socket directory that holds no
    // socket file.
    const QString nowhere = QStringLiteral("%1:%2").arg(m_folder->path()).arg(m_pg->port); // a folder without socket
    QElapsedTimer timer;
    timer.start();
    // Of the five candidates, only the TCP address and the real socket answer, and they appear in
    // the answer in the order given; the unparseable "bad:port:x" is skipped without failing the
    // browse.
    const QString answer =
        servertools::ServerBrowser::browse({closed, tcpServer(), nowhere, socketServer(), "bad:port:x"}, 300);
    EXPECT_LT(timer.elapsed(), 10000); // a hang guard: no candidate waits for the system's connect timeout
    EXPECT_EQ(answer, "Server={" + tcpServer() + "," + socketServer() + "};");
    EXPECT_EQ(ParseServerList(answer), (QStringList{tcpServer(), socketServer()}));

    timer.restart();
    // When nothing answers, browse returns an empty string rather than "Server={};".
    EXPECT_EQ(servertools::ServerBrowser::browse({closed}, 1000), QString());
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(Search, CandidatesAreThisComputerTheKnownServersAndTheConfiguredHostsOnce) {
    // "LOCALHOST" differs only in case from the "localhost" that candidates always puts first.
    knowServer("dbhost:6543", integrated());
    knowServer("LOCALHOST", integrated());
    // Configured hosts are split on commas, semicolons and spaces, in any mix.
    settings::setValue("plova/search_hosts", "db2, db3;dbhost:6543  db4");
    // With the system database, known servers follow "localhost", "LOCALHOST" is folded into it,
    // and then come the configured hosts, with the repeated "dbhost:6543" dropped.
    EXPECT_EQ(servertools::ServerBrowser::candidates(sysbase()),
              (QStringList{"localhost", "dbhost:6543", "db2", "db3", "db4"}));
    // Without a database no known servers are read, so "dbhost:6543" keeps its place among the
    // configured hosts.
    EXPECT_EQ(servertools::ServerBrowser::candidates(QSqlDatabase()),
              (QStringList{"localhost", "db2", "db3", "dbhost:6543", "db4"}));
}

TEST_F(Search, TheAnswerArrivesOnTheOwnersThreadAndAClosedOwnerIsSafe) {
    servertools::ServerBrowser browser;
    QString answer;
    QThread* answeredOn = nullptr;
    bool finished = false;
    QObject::connect(&browser, &servertools::ServerBrowser::answered, [&](const QString& a) {
        answer = a;
        answeredOn = QThread::currentThread();
    });
    QObject::connect(&browser, &servertools::ServerBrowser::finished, [&] { finished = true; });
    browser.start({tcpServer()}, 1000);
    // start returns at once while the search runs on, and qWaitFor spins the event loop so the
    // answer can be delivered.
    EXPECT_TRUE(browser.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
    EXPECT_EQ(answer, "Server={" + tcpServer() + "};");
    // The answer must reach the slot on the test's own thread, although the search ran in the
    // background.
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_FALSE(browser.isRunning());

    // The owner goes away in the middle of a search (PLOVA closed): nothing reaches it afterwards.
    QElapsedTimer timer;
    timer.start();
    {
        // doomed is destroyed right after start, while the unroutable address is still being
        // tried, and a call to its slot would record a failure.
        servertools::ServerBrowser doomed;
        QObject::connect(&doomed, &servertools::ServerBrowser::answered, [&](const QString&) { ADD_FAILURE(); });
        doomed.start({tcpServer(), "10.255.255.1:5432"}, 400);
    }
    // The short wait lets any signal already queued be delivered, where none may arrive.
    QTest::qWait(50);
    EXPECT_LT(timer.elapsed(), 10000); // the owner does not wait for the unroutable host's connect
}

TEST_F(Search, TheComboBoxShowsTheSearchAndKeepsWhatWasTyped) {
    TSQLServersListComboBox box;
    // The candidate source replaces the usual list with one reachable server and one closed port.
    box.setCandidateSource([this] {
        return QStringList{tcpServer(), QStringLiteral("127.0.0.1:%1").arg(closedPort())};
    });
    box.setEditText("typed");
    // While searching, the box is disabled and shows searchingText(); when the search ends, the
    // typed text is back and only servers that answered are listed.
    box.StartSearch();
    EXPECT_TRUE(box.isSearching());
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(box.currentText(), TSQLServersListComboBox::searchingText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.isSearching(); }, 5000));
    EXPECT_TRUE(box.isEnabled());
    EXPECT_EQ(box.currentText(), "typed");
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.itemText(0), tcpServer());

    // Nothing answers: the list stays as it was.
    box.setCandidateSource([] { return QStringList{QStringLiteral("127.0.0.1:%1").arg(closedPort())}; });
    box.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.isSearching(); }, 5000));
    // An answer with no servers leaves the earlier item in place instead of clearing the list.
    EXPECT_EQ(box.count(), 1);
}

class GetServer : public ServerToolsTest {
protected:
    void SetUp() override {
        ServerToolsTest::SetUp();
        if (IsSkipped())
            return;
        m_forms = std::make_unique<plova::Forms>();
        // The server page's own search must end first, because a running search disables the box
        // and puts the typed text back when it ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box()->isSearching(); }, 5000));
        hjfw()->show();
    }
    void TearDown() override {
        m_forms.reset();
        ServerToolsTest::TearDown();
    }
    plova::TForm_HJFW* hjfw() const { return m_forms->hjfw(); }
    TSQLServersListComboBox* box() const { return m_forms->server()->serverBox(); }
    QLineEdit* field(const char* name) const { return hjfw()->findChild<QLineEdit*>(name); }
    std::unique_ptr<plova::Forms> m_forms;
};

TEST_F(GetServer, LooksUpAnAddressOrRefusesWithTheLiteralMessage) {
    field("Edit1")->setText("127.0.0.1");
    hjfw()->BitBtn2Click();
    const QString expected = QHostInfo::fromName("127.0.0.1").hostName();
    if (expected == "127.0.0.1") {
        EXPECT_EQ(m_boxes.texts(), QStringList{plova::TForm_HJFW::lookupFailedText()});
    } else {
        EXPECT_TRUE(m_boxes.texts().isEmpty());
        EXPECT_EQ(field("Edit2")->text(), expected);
    }

    // An invalid IPv4 address, plain text, an IPv6 address and empty input are all refused. Edit2
    // is set to "old" first so that its clearing shows.
    for (const char* bad : {"300.1.1.1", "not an address", "::1", ""}) {
        m_boxes.clear();
        field("Edit2")->setText("old");
        field("Edit1")->setText(bad);
        hjfw()->BitBtn2Click();
        EXPECT_EQ(field("Edit2")->text(), "") << bad;
        ASSERT_EQ(m_boxes.boxes().size(), 1) << bad;
        EXPECT_EQ(m_boxes.boxes().first().title, "提示");
        EXPECT_EQ(m_boxes.boxes().first().icon, dialogs::Icon::Information);
        EXPECT_TRUE(m_boxes.boxes().first().text.contains("请注意网络联接是否正常！#13或者："));
    }
}

TEST_F(GetServer, LocalComputerAndOkFillTheServerBoxAndShowingClears) {
    // BitBtn1Click fills Edit2 with this computer's name, and BitBtn3Click hides the dialog and
    // copies Edit2 into the server box.
    hjfw()->BitBtn1Click();
    EXPECT_EQ(field("Edit2")->text(), QHostInfo::localHostName());
    hjfw()->BitBtn3Click();
    EXPECT_FALSE(hjfw()->isVisible());
    EXPECT_EQ(box()->currentText(), QHostInfo::localHostName());

    // Reopening the dialog from the server page empties both fields.
    m_forms->server()->SpeedButton1Click();
    EXPECT_TRUE(hjfw()->isVisible());
    EXPECT_EQ(hjfw()->windowTitle(), "获取服务器");
    EXPECT_EQ(field("Edit1")->text(), "");
    EXPECT_EQ(field("Edit2")->text(), "");
    hjfw()->BitBtn3Click(); // an empty name empties the box
    EXPECT_EQ(box()->currentText(), "");
}

} // namespace
