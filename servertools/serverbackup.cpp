#include "serverbackup.h"

#include "common/currentset.h"
#include "common/dates.h"
#include "common/filecopy.h"
#include "common/pgadmin.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "common/zelmarrows.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <optional>

namespace servertools {
namespace {

// Whether the server transaction of a pending ZELMAR save is part of the picture `server` sees (its transaction's
// snapshot): begun before it, no longer running then, and committed.
zelmarrows::InPicture inPicture(const QSqlDatabase& server, qint64 txid) {
    const QString answer =
        sql::scalar(
            server,
            QStringLiteral("SELECT CASE WHEN ?::bigint >= txid_snapshot_xmax(txid_current_snapshot()) THEN 'later' "
                           "WHEN NOT txid_visible_in_snapshot(?::bigint, txid_current_snapshot()) THEN 'running' "
                           "ELSE coalesce(txid_status(?::bigint), 'unknown') END"),
            {txid, txid, txid})
            .toString();
    if (answer == QLatin1String("committed"))
        return zelmarrows::InPicture::Yes;
    if (answer == QLatin1String("aborted") || answer == QLatin1String("running") || answer == QLatin1String("later"))
        return zelmarrows::InPicture::No;
    return zelmarrows::InPicture::Unknown; // too old for the server to say: ZELMAR settles it as it settles any
}

// Opens a picture of the set on `server` (a transaction that stays open until the connection ends) and keeps the
// set's ZELMAR documents as that picture holds their movements into `keptPath`. ZELMAR commits a document before its
// stock movement, so no ZELMAR save may commit while the picture is taken: sc_model.mdb stays locked for writing
// meanwhile. Returns the picture's name for pg_dump.
QString takePicture(const CurrentSet& set, const QSqlDatabase& server, const QString& keptPath) {
    SqliteFile kept = SqliteFile::create(keptPath);
    SqliteFile sc;
    if (QFileInfo::exists(zelmarrows::scModelPath()))
        sc = SqliteFile::open(zelmarrows::scModelPath());
    std::optional<sql::Transaction> hold;
    if (sc.isOpen())
        hold.emplace(sc.db());
    sql::exec(server, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    const QString snapshot = sql::scalar(server, QStringLiteral("SELECT pg_export_snapshot()")).toString();
    if (sc.isOpen())
        zelmarrows::keep(sc.db(), set.database, kept.db(), [&server](qint64 txid) { return inPicture(server, txid); });
    return snapshot;
}

// A write transaction on sc_model.mdb that waits for ZELMAR's saves, however many follow one another: a busy file
// is tried again (each try waits the busy timeout) before the restore gives up.
void beginWaiting(const QSqlDatabase& sc, std::optional<sql::Transaction>& tx) {
    constexpr int tries = 6;
    for (int i = 1;; ++i) {
        try {
            tx.emplace(sc);
            return;
        } catch (const sql::Error& e) {
            if (e.cause() != sql::Error::Cause::Busy || i == tries)
                throw;
        }
    }
}

// The table of sc_model.mdb that records, in the transaction that puts a restore's documents back, the run whose
// swap they belong to: a run cut off after its swap is completed when its row is there and undone when it is not.
const QString runsTable = QStringLiteral("restore_runs");

void prepareRuns(const QSqlDatabase& sc) {
    sql::Transaction tx(sc);
    sql::exec(sc, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (run TEXT PRIMARY KEY, ztmc TEXT COLLATE NOCASE)")
                      .arg(runsTable));
    tx.commit();
}

bool hasRuns(const QSqlDatabase& sc) {
    return sql::scalar(sc, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {runsTable})
        .isValid();
}

// Which sc_model.mdb a restore's record means: this computer's, in this program folder.
QString place() {
    const QByteArray where =
        (QSysInfo::machineHostName() + QLatin1Char('\n') + QFileInfo(zelmarrows::scModelPath()).absoluteFilePath())
            .toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(where, QCryptographicHash::Sha1).toHex().left(16));
}

// The user still among the set's own users: one deleted there no longer acts through VIVA, whatever rights
// sc_model.mdb still holds for the name.
bool isUserOfSet(const CurrentSet& set) {
    pgadmin::Connection server(set.server, set.fragment, set.database);
    return sql::scalar(server.db(), QStringLiteral("SELECT 1 FROM 用户信息表 WHERE yhmc = ? LIMIT 1"), {set.bak})
        .isValid();
}

// The user holds one of the rights in the set now and is still one of its users.
bool mayDo(const CurrentSet& set, const QStringList& keys) {
    if (set.bak.isEmpty() || !QFileInfo::exists(zelmarrows::scModelPath()))
        return false;
    bool granted = false;
    {
        SqliteFile sc = SqliteFile::open(zelmarrows::scModelPath());
        for (const QString& key : keys)
            granted = granted || zelmarrows::granted(sc.db(), set.bak, set.database, key);
    }
    return granted && isUserOfSet(set);
}

} // namespace

CurrentSet ServerBackup::readCurrent(const QSqlDatabase& system) {
    const currentset::Names names = currentset::read(system);
    CurrentSet set;
    set.bak = sql::scalar(system, QStringLiteral("SELECT bak FROM 系统信息表 ORDER BY seq LIMIT 1")).toString();
    set.sjlj = names.sjlj;
    set.server = names.server;
    set.database = names.database;
    set.fragment = names.fragment;
    return set;
}

bool ServerBackup::allowed(const CurrentSet& set, Work work) {
    return mayDo(set, {work == Work::Backup ? QStringLiteral("N22") : QStringLiteral("N23")});
}

bool ServerBackup::armed(const CurrentSet& set) {
    return mayDo(set, {QStringLiteral("N22"), QStringLiteral("N23")});
}

void ServerBackup::checkUsable(const CurrentSet& set) {
    pgadmin::quotedDatabase(set.database);
}

QString ServerBackup::cardName(const QString& database, const QDate& day) {
    return dates::shortDate(day) + QLatin1Char('.') + database;
}

QString ServerBackup::todaysCard(const QString& database) {
    return cardName(database, dates::Clock::today());
}

QStringList ServerBackup::cards(const QString& folder, const QString& database) {
    if (database.isEmpty())
        return {};
    const QString suffix = QLatin1Char('.') + database;
    QStringList out;
    // A card is a day and the name, nothing more: a file beside it (ZELMAR's part) is no card.
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (name.endsWith(suffix) && name.size() == suffix.size() + 10 && dates::parseShortDate(name.left(10)))
            out << name;
    return out;
}

QString ServerBackup::zelmarPart(const QString& cardPath) {
    return cardPath + QStringLiteral(".zelmar");
}

ServerBackup::BackupResult ServerBackup::backup(const CurrentSet& set, const QString& folder) {
    checkUsable(set);
    const QString card = todaysCard(set.database);
    const QString target = QDir(folder).filePath(card);
    if (QFileInfo::exists(target))
        return BackupResult::TodayExists;
    std::optional<filecopy::PendingFile> temp, keptTemp;
    try {
        temp.emplace(folder);
        keptTemp.emplace(folder);
    } catch (const filecopy::Error&) {
        throw Failure(QStringLiteral("无法在此文件夹中写入备份卡：") + folder);
    }
    {
        pgadmin::Connection picture(set.server, set.fragment, set.database);
        const QString snapshot = takePicture(set, picture.db(), keptTemp->path());
        pgadmin::dump(set.server, set.fragment, set.database, temp->path(), snapshot);
    }
    const QString kept = zelmarPart(target);
    try {
        // The card goes last: a card is whole with its part. A part without a card is left from a cut-off backup.
        if (QFileInfo::exists(kept))
            QFile::remove(kept);
        keptTemp->moveTo(kept);
        temp->moveTo(target);
    } catch (const filecopy::Error&) {
        throw Failure(QStringLiteral("无法写入备份卡：") + target);
    }
    return BackupResult::Written;
}

ServerBackup::RestoreResult ServerBackup::restore(const CurrentSet& set, const QString& folder, const QString& card,
                                                  const pgadmin::RestoreHook& hook) {
    checkUsable(set);
    const QString path = QDir(folder).filePath(card);
    if (!cards(folder, set.database).contains(card))
        throw Failure(QStringLiteral("备份卡不存在：") + path);
    if (!QFileInfo::exists(zelmarPart(path))) {
        pgadmin::restoreReplacing(set.server, set.fragment, set.database, path);
        return RestoreResult::ServerOnly;
    }
    SqliteFile kept = SqliteFile::openReadOnly(zelmarPart(path));
    if (!QFileInfo::exists(zelmarrows::scModelPath())) {
        const bool lost = zelmarrows::holdsDocuments(kept.db());
        pgadmin::restoreReplacing(set.server, set.fragment, set.database, path);
        return lost ? RestoreResult::NoZelmar : RestoreResult::Whole;
    }
    SqliteFile sc = SqliteFile::open(zelmarrows::scModelPath());
    if (const auto why = zelmarrows::clash(sc.db(), set.database, kept.db()))
        throw Failure(*why);
    prepareRuns(sc.db());
    // The long restore goes into a database of its own while ZELMAR saves on; sc_model.mdb is written only for the
    // moment of the swap, so that both are put back together or neither is. Until the documents are committed the
    // restored set admits nobody, so that a run cut off in between can still be undone.
    pgadmin::ReplacingRestore server(set.server, set.fragment, set.database, path, place(), hook);
    {
        std::optional<sql::Transaction> tx;
        beginWaiting(sc.db(), tx);
        zelmarrows::putBack(sc.db(), set.database, kept.db());
        sql::run(sc.db(), QStringLiteral("INSERT INTO %1 (run, ztmc) VALUES (?, ?)").arg(runsTable),
                 {server.run(), set.database});
        server.swapIn(true);
        if (hook)
            hook(pgadmin::RestoreStep::Swapped);
        try {
            tx->commit();
        } catch (const sql::Error& e) {
            try {
                server.takeBack();
            } catch (const sql::Error&) {
                throw sql::Error(
                    QStringLiteral("恢复未能完成，帐套暂不能使用，请重新启动VIVA撤销这次恢复：") + e.text(), e.cause());
            }
            throw;
        }
    }
    if (hook)
        hook(pgadmin::RestoreStep::Confirmed);
    try {
        server.open();
    } catch (const sql::Error& e) {
        throw sql::Error(QStringLiteral("帐套已恢复，但尚不能使用，请重新启动VIVA完成这次恢复：") + e.text(),
                         e.cause());
    }
    try {
        sql::run(sc.db(), QStringLiteral("DELETE FROM %1 WHERE run = ?").arg(runsTable), {server.run()});
    } catch (const sql::Error&) {
        // a row whose run left no database behind answers for nothing
    }
    server.finish();
    return RestoreResult::Whole;
}

QString ServerBackup::recover(const CurrentSet& set) {
    const QString here = place();
    std::optional<SqliteFile> sc;
    const auto scModel = [&]() -> std::optional<QSqlDatabase> {
        if (!sc && QFileInfo::exists(zelmarrows::scModelPath()))
            sc = SqliteFile::open(zelmarrows::scModelPath());
        return sc ? std::optional<QSqlDatabase>(sc->db()) : std::nullopt;
    };
    const auto confirmed = [&](const QString& run, const QString&, const QString& recorded) -> std::optional<bool> {
        if (recorded != here)
            return std::nullopt;
        const auto db = scModel();
        return db && hasRuns(*db) &&
               sql::scalar(*db, QStringLiteral("SELECT 1 FROM %1 WHERE run = ?").arg(runsTable), {run}).isValid();
    };
    QStringList lines;
    for (const pgadmin::SweptRestore& r : pgadmin::sweepRestores(set.server, set.fragment, confirmed)) {
        QString line;
        switch (r.outcome) {
        case pgadmin::SweptRestore::Outcome::Completed:
            line = QStringLiteral("帐套【%1】上次被中断的恢复已完成。").arg(r.set);
            if (const auto db = scModel(); db && hasRuns(*db))
                sql::run(*db, QStringLiteral("DELETE FROM %1 WHERE run = ?").arg(runsTable), {r.run});
            break;
        case pgadmin::SweptRestore::Outcome::Undone:
            line =
                QStringLiteral("帐套【%1】上次被中断的恢复已撤销，帐套及其组装拆卸单据保持恢复前的状态。").arg(r.set);
            break;
        case pgadmin::SweptRestore::Outcome::Cleared:
            line = QStringLiteral("已删除被中断的恢复留下的临时数据库【%1】。").arg(r.database);
            break;
        case pgadmin::SweptRestore::Outcome::Named:
            line = QStringLiteral("服务器上的数据库【%1】是被中断的恢复留下的，未能处理（%2），请管理员检查后处理。")
                       .arg(r.database, r.why);
            break;
        }
        dberror::log(QStringLiteral("restore sweep on %1: %2").arg(set.server, line));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString ServerBackup::holdText(const CurrentSet& set) {
    if (set.server.isEmpty() || !pgadmin::isValidDatabaseName(set.database))
        return QString();
    return pgadmin::holdText(set.database, pgadmin::restoreHold(set.server, set.fragment, set.database));
}

QString ServerBackup::restoreNote(RestoreResult result) {
    switch (result) {
    case RestoreResult::ServerOnly:
        return QStringLiteral("此备份卡不含ZELMAR的单据，组装拆卸单据保持原样。");
    case RestoreResult::NoZelmar:
        return QStringLiteral("没有找到ZELMAR的sc_model.mdb，组装拆卸单据没有恢复。");
    case RestoreResult::Whole:
        break;
    }
    return QString();
}

void ServerBackup::leave(const QSqlDatabase& system) {
    try {
        const QList<QSqlRecord> info =
            sql::rows(system, QStringLiteral("SELECT seq, sjlj FROM 系统信息表 ORDER BY seq LIMIT 1"));
        if (!info.isEmpty() && info.first().value("sjlj").toString().isEmpty())
            sql::updateWhere(system, QStringLiteral("系统信息表"), {{"bak", QStringLiteral("")}},
                             {{"seq", info.first().value("seq")}});
    } catch (const Failure&) {
        // leaving never fails
    }
}

} // namespace servertools
