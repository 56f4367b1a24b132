#include "namecheck.h"

#include "common/dberror.h"
#include "common/schema.h"
#include "common/sql.h"
#include "common/sqlarrays.h"

#include <QHash>
#include <array>
#include <optional>
#include <utility>

namespace documents {
namespace {

enum Master { Warehouse = 0, Goods = 1 };

// Names per statement on PostgreSQL.
constexpr int namesPerStatement = 500;

struct Key {
    int master;
    QString name;
    bool operator==(const Key& o) const { return master == o.master && name == o.name; }
};

size_t qHash(const Key& k, size_t seed = 0) {
    return qHashMulti(seed, k.master, k.name);
}

// PostgreSQL: the asked names that are master rows, the names as two arrays, one text whatever their count, so the
// server prepares it once (i from 0). Each master table compares its name column as the set compares texts (citext).
const QString& existingArraysStatement() {
    static const QString text = QStringLiteral(
        "SELECT v.i FROM (SELECT i - 1 AS i, t, n FROM unnest(?::int[], ?::citext[]) WITH ORDINALITY AS a(t, n, i)) "
        "AS v WHERE (v.t = 0 AND EXISTS (SELECT 1 FROM 仓库信息表 w WHERE w.ckmc = v.n)) OR "
        "(v.t = 1 AND EXISTS (SELECT 1 FROM 货品信息表 g WHERE g.bm = v.n))");
    return text;
}

// Rows of a new document's number: -1 when the kind's header table holds it, -2 when the audit queue does.
constexpr qint64 inHeaders = -1, inQueue = -2;

// The names as above, then the number (the third and fourth values) in the kind's header table and in the queue;
// one text per kind.
const QString& existingArraysAndNumberStatement(const DocumentKind& kind) {
    static const QList<QString> texts = [] {
        QList<QString> out;
        for (const DocumentKind& k : kinds())
            out << existingArraysStatement() +
                       QStringLiteral(" UNION ALL SELECT %1 WHERE EXISTS (SELECT 1 FROM %2 WHERE djbh = ?::citext) "
                                      "UNION ALL SELECT %3 WHERE EXISTS (SELECT 1 FROM 单据审核表 WHERE djbh = "
                                      "?::citext)")
                           .arg(inHeaders)
                           .arg(schema::quoteIdentifier(k.headerTable))
                           .arg(inQueue);
        return out;
    }();
    return texts.at(int(kind.kind));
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
    const DocumentKind* numberKind = nullptr; // a new document's number to be read with the names (PostgreSQL)
    QString number;
    std::optional<NumberUse> numberUse;
    std::optional<sql::Statement> masterRead; // SQLite: whether a name is a master row

    void want(int master, const QString& name) {
        if (name.isEmpty())
            return;
        const Key k{master, name};
        if (known.contains(k))
            return;
        known.insert(k, false);
        pending << k;
    }

    // PostgreSQL: the names from `from` on and the asked number in one statement.
    void readNamesAndNumber(qsizetype from, const sql::ArrayText& masters, const sql::ArrayText& names) {
        NumberUse use;
        sql::Statement(db, existingArraysAndNumberStatement(*std::exchange(numberKind, nullptr)))
            .each(
                [&](const sql::Row& r) {
                    if (const qint64 i = r.integer(0); i == inHeaders)
                        use.taken = true;
                    else if (i == inQueue)
                        use.queued = true;
                    else
                        known[pending.at(from + i)] = true;
                },
                masters.value(), names.value(), number, number);
        numberUse = use;
    }

    void readPending() {
        if (!sql::isPostgres(db)) {
            // SQLite, where a statement costs no round trip: each name by its table's index, through one statement
            // made once (the half of the other table ends before its index is searched).
            if (!masterRead)
                masterRead.emplace(db, QStringLiteral("SELECT 1 FROM 仓库信息表 WHERE ? = 0 AND ckmc = ? UNION ALL "
                                                      "SELECT 1 FROM 货品信息表 WHERE ? = 1 AND bm = ? LIMIT 1"));
            for (const Key& k : std::as_const(pending)) {
                const QByteArray name = k.name.toUtf8();
                if (masterRead->each([](const sql::Row&) {}, k.master, name, k.master, name) > 0)
                    known[k] = true;
            }
            pending.clear();
            return;
        }
        if (numberKind && pending.isEmpty())
            readNamesAndNumber(0, {}, {});
        for (qsizetype from = 0; from < pending.size(); from += namesPerStatement) {
            const int n = int(std::min<qsizetype>(namesPerStatement, pending.size() - from));
            sql::ArrayText masters, names;
            for (int i = 0; i < n; ++i) {
                masters.add(qint64(pending.at(from + i).master));
                names.add(pending.at(from + i).name);
            }
            if (numberKind)
                readNamesAndNumber(from, masters, names);
            else
                sql::Statement(db, existingArraysStatement())
                    .each([&](const sql::Row& r) { known[pending.at(from + r.integer(0))] = true; }, masters.value(),
                          names.value());
        }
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
    if (!sql::isPostgres(d->db))
        return;
    d->numberKind = &kind;
    d->number = number;
    d->numberUse.reset();
}

std::optional<NameCheck::NumberUse> NameCheck::numberUse() const {
    return d->numberUse;
}

QString NameCheck::refusal(const DocumentKind& kind, const QList<PostingLine>& lines, const QString& ending) {
    if (d->pending.isEmpty()) {
        // Every name asked before is read: each of the document's names is looked up once, and a document whose
        // names are all known (most of a batch) is judged without more.
        bool unread = false;
        QString missing;
        for (const PostingLine& l : lines) {
            eachName(kind, l, [&](int master, const QString& name, const QString& shown) {
                if (unread || !missing.isEmpty() || name.isEmpty())
                    return;
                const auto it = d->known.constFind(Key{master, name});
                if (it == d->known.constEnd())
                    unread = true;
                else if (!*it)
                    missing = missingText(master, shown);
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
