#include "placementcheck.h"
#include "serverkeys.h"
#include "windowmanager.h"
#include "windowsheet.h"

#include "tests/assembly/zelmarfixture.h"
#include "tests/support/otherprogram.h"
#include "tests/support/quickclerk.h"

#include "assembly/docwindow.h"
#include "assembly/moduleloginwindow.h"
#include "assembly/modulemainwindow.h"
#include "assembly/rights.h"
#include "assembly/setchooserwindow.h"
#include "assembly/startupwindows.h"
#include "printmanager/app.h"
#include "printmanager/printablegrid.h"
#include "printmanager/printmanagerwindow.h"
#include "printmanager/printsetupdialog.h"
#include "printmanager/tabledisplaywindow.h"
#include "printmanager/titledialogs.h"
#include "servertools/backupdisk.h"
#include "servertools/createsetpage.h"
#include "servertools/plovawindows.h"
#include "servertools/server.h"
#include "servertools/serverhostdialog.h"
#include "widgets/printcontentwindow.h"

#include "common/dates.h"
#include "platform/canvas/output.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

using testsupport::activate;
using testsupport::chooseLast;
using testsupport::clickCell;
using testsupport::gridTimersRan;
using testsupport::kWindowWait;
using testsupport::typingAt;

void expectPlacedRight(const QList<placement::Case>& cases) {
    const QStringList faults = placement::faults(cases);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

void expectNoOffences(const WindowSheet& sheet) {
    EXPECT_TRUE(sheet.offences().isEmpty()) << sheet.offences().size() << " offences:\n"
                                            << windowtext::describe(sheet.offences()).toStdString();
}

// Closes every shown window but `keep`.
void closeAllBut(QWidget* keep) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != keep && w->isVisible())
            w->close();
    if (keep)
        keep->setEnabled(true);
    settle();
}

// ZELMAR on a server set with the demo content, every command of its main window granted.
class ZelmarWindows : public ZelmarServerTest {
protected:
    void SetUp() override {
        ZelmarServerTest::SetUp();
        if (IsSkipped())
            return;
        dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        zelmar::setEndProgramHandler([] {});
        launcher::setStarter([](const launcher::Start&) { return true; });
        launcher::setOpener([](const QUrl&) { return true; });
        datagen::fillDemoContent(m_set->db());
        zelmar::createWindows();
    }
    void TearDown() override {
        if (m_pg) {
            zelmar::destroyWindows();
            zelmar::setEndProgramHandler({});
            launcher::setStarter({});
            launcher::setOpener({});
            dates::Clock::reset();
        }
        ZelmarServerTest::TearDown();
    }

    // Chooses the set and logs in as 张三; `seen` is told each window on the way.
    zelmar::Tform_main_scgl* logIn(const std::function<void(QWidget*, const QString&)>& seen) {
        addSet(database(), server(), hashOf("k"));
        addServer(server(), "", userFragment());
        zelmar::chooser()->show();
        seen(zelmar::chooser(), QStringLiteral("Tform_ztgl"));
        zelmar::chooser()->findChild<QPushButton*>("BitBtn1")->click();
        zelmar::Tform_user* login = zelmar::loginWindow();
        if (!login->isVisible())
            return nullptr;
        seen(login, QStringLiteral("Tform_user"));
        login->findChild<QComboBox*>("ComboBox1")->setEditText("张三");
        login->findChild<QLineEdit*>("Edit1")->setText("123");
        login->findChild<QPushButton*>("BitBtn1")->click();
        return zelmar::mainWindow()->isVisible() ? zelmar::mainWindow() : nullptr;
    }
};

TEST_F(ZelmarWindows, EveryWindowShowsItsWholeText) {
    dialogs::Recorder answers;
    WindowSheet sheet(QStringLiteral("ZELMAR"));
    const QStringList names = forms::names();
    const auto nameOf = [&](QWidget* w) {
        for (const QString& n : names)
            if (zelmar::window(n) == w)
                return n;
        return QString::fromLatin1(w->metaObject()->className());
    };

    zelmar::Tform_main_scgl* main = logIn([&](QWidget* w, const QString& name) { sheet.look(w, name); });
    ASSERT_TRUE(main);
    sheet.look(main, QStringLiteral("Tform_main_scgl"));

    const QStringList commands{"N1", "N19", "N20", "N22", "N23", "N4", "N6", "N7", "N12", "N13", "N18"};
    QStringList keys;
    for (const QString& c : commands)
        keys << c.toLower();
    zelmar::Rights(zelmar::Tform_data::instance().sc()).grant("张三", database(), keys);
    for (const QString& c : commands) {
        auto* action = main->findChild<QAction*>(c);
        ASSERT_TRUE(action) << s(c);
        action->trigger();
        settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main && w->isVisible()) {
                const QString name = nameOf(w);
                sheet.look(w, name);
                // The bills of materials and the two document queries are lists to read.
                if (name == QLatin1String("Tform_hpzl") || name == QLatin1String("Tform_zzcx") ||
                    name == QLatin1String("Tform_cxcx"))
                    sheet.expectRows(w, name, 15);
            }
        closeAllBut(main);
    }
    for (const QString& name : names) {
        QWidget* w = zelmar::window(name);
        if (!w || sheet.seen(name))
            continue;
        w->show();
        sheet.look(w, name);
        closeAllBut(main);
    }
    EXPECT_EQ(sheet.looked(), names.size());
    expectNoOffences(sheet);
}

// ZELMAR's windows stand inside the screen they open on; the chooser and the login (the twins of KORVEX's) are centred
// there at every showing, the evaluation report over the main window.
TEST_F(ZelmarWindows, EveryWindowPlacesItselfOnTheScreenItOpensOn) {
    dialogs::Recorder answers;
    zelmar::Tform_main_scgl* main = logIn([](QWidget*, const QString&) {});
    ASSERT_TRUE(main);
    QList<placement::Case> cases;
    for (const QString& name : forms::names()) {
        QWidget* w = zelmar::window(name);
        if (!w)
            continue;
        placement::Case c{name, w, placement::Expect::Inside};
        if (name == QLatin1String("Tform_ztgl") || name == QLatin1String("Tform_user"))
            c.expect = placement::Expect::Centred;
        if (name == QLatin1String("Tform_pgxxb"))
            c = {name, w, placement::Expect::OverOwner, main};
        cases << c;
    }
    EXPECT_EQ(cases.size(), forms::names().size());
    expectPlacedRight(cases);
}

// ZELMAR's dismantling lines as a quick clerk types them: keys right after a click on the current cell reach it, and
// a click there followed at once by a click elsewhere leaves the keys elsewhere.
TEST_F(ZelmarWindows, QuickClerkKeysReachTheCellClickedAndStayWhereTheFocusWent) {
    dialogs::Recorder answers;
    zelmar::Tform_main_scgl* main = logIn([](QWidget*, const QString&) {});
    ASSERT_TRUE(main);
    zelmar::Rights(zelmar::Tform_data::instance().sc()).grant("张三", database(), {"n7"});
    main->findChild<QAction*>("N7")->trigger();
    auto* doc = qobject_cast<zelmar::DocWindow*>(zelmar::window("Tform_sccxd"));
    ASSERT_TRUE(doc && doc->isVisible());
    ASSERT_TRUE(activate(doc));
    QTableWidget* grid = doc->grid();
    const auto cellText = [grid](int row, int column) {
        const QTableWidgetItem* it = grid->item(row, column);
        return it ? it->text() : QString();
    };

    grid->setFocus();
    grid->setCurrentCell(0, 5);
    clickCell(grid, 0, 5);
    for (const char key : {'7', '5'})
        QTest::keyClick(QApplication::focusWidget(), key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(cellText(0, 5), "75");

    QLineEdit* summary = doc->box("Edit19");
    grid->setFocus();
    grid->setCurrentCell(1, 5);
    clickCell(grid, 1, 5);
    QTest::mouseClick(summary, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), summary);
    QTest::keyClicks(summary, "AB");
    ASSERT_TRUE(gridTimersRan(grid));
    EXPECT_EQ(QApplication::focusWidget(), summary);
    QTest::keyClicks(QApplication::focusWidget(), "C");
    EXPECT_EQ(summary->text(), "ABC");
    EXPECT_EQ(cellText(1, 5), "");

    // A click alone on the current cell still opens its editor once no double click can follow.
    grid->setFocus();
    clickCell(grid, 1, 5);
    ASSERT_TRUE(gridTimersRan(grid));
    EXPECT_NE(grid->indexWidget(grid->currentIndex()), nullptr);
}

// ZELMAR's dismantling lines with keys typed on the keyboard through the X server, with no pause between them: a
// quantity into the current cell and, after Enter, the next into the cell Enter moved to; every key reaches its cell.
TEST_F(ZelmarWindows, QuickClerkKeysTypedOnTheKeyboardAtOnceReachTheLines) {
    if (!wm::onX() || !serverkeys::available())
        GTEST_SKIP() << "keys are typed through an X server with the XTEST extension";
    dialogs::Recorder answers;
    zelmar::Tform_main_scgl* main = logIn([](QWidget*, const QString&) {});
    ASSERT_TRUE(main);
    zelmar::Rights(zelmar::Tform_data::instance().sc()).grant("张三", database(), {"n7"});
    main->findChild<QAction*>("N7")->trigger();
    auto* doc = qobject_cast<zelmar::DocWindow*>(zelmar::window("Tform_sccxd"));
    ASSERT_TRUE(doc && doc->isVisible());
    ASSERT_TRUE(activate(doc));
    QTableWidget* grid = doc->grid();
    const auto cellText = [grid](int row, int column) {
        if (grid->currentRow() == row && grid->currentColumn() == column)
            if (auto* e = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex())))
                return e->text();
        const QTableWidgetItem* it = grid->item(row, column);
        return it ? it->text() : QString();
    };
    grid->setFocus();
    grid->setCurrentCell(0, 5);
    ASSERT_TRUE(serverkeys::type(QStringLiteral("606\r")));
    ASSERT_TRUE(wm::handled());
    const int row = grid->currentRow(), column = grid->currentColumn();
    EXPECT_EQ(cellText(0, 5), "606");
    ASSERT_TRUE(serverkeys::type(QStringLiteral("17\r")));
    ASSERT_TRUE(wm::handled());
    EXPECT_EQ(cellText(row, column), "17") << row << "," << column;
}

// ZELMAR's headers: a warehouse chosen in a document window moves on to the other warehouse, then to the code; the
// drop-downs of the document queries move on too.
TEST_F(ZelmarWindows, QuickClerkChoicesFromTheHeadersDropDownsMoveOn) {
    dialogs::Recorder answers;
    zelmar::Tform_main_scgl* main = logIn([](QWidget*, const QString&) {});
    ASSERT_TRUE(main);
    zelmar::Rights(zelmar::Tform_data::instance().sc()).grant("张三", database(), {"n6", "n7", "n12", "n13"});
    for (const char* command : {"N6", "N7"}) {
        main->findChild<QAction*>(command)->trigger();
        auto* doc =
            qobject_cast<zelmar::DocWindow*>(QApplication::activeWindow() ? QApplication::activeWindow() : nullptr);
        for (const char* name : {"Tform_sczzd", "Tform_sccxd"})
            if (zelmar::window(name)->isVisible())
                doc = qobject_cast<zelmar::DocWindow*>(zelmar::window(name));
        ASSERT_TRUE(doc) << command;
        ASSERT_TRUE(activate(doc));
        QComboBox* out = doc->combo("ComboBox4");
        QComboBox* in = doc->combo("ComboBox5");
        ASSERT_GT(out->count(), 0);
        const QString outChosen = chooseLast(out);
        EXPECT_EQ(typingAt(doc), in) << command;
        const QString inChosen = chooseLast(in);
        EXPECT_EQ(typingAt(doc), doc->box("Edit1")) << command;
        QTest::keyClicks(typingAt(doc), "M1");
        EXPECT_EQ(out->currentText(), outChosen);
        EXPECT_EQ(in->currentText(), inChosen);
        EXPECT_EQ(doc->box("Edit1")->text(), "M1");
        closeAllBut(main);
    }
    for (const char* command : {"N12", "N13"}) {
        main->findChild<QAction*>(command)->trigger();
        QWidget* query = zelmar::window(QString::fromLatin1(command) == "N12" ? "Tform_zzcx" : "Tform_cxcx");
        ASSERT_TRUE(query && query->isVisible()) << command;
        ASSERT_TRUE(activate(query));
        for (const char* name : {"ComboBox1", "ComboBox3"}) {
            auto* box = query->findChild<QComboBox*>(name);
            ASSERT_TRUE(box && box->count() > 0) << command << name;
            const QString chosen = chooseLast(box);
            ASSERT_NE(typingAt(query), box) << command << name;
            QTest::keyClicks(typingAt(query), "9");
            EXPECT_EQ(box->currentText(), chosen) << command << name;
        }
        closeAllBut(main);
    }
}

// Under a window manager every window ZELMAR's main window opens belongs to it: a click on the main window leaves
// it in front.
TEST_F(ZelmarWindows, EveryWindowOpenedFromTheMainWindowHasItAsOwner) {
    if (!wm::onX())
        GTEST_SKIP() << "owners are the window manager's: run under scripts/under-window-manager.sh";
    dialogs::Recorder answers;
    zelmar::Tform_main_scgl* main = logIn([](QWidget*, const QString&) {});
    ASSERT_TRUE(main);
    const QStringList commands{"N1", "N19", "N20", "N4", "N6", "N7", "N12", "N13", "N18"};
    QStringList keys;
    for (const QString& c : commands)
        keys << c.toLower();
    zelmar::Rights(zelmar::Tform_data::instance().sc()).grant("张三", database(), keys);
    for (const QString& c : commands) {
        main->findChild<QAction*>(c)->trigger();
        QWidget* opened = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main && w->isVisible() && w->windowType() != Qt::Popup)
                opened = w;
        ASSERT_TRUE(opened) << s(c);
        ASSERT_TRUE(wm::sync());
        EXPECT_EQ(wm::ownerOf(opened), wm::xWindow(main)) << s(c);
        main->raise();
        ASSERT_TRUE(wm::sync());
        EXPECT_TRUE(wm::stackedAbove(opened, main)) << s(c);
        closeAllBut(main);
    }
}

// Another program started from ZELMAR (VIVA) says something before its own window is on the screen: its message
// comes in front of ZELMAR's main window and is the active window, so that the clerk sees it and can answer it.
TEST_F(ZelmarWindows, AMessageOfAProgramStartedFromTheMainWindowComesToTheFront) {
    if (!wm::onX())
        GTEST_SKIP() << "the active window is the window manager's: run under scripts/under-window-manager.sh";
    dialogs::Recorder answers;
    zelmar::Tform_main_scgl* main = logIn([](QWidget*, const QString&) {});
    ASSERT_TRUE(main);
    ASSERT_TRUE(testsupport::activate(main));
    ASSERT_TRUE(wm::sync());
    ASSERT_EQ(wm::activeWindow(), wm::xWindow(main));
    // The clerk has just worked in the main window (the menu that starts the other program): the window manager
    // keeps a window the clerk is working in before windows that merely open.
    if (serverkeys::available()) {
        ASSERT_TRUE(serverkeys::type(QStringLiteral("\t")));
        ASSERT_TRUE(wm::handled());
    }
    for (const QString& parent : {QStringLiteral("unshown"), QStringLiteral("none")}) {
        testsupport::OtherProgram other(QStringLiteral("StartingProgram.Child"), {parent});
        const quint32 box = other.waitFor(QStringLiteral("box ")).toUInt();
        ASSERT_NE(box, 0u) << s(parent);
        EXPECT_TRUE(QTest::qWaitFor([box] { return wm::activeWindow() == box; }, testsupport::kWindowWait))
            << s(parent);
        EXPECT_TRUE(wm::stackedAbove(box, main)) << s(parent);
    }
}

// The other program of the test above: a message shown at its start, with its window not yet shown or without one;
// it reports the message's X window and stays until it is ended.
TEST(StartingProgram, Child) {
    const QStringList arguments = testsupport::childArguments();
    if (arguments.isEmpty())
        GTEST_SKIP() << "run by AMessageOfAProgramStartedFromTheMainWindowComesToTheFront";
    QWidget window;
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            testsupport::report(QStringLiteral("box ") + QString::number(box->winId()));
    });
    dialogs::information(arguments.first() == QLatin1String("unshown") ? &window : nullptr,
                         QStringLiteral("请先启动主程序后，再进行备份或恢复工作！"));
}

// A second ZELMAR started while the clerk works in the first one's 帐套转换: its set chooser comes in front of the
// transfer window and takes the focus, so that the clerk's clicks and keys reach the chooser.
TEST_F(ZelmarWindows, ASetChooserOpenedWhileAnotherProgramsWindowIsActiveComesToTheFront) {
    if (!wm::onX())
        GTEST_SKIP() << "the active window is the window manager's: run under scripts/under-window-manager.sh";
    dialogs::Recorder answers;
    zelmar::Tform_main_scgl* main = logIn([](QWidget*, const QString&) {});
    ASSERT_TRUE(main);
    zelmar::Rights(zelmar::Tform_data::instance().sc()).grant("张三", database(), {"n20"});
    main->findChild<QAction*>("N20")->trigger();
    QWidget* transfer = forms::window(QStringLiteral("Tform_ztzh"));
    ASSERT_TRUE(transfer && transfer->isVisible());
    ASSERT_TRUE(testsupport::activate(transfer));
    ASSERT_TRUE(wm::sync());
    ASSERT_EQ(wm::activeWindow(), wm::xWindow(transfer));
    // The clerk has just worked in the transfer window: the window manager keeps such a window before windows that
    // merely open.
    if (serverkeys::available()) {
        ASSERT_TRUE(serverkeys::type(QStringLiteral("\t")));
        ASSERT_TRUE(wm::handled());
    }
    testsupport::OtherProgram second(QStringLiteral("SecondZelmar.Child"), {m_folder->path()});
    const quint32 chooser = second.waitFor(QStringLiteral("chooser ")).toUInt();
    ASSERT_NE(chooser, 0u);
    EXPECT_TRUE(QTest::qWaitFor([chooser] { return wm::activeWindow() == chooser; }, testsupport::kWindowWait));
    EXPECT_TRUE(wm::stackedAbove(chooser, transfer));
}

// The other program of the test above: ZELMAR on the same program folder, showing its set chooser; it reports the
// chooser's X window and stays until it is ended.
TEST(SecondZelmar, Child) {
    const QStringList arguments = testsupport::childArguments();
    if (arguments.isEmpty())
        GTEST_SKIP() << "run by ASetChooserOpenedWhileAnotherProgramsWindowIsActiveComesToTheFront";
    paths::setProgramFolder(arguments.first());
    dialogs::Recorder answers;
    zelmar::setEndProgramHandler([] {});
    zelmar::createWindows();
    zelmar::chooser()->show();
    testsupport::report(QStringLiteral("chooser ") + QString::number(zelmar::chooser()->winId()));
    for (;;)
        QTest::qWait(20);
}

// The print manager on staged rows of a goods list.
class PrintManagerWindows : public ::testing::Test {
protected:
    void SetUp() override {
        datagen::writeDefaultSettings(m_folder.file("data/settings.ini"));
        const QString set = m_folder.file("sets/demo.mdb");
        QDir().mkpath(QFileInfo(set).absolutePath());
        {
            SqliteFile system = SqliteFile::create(m_folder.file("data/KORVEX.mdb"));
            datagen::createSchema(system.db(), schema::Database::System);
            sql::insertRow(system.db(), "系统信息表", {{"yhmc", "超级管理员"}, {"sjlj", set}});
            SqliteFile report = SqliteFile::create(m_folder.file("data/report.mdb"));
            datagen::createSchema(report.db(), schema::Database::Report);
            SqliteFile file = SqliteFile::create(set);
            datagen::createSchema(file.db(), schema::Database::AccountSet);
            const QList<QStringList> rows{{"货品编码", "货品名称", "规格", "单位", "数量", "平均单价", "金额"},
                                          {"HP0001", "强力双面胶带", "24mm×10m", "卷", "120", "1322.5", "158700.00"},
                                          {"HP0002", "不锈钢角码", "40×40", "个", "3000", "0.85", "2550.00"},
                                          {" 合  计", "", "", "", "3120", "", "161250.00"}};
            for (const QStringList& row : rows) {
                QVariantMap values;
                for (int i = 0; i < row.size(); ++i)
                    values.insert(QString::number(i + 1), row.at(i));
                sql::insertRow(file.db(), "打印内容表", values);
            }
        }
    }
    testsupport::ProgramFolder m_folder;
};

TEST_F(PrintManagerWindows, EveryWindowShowsItsWholeText) {
    dialogs::Recorder answers;
    WindowSheet sheet(QStringLiteral("qxprinter"));
    qxprinter::App app;
    app.dysz()->show();
    sheet.look(app.dysz(), QStringLiteral("Tform_dysz"));
    const QList<QPair<QString, QWidget*>> others{{"Tform_bgsz", app.bgsz()},
                                                 {"Tform_dysz_01", app.dysz01()},
                                                 {"Tform_crlbt", app.crlbt()},
                                                 {"Tform_bdzd", app.bdzd()}};
    for (const auto& [name, w] : others) {
        w->show();
        sheet.look(w, name);
        closeAllBut(app.dysz());
    }
    expectNoOffences(sheet);
}

// Calls `look` once a top-level window of the type is shown (inside the loop of a dialog that is being shown), then
// leaves the loop that `look` ends.
template <class Window> void whenShown(std::function<void(Window*)> look) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<Window*>(w); found && found->isVisible()) {
                poll->stop();
                poll->deleteLater();
                look(found);
                return;
            }
    });
    poll->start(20);
}

// 打印 of the print manager on each screen: its set-up dialog centred on the screen as the programs' windows are, then
// the preview maximised with the paper at its own size (zoom 100 %) and its whole tool bar in view.
TEST_F(PrintManagerWindows, PrintPreviewPlacesItselfMaximisedAtFullSizeWithItsToolBarWhole) {
    dialogs::Recorder answers;
    canvas::OutputMode ask;
    ask.mode = canvas::Mode::Ask;
    canvas::setOutputMode(ask);
    const auto askAgain = qScopeGuard([] { canvas::setOutputMode({}); });
    qxprinter::App app;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const std::string on = std::to_string(area.width()) + "x" + std::to_string(area.height());
        app.dysz()->hide();
        app.dysz()->setScreen(screen);
        app.dysz()->move(area.topLeft());
        app.dysz()->show();
        ASSERT_TRUE(placement::waitForTheWindowManager(app.dysz())) << on;
        bool setUpSeen = false, previewSeen = false;
        whenShown<canvas::PrintSetupDialog>([&](canvas::PrintSetupDialog* setup) {
            setUpSeen = true;
            EXPECT_TRUE(placement::waitForTheWindowManager(setup)) << on;
            EXPECT_EQ(setup->windowTitle(), "打印设置") << on;
            EXPECT_TRUE(placement::near(placement::frameOf(setup).center(), area.center()))
                << on << ": the set-up dialog's frame centre " << placement::frameOf(setup).center().x() << ","
                << placement::frameOf(setup).center().y();
            whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
                previewSeen = true;
                EXPECT_TRUE(placement::waitForTheWindowManager(preview)) << on;
                placement::shoot(screen, QStringLiteral("qxprinter-preview"), 1);
                EXPECT_EQ(preview->windowTitle(), "Vorda报表打印预览") << on;
                EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized) << on;
                EXPECT_EQ(placement::frameOf(preview), area) << on;
                auto* pages = preview->findChild<QPrintPreviewWidget*>();
                ASSERT_TRUE(pages);
                EXPECT_DOUBLE_EQ(pages->zoomFactor(), 1.0) << on;
                EXPECT_EQ(pages->zoomMode(), QPrintPreviewWidget::CustomZoom) << on;
                auto* bar = preview->findChild<QToolBar*>();
                ASSERT_TRUE(bar);
                auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
                EXPECT_FALSE(more && more->isVisible()) << on << ": the tool bar folds its end away";
                for (QAction* a : bar->actions())
                    if (QWidget* w = bar->widgetForAction(a); w && a->isVisible()) {
                        EXPECT_TRUE(w->isVisible() && bar->rect().contains(w->geometry()))
                            << on << ": " << s(a->text().isEmpty() ? w->objectName() : a->text());
                    }
                preview->reject();
            });
            setup->accept(); // 预览 is the set-up's first choice
        });
        app.dysz()->BitBtn1Click();
        EXPECT_TRUE(setUpSeen) << on;
        EXPECT_TRUE(previewSeen) << on;
    }
}

// The print manager's windows stand inside the screen they open on; the designer, the content settings, the title
// input, the column chooser and the print set-up are centred there at every showing.
TEST_F(PrintManagerWindows, EveryWindowPlacesItselfOnTheScreenItOpensOn) {
    dialogs::Recorder answers;
    qxprinter::App app;
    app.dysz()->show();
    qxprinter::TColumnChooser chooser({QStringLiteral("货品编码"), QStringLiteral("货品名称")}, {true, true},
                                      app.dysz());
    qxprinter::TFCOM_PRINTSETUP setup(app.dysz()->stringdysz()->grid(), app.dysz());
    using placement::Expect;
    expectPlacedRight({{"Tform_dysz", app.dysz(), Expect::Inside},
                       {"Tform_bgsz", app.bgsz(), Expect::Centred},
                       {"Tform_dysz_01", app.dysz01(), Expect::Centred},
                       {"Tform_crlbt", app.crlbt(), Expect::Centred},
                       {"Tform_bdzd", app.bdzd(), Expect::Inside},
                       {"TColumnChooser", &chooser, Expect::Centred},
                       {"TFCOM_PRINTSETUP", &setup, Expect::Centred}});
}

// Under a window manager the print manager's designer and content window belong to the print manager's window, and
// PLOVA's host window to its server page.
TEST_F(PrintManagerWindows, TheWindowsItOpensHaveItAsOwner) {
    if (!wm::onX())
        GTEST_SKIP() << "owners are the window manager's: run under scripts/under-window-manager.sh";
    dialogs::Recorder answers;
    qxprinter::App app;
    app.dysz()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.dysz(), kWindowWait));
    app.dysz()->SpeedButton1Click();
    app.dysz()->BitBtn6Click();
    for (QWidget* w : {static_cast<QWidget*>(app.bgsz()), static_cast<QWidget*>(app.dysz01())}) {
        ASSERT_TRUE(w->isVisible()) << s(w->objectName());
        ASSERT_TRUE(wm::sync());
        EXPECT_EQ(wm::ownerOf(w), wm::xWindow(app.dysz())) << s(w->objectName());
        app.dysz()->raise();
        ASSERT_TRUE(wm::sync());
        EXPECT_TRUE(wm::stackedAbove(w, app.dysz())) << s(w->objectName());
    }
    closeAllBut(nullptr);
}

TEST(ServerToolWindows, TheHostWindowHasTheServerPageAsOwner) {
    if (!wm::onX())
        GTEST_SKIP() << "owners are the window manager's: run under scripts/under-window-manager.sh";
    dialogs::Recorder answers;
    testsupport::ProgramFolder folder;
    datagen::writeDefaultSettings(folder.file("data/settings.ini"));
    datagen::buildSystemDatabase(folder.file("data/KORVEX.mdb"));
    plova::Forms forms;
    forms.server()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(forms.server(), kWindowWait));
    forms.server()->SpeedButton1Click();
    ASSERT_TRUE(forms.hjfw()->isVisible());
    ASSERT_TRUE(wm::sync());
    EXPECT_EQ(wm::ownerOf(forms.hjfw()), wm::xWindow(forms.server()));
    forms.server()->raise();
    ASSERT_TRUE(wm::sync());
    EXPECT_TRUE(wm::stackedAbove(forms.hjfw(), forms.server()));
    closeAllBut(nullptr);
}

// PLOVA's two pages and its host window stand inside the screen they open on.
TEST(ServerToolWindows, EveryWindowPlacesItselfOnTheScreenItOpensOn) {
    dialogs::Recorder answers;
    testsupport::ProgramFolder folder;
    datagen::writeDefaultSettings(folder.file("data/settings.ini"));
    datagen::buildSystemDatabase(folder.file("data/KORVEX.mdb"));
    // VIVA's window closes itself at once while no server set is current; it places itself as PLOVA's do.
    using placement::Expect;
    plova::Forms forms;
    expectPlacedRight({{"Tform_server", forms.server(), Expect::Inside},
                       {"Tform_xzzt", forms.xzzt(), Expect::Inside},
                       {"TForm_HJFW", forms.hjfw(), Expect::Inside}});
}

TEST(ServerToolWindows, EveryWindowShowsItsWholeText) {
    dialogs::Recorder answers;
    testsupport::ProgramFolder folder;
    datagen::writeDefaultSettings(folder.file("data/settings.ini"));
    datagen::buildSystemDatabase(folder.file("data/KORVEX.mdb"));
    {
        WindowSheet sheet(QStringLiteral("PLOVA"));
        plova::Forms forms;
        const QList<QPair<QString, QWidget*>> windows{
            {"Tform_server", forms.server()}, {"Tform_xzzt", forms.xzzt()}, {"TForm_HJFW", forms.hjfw()}};
        for (const auto& [name, w] : windows) {
            w->show();
            sheet.look(w, name);
            closeAllBut(nullptr);
        }
        expectNoOffences(sheet);
    }
    {
        WindowSheet sheet(QStringLiteral("VIVA"));
        viva::TBackup_Disk window;
        window.show();
        sheet.look(&window, QStringLiteral("TBackup_Disk"));
        window.close();
        expectNoOffences(sheet);
    }
}

} // namespace
