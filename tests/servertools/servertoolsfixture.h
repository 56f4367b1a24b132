#pragma once
#include "servertools/serverlogins.h"

#include "common/pgadmin.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

inline std::string s(const QString& text) {
    return text.toStdString();
}

// A program folder with settings, SysBase.mdb and the set-creation script, on the private PostgreSQL server. The
// client's password file is a temporary one, and the operating-system user of an integrated login is the server's
// own user (PGUSER), reached through the server's trusted socket.
class ServerToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString whyNot;
        if (ownServer()) {
            m_own = std::make_unique<testsupport::OwnPgServer>();
            m_pg = m_own->server();
            whyNot = m_own->whyNot();
        } else {
            m_pg = testsupport::PgServer::get(&whyNot);
        }
        if (!m_pg)
            GTEST_SKIP() << s(whyNot);
        m_oldPassFile = qgetenv("PGPASSFILE");
        m_oldUser = qgetenv("PGUSER");
        qputenv("PGPASSFILE", m_passDir.filePath("pgpass").toUtf8());
        qputenv("PGUSER", m_pg->user.toUtf8());
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        datagen::writeDefaultSettings(file("data/settings.ini"));
        datagen::buildSysBase(file("data/SysBase.mdb"));
        writeScript(script());
        m_sysbase = SqliteFile::open(file("data/SysBase.mdb"));
    }

    void TearDown() override {
        m_sysbase.close();
        if (m_pg) {
            for (const QString& name : m_created)
                dropForced(name);
            if (m_usesNetworkTable) {
                try {
                    sql::exec(admin().db(), QStringLiteral("DROP TABLE IF EXISTS keltrasqlbasedata"));
                } catch (const sql::Error&) {
                }
            }
            m_admin.reset();
        }
        m_folder.reset();
        restore("PGPASSFILE", m_oldPassFile);
        restore("PGUSER", m_oldUser);
    }

    // A fixture whose tests need a server nobody else has touched (nothing made on first use yet) says so.
    virtual bool ownServer() const { return false; }

    static void restore(const char* name, const QByteArray& old) {
        if (old.isNull())
            qunsetenv(name);
        else
            qputenv(name, old);
    }

    // The script is made once per run: hashing the initial password takes a moment.
    static const QString& script() {
        static const QString text = datagen::serverSetScript();
        return text;
    }
    void writeScript(const QString& text) {
        QFile f(file("data/KELTRASQLB.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QString file(const QString& relative) const { return m_folder->file(relative); }
    QSqlDatabase sysbase() const { return m_sysbase.db(); }

    // The server by its socket folder (trusted) and by its loopback port (password required).
    QString socketServer() const { return QStringLiteral("%1:%2").arg(m_pg->socket).arg(m_pg->port); }
    QString tcpServer() const { return QStringLiteral("127.0.0.1:%1").arg(m_pg->port); }
    QString userFragment() const { return servertools::ServerLogins::userFragment(m_pg->user); }
    static QString integrated() { return servertools::ServerLogins::integratedFragment(); }

    // Records a server in xtljb as PLOVA's server page does after a successful test.
    void knowServer(const QString& server, const QString& fragmentOne, const QString& fragmentTwo = QString()) {
        sql::insertRow(sysbase(), "xtljb", {{"zjmc", server}, {"1", fragmentOne}, {"2", fragmentTwo}});
    }

    // A unique database name, dropped after the test whatever happened.
    QString uniqueName(const QString& stem) {
        const QString name = testsupport::uniqueDatabaseName(stem);
        m_created << name;
        return name;
    }
    void track(const QString& name) { m_created << name; }

    // One connection to the maintenance database for the test's own checks.
    pgadmin::Connection& admin() const {
        if (!m_admin)
            m_admin = std::make_unique<pgadmin::Connection>(socketServer(), userFragment(), QStringLiteral("postgres"));
        return *m_admin;
    }
    bool exists(const QString& name) const { return testsupport::databaseExists(admin().db(), name); }
    void dropForced(const QString& name) const {
        try {
            sql::exec(admin().db(), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        } catch (const sql::Error&) {
        }
    }
    qlonglong count(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {}) const {
        return sql::scalar(db, statement, values).toLongLong();
    }
    // Runs `statement` on database `name` of the server and gives its first value.
    QVariant valueIn(const QString& name, const QString& statement, const QVariantList& values = {}) const {
        if (name == QLatin1String("postgres"))
            return sql::scalar(admin().db(), statement, values);
        pgadmin::Connection c(socketServer(), userFragment(), name);
        return sql::scalar(c.db(), statement, values);
    }
    QString passwordFile() const {
        QFile f(m_passDir.filePath("pgpass"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }
    QString passwordFilePath() const { return m_passDir.filePath("pgpass"); }

    std::unique_ptr<testsupport::OwnPgServer> m_own;
    std::optional<testsupport::PgServer> m_pg;
    QTemporaryDir m_passDir;
    QByteArray m_oldPassFile, m_oldUser;
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
    mutable std::unique_ptr<pgadmin::Connection> m_admin;
    bool m_usesNetworkTable = false; // the table of network sets is dropped after the test
    SqliteFile m_sysbase;
    QStringList m_created;
    testsupport::Boxes m_boxes;
};
