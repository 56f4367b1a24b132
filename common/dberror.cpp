/*
 * Turns a QSqlError into a cause and a one-line message for a clerk, and writes its full detail to
 * a per-program log that rotates by size. classify asks the native code first, a five-character
 * SQLSTATE or else a numeric SQLite code, and falls back to matching the database and driver
 * texts. shortLine gives our sentence for a known cause, or else the database's own first line
 * stripped of severity, SQLSTATE and Qt boilerplate. clerkText and the sql::Error constructor both
 * classify, log the detail and put the caller's lead before the short line.
 */
#include "dberror.h"

#include "paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <mutex>

namespace dberror {
namespace {

// Keeps each log small: past this size the log moves to <name>.1 (replacing the older one) and starts afresh.
constexpr qint64 rotateAt = 512 * 1024;

// Serialises log and logFile, so two threads of this process never rotate or append at the same
// time.
std::mutex logMutex;

// Texts Qt's drivers put around the database's own message; a clerk learns nothing from them.
const QStringList& boilerplate() {
    // Each text is removed wherever it occurs, in any case, so only the database's own words
    // remain; a message made only of these ends as the generic failure sentence.
    static const QStringList texts = {
        QStringLiteral("Unable to fetch row"),
        QStringLiteral("Unable to execute multiple statements at a time"),
        QStringLiteral("Unable to execute statement"),
        QStringLiteral("Unable to prepare statement"),
        QStringLiteral("Unable to bind parameters"),
        QStringLiteral("Unable to reset statement"),
        QStringLiteral("Unable to create query"),
        QStringLiteral("Unable to begin transaction"),
        QStringLiteral("Unable to commit transaction"),
        QStringLiteral("Unable to rollback transaction"),
        QStringLiteral("Could not begin transaction"),
        QStringLiteral("Could not commit transaction"),
        QStringLiteral("Could not rollback transaction"),
        QStringLiteral("Unable to connect"),
        QStringLiteral("Error opening database"),
        QStringLiteral("Error closing database"),
        QStringLiteral("Parameter count mismatch"),
        QStringLiteral("Driver not loaded"),
        QStringLiteral("No query"),
        QStringLiteral("QPSQL:"),
    };
    return texts;
}

// PostgreSQL's SQLSTATE has five characters; SQLite's result codes have at most four digits.
bool isSqlState(const QString& code) {
    static const QRegularExpression re(QStringLiteral("^[0-9A-Z]{5}$"));
    return re.match(code).hasMatch();
}

// Only exact codes are matched, except class 08, which is taken whole by its prefix. Any other
// code gives Other and lets classify try the text.
Cause fromSqlState(const QString& s) {
    if (s == QLatin1String("28P01") || s == QLatin1String("28000"))
        return Cause::LoginRefused;
    if (s == QLatin1String("55P03") || s == QLatin1String("40P01") || s == QLatin1String("40001") ||
        s == QLatin1String("57014"))
        return Cause::Busy;
    if (s == QLatin1String("25006"))
        return Cause::ReadOnly;
    if (s == QLatin1String("53100"))
        return Cause::DiskFull;
    if (s.startsWith(QLatin1String("08")) || s == QLatin1String("57P01") || s == QLatin1String("57P02") ||
        s == QLatin1String("57P03"))
        return Cause::ConnectionLost;
    return Cause::Other;
}

// SQLITE_READONLY_DBMOVED: not a read-only file but one deleted or moved away under the program.
constexpr int fileMovedCode = 8 | (4 << 8);

// The code is compared as text after trimming, so a padded code still counts; shortLine asks this
// before any cause.
bool fileGone(const QSqlError& error) {
    return error.nativeErrorCode().trimmed() == QString::number(fileMovedCode);
}

// The exact moved-file code is checked before masking, because its low byte alone would read as
// read-only. Any other extended code falls to its primary code: 5 | (1 << 8), that is 261, masks
// to 5 and gives Busy.
Cause fromSqliteCode(int code) {
    if (code == fileMovedCode)
        return Cause::Damaged; // out of reach; its own sentence in shortLine
    switch (code & 0xff) {     // the primary code of an extended one
    case 5:                    // SQLITE_BUSY
    case 6:                    // SQLITE_LOCKED
        return Cause::Busy;
    case 8: // SQLITE_READONLY
        return Cause::ReadOnly;
    case 13: // SQLITE_FULL
        return Cause::DiskFull;
    case 11: // SQLITE_CORRUPT
    case 14: // SQLITE_CANTOPEN
    case 26: // SQLITE_NOTADB
        return Cause::Damaged;
    default:
        return Cause::Other;
    }
}

// The text is lower-cased first, so each phrase matches in any case. The checks run in order and
// the first hit wins, so a text naming both a lock and a lost connection counts as Busy.
Cause fromText(const QString& text) {
    const QString t = text.toLower();
    auto has = [&t](const char* s) { return t.contains(QLatin1String(s)); };
    // A refused login comes wrapped in libpq's "connection to server … failed": it is asked first.
    if (has("password authentication failed") || has("no password supplied") || has("authentication failed") ||
        (has("fatal") && has("role \"") && has("does not exist")))
        return Cause::LoginRefused;
    if (has("file is not a database") || has("database disk image is malformed"))
        return Cause::Damaged;
    if (has("database is locked") || has("database table is locked") || has("lock timeout") ||
        has("could not obtain lock") || has("deadlock detected"))
        return Cause::Busy;
    if (has("readonly database") || has("read-only") || has("read only"))
        return Cause::ReadOnly;
    if (has("database or disk is full") || has("no space left on device"))
        return Cause::DiskFull;
    if (has("driver not loaded") || has("server closed the connection") || has("no connection to the server") ||
        has("terminating connection") || has("connection to server") || has("connection not open") ||
        has("database not open"))
        return Cause::ConnectionLost;
    return Cause::Other;
}

// This is the executable's name without its last suffix, with a fixed word when Qt gives no name,
// so the log file always has a base name.
QString programName() {
    const QString path = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("program") : name;
}

// Tabs and line breaks become spaces, then simplified collapses each run of white space to one and
// trims the ends.
QString oneLine(const QString& text) {
    QString t = text;
    for (QChar& c : t)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return t.simplified();
}

QString causeName(Cause c) {
    switch (c) {
    case Cause::Busy:
        return QStringLiteral("busy");
    case Cause::ReadOnly:
        return QStringLiteral("read-only");
    case Cause::DiskFull:
        return QStringLiteral("disk full");
    case Cause::ConnectionLost:
        return QStringLiteral("connection lost");
    case Cause::LoginRefused:
        return QStringLiteral("login refused");
    case Cause::Damaged:
        return QStringLiteral("damaged or not a database");
    case Cause::Other:
        break;
    }
    return QStringLiteral("error");
}

// The statement line appears only when a context is given and the code line only when the driver
// reported one; the cause is always last.
QString detailOf(const QSqlError& error, const QString& context, Cause cause) {
    QString d = context.isEmpty() ? QString() : QStringLiteral("statement: ") + context + QLatin1Char('\n');
    d += QStringLiteral("driver: ") + error.driverText().trimmed() + QLatin1Char('\n');
    d += QStringLiteral("database: ") + error.databaseText().trimmed();
    if (!error.nativeErrorCode().isEmpty())
        d += QStringLiteral("\ncode: ") + error.nativeErrorCode();
    d += QStringLiteral("\ncause: ") + causeName(cause);
    return d;
}

} // namespace

// A five-character upper-case code counts as a SQLSTATE even when it is all digits, because that
// test comes first: "40001" gives Busy and never reaches the SQLite table.
Cause classify(const QSqlError& error) {
    const QString code = error.nativeErrorCode().trimmed();
    Cause c = Cause::Other;
    bool numeric = false;
    const int n = code.toInt(&numeric);
    if (isSqlState(code))
        c = fromSqlState(code);
    else if (numeric)
        c = fromSqliteCode(n);
    // A code that is missing, unknown or mapped to Other leaves the decision to the texts, with
    // the database text placed first.
    if (c == Cause::Other)
        c = fromText(error.databaseText() + QLatin1Char(' ') + error.driverText());
    return c;
}

QString causeText(Cause cause) {
    switch (cause) {
    case Cause::Busy:
        return QStringLiteral("帐套正被其他程序使用，请稍后再试！");
    case Cause::ReadOnly:
        return QStringLiteral("帐套文件或所在的文件夹只能读取，不能保存修改！");
    case Cause::DiskFull:
        return QStringLiteral("磁盘空间已满，不能保存修改！");
    case Cause::ConnectionLost:
        return QStringLiteral("与数据库的连接失败或已断开！");
    case Cause::LoginRefused:
        return QStringLiteral("服务器拒绝登录：用户名或口令不对！");
    case Cause::Damaged:
        return QStringLiteral("帐套文件不能打开，可能已损坏或不是帐套文件！");
    case Cause::Other:
        break;
    }
    return QString();
}

QString damagedInPartText() {
    return QStringLiteral("帐套文件有部分已损坏，这次操作没有完成，所做的修改都没有保存！");
}

QString rolledBackText() {
    return QStringLiteral("数据库已撤销这次修改，没有保存！");
}

QString shortLine(const QSqlError& error) {
    return shortLine(error, classify(error));
}

// The order matters. A moved file is named first whatever the cause, then Damaged in a file in use
// reads as damage in part, then a known cause's sentence, and only then the database's own text.
QString shortLine(const QSqlError& error, Cause cause, bool inUse) {
    if (fileGone(error))
        return QStringLiteral("帐套文件已被删除或移走，不能保存修改！");
    if (inUse && cause == Cause::Damaged)
        return damagedInPartText();
    const QString ours = causeText(cause);
    if (!ours.isEmpty())
        return ours;
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    // PostgreSQL's refusal of a statement prepared before another program gave its table more columns; the
    // statement is prepared again for the next try.
    if (text.contains(QLatin1String("cached plan must not change result type")))
        return QStringLiteral("数据表刚被其他程序增加了栏目，这次操作没有完成，请再试一次！");
    // SQLite's refusal of a typed find text past its pattern limit.
    if (text.contains(QLatin1String("pattern too complex")))
        return QStringLiteral("要查找的内容太长！");
    // PostgreSQL: "ERROR:  message\nDETAIL: …\n(SQLSTATE)"; the first line carries the message.
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC|错误|致命错误)\\s*[:：]\\s*"));
    static const QRegularExpression sqlState(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)\\s*$"));
    // The SQLSTATE is cut from the end of the whole text before the first line is kept, and the
    // severity is cut from that line after: "ERROR:  x\n(ABC12)" leaves only x.
    text.remove(sqlState);
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    text.remove(severity);
    for (const QString& b : boilerplate())
        text.remove(b, Qt::CaseInsensitive);
    text = oneLine(text);
    // When nothing is left after stripping, as with a text made only of boilerplate, the result is
    // a generic failure sentence rather than an empty line.
    if (text.isEmpty())
        return QStringLiteral("数据库操作失败！");
    return cutForMessage(text);
}

// The detail is logged before the line is built, so it is kept even when the clerk sees only our
// sentence.
QString clerkText(const QSqlError& error, const QString& context, const QString& lead) {
    const Cause cause = classify(error);
    log(detailOf(error, context, cause));
    const QString line = shortLine(error, cause);
    return lead.isEmpty() ? line : lead + QLatin1Char('\n') + line;
}

QString cutForMessage(const QString& text, int limit) {
    return cutText(oneLine(text), limit);
}

QString cutText(const QString& text, int limit) {
    // Text within the limit in UTF-16 units is returned untouched, because it cannot hold more
    // characters than units.
    if (text.size() <= limit)
        return text;
    // The limit counts characters: one beyond the basic plane is two UTF-16 units but one character.
    qsizetype at = 0;
    // With limit 3 and the units a, b, a surrogate pair, c, d (six units), at moves to 1, then 2,
    // then 4, and the loop stops with three characters kept, giving the first four units and "…".
    for (int kept = 0; at < text.size() && kept < limit; ++kept)
        at += text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
    // When the loop reaches the end, the text had no more than limit characters despite its extra
    // units, so it is returned whole without the ellipsis.
    return at >= text.size() ? text : text.left(at) + QStringLiteral("…");
}

QString logFile() {
    std::lock_guard lock(logMutex);
    return paths::dataFile(programName() + QStringLiteral(".log"));
}

void log(const QString& detail) {
    std::lock_guard lock(logMutex);
    if (!QFileInfo(paths::dataFolder()).isDir())
        return; // a missing data folder is reported elsewhere; the log never creates it
    const QString path = paths::dataFile(programName() + QStringLiteral(".log"));
    // A missing file has size 0 and is never rotated. Past the limit the older .1 is removed
    // first, because QFile::rename does not overwrite an existing file.
    if (QFileInfo(path).size() > rotateAt) {
        QFile::remove(path + QStringLiteral(".1"));
        QFile::rename(path, path + QStringLiteral(".1"));
    }
    QFile f(path);
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return; // a log that cannot be written must not turn one error into two
    // Each entry is one header line of time and program name, followed by every line of the detail
    // indented by four spaces.
    QString entry = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') +
                    programName() + QLatin1Char('\n');
    for (const QString& line : detail.split(QLatin1Char('\n')))
        entry += QStringLiteral("    ") + line + QLatin1Char('\n');
    f.write(entry.toUtf8());
}

} // namespace dberror

namespace sql {

// For our own message the text serves as both the shown text and the detail; there is no code, and
// nothing is logged.
Error::Error(const QString& text, Cause cause) : Failure(text), m_detail(text), m_cause(cause) {}

// value_or's argument is evaluated before the call, so classify runs even when the caller names
// the cause.
Error::Error(const QSqlError& error, const QString& statement, const QString& lead, std::optional<Cause> cause,
             bool inUse)
    : Failure(QString()), m_code(error.nativeErrorCode().trimmed()), m_cause(cause.value_or(dberror::classify(error))) {
    // m_cause is already set by the initialiser list, so the detail and the short line both use
    // the caller's cause when one was given.
    m_detail = dberror::detailOf(error, statement, m_cause);
    dberror::log(m_detail);
    const QString line = dberror::shortLine(error, m_cause, inUse);
    // The base starts with an empty text and receives the lead and the line only here, after
    // logging.
    setText(lead.isEmpty() ? line : lead + QLatin1Char('\n') + line);
}

} // namespace sql
