#include "namecheck.h"

#include "common/dberror.h"
#include "common/driver.h"
#include "common/schema.h"
#include "common/sql.h"

#include <QHash>
#include <array>
#include <optional>
#include <utility>

namespace documents {
namespace {

enum Master { Warehouse = 0, Goods = 1 };

// Names per statement (on SQLite a VALUES row of three places each).
constexpr int namesPerStatement = 500;

struct Key {
    int master;
    QString name;
    bool operator==(const Key& o) const { return master == o.master && name == o.name; }
};

size_t qHash(const Key& k, size_t seed = 0) {
    return qHashMulti(seed, k.master, k.name);
}

// The asked names (rows i, t, n of the table `asked`) that are master rows. Each master table compares its name
// column as the set compares texts.
QString existingStatement(const QString& asked) {
    return QStringLiteral("SELECT v.i FROM %1 WHERE "
                          "(v.t = 0 AND EXISTS (SELECT 1 FROM 仓库信息表 w WHERE w.ckmc = v.n)) OR "
                          "(v.t = 1 AND EXISTS (SELECT 1 FROM 货品信息表 g WHERE g.bm = v.n))")
        .arg(asked);
}

// Rows of a new document's number: -1 when the kind's header table holds it, -2 when the audit queue does.
constexpr qint64 inHeaders = -1, inQueue = -2;

// Whether the kind's header table and the queue hold a number (given twice).
QString numberStatement(const sql::Driver& driver, const DocumentKind& kind) {
    return QStringLiteral("SELECT %1 WHERE EXISTS (SELECT 1 FROM %2 WHERE djbh = %4) "
                          "UNION ALL SELECT %3 WHERE EXISTS (SELECT 1 FROM 单据审核表 WHERE djbh = %4)")
        .arg(inHeaders)
        .arg(schema::quoteIdentifier(kind.headerTable))
        .arg(inQueue)
        .arg(driver.textParameter());
}

// Calls `name` with each master name of a line, in the order a refusal names them: the stock rows' keys only, since
// a partner is kept as the clerk typed it.
template <typename Each> void eachName(const DocumentKind& kind, const PostingLine& l, Each&& name) {
    name(Warehouse, l.warehouse, l.warehouse);
    if (kind.transfer)
        name(Warehouse, l.target, l.target);
    name(Goods, l.bm, l.jm.isEmpty() ? l.bm : l.jm);
}

QString missingText(int master, const QString& shown) {
    static const std::array<QString, 2> before{QStringLiteral("仓库【"), QStringLiteral("货品【")};
    return before[master] + quotedName(shown) + QStringLiteral("】不存在，");
}

} // namespace

QString quotedName(const QString& name) {
    return dberror::cutText(name, quotedNameLimit);
}

struct NameCheck::Data {
    QSqlDatabase db;
    QHash<Key, bool> known;                   // a name read -> whether it is a master row
    QList<Key> pending;                       // added, not yet read
    const DocumentKind* numberKind = nullptr; // a new document's number to be read with the names
    QString number;
    std::optional<NumberUse> numberUse;
    std::optional<sql::Statement> masterRead; // where statements are local: whether one name is a master row
    // Per table the name last added and the last found a master row: the lines of a document read together share
    // one text for a name they repeat (their warehouse), which is then not looked up again. Held, so that the same
    // characters are the same name.
    std::array<QString, 2> lastAdded, lastKnown;

    static bool sameText(const QString& a, const QString& b) {
        return a.constData() == b.constData() && a.size() == b.size();
    }

    void want(int master, const QString& name) {
        if (name.isEmpty() || sameText(name, lastAdded[master]))
            return;
        lastAdded[master] = name;
        const Key k{master, name};
        if (known.contains(k))
            return;
        known.insert(k, false);
        pending << k;
    }

    // Where a statement costs no round trip: each pending name by its table's index, through one statement made
    // once (the half of the other table ends before its index is searched), and an asked number on its own.
    void readEach(const sql::Driver& driver) {
        if (!masterRead)
            masterRead.emplace(db, QStringLiteral("SELECT 1 FROM 仓库信息表 WHERE ? = 0 AND ckmc = ? UNION ALL "
                                                  "SELECT 1 FROM 货品信息表 WHERE ? = 1 AND bm = ? LIMIT 1"));
        for (const Key& k : std::as_const(pending)) {
            const QByteArray name = k.name.toUtf8();
            if (masterRead->each([](const sql::Row&) {}, k.master, name, k.master, name) > 0)
                known[k] = true;
        }
        pending.clear();
        if (const DocumentKind* asked = std::exchange(numberKind, nullptr)) {
            NumberUse use;
            sql::Statement(db, numberStatement(driver, *asked))
                .each(
                    [&](const sql::Row& r) {
                        if (r.integer(0) == inHeaders)
                            use.taken = true;
                        else
                            use.queued = true;
                    },
                    number, number);
            numberUse = use;
        }
    }

    // The pending names, per namesPerStatement in one statement each; an asked number with the first of them.
    void readPending() {
        if (pending.isEmpty() && !numberKind)
            return;
        const sql::Driver& driver = sql::Driver::of(db);
        if (driver.statementsLocal()) {
            readEach(driver);
            return;
        }
        qsizetype from = 0;
        do {
            const int n = int(std::min<qsizetype>(namesPerStatement, pending.size() - from));
            QVariantList values;
            QStringList parts;
            if (n > 0) {
                sql::ValuesColumn masters{QStringLiteral("t"), sql::ValuesColumn::Type::Integer, {}};
                sql::ValuesColumn names{QStringLiteral("n"), sql::ValuesColumn::Type::Text, {}};
                for (int i = 0; i < n; ++i) {
                    masters.values << pending.at(from + i).master;
                    names.values << pending.at(from + i).name;
                }
                parts << existingStatement(driver.rowsTable({masters, names}, QStringLiteral("v"), values));
            }
            const DocumentKind* asked = std::exchange(numberKind, nullptr);
            if (asked) {
                parts << numberStatement(driver, *asked);
                values << number << number;
            }
            NumberUse use;
            sql::Statement(db, parts.join(QStringLiteral(" UNION ALL ")))
                .each(
                    [&](const sql::Row& r) {
                        if (const qint64 i = r.integer(0); i == inHeaders)
                            use.taken = true;
                        else if (i == inQueue)
                            use.queued = true;
                        else
                            known[pending.at(from + i)] = true;
                    },
                    values);
            if (asked)
                numberUse = use;
            from += n;
        } while (from < pending.size());
        pending.clear();
    }
};

NameCheck::NameCheck(const QSqlDatabase& db) : d(std::make_unique<Data>()) {
    d->db = db;
}

NameCheck::~NameCheck() = default;

void NameCheck::add(const DocumentKind& kind, const QList<PostingLine>& lines) {
    for (const PostingLine& l : lines)
        eachName(kind, l, [&](int master, const QString& name, const QString&) { d->want(master, name); });
}

void NameCheck::askNumber(const DocumentKind& kind, const QString& number) {
    d->numberKind = &kind;
    d->number = number;
    d->numberUse.reset();
}

NameCheck::NumberUse NameCheck::numberUse() {
    if (d->numberKind)
        d->readPending();
    return d->numberUse.value_or(NumberUse{});
}

QString NameCheck::refusal(const DocumentKind& kind, const QList<PostingLine>& lines, const QString& ending) {
    if (d->pending.isEmpty()) {
        // Every name asked before is read: each of the document's names is looked up once, and a document whose
        // names are all known (most of a batch) is judged without more.
        bool unread = false;
        QString missing;
        for (const PostingLine& l : lines) {
            eachName(kind, l, [&](int master, const QString& name, const QString& shown) {
                if (unread || !missing.isEmpty() || name.isEmpty() || Data::sameText(name, d->lastKnown[master]))
                    return;
                const auto it = d->known.constFind(Key{master, name});
                if (it == d->known.constEnd())
                    unread = true;
                else if (!*it)
                    missing = missingText(master, shown);
                else
                    d->lastKnown[master] = name; // a master row stays one for the life of the check
            });
            if (unread)
                break;
            if (!missing.isEmpty())
                return missing + ending;
        }
        if (!unread)
            return {};
    }
    add(kind, lines);
    if (!d->pending.isEmpty() || d->numberKind)
        d->readPending();
    for (const PostingLine& l : lines) {
        QString missing;
        eachName(kind, l, [&](int master, const QString& name, const QString& shown) {
            if (missing.isEmpty() && !name.isEmpty() && !d->known.value(Key{master, name}))
                missing = missingText(master, shown);
        });
        if (!missing.isEmpty())
            return missing + ending;
    }
    return {};
}

} // namespace documents
