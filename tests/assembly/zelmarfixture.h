/*
 * Test fixtures for the assembly windows. ZelmarTest builds a shipped program folder once per
 * process: settings, the system database and sc_model.mdb. For each test it copies those three
 * files into a fresh folder and opens the two SQLite files. ZelmarServerTest comes first in the
 * chain: it skips the test when no PostgreSQL server is available, points PGUSER at the server's
 * user, and creates a uniquely named account-set database holding two users. Helpers add list
 * rows, count query results and build document drafts, and hashOf reuses password hashes across
 * tests.
 */
#pragma once
#include "assembly/datamodule.h"
#include "assembly/documents.h"
#include "assembly/scmodelschema.h"

#include "common/password.h"
#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Lets QString values be streamed into gtest failure messages, which take std::string.
inline std::string s(const QString& text) {
    return text.toStdString();
}

// One assembly of M1 (组件) from 仓库A into 仓库B, or its dismantling back, as the document window holds it when
// 开始组装 / 开始拆卸 is pressed: `parts` pieces worth `partsAmount` in `lines`.
struct M1Draft {
    QString number;
    QString day = QStringLiteral("2026-12-13");
    QString quantity = QStringLiteral("1");
    QString price = QStringLiteral("30");
    QList<zelmar::PartLine> lines;
    QString parts = QStringLiteral("3");
    QString partsAmount = QStringLiteral("5.00");
    bool dismantling = false;

    zelmar::DocDraft draft() const {
        zelmar::DocDraft d;
        d.zzbh = number;
        d.zzrq = day;
        // Dismantling swaps the two warehouses: assembling moves from 仓库A to 仓库B, and dismantling
        // moves from 仓库B back to 仓库A.
        d.chck = dismantling ? QStringLiteral("仓库B") : QStringLiteral("仓库A");
        d.shck = dismantling ? QStringLiteral("仓库A") : QStringLiteral("仓库B");
        d.zzbm = QStringLiteral("M1");
        d.zzjm = QStringLiteral("组件");
        d.zzsl = quantity;
        d.zzdj = price;
        d.pjzs = parts;
        d.pjje = partsAmount;
        d.lines = lines;
        return d;
    }
};

// Hashes are slow on purpose; the tests share a few.
inline const QString& hashOf(const QString& text) {
    // The cache lives for the whole process, so each distinct text is hashed only on its first
    // request.
    static QHash<QString, QString> made;
    auto it = made.find(text);
    if (it == made.end())
        it = made.insert(text, password::hashPassword(text));
    return *it;
}

// A program folder with the shipped system database and sc_model.mdb (made once per run, copied per test).
class ZelmarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removed when the run ends.
        static std::unique_ptr<QTemporaryDir> shipped;
        // The static directory is filled only by the first SetUp; setProgramFolder is also called
        // only then.
        if (!shipped) {
            shipped = std::make_unique<QTemporaryDir>();
            QDir().mkpath(shipped->filePath("data"));
            paths::setProgramFolder(shipped->path());
            datagen::writeDefaultSettings(shipped->filePath("data/settings.ini"));
            datagen::buildSystemDatabase(shipped->filePath("data/KORVEX.mdb"));
            datagen::buildScModel(shipped->filePath("sc_model.mdb"));
        }
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        // Per-test copies let a test delete or change KORVEX.mdb or sc_model.mdb without affecting
        // later tests.
        for (const char* rel : {"data/settings.ini", "data/KORVEX.mdb", "sc_model.mdb"})
            ASSERT_TRUE(QFile::copy(shipped->filePath(rel), file(rel)));
        m_system = SqliteFile::open(file("data/KORVEX.mdb"));
        m_sc = SqliteFile::open(file("sc_model.mdb"));
    }

    void TearDown() override {
        // The shared data module and session are cleared first, so the next test starts with no
        // open connections or logged-in user.
        zelmar::Tform_data::instance().closeAll();
        zelmar::Session::instance().clear();
        m_system.close();
        m_sc.close();
        m_folder.reset();
    }

    QString file(const QString& rel) const { return m_folder->file(rel); }
    QSqlDatabase system() const { return m_system.db(); }
    QSqlDatabase sc() const { return m_sc.db(); }

    // A server set row of the list.
    void addSet(const QString& ztmc, const QString& zjmc, const QString& kl = QString(),
                const QString& net = QString()) {
        sql::insertRow(system(), "帐套信息表", {{"ztmc", ztmc}, {"zjmc", zjmc}, {"kl", kl}, {"net", net}});
    }
    void addServer(const QString& zjmc, const QString& one, const QString& two = QString()) {
        // Tests pass an empty first part and userFragment() as the second.
        sql::insertRow(system(), "系统路径表", {{"zjmc", zjmc}, {"1", one}, {"2", two}});
    }
    qlonglong count(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {}) const {
        // A query returning no convertible value yields 0 through toLongLong.
        return sql::scalar(db, statement, values).toLongLong();
    }

    std::unique_ptr<testsupport::ProgramFolder> m_folder;
    SqliteFile m_system;
    SqliteFile m_sc;
    testsupport::Boxes m_boxes;
};

// The private PostgreSQL server with one server account set (users 张三 "123" and 李四 without password).
class ZelmarServerTest : public ZelmarTest {
protected:
    void SetUp() override {
        QString whyNot;
        m_pg = testsupport::PgServer::get(&whyNot);
        if (!m_pg)
            GTEST_SKIP() << s(whyNot);
        ZelmarTest::SetUp();
        // The earlier value is kept so TearDown can restore it, or unset PGUSER when it was null
        // (not set) before.
        m_oldUser = qgetenv("PGUSER");
        qputenv("PGUSER", m_pg->user.toUtf8());
        m_set = std::make_unique<testsupport::PgDatabase>(*m_pg, testsupport::uniqueDatabaseName("zel"));
        datagen::createSchema(m_set->db(), schema::Database::AccountSet);
        // 张三 gets a real hash of "123". 李四 gets an empty value, and the tests log him in with an
        // empty password.
        sql::insertRow(m_set->db(), "用户信息表", {{"yhmc", QStringLiteral("张三")}, {"yhkl", hashOf("123")}});
        sql::insertRow(m_set->db(), "用户信息表", {{"yhmc", QStringLiteral("李四")}, {"yhkl", QString()}});
    }
    void TearDown() override {
        if (!m_pg)
            return;
        ZelmarTest::TearDown();
        // The set is released only after the base TearDown has closed the data module's
        // connections.
        m_set.reset();
        if (m_oldUser.isNull())
            qunsetenv("PGUSER");
        else
            qputenv("PGUSER", m_oldUser);
    }
    // For example, socket "/tmp" and port 5432 give "/tmp:5432", the form that zjmc and the panels
    // show.
    QString server() const { return QStringLiteral("%1:%2").arg(m_pg->socket).arg(m_pg->port); }
    QString userFragment() const { return QStringLiteral("persist security info=true;user id=%1;").arg(m_pg->user); }
    QString database() const { return m_set->name(); }

    std::optional<testsupport::PgServer> m_pg;
    std::unique_ptr<testsupport::PgDatabase> m_set;
    QByteArray m_oldUser;
};
