#include "listmodel.h"

#include "driver.h"
#include "schema.h"
#include "transactions.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlField>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <utility>

namespace sql {

// The sums of a list's summed columns as a status line shows them: exact sums of the stored amounts.
class ListModel::Sums {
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
// ordered as the engine orders (NULL before every number, equal values by key).
class FirstScreen {
public:
    FirstScreen(const OrderColumn& by, int rows) : m_descending(by.descending), m_rows(size_t(rows)) {}
    // False for a value the engine orders otherwise than a number.
    bool take(const Row::Raw& v, qint64 key) {
        Entry e{key, 0, v.type == Row::Type::Null};
        if (v.type == Row::Type::Integer && std::llabs(v.integer) <= (qint64(1) << 53))
            e.value = double(v.integer);
        else if (v.type == Row::Type::Real)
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
        if (a.null != b.null)
            return m_descending ? b.null : a.null;
        if (!a.null && a.value != b.value)
            return m_descending ? a.value > b.value : a.value < b.value;
        return a.key < b.key;
    }
    bool m_descending;
    size_t m_rows;
    std::vector<Entry> m_heap; // the worst kept first
};

} // namespace

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

ListModel::~ListModel() = default;

namespace {

// Room held for rows beyond what a list needs: a short list's is kept for the next run.
constexpr size_t kKeptRoom = 1 << 20;

} // namespace

void ListModel::dropRows(bool keepRoom) {
    if (m_keyed && keepRoom)
        m_spareKeys = std::move(m_keyed->keys); // a list listed again reads its keys into their room
    m_keyed.reset();
    if (!keepRoom)
        m_spareKeys = {};
    if (!keepRoom && (m_cells.capacity() * sizeof(Cell) > kKeptRoom || m_bytes.capacity() > kKeptRoom)) {
        m_cells = {};
        m_bytes = {};
    }
    m_cells.clear();
    m_bytes.clear();
    m_others.clear();
    m_fields.clear();
    m_columns = 0;
    m_rows = 0;
    m_held = 0;
    m_totals = {};
    m_changed = false;
    m_error.clear();
}

void ListModel::makeRoom(size_t rows) {
    if (!m_keyed || m_columns == 0)
        return;
    const size_t listed = std::max(m_keyed->keys.size(), size_t(m_keyed->listed));
    const size_t columns = size_t(m_columns);
    // Grown as usual, never past what the rows listed take: a list read to its end holds no room beyond its cells.
    const auto grow = [](auto& buffer, size_t need, size_t whole) {
        if (need > buffer.capacity())
            buffer.reserve(std::max(need, std::min(2 * buffer.capacity(), whole)));
    };
    grow(m_cells, m_cells.size() + rows * columns, listed * columns);
    if (m_held > 0) {
        const size_t perRow = m_bytes.size() / size_t(m_held) + 1;
        grow(m_bytes, m_bytes.size() + rows * perRow, listed * perRow + listed * perRow / 16);
    }
}

void ListModel::fitRoom(qint64 listed) {
    // Room of a longer list before is given back where it is far more than the rows listed take once read.
    const qint64 held = std::max(m_held, 1);
    const auto fit = [&](auto& buffer) {
        if (buffer.capacity() * sizeof(buffer[0]) > kKeptRoom &&
            qint64(buffer.capacity()) > 4 * std::max(qint64(buffer.size()), qint64(buffer.size()) * listed / held))
            buffer.shrink_to_fit();
    };
    fit(m_cells);
    fit(m_bytes);
}

void ListModel::clear() {
    beginResetModel();
    dropRows();
    m_titles.clear();
    endResetModel();
}

void ListModel::open(const QSqlDatabase& db, const QString& statement, const QVariantList& values, bool lazy) {
    Cursor read(db, statement, values); // a statement that fails leaves the rows held
    beginResetModel();
    dropRows(true); // the rows read again mostly need the room the last ones had
    try {
        readWhole(read);
    } catch (...) {
        dropRows();
        endResetModel();
        throw;
    }
    m_rows = lazy ? std::min(m_held, kBatch) : m_held;
    m_totals = {m_held, {}};
    fitRoom();
    endResetModel();
}

ListTotals ListModel::open(const QSqlDatabase& db, const List& list) {
    const QString rowKey = Driver::of(db).rowKey(list.table);
    const QString from = list.from.isEmpty() ? schema::quoteIdentifier(list.table) : list.from;
    const QString key = list.from.isEmpty() || rowKey.isEmpty()
                            ? rowKey
                            : schema::quoteIdentifier(list.table) + QLatin1Char('.') + rowKey;
    const QString columns = list.columns.isEmpty() ? QStringLiteral("*") : list.columns;
    const QString where = list.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + list.where;
    // The table's own order among equals, so that the keys and a whole read list the rows alike.
    const QString order = key.isEmpty()          ? list.order
                          : list.order.isEmpty() ? key
                                                 : list.order + QStringLiteral(", ") + key;
    const QString orderBy = order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order;
    const int summed = int(list.sums.size());
    const QString sums = list.sums.isEmpty() ? QString() : QStringLiteral(", ") + list.sums.join(QStringLiteral(", "));
    Snapshot together(db); // the keys, count, sums and the rows first shown, all of one moment

    // One read: the keys in the list's order, their count and sums, and the sums of each batch of keys.
    Keyed keyed;
    Sums totals(summed);
    qint64 count = 0;
    // Inside a transaction already open each read may be a moment of its own: the mark is then read before the keys.
    const bool markFirst = !key.isEmpty() && !together.began();
    if (markFirst) {
        watch(db, list, keyed);
        keyed.mark = markNow(keyed);
    }
    // A sorted list counts and sums its rows in one read of them as they lie, and lists its keys in its order only
    // when that is a short list's or once its first screen is shown: the engine sorts every key of a long one then.
    const bool sorted = !key.isEmpty() && !list.order.isEmpty();
    const QString keysText = QStringLiteral("SELECT %1%2 FROM %3%4%5").arg(key, sums, from, where, orderBy);
    keyed.keys = std::move(m_spareKeys);
    keyed.keys.clear();
    keyed.keys.reserve(size_t(m_totals.count)); // mostly the list listed again
    std::optional<FirstScreen> first;           // a long list's first keys, found by the pass that counts it
    if (sorted) {
        // Ordered by one column of the table's own, the pass that counts also keeps the first screen's keys.
        const std::optional<OrderColumn> by =
            list.from.isEmpty() && !isPostgres(db) ? orderColumn(list.order) : std::nullopt;
        if (by)
            first.emplace(*by, kBatch);
        Statement(db, QStringLiteral("SELECT %1%2%3 FROM %4%5")
                          .arg(key, sums, by ? QStringLiteral(", ") + by->column : QString(), from, where))
            .each(
                [&](const Row& r) {
                    ++count;
                    const qint64 rowKey = r.integer(0);
                    keyed.keyHash += keyHash(rowKey);
                    for (int c = 0; c < summed; ++c)
                        if (const std::optional<double> value = r.number(c + 1))
                            totals.add(c, *value);
                    if (first && !first->take(r.raw(summed + 1), rowKey))
                        first.reset(); // a value the engine orders otherwise than numbers: the engine sorts
                },
                list.values);
        if (first && first->size() == 0)
            first.reset();
        if (count <= list.wholeUpTo)
            readKeys(db, keysText, list.values, summed, keyed, nullptr);
    } else if (!key.isEmpty()) {
        readKeys(db, keysText, list.values, summed, keyed, &totals);
        count = qint64(keyed.keys.size());
        if (count > list.wholeUpTo && keyed.keys.capacity() > 2 * keyed.keys.size())
            keyed.keys.shrink_to_fit(); // a longer list's room is not held while this one is shown
    }
    if (key.isEmpty() || count <= list.wholeUpTo) {
        // Read whole: a short list in the same moment as its keys, a table without keys counted from its rows. The
        // keys came in the list's order, so the rows come as the engine finds them and each takes its key's place:
        // the engine sorts the keys alone, never every column of every row.
        const bool byKeys = !key.isEmpty();
        const QString text = byKeys
                                 ? QStringLiteral("SELECT %1, %2 FROM %3%4").arg(key, columns, from, where)
                                 : QStringLiteral("SELECT %1%2 FROM %3%4%5").arg(columns, sums, from, where, orderBy);
        const int skipped = byKeys ? 1 : 0;
        Cursor read(db, text, list.values);
        beginResetModel();
        dropRows(true);
        Sums whole(summed);
        std::vector<int> placeOf;                   // of each row read, by its key
        std::vector<std::pair<qint64, int>> places; // the keys by key, once a row comes out of the list's order
        bool inOrder = true;
        try {
            while (read.next()) {
                const Row& row = read.row();
                if (m_held == 0)
                    takeFields(read.columns(), skipped, byKeys ? 0 : summed); // as the first row has them
                if (byKeys) {
                    const qint64 rowKey = row.integer(0);
                    const size_t next = placeOf.size();
                    int place = int(next);
                    if (!inOrder || next >= keyed.keys.size() || keyed.keys[next] != rowKey) {
                        if (inOrder) {
                            inOrder = false;
                            places = placesOf(keyed.keys);
                            for (size_t i = 0; i < next; ++i)
                                takePlace(places, keyed.keys[i]);
                        }
                        place = takePlace(places, rowKey);
                        if (place < 0)
                            continue; // not among the keys (never within their moment)
                    }
                    placeOf.push_back(place);
                }
                append(m_cells, row, skipped, m_columns);
                for (int c = 0; !byKeys && c < summed; ++c)
                    whole.add(c, row, m_columns + c);
                ++m_held;
            }
            if (m_held == 0)
                takeFields(read.columns(), skipped, byKeys ? 0 : summed);
        } catch (...) {
            dropRows();
            endResetModel();
            throw;
        }
        if (!inOrder)
            putInOrder(0, placeOf);
        m_rows = m_held;
        m_totals = {m_held, (key.isEmpty() ? whole : totals).values()};
        fitRoom();
        endResetModel();
        together.end();
        return m_totals;
    }
    if (!markFirst)
        watch(db, list, keyed);
    keyed.checked = summed;
    keyed.values = list.values;
    const QString byKey = QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %1 IN (%5)")
                              .arg(key, sums, columns, from, valuesRows(kBatch, QStringLiteral("?")));
    keyed.batch = list.where.isEmpty() ? byKey : byKey + QStringLiteral(" AND (") + list.where + QLatin1Char(')');
    // Read in the moment its keys were, the first batch's rows are under the condition: a row of the table is read
    // by its key alone, without the condition's subqueries made again and steering the engine off the key. A
    // server's transaction opened before reads each statement in a moment of its own.
    if (list.from.isEmpty() && !list.where.isEmpty() && (together.began() || !isPostgres(db)))
        keyed.byKey = byKey;
    beginResetModel();
    dropRows(true); // a list listed again mostly needs the room its rows had
    if (sorted) {
        keyed.keysText = keysText;
        keyed.listed = count;
    }
    m_keyed = std::move(keyed);
    try {
        if (first)
            readFirstPage(
                QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %1 IN (%5)%6")
                    .arg(key, sums, columns, from, valuesRows(int(first->size()), QStringLiteral("?")),
                         list.where.isEmpty() ? QString() : QStringLiteral(" AND (") + list.where + QLatin1Char(')')),
                first->keys());
        else if (sorted)
            readFirstPage(QStringLiteral("SELECT %1%2, %3 FROM %4%5%6 LIMIT %7")
                              .arg(key, sums, columns, from, where, orderBy, QString::number(kBatch)));
        else
            readBatch(true);
        if (!markFirst)
            m_keyed->mark = markNow(*m_keyed); // of the moment the keys were read
        m_keyed->spare = size_t(count) / 8;
        m_keyed->lookAt = 2 * size_t(m_held);
        endWhenRead();
    } catch (...) {
        dropRows();
        endResetModel();
        throw;
    }
    m_rows = m_held;
    m_totals = {count, totals.values()};
    fitRoom(count);
    endResetModel();
    together.end();
    return m_totals;
}

void ListModel::readKeys(const QSqlDatabase& db, const QString& text, const QVariantList& values, int summed, Keyed& k,
                         Sums* totals) {
    Check batch(summed);
    k.keys.clear();
    k.sums.clear();
    k.keyHash = 0;
    Statement(db, text).each(
        [&](const Row& r) {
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
}

void ListModel::readFirstPage(const QString& text, const std::vector<qint64>& keys) {
    Keyed& k = *m_keyed;
    const int skipped = 1 + k.checked;
    QVariantList values;
    for (const qint64 key : keys)
        values << key;
    Cursor read(QSqlDatabase::database(k.connection, false), text, values + k.values);
    auto nothingHeld = qScopeGuard([&] { dropRows(); });
    std::vector<std::pair<qint64, int>> places = placesOf(keys);
    std::vector<int> placeOf; // of each row read by its key, its place among `keys`
    while (read.next()) {
        if (m_fields.isEmpty())
            takeFields(read.columns(), skipped, 0);
        if (!keys.empty()) {
            const int place = takePlace(places, read.row().integer(0));
            if (place < 0)
                continue;
            placeOf.push_back(place);
        }
        k.keys.push_back(read.row().integer(0));
        append(m_cells, read.row(), skipped, m_columns);
        ++m_held;
    }
    if (!keys.empty()) { // the rows came as the engine found them: each takes its key's place
        const std::vector<int> order = putInOrder(0, placeOf);
        for (size_t i = 0; i < order.size(); ++i)
            k.keys[i] = keys[size_t(placeOf[size_t(order[i])])];
    }
    nothingHeld.dismiss();
    k.next = k.keys.size();
    // A list whose first screen is all of it, its rows the keys listed, has no keys left to list.
    quint64 hash = 0;
    for (const qint64 key : k.keys)
        hash += keyHash(key);
    if (k.next < size_t(kBatch) && qint64(k.next) == k.listed && hash == k.keyHash)
        k.keysText.clear();
}

void ListModel::readLaterKeys() {
    Keyed& k = *m_keyed;
    const std::vector<qint64> shown = std::move(k.keys);
    const quint64 listedHash = k.keyHash;
    Sums totals(k.checked);
    readKeys(QSqlDatabase::database(k.connection, false), k.keysText, k.values, k.checked, k, &totals);
    k.keysText.clear();
    // The keys as listed, the first screen's first, their sums the sums listed: else the list changed since.
    const bool same = qint64(k.keys.size()) == k.listed && k.keyHash == listedHash &&
                      std::equal(shown.begin(), shown.end(), k.keys.begin()) && totals.are(m_totals.sums);
    if (!same && !std::exchange(m_changed, true))
        emit changedSinceListed();
    k.next = std::min(shown.size(), k.keys.size());
}

void ListModel::readWhole(Cursor& read) {
    while (read.next()) {
        if (m_held == 0)
            takeFields(read.columns(), 0, 0); // as the first row has them (the kinds of undeclared columns)
        append(m_cells, read.row(), 0, m_columns);
        ++m_held;
    }
    if (m_held == 0)
        takeFields(read.columns(), 0, 0);
}

QVariantList ListModel::batchValues(size_t from, size_t n, std::vector<std::pair<qint64, int>>& places,
                                    bool byKeyAlone) const {
    const Keyed& k = *m_keyed;
    QVariantList values;
    values.reserve(kBatch + k.values.size());
    // Each key's place in the batch, by key: the rows come in the engine's order.
    places.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const qint64 key = k.keys[from + i];
        values << QVariant(qlonglong(key));
        places[i] = {key, int(i)};
    }
    while (values.size() < kBatch)
        values << QVariant(QMetaType::fromType<qlonglong>()); // matches nothing
    if (!byKeyAlone)
        values += k.values;
    std::sort(places.begin(), places.end());
    return values;
}

void ListModel::readBatch(bool asListed) {
    Keyed& k = *m_keyed;
    const size_t n = std::min(k.keys.size() - k.next, size_t(kBatch));
    if (n == 0)
        return; // every key read
    std::vector<std::pair<qint64, int>> places;
    const bool byKeyAlone = asListed && !k.byKey.isEmpty();
    const QVariantList values = batchValues(k.next, n, places, byKeyAlone);
    // The rows are appended as they come, each with its place; put in the list's order afterwards where they came
    // in another (a row deleted or changed out of the list since it was listed does not come).
    const size_t first = m_cells.size();
    std::vector<int> placeOf; // of each row read
    placeOf.reserve(n);
    std::vector<double> checks; // each row's summed columns, as read
    bool inOrder = true;
    int columns = -1;
    const int skipped = 1 + k.checked;
    makeRoom(n);
    Cursor batch(QSqlDatabase::database(k.connection, false), byKeyAlone ? k.byKey : k.batch, values);
    const size_t firstByte = m_bytes.size();
    const qsizetype firstOther = m_others.size();
    auto nothingHeld = qScopeGuard([&] { // a batch that fails, or is not kept, adds no row
        m_cells.resize(first);
        m_bytes.resize(firstByte);
        m_others.resize(firstOther);
    });
    while (batch.next()) {
        if (columns < 0) {
            if (m_fields.isEmpty())
                takeFields(batch.columns(), skipped, 0);
            // Columns another program added since the list began are not shown.
            columns = std::min(m_columns, int(batch.columns().count()) - skipped);
        }
        const Row& row = batch.row();
        const int place = takePlace(places, row.integer(0));
        if (place < 0)
            continue;
        inOrder = inOrder && (placeOf.empty() || place > placeOf.back());
        placeOf.push_back(place);
        for (int c = 0; c < k.checked; ++c)
            checks.push_back(row.real(1 + c));
        append(m_cells, row, skipped, columns);
    }
    if (m_fields.isEmpty())
        takeFields(batch.columns(), skipped, 0);
    std::vector<int> order(placeOf.size());
    if (inOrder)
        std::iota(order.begin(), order.end(), 0);
    else
        order = putInOrder(first, placeOf);
    // The batch as listed: every row still in the list, its summed columns adding up, in the list's order, to the
    // sums listed.
    bool same = placeOf.size() == n;
    Check check(k.checked);
    for (const int r : order)
        for (int c = 0; c < k.checked; ++c)
            check.add(c, checks[size_t(r) * size_t(k.checked) + size_t(c)]);
    for (int c = 0; same && c < k.checked; ++c)
        same = check.value(c) == k.sums[(k.next / kBatch) * size_t(k.checked) + size_t(c)];
    nothingHeld.dismiss();
    m_held += int(placeOf.size());
    k.next += n;
    if (!same && !std::exchange(m_changed, true))
        emit changedSinceListed();
}

void ListModel::endWhenRead() {
    if (m_keyed && m_keyed->keysText.isEmpty() && m_keyed->next >= m_keyed->keys.size())
        m_keyed.reset();
}

void ListModel::readChecked() {
    Keyed& k = *m_keyed;
    if (!k.keysText.isEmpty())
        readLaterKeys();
    readBatch();
    if (m_changed)
        return; // said once: nothing more to find
    // Before the end the list looks only where it could read its rows again: a look costs a statement on a server.
    const size_t held = size_t(m_held);
    if (k.next < k.keys.size() && (held < k.lookAt || held > k.spare))
        return;
    k.lookAt = 2 * held;
    // Mostly nothing the list reads was committed meanwhile: the rows read since are of the rows held's moment.
    k.owed = k.owed || markNow(k) != k.mark;
    if (k.owed)
        checkHeld();
}

void ListModel::watch(const QSqlDatabase& db, const List& list, Keyed& k) {
    k.connection = db.connectionName();
    if (Driver::of(db).countsChanges(db))
        k.watched = tablesOf(list);
}

QString ListModel::markNow(Keyed& k) {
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

void ListModel::checkHeld() {
    Keyed& k = *m_keyed;
    k.spare -= std::min(k.spare, size_t(m_held));
    // Until a batch finds a row gone the rows held are the keys read, one for one.
    if (m_changed || size_t(m_held) != k.next) {
        if (!std::exchange(m_changed, true))
            emit changedSinceListed();
        return;
    }
    const QString before = markNow(k);
    for (size_t from = 0; from < k.next; from += kBatch) {
        if (!heldAsNow(from, std::min(k.next - from, size_t(kBatch)))) {
            if (!std::exchange(m_changed, true))
                emit changedSinceListed();
            return;
        }
    }
    // Found as read: where nothing was committed during the reads, the rows held are of that moment.
    if (markNow(k) == before) {
        k.mark = before;
        k.owed = false;
    }
}

bool ListModel::heldAsNow(size_t from, size_t n) {
    const Keyed& k = *m_keyed;
    const QSqlDatabase db = QSqlDatabase::database(k.connection, false);
    const int skipped = 1 + k.checked;
    std::vector<std::pair<qint64, int>> places;
    Cursor read(db, k.batch, batchValues(from, n, places));
    size_t came = 0;
    int columns = -1;
    while (read.next()) {
        if (columns < 0)
            columns = std::min(m_columns, int(read.columns().count()) - skipped);
        const int place = takePlace(places, read.row().integer(0));
        if (place < 0)
            continue;
        ++came;
        if (!sameCells(from + size_t(place), read.row(), skipped, columns))
            return false;
    }
    return came == n;
}

bool ListModel::sameCells(size_t at, const Row& row, int first, int columns) const {
    const Cell* held = m_cells.data() + at * size_t(m_columns);
    for (int c = 0; c < m_columns; ++c) {
        const Cell& cell = held[c];
        const Row::Raw v = c < columns ? row.raw(first + c) : Row::Raw{};
        bool same = false;
        switch (v.type) {
        case Row::Type::Null:
            same = cell.kind == Cell::Null;
            break;
        case Row::Type::Integer:
            same = cell.kind == Cell::Integer && cell.integer == v.integer;
            break;
        case Row::Type::Real:
            same = cell.kind == Cell::Real && cell.real == v.real;
            break;
        case Row::Type::Text:
        case Row::Type::Blob:
            same = cell.kind == (v.type == Row::Type::Text ? Cell::Text : Cell::Blob) &&
                   cell.size == quint32(v.bytes.size()) &&
                   (cell.size == 0 || std::memcmp(m_bytes.data() + cell.offset, v.bytes.data(), cell.size) == 0);
            break;
        case Row::Type::Other:
            same = cell.kind == Cell::Other && m_others.at(qsizetype(cell.offset)) == row.value(first + c);
            break;
        }
        if (!same)
            return false;
    }
    return true;
}

std::vector<int> ListModel::putInOrder(size_t first, const std::vector<int>& placeOf) {
    std::vector<int> order(placeOf.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return placeOf[size_t(a)] < placeOf[size_t(b)]; });
    const std::vector<Cell> read(m_cells.begin() + std::ptrdiff_t(first), m_cells.end());
    auto to = m_cells.begin() + std::ptrdiff_t(first);
    for (const int r : order)
        to = std::copy_n(read.begin() + std::ptrdiff_t(r) * m_columns, m_columns, to);
    return order;
}

void ListModel::takeFields(const QSqlRecord& columns, int skipped, int trailing) {
    if (skipped == 0 && trailing == 0) {
        m_fields = columns; // shared with the statement's description
    } else {
        m_fields.clear();
        for (int i = skipped; i < columns.count() - trailing; ++i)
            m_fields.append(columns.field(i));
    }
    m_columns = m_fields.count();
}

void ListModel::append(std::vector<Cell>& to, const Row& row, int first, int columns) {
    for (int c = 0; c < m_columns; ++c) {
        Cell cell;
        const Row::Raw v = c < columns ? row.raw(first + c) : Row::Raw{};
        switch (v.type) {
        case Row::Type::Null:
            break;
        case Row::Type::Integer:
            cell.kind = Cell::Integer;
            cell.integer = v.integer;
            break;
        case Row::Type::Real:
            cell.kind = Cell::Real;
            cell.real = v.real;
            break;
        case Row::Type::Text:
        case Row::Type::Blob:
            cell.kind = v.type == Row::Type::Text ? Cell::Text : Cell::Blob;
            cell.offset = quint64(m_bytes.size());
            cell.size = quint32(v.bytes.size());
            m_bytes.append(v.bytes.data(), size_t(v.bytes.size()));
            break;
        case Row::Type::Other:
            cell.kind = Cell::Other;
            cell.offset = quint64(m_others.size());
            m_others.append(row.value(first + c));
            break;
        }
        to.push_back(cell);
    }
}

QVariant ListModel::value(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    const Cell& cell = m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    switch (cell.kind) {
    case Cell::Integer:
        return QVariant(qlonglong(cell.integer));
    case Cell::Real:
        return QVariant(cell.real);
    case Cell::Text:
        return QString::fromUtf8(m_bytes.data() + cell.offset, qsizetype(cell.size));
    case Cell::Blob:
        return QByteArray(m_bytes.data() + cell.offset, qsizetype(cell.size));
    case Cell::Other:
        return m_others.at(qsizetype(cell.offset));
    default:
        // As the SQLite driver gives a NULL: a null value of a text.
        return QVariant(QMetaType::fromType<QString>());
    }
}

QSqlRecord ListModel::record(int row) const {
    if (row < 0 || row >= m_rows)
        return m_fields;
    QSqlRecord out = m_fields;
    for (int c = 0; c < m_columns; ++c)
        out.setValue(c, value(row, c));
    return out;
}

int ListModel::fieldIndex(const QString& name) const {
    return m_fields.indexOf(name);
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const auto titles = m_titles.constFind(section);
        if (titles != m_titles.constEnd()) {
            QVariant title = titles->value(role);
            if (!title.isValid() && role == Qt::DisplayRole)
                title = titles->value(Qt::EditRole);
            if (title.isValid())
                return title;
        }
        if (role == Qt::DisplayRole && section >= 0 && section < m_columns)
            return m_fields.fieldName(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return false;
    m_titles[section][role] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool ListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && (m_rows < m_held || m_keyed);
}

void ListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !canFetchMore())
        return;
    // Read first, then announce what came: the view learns of the rows only once they are held.
    const int before = m_rows;
    if (m_rows < m_held) {
        m_rows = std::min(m_held, m_rows + kBatch);
    } else {
        fetchBatch();
        m_rows = m_held;
    }
    if (m_rows > before) {
        const int added = m_rows - before;
        m_rows = before;
        beginInsertRows(QModelIndex(), before, before + added - 1);
        m_rows = before + added;
        endInsertRows();
    }
}

void ListModel::fetchBatch() {
    try {
        readChecked();
        endWhenRead();
    } catch (const Error& e) {
        // Called by a view as it scrolls: the list ends where the read failed, and says why.
        m_keyed.reset();
        m_error = e.text();
        emit readFailed(m_error);
    }
}

void ListModel::readToEnd() {
    std::optional<Error> failed;
    if (m_keyed) {
        try {
            Snapshot together(QSqlDatabase::database(m_keyed->connection, false));
            if (!m_keyed->keysText.isEmpty())
                readLaterKeys();
            readBatch(); // first: a file's mark is of the last read
            // The rows held checked once, in this read: a printout's rows are of one moment.
            if (!m_changed && (m_keyed->owed || markNow(*m_keyed) != m_keyed->mark))
                checkHeld();
            makeRoom(m_keyed->keys.size() - m_keyed->next);
            while (m_keyed->next < m_keyed->keys.size())
                readBatch();
            m_keyed.reset();
            together.end();
        } catch (const Error& e) {
            m_keyed.reset();
            m_error = e.text();
            failed.emplace(e);
        }
    }
    if (m_held > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, m_held - 1);
        m_rows = m_held;
        endInsertRows();
    }
    if (failed)
        throw *failed;
}

QString listChangedText() {
    return QStringLiteral("列出后记录已有改动,以上统计已不准确,请刷新重新列出");
}

QString listCutText() {
    return QStringLiteral("列表未能读完,请刷新重新列出");
}

QSqlRecord recordOf(const QAbstractItemModel& model, int row) {
    if (const auto* list = qobject_cast<const ListModel*>(&model))
        return list->record(row);
    QSqlRecord out;
    for (int c = 0; c < model.columnCount(); ++c) {
        QSqlField f(model.headerData(c, Qt::Horizontal).toString());
        if (row >= 0 && row < model.rowCount())
            f.setValue(model.data(model.index(row, c), Qt::EditRole));
        out.append(f);
    }
    return out;
}

void fetchAll(QAbstractItemModel& model) {
    if (auto* list = qobject_cast<ListModel*>(&model)) {
        list->readToEnd();
        return;
    }
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
}

} // namespace sql
