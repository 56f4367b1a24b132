/*
 * Keeps the process-wide state: Session holds the login and the opened set and signals each
 * change, while Tform_data owns the connections. The system file and sc_model.mdb are opened on
 * first use. setServerSet() only records the server settings, and conn() connects on demand under
 * one fixed connection name. It reuses an open connection, and when a connection is refused it
 * reports a restore hold in place of the bare refusal. closeAll() drops all three connections.
 */
#include "datamodule.h"

#include "scmodelschema.h"

#include "common/connection.h"
#include "common/paths.h"
#include "common/pgadmin.h"
#include "common/sql.h"

#include <QSqlError>

namespace zelmar {
namespace {
// With a single name there is at most one server connection, and setServerSet() and closeAll() can
// drop it by that name.
const QString serverConnection = QStringLiteral("zelmar-conn");
} // namespace

Session& Session::instance() {
    static Session session;
    return session;
}

// Emits changed() on every call, even when the values are the same.
void Session::setOpenedSet(const QString& server, const QString& set) {
    m_server = server;
    m_set = set;
    emit changed();
}

void Session::setLogin(const QString& user, const QString& date) {
    m_user = user;
    m_date = date;
    emit changed();
}

void Session::clear() {
    m_user.clear();
    m_server.clear();
    m_set.clear();
    m_date.clear();
    emit changed();
}

Tform_data& Tform_data::instance() {
    static Tform_data data;
    return data;
}

QSqlDatabase Tform_data::system() {
    if (!m_system.isOpen())
        m_system = SqliteFile::open(paths::systemDatabase());
    return m_system.db();
}

void Tform_data::setServerSet(const QString& server, const QString& fragment, const QString& database) {
    // The old connection is dropped so that the next conn() connects with the new settings instead
    // of reusing the old server.
    if (QSqlDatabase::contains(serverConnection)) {
        QSqlDatabase::database(serverConnection, false).close();
        QSqlDatabase::removeDatabase(serverConnection);
    }
    m_server = server;
    m_fragment = fragment;
    m_database = database;
    m_configured = true;
}

QSqlDatabase Tform_data::conn() {
    if (!m_configured)
        throw sql::Error(QStringLiteral("没有打开帐套"));
    // A connection that is still registered but closed is removed and built again.
    if (QSqlDatabase::contains(serverConnection)) {
        QSqlDatabase db = QSqlDatabase::database(serverConnection, false);
        if (db.isOpen())
            return db;
        QSqlDatabase::removeDatabase(serverConnection);
    }
    QSqlError error;
    {
        QSqlDatabase db = server::configureDatabase(serverConnection, m_server, m_fragment, m_database);
        if (db.open())
            return db;
        error = db.lastError();
    }
    QSqlDatabase::removeDatabase(serverConnection);
    const sql::Error refused(error, QStringLiteral("connect %1/%2").arg(m_server, m_database));
    // A set a restore holds refuses every connection: say so, and what to do, instead of the server's bare refusal.
    QString hold;
    // Failing to read the hold is ignored, and the original refusal is thrown.
    try {
        hold = pgadmin::holdText(m_database, pgadmin::restoreHold(m_server, m_fragment, m_database));
    } catch (const sql::Error&) {
        // the refusal itself is the one reported
    }
    if (!hold.isEmpty())
        throw pgadmin::SetHeld(hold, refused.cause());
    throw refused;
}

void Tform_data::openScModel() {
    // The new file replaces m_sc only after it passes the table check; if it fails, m_sc stays
    // closed.
    m_sc.close();
    SqliteFile file = SqliteFile::open(ScModelSchema::path());
    if (!ScModelSchema::hasTables(file.db()))
        throw sql::Error(ScModelSchema::fileName() + QStringLiteral(" 中没有生产模块的数据表"));
    m_sc = std::move(file);
}

QSqlDatabase Tform_data::sc() {
    if (!m_sc.isOpen())
        openScModel();
    return m_sc.db();
}

void Tform_data::closeAll() {
    m_sc.close();
    m_system.close();
    if (QSqlDatabase::contains(serverConnection)) {
        QSqlDatabase::database(serverConnection, false).close();
        QSqlDatabase::removeDatabase(serverConnection);
    }
    // After this, conn() throws 没有打开帐套 until setServerSet() is called again.
    m_configured = false;
}

} // namespace zelmar
