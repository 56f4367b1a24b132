#include "servertoolsfixture.h"

#include "servertools/backupdisk.h"
#include "servertools/serverbackup.h"

#include "assembly/datamodule.h"
#include "assembly/documents.h"
#include "assembly/models.h"
#include "assembly/rights.h"
#include "assembly/settransfer.h"
#include "common/dates.h"
#include "common/dberror.h"
#include "common/paths.h"
#include "common/schema.h"
#include "common/settings.h"
#include "common/zelmarrows.h"
#include "tests/support/otherprogram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using servertools::CurrentSet;
using servertools::ServerBackup;

// One assembly of one `model` (one P1) from 仓库A into 仓库B of the set.
zelmar::DocDraft assemblyDraft(const QSqlDatabase& sc, const QSqlDatabase& server, const QString& set,
                               const QString& model, const QString& number) {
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
    // The model's lines as the grid shows them, wherever a transfer has moved the model.
    const QString holder = sql::scalar(sc, "SELECT ztmc FROM sc_model WHERE zzbm = ?", {model}).toString();
    d.lines = zelmar::Models(sc, server, holder.isEmpty() ? set : holder).load(model)->lines;
    return d;
}

// The system database names a current server set; the set has the account-set schema with the super administrator
// among its users, and one more table with one row.
class Backup : public ServerToolsTest {
protected:
    void SetUp() override {
        ServerToolsTest::SetUp();
        if (IsSkipped())
            return;
        dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        m_name = uniqueName("viva");
        makeSet(m_name);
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
    // A server set with the account-set schema; its users are the super administrator and `users`.
    void makeSet(const QString& name, const QStringList& users = {}) {
        pgadmin::createDatabase(admin().db(), name);
        pgadmin::Connection set(socketServer(), userFragment(), name);
        datagen::createSchema(set.db(), schema::Database::AccountSet);
        for (const QString& user : QStringList{datagen::superAdministrator()} + users)
            sql::insertRow(set.db(), "用户信息表", {{"yhmc", user}, {"yhkl", ""}});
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
// only the one whose right the user holds now; nothing for a user the set no longer has, whatever rights are left.
TEST_F(VivaWindow, ItWorksWithinTheRightsOfTheUserWhoArmedIt) {
    {
        SqliteFile sc = SqliteFile::open(file("sc_model.mdb"));
        zelmar::Rights rights(sc.db());
        rights.grant("备份员", m_name, {"n22"});
        rights.grant("恢复员", m_name, {"n23"});
        rights.grant("别处", "other_set", {"n22", "n23"});
        rights.grant("文员", m_name, {"n6", "n12"});
        rights.grant("已删除", m_name, {"n22", "n23"});
        pgadmin::Connection set(socketServer(), userFragment(), m_name);
        for (const char* user : {"备份员", "恢复员", "别处", "文员"})
            sql::insertRow(set.db(), "用户信息表", {{"yhmc", QString::fromUtf8(user)}, {"yhkl", ""}});
    }
    const QString refused = "你未被授权使用此功能！";
    const QString unarmed = "请先启动主程序后，再进行备份或恢复工作！";
    const struct {
        const char* bak;
        bool opens, backs, restores;
    } cases[] = {{"备份员", true, true, false}, {"恢复员", true, false, true},   {"别处", false, false, false},
                 {"文员", false, false, false}, {"已删除", false, false, false}, {"nobody", false, false, false}};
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
    // 100 P1 in 仓库A of the set, and the model `model` of one P1 in ZELMAR for the set.
    void prepareSet(const QString& name, const QString& model) {
        pgadmin::Connection set(socketServer(), userFragment(), name);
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
        const zelmar::SaveOutcome out = docs.save(assemblyDraft(m_sc.db(), set.db(), name, model, number));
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
    makeSet(other);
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

// Each click asks again: a user deleted from the set's users after VIVA opened, as KORVEX deletes one, does nothing
// more through it.
TEST_F(VivaWindow, AUserDeletedFromTheSetAfterVivaOpenedDoesNothingMore) {
    {
        SqliteFile sc = SqliteFile::open(file("sc_model.mdb"));
        zelmar::Rights(sc.db()).grant("备份员", m_name, {"n22", "n23"});
        pgadmin::Connection set(socketServer(), userFragment(), m_name);
        sql::insertRow(set.db(), "用户信息表", {{"yhmc", "备份员"}, {"yhkl", ""}});
    }
    sql::updateWhere(m_system.db(), "系统信息表", {{"bak", "备份员"}}, {});
    m_window->show();
    m_window->setFolder(m_cards.path());
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << s(m_boxes.texts().join('|'));
    {
        pgadmin::Connection set(socketServer(), userFragment(), m_name);
        sql::exec(set.db(), "DELETE FROM 用户信息表 WHERE yhmc = '备份员'");
        sql::exec(set.db(), "DELETE FROM 用户权限表 WHERE yhmc = '备份员'");
    }
    m_boxes.clear();
    m_window->BitBtn4Click();
    m_window->BitBtn2Click();
    EXPECT_EQ(m_boxes.texts(), (QStringList{"你未被授权使用此功能！", "你未被授权使用此功能！"}));
    EXPECT_TRUE(files().isEmpty());
}

// Another program on the sets of a test below, started with an order and the program folder (testsupport::
// OtherProgram); its connections carry the application name given last, so that the test sees them go.
//   "assemble" folder set model number name: ZELMAR saves one assembly in the set of the current server, reports
//       "between" when the save stands between its two commits and goes on when told; then "saved <number>" or
//       "refused <text>".
//   "restore" folder cards card step name: VIVA restores the card of the current set, reports "at" at the step and
//       stays there until it is killed.
TEST(SetsChild, Run) {
    const QStringList a = testsupport::childArguments();
    if (a.size() < 2 || (a.at(0) != "assemble" && a.at(0) != "restore"))
        GTEST_SKIP() << "run by the tests of documents between server sets";
    qputenv("PGAPPNAME", a.last().toUtf8());
    paths::setProgramFolder(a.at(1));
    CurrentSet current;
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        current = ServerBackup::readCurrent(system.db());
    }
    if (a.at(0) == "assemble") {
        SqliteFile sc = SqliteFile::open(zelmarrows::scModelPath());
        pgadmin::Connection server(current.server, current.fragment, a.at(2));
        zelmar::Documents docs(zelmar::DocKind::assembly(), sc.db(), server.db(), a.at(2), "张三");
        docs.onStep([](zelmar::SaveStep step) {
            if (step == zelmar::SaveStep::BetweenCommits) {
                testsupport::report("between");
                testsupport::heard();
            }
        });
        const zelmar::SaveOutcome out = docs.save(assemblyDraft(sc.db(), server.db(), a.at(2), a.at(3), a.at(4)));
        testsupport::report(out.saved ? "saved " + out.number : "refused " + out.messages.last().text);
        return;
    }
    try {
        ServerBackup::restore(current, a.at(2), a.at(3), [&](pgadmin::RestoreStep step) {
            if (int(step) == a.at(4).toInt()) {
                testsupport::report("at");
                testsupport::heard();
            }
        });
        testsupport::report("ended");
    } catch (const Failure& e) {
        testsupport::report("failed " + e.text());
    }
}

// Two server sets: the current one A (its assemblies make M1) and B (they make M2), each with 100 P1 in 仓库A.
// 帐套转换 moves a set's documents to the other's name; their stock movements stay where they were made.
class BetweenSets : public ZelmarBackup {
protected:
    void SetUp() override {
        ZelmarBackup::SetUp();
        if (IsSkipped())
            return;
        m_b = uniqueName("viva_b");
        makeSet(m_b);
        prepareSet(m_b, "M2");
    }
    QStringList listedIn(const QString& set) const {
        QStringList out;
        for (const QSqlRecord& r : sql::rows(m_sc.db(), "SELECT zzbh FROM sczzd WHERE ztmc = ? ORDER BY zzbh", {set}))
            out << r.value(0).toString();
        return out;
    }
    // 帐套转换 as ZELMAR runs it, reaching the set the documents leave on the test server.
    void transfer(const QString& from, const QString& to) { transferIn(m_sc.db(), from, to); }
    void transferIn(const QSqlDatabase& sc, const QString& from, const QString& to) const {
        std::optional<pgadmin::Connection> source;
        zelmar::SetTransfer(sc).transfer(from, to, [&] {
            source.emplace(socketServer(), userFragment(), from);
            return source->db();
        });
    }
    // Every set's list agrees with its stock: each listed document's movement is in the stock of the set that made
    // it (one M in 仓库B, one P1 out of 仓库A), whichever set lists it now, and the stock holds no other movement.
    // A clerk logging into either set then has nothing to settle and is told nothing.
    void expectListsAgreeWithStock() {
        for (const auto& [set, model] : {std::pair{m_name, QString("M1")}, std::pair{m_b, QString("M2")}}) {
            SCOPED_TRACE(s(set));
            const qlonglong documents = count(m_sc.db(), "SELECT count(*) FROM sczzd WHERE zzbm = ?", {model});
            EXPECT_EQ(count(m_sc.db(), "SELECT count(*) FROM sczzd_xx WHERE zzbm = ?", {model}), documents);
            pgadmin::Connection c(socketServer(), userFragment(), set);
            EXPECT_EQ(count(c.db(),
                            "SELECT coalesce(sum(sl), 0)::bigint FROM 库存信息表 WHERE ckmc = '仓库B' AND bm = ?",
                            {model}),
                      documents);
            EXPECT_EQ(count(c.db(), "SELECT 100 - sl::bigint FROM 库存信息表 WHERE ckmc = '仓库A' AND bm = 'P1'"),
                      documents);
            QList<zelmar::Message> notices;
            EXPECT_EQ(zelmar::Documents::settlePending(m_sc.db(), c.db(), set, &notices), 0);
            for (const zelmar::Message& m : notices)
                ADD_FAILURE() << s(m.text);
        }
        EXPECT_EQ(pending(), 0);
    }
    // After a restore of A (A1 backed up, A2 saved since) was cut: nothing of the run is left on the server, A keeps
    // its name with A1 alone (`whole`) or as before the restore, every list agrees with its stock, and the next VIVA
    // said which in the first of its `boxes` messages.
    void expectTheNextVivaDealtWithTheRun(bool whole, int boxes) {
        EXPECT_EQ(scratchDatabases(), 0);
        EXPECT_EQ(valueIn(m_name, "SELECT current_database()").toString(), m_name);
        EXPECT_EQ(listed(), whole ? QStringList({"A1"}) : QStringList({"A1", "A2"}));
        expectListsAgreeWithStock();
        ASSERT_EQ(m_boxes.boxes().size(), boxes) << s(m_boxes.texts().join('|'));
        EXPECT_TRUE(m_boxes.texts().first().contains(whole ? "已完成" : "已撤销")) << s(m_boxes.texts().first());
    }
    // Another program on these sets (SetsChild.Run).
    std::unique_ptr<testsupport::OtherProgram> start(const QStringList& order) {
        m_child = QStringLiteral("vorda-child-%1").arg(++m_children);
        return std::make_unique<testsupport::OtherProgram>(
            "SetsChild.Run", QStringList{order.first(), m_folder->path()} + order.mid(1) + QStringList{m_child});
    }
    // The server has seen the last child's connections go (a killed one's transactions are rolled back then).
    void childGone() {
        QElapsedTimer waited;
        waited.start();
        while (count(admin().db(), "SELECT count(*) FROM pg_stat_activity WHERE application_name = ?", {m_child}) > 0) {
            ASSERT_LT(waited.elapsed(), 60000) << "the server never saw the killed program go";
            QThread::msleep(20);
        }
    }
    // Whether a session waits for the posting lock of the set: a ZELMAR save holds it between its two commits.
    bool waitsForASave(const QString& set) const {
        return count(admin().db(),
                     "SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                     "WHERE l.locktype = 'advisory' AND NOT l.granted AND d.datname = ?",
                     {set}) > 0;
    }

    QString m_b, m_child;
    int m_children = 0;
};

// A restore puts back the documents of the set as the card holds them and keeps those a transfer brought in since,
// whose movements the restore does not touch.
TEST_F(BetweenSets, ARestoreKeepsTheDocumentsATransferBroughtInAfterTheBackup) {
    assemble("A1");
    backUp();
    assemble("A2");
    assembleIn(m_b, "M2", "W1");
    transfer(m_b, m_name);
    EXPECT_EQ(listed(), (QStringList{"A1", "A2", "W1"}));
    restoreTodaysCardInTheWindow();
    EXPECT_EQ(m_boxes.texts(), (QStringList{restoreQuestion(), "【" + m_name + "】数据库恢复完成!!"}));
    EXPECT_EQ(listed(), (QStringList{"A1", "W1"}));
    EXPECT_TRUE(listedIn(m_b).isEmpty());
    expectListsAgreeWithStock();
    // The set works on after the restore.
    assemble("A3");
    EXPECT_EQ(listed(), (QStringList{"A1", "A3", "W1"}));
    expectListsAgreeWithStock();
}

// A restore that would take back the movement of a document a transfer has since listed under another set is
// refused before anything changes, naming the document and the transfer; one whose movement the card holds is not.
TEST_F(BetweenSets, ARestoreThatWouldUndoTheMovementOfADocumentATransferTookOutIsRefused) {
    assemble("A1");
    transfer(m_name, m_b);
    backUp(); // A1's movement is in the card, its document listed under B
    assemble("A2");
    transfer(m_name, m_b);
    EXPECT_EQ(listedIn(m_b), (QStringList{"A1", "A2"}));
    try {
        restore();
        ADD_FAILURE() << "the restore went through";
    } catch (const Failure& e) {
        EXPECT_TRUE(e.text().contains("组装单【A2】")) << s(e.text());
        EXPECT_TRUE(e.text().contains("帐套转换")) << s(e.text());
        EXPECT_FALSE(e.text().contains("A1")) << s(e.text());
    }
    EXPECT_EQ(listedIn(m_b), (QStringList{"A1", "A2"}));
    expectListsAgreeWithStock();
    EXPECT_EQ(scratchDatabases(), 0);

    transfer(m_b, m_name); // back where they were made: the restore takes A2 back with its movement, A1 stays
    EXPECT_EQ(restore(), ServerBackup::RestoreResult::Whole);
    EXPECT_EQ(listed(), QStringList{"A1"});
    EXPECT_TRUE(listedIn(m_b).isEmpty());
    expectListsAgreeWithStock();
}

// A transfer of a set waits while a save there stands between its two commits (another clerk's ZELMAR), and settles
// a save that was cut off there before it moves anything: a document and its movement never part.
TEST_F(BetweenSets, ATransferWaitsForSavesInFlightAndSettlesCutOnes) {
    const struct {
        const char* number;
        bool inFlight; // the transfer starts while the save stands between its commits
        bool goesOn;   // the save goes on; else its program is killed there
    } cases[] = {{"W1", false, false}, {"W2", true, true}, {"W3", true, false}};
    QStringList moved;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto clerk = start({"assemble", m_b, "M2", c.number});
        ASSERT_FALSE(clerk->waitFor("between").isNull());
        EXPECT_EQ(listedIn(m_b), QStringList{c.number});
        if (!c.inFlight) {
            clerk->kill();
            childGone();
        }
        std::atomic<bool> finished{false};
        QString failed;
        std::thread transferring([&] {
            SqliteFile sc = SqliteFile::open(file("sc_model.mdb"));
            try {
                transferIn(sc.db(), m_b, m_name);
            } catch (const Failure& e) {
                failed = e.text();
            }
            finished = true;
        });
        if (c.inFlight) {
            QElapsedTimer waited;
            waited.start();
            while (!finished && !waitsForASave(m_b) && waited.elapsed() < 60000)
                QThread::msleep(20);
            EXPECT_FALSE(finished) << "the transfer did not wait for the save between its commits";
            EXPECT_EQ(listedIn(m_b), QStringList{c.number}) << "moved while the save stood between its commits";
            if (c.goesOn) {
                clerk->tell("go");
                EXPECT_EQ(clerk->waitFor("saved "), c.number);
            } else {
                clerk->kill();
            }
        }
        transferring.join();
        EXPECT_TRUE(failed.isEmpty()) << s(failed);
        if (c.goesOn)
            moved << c.number;
        EXPECT_EQ(listed(), moved);
        EXPECT_TRUE(listedIn(m_b).isEmpty());
        expectListsAgreeWithStock();
    }
}

// VIVA killed at any step of a restore: the next VIVA completes the restore or undoes it, the set keeps its name
// and takes connections, and no database of the cut run is left on the server.
TEST_F(BetweenSets, ARestoreKilledAtAnyStepIsWholeOrUndoneByTheNextViva) {
    assemble("A1");
    backUp();
    assemble("A2");
    const struct {
        pgadmin::RestoreStep step;
        bool whole; // the restore is completed; else the set and its documents are as before it
    } cases[] = {{pgadmin::RestoreStep::Loading, false},
                 {pgadmin::RestoreStep::BetweenRenames, false},
                 {pgadmin::RestoreStep::Swapped, false},
                 {pgadmin::RestoreStep::Confirmed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        {
            const auto viva = start({"restore", m_cards.path(), card(), QString::number(int(c.step))});
            ASSERT_FALSE(viva->waitFor("at").isNull());
            if (c.step == pgadmin::RestoreStep::Loading) {
                // Another VIVA meanwhile leaves the run alone while it is under way.
                m_boxes.clear();
                viva::TBackup_Disk meanwhile;
                meanwhile.show();
                EXPECT_TRUE(m_boxes.texts().isEmpty()) << s(m_boxes.texts().join('|'));
                EXPECT_EQ(scratchDatabases(), 1);
            }
            viva->kill();
        }
        childGone();
        m_boxes.clear();
        viva::TBackup_Disk next;
        next.show();
        expectTheNextVivaDealtWithTheRun(c.whole, 1);
    }
}

// VIVA killed at any step of a restore while another VIVA, set up with another maintenance database, was opened and
// closed (closing it empties bak, as ZELMAR's set chooser may): that VIVA leaves the run alone and names the set a
// running restore holds; a ZELMAR login to a set held by the cut run says what to do; the next VIVA, armed by nobody,
// completes or undoes the run, and every set is reachable again with its list agreeing with its stock.
TEST_F(BetweenSets, ACutRestoreIsFinishedByTheNextVivaWhateverWasOpenedAndClosedMeanwhile) {
    assemble("A1");
    backUp();
    assemble("A2");
    const struct {
        pgadmin::RestoreStep step;
        bool held;  // the set admits nobody from this step on until the run is completed or undone
        bool whole; // the restore is completed; else the set and its documents are as before it
    } cases[] = {{pgadmin::RestoreStep::Loading, false, false},
                 {pgadmin::RestoreStep::BetweenRenames, true, false},
                 {pgadmin::RestoreStep::Swapped, true, false},
                 {pgadmin::RestoreStep::Confirmed, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        sql::updateWhere(m_system.db(), "系统信息表", {{"bak", datagen::superAdministrator()}}, {});
        settings::setValue("server/maintenance_database", "postgres");
        {
            const auto viva = start({"restore", m_cards.path(), card(), QString::number(int(c.step))});
            ASSERT_FALSE(viva->waitFor("at").isNull());
            settings::setValue("server/maintenance_database", "template1");
            m_boxes.clear();
            {
                viva::TBackup_Disk meanwhile;
                meanwhile.show();
                meanwhile.close();
            }
            const QStringList said = m_boxes.texts();
            ASSERT_EQ(said, c.held
                                ? QStringList{"帐套【" + m_name + "】正在由VIVA恢复，暂不能使用，请等恢复完成后再试！"}
                                : QStringList{})
                << s(said.join('|'));
            ASSERT_EQ(scratchDatabases(), 1);
            viva->kill();
        }
        childGone();
        EXPECT_TRUE(current().bak.isEmpty());
        zelmar::Tform_data& zelmarData = zelmar::Tform_data::instance();
        zelmarData.setServerSet(socketServer(), userFragment(), m_name);
        try {
            zelmarData.conn();
            EXPECT_FALSE(c.step == pgadmin::RestoreStep::Swapped || c.step == pgadmin::RestoreStep::Confirmed)
                << "a set held by a cut restore admitted ZELMAR";
        } catch (const sql::Error& e) {
            EXPECT_EQ(e.text(), "帐套【" + m_name + "】上次的恢复被中断，暂不能使用，请启动VIVA完成恢复！");
        }
        zelmarData.closeAll();
        m_boxes.clear();
        {
            viva::TBackup_Disk next;
            next.show();
        }
        expectTheNextVivaDealtWithTheRun(c.whole, 2);
        EXPECT_EQ(m_boxes.texts().last(), "请先启动主程序后，再进行备份或恢复工作！");
        if (!c.whole) { // the set as it was; the card is restored again for the next case
            zelmarData.setServerSet(socketServer(), userFragment(), m_name);
            EXPECT_NO_THROW(zelmarData.conn());
            zelmarData.closeAll();
        }
    }
}

// Cards of the previous version list none of the set's documents, and the oldest keep no origin: such a card is
// restored where no document of the set that a transfer once moved is in doubt, and refused naming one that is; a
// document a transfer brought in keeps the set that made it through the restore.
TEST_F(BetweenSets, ACardOfThePreviousVersionLosesNoDocument) {
    const auto asPreviousVersion = [this] {
        SqliteFile part =
            SqliteFile::open(ServerBackup::zelmarPart(m_cards.filePath(ServerBackup::todaysCard(m_name))));
        sql::exec(part.db(), "DROP TABLE picture");
        for (const char* header : {"sczzd", "sccxd"})
            if (sql::scalar(part.db(), "SELECT 1 FROM pragma_table_info(?) WHERE name = 'origin'", {header}).isValid())
                sql::exec(part.db(), QStringLiteral("ALTER TABLE %1 DROP COLUMN origin").arg(header));
    };
    const auto origin = [this](const QString& number) {
        return sql::scalar(m_sc.db(), "SELECT origin FROM sczzd WHERE zzbh = ?", {number}).toString();
    };
    assembleIn(m_b, "M2", "W1");
    transfer(m_b, m_name);
    backUp();
    asPreviousVersion();
    EXPECT_EQ(restore(), ServerBackup::RestoreResult::Whole);
    EXPECT_EQ(listed(), QStringList{"W1"});
    EXPECT_EQ(origin("W1"), m_b);
    expectListsAgreeWithStock();

    assemble("A1");
    transfer(m_name, m_b); // A1 and W1 listed under B when the next card is made
    dates::Clock::set(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    backUp();
    asPreviousVersion();
    transfer(m_b, m_name); // back after the backup: nothing tells whether A1's movement is in the card
    EXPECT_EQ(listed(), (QStringList{"A1", "W1"}));
    try {
        restore();
        ADD_FAILURE() << "the restore went through";
    } catch (const Failure& e) {
        EXPECT_TRUE(e.text().contains("组装单【A1】")) << s(e.text());
        EXPECT_FALSE(e.text().contains("W1")) << s(e.text());
    }
    EXPECT_EQ(listed(), (QStringList{"A1", "W1"}));
    EXPECT_EQ(origin("W1"), m_b);
    EXPECT_EQ(scratchDatabases(), 0);
    expectListsAgreeWithStock();
}

// A database of a cut restore that carries no record (an earlier version left it) is named to the administrator and
// left as it is: nothing says what it holds.
TEST_F(VivaWindow, ADatabaseACutRestoreLeftWithoutARecordIsNamedNotDropped) {
    const QString left = "vorda_old_" + QUuid::createUuid().toString(QUuid::Id128).left(16);
    track(left);
    pgadmin::createDatabase(admin().db(), left);
    m_window->show();
    EXPECT_EQ(m_boxes.texts(), QStringList{"服务器上的数据库【" + left +
                                           "】是被中断的恢复留下的，未能处理（没有恢复记录，是早先版本留下的），"
                                           "请管理员检查后处理。"});
    EXPECT_TRUE(exists(left));
}

// The set taken into use while the card loads: the swap itself refuses, and the set and its documents stay as they
// were, with nothing of the restore left on the server.
TEST_F(ZelmarBackup, ASetTakenIntoUseWhileTheCardLoadsIsNotReplaced) {
    assemble("Z1");
    backUp();
    assemble("Z2");
    std::optional<pgadmin::Connection> user;
    EXPECT_THROW(ServerBackup::restore(current(), m_cards.path(), card(),
                                       [&](pgadmin::RestoreStep step) {
                                           if (step == pgadmin::RestoreStep::Loading)
                                               user.emplace(socketServer(), userFragment(), m_name);
                                       }),
                 sql::Error);
    user.reset();
    EXPECT_EQ(listed(), (QStringList{"Z1", "Z2"}));
    EXPECT_EQ(made(), 2);
    EXPECT_EQ(scratchDatabases(), 0);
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

// VIVA on a server no VIVA has worked on yet: nothing made on first use is there.
class VivaOnAFreshServer : public VivaWindow {
protected:
    bool ownServer() const override { return true; }
    // A login of the set's server that may read the set (and, as a login may, the catalogue), nothing more.
    QString plainLogin(const QString& role) {
        sql::exec(admin().db(), QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(role));
        pgadmin::Connection set(socketServer(), userFragment(), m_name);
        sql::exec(set.db(), QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO \"%1\"").arg(role));
        sql::exec(set.db(), QStringLiteral("GRANT SELECT ON ALL SEQUENCES IN SCHEMA public TO \"%1\"").arg(role));
        const QString login = servertools::ServerLogins::userFragment(role);
        sql::updateWhere(m_system.db(), "系统路径表", {{"1", ""}, {"2", login}}, {{"zjmc", socketServer()}});
        return login;
    }
};

// A login that may not create databases, VIVA's first on its server: VIVA opens on the set and backs it up as it
// did before there were run locks; a restore it may not do is refused in words naming the right it lacks, before
// anything is made, and the set stays as it was.
TEST_F(VivaOnAFreshServer, ALoginWithoutCreatedbBacksUpAndIsToldWhichRightARestoreLacks) {
    ASSERT_FALSE(exists("vorda_restore_locks"));
    const QString role = "viva_clerk";
    plainLogin(role);
    m_window->show();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << s(m_boxes.texts().join('|'));
    EXPECT_EQ(m_window->findChild<QLabel*>("Label3")->text(), m_name);
    m_window->setFolder(m_cards.path());
    m_boxes.script(dialogs::Button::Yes);
    m_window->BitBtn4Click();
    EXPECT_EQ(m_boxes.texts(), (QStringList{backupQuestion(), "【" + m_name + "】数据库备份完成!!"}));
    EXPECT_EQ(m_window->listedCards(), QStringList{card()});
    EXPECT_GT(QFileInfo(m_cards.filePath(card())).size(), 0);

    change();
    const struct {
        const char* attribute;
        QString refusal;
    } cases[] = {
        {"NOCREATEDB", "此登录没有建立数据库的权限（CREATEDB），不能恢复帐套【" + m_name +
                           "】：恢复要先把备份卡载入一个新建的数据库。请用有此权限的登录，或请服务器管理员授予此权限。"},
        {"CREATEDB", "此登录不是数据库【" + m_name +
                         "】的所有者，不能恢复帐套：恢复要替换这个数据库，只有它的所有者可以。请用其所有者的登录，"
                         "或请服务器管理员更改所有者。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        sql::exec(admin().db(), QStringLiteral("ALTER ROLE \"%1\" %2").arg(role, c.attribute));
        m_boxes.clear();
        clickCard(card());
        m_boxes.script(dialogs::Button::Yes);
        m_window->BitBtn2Click();
        EXPECT_EQ(m_boxes.texts(), (QStringList{restoreQuestion(), c.refusal}));
        EXPECT_EQ(goods(), "changed");
        EXPECT_EQ(scratchDatabases(), 0);
    }
    sql::exec(admin().db(), QStringLiteral("DROP OWNED BY \"%1\"").arg(role));
}

// VIVA started by a login that may not create databases, on a server where the run locks' database was never made:
// it does not ask the server for that database (nothing refused, nothing logged) and works on the maintenance database
// alone; the first start by a login that may create databases makes it.
TEST_F(VivaOnAFreshServer, OnlyALoginThatMayCreateDatabasesAsksForTheLockDatabase) {
    const QString role = "viva_plain";
    plainLogin(role);
    const auto dropRole =
        qScopeGuard([&] { sql::exec(admin().db(), QStringLiteral("DROP OWNED BY \"%1\"").arg(role)); });
    QFile::remove(dberror::logFile());
    m_window->show();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << s(m_boxes.texts().join('|'));
    m_window->close();
    EXPECT_FALSE(exists("vorda_restore_locks"));
    QFile logged(dberror::logFile());
    const QString entries = logged.open(QIODevice::ReadOnly) ? QString::fromUtf8(logged.readAll()) : QString();
    EXPECT_FALSE(entries.contains("CREATE DATABASE", Qt::CaseInsensitive)) << s(entries);
    EXPECT_FALSE(entries.contains("vorda_restore_locks")) << s(entries);

    sql::exec(admin().db(), QStringLiteral("ALTER ROLE \"%1\" CREATEDB").arg(role));
    sql::updateWhere(m_system.db(), "系统信息表", {{"bak", datagen::superAdministrator()}}, {});
    viva::TBackup_Disk next;
    next.show();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << s(m_boxes.texts().join('|'));
    EXPECT_TRUE(exists("vorda_restore_locks"));
    next.close();
    dropForced("vorda_restore_locks");
}

// Workstations upgraded one at a time: a VIVA of the previous version holds its run's lock on its maintenance
// database. While that run is under way (loading its card, or swapped in and not yet confirmed) a VIVA of this version
// leaves it alone, whatever it would decide; once the run is gone, it deals with it. And while a run of this version
// loads its card, the previous version's sweep on the same maintenance database finds the run's lock taken.
TEST_F(VivaWindow, ARunAVivaOfThePreviousVersionIsStillDoingIsLeftAlone) {
    const auto confirmed = [](bool answer) {
        return [answer](const QString&, const QString&, const QString&) -> std::optional<bool> { return answer; };
    };
    const QString run = "1" + QUuid::createUuid().toString(QUuid::Id128).left(7);
    const int runClass = 0x56495641;
    const int runKey = int(run.toUInt(nullptr, 16));
    const QString record = "vorda-restore run=" + run + " set=" + m_name + " place=";
    const struct {
        const char* state;
        QString leftover;
        bool swapped; // the set is the restored copy, admitting nobody until the run is confirmed
        pgadmin::SweptRestore::Outcome once; // what the next VIVA does once the run has gone (its work committed)
    } cases[] = {{"loading", "vorda_new_" + run, false, pgadmin::SweptRestore::Outcome::Undone},
                 {"swapped", "vorda_old_" + run, true, pgadmin::SweptRestore::Outcome::Completed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        track(c.leftover);
        pgadmin::Connection previous(socketServer(), userFragment(), "postgres");
        sql::scalar(previous.db(), "SELECT pg_advisory_lock(?, ?)", {runClass, runKey});
        pgadmin::createDatabase(admin().db(), c.leftover);
        sql::exec(admin().db(), QStringLiteral("COMMENT ON DATABASE \"%1\" IS '%2'").arg(c.leftover, record));
        if (c.swapped)
            sql::exec(admin().db(), QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(m_name));

        // Whatever this VIVA would decide for the run, it decides nothing while the run is under way.
        for (const pgadmin::SweptRestore& r : pgadmin::sweepRestores(socketServer(), userFragment(), confirmed(false)))
            EXPECT_NE(r.database, c.leftover) << "the run under way was dealt with";
        EXPECT_TRUE(exists(c.leftover));
        EXPECT_EQ(valueIn("postgres", "SELECT datallowconn FROM pg_database WHERE datname = ?", {m_name}).toBool(),
                  !c.swapped);
        EXPECT_EQ(pgadmin::restoreHold(socketServer(), userFragment(), m_name),
                  c.swapped ? pgadmin::RestoreHold::Running : pgadmin::RestoreHold::None);

        // The previous version's VIVA has gone (its lock with it): the run is dealt with.
        sql::scalar(previous.db(), "SELECT pg_advisory_unlock(?, ?)", {runClass, runKey});
        std::optional<pgadmin::SweptRestore::Outcome> outcome;
        for (const pgadmin::SweptRestore& r : pgadmin::sweepRestores(socketServer(), userFragment(), confirmed(true)))
            if (r.database == c.leftover)
                outcome = r.outcome;
        EXPECT_EQ(outcome, std::optional(c.once));
        EXPECT_FALSE(exists(c.leftover));
        EXPECT_TRUE(valueIn("postgres", "SELECT datallowconn FROM pg_database WHERE datname = ?", {m_name}).toBool());
        EXPECT_EQ(goods(), "original");
    }

    // A run of this version while it loads its card: the previous version's sweep cannot take its lock.
    ASSERT_EQ(ServerBackup::backup(current(), m_cards.path()), ServerBackup::BackupResult::Written);
    pgadmin::Connection previous(socketServer(), userFragment(), "postgres");
    std::optional<bool> previousSweepTookIt;
    pgadmin::ReplacingRestore restore(
        socketServer(), userFragment(), m_name, m_cards.filePath(card()), QString(), [&](pgadmin::RestoreStep step) {
            if (step != pgadmin::RestoreStep::Loading)
                return;
            const QString fresh = valueIn("postgres", "SELECT datname::text FROM pg_database WHERE datname ~ "
                                                      "'^vorda_new_' AND shobj_description(oid, 'pg_database') LIKE ?",
                                          {"% set=" + m_name + " %"})
                                      .toString();
            ASSERT_FALSE(fresh.isEmpty());
            previousSweepTookIt =
                sql::scalar(previous.db(), "SELECT pg_try_advisory_lock(?, ?)",
                            {runClass, int(fresh.mid(QString("vorda_new_").size()).toUInt(nullptr, 16))})
                    .toBool();
        });
    EXPECT_EQ(previousSweepTookIt, std::optional<bool>(false));
}

// A damaged card on which the restore tool crashes without a word (the tool setting names a stand-in that dies as
// such a tool dies): the clerk reads that the tool broke off and that the card is likely damaged, and the set stays.
TEST_F(VivaWindow, ARestoreToolThatCrashesWithoutAWordIsNamedWithTheCardAsTheLikelyCause) {
    const QString damaged = "2026-12-01." + m_name;
    {
        QFile f(m_cards.filePath(damaged));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PGDMP\x01\x10\x00\x04\x08\x01\x01") + QByteArray(4096, '\xff'));
    }
    QTemporaryDir tools;
    const QString tool = tools.filePath("pg_restore");
    {
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nkill -SEGV $$\n");
    }
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    settings::setValue("tools/pg_restore", tool);
    m_window->show();
    m_window->setFolder(m_cards.path());
    clickCard(damaged);
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    m_window->BitBtn2Click();
    ASSERT_EQ(m_boxes.texts().size(), 2);
    EXPECT_EQ(m_boxes.texts().last(), "备份卡【" + damaged + "】未能载入数据库。\n" +
                                          "pg_restore意外终止，没有说明原因，备份卡很可能已损坏。\n" +
                                          "详细原因已记入日志文件" + QFileInfo(dberror::logFile()).fileName() + "。");
    EXPECT_EQ(goods(), "original");
    EXPECT_EQ(scratchDatabases(), 0);
}

// A card the restore tool cannot load, and a set the dump tool cannot read: the clerk reads what failed in the
// system's words, and the tool's own message is in the program's log.
TEST_F(VivaWindow, AFailedToolIsToldInTheSystemsWordsAndItsOwnMessageLogged) {
    const QString corrupt = "2026-12-01." + m_name;
    {
        QFile f(m_cards.filePath(corrupt));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PGDMP this is not an archive");
    }
    m_window->show();
    m_window->setFolder(m_cards.path());
    clickCard(corrupt);
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    m_window->BitBtn2Click();
    const QString log = QFileInfo(dberror::logFile()).fileName();
    ASSERT_EQ(m_boxes.texts().size(), 2);
    EXPECT_EQ(m_boxes.texts().last(), "备份卡【" + corrupt + "】未能载入数据库。\n备份卡已损坏，或不是本系统的备份卡。\n" +
                                          "详细原因已记入日志文件" + log + "。");
    QFile logged(dberror::logFile());
    ASSERT_TRUE(logged.open(QIODevice::ReadOnly));
    const QString entries = QString::fromUtf8(logged.readAll());
    EXPECT_TRUE(entries.contains("pg_restore")) << s(entries);
    EXPECT_TRUE(entries.contains(m_cards.filePath(corrupt))) << s(entries);
    EXPECT_EQ(goods(), "original");

    // A set the login may not read.
    const QString role = testsupport::uniqueDatabaseName("viva_reader");
    sql::exec(admin().db(), QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(role));
    const auto dropRole = qScopeGuard([&] { sql::exec(admin().db(), QStringLiteral("DROP ROLE \"%1\"").arg(role)); });
    CurrentSet set = current();
    set.fragment = servertools::ServerLogins::userFragment(role);
    try {
        pgadmin::dump(set.server, set.fragment, set.database, m_cards.filePath("dumped"));
        ADD_FAILURE() << "a set the login may not read was dumped";
    } catch (const sql::Error& e) {
        EXPECT_EQ(e.text(), "数据库【" + m_name + "】的数据未能读出，备份卡没有写成。\n详细原因已记入日志文件" + log + "。");
    }
    logged.seek(0);
    EXPECT_TRUE(QString::fromUtf8(logged.readAll()).contains("permission denied"));
}

} // namespace
