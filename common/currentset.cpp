/*
 * Reads which account set the system database marks as current, and opens it as a file set when
 * sjlj is filled and otherwise as a server set.
 */
#include "currentset.h"

#include "common/paths.h"
#include "common/sql.h"

#include <QSqlRecord>

namespace currentset {

Names read(const QSqlDatabase& system) {
    Names names;
    const QList<QSqlRecord> info =
        sql::rows(system, QStringLiteral("SELECT sjlj, zjmc, ztmc, yhmc FROM 系统信息表 ORDER BY seq LIMIT 1"));
    // With no row, every name stays empty, and the Connection constructor refuses such names.
    if (info.isEmpty())
        return names;
    const QSqlRecord& r = info.first();
    names.sjlj = r.value("sjlj").toString();
    names.server = r.value("zjmc").toString();
    names.database = r.value("ztmc").toString();
    names.operatorName = r.value("yhmc").toString();
    const QList<QSqlRecord> login =
        sql::rows(system, QStringLiteral("SELECT \"1\", \"2\" FROM 系统路径表 WHERE zjmc = ? ORDER BY seq LIMIT 1"),
                  {names.server});
    if (!login.isEmpty())
        names.fragment = login.first().value(0).toString() + login.first().value(1).toString();
    return names;
}

Connection::Connection(const Names& names) {
    if (!names.sjlj.isEmpty())
        m_file = SqliteFile::open(paths::resolveSetPath(names.sjlj));
    else if (!names.server.isEmpty())
        m_server = std::make_unique<pgadmin::Connection>(names.server, names.fragment, names.database);
    else
        throw sql::Error(QStringLiteral("系统数据库没有指明当前帐套"));
}

Connection::~Connection() = default;

QSqlDatabase Connection::db() const {
    // Returns the server connection when one was opened, and otherwise the file's connection.
    return m_server ? m_server->db() : m_file.db();
}

} // namespace currentset
