#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace zelmar {

// The module's own database sc_model.mdb: bills of materials, assembly and dismantling documents, the evaluation
// scratch table, the operators' rights, the backup register and the grid-row setting.
class ScModelSchema {
public:
    // The tables, in creation order.
    static QStringList tables();
    // CREATE TABLE and CREATE INDEX statements.
    static QStringList ddl();
    // Creates the tables and indexes in an empty database, in one transaction. Throws sql::Error.
    static void create(const QSqlDatabase& db);
    // The super administrator's fifty rights rows for every set (`ztmc` empty), the eleven right keys granted.
    static void seedSuperAdministrator(const QSqlDatabase& db);
    // The pending records of two-database saves (see Documents), made or brought up to date where needed, so that
    // older files and restored ones have them too.
    static void preparePendingTable(const QSqlDatabase& db);
    // The column of the document headers that names the set a transfer took a document from, added to older files.
    static void prepareOrigins(const QSqlDatabase& db);
    // Every table of the module is there.
    static bool hasTables(const QSqlDatabase& db);

    // The file in the program folder.
    static QString path();
    static QString fileName(); // "sc_model.mdb"
};

} // namespace zelmar
