#include "servertoolsfixture.h"

#include "servertools/backupdisk.h"
#include "servertools/serverbackup.h"

#include "assembly/documents.h"
#include "assembly/models.h"
#include "assembly/rights.h"
#include "assembly/settransfer.h"
#include "common/dates.h"
#include "common/paths.h"
#include "common/schema.h"
#include "common/settings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>
#include <thread>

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
        // Removed when the run ends.
        static std::unique_ptr<QTemporaryDir> made;
        if (!made) {
            made = std::make_unique<QTemporaryDir>();
            datagen::buildSystemDatabase(made->filePath("KORVEX.mdb"));
        }
        ASSERT_TRUE(QFile::copy(made->filePath("KORVEX.mdb"), file("data/KORVEX.mdb")));
        m_system = SqliteFile::open(file("data/KORVEX.mdb"));
        sql::updateWhere(m_system.db(), "系统信息表",
                         {{"bak", datagen::superAdministrator()}, {"zjmc", socketServer()}, {"ztmc", m_name}}, {});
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
    EXPECT_EQ(set.bak, datagen::superAdministrator());
    EXPECT_EQ(set.server, socketServer());
    EXPECT_EQ(set.database, m_name);
    EXPECT_EQ(set.fragment, integrated());
    EXPECT_EQ(set.sjlj, "");

    const QStringList names{card(),
                            "2026-01-02." + m_name,
                            "2026-01-02.other",
                            m_name,
                            "." + card() + ".x1y2z3.part",
                            "2026-01-02." + m_name + "x",
                            card() + ".zelmar",
                            "x2026-01-02." + m_name,
                            "2026-13-02." + m_name};
    for (const QString& name : names)
        QFile(m_cards.filePath(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(ServerBackup::cards(m_cards.path(), m_name), (QStringList{"2026-01-02." + m_name, card()}));
    EXPECT_TRUE(ServerBackup::cards(m_cards.path(), "").isEmpty());

    sql::updateWhere(m_system.db(), "系统信息表", {{"bak", ""}}, {});
    EXPECT_EQ(current().bak, "");
}

TEST_F(Backup, TodaysCardIsWrittenOnceAndAFailedDumpLeavesNoFile) {
    EXPECT_EQ(ServerBackup::backup(current(), m_cards.path()), ServerBackup::BackupResult::Written);
    EXPECT_EQ(files(), (QStringList{card(), card() + ".zelmar"}));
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
    EXPECT_EQ(files(), (QStringList{card(), card() + ".zelmar"}));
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
        datagen::buildScModel(file("sc_model.mdb")); // the rights of whoever armed VIVA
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

// VIVA does what the ZELMAR user who armed it may do in the set: nothing without either right, and of the two works
// only the one whose right the user holds now.
TEST_F(VivaWindow, ItWorksWithinTheRightsOfTheUserWhoArmedIt) {
    {
        SqliteFile sc = SqliteFile::open(file("sc_model.mdb"));
        zelmar::Rights rights(sc.db());
        rights.grant("备份员", m_name, {"n22"});
        rights.grant("恢复员", m_name, {"n23"});
        rights.grant("别处", "other_set", {"n22", "n23"});
        rights.grant("文员", m_name, {"n6", "n12"});
    }
    const QString refused = "你未被授权使用此功能！";
    const QString unarmed = "请先启动主程序后，再进行备份或恢复工作！";
    const struct {
        const char* bak;
        bool opens, backs, restores;
    } cases[] = {{"备份员", true, true, false},
                 {"恢复员", true, false, true},
                 {"别处", false, false, false},
                 {"文员", false, false, false},
                 {"nobody", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bak);
        sql::updateWhere(m_system.db(), "系统信息表", {{"bak", QString::fromUtf8(c.bak)}}, {});
        m_boxes.clear();
        viva::TBackup_Disk viva;
        viva.show();
        if (!c.opens) {
            EXPECT_EQ(m_boxes.texts(), QStringList{unarmed});
            continue;
        }
        EXPECT_TRUE(m_boxes.texts().isEmpty());
        viva.setFolder(m_cards.path());
        m_boxes.clear();
        if (c.backs)
            m_boxes.script(dialogs::Button::No);
        viva.BitBtn4Click();
        EXPECT_EQ(m_boxes.texts(), c.backs ? QStringList{backupQuestion()} : QStringList{refused});
        m_boxes.clear();
        if (c.restores)
            m_boxes.script(dialogs::Button::No);
        viva.BitBtn2Click();
        EXPECT_EQ(m_boxes.texts(), c.restores ? QStringList{restoreQuestion()} : QStringList{refused});
        if (!c.restores) {
            EXPECT_EQ(m_boxes.boxes().first().title, "警告");
        }
    }
    EXPECT_TRUE(files().isEmpty());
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

// ZELMAR's documents of the set are kept with each backup and put back by the restore: after it, ZELMAR lists
// exactly the assemblies whose stock movements the restored set holds. Every assembly makes one M1 in 仓库B.
class ZelmarBackup : public VivaWindow {
protected:
    void SetUp() override {
        VivaWindow::SetUp();
        if (IsSkipped())
            return;
        datagen::buildScModel(file("sc_model.mdb"));
        m_sc = SqliteFile::open(file("sc_model.mdb"));
        prepareSet(m_name, "M1");
    }
    // The account-set schema with 100 P1 in 仓库A, and the model `model` of one P1 in ZELMAR for the set.
    void prepareSet(const QString& name, const QString& model) {
        pgadmin::Connection set(socketServer(), userFragment(), name);
        datagen::createSchema(set.db(), schema::Database::AccountSet);
        for (const char* w : {"仓库A", "仓库B"})
            sql::insertRow(set.db(), "仓库信息表", {{"ckmc", QString::fromUtf8(w)}});
        sql::insertRow(set.db(), "库存信息表",
                       {{"ckmc", "仓库A"}, {"bm", "P1"}, {"jm", "螺丝"}, {"sl", 100}, {"je", 250}, {"pjdj", 2.5}});
        sql::insertRow(set.db(), "货品信息表", {{"bm", "P1"}, {"jm", "螺丝"}, {"rbdj", 2.5}});
        zelmar::Model m;
        m.zzbm = model;
        m.jm = "组件" + model;
        m.sslb = "成品";
        zelmar::PartLine l;
        l.jm = "螺丝";
        l.bm = "P1";
        l.sl = "1";
        l.price = "2.5";
        l.je = "2.50";
        m.lines << l;
        ASSERT_EQ(zelmar::Models(m_sc.db(), set.db(), name).add(m).text, "货品资料添加成功！");
    }
    void TearDown() override {
        m_sc.close();
        VivaWindow::TearDown();
    }
    // One assembly of one M1; `during` runs at `step` of the save.
    void assemble(const QString& number, std::optional<zelmar::SaveStep> step = std::nullopt,
                  const std::function<void()>& during = {}) {
        assembleIn(m_name, "M1", number, step, during);
    }
    void assembleIn(const QString& name, const QString& model, const QString& number,
                    std::optional<zelmar::SaveStep> step = std::nullopt, const std::function<void()>& during = {}) {
        pgadmin::Connection set(socketServer(), userFragment(), name);
        zelmar::Documents docs(zelmar::DocKind::assembly(), m_sc.db(), set.db(), name, "张三");
        docs.onStep([&](zelmar::SaveStep s) {
            if (step && s == *step && during)
                during();
        });
        zelmar::DocDraft d;
        d.zzbh = number;
        d.zzrq = "2026-12-13";
        d.chck = "仓库A";
        d.shck = "仓库B";
        d.zzbm = model;
        d.zzjm = "组件" + model;
        d.zzsl = "1";
        d.zzdj = "3";
        d.pjzs = "1";
        d.pjje = "2.50";
        d.lines = zelmar::Models(m_sc.db(), set.db(), name).load(model)->lines;
        const zelmar::SaveOutcome out = docs.save(d);
        ASSERT_TRUE(out.saved) << (out.messages.isEmpty() ? "" : s(out.messages.last().text));
    }
    QStringList listed() const {
        QStringList out;
        for (const QSqlRecord& r :
             sql::rows(m_sc.db(), "SELECT zzbh FROM sczzd WHERE ztmc = ? ORDER BY zzbh", {m_name}))
            out << r.value(0).toString();
        return out;
    }
    qlonglong lines() const { return count(m_sc.db(), "SELECT count(*) FROM sczzd_xx WHERE ztmc = ?", {m_name}); }
    qlonglong pending() const { return count(m_sc.db(), "SELECT count(*) FROM pending_saves"); }
    // How many M1 the set's stock holds: one per assembly that moved stock.
    qlonglong made() const {
        return valueIn(m_name, "SELECT coalesce(sum(sl), 0)::bigint FROM 库存信息表 WHERE ckmc = '仓库B' AND bm = 'M1'")
            .toLongLong();
    }
    // 开始恢复 of today's card in VIVA's window, answered Yes.
    void restoreTodaysCardInTheWindow() {
        m_window->show();
        m_window->setFolder(m_cards.path());
        clickCard(card());
        m_boxes.clear();
        m_boxes.script(dialogs::Button::Yes);
        m_window->BitBtn2Click();
    }
    void backUp() { ASSERT_EQ(ServerBackup::backup(current(), m_cards.path()), ServerBackup::BackupResult::Written); }
    ServerBackup::RestoreResult restore() {
        return ServerBackup::restore(current(), m_cards.path(), ServerBackup::todaysCard(m_name));
    }

    SqliteFile m_sc;
};

TEST_F(ZelmarBackup, ARestoreListsExactlyTheAssembliesWhoseMovementsItBringsBack) {
    assemble("Z1");
    // Backed up while Z2's save stands between its two commits: its movement is not in the picture.
    assemble("Z2", zelmar::SaveStep::BetweenCommits, [&] { backUp(); });
    assemble("Z3");
    EXPECT_EQ(files(), (QStringList{card(), card() + ".zelmar"}));
    EXPECT_EQ(ServerBackup::cards(m_cards.path(), m_name), QStringList{card()});
    EXPECT_EQ(listed(), (QStringList{"Z1", "Z2", "Z3"}));
    EXPECT_EQ(made(), 3);

    EXPECT_EQ(restore(), ServerBackup::RestoreResult::Whole);
    EXPECT_EQ(listed(), QStringList{"Z1"});
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(made(), 1);
    EXPECT_EQ(pending(), 0);

    // The next day, backed up after Z4's server commit and before its pending record went: Z4 is in the picture.
    dates::Clock::set(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    assemble("Z4", zelmar::SaveStep::AfterCommits, [&] { backUp(); });
    assemble("Z5");
    EXPECT_EQ(restore(), ServerBackup::RestoreResult::Whole);
    EXPECT_EQ(listed(), (QStringList{"Z1", "Z4"}));
    EXPECT_EQ(made(), 2);
    EXPECT_EQ(pending(), 0);
    // The set works on after the restore.
    assemble("Z6");
    EXPECT_EQ(listed(), (QStringList{"Z1", "Z4", "Z6"}));
    EXPECT_EQ(made(), 3);
}

TEST_F(ZelmarBackup, ACardWithoutZelmarsPartRestoresTheSetAndSaysTheDocumentsStayAsTheyAre) {
    assemble("Z1");
    backUp();
    ASSERT_TRUE(QFile::remove(m_cards.filePath(card() + ".zelmar"))); // as a backup made before VIVA kept it
    assemble("Z2");
    restoreTodaysCardInTheWindow();
    EXPECT_EQ(m_boxes.texts(),
              (QStringList{restoreQuestion(), "【" + m_name + "】数据库恢复完成!!\n" +
                                                  "此备份卡不含ZELMAR的单据，组装拆卸单据保持原样。"}));
    EXPECT_EQ(made(), 1);
    EXPECT_EQ(listed(), (QStringList{"Z1", "Z2"}));
}

TEST_F(ZelmarBackup, AFailedRestoreLeavesTheDocumentsAsTheyWere) {
    assemble("Z1");
    backUp();
    assemble("Z2");
    {
        pgadmin::Connection user(socketServer(), userFragment(), m_name); // the set in use
        EXPECT_THROW(restore(), sql::Error);
    }
    EXPECT_EQ(listed(), (QStringList{"Z1", "Z2"}));
    EXPECT_EQ(made(), 2);
}

// A card whose documents a transfer has since listed under another set is refused with the cause, before anything
// changes: the set, its documents and the other set's stay as they are.
TEST_F(ZelmarBackup, ARestoreThatMeetsTransferredDocumentsRefusesAndChangesNothing) {
    assemble("Z1");
    backUp();
    zelmar::SetTransfer(m_sc.db()).transfer(m_name, "另一帐套");
    change();
    restoreTodaysCardInTheWindow();
    ASSERT_EQ(m_boxes.boxes().size(), 2) << s(m_boxes.texts().join('|'));
    const QString said = m_boxes.texts().last();
    EXPECT_TRUE(said.contains("备份中的组装单【Z1】现属于帐套【另一帐套】")) << s(said);
    EXPECT_FALSE(said.contains("UNIQUE")) << s(said);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(count(m_sc.db(), "SELECT count(*) FROM sczzd WHERE ztmc = '另一帐套'"), 1);
    EXPECT_EQ(goods(), "changed");
    EXPECT_EQ(scratchDatabases(), 0);
}

// The long part of a restore writes nothing to sc_model.mdb: ZELMAR saves on another set go through meanwhile, and
// the restore then puts the set and its documents back together. The restore tool waits for the test's word.
TEST_F(ZelmarBackup, ZelmarSavesOnAnotherSetWhileARestoreRuns) {
    const QString other = uniqueName("viva_other");
    pgadmin::createDatabase(admin().db(), other);
    prepareSet(other, "M2");
    assemble("Z1");
    backUp();
    assemble("Z2");

    QTemporaryDir marks;
    const QString started = marks.filePath("started"), go = marks.filePath("go");
    const QString tool = marks.filePath("pg_restore.sh");
    {
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A generous hang guard: the tool goes on by itself after two minutes.
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\nn=0\nwhile [ ! -e '%2' ] && [ $n -lt 1200 ]; do sleep 0.1; "
                               "n=$((n+1)); done\nexec '%3' \"$@\"\n")
                    .arg(started, go, pgadmin::toolPath("tools/pg_restore"))
                    .toUtf8());
    }
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    settings::setValue("tools/pg_restore", tool);
    const CurrentSet set = current();
    std::optional<ServerBackup::RestoreResult> result;
    QString failed;
    std::thread restoring([&] {
        try {
            result = ServerBackup::restore(set, m_cards.path(), card());
        } catch (const Failure& e) {
            failed = e.text();
        }
    });
    // Whatever happens, the tool is told to go on and the restore is waited for.
    const auto finish = [&] {
        QFile(go).open(QIODevice::WriteOnly);
        if (restoring.joinable())
            restoring.join();
    };
    const std::unique_ptr<void, std::function<void(void*)>> guard(&restoring, [&](void*) { finish(); });
    for (int i = 0; i < 1200 && !QFileInfo::exists(started); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(QFileInfo::exists(started));
    const auto oldBusy = SqliteFile::busyTimeout();
    SqliteFile::setBusyTimeout(1000); // a save that waited for the restore would fail soon
    assembleIn(other, "M2", "W1");
    SqliteFile::setBusyTimeout(oldBusy);
    finish();
    ASSERT_TRUE(result) << s(failed);
    EXPECT_EQ(*result, ServerBackup::RestoreResult::Whole);
    EXPECT_EQ(listed(), QStringList{"Z1"});
    EXPECT_EQ(made(), 1);
    EXPECT_EQ(count(m_sc.db(), "SELECT count(*) FROM sczzd WHERE ztmc = ?", {other}), 1);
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
