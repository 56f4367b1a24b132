#include "servertoolsfixture.h"

#include "servertools/backupdisk.h"
#include "servertools/serverbackup.h"

#include "common/dates.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using servertools::CurrentSet;
using servertools::ServerBackup;

// The system database names a current server set; the set holds one table with one row.
class Backup : public ServerToolsTest {
protected:
    void SetUp() override {
        ServerToolsTest::SetUp();
        if (IsSkipped())
            return;
        dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        m_name = uniqueName("viva");
        {
            pgadmin::Connection admin(socketServer(), userFragment(), "postgres");
            pgadmin::createDatabase(admin.db(), m_name);
        }
        {
            pgadmin::Connection set(socketServer(), userFragment(), m_name);
            sql::exec(set.db(), "CREATE TABLE goods (name text)");
            sql::exec(set.db(), "INSERT INTO goods VALUES ('original')");
        }
        // The shipped system database, made once per run.
        static QTemporaryDir* made = nullptr;
        if (!made) {
            made = new QTemporaryDir;
            datagen::buildSystemDatabase(made->filePath("KORVEX.mdb"));
        }
        ASSERT_TRUE(QFile::copy(made->filePath("KORVEX.mdb"), file("data/KORVEX.mdb")));
        m_system = SqliteFile::open(file("data/KORVEX.mdb"));
        sql::updateWhere(m_system.db(), "系统信息表", {{"bak", "1"}, {"zjmc", socketServer()}, {"ztmc", m_name}}, {});
        sql::insertRow(m_system.db(), "系统路径表", {{"zjmc", socketServer()}, {"1", integrated()}, {"2", ""}});
    }
    void TearDown() override {
        dates::Clock::reset();
        m_system.close();
        ServerToolsTest::TearDown();
    }
    CurrentSet current() const { return ServerBackup::readCurrent(m_system.db()); }
    QString goods() const {
        return valueIn(m_name, "SELECT string_agg(name, ',' ORDER BY name) FROM goods").toString();
    }
    void change() const {
        pgadmin::Connection set(socketServer(), userFragment(), m_name);
        sql::exec(set.db(), "UPDATE goods SET name = 'changed'");
    }
    qlonglong scratchDatabases() const {
        return valueIn("postgres", "SELECT count(*) FROM pg_database WHERE datname ~ '^vorda_(new|old)_'").toLongLong();
    }
    QString card() const { return "2026-12-13." + m_name; }
    QStringList files() const { return QDir(m_cards.path()).entryList(QDir::Files | QDir::Hidden); }

    QString m_name;
    SqliteFile m_system;
    QTemporaryDir m_cards;
};

TEST_F(Backup, TheCurrentSetAndItsCardsComeFromTheSystemDatabase) {
    const CurrentSet set = current();
    EXPECT_EQ(set.bak, "1");
    EXPECT_EQ(set.server, socketServer());
    EXPECT_EQ(set.database, m_name);
    EXPECT_EQ(set.fragment, integrated());
    EXPECT_EQ(set.sjlj, "");

    const QStringList names{card(), "2026-01-02." + m_name,        "2026-01-02.other",
                            m_name, "." + card() + ".x1y2z3.part", "2026-01-02." + m_name + "x"};
    for (const QString& name : names)
        QFile(m_cards.filePath(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(ServerBackup::cards(m_cards.path(), m_name), (QStringList{"2026-01-02." + m_name, card()}));
    EXPECT_TRUE(ServerBackup::cards(m_cards.path(), "").isEmpty());

    sql::updateWhere(m_system.db(), "系统信息表", {{"bak", ""}}, {});
    EXPECT_EQ(current().bak, "");
}

TEST_F(Backup, TodaysCardIsWrittenOnceAndAFailedDumpLeavesNoFile) {
    EXPECT_EQ(ServerBackup::backup(current(), m_cards.path()), ServerBackup::BackupResult::Written);
    EXPECT_EQ(files(), QStringList{card()});
    EXPECT_GT(QFileInfo(m_cards.filePath(card())).size(), 0);
    EXPECT_EQ(ServerBackup::backup(current(), m_cards.path() + "/"), ServerBackup::BackupResult::TodayExists);

    dates::Clock::set(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    CurrentSet gone = current();
    gone.database = "no_such_database";
    EXPECT_THROW(ServerBackup::backup(gone, m_cards.path()), sql::Error);
    gone = current();
    gone.fragment.clear(); // no login method: nothing runs
    EXPECT_THROW(ServerBackup::backup(gone, m_cards.path()), sql::Error);
    gone = current();
    gone.database = "bad name";
    EXPECT_THROW(ServerBackup::backup(gone, m_cards.path()), sql::Error);
    EXPECT_EQ(files(), QStringList{card()});
}

TEST_F(Backup, ARestoreBringsTheSetBackAndFailuresLeaveItAsItWas) {
    ASSERT_EQ(ServerBackup::backup(current(), m_cards.path()), ServerBackup::BackupResult::Written);
    change();
    ServerBackup::restore(current(), m_cards.path(), card());
    EXPECT_EQ(goods(), "original");
    EXPECT_EQ(scratchDatabases(), 0);

    change();
    // A corrupt card.
    const QString corrupt = "2026-12-01." + m_name;
    {
        QFile f(m_cards.filePath(corrupt));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PGDMP this is not an archive");
    }
    EXPECT_THROW(ServerBackup::restore(current(), m_cards.path(), corrupt), sql::Error);
    EXPECT_EQ(goods(), "changed");
    // The set in use by someone else.
    {
        pgadmin::Connection user(socketServer(), userFragment(), m_name);
        try {
            ServerBackup::restore(current(), m_cards.path(), card());
            ADD_FAILURE() << "a set in use must not be replaced";
        } catch (const sql::Error& e) {
            EXPECT_FALSE(e.text().isEmpty());
        }
        EXPECT_EQ(sql::scalar(user.db(), "SELECT name FROM goods").toString(), "changed");
    }
    // A card that is not (or no longer) there.
    EXPECT_THROW(ServerBackup::restore(current(), m_cards.path(), "2026-11-11." + m_name), Failure);
    EXPECT_THROW(ServerBackup::restore(current(), m_cards.path(), ""), Failure);
    EXPECT_EQ(goods(), "changed");
    EXPECT_EQ(scratchDatabases(), 0);
}

TEST_F(Backup, LeavingEmptiesBakOnlyWithoutAFileSet) {
    ServerBackup::leave(m_system.db());
    EXPECT_EQ(current().bak, "");
    sql::updateWhere(m_system.db(), "系统信息表", {{"bak", "1"}, {"sjlj", "/sets/a.mdb"}}, {});
    ServerBackup::leave(m_system.db());
    EXPECT_EQ(current().bak, "1");
}

class VivaWindow : public Backup {
protected:
    void SetUp() override {
        Backup::SetUp();
        if (IsSkipped())
            return;
        m_window = std::make_unique<viva::TBackup_Disk>();
    }
    void TearDown() override {
        m_window.reset();
        Backup::TearDown();
    }
    void clickCard(const QString& name) {
        auto* list = m_window->findChild<QListWidget*>("ListView1");
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }
    QString backupQuestion() const { return "您确认要备份数据库名称为【" + m_name + "】的数据库吗?"; }
    QString restoreQuestion() const { return "您确认要恢复数据库名称为【" + m_name + "】的数据库吗??"; }
    std::unique_ptr<viva::TBackup_Disk> m_window;
};

TEST_F(VivaWindow, WithoutBakItSaysSoAndCloses) {
    sql::updateWhere(m_system.db(), "系统信息表", {{"bak", ""}}, {});
    m_window->show();
    EXPECT_EQ(m_boxes.texts(), QStringList{"请先启动主程序后，再进行备份或恢复工作！"});
    QTest::qWait(20);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_TRUE(m_window->listedCards().isEmpty());
}

TEST_F(VivaWindow, BackupAndRestoreWithTheirMessages) {
    m_window->show();
    m_window->setFolder(m_cards.path());
    EXPECT_EQ(m_window->windowTitle(), "数据备份恢复管理");
    EXPECT_EQ(m_window->findChild<QLabel*>("Label3")->text(), m_name);
    EXPECT_EQ(m_window->findChild<QLabel*>("Label6")->text(), card());
    ASSERT_TRUE(m_boxes.texts().isEmpty()) << s(m_boxes.texts().join('|'));

    // Restoring from an empty folder.
    m_boxes.script(dialogs::Button::Yes);
    m_window->BitBtn2Click();
    EXPECT_EQ(m_boxes.texts(), (QStringList{restoreQuestion(), "对不起没有发现备份卡,无法恢复数据."}));

    m_boxes.clear();
    m_boxes.script(dialogs::Button::No);
    QTest::mouseClick(m_window->findChild<QPushButton*>("BitBtn4"), Qt::LeftButton);
    EXPECT_TRUE(files().isEmpty());
    m_boxes.script(dialogs::Button::Yes);
    QTest::mouseClick(m_window->findChild<QPushButton*>("BitBtn4"), Qt::LeftButton);
    EXPECT_EQ(m_boxes.texts(), (QStringList{backupQuestion(), backupQuestion(), "【" + m_name + "】数据库备份完成!!"}));
    EXPECT_EQ(m_boxes.boxes().last().icon, dialogs::Icon::None);
    EXPECT_EQ(m_window->listedCards(), QStringList{card()});

    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    m_window->BitBtn4Click();
    EXPECT_EQ(m_boxes.texts(), (QStringList{backupQuestion(), "本路径下已有今天做的备份卡."}));

    change();
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    m_window->BitBtn2Click();
    EXPECT_EQ(m_boxes.texts(), (QStringList{restoreQuestion(), "对不起,请重新选择要恢复的备份."}));

    // A card chosen, then another folder and back: the choice is gone.
    clickCard(card());
    EXPECT_EQ(m_window->selectedCard(), card());
    QTemporaryDir other;
    QFile(other.filePath("2026-01-01.other")).open(QIODevice::WriteOnly);
    m_window->setFolder(other.path());
    EXPECT_TRUE(m_window->listedCards().isEmpty());
    m_window->setFolder(m_cards.path());
    EXPECT_EQ(m_window->selectedCard(), "");

    // A click beside every card chooses none.
    clickCard(card());
    auto* list = m_window->findChild<QListWidget*>("ListView1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->viewport()->width() - 2, list->viewport()->height() - 2));
    EXPECT_EQ(m_window->selectedCard(), "");

    clickCard(card());
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    QTest::mouseClick(m_window->findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(m_boxes.texts(), (QStringList{restoreQuestion(), "【" + m_name + "】数据库恢复完成!!"}));
    EXPECT_EQ(goods(), "original");

    // A failed restore says why and changes nothing.
    change();
    {
        pgadmin::Connection user(socketServer(), userFragment(), m_name);
        m_boxes.clear();
        m_boxes.script(dialogs::Button::Yes);
        m_window->BitBtn2Click();
        ASSERT_EQ(m_boxes.boxes().size(), 2);
        EXPECT_EQ(m_boxes.boxes().last().icon, dialogs::Icon::Error);
    }
    EXPECT_EQ(goods(), "changed");

    QTest::mouseClick(m_window->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(current().bak, "");
}

TEST_F(VivaWindow, ASystemDatabaseItCannotReadIsReported) {
    m_system.close();
    QFile::remove(file("data/KORVEX.mdb"));
    m_window->show();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().text, "数据库备份恢复系统连接基础数据库出错！");
    EXPECT_EQ(m_boxes.boxes().first().title, "警告");
    EXPECT_EQ(m_boxes.beeps(), 1);
    EXPECT_TRUE(m_window->isVisible());
    m_system = SqliteFile::create(file("data/KORVEX.mdb")); // for the fixture's tear-down
}

} // namespace
