/*
 * Builds a temporary program folder for the print-manager tests. SetUp writes default settings, a
 * system database holding one row of 系统信息表, and an empty report.mdb, each with its schema. A test
 * then creates account-set files with makeSet, points the system row at one of them through
 * nameCurrent, and appends rows to its 打印内容表 with stageIn. report1Firsts reads report1 back. Each
 * helper opens the file it needs by path and holds it only for the length of the call.
 */
#pragma once
#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QStringList>
#include <memory>

// A program folder with a system database naming the current set, report.mdb, and file sets to stage rows in.
class PrintManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        datagen::writeDefaultSettings(file("data/settings.ini"));
        {
            // The braces end the system database handle before report.mdb is created.
            SqliteFile system = SqliteFile::create(file("data/KORVEX.mdb"));
            datagen::createSchema(system.db(), schema::Database::System);
            sql::insertRow(system.db(), "系统信息表", {{"yhmc", "张三"}, {"ksmc", "系统库公司"}});
        }
        SqliteFile report = SqliteFile::create(file("data/report.mdb"));
        datagen::createSchema(report.db(), schema::Database::Report);
    }
    void TearDown() override { m_folder.reset(); }

    QString file(const QString& relative) const { return m_folder->file(relative); }

    // A new file set at `relative` with the schema of an account set.
    QString makeSet(const QString& relative) {
        const QString path = file(relative);
        // The parent folder is made first, so a path such as "sub/a.mdb" can be created.
        QDir().mkpath(QFileInfo(path).absolutePath());
        SqliteFile set = SqliteFile::create(path);
        datagen::createSchema(set.db(), schema::Database::AccountSet);
        return path;
    }
    void nameCurrent(const QVariantMap& values) {
        SqliteFile system = SqliteFile::open(file("data/KORVEX.mdb"));
        // The condition is empty, so the update is not narrowed; SetUp leaves one row there for it
        // to reach.
        sql::updateWhere(system.db(), "系统信息表", values, {});
    }
    // Appends rows to 打印内容表: each list gives fields "1", "2", ...
    static void stage(const QSqlDatabase& db, const QList<QStringList>& rows) {
        // All rows go in under one transaction, which is committed only after the last insert.
        sql::Transaction tx(db);
        for (const QStringList& row : rows) {
            QVariantMap values;
            // Field names count from 1, so the row {"编码", "名称"} becomes "1" = 编码 and "2" = 名称.
            for (int i = 0; i < row.size(); ++i)
                values.insert(QString::number(i + 1), row[i]);
            sql::insertRow(db, "打印内容表", values);
        }
        tx.commit();
    }
    static void stageIn(const QString& path, const QList<QStringList>& rows) {
        SqliteFile set = SqliteFile::open(path);
        stage(set.db(), rows);
    }
    static QStringList firstFields(const QSqlDatabase& db, const QString& table) {
        QStringList out;
        // Only column "1" is read, ordered by seq; the table name is spliced into the SQL as
        // given.
        for (const QSqlRecord& r : sql::rows(db, "SELECT \"1\" FROM " + table + " ORDER BY seq"))
            out << r.value(0).toString();
        return out;
    }
    QStringList report1Firsts() const {
        SqliteFile report = SqliteFile::open(file("data/report.mdb"));
        return firstFields(report.db(), "report1");
    }

    // The folder is held through a pointer so TearDown can remove it before the fixture itself is
    // destroyed.
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};
