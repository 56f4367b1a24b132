#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zelmar {

// A row of the system database's set list as the transfer window shows it.
struct TransferListRow {
    QString ztbh, ztmc, bclj, zjmc;
};

// Moving the module's rows from one account-set name to another.
class SetTransfer {
public:
    // Opens the server set the documents move from (its stock holds their movements), for as long as the transfer
    // runs; the transfer asks for it only while saves of that set stand between their two commits or were cut off
    // there. Throws sql::Error when it cannot be reached.
    using SourceServer = std::function<QSqlDatabase()>;

    explicit SetTransfer(const QSqlDatabase& sc) : m_sc(sc) {}
    static QList<TransferListRow> listSets(const QSqlDatabase& system);
    // Why the two names cannot be transferred; nothing when they can.
    static std::optional<QString> refusal(const QString& from, const QString& to);
    // The six tables and the pending records of the moved documents in one transaction; `yhqxb`, `pgxxb`, `sjbf`
    // and `sys` stay, and nothing on the servers moves: each moved document names the set it came from, whose stock
    // holds its movement. Saves of `from` between their two commits are waited for (at most the lock timeout, then
    // it is refused as busy) and the ones cut off there are settled by its server first, so that a document and its
    // movement never part. Throws Failure for a refused pair of names or a busy set, sql::Error for the databases.
    void transfer(const QString& from, const QString& to, const SourceServer& source = {});
    static QStringList movedTables();

private:
    bool hasPending(const QString& from) const;
    void move(const QString& from, const QString& to);
    QSqlDatabase m_sc;
};

} // namespace zelmar
