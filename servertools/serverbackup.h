#pragma once
#include "common/pgadmin.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace servertools {

// The current server account set as the system database names it.
struct CurrentSet {
    QString bak;      // the ZELMAR user whose login armed VIVA; empty: not armed
    QString sjlj;     // the current file account set, if any
    QString server;   // 系统信息表.zjmc
    QString database; // 系统信息表.ztmc
    QString fragment; // 系统路径表 "1" followed by "2" of that server
};

// VIVA's backup cards: pg_dump archives named "yyyy-MM-dd.<database>" in a folder the user chooses, written by this
// computer; restoring one replaces the set on the server without keeping any connection to it. Beside each card, as
// part of the same backup, "<card>.zelmar" keeps the set's documents of ZELMAR's sc_model.mdb as the dumped picture
// holds their stock movements; a restore puts them back with the set.
class ServerBackup {
public:
    // Reads 系统信息表 (its first row) and the server's 系统路径表 row. Throws sql::Error when the system database
    // cannot be read.
    static CurrentSet readCurrent(const QSqlDatabase& system);
    // VIVA has no login of its own: it does what the ZELMAR user named by `bak` may do in the set, a backup with
    // 数据备份 (N22), a restore with 数据恢复 (N23), as sc_model.mdb grants them now, and only while the set still
    // has that user. Throws sql::Error.
    enum class Work { Backup, Restore };
    static bool allowed(const CurrentSet& set, Work work);
    // Armed: `bak` names a user of the set who may do either.
    static bool armed(const CurrentSet& set);
    // Throws sql::Error when the set's database name may not be used.
    static void checkUsable(const CurrentSet& set);

    static QString cardName(const QString& database, const QDate& day);
    static QString todaysCard(const QString& database);
    // The names of the cards of `database` in `folder`, sorted.
    static QStringList cards(const QString& folder, const QString& database);
    // The file beside a card that keeps ZELMAR's documents of the set.
    static QString zelmarPart(const QString& cardPath);

    enum class BackupResult { Written, TodayExists };
    // Keeps the set's ZELMAR documents and dumps the set, both as one picture (no ZELMAR save lands between them),
    // into temporary files of the folder, and gives them today's names only when both are whole. Throws sql::Error
    // with the tool's message.
    static BackupResult backup(const CurrentSet& set, const QString& folder);
    enum class RestoreResult {
        Whole,      // the set and its ZELMAR documents
        ServerOnly, // a card made without ZELMAR's part: ZELMAR's documents are as they were
        NoZelmar,   // there is no sc_model.mdb to put ZELMAR's documents into
    };
    // Replaces the set by the card's contents and the set's documents in sc_model.mdb by those kept beside it, in
    // one transaction there, which also records the run so that a restore cut off after the swap is completed or
    // undone by the next VIVA (recover()); the set and the documents stay as they were on any failure. `hook` runs
    // at each step (tests stop the program there). Throws sql::Error.
    static RestoreResult restore(const CurrentSet& set, const QString& folder, const QString& card,
                                 const pgadmin::RestoreHook& hook = {});
    // Completes or undoes the restores cut off earlier on the set's server and drops what they left; what it did and
    // what it could not deal with, in lines for the administrator (empty when there was nothing). Throws sql::Error
    // when the server cannot be reached.
    static QString recover(const CurrentSet& set);
    // What VIVA says of the set when a restore holds it (one under way elsewhere, or one cut off that recover() could
    // not deal with); empty when none does or no server set is named. Throws sql::Error.
    static QString holdText(const CurrentSet& set);
    // The line a clerk reads after the restore's own message; empty for a whole one.
    static QString restoreNote(RestoreResult result);

    // On leaving: 系统信息表.bak is emptied when no file account set is recorded in sjlj. Errors are ignored.
    static void leave(const QSqlDatabase& system);
};

} // namespace servertools
