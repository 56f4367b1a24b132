/*
 * Backs up the module database into a ".scBF" file and restores one from it. backup first
 * validates name and folder with check, then copies the live file to a pending file in the target
 * folder. It then updates the sjbf register and moves the copy into place through placeListed,
 * giving it an apply step and an undo step. restore opens the candidate read-only, requires the
 * module's tables, and only then copies it over the live database.
 */
#include "modulebackup.h"

#include "scmodelschema.h"

#include "common/dates.h"
#include "common/failure.h"
#include "common/settings.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace zelmar {

QString ModuleBackup::defaultFolder() {
    const QString configured = settings::value(QStringLiteral("zelmar/backup_folder"));
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/资料备份") : configured;
}

QString ModuleBackup::targetPath(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name + QStringLiteral(".scBF");
}

// Checks run in a fixed order: empty name, empty folder, a name with path parts, then an existing
// target, which alone uses the Plain kind.
std::optional<Message> ModuleBackup::check(const QString& folder, const QString& name) {
    if (name.isEmpty())
        return Message{Message::Notice, QStringLiteral("备份名称不能为空"), QStringLiteral("Edit2"), true};
    if (folder.isEmpty())
        return Message{Message::Notice, QStringLiteral("请选择备份数据要保存的路径"), QString(), true};
    if (!filecopy::isPlainFileName(name))
        return Message{Message::Notice, QStringLiteral("备份名称中不能含有路径分隔符或“..”！"), QStringLiteral("Edit2"),
                       true};
    if (QFileInfo::exists(targetPath(folder, name)))
        return Message{Message::Plain,
                       folder + QStringLiteral("路径下【") + name +
                           QStringLiteral("】备份数据已经存在，请更改保存路径或更改备份名称!"),
                       QString(), true};
    return std::nullopt;
}

// A refusal from check is rethrown as Failure, so callers that skip the window still cannot
// overwrite a backup or escape the folder.
void ModuleBackup::backup(const QString& folder, const QString& name, const filecopy::Progress& progress) {
    if (const auto refusal = check(folder, name))
        throw Failure(refusal->text);
    const QString target = targetPath(folder, name);
    if (!QDir().mkpath(folder))
        throw filecopy::Error(QStringLiteral("无法建立文件夹：") + folder);
    filecopy::PendingFile pending(folder);
    filecopy::copy(ScModelSchema::path(), pending.path(), progress);
    // The register keeps the latest backup in its first row; it is written before the file is moved into place,
    // and put back as it was when the move fails.
    const QList<QSqlRecord> before =
        sql::rows(m_sc, QStringLiteral("SELECT seq, bfmc, bflj, bfrq FROM sjbf ORDER BY seq LIMIT 1"));
    const QString today = dates::shortDate(dates::Clock::today());
    const QString update = QStringLiteral("UPDATE sjbf SET bfmc = ?, bflj = ?, bfrq = ? WHERE seq = ?");
    // Captured by both lambdas, so the undo deletes exactly the row the apply step inserted.
    qlonglong inserted = 0;
    pending.placeListed(
        m_sc, target,
        [&] {
            if (!before.isEmpty()) {
                sql::run(m_sc, update, {name, target, today, before.first().value(0)});
                return;
            }
            sql::run(m_sc, QStringLiteral("INSERT INTO sjbf (bfmc, bflj, bfrq) VALUES (?, ?, ?)"),
                     {name, target, today});
            // SQLite's last_insert_rowid() returns the rowid of the INSERT just run on this
            // connection.
            inserted = sql::scalar(m_sc, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        },
        [&] {
            if (before.isEmpty()) {
                sql::run(m_sc, QStringLiteral("DELETE FROM sjbf WHERE rowid = ?"), {inserted});
                return;
            }
            const QSqlRecord& old = before.first();
            sql::run(m_sc, update, {old.value(1), old.value(2), old.value(3), old.value(0)});
        });
}

// bfrq is compared as stored text, with seq breaking ties between equal dates.
std::optional<BackupEntry> ModuleBackup::latest() const {
    const QList<QSqlRecord> rows =
        sql::rows(m_sc, QStringLiteral("SELECT bfmc, bflj, bfrq FROM sjbf ORDER BY bfrq DESC, seq DESC LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return BackupEntry{rows.first().value(0).toString(), rows.first().value(1).toString(),
                       rows.first().value(2).toString()};
}

void ModuleBackup::restore(const QString& file, const filecopy::Progress& progress) {
    {
        // The scope ends this read-only SqliteFile before filecopy::restore starts.
        SqliteFile backup = SqliteFile::openReadOnly(file);
        if (!ScModelSchema::hasTables(backup.db()))
            throw sql::Error(QStringLiteral("备份文件不是生产模块的数据库"));
    }
    filecopy::restore(file, ScModelSchema::path(), progress);
}

} // namespace zelmar
