#pragma once
#include "documents.h"

#include "common/filecopy.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace zelmar {

// The criteria of a query window; a ticked number or warehouse box with an empty field adds nothing.
struct QueryCriteria {
    bool byNumber = false;
    QString number;
    bool byOutbound = false;
    QString outbound;
    bool byInbound = false;
    QString inbound;
    bool byDate = false;
    QDate from, to;
    bool anyTicked() const { return byNumber || byOutbound || byInbound || byDate; }
};

// A listed document header.
struct QueryRow {
    qint64 id = 0;
    QString zzbh, zzrq, shck, chck, zzbm, zzjm, zzsl, zzdj, zzje, syje, zy;
};

struct QueryResult {
    QString totals;
    QList<QueryRow> rows;
};

// The assembly and dismantling queries over the open set's documents.
class DocumentQuery {
public:
    DocumentQuery(const DocKind& kind, const QSqlDatabase& sc, const QString& set);
    // 刷新: every document of the set with the totals text.
    QueryResult refresh() const;
    // 查询: the documents the criteria pick, with the query's own totals text.
    QueryResult find(const QueryCriteria& criteria) const;
    // The document's lines and its header, in one transaction; the stock stays as it is. Throws sql::Error.
    void remove(const QueryRow& row);

    // For a window's model that fetches rows as they are shown: the totals text and the executed, scrollable list
    // query of 刷新 (no criteria) or 查询.
    QString totals(const QueryCriteria* criteria) const;
    QSqlQuery listQuery(const QueryCriteria* criteria) const;
    static QueryRow rowOf(const QSqlRecord& record);

private:
    struct Filter {
        QString condition;
        QVariantList values;
    };
    Filter filterOf(const QueryCriteria* criteria) const;
    const DocKind& m_kind;
    QSqlDatabase m_sc;
    QString m_set;
};

// A row of the system database's set list as the transfer window shows it.
struct TransferListRow {
    QString ztbh, ztmc, bclj;
};

// Moving the module's rows from one account-set name to another.
class SetTransfer {
public:
    explicit SetTransfer(const QSqlDatabase& sc) : m_sc(sc) {}
    static QList<TransferListRow> listSets(const QSqlDatabase& system);
    // Why the two names cannot be transferred; nothing when they can.
    static std::optional<QString> refusal(const QString& from, const QString& to);
    // The six tables in one transaction; `yhqxb`, `pgxxb`, `sjbf` and `sys` stay. Throws Failure for a refused pair
    // of names, sql::Error for the database.
    void transfer(const QString& from, const QString& to);
    static QStringList movedTables();

private:
    QSqlDatabase m_sc;
};

// The grid row count typed in 系统配置: an integer of at least 15; the refusal text otherwise.
std::optional<QString> gridRowsRefusal(const QString& typed);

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
