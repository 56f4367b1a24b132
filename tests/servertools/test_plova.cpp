#include "servertoolsfixture.h"

#include "servertools/createsetpage.h"
#include "servertools/plovawindows.h"
#include "servertools/server.h"
#include "servertools/serversets.h"
#include "servertools/sqlserverslist.h"

#include "common/password.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>

namespace {

// PLOVA driven as a user drives it: the server page, then the account-set page.
class Plova : public ServerToolsTest {
protected:
    void SetUp() override {
        ServerToolsTest::SetUp();
        if (IsSkipped())
            return;
        m_usesNetworkTable = true;
        m_forms = std::make_unique<plova::Forms>();
        server()->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server()->serverBox()->isSearching(); }, 5000));
    }
    void TearDown() override {
        m_forms.reset();
        ServerToolsTest::TearDown();
    }
    plova::Tform_server* server() const { return m_forms->server(); }
    plova::Tform_xzzt* page() const { return m_forms->xzzt(); }
    template <class T> T* on(QWidget* window, const char* name) const { return window->findChild<T*>(name); }
    void type(const char* field, const QString& text) {
        QLineEdit* e = on<QLineEdit>(page(), field);
        e->clear();
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->setText(text); // the test library types ASCII keys only
    }
    void click(QWidget* window, const char* name) { QTest::mouseClick(on<QPushButton>(window, name), Qt::LeftButton); }

    // Through the server page with the integrated login of the socket server.
    void reachSetsPage() {
        server()->serverBox()->setEditText(socketServer());
        click(server(), "BitBtn7");
        ASSERT_TRUE(page()->isVisible()) << s(m_boxes.texts().join('|'));
        page()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page()));
    }

    // An empty database listed in the table of network sets as PLOVA lists the sets it creates.
    void listNetworkSet(const QString& name, const QString& setPassword) {
        pgadmin::createDatabase(admin().db(), name);
        sql::exec(admin().db(), servertools::networkTableDdl());
        sql::insertRow(admin().db(), "KELTRASQLBASEDATA",
                       {{"ztbh", name},
                        {"ztmc", name.left(4)},
                        {"zjmc", socketServer()},
                        {"kl", password::hashPassword(setPassword)}});
    }

    std::unique_ptr<plova::Forms> m_forms;
};

TEST_F(Plova, FromServerSettingsToANewSet) {
    reachSetsPage();
    EXPECT_EQ(page()->windowTitle(), "创建帐套");
    EXPECT_TRUE(on<QCheckBox>(page(), "CheckBox1")->isChecked());
    EXPECT_FALSE(on<QLineEdit>(page(), "Edit1")->isEnabled());

    // Enter moves from field to field.
    on<QLineEdit>(page(), "Edit5")->setFocus();
    QTest::keyClick(on<QLineEdit>(page(), "Edit5"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), on<QLineEdit>(page(), "Edit2"));
    const QString name = uniqueName("plova");
    type("Edit5", name);
    type("Edit2", "窗口帐套");
    type("Edit6", "123");
    type("Edit4", "12");
    click(page(), "BitBtn1");
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().text, "帐套口令校验错误！");
    EXPECT_EQ(m_boxes.boxes().first().title, "新增帐套");
    EXPECT_EQ(QApplication::focusWidget(), on<QLineEdit>(page(), "Edit6"));
    EXPECT_FALSE(exists(name));

    type("Edit4", "123");
    m_boxes.clear();
    click(page(), "BitBtn1");
    ASSERT_EQ(m_boxes.boxes().size(), 1) << s(m_boxes.texts().join('|'));
    EXPECT_EQ(m_boxes.boxes().first().text, "帐套创建成功！");
    EXPECT_EQ(m_boxes.boxes().first().title, "新增账套");
    EXPECT_TRUE(exists(name));
    EXPECT_EQ(valueIn(name, "SELECT count(*) FROM 系统信息表").toInt(), 1);
    const auto rows = sql::rows(sysbase(), "SELECT ztbh, ztmc, kl, net FROM ztxxb");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("ztbh").toString(), name);
    EXPECT_TRUE(password::verifyPassword(rows.first().value("kl").toString(), "123"));
    // Creating a set ends PLOVA.
    EXPECT_FALSE(page()->isVisible());
    EXPECT_FALSE(server()->isVisible());
}

TEST_F(Plova, ABadNameIsRefusedWithItsFocus) {
    reachSetsPage();
    type("Edit5", "2024set");
    type("Edit2", "x");
    click(page(), "BitBtn1");
    EXPECT_EQ(m_boxes.texts(), QStringList{"数据库名称只能由英文字母、数字和下划线组成，且不能以数字开头！"});
    EXPECT_EQ(QApplication::focusWidget(), on<QLineEdit>(page(), "Edit5"));
    EXPECT_TRUE(page()->isVisible());
}

// 服务器设置's proposed login "sa" is replaced by the name the clerk types, whether the clerk clicks into 用户名 (at
// its end, or anywhere in it) or reaches it with Tab; a name the clerk has typed is the clerk's, and a click in it
// places the caret as usual.
TEST_F(Plova, TheProposedUserNameIsReplacedByTheNameTyped) {
    server()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(server()));
    auto* named = on<QRadioButton>(server(), "RadioButton2");
    auto* user = on<QLineEdit>(server(), "Edit1");
    auto* password = on<QLineEdit>(server(), "Edit2");
    const struct {
        const char* name;
        std::function<void()> reach;
    } roads[] = {
        {"a click at its end",
         [&] { QTest::mouseClick(user, Qt::LeftButton, {}, QPoint(user->width() - 4, user->height() / 2)); }},
        {"a click at its start", [&] { QTest::mouseClick(user, Qt::LeftButton, {}, QPoint(4, user->height() / 2)); }},
        {"Backtab from the password",
         [&] {
             password->setFocus();
             QTest::keyClick(password, Qt::Key_Backtab, Qt::ShiftModifier);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        on<QRadioButton>(server(), "RadioButton1")->click();
        named->click();
        ASSERT_EQ(user->text(), "sa");
        road.reach();
        ASSERT_EQ(QApplication::focusWidget(), user);
        QTest::keyClicks(user, "wadmin");
        EXPECT_EQ(user->text(), "wadmin");
    }
    // The clerk's own name: a click at its start puts the caret there.
    password->setFocus();
    QTest::mouseClick(user, Qt::LeftButton, {}, QPoint(2, user->height() / 2));
    QTest::keyClicks(user, "x");
    EXPECT_EQ(user->text(), "xwadmin");
}

// Without its file the sample is not made; the next set typed is a new one, its name and set name typed afresh.
TEST_F(Plova, WithoutTheSampleFileNothingIsCreated) {
    reachSetsPage();
    click(page(), "BitBtn4");
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().title, "提示");
    EXPECT_TRUE(m_boxes.boxes().first().text.contains("KELTRASQL_Sample.bak"));
    EXPECT_EQ(on<QLineEdit>(page(), "Edit5")->text(), "");
    EXPECT_EQ(on<QLineEdit>(page(), "Edit2")->text(), "");
    EXPECT_FALSE(exists("KELTRASQL_Sample"));
    EXPECT_EQ(sql::scalar(sysbase(), "SELECT count(*) FROM ztxxb").toInt(), 0);
}

// After the sample, a new set is typed as the clerk types it, into the fields where the sample's names stood: the
// set made is the one typed, never the sample's name with the typed one appended.
TEST_F(Plova, ANewSetTypedAfterTheSampleIsTheOneTyped) {
    reachSetsPage();
    const QString sample = file("data/KELTRASQL_Sample.bak");
    {
        QFile card(sample);
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write("PGDMP not a card");
    }
    track("KELTRASQL_Sample");
    m_boxes.clear();
    click(page(), "BitBtn4"); // the sample, from a card the server cannot load
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().icon, dialogs::Icon::Error);
    EXPECT_FALSE(exists("KELTRASQL_Sample"));

    const QString name = uniqueName("after_sample");
    for (const auto& [field, text] : {std::pair{"Edit5", name}, std::pair{"Edit2", QString("huabei")},
                                      std::pair{"Edit6", QString("1")}, std::pair{"Edit4", QString("1")}}) {
        QLineEdit* e = on<QLineEdit>(page(), field);
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 4, e->height() / 2));
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    m_boxes.clear();
    click(page(), "BitBtn1");
    EXPECT_EQ(m_boxes.texts(), QStringList{"帐套创建成功！"});
    EXPECT_TRUE(exists(name));
    const auto rows = sql::rows(sysbase(), "SELECT ztbh, ztmc FROM ztxxb");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("ztbh").toString(), name);
    EXPECT_EQ(rows.first().value("ztmc").toString(), "huabei");
}

// A database of the name already on the server, made by anyone: 创建例子帐套 and 新增帐套 say so in the system's words,
// and neither the database nor PLOVA's list is touched.
TEST_F(Plova, ADatabaseAlreadyOnTheServerIsToldInTheSystemsWords) {
    reachSetsPage();
    {
        QFile card(file("data/KELTRASQL_Sample.bak"));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write("PGDMP the sample's card");
    }
    const QString taken = uniqueName("taken");
    const struct {
        const char* what;
        QString database;
        std::function<void()> press;
        QString said;
    } cases[] = {
        {"创建例子帐套", "KELTRASQL_Sample", [&] { click(page(), "BitBtn4"); },
         "例子帐套的数据库【KELTRASQL_Sample】已在服务器上，例子帐套已经创建过，没有再次创建！"},
        {"新增帐套", taken,
         [&] {
             type("Edit5", taken);
             type("Edit2", "已有的帐套");
             type("Edit6", "1");
             type("Edit4", "1");
             click(page(), "BitBtn1");
         },
         "服务器上已有名为【" + taken + "】的数据库！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        track(c.database);
        pgadmin::createDatabase(admin().db(), c.database);
        sql::exec(admin().db(), QStringLiteral("COMMENT ON DATABASE \"%1\" IS 'theirs'").arg(c.database));
        m_boxes.clear();
        c.press();
        ASSERT_EQ(m_boxes.boxes().size(), 1);
        EXPECT_EQ(m_boxes.boxes().first().text, c.said);
        EXPECT_EQ(valueIn("postgres", "SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = ?",
                          {c.database})
                      .toString(),
                  "theirs");
        EXPECT_EQ(sql::scalar(sysbase(), "SELECT count(*) FROM ztxxb").toInt(), 0);
        EXPECT_TRUE(page()->isVisible());
    }
}

TEST_F(Plova, NetworkSetsAreListedTakenAndDeleted) {
    reachSetsPage();
    const QString keep = uniqueName("keep");
    const QString drop = uniqueName("drop");
    listNetworkSet(keep, "pw");
    listNetworkSet(drop, "pw");
    sql::insertRow(sysbase(), "ztxxb", {{"ztbh", drop}, {"zjmc", socketServer()}, {"net", "是"}});

    on<QTabWidget>(page(), "PageControl1")->setCurrentIndex(1);
    auto* grid = on<QTableWidget>(page(), "DBGrid1");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 1)->text(), keep);

    // Taking the second set: PLOVA's list already has it.
    grid->setCurrentCell(1, 0);
    click(page(), "BitBtn2");
    EXPECT_EQ(m_boxes.texts(), QStringList{"已经存在服务器名称和帐套名称相同的帐套！"});

    // Deleting it: the question, the password box, a wrong password, then the right one.
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    click(page(), "BitBtn3");
    EXPECT_EQ(m_boxes.texts().first(), "帐套删除后不可恢复，请确定帐套已经备份。你确定要删除帐套名称为【" +
                                           drop.left(4) + "(" + drop + ")】的账套吗？");
    EXPECT_TRUE(on<QGroupBox>(page(), "GroupBox1")->isVisible());
    m_boxes.clear();
    on<QLineEdit>(page(), "Edit3")->setText("PW");
    click(page(), "BitBtn5");
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().text, "帐套口令错误！");
    EXPECT_EQ(m_boxes.boxes().first().title, "删除帐套");
    EXPECT_EQ(m_boxes.boxes().first().icon, dialogs::Icon::Error);
    EXPECT_TRUE(on<QGroupBox>(page(), "GroupBox1")->isVisible());
    EXPECT_TRUE(exists(drop));
    m_boxes.clear();
    on<QLineEdit>(page(), "Edit3")->setText("pw");
    click(page(), "BitBtn5");
    EXPECT_EQ(m_boxes.texts(), QStringList{"此帐套已成功删除！"});
    EXPECT_FALSE(exists(drop));
    EXPECT_FALSE(on<QGroupBox>(page(), "GroupBox1")->isVisible());
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(sql::scalar(sysbase(), "SELECT count(*) FROM ztxxb WHERE ztbh = ?", {drop}).toInt(), 1);

    // Taking the first set ends PLOVA.
    grid->setCurrentCell(0, 0);
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    click(page(), "BitBtn2");
    EXPECT_EQ(m_boxes.texts(), (QStringList{"确定要将网络帐套【" + keep.left(4) + "(" + keep + ")】的选择引入吗？",
                                            "网络帐套选择引入成功！"}));
    EXPECT_EQ(sql::scalar(sysbase(), "SELECT net FROM ztxxb WHERE ztbh = ?", {keep}).toString(), "是");
    EXPECT_FALSE(page()->isVisible());
}

// A login that may not read the table of network sets: the tab says so, in the server's words.
TEST_F(Plova, TheNetworkTabSaysWhyItCannotList) {
    reachSetsPage();
    const QString role = testsupport::uniqueDatabaseName("plova_reader");
    sql::exec(admin().db(), QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(role));
    const auto dropRole = qScopeGuard([&] { sql::exec(admin().db(), QStringLiteral("DROP ROLE \"%1\"").arg(role)); });
    sql::exec(admin().db(), servertools::networkTableDdl());
    sql::updateWhere(sysbase(), "xtljb", {{"1", ""}, {"2", servertools::ServerLogins::userFragment(role)}},
                     {{"zjmc", socketServer()}});
    m_boxes.clear();
    on<QTabWidget>(page(), "PageControl1")->setCurrentIndex(1);
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().text, "无法读取网络帐套：此登录无权在数据库【postgres】中创建或读写（permission "
                                            "denied for table keltrasqlbasedata），所需权限见README的“Server "
                                            "account sets”。");
    EXPECT_EQ(m_boxes.boxes().first().icon, dialogs::Icon::Error);
    EXPECT_EQ(on<QTableWidget>(page(), "DBGrid1")->rowCount(), 0);
}

TEST_F(Plova, ASetInUseIsNotDroppedButItsListRowMayGo) {
    reachSetsPage();
    const QString busy = uniqueName("busy");
    listNetworkSet(busy, "");
    on<QTabWidget>(page(), "PageControl1")->setCurrentIndex(1);
    pgadmin::Connection user(socketServer(), userFragment(), busy);
    m_boxes.script(dialogs::Button::Yes);
    click(page(), "BitBtn3");
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    click(page(), "BitBtn5");
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_TRUE(m_boxes.texts().first().startsWith("帐套删除错误!"));
    EXPECT_TRUE(m_boxes.texts().first().endsWith(",可以删除帐套目录,确定删除帐套目录吗？"));
    EXPECT_TRUE(exists(busy));
    EXPECT_EQ(on<QTableWidget>(page(), "DBGrid1")->rowCount(), 0);
    EXPECT_FALSE(on<QGroupBox>(page(), "GroupBox1")->isVisible());
}

} // namespace
