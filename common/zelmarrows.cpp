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

// The documents a set made (its server's stock holds their movements), wherever a transfer lists them now: the set a
// transfer took them from, else the set that lists them. One value to bind: the set.
QString madeIn(const QSqlDatabase& db, const QString& header) {
    return columnsOf(db, header).contains(originColumn()) ? QStringLiteral("coalesce(origin, ztmc) = ? COLLATE NOCASE")
                                                          : QStringLiteral("ztmc = ?");
}

// The table in `kept` naming the documents the set had made at the backup whose movements the picture holds.
const QString pictureTable = QStringLiteral("picture");

// Per kind, the numbers (folded) of the documents whose movements the card's picture holds: those its table names,
// or for a card made without one the documents it keeps.
QList<QSet<QString>> inPicture(const QSqlDatabase& kept) {
    QList<QSet<QString>> out(documentTables().size());
    const bool named = !tableDdl(kept, pictureTable).isEmpty();
    for (int k = 0; k < documentTables().size(); ++k) {
        const QString& header = documentTables().at(k).header;
        if (!named && tableDdl(kept, header).isEmpty())
            continue;
        for (const QList<QVariant>& r :
             named ? sql::rowValues(kept, QStringLiteral("SELECT zzbh FROM %1 WHERE kind = ?").arg(pictureTable), {k})
                   : sql::rowValues(kept, QStringLiteral("SELECT zzbh FROM %1").arg(header)))
            out[k].insert(r.at(0).toString().toCaseFolded());
    }
    return out;
}

QString kindName(int k) {
    return k == 0 ? QStringLiteral("组装单") : QStringLiteral("拆卸单");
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

QString originColumn() {
    return QStringLiteral("origin");
}

void keep(const QSqlDatabase& sc, const QString& set, const QSqlDatabase& kept, const Judge& judge) {
    sql::Transaction tx(kept);
    for (const DocumentTables& kind : documentTables())
        for (const QString& table : {kind.header, kind.lines})
            if (ensureTable(sc, kept, table))
                copyRows(sc, kept, table, columnsOf(sc, table), QStringLiteral("ztmc = ?"), {set});
    sql::exec(kept, QStringLiteral("CREATE TABLE %1 (kind INTEGER, zzbh TEXT COLLATE NOCASE)").arg(pictureTable));
    for (int k = 0; k < documentTables().size(); ++k) {
        const QString& header = documentTables().at(k).header;
        if (!tableDdl(sc, header).isEmpty())
            for (const QList<QVariant>& r : sql::rowValues(
                     sc, QStringLiteral("SELECT zzbh FROM %1 WHERE %2").arg(header, madeIn(sc, header)), {set}))
                sql::run(kept, QStringLiteral("INSERT INTO %1 (kind, zzbh) VALUES (?, ?)").arg(pictureTable),
                         {k, r.at(0)});
    }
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
        // Only the saves this set made are in its picture or not; another set's record stays with its document.
        if (columns.contains(QStringLiteral("txid"))) {
            const QList<QVariantList> records = sql::rowValues(
                sc,
                QStringLiteral("SELECT kind, zzbh, txid FROM %1 WHERE txid IS NOT NULL ORDER BY rowid").arg(pending));
            for (const QVariantList& r : records) {
                const int k = r.at(0).toInt();
                if (k < 0 || k >= documentTables().size() ||
                    !sql::scalar(kept, QStringLiteral("SELECT 1 FROM %1 WHERE kind = ? AND zzbh = ?").arg(pictureTable),
                                 {k, r.at(1)})
                         .isValid())
                    continue;
                const InPicture answer = judge(r.at(2).toLongLong());
                if (answer == InPicture::Unknown)
                    continue;
                if (answer == InPicture::No) {
                    sql::run(kept, QStringLiteral("DELETE FROM %1 WHERE kind = ? AND zzbh = ?").arg(pictureTable),
                             {k, r.at(1)});
                    if (!tableDdl(kept, documentTables().at(k).header).isEmpty())
                        removeDocument(kept, documentTables().at(k), r.at(1).toString());
                }
                sql::run(kept, QStringLiteral("DELETE FROM %1 WHERE kind = ? AND zzbh = ?").arg(pending), {k, r.at(1)});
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
    const QList<QSet<QString>> picture = inPicture(kept);
    for (int k = 0; k < documentTables().size(); ++k) {
        const QString& header = documentTables().at(k).header;
        if (tableDdl(sc, header).isEmpty())
            continue;
        // Numbers compare as the table's unique index does: without regard to case.
        QHash<QString, QString> byNumber;
        QHash<qint64, QString> byId;
        for (const QList<QVariant>& r :
             sql::rowValues(sc, QStringLiteral("SELECT zzbh, id, ztmc FROM %1 WHERE ztmc <> ?").arg(header), {set})) {
            byNumber.insert(r.at(0).toString().toCaseFolded(), r.at(2).toString());
            byId.insert(r.at(1).toLongLong(), r.at(2).toString());
        }
        // A card made before cards listed the set's documents: a document of the set that a transfer once moved and
        // the card does not keep may have been listed elsewhere at the backup, its movement in the card, or made
        // since; which, nothing tells.
        if (tableDdl(kept, pictureTable).isEmpty() && columnsOf(sc, header).contains(originColumn()))
            for (const QList<QVariant>& r : sql::rowValues(
                     sc,
                     QStringLiteral("SELECT zzbh FROM %1 WHERE ztmc = ? AND origin = ? COLLATE NOCASE ORDER BY id")
                         .arg(header),
                     {set, set}))
                if (!picture.at(k).contains(r.at(0).toString().toCaseFolded()))
                    return QStringLiteral("此备份卡由早先的版本做成，没有记下单据清单；") + kindName(k) +
                           QStringLiteral("【") + r.at(0).toString() +
                           QStringLiteral("】曾经帐套转换，无法确定它的库存变动是否在备份中，恢复可能使单据与库存不符，"
                                          "所以没有恢复。");
        if (byNumber.isEmpty())
            continue;
        if (!tableDdl(kept, header).isEmpty())
            for (const QList<QVariant>& r :
                 sql::rowValues(kept, QStringLiteral("SELECT zzbh, %2 FROM %1 ORDER BY rowid")
                                          .arg(header, columnsOf(kept, header).contains(QStringLiteral("id"))
                                                           ? QStringLiteral("id")
                                                           : QStringLiteral("NULL")))) {
                QString other = byNumber.value(r.at(0).toString().toCaseFolded());
                if (other.isEmpty() && !r.at(1).isNull())
                    other = byId.value(r.at(1).toLongLong());
                if (!other.isEmpty())
                    return QStringLiteral("备份中的") + kindName(k) + QStringLiteral("【") + r.at(0).toString() +
                           QStringLiteral("】现属于帐套【") + other +
                           QStringLiteral("】（帐套转换所致），恢复会与其冲突，所以没有恢复。请先将其转换回帐套【") +
                           set + QStringLiteral("】再恢复。");
            }
        // A document this set made after the backup, which a transfer has listed under another set since: the
        // restore would take its movement out of the stock.
        for (const QList<QVariant>& r :
             sql::rowValues(sc,
                            QStringLiteral("SELECT zzbh, ztmc FROM %1 WHERE ztmc <> ? AND %2 ORDER BY id")
                                .arg(header, madeIn(sc, header)),
                            {set, set}))
            if (!picture.at(k).contains(r.at(0).toString().toCaseFolded()))
                return kindName(k) + QStringLiteral("【") + r.at(0).toString() +
                       QStringLiteral("】是备份之后在本帐套保存的，现属于帐套【") + r.at(1).toString() +
                       QStringLiteral(
                           "】（帐套转换所致），恢复会撤销它的库存变动，所以没有恢复。请先将其转换回帐套【") +
                       set + QStringLiteral("】再恢复。");
    }
    return std::nullopt;
}

void putBack(const QSqlDatabase& sc, const QString& set, const QSqlDatabase& kept) {
    if (const auto why = clash(sc, set, kept))
        throw Failure(*why);
    const QList<QSet<QString>> picture = inPicture(kept);
    const QString pending = pendingTable();
    const bool scPending = !tableDdl(sc, pending).isEmpty();
    for (int k = 0; k < documentTables().size(); ++k) {
        const DocumentTables& kind = documentTables().at(k);
        QStringList back;
        QSet<QString> folded;
        if (!tableDdl(kept, kind.header).isEmpty())
            for (const QList<QVariant>& r :
                 sql::rowValues(kept, QStringLiteral("SELECT zzbh FROM %1").arg(kind.header))) {
                back << r.at(0).toString();
                folded.insert(r.at(0).toString().toCaseFolded());
            }
        // What goes: the documents the card brings back, and those the set made since, whose movements the restore
        // takes out of the stock. Documents another set made stay with their movements, and so do the set's own whose
        // movements the card holds while another set listed them.
        QStringList going;
        if (!tableDdl(sc, kind.header).isEmpty())
            for (const QList<QVariant>& r :
                 sql::rowValues(sc,
                                QStringLiteral("SELECT zzbh, CASE WHEN %2 THEN 1 ELSE 0 END FROM %1 WHERE ztmc = ?")
                                    .arg(kind.header, madeIn(sc, kind.header)),
                                {set, set})) {
                const QString number = r.at(0).toString().toCaseFolded();
                if (folded.contains(number) || (r.at(1).toInt() == 1 && !picture.at(k).contains(number)))
                    going << r.at(0).toString();
            }
        // The set whose stock holds a returning document's movement stays known, whatever the card kept of it.
        QList<QVariantList> origins;
        if (columnsOf(sc, kind.header).contains(originColumn()))
            for (const QList<QVariant>& r :
                 sql::rowValues(sc,
                                QStringLiteral("SELECT zzbh, origin FROM %1 WHERE ztmc = ? AND origin IS NOT NULL")
                                    .arg(kind.header),
                                {set}))
                if (folded.contains(r.at(0).toString().toCaseFolded()))
                    origins << QVariantList{r.at(1), r.at(0)};
        // The pending records of the documents that go and of those that come back go first.
        if (scPending) {
            sql::Statement drop(sc, QStringLiteral("DELETE FROM %1 WHERE kind = ? AND zzbh = ?").arg(pending));
            for (const QString& zzbh : going + back)
                drop.run(k, zzbh);
        }
        for (const QString& table : {kind.lines, kind.header}) {
            if (tableDdl(sc, table).isEmpty())
                continue;
            sql::Statement remove(sc, QStringLiteral("DELETE FROM %1 WHERE ztmc = ? AND zzbh = ?").arg(table));
            for (const QString& zzbh : going)
                remove.run(set, zzbh);
        }
        for (const QString& table : {kind.header, kind.lines})
            if (ensureTable(kept, sc, table))
                copyRows(kept, sc, table, shared(columnsOf(kept, table), columnsOf(sc, table)), QStringLiteral("1 = 1"),
                         {});
        if (!origins.isEmpty()) {
            sql::Statement keepOrigin(
                sc, QStringLiteral("UPDATE %1 SET origin = ? WHERE zzbh = ? AND origin IS NULL").arg(kind.header));
            for (const QVariantList& o : origins)
                keepOrigin.run(o);
        }
    }
    if (ensureTable(kept, sc, pending)) {
        // The record's own number is new: the file may have given that number to another record since.
        QStringList columns = shared(columnsOf(kept, pending), columnsOf(sc, pending));
        columns.removeAll(QStringLiteral("seq"));
        copyRows(kept, sc, pending, columns, QStringLiteral("1 = 1"), {});
    }
}

} // namespace zelmarrows
