#include "serverbackup.h"

#include "common/currentset.h"
#include "common/dates.h"
#include "common/filecopy.h"
#include "common/pgadmin.h"
#include "common/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace servertools {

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
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (name.endsWith(suffix) && name.size() > suffix.size())
            out << name;
    return out;
}

ServerBackup::BackupResult ServerBackup::backup(const CurrentSet& set, const QString& folder) {
    checkUsable(set);
    const QString card = todaysCard(set.database);
    const QString target = QDir(folder).filePath(card);
    if (QFileInfo::exists(target))
        return BackupResult::TodayExists;
    std::optional<filecopy::PendingFile> temp;
    try {
        temp.emplace(folder);
    } catch (const filecopy::Error&) {
        throw Failure(QStringLiteral("无法在此文件夹中写入备份卡：") + folder);
    }
    pgadmin::dump(set.server, set.fragment, set.database, temp->path());
    try {
        temp->moveTo(target);
    } catch (const filecopy::Error&) {
        throw Failure(QStringLiteral("无法写入备份卡：") + target);
    }
    return BackupResult::Written;
}

void ServerBackup::restore(const CurrentSet& set, const QString& folder, const QString& card) {
    checkUsable(set);
    if (!cards(folder, set.database).contains(card))
        throw Failure(QStringLiteral("备份卡不存在：") + QDir(folder).filePath(card));
    pgadmin::restoreReplacing(set.server, set.fragment, set.database, QDir(folder).filePath(card));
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
