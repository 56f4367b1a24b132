#include "tests/support/korvexfixture.h"
#include "tests/support/quickclerk.h"

#include "tests/support/otherprogram.h"

#include "shell/commands.h"
#include "shell/messages.h"
#include "shell/rightsgate.h"
#include "shell/splashwindow.h"

#include "common/dates.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/application.h"
#include "platform/launcher.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <link.h>

namespace {

QStringList offeredFileItems(Tform_main* main) {
    QStringList out;
    for (QAction* a : main->menu("N1")->actions())
        if (!a->isSeparator() && a->isVisible())
            out << a->objectName();
    return out;
}

QStringList visibleMenus(Tform_main* main) {
    QStringList out;
    for (QAction* a : main->menuBar()->actions())
        if (a->isVisible())
            out << a->menu()->objectName();
    return out;
}

QString statusPanel(Tform_main* main, int i) {
    return main->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))->text();
}

class MainRoad : public KorvexFixture {};

// Shown, the splash's picture is painted before the start goes on, and painted once: where the window system exposes
// it as it is shown, that painting is already the picture on the screen.
TEST(Splash, IsPaintedOnceAsItIsShown) {
    Tform_plash splash;
    int paints = 0;
    struct CountPaints : QObject {
        int& count;
        explicit CountPaints(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    splash.installEventFilter(&counter);
    splash.showPainted();
    splash.removeEventFilter(&counter);
    EXPECT_EQ(paints, 1);
}

// The start waits out the splash's second asleep between events, not turning the event loop over and over.
TEST(Splash, WaitsOutItsSecondAsleep) {
    Tform_plash splash;
    splash.show();
    int asleep = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] { ++asleep; });
    splash.waitOut();
    QObject::disconnect(counting);
    EXPECT_FALSE(splash.timerRunning());
    EXPECT_GE(asleep, 1);
}

TEST_F(MainRoad, RegistryHoldsTheSeventyWindowsInCreationOrder) {
    QStringList names = forms::names();
    ASSERT_EQ(names.size(), 70);
    EXPECT_EQ(names.first(), "Tform_main");
    EXPECT_EQ(names.at(5), "Tform_data");
    EXPECT_EQ(names.last(), "Tform_jxchz");
    EXPECT_EQ(names.removeDuplicates(), 0);
    for (const QString& n : names)
        EXPECT_NE(forms::object(n), nullptr) << n.toStdString();
    // Windows are parentless top-level widgets.
    for (const QString& n : names) {
        if (QWidget* w = forms::window(n)) {
            EXPECT_EQ(w->parentWidget(), nullptr) << n.toStdString();
        }
    }
}

TEST_F(MainRoad, OpenLoginWorkChangeOperatorCloseAndExit) {
    dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    main()->show();
    // No set: only 新增帐套, 打开账套 and 退出, the list over a disabled main window.
    EXPECT_EQ(offeredFileItems(main()), QStringList({"N2", "N3", "N16"}));
    EXPECT_EQ(visibleMenus(main()), QStringList{"N1"});
    EXPECT_FALSE(main()->statusBar()->isVisible());
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(list()->windowTitle(), "VordaKorvex3000标准版【帐套管理】");
    EXPECT_FALSE(main()->isEnabled());
    EXPECT_EQ(main()->findChild<QLineEdit*>("xsdcd")->text(), "xsdcd");

    // The built-in set: the list hands over to a fresh login window.
    ASSERT_EQ(list()->currentPath(), paths::builtinMarker());
    Tform_user* before = login();
    list()->BitBtn1Click();
    EXPECT_NE(login(), before);
    EXPECT_FALSE(list()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_FALSE(main()->action("N3")->isEnabled());
    ASSERT_TRUE(login()->isVisible());
    EXPECT_EQ(login()->windowTitle(), "用户登陆");
    auto* names = login()->findChild<QComboBox*>("ComboBox1");
    EXPECT_EQ(names->findText("超级管理员"), 0);

    names->setEditText("超级管理员");
    login()->findChild<QLineEdit*>("Edit1")->setText("8888");
    login()->BitBtn1Click();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join("|").toStdString();
    EXPECT_FALSE(login()->isVisible());
    EXPECT_TRUE(main()->setOpen());
    EXPECT_EQ(visibleMenus(main()), QStringList({"N1", "N17", "O1", "F1", "H1"}));
    EXPECT_TRUE(main()->statusBar()->isVisible());
    EXPECT_EQ(statusPanel(main(), 1), "超级管理员");
    EXPECT_EQ(statusPanel(main(), 3), paths::builtinMarker());
    EXPECT_EQ(statusPanel(main(), 5), "2026-12-13");
    EXPECT_EQ(main()->findChild<QLineEdit*>("xsdcd")->text(), "0.00");
    EXPECT_EQ(main()->findChild<QLineEdit*>("fkc")->text(), "false");
    EXPECT_EQ(LoginState::instance().operatorName(), "超级管理员");
    // Both settings rows record the login.
    EXPECT_EQ(sql::scalar(data()->conn(), "SELECT sjlj FROM 系统信息表").toString(), paths::builtinMarker());
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        EXPECT_EQ(sql::scalar(system.db(), "SELECT yhmc FROM 系统信息表").toString(), "超级管理员");
        EXPECT_EQ(sql::scalar(system.db(), "SELECT sjlj FROM 系统信息表").toString(), paths::builtinMarker());
    }

    // A command opens its window with its caption and gives the main window back when closed.
    main()->runCommand("N24");
    QWidget* warehouses = forms::window("TForm_ckzl");
    ASSERT_TRUE(warehouses->isVisible());
    EXPECT_EQ(warehouses->windowTitle(), "VordaKorvex3000标准版【仓库资料】");
    EXPECT_FALSE(main()->isEnabled());
    warehouses->close();
    EXPECT_TRUE(main()->isEnabled());

    // Change of operator: same window, other caption; 取消 leaves everything as it was.
    main()->N12Click();
    EXPECT_TRUE(login()->isVisible());
    EXPECT_EQ(login()->windowTitle(), "更换操作员");
    EXPECT_FALSE(main()->isEnabled());
    login()->BitBtn2Click();
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_TRUE(main()->setOpen());
    EXPECT_EQ(statusPanel(main(), 1), "超级管理员");

    // 关闭帐套: back to the state without a set; fresh data module and list.
    Tform_data* oldData = data();
    Tform_ztgl* oldList = list();
    m_boxes.script(dialogs::Button::Yes);
    main()->N4Click();
    EXPECT_EQ(m_boxes.boxes().last().text, "你确定要关闭当前工作的帐套吗？");
    EXPECT_FALSE(main()->setOpen());
    EXPECT_TRUE(main()->action("N3")->isEnabled());
    EXPECT_EQ(offeredFileItems(main()), QStringList({"N2", "N3", "N16"}));
    EXPECT_NE(data(), oldData);
    EXPECT_NE(list(), oldList);
    EXPECT_FALSE(data()->isConnected());
    EXPECT_FALSE(list()->isVisible());

    // The exit question: Cancel keeps the program, OK ends it.
    m_boxes.script(dialogs::Button::Cancel);
    main()->close();
    EXPECT_TRUE(main()->isVisible());
    EXPECT_EQ(m_boxes.boxes().last().text, "你确定要退出Vorda仓库管理系统吗？");
    EXPECT_EQ(m_boxes.boxes().last().title, "询问");
    m_boxes.script(dialogs::Button::Ok);
    main()->close();
    EXPECT_FALSE(main()->isVisible());
    dates::Clock::reset();
}

// A server set that ZELMAR listed is not opened here: 确定 says who opens it.
TEST_F(MainRoad, AServerSetRowSaysZelmarOpensIt) {
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        sql::insertRow(system.db(), "帐套信息表", {{"ztmc", "srv_set"}, {"zjmc", "127.0.0.1:5432"}});
    }
    main()->show();
    ASSERT_EQ(list()->rowCount(), 2);
    list()->selectRow(1);
    m_boxes.clear();
    list()->BitBtn1Click();
    ASSERT_EQ(m_boxes.texts(), QStringList{"此帐套是服务器帐套，请用ZELMAR组装拆卸模块打开！"});
    EXPECT_EQ(m_boxes.boxes().last().title, "系统提示");
    EXPECT_TRUE(list()->isVisible());
    EXPECT_FALSE(login()->isVisible());
}

// A set file that is damaged (cut short, its pages after the first overwritten, empty) is named as such in one box,
// the cause before the list's own words; no login window comes for a set that did not open, and the list stays for
// another choice, which opens.
TEST_F(MainRoad, ADamagedSetFileIsNamedOnceAndNoLoginComes) {
    QFile builtin(paths::builtinSetPath());
    ASSERT_TRUE(builtin.open(QIODevice::ReadOnly));
    const QByteArray good = builtin.readAll();
    ASSERT_GT(good.size(), 8 * 4096);
    QByteArray randomPages = good.left(4096);
    for (int i = 4096; i < good.size(); ++i)
        randomPages += char((quint64(i) * 7919 + quint64(i) / 13) & 0xff);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"truncated", good.left(good.size() / 3)}, {"random pages", randomPages}, {"empty", QByteArray()}};
    QTemporaryDir dir;
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        for (const auto& c : cases) {
            QFile f(dir.filePath(QString(c.name) + ".mdb"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
            sql::insertRow(system.db(), "帐套信息表",
                           {{"ztbh", QString(c.name).left(4)}, {"ztmc", c.name}, {"bclj", f.fileName()}});
        }
    }
    main()->show();
    ASSERT_EQ(list()->rowCount(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        list()->selectRow(i + 1);
        m_boxes.clear();
        list()->BitBtn1Click();
        ASSERT_EQ(m_boxes.texts().size(), 1) << m_boxes.texts().join('|').toStdString();
        EXPECT_EQ(m_boxes.texts().first(), "帐套文件不能打开，可能已损坏或不是帐套文件！\n" + msg::connectFailed())
            << "the cause comes first";
        EXPECT_EQ(m_boxes.boxes().first().title, "严重错误");
        EXPECT_FALSE(login()->isVisible());
        EXPECT_TRUE(list()->isVisible());
        QFile left(dir.filePath(QString(cases[i].name) + ".mdb"));
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        EXPECT_EQ(left.readAll(), cases[i].bytes) << "a damaged file is left as it was";
    }
    list()->selectRow(0);
    m_boxes.clear();
    list()->BitBtn1Click();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join('|').toStdString();
    EXPECT_TRUE(login()->isVisible());
}

// The other program of the test below: KORVEX on the same program folder, whose password library does not load;
// it opens the built-in set and presses the login's 确定 with the administrator's password.
TEST(PasswordLibraryChild, LogsIn) {
    const QStringList args = testsupport::childArguments();
    if (args.value(0) != "login")
        GTEST_SKIP() << "run by MainRoad.APasswordLibraryThatCannotBeLoadedIsSaidByTheLogin";
    paths::setProgramFolder(args.at(1));
    LoginState::instance().reset();
    forms::createAll(korvexstart::entries());
    {
        testsupport::Boxes boxes;
        forms::get<Tform_main>()->show();
        forms::get<Tform_ztgl>()->selectRow(0);
        forms::get<Tform_ztgl>()->BitBtn1Click();
        Tform_user* login = forms::get<Tform_user>();
        login->findChild<QComboBox*>("ComboBox1")->setEditText("超级管理员");
        login->findChild<QLineEdit*>("Edit1")->setText("8888");
        QString escaped = "nothing";
        try {
            login->BitBtn1Click();
        } catch (const std::exception& e) {
            escaped = QString::fromUtf8(e.what());
        }
        testsupport::report("escaped " + escaped);
        testsupport::report("boxes " + boxes.texts().join('|'));
        testsupport::report(QString("login ") + (login->isVisible() ? "shown" : "gone"));
    }
    forms::clear();
}

// The password library cannot be loaded (a damaged file is found under its name): the login's own handler says so
// in the system's words, the login stays for another try, and the loader's words are in the program's log.
TEST_F(MainRoad, APasswordLibraryThatCannotBeLoadedIsSaidByTheLogin) {
    QString loaded; // the library as this program loaded it, by the name the loader was asked for
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name);
            if (QFileInfo(name).fileName().startsWith("libsodium"))
                *static_cast<QString*>(out) = QFileInfo(name).fileName();
            return 0;
        },
        &loaded);
    ASSERT_FALSE(loaded.isEmpty()) << "the shipped files were made with the library loaded";
    QTemporaryDir libraries;
    {
        QFile damaged(libraries.filePath(loaded));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a library\n");
    }
    const QByteArray searched = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", libraries.path().toLocal8Bit());
    testsupport::OtherProgram korvex("PasswordLibraryChild.LogsIn", {"login", m_folder.path()});
    if (searched.isNull())
        qunsetenv("LD_LIBRARY_PATH");
    else
        qputenv("LD_LIBRARY_PATH", searched);
    EXPECT_EQ(korvex.waitFor("escaped "), "nothing");
    EXPECT_EQ(korvex.waitFor("boxes "), "系统无法使用口令加密组件，请重新安装本系统！");
    EXPECT_EQ(korvex.waitFor("login "), "shown");
    EXPECT_EQ(korvex.finish(), 0) << korvex.reports().join(" / ").toStdString();
    QFile log(paths::dataFile("test_shell.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("password library " + loaded));
}

TEST_F(MainRoad, EnterTwiceAfterThePasswordLogsIn) {
    main()->show();
    list()->BitBtn1Click();
    ASSERT_TRUE(login()->isVisible());
    login()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(login()));
    auto* names = login()->findChild<QComboBox*>("ComboBox1");
    auto* password = login()->findChild<QLineEdit*>("Edit1");
    names->setCurrentIndex(names->findText("超级管理员"));
    emit names->activated(names->currentIndex());
    ASSERT_TRUE(password->hasFocus());
    QTest::keyClicks(password, "8888");
    // The first Enter walks onto 确定, the second presses it (keys go where the focus is).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), login()->findChild<QPushButton*>("BitBtn1"));
    EXPECT_TRUE(login()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join("|").toStdString();
    EXPECT_FALSE(login()->isVisible());
    EXPECT_TRUE(main()->setOpen());
    EXPECT_EQ(LoginState::instance().operatorName(), "超级管理员");
}

// A name typed into the login and Enter, then the password and Enter twice, the keys coming with no pause, each to
// the control that has the focus then: Enter moves from the name to the password as a choice from the list does.
TEST_F(MainRoad, EnterInTheNameMovesToThePassword) {
    main()->show();
    list()->BitBtn1Click();
    ASSERT_TRUE(login()->isVisible());
    ASSERT_TRUE(testsupport::activate(login()));
    auto* names = login()->findChild<QComboBox*>("ComboBox1");
    auto* password = login()->findChild<QLineEdit*>("Edit1");
    names->setFocus();
    testsupport::sendKeys(QList<testsupport::Stroke>{{Qt::Key_unknown, "超级管理员"}, testsupport::enter()} +
                          testsupport::strokes("8888") +
                          QList<testsupport::Stroke>{testsupport::enter(), testsupport::enter()});
    testsupport::deliver();
    EXPECT_EQ(names->currentText(), "超级管理员");
    EXPECT_EQ(password->text(), "8888");
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join("|").toStdString();
    EXPECT_FALSE(login()->isVisible());
    EXPECT_TRUE(main()->setOpen());
}

TEST_F(MainRoad, ThreeWrongPasswordsEndTheLogin) {
    main()->show();
    list()->BitBtn1Click();
    auto* names = login()->findChild<QComboBox*>("ComboBox1");
    auto* password = login()->findChild<QLineEdit*>("Edit1");
    names->setEditText("超级管理员");
    for (const char* wrong : {"1", "2"}) {
        password->setText(wrong);
        login()->BitBtn1Click();
    }
    EXPECT_TRUE(login()->isVisible());
    m_boxes.script(dialogs::Button::Cancel); // the exit question
    password->setText("3");
    login()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(),
              QStringList({"录入口令错误", "录入口令错误", "对不起，录入口令三次错误，你无权登陆本系统",
                           "你确定要退出Vorda仓库管理系统吗？"}));
    EXPECT_EQ(m_boxes.boxes().first().title, "用户登陆");
    EXPECT_FALSE(login()->isVisible());
    // Exit cancelled: a chosen set with the login pending; only 新增帐套 and 退出 can be used.
    EXPECT_TRUE(main()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_FALSE(main()->action("N3")->isEnabled());
    EXPECT_TRUE(main()->action("N2")->isEnabled());
    EXPECT_FALSE(main()->setOpen());
}

TEST_F(MainRoad, UnknownUserAndLeadingZerosAndCancel) {
    main()->show();
    list()->BitBtn1Click();
    auto* names = login()->findChild<QComboBox*>("ComboBox1");
    auto* password = login()->findChild<QLineEdit*>("Edit1");
    names->setEditText("无此人");
    password->setText("8888");
    login()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"录入口令错误"});
    password->setText("00088");
    EXPECT_EQ(password->text(), "88"); // leading zeros vanish as typed
    password->setText("12a");
    EXPECT_EQ(password->text(), "");
    EXPECT_EQ(m_boxes.texts().last(), "口令必须录入3-9位的数字！");
    password->setText("99999999999");
    EXPECT_EQ(password->text(), "");
    // 取消 in login mode returns to the state without a set, 打开账套 enabled again.
    login()->BitBtn2Click();
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_TRUE(main()->action("N3")->isEnabled());
    EXPECT_FALSE(main()->setOpen());
}

TEST_F(MainRoad, ShortcutsActOnlyForOfferedCommands) {
    main()->show();
    list()->close();
    QApplication::setActiveWindow(main());
    // Without a set: Ctrl+S (供应商资料) does nothing; Ctrl+O opens the list; Ctrl+E asks to exit.
    QTest::keyClick(main(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(m_boxes.events().isEmpty());
    EXPECT_FALSE(forms::window("Tform_gyszl")->isVisible());
    QTest::keyClick(main(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(list()->isVisible());
    list()->close();
    m_boxes.script(dialogs::Button::Cancel);
    QApplication::setActiveWindow(main());
    QTest::keyClick(main(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(m_boxes.texts(), QStringList{"你确定要退出Vorda仓库管理系统吗？"});

    // With a set: Ctrl+Alt+A is 入库登记.
    m_boxes.clear();
    list()->show();
    list()->BitBtn1Click();
    login()->findChild<QComboBox*>("ComboBox1")->setEditText("超级管理员");
    login()->findChild<QLineEdit*>("Edit1")->setText("8888");
    login()->BitBtn1Click();
    ASSERT_TRUE(main()->setOpen());
    QApplication::setActiveWindow(main());
    QTest::keyClick(main(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QWidget* goodsIn = forms::window("Tform_hprk");
    EXPECT_TRUE(goodsIn->isVisible());
    EXPECT_EQ(goodsIn->windowTitle(), "VordaKorvex3000标准版【入库单录入】");
    // Hidden commands have no shortcut and never act.
    for (const korvex::CommandSpec& c : korvex::commands()) {
        if (c.hidden) {
            EXPECT_FALSE(main()->action(c.name)->isEnabled()) << c.name.toStdString();
        }
    }
}

// Every gated command: refused without its key (exact text), and with it doing what its row says.
class Commands : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        loginAsAdministrator();
        rights::seedNewUser(data()->conn(), "无权限");
        Tform_main::setPageSetup([this](QWidget*, QPrinter*) { ++m_pageSetups; });
        launcher::setStarter([this](const launcher::Start& s) {
            m_started << s.program;
            return true;
        });
        m_boxes.clear();
    }
    void TearDown() override {
        Tform_main::setPageSetup({});
        launcher::setStarter({});
        KorvexFixture::TearDown();
    }
    void closeAll() {
        for (const QString& n : forms::names())
            if (QWidget* w = forms::window(n); w && w != main() && w->isVisible())
                w->close();
        main()->setEnabled(true);
    }
    int m_pageSetups = 0;
    QStringList m_started;
};

TEST_F(Commands, RefusedWithoutTheKeyGrantedWithIt) {
    const QString title = platform::Application::title();
    for (const korvex::CommandSpec& c : korvex::commands()) {
        if (c.key.isEmpty())
            continue;
        SCOPED_TRACE(c.name.toStdString());
        // Refused: beep and the exact text; nothing opens, the main window stays enabled.
        LoginState::instance().setLogin("无权限", paths::builtinMarker(), "2026-12-13");
        m_boxes.clear();
        main()->runCommand(c.name);
        ASSERT_EQ(m_boxes.boxes().size(), 1);
        EXPECT_EQ(m_boxes.events().first().kind, dialogs::Event::Beep);
        EXPECT_EQ(m_boxes.boxes().first().title, "警告");
        EXPECT_EQ(m_boxes.boxes().first().text, c.shortMessage ? "你未被授权使用此功能" : "你未被授权使用此功能！");
        EXPECT_TRUE(main()->isEnabled());
        if (!c.target.isEmpty() && forms::window(c.target)) {
            EXPECT_FALSE(forms::window(c.target)->isVisible());
        }

        // Granted.
        LoginState::instance().setLogin("超级管理员", paths::builtinMarker(), "2026-12-13");
        m_boxes.clear();
        main()->runCommand(c.name);
        if (c.target.isEmpty()) {
            closeAll();
            continue;
        }
        QWidget* w = forms::window(c.name == "N12" ? QStringLiteral("Tform_user") : c.target);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        if (c.placeholder) {
            EXPECT_TRUE(main()->isEnabled());
        } else {
            EXPECT_EQ(main()->isEnabled(), !c.disablesMain);
            if (!c.windowCaption.isEmpty()) {
                EXPECT_EQ(w->windowTitle(), c.plainCaption ? c.windowCaption : title + c.windowCaption);
            }
        }
        closeAll();
    }
    EXPECT_EQ(m_pageSetups, 1);
    EXPECT_EQ(m_started.size(), 1); // the calculator
}

TEST_F(Commands, TicksBeforeAndAfterTheGate) {
    LoginState& s = LoginState::instance();
    s.setLogin("无权限", paths::builtinMarker(), "2026-12-13");
    main()->runCommand("N32"); // refused, but 供应商 stays ticked
    EXPECT_TRUE(s.supplierTicked());
    EXPECT_TRUE(main()->action("N18")->isChecked());
    main()->runCommand("N33");
    EXPECT_TRUE(s.customerTicked());
    main()->runCommand("N18"); // refused: the tick comes after the gate
    EXPECT_TRUE(s.customerTicked());
    s.setLogin("超级管理员", paths::builtinMarker(), "2026-12-13");
    main()->runCommand("N18");
    EXPECT_TRUE(s.supplierTicked());
    EXPECT_FALSE(main()->action("N19")->isChecked());
}

TEST_F(Commands, AuxiliaryCommands) {
    // Stock correction warns first, then sets the button caption of the stock query.
    main()->runCommand("N54");
    EXPECT_TRUE(m_boxes.texts().first().startsWith("注意，库存量校正"));
    closeAll();
    // Help without a help file asks about the web site; Cancel opens nothing.
    QList<QUrl> opened;
    launcher::setOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Cancel);
    main()->runCommand("N83");
    EXPECT_TRUE(m_boxes.texts().first().startsWith("帮助文件不存在"));
    EXPECT_TRUE(opened.isEmpty());
    m_boxes.script(dialogs::Button::Ok);
    main()->runCommand("N76");
    ASSERT_EQ(opened.size(), 1);
    main()->runCommand("N74");
    EXPECT_EQ(opened.size(), 2);
    launcher::setOpener({});
    // The console toggles carry their state in their captions.
    main()->N112Click();
    EXPECT_TRUE(main()->findChild<QWidget*>("Panel5")->isVisible());
    EXPECT_FALSE(main()->findChild<QWidget*>("Panel1")->isVisible());
    EXPECT_EQ(main()->action("N113")->text(), "显示系统操作台");
    main()->N112Click();
    EXPECT_FALSE(main()->findChild<QWidget*>("Panel5")->isVisible());
    EXPECT_FALSE(main()->findChild<QWidget*>("Panel1")->isVisible());
    main()->N113Click();
    EXPECT_TRUE(main()->findChild<QWidget*>("Panel1")->isVisible());
    main()->N111Click();
    EXPECT_FALSE(main()->findChild<QWidget*>("ToolBar1")->isVisible());
    EXPECT_EQ(main()->action("N111")->text(), "显示菜单栏");
    // The stamp writes the operator before a print.
    sql::exec(data()->conn(), "UPDATE 系统信息表 SET yhmc='x'");
    main()->ActxtdyExecute();
    EXPECT_EQ(sql::scalar(data()->conn(), "SELECT yhmc FROM 系统信息表").toString(), "超级管理员");
}

} // namespace

namespace {

// Pictures of the main road for a person to look at: set VORDA_SCREENSHOTS to a folder.
class Screens : public KorvexFixture {};

TEST_F(Screens, MainRoad) {
    const QString folder = qEnvironmentVariable("VORDA_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VORDA_SCREENSHOTS to a folder to get the pictures";
    main()->resize(1100, 700);
    main()->show();
    main()->grab().save(folder + "/main-noset.png");
    list()->grab().save(folder + "/list.png");
    list()->BitBtn1Click();
    login()->findChild<QComboBox*>("ComboBox1")->setEditText("超级管理员");
    login()->grab().save(folder + "/login.png");
    login()->findChild<QLineEdit*>("Edit1")->setText("8888");
    login()->BitBtn1Click();
    main()->grab().save(folder + "/main-open.png");
    for (const char* button : {"SeSkinButton2", "SeSkinButton3"}) {
        main()->findChild<QPushButton*>(button)->click();
        main()->grab().save(folder + "/main-" + button + ".png");
    }
    main()->N112Click();
    main()->grab().save(folder + "/main-simple.png");
    main()->N113Click();
    main()->runCommand("N27");
    forms::window("Tform_hpzl")->grab().save(folder + "/placeholder.png");
}

} // namespace
