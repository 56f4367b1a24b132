/*
 * Builds a PostgreSQL backup of a sample server account set. It reads the shipped server script
 * and SysBase.mdb from the folder, creates a scratch database and fills it through populateNewSet
 * plus the demo content. It then dumps the database to a .part file and renames that into place.
 * The scratch database is dropped whether the build succeeds or throws, and a failure also removes
 * the partial dump.
 */
#include "serversample.h"

#include "datagen.h"

#include "common/paths.h"
#include "common/pgadmin.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "servertools/serversets.h"

#include <QFile>
#include <QUuid>

namespace datagen {

void fillServerSample(const QSqlDatabase& target, const QSqlDatabase& sysbase, const QString& script) {
    // The new set and the demo rows commit together.
    sql::Transaction tx(target);
    servertools::populateNewSet(target, sysbase, script);
    fillDemoContent(target);
    tx.commit();
}

QString scratchDatabaseName(const QString& stem) {
    // Sixteen hex characters of a random UUID; the whole name is cut to 63 characters,
    // PostgreSQL's identifier limit.
    const QString random = QUuid::createUuid().toString(QUuid::Id128).left(16);
    return (QStringLiteral("vorda_") + stem + QLatin1Char('_') + random).left(63);
}

void buildServerSample(const QString& folder, const QString& server, const QString& fragment) {
    paths::setProgramFolder(folder);
    QFile scriptFile(folder + QStringLiteral("/data/KELTRASQLB.ini"));
    if (!scriptFile.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("cannot read ") + scriptFile.fileName());
    const QString script = QString::fromUtf8(scriptFile.readAll());
    SqliteFile sysbase = SqliteFile::open(folder + QStringLiteral("/data/SysBase.mdb"));

    const QString database = scratchDatabaseName(QStringLiteral("sample"));
    pgadmin::Connection maintenance(server, fragment, pgadmin::maintenanceDatabase());
    pgadmin::createDatabase(maintenance.db(), database);
    const QString target = folder + QStringLiteral("/data/KELTRASQL_Sample.bak");
    const QString part = target + QStringLiteral(".part");
    try {
        {
            pgadmin::Connection sample(server, fragment, database);
            fillServerSample(sample.db(), sysbase.db(), script);
        }
        QFile::remove(part);
        pgadmin::dump(server, fragment, database, part);
        QFile::remove(target);
        if (!QFile::rename(part, target))
            throw Failure(QStringLiteral("cannot write ") + target);
    } catch (...) {
        QFile::remove(part);
        pgadmin::dropDatabase(maintenance.db(), database, true);
        throw;
    }
    pgadmin::dropDatabase(maintenance.db(), database, true);
}

} // namespace datagen
