#include "listreader.h"

#include "driver.h"
#include "schema.h"
#include "sqlarrays.h"
#include "transactions.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlField>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace sql {

// The sums of a list's summed columns as a status line shows them: exact sums of the stored amounts.
class ListReader::Sums {
public:
    explicit Sums(int columns) : m_sums(size_t(columns)) {}
    void add(int column, const Row& row, int at) {
        if (!row.isNull(at))
            m_sums[size_t(column)].add(row.real(at));
    }
    void add(int column, double value) { m_sums[size_t(column)].add(value); }
    std::vector<num::ExactSum> values() const { return m_sums; }
    // Whether these are the sums `listed`, digit for digit.
    bool are(const std::vector<num::ExactSum>& listed) const {
        return std::equal(
            m_sums.begin(), m_sums.end(), listed.begin(), listed.end(),
            [](const num::ExactSum& a, const num::ExactSum& b) { return a.any() == b.any() && a.text() == b.text(); });
    }

private:
    std::vector<num::ExactSum> m_sums;
};

namespace {

// The sums of a batch's summed columns in the list's order, to tell whether the batch's rows are as listed.
class Check {
public:
    explicit Check(int columns) : m_values(size_t(columns), 0.0) {}
    void add(int column, double value) { m_values[size_t(column)] += value; }
    double value(int column) const { return m_values[size_t(column)]; }
    void clear() { std::fill(m_values.begin(), m_values.end(), 0.0); }

private:
    std::vector<double> m_values;
};

// The place of a row read by its key among a batch's keys (sorted with their places), taken once: -1 for a key not
// asked for or already come.
int takePlace(std::vector<std::pair<qint64, int>>& places, qint64 key) {
    const auto at = std::lower_bound(places.begin(), places.end(), std::pair<qint64, int>(key, -1));
    if (at == places.end() || at->first != key || at->second < 0)
        return -1;
    return std::exchange(at->second, -1);
}

// Each of a list's keys with its place, by key, for takePlace.
std::vector<std::pair<qint64, int>> placesOf(const std::vector<qint64>& keys) {
    std::vector<std::pair<qint64, int>> places(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        places[i] = {keys[i], int(i)};
    std::sort(places.begin(), places.end());
    return places;
}

// A key's share of an order-free mark of a set of keys (their shares added up).
quint64 keyHash(qint64 key) {
    quint64 z = quint64(key) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The tables a list reads: its own and every table of the set its join, condition or columns name (a name met
// inside another only watches one more).
QStringList tablesOf(const List& list) {
    QStringList out{list.table};
    const QString text = list.from + QLatin1Char(' ') + list.where + QLatin1Char(' ') + list.columns;
    for (const schema::Table& t : schema::tables(schema::Database::AccountSet))
        if (text.contains(t.name, Qt::CaseInsensitive) && !out.contains(t.name, Qt::CaseInsensitive))
            out << t.name;
    return out;
}

// A list ordered by one column of its table, as the order names it.
struct OrderColumn {
    QString column;
    bool descending = false;
};

std::optional<OrderColumn> orderColumn(const QString& order) {
    static const QRegularExpression one(QStringLiteral("^\\s*(\\w+)(?:\\s+(ASC|DESC))?\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = one.match(order);
    if (!m.hasMatch())
        return std::nullopt;
    return OrderColumn{m.captured(1), m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0};
}

// The first keys of a list in its order by one numeric column, kept while its rows are counted: a bounded heap,
// ordered as the engine orders (NULL the lowest value on a SQLite file, the highest on a server; equal values by key).
class FirstScreen {
public:
    FirstScreen(const OrderColumn& by, int rows, bool nullLowest)
        : m_descending(by.descending), m_nullLowest(nullLowest), m_rows(size_t(rows)) {}
    // False for a value the engine orders otherwise than a number.
    bool take(const Row::Raw& v, qint64 key) {
        Entry e{key, 0, v.type == Row::Type::Null};
        if (v.type == Row::Type::Integer && std::llabs(v.integer) <= (qint64(1) << 53))
            e.value = double(v.integer);
        else if (v.type == Row::Type::Real && !std::isnan(v.real))
            e.value = v.real;
        else if (!e.null)
            return false;
        const auto comesFirst = [this](const Entry& a, const Entry& b) { return before(a, b); };
        if (m_heap.size() < m_rows) {
            m_heap.push_back(e);
            std::push_heap(m_heap.begin(), m_heap.end(), comesFirst);
        } else if (!m_heap.empty() && before(e, m_heap.front())) {
            std::pop_heap(m_heap.begin(), m_heap.end(), comesFirst);
            m_heap.back() = e;
            std::push_heap(m_heap.begin(), m_heap.end(), comesFirst);
        }
        return true;
    }
    size_t size() const { return m_heap.size(); }
    std::vector<qint64> keys() const {
        std::vector<Entry> sorted = m_heap;
        std::sort(sorted.begin(), sorted.end(), [this](const Entry& a, const Entry& b) { return before(a, b); });
        std::vector<qint64> out;
        out.reserve(sorted.size());
        for (const Entry& e : sorted)
            out.push_back(e.key);
        return out;
    }

private:
    struct Entry {
        qint64 key;
        double value;
        bool null;
    };
    bool before(const Entry& a, const Entry& b) const {
        if (a.null != b.null) {
            const bool lower = m_nullLowest ? a.null : b.null;
            return m_descending ? !lower : lower;
        }
        if (!a.null && a.value != b.value)
            return m_descending ? a.value > b.value : a.value < b.value;
        return a.key < b.key;
    }
    bool m_descending;
    bool m_nullLowest;
    size_t m_rows;
    std::vector<Entry> m_heap; // the worst kept first
};

// Each row's place among a list's keys as the rows come: looked up by key once one comes out of their order.
class KeyPlaces {
public:
    explicit KeyPlaces(const std::vector<qint64>& keys) : m_keys(keys) {}
    // The place of the row of `key`, taken once: -1 for a key not listed or already come.
    int take(qint64 key) {
        const size_t next = m_placeOf.size();
        int place = int(next);
        if (!m_inOrder || next >= m_keys.size() || m_keys[next] != key) {
            if (m_inOrder) {
                m_inOrder = false;
                m_places = placesOf(m_keys);
                for (size_t i = 0; i < next; ++i)
                    takePlace(m_places, m_keys[i]);
            }
            place = takePlace(m_places, key);
            if (place < 0)
                return -1;
        }
        m_placeOf.push_back(place);
        return place;
    }
    bool inOrder() const { return m_inOrder; }
    // Of each row taken, its place.
    const std::vector<int>& placeOf() const { return m_placeOf; }

private:
    const std::vector<qint64>& m_keys;
    std::vector<int> m_placeOf;
    std::vector<std::pair<qint64, int>> m_places; // the keys by key, once a row comes out of the list's order
    bool m_inOrder = true;
};

// The pieces of a list's statements: its key (table-qualified in a join), its columns, condition, order and sums.
struct ListTexts {
    QString key;
    QString from;
    QString columns;
    QString where;
    QString orderBy;
    QString sums;
    int summed = 0;
};

// The pieces of `list`'s statements, its key the one the engine names the table's rows by.
ListTexts textsOf(const QSqlDatabase& db, const List& list) {
    ListTexts t;
    const QString rowKey = Driver::of(db).rowKey(list.table);
    t.from = list.from.isEmpty() ? schema::quoteIdentifier(list.table) : list.from;
    t.key = list.from.isEmpty() || rowKey.isEmpty() ? rowKey
                                                    : schema::quoteIdentifier(list.table) + QLatin1Char('.') + rowKey;
    t.columns = list.columns.isEmpty() ? QStringLiteral("*") : list.columns;
    t.where = list.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + list.where;
    // The table's own order among equals, so that the keys and a whole read list the rows alike.
    const QString order = t.key.isEmpty()        ? list.order
                          : list.order.isEmpty() ? t.key
                                                 : list.order + QStringLiteral(", ") + t.key;
    t.orderBy = order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order;
    t.summed = int(list.sums.size());
    t.sums = list.sums.isEmpty() ? QString() : QStringLiteral(", ") + list.sums.join(QStringLiteral(", "));
    return t;
}

// The condition that a row's key is one of `count` keys given (keysValues' values): on a server one array, as a
// statement of 256 values costs their binding and their text; on a file a value each.
QString keysIn(bool asArray, const QString& key, int count) {
    return asArray ? QStringLiteral("%1 = ANY(?::bigint[])").arg(key)
                   : QStringLiteral("%1 IN (%2)").arg(key, valuesRows(count, QStringLiteral("?")));
}

// The values of keysIn() for `n` keys, `count` places: the places left over match nothing.
QVariantList keysValues(bool asArray, const qint64* keys, size_t n, int count) {
    QVariantList values;
    if (asArray) {
        ArrayText array;
        for (size_t i = 0; i < n; ++i)
            array.add(keys[i]);
        values << array.value();
        return values;
    }
    values.reserve(count);
    for (size_t i = 0; i < n; ++i)
        values << QVariant(qlonglong(keys[i]));
    while (values.size() < count)
        values << QVariant(QMetaType::fromType<qlonglong>());
    return values;
}

// The list's condition as the batch statements add it after their keys.
QString andWhere(const List& list) {
    return list.where.isEmpty() ? QString() : QStringLiteral(" AND (") + list.where + QLatin1Char(')');
}

} // namespace

struct ListReader::Opening {
    Opening(const QSqlDatabase& db, const List& list, ListTexts texts)
        : db(db), list(list), t(std::move(texts)), together(db), totals(t.summed) {}
    // Read whole: a short list in the same moment as its keys, a table without keys counted from its rows.
    bool readsWhole() const { return t.key.isEmpty() || count <= list.wholeUpTo; }

    const QSqlDatabase& db;
    const List& list;
    const ListTexts t;
    Snapshot together; // the keys, count, sums and the rows first shown, all of one moment
    Keyed keyed;
    Sums totals;
    qint64 count = 0;
    bool markFirst = false;
    bool sorted = false;
    QString keysText;                 // the keys in the list's order, with the sums of the summed columns
    std::optional<FirstScreen> first; // a long list's first keys, found by the pass that counts it
    std::optional<Cursor> whole;      // a list read whole, its read begun
};

void ListReader::OpeningGone::operator()(Opening* opening) const {
    delete opening;
}

ListReader::ListReader(ListCells& cells, std::function<void()> changed) : m_cells(cells), m_told(std::move(changed)) {}

ListReader::~ListReader() = default;

void ListReader::drop(bool keepRoom) {
    if (m_keyed && keepRoom)
        m_spareKeys = std::move(m_keyed->keys); // a list listed again reads its keys into their room
    m_keyed.reset();
    if (!keepRoom)
        m_spareKeys = std::vector<qint64>(); // `= {}` would keep the room
    m_totals = {};
    m_changed = false;
}

ListReader::Listing ListReader::list(const QSqlDatabase& db, const List& list) {
    Listing o(new Opening(db, list, textsOf(db, list)));
    const ListTexts& t = o->t;
    Keyed& keyed = o->keyed;
    // Inside a transaction already open each read may be a moment of its own: the mark is then read before the keys.
    o->markFirst = !t.key.isEmpty() && !o->together.began();
    if (o->markFirst) {
        watch(db, list, keyed);
        keyed.mark = markNow(keyed);
    }
    // A sorted list counts and sums its rows in one read of them as they lie, and lists its keys in its order only
    // when that is a short list's or once its first screen is shown: the engine sorts every key of a long one then.
    o->sorted = !t.key.isEmpty() && !list.order.isEmpty();
    o->keysText = QStringLiteral("SELECT %1%2 FROM %3%4%5").arg(t.key, t.sums, t.from, t.where, t.orderBy);
    keyed.keys = std::move(m_spareKeys);
    keyed.keys.clear();
    keyed.keys.reserve(size_t(m_totals.count)); // mostly the list listed again
    if (o->sorted) {
        countSorted(*o);
    } else if (!t.key.isEmpty()) {
        readKeys(db, o->keysText, list.values, t.summed, keyed, &o->totals);
        o->count = qint64(keyed.keys.size());
        if (o->count > list.wholeUpTo && keyed.keys.capacity() > 2 * keyed.keys.size())
            keyed.keys.shrink_to_fit(); // a longer list's room is not held while this one is shown
    }
    if (o->readsWhole())
        beginWhole(*o);
    if (!t.key.isEmpty())
        prepareBatches(*o); // a list read whole is checked by them as a long one is
    return o;
}

void ListReader::countSorted(Opening& o) {
    const ListTexts& t = o.t;
    // Ordered by one column of the table's own, the pass that counts also keeps the first screen's keys.
    const std::optional<OrderColumn> by = o.list.from.isEmpty() ? orderColumn(o.list.order) : std::nullopt;
    if (by)
        o.first.emplace(*by, kBatch, !isPostgres(o.db));
    Statement(o.db, QStringLiteral("SELECT %1%2%3 FROM %4%5")
                        .arg(t.key, t.sums, by ? QStringLiteral(", ") + by->column : QString(), t.from, t.where))
        .each(
            [&](const Row& r) {
                ++o.count;
                const qint64 rowKey = r.integer(0);
                o.keyed.keyHash += keyHash(rowKey);
                o.keyed.listedKeys.push_back(rowKey);
                for (int c = 0; c < t.summed; ++c)
                    if (const std::optional<double> value = r.number(c + 1))
                        o.totals.add(c, *value);
                if (o.first && !o.first->take(r.raw(t.summed + 1), rowKey))
                    o.first.reset(); // a value the engine orders otherwise than numbers: the engine sorts
            },
            o.list.values);
    if (o.first && o.first->size() == 0)
        o.first.reset();
    if (o.count <= o.list.wholeUpTo) {
        readKeys(o.db, o.keysText, o.list.values, t.summed, o.keyed, nullptr);
        std::vector<qint64>().swap(o.keyed.listedKeys);
    }
}

void ListReader::beginWhole(Opening& o) {
    const ListTexts& t = o.t;
    // The keys came in the list's order, so the rows come as the engine finds them and each takes its key's place:
    // the engine sorts the keys alone, never every column of every row.
    const QString text =
        !t.key.isEmpty() ? QStringLiteral("SELECT %1, %2 FROM %3%4").arg(t.key, t.columns, t.from, t.where)
                         : QStringLiteral("SELECT %1%2 FROM %3%4%5").arg(t.columns, t.sums, t.from, t.where, t.orderBy);
    o.whole.emplace(o.db, text, o.list.values);
}

void ListReader::prepareBatches(Opening& o) {
    const ListTexts& t = o.t;
    Keyed& keyed = o.keyed;
    if (!o.markFirst)
        watch(o.db, o.list, keyed);
    keyed.checked = t.summed;
    keyed.values = o.list.values;
    keyed.keysArray = isPostgres(o.db);
    const QString byKey = QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %5")
                              .arg(t.key, t.sums, t.columns, t.from, keysIn(keyed.keysArray, t.key, kBatch));
    keyed.batch = byKey + andWhere(o.list);
    const QString byRange =
        QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %1 BETWEEN ? AND ?").arg(t.key, t.sums, t.columns, t.from);
    keyed.range = byRange + andWhere(o.list);
    keyed.touch = QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(t.from);
    // Read in the moment its keys were, the first batch's rows are under the condition: a row of the table is read
    // by its key alone, without the condition's subqueries made again and steering the engine off the key. A
    // server's transaction opened before reads each statement in a moment of its own.
    if (o.list.from.isEmpty() && !o.list.where.isEmpty() && (o.together.began() || !isPostgres(o.db))) {
        keyed.byKey = byKey;
        keyed.rangeByKey = byRange;
    }
    if (o.sorted && !o.readsWhole()) {
        keyed.keysText = o.keysText;
        keyed.listed = o.count;
    }
}

qint64 ListReader::readFirst(Opening& o) {
    if (o.readsWhole()) {
        readWholeListed(o);
        return 0;
    }
    readFirstKeyed(o);
    return o.count;
}

void ListReader::end(Opening& o) {
    o.together.end();
}

void ListReader::readWholeListed(Opening& o) {
    const bool byKeys = !o.t.key.isEmpty();
    const int skipped = byKeys ? 1 : 0;
    const int trailing = byKeys ? 0 : o.t.summed;
    Cursor& read = *o.whole;
    Sums whole(o.t.summed);
    KeyPlaces places(o.keyed.keys); // of each row read, by its key
    while (read.next()) {
        ++m_rowsRead;
        const Row& row = read.row();
        if (m_cells.held() == 0)
            m_cells.takeFields(read.columns(), skipped, trailing); // as the first row has them
        if (byKeys && places.take(row.integer(0)) < 0)
            continue; // not among the keys (never within their moment)
        m_cells.append(row, skipped, m_cells.columns());
        for (int c = 0; !byKeys && c < o.t.summed; ++c)
            whole.add(c, row, m_cells.columns() + c);
    }
    if (m_cells.held() == 0)
        m_cells.takeFields(read.columns(), skipped, trailing);
    if (!places.inOrder())
        m_cells.putInOrder(0, places.placeOf());
    m_totals = {m_cells.held(), (byKeys ? o.totals : whole).values()};
    if (!byKeys)
        return;
    // Read whole, the rows are checked as a long list's are: at its end, shown a batch at a time, and when read to
    // its end.
    m_keyed = std::move(o.keyed);
    Keyed& k = *m_keyed;
    k.next = k.keys.size();
    if (!o.markFirst)
        k.mark = markNow(k);             // of the moment the keys were read
    k.endLook = m_cells.held() > kBatch; // a list on one screen is at its end as it is listed
}

void ListReader::readFirstKeyed(Opening& o) {
    const ListTexts& t = o.t;
    m_keyed = std::move(o.keyed);
    if (o.first)
        readFirstPage(QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %5%6")
                          .arg(t.key, t.sums, t.columns, t.from,
                               keysIn(m_keyed->keysArray, t.key, int(o.first->size())), andWhere(o.list)),
                      o.first->keys());
    else if (o.sorted)
        readFirstPage(QStringLiteral("SELECT %1%2, %3 FROM %4%5%6 LIMIT %7")
                          .arg(t.key, t.sums, t.columns, t.from, t.where, t.orderBy, QString::number(kBatch)));
    else
        readBatch(true);
    if (!o.markFirst)
        m_keyed->mark = markNow(*m_keyed); // of the moment the keys were read
    m_keyed->spare = size_t(o.count) / 8;
    m_keyed->lookAt = 2 * size_t(m_cells.held());
    m_totals = {o.count, o.totals.values()};
}

bool ListReader::readKeys(const QSqlDatabase& db, const QString& text, const QVariantList& values, int summed, Keyed& k,
                          Sums* totals, const std::vector<qint64>* listed) {
    Check batch(summed);
    k.keys.clear();
    k.sums.clear();
    k.keyHash = 0;
    bool others = false;
    Statement(db, text).each(
        [&](const Row& r) {
            if (listed && !std::binary_search(listed->begin(), listed->end(), r.integer(0))) {
                others = true; // added since it was listed: left to 刷新
                return;
            }
            k.keys.push_back(r.integer(0));
            k.keyHash += keyHash(k.keys.back());
            for (int c = 0; c < summed; ++c) {
                const std::optional<double> value = r.number(c + 1);
                if (value && totals)
                    totals->add(c, *value);
                batch.add(c, value.value_or(0));
            }
            if (k.keys.size() % kBatch == 0) {
                for (int c = 0; c < summed; ++c)
                    k.sums.push_back(batch.value(c));
                batch.clear();
            }
        },
        values);
    for (int c = 0; k.keys.size() % kBatch != 0 && c < summed; ++c)
        k.sums.push_back(batch.value(c));
    return others;
}

void ListReader::readFirstPage(const QString& text, const std::vector<qint64>& keys) {
    Keyed& k = *m_keyed;
    const int skipped = 1 + k.checked;
    const QVariantList values =
        keys.empty() ? QVariantList() : keysValues(k.keysArray, keys.data(), keys.size(), int(keys.size()));
    Cursor read(QSqlDatabase::database(k.connection, false), text, values + k.values);
    std::vector<std::pair<qint64, int>> places = placesOf(keys);
    std::vector<int> placeOf; // of each row read by its key, its place among `keys`
    while (read.next()) {
        ++m_rowsRead;
        if (m_cells.fields().isEmpty())
            m_cells.takeFields(read.columns(), skipped, 0);
        if (!keys.empty()) {
            const int place = takePlace(places, read.row().integer(0));
            if (place < 0)
                continue;
            placeOf.push_back(place);
        }
        k.keys.push_back(read.row().integer(0));
        m_cells.append(read.row(), skipped, m_cells.columns());
    }
    if (!keys.empty()) { // the rows came as the engine found them: each takes its key's place
        const std::vector<int> order = m_cells.putInOrder(0, placeOf);
        for (size_t i = 0; i < order.size(); ++i)
            k.keys[i] = keys[size_t(placeOf[size_t(order[i])])];
    }
    k.next = k.keys.size();
    // A list whose first screen is all of it, its rows the keys listed, has no keys left to list.
    quint64 hash = 0;
    for (const qint64 key : k.keys)
        hash += keyHash(key);
    if (k.next < size_t(kBatch) && qint64(k.next) == k.listed && hash == k.keyHash) {
        k.keysText.clear();
        std::vector<qint64>().swap(k.listedKeys);
    }
}

void ListReader::readLaterKeys() {
    Keyed& k = *m_keyed;
    const std::vector<qint64> shown = std::move(k.keys);
    const quint64 listedHash = k.keyHash;
    Sums totals(k.checked);
    // Only the keys listed: a row added since stays out of the list until it is listed again.
    std::sort(k.listedKeys.begin(), k.listedKeys.end());
    const bool added = readKeys(QSqlDatabase::database(k.connection, false), k.keysText, k.values, k.checked, k,
                                &totals, &k.listedKeys);
    k.keysText.clear();
    std::vector<qint64>().swap(k.listedKeys);
    // The keys as listed, the first screen's first, their sums the sums listed, none added: else the list changed
    // since.
    const bool same = !added && qint64(k.keys.size()) == k.listed && k.keyHash == listedHash &&
                      std::equal(shown.begin(), shown.end(), k.keys.begin()) && totals.are(m_totals.sums);
    if (!same)
        sayChanged();
    k.next = std::min(shown.size(), k.keys.size());
}

void ListReader::readWhole(Cursor& read) {
    while (read.next()) {
        if (m_cells.held() == 0)
            m_cells.takeFields(read.columns(), 0, 0); // as the first row has them (the kinds of undeclared columns)
        m_cells.append(read.row(), 0, m_cells.columns());
    }
    if (m_cells.held() == 0)
        m_cells.takeFields(read.columns(), 0, 0);
    m_totals = {m_cells.held(), {}};
}

ListReader::BatchRead ListReader::batchRead(size_t from, size_t n, std::vector<std::pair<qint64, int>>& places,
                                            bool byKeyAlone) const {
    const Keyed& k = *m_keyed;
    const qint64* keys = k.keys.data() + from;
    // Keys in order and close together (a list in the table's order, few rows left out) are read as the run between
    // the first and the last, a row among them not listed passed over: one seek, not one per key.
    const bool run = n > 1 && std::is_sorted(keys, keys + n) && keys[n - 1] - keys[0] < 2 * qint64(n);
    QVariantList values;
    if (run)
        values << QVariant(qlonglong(keys[0])) << QVariant(qlonglong(keys[n - 1]));
    else
        values = keysValues(k.keysArray, keys, n, kBatch);
    // Each key's place in the batch, by key: the rows come in the engine's order.
    places.resize(n);
    for (size_t i = 0; i < n; ++i)
        places[i] = {keys[i], int(i)};
    if (!byKeyAlone)
        values += k.values;
    std::sort(places.begin(), places.end());
    if (byKeyAlone)
        return {run ? k.rangeByKey : k.byKey, values};
    return {run ? k.range : k.batch, values};
}

void ListReader::readBatch(bool asListed) {
    Keyed& k = *m_keyed;
    const size_t n = std::min(k.keys.size() - k.next, size_t(kBatch));
    if (n == 0)
        return; // every key read
    std::vector<std::pair<qint64, int>> places;
    const bool byKeyAlone = asListed && !k.byKey.isEmpty();
    const BatchRead read = batchRead(k.next, n, places, byKeyAlone);
    // The rows are appended as they come, each with its place; put in the list's order afterwards where they came
    // in another (a row deleted or changed out of the list since it was listed does not come).
    std::vector<int> placeOf; // of each row read
    placeOf.reserve(n);
    std::vector<double> checks; // each row's summed columns, as read
    bool inOrder = true;
    int columns = -1;
    const int skipped = 1 + k.checked;
    makeRoom(n);
    Cursor batch(QSqlDatabase::database(k.connection, false), read.text, read.values);
    const ListCells::End first = m_cells.end();
    auto nothingHeld = qScopeGuard([&] { m_cells.cutTo(first); }); // a batch that fails, or is not kept, adds no row
    while (batch.next()) {
        ++m_rowsRead;
        if (columns < 0) {
            if (m_cells.fields().isEmpty())
                m_cells.takeFields(batch.columns(), skipped, 0);
            // Columns another program added since the list began are not shown.
            columns = std::min(m_cells.columns(), int(batch.columns().count()) - skipped);
        }
        const Row& row = batch.row();
        const int place = takePlace(places, row.integer(0));
        if (place < 0)
            continue;
        inOrder = inOrder && (placeOf.empty() || place > placeOf.back());
        placeOf.push_back(place);
        for (int c = 0; c < k.checked; ++c)
            checks.push_back(row.real(1 + c));
        m_cells.append(row, skipped, columns);
    }
    if (m_cells.fields().isEmpty())
        m_cells.takeFields(batch.columns(), skipped, 0);
    std::vector<int> order(placeOf.size());
    if (inOrder)
        std::iota(order.begin(), order.end(), 0);
    else
        order = m_cells.putInOrder(first.cells, placeOf);
    // The batch as listed: every row still in the list, its summed columns adding up to the sums listed.
    const bool same = placeOf.size() == n && sumsAsListed(order, checks);
    nothingHeld.dismiss();
    k.next += n;
    if (!same)
        sayChanged();
}

bool ListReader::sumsAsListed(const std::vector<int>& order, const std::vector<double>& checks) const {
    const Keyed& k = *m_keyed;
    Check check(k.checked);
    for (const int r : order)
        for (int c = 0; c < k.checked; ++c)
            check.add(c, checks[size_t(r) * size_t(k.checked) + size_t(c)]);
    for (int c = 0; c < k.checked; ++c)
        if (!sameReal(check.value(c), k.sums[(k.next / kBatch) * size_t(k.checked) + size_t(c)]))
            return false;
    return true;
}

bool ListReader::checking() const {
    if (!m_keyed || m_changed)
        return false;
    return m_keyed->checkAt < m_keyed->checkEnd || (m_keyed->endLook && !reading());
}

void ListReader::readNext() {
    Keyed& k = *m_keyed;
    if (!k.keysText.isEmpty())
        readLaterKeys();
    const qint64 before = m_rowsRead;
    readBatch();
    const size_t read = size_t(m_rowsRead - before);
    checkDue(read < size_t(kBatch) ? size_t(kBatch) - read : 0);
}

void ListReader::checkNext(int showing) {
    Q_UNUSED(showing); // rows shown from those held cost no read
    if (m_keyed)
        checkDue(kBatch);
}

void ListReader::checkDue(size_t room) {
    if (m_changed)
        return; // said once: nothing more to find
    Keyed& k = *m_keyed;
    if (k.checkAt < k.checkEnd) {
        if (room > 0)
            checkSome(room);
        return;
    }
    // Before the end the list looks only where it could read its rows again: a look costs a statement on a server.
    if (!reading()) {
        if (!k.endLook)
            return;
        k.endLook = false;
        touch(k); // the rows held may have been read long ago
    } else {
        const size_t held = size_t(m_cells.held());
        if (held < k.lookAt || held > k.spare)
            return;
        k.lookAt = 2 * held;
    }
    // Mostly nothing the list reads was committed meanwhile: the rows read since are of the rows held's moment.
    const QString now = markNow(k);
    k.owed = k.owed || now != k.mark;
    if (k.owed && beginCheck(now) && room > 0)
        checkSome(room);
}

bool ListReader::beginCheck(const QString& mark) {
    Keyed& k = *m_keyed;
    k.spare -= std::min(k.spare, size_t(m_cells.held()));
    // Until a batch finds a row gone the rows held are the keys read, one for one.
    if (size_t(m_cells.held()) != k.next) {
        sayChanged();
        return false;
    }
    k.checkMark = mark;
    k.checkAt = 0;
    k.checkEnd = k.next;
    return true;
}

void ListReader::checkSome(size_t room) {
    Keyed& k = *m_keyed;
    const size_t n = std::min({room, size_t(kBatch), k.checkEnd - k.checkAt});
    if (!heldAsNow(k.checkAt, n)) {
        k.checkAt = k.checkEnd;
        sayChanged();
        return;
    }
    k.checkAt += n;
    // Found as read: where nothing was committed since the check began, the rows held are of that moment.
    if (k.checkAt == k.checkEnd && markNow(k) == k.checkMark) {
        k.mark = k.checkMark;
        k.owed = false;
    }
}

void ListReader::readToEnd() {
    if (!m_keyed)
        return; // read whole without keys, or stopped: nothing to read or check
    Snapshot together(QSqlDatabase::database(m_keyed->connection, false));
    Keyed& k = *m_keyed;
    if (!k.keysText.isEmpty())
        readLaterKeys();
    if (reading())
        readBatch(); // first: a file's mark is of the last read
    else
        touch(k);
    // The rows held checked once, in this read: a printout's rows are of one moment.
    k.checkAt = k.checkEnd = 0;
    k.endLook = false;
    if (!m_changed && (k.owed || markNow(k) != k.mark))
        checkHeld();
    makeRoom(k.keys.size() - k.next);
    while (k.next < k.keys.size())
        readBatch();
    together.end();
}

void ListReader::touch(const Keyed& k) {
    const QSqlDatabase db = QSqlDatabase::database(k.connection, false);
    if (Driver::of(db).changeMarkFree())
        Statement(db, k.touch).each([](const Row&) {});
}

void ListReader::watch(const QSqlDatabase& db, const List& list, Keyed& k) {
    k.connection = db.connectionName();
    if (Driver::of(db).countsChanges(db))
        k.watched = tablesOf(list);
}

QString ListReader::markNow(Keyed& k) {
    const QSqlDatabase db = QSqlDatabase::database(k.connection, false);
    const Driver& driver = Driver::of(db);
    if (k.watched.isEmpty())
        return driver.changeMark(db);
    // The file's own mark costs no statement: the tables' counts are read only where it moved.
    const bool free = driver.changeMarkFree();
    if (free && !k.lastWhole.isEmpty() && driver.changeMark(db) == k.lastWhole)
        return k.lastMark;
    k.lastMark = driver.tablesMark(db, k.watched);
    if (k.lastMark.isEmpty()) { // a table the set does not count: the whole database's mark tells
        k.watched.clear();
        return driver.changeMark(db);
    }
    if (free)
        k.lastWhole = driver.changeMark(db); // read after the counts: it vouches for them
    return k.lastMark;
}

void ListReader::checkHeld() {
    Keyed& k = *m_keyed;
    if (!beginCheck(markNow(k)))
        return;
    while (!m_changed && k.checkAt < k.checkEnd)
        checkSome(size_t(kBatch));
}

bool ListReader::heldAsNow(size_t from, size_t n) {
    const Keyed& k = *m_keyed;
    const QSqlDatabase db = QSqlDatabase::database(k.connection, false);
    const int skipped = 1 + k.checked;
    std::vector<std::pair<qint64, int>> places;
    const BatchRead batch = batchRead(from, n, places);
    Cursor read(db, batch.text, batch.values);
    size_t came = 0;
    int columns = -1;
    while (read.next()) {
        ++m_rowsRead;
        if (columns < 0)
            columns = std::min(m_cells.columns(), int(read.columns().count()) - skipped);
        const int place = takePlace(places, read.row().integer(0));
        if (place < 0)
            continue;
        ++came;
        if (!m_cells.sameCells(from + size_t(place), read.row(), skipped, columns))
            return false;
    }
    return came == n;
}

void ListReader::makeRoom(size_t rows) {
    m_cells.makeRoom(rows, std::max(m_keyed->keys.size(), size_t(m_keyed->listed)));
}

void ListReader::sayChanged() {
    if (!std::exchange(m_changed, true))
        m_told();
}

} // namespace sql
