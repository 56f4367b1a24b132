/*
 * Gives code that steps SQLite statements directly the same view of values as a Qt QSQLITE
 * connection. sqliteOf takes the raw sqlite3 handle out of the driver. sqliteFailed turns SQLite's
 * last error into the driver's failure report. bindValue maps each QVariant type onto the matching
 * sqlite3_bind call. Texts are bound without being copied, so the caller's keep list must hold
 * them until the statement's run ends.
 */
#include "binding.h"

#include "connectionstate.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QTime>
#include <QUuid>
#include <sqlite3.h>

namespace sql::binding {
namespace {

// A value the driver binds as NULL.
bool isNull(const QVariant& v) {
    // A variant with no value at all binds NULL before its type is looked at.
    if (v.isNull())
        return true;
    // A held value that is null in its own type also binds NULL: QString() does, but a non-null
    // empty text such as QStringLiteral("") does not, and an invalid date does.
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(v.constData())->isValid();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid*>(v.constData())->isNull();
    default:
        return false;
    }
}

} // namespace

sqlite3* sqliteOf(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The driver hands its handle over wrapped in a QVariant; only a type named exactly sqlite3*
    // is unwrapped, so any other driver yields null.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void sqliteFailed(const QSqlDriver* driver, sqlite3* h, const QString& statement) {
    statementFailed(driver,
                    QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(h)),
                              QSqlError::StatementError, QString::number(sqlite3_extended_errcode(h))),
                    statement);
}

int bindText(sqlite3_stmt* st, int place, const QString& text) {
    if (text.isNull())
        return sqlite3_bind_null(st, place);
    // The length is in bytes, two per QChar, so five characters pass 10; SQLITE_STATIC makes
    // SQLite read the characters where they are, without copying them.
    return sqlite3_bind_text16(st, place, text.constData(), int(text.size() * sizeof(QChar)), SQLITE_STATIC);
}

int bindValue(sqlite3_stmt* st, int place, const QVariant& v, QList<QString>& keep, Kept kept) {
    if (isNull(v))
        return sqlite3_bind_null(st, place);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, place, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(st, place, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray* bytes = static_cast<const QByteArray*>(v.constData());
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so they need no entry in keep.
        return sqlite3_bind_blob(st, place, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
        const QString* text = static_cast<const QString*>(v.constData());
        if (kept == Kept::None)
            keep.append(*text); // shares the text: its characters stay where they are
        return bindText(st, place, *text);
    }
    default: {
        const QString text = v.toString();
        keep.append(text.isNull() ? QStringLiteral("") : text); // an empty text, not NULL, as the driver binds it
        // The text bound is the copy stored in keep, not the local one, so its characters outlive
        // this call.
        return bindText(st, place, keep.constLast());
    }
    }
}

} // namespace sql::binding
