/*
 * Creates and manages PLOVA's account sets on a PostgreSQL server. create validates with check and
 * makes the database on the maintenance connection. It then runs the script and copies SysBase
 * template rows in one transaction on the new database, dropping that database if this fails.
 * record then writes the set to SysBase's ztxxb and, for network sets, to keltrasqlbasedata on the
 * maintenance database, which networkSets, take, dropSet and forget also read or change. Every
 * server connection uses the login fragment stored in xtljb for that server, and serverReason
 * turns failures into one line for the user.
 */
#include "serversets.h"

#include "serverlogins.h"

#include "common/dates.h"
#include "common/password.h"
#include "common/paths.h"
#include "common/pgadmin.h"
#include "common/schema.h"
#include "common/sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace servertools {
namespace {

// The SQLSTATE a server's refusal carried; empty for other failures.
QString sqlState(const Failure& failure) {
    // Only sql::Error carries a code; any other Failure yields an empty state, so lacksRight is
    // false for it.
    const auto* error = dynamic_cast<const sql::Error*>(&failure);
    return error ? error->code() : QString();
}

// PostgreSQL's SQLSTATE codes for insufficient_privilege and undefined_table.
const QString insufficientPrivilege = QStringLiteral("42501");
const QString undefinedTable = QStringLiteral("42P01");

// "pz", 1, 4 -> pz1 pz2 pz3 pz4
QStringList numbered(const QString& stem, int from, int to, int width = 0) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << stem + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
    return out;
}

// Shared by hpszxxb and hpszxxb_show, whose copied columns differ only by show_line.
QStringList hpszxxbColumns() {
    return QStringList{"bm", "jm", "qm", "xh", "gg", "dw", "dj", "rbdj", "hw", "sslb", "jjsx", "jjxx", "bz"} +
           numbered("hp", 1, 5);
}

QList<TemplateTable> buildTemplateTables() {
    QList<TemplateTable> t;
    t << TemplateTable{"ckdsz", QStringList{"djlx1"} + numbered("pz", 2, 6)};
    t << TemplateTable{"ckdsz01", QStringList{"mc", "djbmqz", "ckbt", "dwbt", "jsrbt", "ssbmbt", "pjlxbt", "ysdjbt",
                                              "xmbt1", "xmbt2", "xs", "jjfs", "djlx1"} +
                                      numbered("pz", 1, 4)};
    t << TemplateTable{"ckdsz02", QStringList{"mc", "jm", "xh", "gg", "dw", "dj", "je", "hw", "bz", "qm"} +
                                      numbered("hp", 1, 4) + QStringList{"hjje", "ysdj", "xm1", "xm2", "ssbm", "pjlx"} +
                                      numbered("pz", 1, 4) + QStringList{"djlx1", "zzcxbs"}};
    t << TemplateTable{"czyqxxxb",
                       QStringList{"ssz",     "glmk", "glmk_01", "csy", "bs", "sfky", "sfjy", "bm", "czy", "glmk_02",
                                   "glmk_03", "tj",   "xg",      "sc",  "dy", "cx",   "qt",   "jy", "qb",  "xsl"} +
                           numbered("pz", 1, 4)};
    t << TemplateTable{"czyssz", QStringList{"ssz", "bz"} + numbered("pz", 1, 3)};
    t << TemplateTable{"hpszxxb", hpszxxbColumns() + QStringList{"show_line"}};
    t << TemplateTable{"hpszxxb_show", hpszxxbColumns()};
    t << TemplateTable{"users", QStringList{"yhbh", "name", "password", "bm", "ssz", "ms", "zt"} +
                                    numbered("zd", 1, 8) + numbered("zdrr", 1, 8) +
                                    QStringList{"hpxskc", "kcjjxxs", "bbcx01", "bbcx02"} + numbered("bbcx", 12, 18) +
                                    QStringList{"pz1", "pz2"} + numbered("N", 1, 12, 3)};
    t << TemplateTable{QStringLiteral("票据类型信息表"), QStringList{"pjlx", "bz", "sfmr"}};
    t << TemplateTable{
        QStringLiteral("系统信息表"),
        QStringList{"yhmc", "sjlj", "ksmc", "tel", "fax", "dz", "yb", "bz", "xsdcd"} + numbered("xsdcd", 1, 3) +
            QStringList{"sffs", "shf", "hpcx", "sfgz", "gzqx", "bghs", "zzcxplbghs", "kcckhs"} + numbered("sl", 1, 4) +
            QStringList{"zk", "zk1", "ssll", "ssll1"} + numbered("je", 1, 5) + numbered("pz", 1, 6) +
            numbered("date", 1, 4) + numbered("color", 1, 20) + numbered("col", 1, 20) + QStringList{"sfbf"}};
    return t;
}

// A null QString binds as NULL, so empty text is spelled out.
QVariant templateValue(const QVariant& source, schema::Kind target) {
    // Examples: NULL going into a text column binds "", "" going into a number or date column
    // binds NULL, and "12" binds as the text "12" whatever the column's kind.
    const QString text = source.isNull() ? QString() : source.toString();
    if (target == schema::Kind::Text)
        return text.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(text);
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString readScript() {
    QFile f(ServerSets::scriptPath());
    if (!f.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("找不到建立帐套的脚本文件：") + ServerSets::scriptPath());
    return QString::fromUtf8(f.readAll());
}

// Reads the columns by name, so the SELECT in networkSets must return all seven.
NetworkSet networkSetOf(const QSqlRecord& r) {
    NetworkSet s;
    s.id = r.value("id").toLongLong();
    s.ztbh = r.value("ztbh").toString();
    s.ztmc = r.value("ztmc").toString();
    s.zjmc = r.value("zjmc").toString();
    s.net = r.value("net").toString();
    s.jlrq = r.value("jlrq").toString();
    s.kl = r.value("kl").toString();
    return s;
}

} // namespace

const QList<TemplateTable>& templateTables() {
    // Built on the first call; the static then serves every later call.
    static const QList<TemplateTable> tables = buildTemplateTables();
    return tables;
}

void copyTemplates(const QSqlDatabase& sysbase, const QSqlDatabase& target) {
    for (const TemplateTable& t : templateTables()) {
        const schema::Table* source = schema::findTable(schema::Database::SysBase, t.table);
        const schema::Table* dest = schema::findTable(schema::Database::AccountSet, t.table);
        // The table and each of its columns must be in both catalogs, checked before its rows are
        // read; a throw here leaves earlier tables inserted, and populateNewSet then never reaches
        // its commit.
        if (!source || !dest)
            throw sql::Error(QStringLiteral("模板表不在表目录中：") + t.table);
        QStringList cols, marks;
        QList<schema::Kind> kinds;
        for (const QString& c : t.columns) {
            const schema::Column* from = source->column(c);
            const schema::Column* to = dest->column(c);
            if (!from || !to)
                throw sql::Error(QStringLiteral("模板列不在表目录中：") + t.table + QLatin1Char('.') + c);
            // The destination's column name is also used in the SELECT on SysBase, so both tables
            // must spell each copied column alike.
            cols << schema::quoteIdentifier(to->name);
            marks << QStringLiteral("?");
            kinds << to->kind;
        }
        const QString list = cols.join(QLatin1Char(','));
        // seq keeps SysBase's row order in the copy; the source table needs that column.
        const QList<QSqlRecord> rows = sql::rows(
            sysbase, QStringLiteral("SELECT %1 FROM %2 ORDER BY seq").arg(list, schema::quoteIdentifier(source->name)));
        // An empty template table needs no INSERT, so nothing is prepared for it.
        if (rows.isEmpty())
            continue;
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(schema::quoteIdentifier(dest->name), list, marks.join(QLatin1Char(',')));
        // Prepared once per table and bound by position for each row; kinds holds each column's
        // target kind in placeholder order.
        QSqlQuery q(target);
        if (!q.prepare(insert))
            throw sql::Error(q.lastError(), insert);
        for (const QSqlRecord& r : rows) {
            for (int i = 0; i < kinds.size(); ++i)
                q.bindValue(i, templateValue(r.value(i), kinds.at(i)));
            if (!q.exec())
                throw sql::Error(q.lastError(), insert);
        }
    }
}

void populateNewSet(const QSqlDatabase& target, const QSqlDatabase& sysbase, const QString& script) {
    // commit is reached only when the script and every template copy have succeeded.
    sql::Transaction tx(target);
    sql::exec(target, script);
    copyTemplates(sysbase, target);
    tx.commit();
}

QString networkTableDdl() {
    // Text columns: a database name may have 63 bytes and a password hash about a hundred.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS keltrasqlbasedata ("
                          "id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                          "ztbh text, ztmc text, zjmc text, net text, "
                          "jlrq text CHECK (jlrq IS NULL OR jlrq ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$'), kl text)");
}

ServerSets::ServerSets(const QSqlDatabase& sysbase) : m_sysbase(sysbase) {}

// Checks run in this order and the first failure is returned; field is empty for the server. The
// passwords are compared as typed, untrimmed, while record hashes the trimmed one.
std::optional<Refusal> ServerSets::check(const NewSetInput& in) {
    if (in.server.trimmed().isEmpty())
        return Refusal{QStringLiteral("服务器名称不能为空,请点击“上一步”获取可加用的服务器名称！"), QString()};
    if (in.database.trimmed().isEmpty())
        return Refusal{QStringLiteral("数据库名称不能为空！"), QStringLiteral("Edit5")};
    if (!pgadmin::isValidDatabaseName(in.database.trimmed()))
        return Refusal{pgadmin::databaseNameRule(), QStringLiteral("Edit5")};
    if (in.setName.trimmed().isEmpty())
        return Refusal{QStringLiteral("帐套名称不能为空！"), QStringLiteral("Edit2")};
    if (in.password != in.passwordAgain)
        return Refusal{QStringLiteral("帐套口令校验错误！"), QStringLiteral("Edit6")};
    return std::nullopt;
}

QString ServerSets::fragment(const QString& server) const {
    return ServerLogins(m_sysbase).fragment(server.trimmed());
}

RecordResult ServerSets::create(const NewSetInput& input) {
    // Checked again here, so a caller that skips check still cannot create from bad input; the
    // refusal's text becomes the exception.
    if (const auto refusal = check(input))
        throw Failure(refusal->text);
    const QString server = input.server.trimmed();
    const QString database = input.database.trimmed();
    const QString frag = fragment(server);
    // Read before anything reaches the server, so a missing script file fails with nothing made.
    const QString script = readScript();
    {
        // The maintenance connection stays open while the new database is filled so the cleanup
        // can drop it; both connections close at the end of this block, before record opens its
        // own.
        pgadmin::Connection maintenance(server, frag, pgadmin::maintenanceDatabase());
        pgadmin::createDatabase(maintenance.db(), database); // an existing name fails here, before any write
        try {
            // Opened inside the try, so failing to connect to the new database also drops it.
            pgadmin::Connection target(server, frag, database);
            populateNewSet(target.db(), m_sysbase, script);
        } catch (const Failure&) {
            try {
                pgadmin::dropDatabase(maintenance.db(), database, true);
            } catch (const Failure&) {
                // the failure that stopped the creation is the one reported
            }
            throw;
        }
    }
    // Runs only once the database is complete; a failure to list the set on the network table
    // comes back in the result instead of being thrown.
    return record(server, frag, database, input.setName, input.password, input.network);
}

QString ServerSets::scriptPath() {
    return paths::dataFile(QStringLiteral("KELTRASQLB.ini"));
}

QString ServerSets::samplePath() {
    return paths::dataFile(QStringLiteral("KELTRASQL_Sample.bak"));
}

QString ServerSets::sampleDatabase() {
    return QStringLiteral("KELTRASQL_Sample");
}

QString ServerSets::sampleName() {
    return QStringLiteral("Keltra例子帐套");
}

RecordResult ServerSets::createSample(const QString& serverText, const QString& password, bool network) {
    const QString server = serverText.trimmed();
    const QString frag = fragment(server);
    try {
        // Only DatabaseExists is reworded; any other failure passes on unchanged, and nothing is
        // recorded.
        pgadmin::restoreAsNew(server, frag, sampleDatabase(), samplePath());
    } catch (const pgadmin::DatabaseExists&) {
        throw sql::Error(QStringLiteral("例子帐套的数据库【%1】已在服务器上，例子帐套已经创建过，没有再次创建！")
                             .arg(sampleDatabase()));
    }
    return record(server, frag, sampleDatabase(), sampleName(), password, network);
}

RecordResult ServerSets::record(const QString& server, const QString& frag, const QString& database,
                                const QString& setName, const QString& password, bool network) {
    RecordResult result;
    // Every value is trimmed, and the password is kept only as its hash.
    const QVariantMap row{{"ztbh", database.trimmed()},
                          {"ztmc", setName.trimmed()},
                          {"jlrq", dates::shortDate(dates::Clock::today())},
                          {"kl", password::hashPassword(password.trimmed())},
                          {"zjmc", server.trimmed()}};
    if (network) {
        const QString where = pgadmin::maintenanceDatabase();
        // The insert is tried even when CREATE TABLE failed, because the table may already exist.
        std::optional<sql::Error> notMade;
        try {
            pgadmin::Connection maintenance(server, frag, where);
            try {
                sql::exec(maintenance.db(), networkTableDdl());
            } catch (const sql::Error& e) {
                notMade = e; // the server checks the right to create even where the table is there already
            }
            sql::insertRow(maintenance.db(), QStringLiteral("KELTRASQLBASEDATA"), row);
        } catch (const Failure& e) {
            // A missing table is no reason of its own: why it could not be made is.
            const Failure& reason = notMade && sqlState(e) == undefinedTable ? *notMade : e;
            result.networkError = serverReason(reason, where);
        }
    }
    // SysBase gets the set whether or not the network table took it; net records the choice as 是
    // or 否.
    QVariantMap local = row;
    local.insert(QStringLiteral("net"), network ? QStringLiteral("是") : QStringLiteral("否"));
    sql::insertRow(m_sysbase, QStringLiteral("ztxxb"), local);
    return result;
}

QList<NetworkSet> ServerSets::networkSets(const QString& server, QString* why) const {
    QList<NetworkSet> out;
    const QString where = pgadmin::maintenanceDatabase();
    try {
        pgadmin::Connection maintenance(server.trimmed(), fragment(server), where);
        // to_regclass gives NULL when no such table exists, so a server with no network set yet
        // yields an empty list and leaves why untouched.
        if (sql::scalar(maintenance.db(), QStringLiteral("SELECT to_regclass('keltrasqlbasedata') IS NULL")).toBool())
            return out; // no network set made yet
        for (const QSqlRecord& r :
             sql::rows(maintenance.db(),
                       QStringLiteral("SELECT id, ztbh, ztmc, zjmc, net, jlrq, kl FROM keltrasqlbasedata ORDER BY id")))
            out << networkSetOf(r);
    } catch (const Failure& e) {
        out.clear(); // no login, no right to read: the list stays empty and says why
        // A caller passing no pointer gets only the empty list.
        if (why)
            *why = serverReason(e, where);
    }
    return out;
}

bool ServerSets::alreadyTaken(const NetworkSet& set) const {
    // A match needs both the database name and the server name exactly as stored in the network
    // row.
    return sql::scalar(m_sysbase, QStringLiteral("SELECT count(*) FROM ztxxb WHERE ztbh = ? AND zjmc = ?"),
                       {set.ztbh, set.zjmc})
               .toInt() > 0;
}

void ServerSets::take(const NetworkSet& set, const QString& server) {
    // The stored hash is copied, so the set's existing password opens it here too; jlrq is today's
    // date, not the one in the network row.
    sql::insertRow(m_sysbase, QStringLiteral("ztxxb"),
                   {{"ztbh", set.ztbh},
                    {"ztmc", set.ztmc},
                    {"kl", set.kl},
                    {"jlrq", dates::shortDate(dates::Clock::today())},
                    {"zjmc", server.trimmed()},
                    {"net", QStringLiteral("是")}});
}

bool ServerSets::passwordMatches(const NetworkSet& set, const QString& typed) {
    // Checks the typed text against the hash that record stored.
    return password::verifyPassword(set.kl, typed);
}

void ServerSets::dropSet(const QString& server, const NetworkSet& set) {
    pgadmin::Connection maintenance(server.trimmed(), fragment(server), pgadmin::maintenanceDatabase());
    pgadmin::quotedDatabase(set.ztbh);
    // A set in use is refused before anything is dropped; the row is deleted only after DROP
    // DATABASE succeeds, so a failed drop leaves the set listed.
    pgadmin::refuseInUse(maintenance.db(), set.ztbh);
    pgadmin::dropDatabase(maintenance.db(), set.ztbh);
    sql::run(maintenance.db(), QStringLiteral("DELETE FROM keltrasqlbasedata WHERE id = ?"), {set.id});
}

bool lacksRight(const Failure& failure) {
    return sqlState(failure) == insufficientPrivilege;
}

QString serverReason(const Failure& failure, const QString& database) {
    if (!lacksRight(failure))
        return failure.text();
    // Keeps only the last line of the server's text: "…\npermission denied for table t" gives
    // "permission denied for table t".
    const QString own = failure.text().section(QLatin1Char('\n'), -1).trimmed();
    // An empty database name blames the server as a whole instead of one database.
    const QString place =
        database.isEmpty() ? QStringLiteral("服务器上") : QStringLiteral("数据库【%1】中").arg(database);
    return QStringLiteral("此登录无权在%1创建或读写（%2），所需权限见README的“Server account sets”。").arg(place, own);
}

void ServerSets::forget(const QString& server, const NetworkSet& set) {
    pgadmin::Connection maintenance(server.trimmed(), fragment(server), pgadmin::maintenanceDatabase());
    // The database itself stays on the server; only its listing row is removed.
    sql::run(maintenance.db(), QStringLiteral("DELETE FROM keltrasqlbasedata WHERE id = ?"), {set.id});
}

} // namespace servertools
