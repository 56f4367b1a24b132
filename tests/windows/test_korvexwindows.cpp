#include "placementcheck.h"
#include "windowmanager.h"
#include "windowsheet.h"

#include "tests/support/korvexfixture.h"
#include "tests/support/quickclerk.h"

#include "shell/commands.h"
#include "shell/splashwindow.h"

#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/launcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Rows a list or query window shows at its opening size: a screenful worth reading without enlarging the window.
constexpr int kUsefulRows = 15;

const QStringList& listAndQueryWindows() {
    static const QStringList names{"Tform_gyszl",   "TForm_ckzl",    "Tform_ygzl",    "Tform_hpzl",    "Tform_rkcx",
                                   "Tform_rkcx_qb", "Tform_ckcx",    "Tform_ckcx_qb", "Tform_tkcx",    "Tform_tkcx_qb",
                                   "Tform_shcx",    "Tform_shcx_qb", "Tform_pdcx",    "Tform_pdcx_qb", "Tform_kccx",
                                   "Tform_pjdjxg",  "Tform_csrkcx",  "Tform_kctjb",   "Tform_kcjjx",   "Tform_lkccx",
                                   "Tform_kchz",    "Tform_hpbxb",   "Tform_jxchz",   "Tform_wplx",    "Tform_jylc"};
    return names;
}

// The windows that their design centres on the screen: the account-set list, the login, the two user windows, the
// audit centre, initial stock, goods out, loss, lend-out and return, the print-content settings, the two report
// printers.
const QStringList& centredByDesign() {
    static const QStringList names{"Tform_ztgl", "Tform_user", "Tform_xzyh",   "Tform_yhkl", "Tform_shzx",
                                   "Tform_csrk", "Tform_hpck", "Tform_hpsh",   "Tform_hpjc", "Tform_hphr",
                                   "Tform_rbb",  "Tform_wbb",  "Tform_dysz_01"};
    return names;
}

// Every KORVEX window opened as a clerk opens it (the menu command after logging in to the demo set), then the
// windows that only other windows open, shown on their own.
class KorvexWindows : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        launcher::setStarter([](const launcher::Start&) { return true; });
        launcher::setOpener([](const QUrl&) { return true; });
    }
    void TearDown() override {
        launcher::setStarter({});
        launcher::setOpener({});
        KorvexFixture::TearDown();
    }

    // Closes every window but the main window, as the clerk does before the next command.
    void closeOthers() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main() && w->isVisible())
                w->close();
        main()->setEnabled(true);
        settle();
    }

    // The goods list with 显示库存量 ticked, its stock panel filled for every goods in turn.
    void lookAtStockPanel(QWidget* goodsList) {
        auto* tick = goodsList->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        auto* goods = goodsList->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        ASSERT_TRUE(tick && goods);
        tick->click();
        const QString name = QStringLiteral("Tform_hpzl-显示库存量");
        m_sheet.look(goodsList, name);
        for (int r = 0; r < goods->model()->rowCount(); ++r) {
            goods->selectRow(r);
            m_sheet.lookAgain(goodsList, name);
        }
    }

    WindowSheet m_sheet{QStringLiteral("KORVEX")};
};

TEST_F(KorvexWindows, EveryWindowShowsItsWholeText) {
    // Questions some commands ask on the way are answered with their default.
    dialogs::Recorder answers;

    {
        Tform_plash splash;
        splash.show();
        m_sheet.look(&splash, QStringLiteral("Tform_plash"));
    }

    main()->showMaximized();
    settle();
    ASSERT_TRUE(list()->isVisible());
    m_sheet.look(list(), QStringLiteral("Tform_ztgl"));
    list()->selectRow(0);
    list()->BitBtn1Click();
    ASSERT_TRUE(login()->isVisible());
    m_sheet.look(login(), QStringLiteral("Tform_user"));
    login()->findChild<QComboBox*>("ComboBox1")->setEditText("超级管理员");
    login()->findChild<QLineEdit*>("Edit1")->setText("8888");
    login()->BitBtn1Click();
    ASSERT_TRUE(main()->setOpen());
    m_sheet.look(main(), QStringLiteral("Tform_main"));
    main()->N112Click(); // 显示简洁操作台
    m_sheet.look(main(), QStringLiteral("Tform_main-简洁操作台"));
    main()->N112Click();

    for (const korvex::CommandSpec& c : korvex::commands()) {
        if (c.target.isEmpty() || c.hidden || c.placeholder || m_sheet.seen(c.target))
            continue;
        try {
            main()->runCommand(c.name);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name.toStdString() << ": " << e.what();
        }
        settle();
        if (QWidget* w = forms::window(c.target); w && w->isVisible()) {
            m_sheet.look(w, c.target);
            if (listAndQueryWindows().contains(c.target))
                m_sheet.expectRows(w, c.target, kUsefulRows);
            if (c.target == QLatin1String("Tform_hpzl"))
                lookAtStockPanel(w);
        }
        closeOthers();
    }

    // Pickers, record dialogs and the other windows that windows open.
    for (const QString& name : forms::names()) {
        QWidget* w = forms::window(name);
        if (!w || m_sheet.seen(name) || name == QLatin1String("Tform_dyty"))
            continue;
        w->show();
        m_sheet.look(w, name);
        closeOthers();
    }

    EXPECT_GE(m_sheet.looked(), 60);
    EXPECT_TRUE(m_sheet.offences().isEmpty()) << m_sheet.offences().size() << " offences:\n"
                                              << windowtext::describe(m_sheet.offences()).toStdString();
}

// Each window, the splash included, stands inside the screen it opens on; those centred by design are centred there
// at every showing. The main window opens maximised.
TEST_F(KorvexWindows, EveryWindowPlacesItselfOnTheScreenItOpensOn) {
    dialogs::Recorder answers;
    loginAsAdministrator();
    Tform_plash splash;
    QList<placement::Case> cases{{QStringLiteral("Tform_plash"), &splash, placement::Expect::Centred}};
    for (const QString& name : forms::names()) {
        QWidget* w = forms::window(name);
        if (w && w != main())
            cases << placement::Case{
                name, w, centredByDesign().contains(name) ? placement::Expect::Centred : placement::Expect::Inside};
    }
    EXPECT_GE(cases.size(), 60);
    const QStringList faults = placement::faults(cases);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

// Under a window manager every window opened from another belongs to it (WM_TRANSIENT_FOR): the manager keeps it
// above its owner, so that a click on the greyed main window while 货品资料 is open leaves 货品资料 in front.
TEST_F(KorvexWindows, EveryWindowOpenedFromAnotherHasItAsOwner) {
    if (!wm::onX())
        GTEST_SKIP() << "owners are the window manager's: run under scripts/under-window-manager.sh";
    dialogs::Recorder answers;
    loginAsAdministrator();
    ASSERT_TRUE(wm::sync());
    int opened = 0;
    for (const korvex::CommandSpec& c : korvex::commands()) {
        if (c.target.isEmpty() || c.hidden || c.placeholder)
            continue;
        main()->runCommand(c.name);
        QWidget* w = forms::window(c.target);
        if (!w || !w->isVisible()) {
            closeOthers();
            continue;
        }
        ++opened;
        ASSERT_TRUE(wm::sync());
        EXPECT_EQ(wm::ownerOf(w), wm::xWindow(main())) << c.name.toStdString() << " " << c.target.toStdString();
        closeOthers();
    }
    EXPECT_GE(opened, 40);

    // A click on the main window raises it, and the window it owns with it.
    main()->runCommand("N27");
    QWidget* goods = forms::window(QStringLiteral("Tform_hpzl"));
    ASSERT_TRUE(goods && goods->isVisible());
    ASSERT_TRUE(wm::sync());
    main()->raise();
    ASSERT_TRUE(wm::sync());
    EXPECT_TRUE(wm::stackedAbove(goods, main()));
    closeOthers();

    // A picker belongs to the window that opened it.
    main()->runCommand("N32");
    QWidget* goodsIn = forms::window(QStringLiteral("Tform_hprk"));
    ASSERT_TRUE(goodsIn && goodsIn->isVisible());
    QMetaObject::invokeMethod(goodsIn, "SpeedButton3Click");
    QWidget* warehouses = forms::window(QStringLiteral("TForm_ckzl"));
    ASSERT_TRUE(warehouses && warehouses->isVisible());
    ASSERT_TRUE(wm::sync());
    EXPECT_EQ(wm::ownerOf(warehouses), wm::xWindow(goodsIn));
    goodsIn->raise();
    ASSERT_TRUE(wm::sync());
    EXPECT_TRUE(wm::stackedAbove(warehouses, goodsIn));
    closeOthers();
}

// A set chosen in 帐套管理 whose file is damaged: the box that says so belongs to the list, stands in front of it and
// is the active window, so that the clerk reads it and its 确定 takes the keys; its words name the damage first.
TEST_F(KorvexWindows, ADamagedSetsBoxComesToTheFrontOverTheSetList) {
    if (!wm::onX())
        GTEST_SKIP()
            << "owners and the active window are the window manager's: run under scripts/under-window-manager.sh";
    QTemporaryDir dir;
    QFile damaged(dir.filePath("damaged.mdb"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        sql::insertRow(system.db(), "帐套信息表", {{"ztbh", "dmg"}, {"ztmc", "damaged"}, {"bclj", damaged.fileName()}});
    }
    main()->show();
    ASSERT_TRUE(list()->isVisible());
    ASSERT_EQ(list()->rowCount(), 2);
    list()->selectRow(1);
    ASSERT_TRUE(testsupport::activate(list()));
    ASSERT_TRUE(wm::sync());

    struct Seen {
        bool shown = false, active = false, above = false;
        quint32 owner = 0;
        QString text;
    } seen;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || seen.shown)
            return;
        seen.shown = true;
        look.stop();
        EXPECT_TRUE(wm::sync());
        seen.active =
            QTest::qWaitFor([box] { return wm::activeWindow() == wm::xWindow(box); }, testsupport::kWindowWait);
        seen.owner = wm::ownerOf(box);
        seen.above = wm::stackedAbove(box, list());
        seen.text = box->text();
        box->accept();
    });
    look.start();
    {
        dialogs::Shown onTheScreen;
        list()->BitBtn1Click();
    }
    look.stop();
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.active) << "the box is not the active window";
    EXPECT_EQ(seen.owner, wm::xWindow(list()));
    EXPECT_TRUE(seen.above);
    EXPECT_TRUE(seen.text.startsWith("帐套文件不能打开，可能已损坏或不是帐套文件！")) << seen.text.toStdString();
    EXPECT_TRUE(list()->isVisible());
    EXPECT_FALSE(login()->isVisible());
}

// 楷体_GB2312 is not a Debian face: the title takes the nearest installed face of its kind, not whatever the font
// system falls back to.
TEST_F(KorvexWindows, VersionTitleUsesTheNearestInstalledRegularScriptFace) {
    QWidget* version = forms::window(QStringLiteral("Tform_bqxx"));
    ASSERT_TRUE(version);
    auto* title = version->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_TRUE(title);
    const QString family = QFontInfo(title->font()).family();
    EXPECT_TRUE(platform::kaiFamilies().contains(family, Qt::CaseInsensitive)) << family.toStdString();
    // install-deps.sh brings a regular-script face, so the Song-style fallback is not what the clerk sees.
    EXPECT_FALSE(family.startsWith(QLatin1String("Noto Serif"), Qt::CaseInsensitive)) << family.toStdString();
    EXPECT_TRUE(title->font().bold());
}

} // namespace
