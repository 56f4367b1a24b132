#pragma once
#include "models.h"

#include "common/filecopy.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace zelmar {

// The backup register's row.
struct BackupEntry {
    QString bfmc, bflj, bfrq;
};

// Backups of sc_model.mdb into ".scBF" files and their restore.
class ModuleBackup {
public:
    explicit ModuleBackup(const QSqlDatabase& sc) : m_sc(sc) {}
    // The setting "zelmar/backup_folder"; empty: 资料备份 in the user's home folder.
    static QString defaultFolder();
    static QString targetPath(const QString& folder, const QString& name);
    // Name and folder checks in order, with their texts; nothing when the backup may go ahead.
    static std::optional<Message> check(const QString& folder, const QString& name);
    // Copies sc_model.mdb beside the target (a whole database), then records it as the register's one row and moves
    // the copy into place in one transaction. Nothing is left on failure. Throws Failure for a refused folder or
    // name, filecopy::Error or sql::Error.
    void backup(const QString& folder, const QString& name, const filecopy::Progress& progress = {});
    // The register's last row by date; nothing when it is empty.
    std::optional<BackupEntry> latest() const;
    // Puts the content of `file`, checked to be the module's database, into sc_model.mdb through SQLite's online
    // backup (filecopy::restore): the other programs that have it open read the restored content next, or the
    // restore waits the busy timeout and stops; `file` is only read. Throws filecopy::Error or sql::Error; the live
    // file then stays as it was.
    static void restore(const QString& file, const filecopy::Progress& progress = {});

private:
    QSqlDatabase m_sc;
};

} // namespace zelmar
