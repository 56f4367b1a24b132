#include "zelmarrows.h"

#include "failure.h"
#include "paths.h"
#include "schema.h"
#include "sql.h"

#include <QHash>
#include <QSet>

namespace zelmarrows {
namespace {

// The statement that made the table, empty when the database has no such table.
QString tableDdl(const QSqlDatabase& db, const QString& table) {
    return sql::scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
        .toString();
}

QStringList columnsOf(const QSqlDatabase& db, const QString& table) {
    QStringList out;
    for (const QList<QVariant>& r :
         sql::rowValues(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        out << r.at(0).toString();
    return out;
}

// The table in `to` as `from` has it, made where missing; false when `from` has no such table.
bool ensureTable(const QSqlDatabase& from, const QSqlDatabase& to, const QString& table) {
    const QString ddl = tableDdl(from, table);
    if (ddl.isEmpty())
        return false;
    if (tableDdl(to, table).isEmpty())
        sql::exec(to, ddl);
    return true;
}

// Copies the rows of `table` that `where` picks, the listed columns only, from `from` into `to`.
void copyRows(const QSqlDatabase& from, const QSqlDatabase& to, const QString& table, const QStringList& columns,
              const QString& where, const QVariantList& values) {
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted << schema::quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    const QString list = quoted.join(QLatin1Char(','));
    const QString name = schema::quoteIdentifier(table);
    sql::Statement insert(
        to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, list, marks.join(QLatin1Char(','))));
    // Read in full first: the two connections may be one file's, and a read left open would hold its lock.
    const QList<QVariantList> rows = sql::rowValues(
        from, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid").arg(list, name, where), values);
    for (const QVariantList& r : rows)
        insert.run(r);
}

QStringList shared(const QStringList& a, const QStringList& b) {
    QStringList out;
    for (const QString& c : a)
        if (b.contains(c, Qt::CaseInsensitive))
            out << c;
    return out;
}

} // namespace

void removeDocument(const QSqlDatabase& db, const DocumentTables& kind, const QString& zzbh) {
    if (!tableDdl(db, kind.lines).isEmpty())
        sql::run(db, QStringLiteral("DELETE FROM %1 WHERE zzbh = ?").arg(kind.lines), {zzbh});
    sql::run(db, QStringLiteral("DELETE FROM %1 WHERE zzbh = ?").arg(kind.header), {zzbh});
}

QString superAdministrator() {
    return QStringLiteral("超级管理员");
}

bool granted(const QSqlDatabase& sc, const QString& user, const QString& set, const QString& key) {
    if (user == superAdministrator())
        return sql::scalar(sc,
                           QStringLiteral("SELECT 1 FROM yhqxb WHERE yhmc = ? AND yhqx = ? AND pd = 'true' LIMIT 1"),
                           {user, key})
            .isValid();
    return sql::scalar(sc,
                       QStringLiteral("SELECT 1 FROM yhqxb WHERE ztmc = ? AND yhmc = ? AND yhqx = ? AND pd = 'true' "
                                      "LIMIT 1"),
                       {set, user, key})
        .isValid();
}

QString scModelFileName() {
    return QStringLiteral("sc_model.mdb");
}

QString scModelPath() {
    return paths::programFolder() + QLatin1Char('/') + scModelFileName();
}

const QList<DocumentTables>& documentTables() {
    static const QList<DocumentTables> tables{{QStringLiteral("sczzd"), QStringLiteral("sczzd_xx")},
                                              {QStringLiteral("sccxd"), QStringLiteral("sccxd_xx")}};
    return tables;
}

QString pendingTable() {
    return QStringLiteral("pending_saves");
}

void keep(const QSqlDatabase& sc, const QString& set, const QSqlDatabase& kept, const Judge& judge) {
    sql::Transaction tx(kept);
    for (const DocumentTables& kind : documentTables())
        for (const QString& table : {kind.header, kind.lines})
            if (ensureTable(sc, kept, table))
                copyRows(sc, kept, table, columnsOf(sc, table), QStringLiteral("ztmc = ?"), {set});
    const QString pending = pendingTable();
    if (ensureTable(sc, kept, pending)) {
        const QStringList columns = columnsOf(sc, pending);
        for (int k = 0; k < documentTables().size(); ++k) {
            const QString header = documentTables().at(k).header;
            if (!tableDdl(sc, header).isEmpty())
                copyRows(sc, kept, pending, columns,
                         QStringLiteral("kind = ? AND zzbh IN (SELECT zzbh FROM %1 WHERE ztmc = ?)").arg(header),
                         {k, set});
        }
        if (columns.contains(QStringLiteral("txid"))) {
            const QList<QVariantList> records = sql::rowValues(
                kept, QStringLiteral("SELECT rowid, kind, zzbh, txid FROM %1 ORDER BY rowid").arg(pending));
            for (const QVariantList& r : records) {
                const int k = r.at(1).toInt();
                if (k < 0 || k >= documentTables().size() || r.at(3).isNull())
                    continue;
                const InPicture answer = judge(r.at(3).toLongLong());
                if (answer == InPicture::Unknown)
                    continue;
                if (answer == InPicture::No)
                    removeDocument(kept, documentTables().at(k), r.at(2).toString());
                sql::run(kept, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(pending), {r.at(0)});
            }
        }
    }
    tx.commit();
}

bool holdsDocuments(const QSqlDatabase& kept) {
    for (const DocumentTables& kind : documentTables())
        if (!tableDdl(kept, kind.header).isEmpty() &&
            sql::scalar(kept, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(kind.header)).isValid())
            return true;
    return false;
}

std::optional<QString> clash(const QSqlDatabase& sc, const QString& set, const QSqlDatabase& kept) {
    for (int k = 0; k < documentTables().size(); ++k) {
        const QString& header = documentTables().at(k).header;
        if (tableDdl(sc, header).isEmpty() || tableDdl(kept, header).isEmpty())
            continue;
        // Numbers compare as the table's unique index does: without regard to case.
        QHash<QString, QString> byNumber;
        QHash<qint64, QString> byId;
        for (const QList<QVariant>& r :
             sql::rowValues(sc, QStringLiteral("SELECT zzbh, id, ztmc FROM %1 WHERE ztmc <> ?").arg(header), {set})) {
            byNumber.insert(r.at(0).toString().toLower(), r.at(2).toString());
            byId.insert(r.at(1).toLongLong(), r.at(2).toString());
        }
        if (byNumber.isEmpty())
            continue;
        for (const QList<QVariant>& r :
             sql::rowValues(kept, QStringLiteral("SELECT zzbh, %2 FROM %1 ORDER BY rowid")
                                      .arg(header, columnsOf(kept, header).contains(QStringLiteral("id"))
                                                       ? QStringLiteral("id")
                                                       : QStringLiteral("NULL")))) {
            QString other = byNumber.value(r.at(0).toString().toLower());
            if (other.isEmpty() && !r.at(1).isNull())
                other = byId.value(r.at(1).toLongLong());
            if (!other.isEmpty())
                return QStringLiteral("备份中的") + (k == 0 ? QStringLiteral("组装单") : QStringLiteral("拆卸单")) +
                       QStringLiteral("【") + r.at(0).toString() + QStringLiteral("】现属于帐套【") + other +
                       QStringLiteral("】（帐套转换所致），恢复会与其冲突，所以没有恢复。请先将其转换回帐套【") + set +
                       QStringLiteral("】再恢复。");
        }
    }
    return std::nullopt;
}

void putBack(const QSqlDatabase& sc, const QString& set, const QSqlDatabase& kept) {
    if (const auto why = clash(sc, set, kept))
        throw Failure(*why);
    const QString pending = pendingTable();
    const bool scPending = !tableDdl(sc, pending).isEmpty();
    for (int k = 0; k < documentTables().size(); ++k) {
        const DocumentTables& kind = documentTables().at(k);
        const bool keptHeader = !tableDdl(kept, kind.header).isEmpty();
        // The pending records of the documents that go and of those that come back go first.
        QSet<QString> numbers;
        if (!tableDdl(sc, kind.header).isEmpty())
            for (const QList<QVariant>& r :
                 sql::rowValues(sc, QStringLiteral("SELECT zzbh FROM %1 WHERE ztmc = ?").arg(kind.header), {set}))
                numbers.insert(r.at(0).toString());
        if (keptHeader)
            for (const QList<QVariant>& r :
                 sql::rowValues(kept, QStringLiteral("SELECT zzbh FROM %1").arg(kind.header)))
                numbers.insert(r.at(0).toString());
        if (scPending) {
            sql::Statement drop(sc, QStringLiteral("DELETE FROM %1 WHERE kind = ? AND zzbh = ?").arg(pending));
            for (const QString& zzbh : numbers)
                drop.run(k, zzbh);
        }
        for (const QString& table : {kind.lines, kind.header}) {
            if (!tableDdl(sc, table).isEmpty())
                sql::run(sc, QStringLiteral("DELETE FROM %1 WHERE ztmc = ?").arg(table), {set});
        }
        for (const QString& table : {kind.header, kind.lines})
            if (ensureTable(kept, sc, table))
                copyRows(kept, sc, table, shared(columnsOf(kept, table), columnsOf(sc, table)), QStringLiteral("1 = 1"),
                         {});
    }
    if (ensureTable(kept, sc, pending)) {
        // The record's own number is new: the file may have given that number to another record since.
        QStringList columns = shared(columnsOf(kept, pending), columnsOf(sc, pending));
        columns.removeAll(QStringLiteral("seq"));
        copyRows(kept, sc, pending, columns, QStringLiteral("1 = 1"), {});
    }
}

} // namespace zelmarrows
