#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// A server set's rows in ZELMAR's own database sc_model.mdb: its assembly and dismantling documents with their lines,
// and the pending records of their saves. VIVA keeps them beside a server backup and puts them back with it, so that
// after a restore ZELMAR lists exactly the documents whose stock movements the restored set holds.
namespace zelmarrows {

// sc_model.mdb in the program folder.
QString scModelFileName();
QString scModelPath();

// ZELMAR's operators' rights in `yhqxb`: the user's row of the key (a menu item's name, "N22" matching "n22")
// granted in the set, or in any set for the super administrator. VIVA asks it for whoever armed it. Throws sql::Error.
QString superAdministrator(); // "超级管理员"
bool granted(const QSqlDatabase& sc, const QString& user, const QString& set, const QString& key);

// A kind of document: its header and line tables. The position in documentTables() is the kind number that a
// pending record keeps (assembly 0, dismantling 1).
struct DocumentTables {
    QString header;
    QString lines;
};
const QList<DocumentTables>& documentTables();
// Deletes one document and its lines.
void removeDocument(const QSqlDatabase& db, const DocumentTables& kind, const QString& zzbh);
// The table of pending records: kind, zzbh, the server transaction `txid`.
QString pendingTable();
// The column of a document header that names the set a transfer took it from: that set's stock holds its movement.
// Empty (or missing in an older file) for a document the set that lists it made.
QString originColumn();

// Whether a pending save's server transaction is part of a picture of the server set.
enum class InPicture { Yes, No, Unknown };
using Judge = std::function<InPicture(qint64 txid)>;

// Copies the set's documents, their lines and their pending records from `sc` into `kept` (an empty database),
// with the tables as `sc` has them, and names the documents the set made (wherever a transfer lists them) whose
// movements the picture holds. A pending record of such a document whose transaction `judge` finds in the picture
// goes (its document stays), one found outside it goes with its document; an unknown one stays with its document, as
// does another set's. Throws sql::Error.
void keep(const QSqlDatabase& sc, const QString& set, const QSqlDatabase& kept, const Judge& judge);

// Whether `kept` holds any document.
bool holdsDocuments(const QSqlDatabase& kept);

// Why `kept` cannot be put back for the set, in both cases because a transfer listed a document under another set
// since: one of its documents (by its number or its counter), or one the set made after the backup, whose movement
// the restore would take out of the stock. Nothing when there is none.
std::optional<QString> clash(const QSqlDatabase& sc, const QString& set, const QSqlDatabase& kept);

// Replaces the set's documents, lines and pending records in `sc` by those of `kept`, in the caller's transaction
// on `sc` (the columns both have): the documents the set made after the backup go, those another set made and a
// transfer listed under this one stay with their movements. A clash is refused before anything is written (Failure
// with its text). Throws sql::Error.
void putBack(const QSqlDatabase& sc, const QString& set, const QSqlDatabase& kept);

} // namespace zelmarrows
