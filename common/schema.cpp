/*
 * Parses the table texts built into the program into Table and Column lists, once per process,
 * grouped by database. It then turns them into CREATE TABLE, CREATE INDEX and ALTER TABLE
 * statements for SQLite or for the other engine, whose syntax here is PostgreSQL's. parseTables
 * joins continuation lines, reads each line's columns and index clauses, and adds seq to any table
 * without an auto-number column. Lookups try the catalogue's exact spelling before a
 * case-insensitive match. Column definitions carry CHECK constraints holding numbers, dates and
 * date-times to one stored form.
 */
#include "schema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

// The table texts, embedded at build time (schema_text.cpp).
extern const char* const kAccountTables;
extern const char* const kSystemTables;
extern const char* const kExtraTables;

namespace schema {
namespace {

Kind kindOf(const QString& code) {
    // A token without ':' is text; an unknown code stops the parse with std::logic_error rather
    // than guessing a type.
    if (code.isEmpty())
        return Kind::Text;
    static const QHash<QString, Kind> kinds{
        {"r", Kind::Real}, {"i", Kind::Integer}, {"d", Kind::Date}, {"t", Kind::DateTime}, {"a", Kind::AutoNumber}};
    const auto it = kinds.find(code);
    if (it == kinds.end())
        throw std::logic_error("unknown column kind: " + code.toStdString());
    return *it;
}

// A token reads name[:kind][=default], and the default is split off first, so it may itself
// contain ':'. "qty:r=0" gives a Real column qty with default 0; "#3-5:i" gives Integer columns
// "3", "4" and "5".
QList<Column> parseColumnToken(const QString& token) {
    QString text = token;
    Column base;
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        base.defaultValue = text.mid(eq + 1);
        base.hasDefault = true;
        text = text.left(eq);
    }
    const int colon = text.indexOf(QLatin1Char(':'));
    base.kind = kindOf(colon >= 0 ? text.mid(colon + 1) : QString());
    const QString name = colon >= 0 ? text.left(colon) : text;
    QList<Column> out;
    static const QRegularExpression range(QStringLiteral("^#(\\d+)-(\\d+)$"));
    if (const auto m = range.match(name); m.hasMatch()) {
        // The bounds are inclusive; a range whose first number exceeds the second yields no
        // columns.
        for (int i = m.captured(1).toInt(); i <= m.captured(2).toInt(); ++i) {
            Column c = base;
            c.name = QString::number(i);
            out << c;
        }
    } else {
        base.name = name;
        out << base;
    }
    return out;
}

// One table per logical line: "name: col col ...; index a,b; index c"; indented lines continue the previous one.
QList<Table> parseTables(const char* text, const QString& prefix = QString()) {
    QStringList logical;
    for (const QString& raw : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        // Blank lines and lines starting with "--" are dropped before the continuation test, so
        // they never break a continued table.
        if (raw.trimmed().isEmpty() || raw.trimmed().startsWith(QLatin1String("--")))
            continue;
        if (raw.at(0).isSpace() && !logical.isEmpty())
            logical.last() += QLatin1Char(' ') + raw.trimmed();
        else
            logical << raw.trimmed();
    }
    QList<Table> tables;
    for (const QString& line : logical) {
        // The split is at ": " with its space, so a prefix such as "report:" written directly
        // before the name stays part of the name.
        const int colon = line.indexOf(QLatin1String(": "));
        if (colon <= 0)
            throw std::logic_error("bad table line: " + line.toStdString());
        QString name = line.left(colon).trimmed();
        // With a prefix, only names carrying it are kept, with the prefix removed; without one,
        // any name holding ':' is skipped, so only bare names remain.
        if (!prefix.isEmpty()) {
            if (!name.startsWith(prefix))
                continue;
            name = name.mid(prefix.size());
        } else if (name.contains(QLatin1Char(':'))) {
            continue;
        }
        Table t;
        t.name = name;
        // The text before the first ';' lists the columns separated by spaces; each later clause
        // must read "index a,b" and adds one index on those columns.
        const QStringList parts = line.mid(colon + 1).split(QLatin1Char(';'));
        for (const QString& token : parts.first().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            t.columns += parseColumnToken(token);
        for (int i = 1; i < parts.size(); ++i) {
            const QString idx = parts.at(i).trimmed();
            if (!idx.startsWith(QLatin1String("index ")))
                throw std::logic_error("bad table clause: " + idx.toStdString());
            t.indexes << idx.mid(6).trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
        }
        const bool hasAuto =
            std::any_of(t.columns.begin(), t.columns.end(), [](const Column& c) { return c.kind == Kind::AutoNumber; });
        // So every table gets a primary key and an order column; an added seq comes last.
        if (!hasAuto)
            t.columns << Column{QStringLiteral("seq"), Kind::AutoNumber, {}, false};
        tables << t;
    }
    return tables;
}

// Lines of the extra table text name their database with a prefix ("report:", "help:", ...); bare names belong
// to every account set.
QList<Table> extraTables(const QString& prefix) {
    return parseTables(kExtraTables, prefix);
}

struct Catalogue {
    QHash<Database, QList<Table>> byDatabase;
    Catalogue() {
        // An account set gets the account tables plus the unprefixed extra ones; the system
        // database holds all of those and the system tables too.
        QList<Table> account = parseTables(kAccountTables) + extraTables(QString());
        byDatabase.insert(Database::AccountSet, account);
        byDatabase.insert(Database::System, account + parseTables(kSystemTables));
        byDatabase.insert(Database::Report, extraTables(QStringLiteral("report:")));
        byDatabase.insert(Database::Help, extraTables(QStringLiteral("help:")));
        byDatabase.insert(Database::SysBase, extraTables(QStringLiteral("sysbase:")));
        byDatabase.insert(Database::Master, extraTables(QStringLiteral("master:")));
    }
};

const Catalogue& catalogue() {
    // Built on first use; the language makes a function-local static initialise once even under
    // concurrent calls.
    static const Catalogue c;
    return c;
}

QString sqlDefault(const Column& c) {
    if (!c.hasDefault)
        return {};
    // Numeric defaults go in as written; text defaults are quoted with each ' doubled, so a'b
    // becomes 'a''b'.
    if (c.isNumeric())
        return QStringLiteral(" DEFAULT ") + c.defaultValue;
    QString v = c.defaultValue;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral(" DEFAULT '") + v + QLatin1Char('\'');
}

QString columnDdl(const Column& c, Engine engine) {
    const QString n = quoteIdentifier(c.name);
    const bool lite = engine == Engine::Sqlite;
    QString type;
    switch (c.kind) {
    case Kind::Text:
        type = lite ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("citext");
        break;
    case Kind::Real:
        // SQLite's column types do not by themselves reject other values, so the CHECK limits the
        // column to NULL or a number.
        type = lite ? QStringLiteral("REAL CHECK (%1 IS NULL OR typeof(%1) IN ('real','integer'))").arg(n)
                    : QStringLiteral("double precision");
        break;
    case Kind::Integer:
        type = lite ? QStringLiteral("INTEGER CHECK (%1 IS NULL OR typeof(%1) = 'integer')").arg(n)
                    : QStringLiteral("bigint");
        break;
    case Kind::Date:
        // A date passes only when SQLite's date() hands it back unchanged, so it must be a valid
        // calendar date already written as YYYY-MM-DD; the other engine checks the same form by
        // pattern and cast.
        type = lite
                   ? QStringLiteral("TEXT CHECK (%1 IS NULL OR (length(%1) = 10 AND date(%1, '+0 days') IS %1))").arg(n)
                   : QStringLiteral("text CHECK (%1 IS NULL OR (%1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' AND "
                                    "%1::date IS NOT NULL))")
                         .arg(n);
        break;
    case Kind::DateTime:
        type = lite ? QStringLiteral("TEXT CHECK (%1 IS NULL OR (length(%1) = 19 AND datetime(%1, '+0 days') IS %1))")
                          .arg(n)
                    : QStringLiteral("text CHECK (%1 IS NULL OR (%1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2} "
                                     "[0-9]{2}:[0-9]{2}:[0-9]{2}$' AND %1::timestamp IS NOT NULL))")
                          .arg(n);
        break;
    case Kind::AutoNumber:
        // AUTOINCREMENT keeps SQLite from reusing the numbers of deleted rows; BY DEFAULT lets an
        // insert still supply its own value.
        type = lite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                    : QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        break;
    }
    return n + QLatin1Char(' ') + type + sqlDefault(c);
}

} // namespace

const Column* Table::column(const QString& wanted) const {
    // The name as the catalogue spells it first: a plain comparison, where folding case costs far more.
    for (const Column& c : columns)
        if (c.name == wanted)
            return &c;
    // Reached only without an exact match; the first column equal when case is ignored wins.
    for (const Column& c : columns)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString Table::orderColumn() const {
    for (const Column& c : columns)
        if (c.kind == Kind::AutoNumber)
            return c.name;
    // Fallback for a table with no auto-number column: the name parseTables adds.
    return QStringLiteral("seq");
}

const QList<Table>& tables(Database db) {
    return catalogue().byDatabase.find(db).value();
}

const Table* findTable(Database db, const QString& name) {
    const QList<Table>& all = tables(db);
    // As in Table::column: the catalogue's own spelling first.
    for (const Table& t : all)
        if (t.name == name)
            return &t;
    for (const Table& t : all)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QList<const Table*> findTables(const QString& name) {
    QList<const Table*> out;
    // AccountSet is not searched on its own, since System already holds every account-set table;
    // results follow this order.
    for (Database db : {Database::System, Database::Report, Database::Help, Database::SysBase, Database::Master})
        if (const Table* t = findTable(db, name))
            out << t;
    return out;
}

QString quoteIdentifier(const QString& name) {
    static const QSet<QString> keywords{
        "all",     "and",        "any",    "as",      "asc",    "between", "by",       "case", "check",
        "column",  "create",     "date",   "default", "delete", "desc",    "distinct", "else", "end",
        "from",    "group",      "having", "in",      "index",  "insert",  "into",     "is",   "join",
        "key",     "like",       "limit",  "not",     "null",   "offset",  "on",       "or",   "order",
        "primary", "references", "row",    "select",  "set",    "table",   "then",     "to",   "union",
        "unique",  "update",     "user",   "values",  "when",   "where",   "with"};
    // Quoted when empty, when it starts with a digit, as a column named 1 does, or when it equals
    // a listed keyword in any case; ORDER becomes "ORDER", other names stay bare.
    if (name.isEmpty() || name.at(0).isDigit() || keywords.contains(name.toLower()))
        return QLatin1Char('"') + name + QLatin1Char('"');
    return name;
}

QStringList tableDdl(const Table& table, Engine engine, int tableNumber) {
    QStringList cols;
    for (const Column& c : table.columns)
        cols << columnDdl(c, engine);
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(table.name), cols.join(QStringLiteral(", ")));
    int n = 0;
    for (const QStringList& idx : table.indexes) {
        QStringList quoted;
        for (const QString& c : idx)
            quoted << quoteIdentifier(c);
        // Index names join ix, the table's number and the index's 1-based position in it: the
        // second index of table 3 is ix3_2, unique within one ddl() run.
        out << QStringLiteral("CREATE INDEX ix%1_%2 ON %3 (%4)")
                   .arg(tableNumber)
                   .arg(++n)
                   .arg(quoteIdentifier(table.name), quoted.join(QStringLiteral(", ")));
    }
    return out;
}

QStringList addedColumnsDdl(const Table& table, const QStringList& present, Engine engine) {
    QStringList out;
    for (const Column& c : table.columns)
        if (!present.contains(c.name, Qt::CaseInsensitive))
            out << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                       .arg(quoteIdentifier(table.name), columnDdl(c, engine));
    return out;
}

QStringList ddl(Database db, Engine engine) {
    QStringList out;
    int n = 0;
    // Tables are numbered from 1 in catalogue order, which gives tableDdl its index-name prefix.
    for (const Table& t : tables(db))
        out += tableDdl(t, engine, ++n);
    return out;
}

QStringList systemOnlyTables() {
    return {QStringLiteral("帐套信息表"), QStringLiteral("备份信息表"), QStringLiteral("系统路径表")};
}

} // namespace schema
