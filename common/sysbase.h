#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Reading PLOVA's data/SysBase.mdb: its servers with their login fragments (`xtljb`) and the server account sets
// it made or took (`ztxxb`). ZELMAR carries these into the system database.
namespace sysbase {

struct ServerLogin {
    QString zjmc;
    QString one; // column "1": the integrated login
    QString two; // column "2": a user's login
};

struct KnownSet {
    QString ztbh; // the database name
    QString ztmc; // the name PLOVA shows
    QString jlrq;
    QString kl; // the set password's hash, as stored
    QString zjmc;
    QString net;
};

// The server's row of `xtljb` (the first written); nothing when the server has none. Throws sql::Error.
std::optional<ServerLogin> serverLogin(const QSqlDatabase& db, const QString& server);
// Every row of `ztxxb` in the order written. Throws sql::Error.
QList<KnownSet> knownSets(const QSqlDatabase& db);

} // namespace sysbase
