#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelmar {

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
    // The six tables and the pending records of the moved documents in one transaction; `yhqxb`, `pgxxb`, `sjbf`
    // and `sys` stay, and nothing on the servers moves. Throws Failure for a refused pair of names, sql::Error for
    // the database.
    void transfer(const QString& from, const QString& to);
    static QStringList movedTables();

private:
    QSqlDatabase m_sc;
};

} // namespace zelmar
