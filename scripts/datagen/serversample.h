#pragma once
#include <QSqlDatabase>
#include <QString>

// The sample server account set that PLOVA restores (data/KELTRASQL_Sample.bak): made on a server, never kept by hand.
namespace datagen {

// Fills an empty PostgreSQL database as a new server set (script and template rows of `sysbase`) with our demo
// content, in one transaction.
void fillServerSample(const QSqlDatabase& target, const QSqlDatabase& sysbase, const QString& script);
// A fresh name for the scratch database a sample is made in ("vorda_<stem>_<random>"), valid and at most 63 bytes.
QString scratchDatabaseName(const QString& stem);
// Writes `folder`/data/KELTRASQL_Sample.bak from the script and SysBase.mdb of `folder`, through a scratch database
// on `server` that is dropped again.
void buildServerSample(const QString& folder, const QString& server, const QString& fragment);

} // namespace datagen
