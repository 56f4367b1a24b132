#include "zelmarfixture.h"

#include "assembly/moduleloginwindow.h"
#include "assembly/modulemainwindow.h"
#include "assembly/modulerightswindow.h"
#include "assembly/rights.h"
#include "assembly/scmodelschema.h"
#include "assembly/setchooserwindow.h"
#include "assembly/settransferwindow.h"
#include "assembly/startupwindows.h"

#include "common/dates.h"
#include "common/pgadmin.h"
#include "common/stocksteps.h"
#include "platform/launcher.h"
#include "platform/registry.h"
#include "servertools/backupdisk.h"
#include "tests/support/quickclerk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

namespace {

using namespace zelmar;

// The windows of one run, with the end of the program, PLOVA's start and web pages recorded.
class ZelmarRun : public ZelmarServerTest {
protected:
    void SetUp() override {
        ZelmarServerTest::SetUp();
        if (IsSkipped())
            return;
        dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        setEndProgramHandler([this] { ++m_ended; });
        launcher::setStarter([this](const launcher::Start& s) {
            m_started << s.program;
            return true;
        });
        launcher::setOpener([this](const QUrl& u) {
            m_opened << u.toString();
            return true;
        });
        createWindows();
    }
    void TearDown() override {
        if (m_pg) {
            destroyWindows();
            setEndProgramHandler({});
            launcher::setStarter({});
            launcher::setOpener({});
            dates::Clock::reset();
        }
        ZelmarServerTest::TearDown();
    }
    template <class T> T* child(QWidget* w, const QString& name) {
        T* c = w->findChild<T*>(name);
        EXPECT_TRUE(c) << s(name);
        return c;
    }
    void click(QWidget* w, const QString& name) { child<QPushButton>(w, name)->click(); }
    // The chooser on a list whose first server row is the test set.
    void openChooser() {
        addSet(database(), server(), hashOf("k"));
        addServer(server(), "", userFragment());
        chooser()->show();
    }
    void logIn(const QString& user, const QString& pw) {
        Tform_user* login = loginWindow();
        child<QComboBox>(login, "ComboBox1")->setEditText(user);
        child<QLineEdit>(login, "Edit1")->setText(pw);
        click(login, "BitBtn1");
    }

    int m_ended = 0;
    QStringList m_started, m_opened;
};

// The login as a clerk keys it, the keys coming with no pause, each to the control that has the focus then: ↓ on the
// blank name gives the first user, a name typed and Enter moves on to the password, and the password typed next is
// the password, not more of the name.
TEST_F(ZelmarRun, TheLoginsNameTakesArrowsAndEnterMovesToThePassword) {
    openChooser();
    click(chooser(), "BitBtn1");
    Tform_user* login = loginWindow();
    ASSERT_TRUE(login->isVisible());
    ASSERT_TRUE(testsupport::activate(login));
    auto* name = child<QComboBox>(login, "ComboBox1");
    auto* password = child<QLineEdit>(login, "Edit1");
    name->setFocus();
    ASSERT_EQ(name->currentText(), "");
    testsupport::sendKeys({testsupport::key(Qt::Key_Down)});
    testsupport::deliver();
    EXPECT_EQ(name->currentText(), name->itemText(0));
    EXPECT_EQ(testsupport::typingAt(login), name);

    name->setEditText(QString());
    testsupport::sendKeys(QList<testsupport::Stroke>{{Qt::Key_unknown, "张三"}, testsupport::enter()} +
                          testsupport::strokes("123") +
                          QList<testsupport::Stroke>{testsupport::enter(), testsupport::enter()});
    testsupport::deliver();
    EXPECT_EQ(name->currentText(), "张三");
    EXPECT_EQ(password->text(), "123");
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join("|").toStdString();
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(mainWindow()->isVisible());
}

TEST_F(ZelmarRun, ChooserLoginAndMainWindow) {
    openChooser();
    Tform_ztgl* z = chooser();
    EXPECT_EQ(z->windowTitle(), "Vorda组装拆卸通用模块【帐套管理】");
    EXPECT_EQ(z->grid()->rowCount(), 1) << "the built-in file set is not listed";
    EXPECT_TRUE(child<QPushButton>(z, "BitBtn1")->isEnabled());
    EXPECT_TRUE(m_boxes.boxes().isEmpty());

    click(z, "BitBtn1");
    Tform_user* login = loginWindow();
    EXPECT_FALSE(z->isVisible());
    ASSERT_TRUE(login->isVisible());
    EXPECT_EQ(login->windowTitle(), "用户登陆");
    EXPECT_EQ(child<QComboBox>(login, "ComboBox1")->count(), 2);

    logIn("张三", "0999");
    EXPECT_EQ(child<QLineEdit>(login, "Edit1")->text(), "999") << "leading zeros vanish as typed";
    EXPECT_EQ(m_boxes.texts(), QStringList{"录入口令错误"});
    EXPECT_TRUE(login->isVisible());
    logIn("张三", "123");
    EXPECT_FALSE(login->isVisible());
    Tform_main_scgl* main = mainWindow();
    ASSERT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), "Vorda组装拆卸通用模块");
    const QStringList panels{"用户名称", "张三",     "帐套路径", server(),
                             "帐套名称", database(), "系统日期", "2026-12-13"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(main->panelText(i), panels.at(i)) << i;
    EXPECT_EQ(m_ended, 0);

    // A refused command, then a granted one.
    m_boxes.clear();
    main->findChild<QAction*>("N6")->trigger();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().at(0).title, "警告");
    EXPECT_EQ(m_boxes.texts(), QStringList{"你未被授权使用此功能！"});
    EXPECT_FALSE(window("Tform_sczzd")->isVisible());
    Rights(Tform_data::instance().sc()).grant("张三", database(), {"n6"});
    m_boxes.clear();
    main->findChild<QAction*>("N6")->trigger();
    EXPECT_TRUE(m_boxes.boxes().isEmpty());
    QWidget* doc = window("Tform_sczzd");
    EXPECT_TRUE(doc->isVisible());
    EXPECT_EQ(doc->windowTitle(), "商品组装单");
    EXPECT_FALSE(main->isEnabled());
    doc->close();
    EXPECT_TRUE(main->isEnabled());

    // 退出: Cancel keeps the run, OK ends it.
    m_boxes.script(dialogs::Button::Cancel);
    main->N2Click();
    EXPECT_EQ(m_ended, 0);
    EXPECT_TRUE(main->isVisible());
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    main->N2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"你确定要退出Vorda通用组装拆卸模块V1.0.0吗?"});
    EXPECT_EQ(m_ended, 1);
    EXPECT_FALSE(main->isVisible());
}

TEST_F(ZelmarRun, CloseBoxEndsWithoutAQuestionAndHelpAsksBeforeTheWebPage) {
    openChooser();
    click(chooser(), "BitBtn1");
    logIn("超级管理员", "");
    EXPECT_EQ(m_boxes.texts(), QStringList{"录入口令错误"}) << "the set has no such user";
    logIn("李四", "");
    Tform_main_scgl* main = mainWindow();
    ASSERT_TRUE(main->isVisible());

    m_boxes.clear();
    m_boxes.script(dialogs::Button::Cancel);
    main->N17Click();
    EXPECT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_TRUE(m_opened.isEmpty());
    m_boxes.script(dialogs::Button::Ok);
    main->N17Click();
    EXPECT_EQ(m_opened, QStringList{"https://www.vorda.example/download/help/"});

    m_boxes.clear();
    main->close();
    EXPECT_TRUE(m_boxes.boxes().isEmpty());
    EXPECT_EQ(m_ended, 1);
}

TEST_F(ZelmarRun, ThirdWrongPasswordAndTheLoginsCloseBoxEndTheProgram) {
    openChooser();
    click(chooser(), "BitBtn1");
    logIn("张三", "1");
    logIn("王五", "");
    EXPECT_EQ(m_ended, 0);
    logIn("张三", "3");
    EXPECT_EQ(m_boxes.texts().last(), "对不起，录入口令三次错误，你无权登陆本系统");
    EXPECT_EQ(m_ended, 1);
    EXPECT_FALSE(mainWindow()->isVisible());
}

TEST_F(ZelmarRun, ChooserRefusalsAndThePasswordBoxes) {
    // Only the file set: nothing to open.
    chooser()->show();
    EXPECT_FALSE(child<QPushButton>(chooser(), "BitBtn1")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(chooser(), "BitBtn4")->isEnabled());
    EXPECT_EQ(m_boxes.texts(), QStringList{"系统现在无可用帐套，请先创建帐套以后再登录系统!"});
    destroyWindows();
    createWindows();
    m_boxes.clear();

    // A server without a login row: the exact refusal and nothing opens.
    addSet(database(), "nohost", hashOf("k"));
    chooser()->show();
    click(chooser(), "BitBtn1");
    EXPECT_EQ(m_boxes.texts(), QStringList{"服务器【 nohost　】暂时不可用，请先测试连接后再进入系统！"});
    EXPECT_FALSE(loginWindow()->isVisible());
    EXPECT_TRUE(chooser()->isVisible());

    // Removing the row: a wrong password keeps the box open, the right one removes the row.
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    click(chooser(), "BitBtn4");
    auto* box = child<QGroupBox>(chooser(), "GroupBox1");
    EXPECT_TRUE(box->isVisible());
    child<QLineEdit>(chooser(), "Edit1")->setText("K");
    click(chooser(), "BitBtn5");
    EXPECT_EQ(m_boxes.texts().last(), "帐套口令错误");
    EXPECT_TRUE(box->isVisible());
    child<QLineEdit>(chooser(), "Edit1")->setText("k");
    click(chooser(), "BitBtn5");
    EXPECT_EQ(m_boxes.texts().last(), "此帐套在帐套列表中已成功被删除");
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(chooser()->grid()->rowCount(), 0);
    EXPECT_EQ(count(system(), "SELECT count(*) FROM 帐套信息表 WHERE zjmc = 'nohost'"), 0);

    // 新增&N starts PLOVA from the program folder and ends.
    click(chooser(), "BitBtn3");
    EXPECT_EQ(m_started, QStringList{paths::programFolder() + "/PLOVA"});
    EXPECT_EQ(m_ended, 1);
}

TEST_F(ZelmarRun, NetworkEntryFromThePopUpMenuTwice) {
    openChooser();
    Tform_ztgl* z = chooser();
    m_boxes.script(dialogs::Button::Yes);
    z->N1Click();
    child<QLineEdit>(z, "Edit2")->setText("k");
    click(z, "BitBtn7");
    EXPECT_EQ(m_boxes.texts().last(), "此帐套已成功的增加为网络帐套");
    m_boxes.clear();
    z->N1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"此帐套已是网络帐套！"});
    pgadmin::Connection admin(server(), userFragment(), "postgres");
    EXPECT_EQ(sql::scalar(admin.db(), "SELECT count(*) FROM mvckdatebase WHERE ztmc = ?", {database()}).toInt(), 1);
    sql::exec(admin.db(), "DROP TABLE mvckdatebase");
}

// A set that a restore cut off after its swap holds (the restored copy in place, admitting nobody, the old set kept
// under the run's name): the login names the hold and what to do, as the set's own state, not as an unforeseen error;
// 确定 says the same. The cut run is undone afterwards as the next VIVA undoes it.
TEST_F(ZelmarRun, ALoginToASetACutRestoreHoldsIsToldWhatToDo) {
    openChooser();
    QTemporaryDir cards;
    const QString card = cards.filePath("2026-12-13." + database());
    pgadmin::dump(server(), userFragment(), database(), card);
    m_set->db().close(); // the test's own connection would refuse the swap
    {
        pgadmin::ReplacingRestore cut(server(), userFragment(), database(), card);
        cut.swapIn(true);
    } // gone without its end, as a VIVA killed after the swap
    const auto undo = qScopeGuard([&] {
        pgadmin::sweepRestores(
            server(), userFragment(),
            [](const QString&, const QString&, const QString&) -> std::optional<bool> { return false; });
    });
    const QString hold = "帐套【" + database() + "】上次的恢复被中断，暂不能使用，请启动VIVA完成恢复！";
    click(chooser(), "BitBtn1");
    Tform_user* login = loginWindow();
    ASSERT_TRUE(login->isVisible());
    EXPECT_EQ(m_boxes.texts(), QStringList{hold});
    m_boxes.clear();
    logIn("张三", "123");
    EXPECT_EQ(m_boxes.texts(), QStringList{hold});
    EXPECT_TRUE(login->isVisible());
}

// VIVA works on the set ZELMAR last logged into; it forgets it on leaving, and the next login names it again.
TEST_F(ZelmarRun, EachLoginNamesTheSetVivaServes) {
    addSet(database(), server(), hashOf("k"));
    addServer(server(), "", userFragment());
    Rights(sc()).grant("张三", database(), {"n22"});
    for (int day = 1; day <= 2; ++day) {
        destroyWindows();
        createWindows();
        chooser()->show();
        click(chooser(), "BitBtn1");
        logIn("张三", "123");
        ASSERT_TRUE(mainWindow()->isVisible()) << day;
        m_boxes.clear();
        viva::TBackup_Disk viva;
        viva.show();
        EXPECT_TRUE(m_boxes.texts().isEmpty()) << day << ": " << s(m_boxes.texts().join('|'));
        EXPECT_EQ(viva.findChild<QLabel*>("Label3")->text(), database()) << day;
        EXPECT_TRUE(viva.isVisible()) << day;
        viva.close();
        EXPECT_EQ(sql::scalar(system(), "SELECT bak FROM 系统信息表 ORDER BY seq LIMIT 1").toString(), "") << day;
    }
}

// 帐套转换 says what moves and what stays before it moves anything; it reaches the set the documents leave through
// the list's server, which settles a save there that was cut off between its two commits (the document goes with the
// movement that never happened), and each moved document names the set whose stock holds its movement.
TEST_F(ZelmarRun, TheTransferSaysWhatMovesAndWhatStaysAndSettlesACutSaveFirst) {
    openChooser();
    addSet("另一帐套", server());
    Rights(sc()).grant("张三", database(), {"n20"});
    click(chooser(), "BitBtn1");
    logIn("张三", "123");
    ASSERT_TRUE(mainWindow()->isVisible());
    const QList<QVariant> cut =
        sql::rowValues(m_set->db(), "SELECT (SELECT system_identifier FROM pg_control_system())::text, oid "
                                    "FROM pg_database WHERE datname = current_database()")
            .first();
    QVariant txid;
    {
        sql::Transaction never(m_set->db()); // rolled back: the server never committed the cut save
        txid = sql::scalar(m_set->db(), "SELECT txid_current()");
    }
    for (const char* zzbh : {"ZZD-CUT", "ZZD-OK"}) {
        sql::exec(sc(), "INSERT INTO sczzd (zzbh, ztmc) VALUES (?, ?)", {zzbh, database()});
        sql::exec(sc(), "INSERT INTO sczzd_xx (zzbh, ztmc) VALUES (?, ?)", {zzbh, database()});
    }
    ScModelSchema::preparePendingTable(sc());
    sql::exec(sc(),
              "INSERT INTO pending_saves (kind, zzbh, txid, cluster, dboid, ztmc) VALUES (0, 'ZZD-CUT', ?, ?, ?, ?)",
              {txid, cut.at(0), cut.at(1), database()});

    mainWindow()->N20Click();
    auto* w = forms::get<Tform_ztzh>();
    ASSERT_TRUE(w->isVisible());
    const auto pick = [&](const QString& name) {
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            if (w->grid()->item(r, 1)->text() == name)
                w->grid()->setCurrentCell(r, 0);
    };
    pick(database());
    w->BitBtn7Click();
    pick("另一帐套");
    w->BitBtn8Click();
    const QString question = "帐套转换后，原帐套内容将不存在，你确定要转换当前帐套吗？";
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Cancel);
    w->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{question});
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE ztmc = ?", {database()}), 2);

    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    w->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), (QStringList{question, "帐套数据转换成功！"}));
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE zzbh = 'ZZD-CUT'"), 0);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd_xx WHERE zzbh = 'ZZD-CUT'"), 0);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM pending_saves"), 0);
    EXPECT_EQ(sql::scalar(sc(), "SELECT ztmc || '/' || origin FROM sczzd WHERE zzbh = 'ZZD-OK'").toString(),
              "另一帐套/" + database());
}

// 帐套转换 of a set with a save in flight waits for the save's lock: meanwhile the wait cursor shows the wait, and
// once the save has ended the transfer goes through.
TEST_F(ZelmarRun, TheTransferShowsTheWaitWhileASaveOfTheSetIsInFlight) {
    openChooser();
    addSet("另一帐套", server());
    Rights(sc()).grant("张三", database(), {"n20"});
    click(chooser(), "BitBtn1");
    logIn("张三", "123");
    ASSERT_TRUE(mainWindow()->isVisible());
    // A save cut off between its two commits, which the transfer settles once it holds the set's posting lock.
    const QList<QVariant> cut =
        sql::rowValues(m_set->db(), "SELECT (SELECT system_identifier FROM pg_control_system())::text, oid "
                                    "FROM pg_database WHERE datname = current_database()")
            .first();
    QVariant txid;
    {
        sql::Transaction never(m_set->db());
        txid = sql::scalar(m_set->db(), "SELECT txid_current()");
    }
    sql::exec(sc(), "INSERT INTO sczzd (zzbh, ztmc) VALUES ('ZZD-CUT', ?)", {database()});
    ScModelSchema::preparePendingTable(sc());
    sql::exec(sc(),
              "INSERT INTO pending_saves (kind, zzbh, txid, cluster, dboid, ztmc) VALUES (0, 'ZZD-CUT', ?, ?, ?, ?)",
              {txid, cut.at(0), cut.at(1), database()});
    mainWindow()->N20Click();
    auto* w = forms::get<Tform_ztzh>();
    ASSERT_TRUE(w->isVisible());
    const auto pick = [&](const QString& name) {
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            if (w->grid()->item(r, 1)->text() == name)
                w->grid()->setCurrentCell(r, 0);
    };
    pick(database());
    w->BitBtn7Click();
    pick("另一帐套");
    w->BitBtn8Click();

    // Another clerk's save holds the set's posting lock until the transfer waits for it; what the window shows is
    // read while the transfer waits, and the save ends then.
    QSemaphore holding;
    bool waited = false;
    Qt::CursorShape shown = Qt::ArrowCursor;
    const QString setConnection = m_set->db().connectionName();
    std::thread save([&] {
        {
            QSqlDatabase saving = QSqlDatabase::cloneDatabase(setConnection, "saving-clerk");
            EXPECT_TRUE(saving.open());
            sql::Transaction tx(saving);
            stock::lockForPosting(saving);
            holding.release();
            waited = QTest::qWaitFor(
                [&] { return sql::scalar(saving, "SELECT count(*) FROM pg_locks WHERE NOT granted").toInt() > 0; },
                120000); // a hang guard only
            if (const QCursor* c = QApplication::overrideCursor())
                shown = c->shape();
            tx.commit();
        }
        QSqlDatabase::removeDatabase("saving-clerk");
    });
    holding.acquire();
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    w->BitBtn1Click();
    save.join();
    EXPECT_TRUE(waited);
    EXPECT_EQ(shown, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_boxes.texts(),
              (QStringList{"帐套转换后，原帐套内容将不存在，你确定要转换当前帐套吗？", "帐套数据转换成功！"}));
}

// A login arms VIVA only for a user who may back up or restore the set: a clerk's login leaves it unarmed, even
// after a login that armed it.
TEST_F(ZelmarRun, OnlyALoginWithTheBackupOrRestoreRightArmsViva) {
    addSet(database(), server(), hashOf("k"));
    addServer(server(), "", userFragment());
    Rights(sc()).grant("张三", database(), {"n23"});
    Rights(sc()).grant("李四", database(), {"n6", "n12"});
    const struct {
        const char* user;
        const char* password;
        const char* bak;
    } logins[] = {{"张三", "123", "张三"}, {"李四", "", ""}};
    for (const auto& l : logins) {
        SCOPED_TRACE(l.user);
        destroyWindows();
        createWindows();
        chooser()->show();
        click(chooser(), "BitBtn1");
        logIn(l.user, l.password);
        ASSERT_TRUE(mainWindow()->isVisible());
        EXPECT_EQ(sql::scalar(system(), "SELECT bak FROM 系统信息表 ORDER BY seq LIMIT 1").toString(), l.bak);
        EXPECT_EQ(sql::scalar(system(), "SELECT ztmc FROM 系统信息表 ORDER BY seq LIMIT 1").toString(), database());
        m_boxes.clear();
        viva::TBackup_Disk viva;
        viva.show();
        const QStringList said = m_boxes.texts();
        EXPECT_EQ(said,
                  QString(l.bak).isEmpty() ? QStringList{"请先启动主程序后，再进行备份或恢复工作！"} : QStringList{});
    }
}

TEST_F(ZelmarRun, MissingSystemDatabaseRepairsTheDataSourceAndEnds) {
    m_system.close();
    QFile::remove(file("data/KORVEX.mdb"));
    chooser()->show();
    EXPECT_EQ(m_boxes.texts(), QStringList{"系统无法预知的错误,请重新启动本系统，如有问题请联系Vorda软件开发商！"});
    EXPECT_EQ(m_boxes.boxes().at(0).title, "错误");
    EXPECT_EQ(registry::value("software\\odbc\\odbc.ini\\marvistal", "DriverID").toString(), "25");
    EXPECT_EQ(m_ended, 1);
    EXPECT_FALSE(QFile::exists(file("data/KORVEX.mdb")));
}

TEST_F(ZelmarRun, MissingScModelKeepsTheUserInTheChooser) {
    m_sc.close();
    QFile::remove(file("sc_model.mdb"));
    openChooser();
    click(chooser(), "BitBtn1");
    EXPECT_EQ(m_boxes.texts(), QStringList{"无法预知的严重系统错误!!"});
    EXPECT_TRUE(chooser()->isVisible());
    EXPECT_FALSE(loginWindow()->isVisible());
}

TEST_F(ZelmarRun, RightsWindowGrantsAndDeletes) {
    openChooser();
    click(chooser(), "BitBtn1");
    logIn("超级管理员", "");
    logIn("张三", "123");
    Rights(Tform_data::instance().sc()).grant("张三", database(), {"n1"});
    mainWindow()->N1Click();
    Tform_yhsq* w = rightsWindow();
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(mainWindow()->isEnabled());
    auto* user = child<QComboBox>(w, "ComboBox1");
    user->setCurrentText("李四");
    w->ComboBox1Click();
    w->box("n6")->setChecked(true);
    w->box("n12")->setChecked(true);
    m_boxes.clear();
    click(w, "BitBtn1");
    EXPECT_EQ(m_boxes.texts(), QStringList{"此用户已成功被授权!"});
    EXPECT_EQ(Rights(Tform_data::instance().sc()).granted("李四", database()), (QStringList{"n6", "n12"}));

    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    click(w, "BitBtn3");
    child<QLineEdit>(w, "Edit1")->setText("5");
    click(w, "BitBtn11");
    EXPECT_EQ(m_boxes.texts().last(), "用户口令错误，无法删除。");
    child<QLineEdit>(w, "Edit1")->clear();
    click(w, "BitBtn11");
    EXPECT_EQ(m_boxes.texts().last(), "删除用户权限成功");
    EXPECT_TRUE(Rights(Tform_data::instance().sc()).granted("李四", database()).isEmpty());
    w->close();
    EXPECT_TRUE(mainWindow()->isEnabled());
}

} // namespace
