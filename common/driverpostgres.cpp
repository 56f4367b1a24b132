#include "driver.h"
#include "schema.h"
#include "sqlarrays.h"
#include "statements.h"
#include "transactions.h"

namespace sql {

namespace {

// The cluster's own identifier and the database's oid: no other spelling of the host changes them; another server,
// a rebuilt cluster and a set restored into a new database have others.
const QString identityColumns =
    QStringLiteral("(SELECT system_identifier FROM pg_control_system())::text, "
                   "(SELECT oid FROM pg_database WHERE datname = current_database())::bigint");

ServerIdentity identityOf(const QList<QVariant>& row, int first) {
    return {row.value(first).toString(), row.value(first + 1).toLongLong()};
}

class PostgresDriver final : public Driver {
public:
    bool writersSideBySide() const override { return true; }
    QString lockRead() const override { return QStringLiteral(" for update"); }
    // A transaction-scoped advisory lock, by a prepared statement of the connection: one round trip (a statement of
    // its own would also prepare and deallocate).
    void lockStockWriters(const QSqlDatabase& db) const override {
        Statement(db, QStringLiteral("SELECT pg_advisory_xact_lock(?)")).run(qlonglong(0x4b4f5256));
    }
    // From the lock table, read afresh each time (the activity view is a snapshot kept to the transaction's end).
    bool othersWait(const QSqlDatabase& db) const override {
        bool waiting = false;
        Statement(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks WHERE NOT granted AND "
                                     "pg_backend_pid() = ANY (pg_blocking_pids(pid)))"))
            .each([&](const Row& r) { waiting = r.value(0).toBool(); });
        return waiting;
    }
    bool statementsLocal() const override { return false; }
    QString textParameter() const override { return QStringLiteral("?::citext"); }
    QString rowKey(const QString& table) const override {
        const QList<const schema::Table*> known = schema::findTables(table);
        return known.isEmpty() ? QString() : known.first()->orderColumn();
    }
    // The snapshot whole, not only its end: a transaction running when the mark was read ends without moving the end
    // when a later one ended first, but leaves the snapshot's list of running ones. A read-only transaction takes no
    // id and moves neither.
    QString changeMark(const QSqlDatabase& db) const override {
        return Statement(db, QStringLiteral("SELECT pg_current_snapshot()::text")).scalar().toString();
    }

    bool changeMarkFree() const override { return false; }
    // Counts this login may read (an earlier version granted them to nobody).
    bool countsChanges(const QSqlDatabase& db) const override {
        return scalar(db, QStringLiteral("SELECT coalesce(has_table_privilege(to_regclass(?), 'SELECT'), false)"),
                      {kChangeCounts})
            .toBool();
    }

    QString rowsTable(const QList<ValuesColumn>& columns, const QString& alias, QVariantList& values) const override {
        QStringList arrays, names;
        for (const ValuesColumn& c : columns) {
            const bool integer = c.type == ValuesColumn::Type::Integer;
            ArrayText array;
            for (const QVariant& v : c.values) {
                if (v.isNull())
                    array.addNull();
                else if (integer)
                    array.add(v.toLongLong());
                else
                    array.add(v.toString());
            }
            values << array.value();
            arrays << (integer ? QStringLiteral("?::bigint[]") : QStringLiteral("?::citext[]"));
            names << c.name;
        }
        return QStringLiteral("(SELECT n_ - 1 AS i, %1 FROM unnest(%2) WITH ORDINALITY AS a_(%1, n_)) AS %3")
            .arg(names.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")), alias);
    }

    QString summedRows(const QString& keys, int keyCount, const QStringList& sums, const QString& from) const override {
        QStringList summed, groups;
        for (const QString& s : sums)
            summed << QStringLiteral("sum((%1)::numeric)").arg(s);
        for (int k = 1; k <= keyCount; ++k)
            groups << QString::number(k);
        return QStringLiteral("select ") + keys + QLatin1Char(',') + summed.join(QLatin1Char(',')) + from +
               QStringLiteral(" group by ") + groups.join(QLatin1Char(','));
    }

    QString dateTerm(const QSqlDatabase&, const QString&, const QString& column, const QDate&,
                     const QDate&) const override {
        return column;
    }

    bool namesTransactions() const override { return true; }

    TransactionName currentTransaction(const QSqlDatabase& db) const override {
        const QList<QVariant> r = rowValues(db, QStringLiteral("SELECT txid_current(), ") + identityColumns).value(0);
        return {r.value(0).toLongLong(), identityOf(r, 1)};
    }

    ServerIdentity identity(const QSqlDatabase& db) const override {
        return identityOf(rowValues(db, QStringLiteral("SELECT ") + identityColumns).value(0), 0);
    }

    // The server knows the next id it will hand out, so a transaction still running is never taken for one to come;
    // an id to come is refused with an error.
    TransactionOutcome outcome(const QSqlDatabase& db, qint64 id) const override {
        Transaction asking(db);
        const QString s = scalar(db, QStringLiteral("SELECT txid_status(?::bigint)"), {id}).toString();
        asking.commit();
        if (s == QLatin1String("committed"))
            return TransactionOutcome::Committed;
        if (s == QLatin1String("aborted"))
            return TransactionOutcome::Aborted;
        if (s == QLatin1String("in progress"))
            return TransactionOutcome::Running;
        return TransactionOutcome::Unknown;
    }
};

} // namespace

const Driver& postgresDriver() {
    static const PostgresDriver driver;
    return driver;
}

} // namespace sql
