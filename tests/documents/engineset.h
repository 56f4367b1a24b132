#pragma once
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <memory>

// An empty account set on SQLite or on the PostgreSQL test server, for the tests that run on both engines.
class EngineSet {
public:
    // False with the reason when the server is not there (the test then skips).
    bool open(bool postgres, const QString& stem, QString* whyNot) {
        if (!postgres) {
            m_file = std::make_unique<testsupport::TempAccountSet>();
            m_db = m_file->db();
            return true;
        }
        auto server = testsupport::PgServer::get(whyNot);
        if (!server)
            return false;
        m_pg = std::make_unique<testsupport::PgDatabase>(*server, testsupport::uniqueDatabaseName(stem));
        m_db = m_pg->db();
        datagen::createSchema(m_db, schema::Database::AccountSet);
        return true;
    }
    QSqlDatabase db() const { return m_db; }

private:
    std::unique_ptr<testsupport::TempAccountSet> m_file;
    std::unique_ptr<testsupport::PgDatabase> m_pg;
    QSqlDatabase m_db;
};
