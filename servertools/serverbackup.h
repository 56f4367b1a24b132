#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace servertools {

// The current server account set as the system database names it.
struct CurrentSet {
    QString bak;      // must be non-empty for VIVA to work
    QString sjlj;     // the current file account set, if any
    QString server;   // 系统信息表.zjmc
    QString database; // 系统信息表.ztmc
    QString fragment; // 系统路径表 "1" followed by "2" of that server
};

// VIVA's backup cards: pg_dump archives named "yyyy-MM-dd.<database>" in a folder the user chooses, written by this
// computer; restoring one replaces the set on the server without keeping any connection to it.
class ServerBackup {
public:
    // Reads 系统信息表 (its first row) and the server's 系统路径表 row. Throws sql::Error when the system database
    // cannot be read.
    static CurrentSet readCurrent(const QSqlDatabase& system);
    // Throws sql::Error when the set's database name may not be used.
    static void checkUsable(const CurrentSet& set);

    static QString cardName(const QString& database, const QDate& day);
    static QString todaysCard(const QString& database);
    // The names of the cards of `database` in `folder`, sorted.
    static QStringList cards(const QString& folder, const QString& database);

    enum class BackupResult { Written, TodayExists };
    // Dumps the set into a temporary file of the folder and gives it today's card name only when the dump
    // succeeded. Throws sql::Error with the tool's message.
    static BackupResult backup(const CurrentSet& set, const QString& folder);
    // Replaces the set by the card's contents; the set stays as it was on any failure. Throws sql::Error.
    static void restore(const CurrentSet& set, const QString& folder, const QString& card);

    // On leaving: 系统信息表.bak is emptied when no file account set is recorded in sjlj. Errors are ignored.
    static void leave(const QSqlDatabase& system);
};

} // namespace servertools
