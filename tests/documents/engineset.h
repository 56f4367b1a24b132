#pragma once
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include "common/sql.h"

#include <memory>

// The warehouses, partners and goods the service tests' documents name: a save, a posting and an un-audit refuse a
// name that is not a master row.
inline void nameMasters(const QSqlDatabase& db, const QStringList& goods = {}) {
    sql::Transaction tx(db);
    for (const char* w : {"总仓", "分仓"})
        sql::insertRow(db, "仓库信息表", {{"ckmc", QString::fromUtf8(w)}});
    int bh = 0;
    for (const char* p : {"供一", "借方", "客户甲", "客户", "青禾文具"})
        sql::insertRow(db, "往来单位信息表", {{"bs", "KH"}, {"bh", ++bh}, {"dwjc", QString::fromUtf8(p)}});
    for (const QString& bm : goods)
        sql::insertRow(db, "货品信息表", {{"bm", bm}, {"jm", bm}});
    tx.commit();
}

// The warehouse and goods a stock row names, as master rows where they are not yet (empty names are none).
inline void stockMasters(const QSqlDatabase& db, const QString& warehouse, const QString& code) {
    if (!warehouse.isEmpty() && !sql::scalar(db, "SELECT 1 FROM 仓库信息表 WHERE ckmc=?", {warehouse}).isValid())
        sql::insertRow(db, "仓库信息表", {{"ckmc", warehouse}});
    if (!code.isEmpty() && !sql::scalar(db, "SELECT 1 FROM 货品信息表 WHERE bm=?", {code}).isValid())
        sql::insertRow(db, "货品信息表", {{"bm", code}, {"jm", "货" + code}});
}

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
