/*
 * Turns the stored server name and login fragment into a PostgreSQL connection, and keeps the
 * client password file. parseFragment and parseServerName validate their inputs into a Login and
 * an Address. configureDatabase uses both to set up a QPSQL connection with a connect timeout and
 * a lock timeout from the settings, and openDatabase opens it. storePassword rewrites the password
 * file with one line per host, port and user, escaping fields the way splitFields reads them back.
 */
#include "connection.h"

#include "dberror.h"
#include "settings.h"
#include "sql.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>

namespace server {
namespace {

QString escapeField(QString text) {
    // Backslashes are doubled before colons are escaped, so the added escapes are not doubled
    // again: a:b\c becomes a\:b\\c.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return text;
}

// Splits a password-file line into its fields, honouring backslash escapes.
QStringList splitFields(const QString& line) {
    QStringList out{QString()};
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // A backslash takes the next character literally, and one at the very end is kept as
        // itself: h\:x:5432 splits into "h:x" and "5432".
        if (c == QLatin1Char('\\') && i + 1 < line.size())
            out.last() += line.at(++i);
        else if (c == QLatin1Char(':'))
            out << QString();
        else
            out.last() += c;
    }
    return out;
}

bool isTrue(const QString& v) {
    const QString t = v.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("sspi") || t == QLatin1String("yes");
}

} // namespace

FragmentResult parseFragment(const QString& fragment) {
    FragmentResult r;
    Login login;
    bool any = false;
    // Whitespace-only parts are skipped; a part without "=" is a key with an empty value.
    for (const QString& part : fragment.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        const int eq = part.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? part : part.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : part.mid(eq + 1).trimmed();
        if (key == QLatin1String("integrated security")) {
            login.integrated = isTrue(value);
            any = true;
        } else if (key == QLatin1String("persist security info")) {
            any = true;
        } else if (key == QLatin1String("user id")) {
            login.user = value;
            any = true;
        } else if (key == QLatin1String("password") || key == QLatin1String("pwd")) {
            // A password key refuses the whole fragment at once, even after valid keys.
            r.error = QStringLiteral("登录信息中不能保存口令");
            return r;
        } else {
            r.error = QStringLiteral("登录信息中有不认识的项目：") + key;
            return r;
        }
    }
    // An empty fragment is neither accepted nor refused: it gives no login and no error.
    if (!any)
        return r;
    // Integrated security drops any user, so "Integrated Security=SSPI;User ID=bob" logs in with
    // no user name.
    if (login.integrated)
        login.user.clear();
    else if (login.user.isEmpty()) {
        r.error = QStringLiteral("登录信息中没有用户名");
        return r;
    }
    r.login = login;
    return r;
}

Address parseServerName(const QString& rawName) {
    Address a;
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return a;
    if (name.startsWith(QLatin1Char('/'))) {
        // A socket folder, optionally followed by ":port" (the port names the socket file in it).
        const int colon = name.lastIndexOf(QLatin1Char(':'));
        a.host = colon < 0 ? name : name.left(colon);
        if (colon >= 0) {
            bool ok = false;
            const int p = name.mid(colon + 1).toInt(&ok);
            if (!ok || p <= 0 || p > 65535)
                return a;
            a.port = p;
        }
        a.valid = true;
        return a;
    }
    QString host = name;
    QString port;
    if (name.startsWith(QLatin1Char('['))) {
        const int close = name.indexOf(QLatin1Char(']'));
        if (close < 0)
            return a;
        host = name.mid(1, close - 1);
        const QString rest = name.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return a;
            port = rest.mid(1);
        }
    } else if (name.count(QLatin1Char(':')) == 1) {
        host = name.section(QLatin1Char(':'), 0, 0);
        port = name.section(QLatin1Char(':'), 1);
    }
    if (host.isEmpty())
        return a;
    // A port that is not a number or lies outside 1 to 65535 makes the address invalid.
    if (!port.isEmpty()) {
        bool ok = false;
        const int p = port.toInt(&ok);
        if (!ok || p <= 0 || p > 65535)
            return a;
        a.port = p;
    }
    a.host = host;
    a.valid = true;
    return a;
}

int lockTimeoutMs() {
    bool ok = false;
    const int seconds = settings::value(QStringLiteral("server/lock_timeout_seconds")).trimmed().toInt(&ok);
    // "30" gives 30000; "0", "7200" or non-numeric text give the 10000 default.
    return ok && seconds > 0 && seconds <= 3600 ? seconds * 1000 : 10000;
}

QSqlDatabase configureDatabase(const QString& connectionName, const QString& serverName, const QString& fragment,
                               const QString& database) {
    const FragmentResult f = parseFragment(fragment);
    if (!f.login)
        throw sql::Error(f.error.isEmpty() ? QStringLiteral("没有登录服务器的方式") : f.error);
    const Address a = parseServerName(serverName);
    if (!a.valid)
        throw sql::Error(QStringLiteral("服务器名称无效：") + dberror::cutForMessage(serverName));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(a.host);
    db.setPort(a.port);
    // With integrated login no user name is set, so the client library picks its default.
    if (!f.login->integrated)
        db.setUserName(f.login->user);
    db.setDatabaseName(database);
    // A held lock ends in an error instead of a window that waits for ever (the value is a number we made).
    db.setConnectOptions(QStringLiteral("connect_timeout=5;options='-c lock_timeout=%1'").arg(lockTimeoutMs()));
    return db;
}

QSqlDatabase openDatabase(const QString& connectionName, const QString& serverName, const QString& fragment,
                          const QString& database) {
    QSqlDatabase db = configureDatabase(connectionName, serverName, fragment, database);
    // The driver's error is thrown together with the server and database it was for.
    if (!db.open())
        throw sql::Error(db.lastError(), QStringLiteral("connect %1/%2").arg(serverName, database));
    return db;
}

QString passwordFilePath() {
    const QString env = qEnvironmentVariable("PGPASSFILE");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : env;
}

void storePassword(const QString& serverName, const QString& user, const QString& password) {
    const Address a = parseServerName(serverName);
    if (!a.valid)
        throw sql::Error(QStringLiteral("服务器名称无效：") + dberror::cutForMessage(serverName));
    // A socket folder is written as localhost, the host name the password file uses for socket
    // connections.
    const QString host = a.host.startsWith(QLatin1Char('/')) ? QStringLiteral("localhost") : a.host;
    const QString port = QString::number(a.port);
    const QString path = passwordFilePath();
    QStringList kept;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromUtf8(existing.readAll()).split(QLatin1Char('\n'))) {
            if (line.isEmpty())
                continue;
            const QStringList f = splitFields(line);
            // Only the line for this host, port, any database and this user is dropped; fields are
            // compared unescaped, as splitFields returns them.
            if (f.size() >= 5 && f.at(0) == host && f.at(1) == port && f.at(2) == QLatin1String("*") && f.at(3) == user)
                continue;
            kept << line;
        }
    }
    // The new line matches every database through "*".
    kept << QStringList{escapeField(host), escapeField(port), QStringLiteral("*"), escapeField(user),
                        escapeField(password)}
                .join(QLatin1Char(':'));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw sql::Error(QStringLiteral("无法写入口令文件：") + path);
    // Permissions are set on the temporary file before writing and again on the final path after
    // commit, so the file stays owner-only; the PostgreSQL client ignores a password file that
    // others can read.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Empty lines of the old file are not kept, and the file ends with a newline.
    out.write((kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!out.commit())
        throw sql::Error(QStringLiteral("无法写入口令文件：") + path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace server
