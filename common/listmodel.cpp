#include "listmodel.h"

#include "schema.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlField>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace sql {

namespace {

// A list statement of the shape that can be read by the keys of its rows.
struct ListShape {
    QString columns, table, where, order; // where and order as written, without their keywords
};

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// An identifier as the statement writes it: a plain name or a double-quoted one.
bool isName(QStringView t) {
    if (t.size() >= 2 && t.front() == QLatin1Char('"') && t.back() == QLatin1Char('"'))
        return !t.mid(1, t.size() - 2).contains(QLatin1Char('"'));
    return !t.isEmpty() && !t.front().isDigit() && std::all_of(t.begin(), t.end(), isNameChar);
}

// Plain columns, each perhaps with an alias ("bm", "bm AS code", "bm code"), or "*"; the aliases.
std::optional<QStringList> plainColumns(const QString& columns) {
    QStringList aliases;
    if (columns == QLatin1String("*"))
        return aliases;
    for (const QString& c : columns.split(QLatin1Char(','))) {
        QStringList parts = c.simplified().split(QLatin1Char(' '));
        if (parts.size() == 3 && parts.at(1).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0)
            parts.removeAt(1);
        if (parts.isEmpty() || parts.size() > 2 ||
            !std::all_of(parts.begin(), parts.end(), [](const QString& p) { return isName(p); }))
            return std::nullopt;
        if (parts.size() == 2)
            aliases << parts.at(1);
    }
    return aliases;
}

// Splits "SELECT <columns> FROM <table> [WHERE ...] [ORDER BY ...]" at its own keywords (outside quotes and
// parentheses). Anything else (joins, grouping, limits, window functions, expressions among the columns): nothing.
std::optional<ListShape> listShape(const QString& s) {
    struct Word {
        QString upper;
        qsizetype start, end;
    };
    QList<Word> words;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            ++i;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                return std::nullopt;
            ++i;
        } else if (c == QLatin1Char(';') || s.mid(i, 2) == QLatin1String("--") || s.mid(i, 2) == QLatin1String("/*")) {
            return std::nullopt;
        } else if (isNameChar(c)) {
            const qsizetype start = i;
            while (i < s.size() && isNameChar(s.at(i)))
                ++i;
            if (depth == 0)
                words.append({s.mid(start, i - start).toUpper(), start, i});
        } else {
            ++i;
        }
    }
    if (depth != 0 || !quote.isNull() || words.size() < 3 || words.first().upper != QLatin1String("SELECT") ||
        !s.left(words.first().start).trimmed().isEmpty())
        return std::nullopt;
    static const QStringList refused{"DISTINCT", "ALL",       "GROUP",  "HAVING",    "LIMIT", "OFFSET", "UNION",
                                     "EXCEPT",   "INTERSECT", "JOIN",   "WINDOW",    "OVER",  "FETCH",  "FOR",
                                     "INTO",     "WITH",      "VALUES", "RETURNING", "FILTER"};
    qsizetype from = -1, where = -1, order = -1;
    for (qsizetype w = 1; w < words.size(); ++w) {
        const QString& u = words.at(w).upper;
        if (refused.contains(u))
            return std::nullopt;
        if (u == QLatin1String("SELECT"))
            return std::nullopt;
        if (u == QLatin1String("FROM") && from < 0)
            from = w;
        else if (u == QLatin1String("FROM"))
            return std::nullopt;
        else if (u == QLatin1String("WHERE") && from >= 0 && where < 0 && order < 0)
            where = w;
        else if (u == QLatin1String("WHERE"))
            return std::nullopt;
        else if (u == QLatin1String("ORDER") && from >= 0 && order < 0 && w + 1 < words.size() &&
                 words.at(w + 1).upper == QLatin1String("BY"))
            order = w;
        else if (u == QLatin1String("ORDER"))
            return std::nullopt;
    }
    if (from < 0)
        return std::nullopt;
    const auto between = [&](qsizetype a, qsizetype b) { return s.mid(a, b - a).trimmed(); };
    ListShape shape;
    shape.columns = between(words.first().end, words.at(from).start);
    const qsizetype tableEnd = where >= 0 ? words.at(where).start : order >= 0 ? words.at(order).start : s.size();
    shape.table = between(words.at(from).end, tableEnd);
    if (where >= 0)
        shape.where = between(words.at(where).end, order >= 0 ? words.at(order).start : s.size());
    if (order >= 0)
        shape.order = between(words.at(order + 1).end, s.size());
    if (!isName(shape.table) || (where >= 0 && shape.where.isEmpty()) || (order >= 0 && shape.order.isEmpty()))
        return std::nullopt;
    const std::optional<QStringList> aliases = plainColumns(shape.columns);
    if (!aliases)
        return std::nullopt;
    // The keys are read without the columns: an order by a column's alias or place needs them.
    for (const QString& alias : *aliases)
        if (shape.order.contains(alias, Qt::CaseInsensitive))
            return std::nullopt;
    for (const QString& term : shape.order.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const QString t = term.trimmed(); !t.isEmpty() && t.front().isDigit())
            return std::nullopt;
    return shape;
}

// The column that tells a table's rows apart: on a SQLite file its rowid (the numbering column of every table the
// suite makes), on a server the numbering column of a table the schema knows; empty where there is none.
QString keyOf(const QSqlDatabase& db, const QString& table) {
    if (db.driver() && db.driver()->dbmsType() == QSqlDriver::SQLite)
        return QStringLiteral("rowid");
    QString name = table;
    if (name.startsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    const QList<const schema::Table*> known = schema::findTables(name);
    return known.isEmpty() ? QString() : known.first()->orderColumn();
}

} // namespace

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

ListModel::~ListModel() = default;

namespace {

// Room held for rows beyond what a list needs: a short list's is kept for the next run.
constexpr size_t kKeptRoom = 1 << 20;

} // namespace

void ListModel::dropRows(bool keepRoom) {
    m_keyed.reset();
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
    m_error.clear();
}

void ListModel::fitRoom() {
    // Room of a longer list before is given back where it is far more than these rows take.
    const auto fit = [](auto& buffer) {
        if (buffer.capacity() * sizeof(buffer[0]) > kKeptRoom && buffer.capacity() > 4 * buffer.size())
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
    const std::optional<ListShape> shape = lazy ? listShape(statement) : std::nullopt;
    const QString key = shape ? keyOf(db, shape->table) : QString();
    if (key.isEmpty()) {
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
        fitRoom();
        endResetModel();
        return;
    }
    // The keys in the list's order, the table's own order among equals.
    Keyed keyed;
    keyed.connection = db.connectionName();
    const QString where = shape->where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + shape->where;
    const QString order = shape->order.isEmpty() ? key : shape->order + QStringLiteral(", ") + key;
    Statement(db, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4").arg(key, shape->table, where, order))
        .each([&keyed](const Row& r) { keyed.keys.push_back(r.integer(0)); }, values);
    keyed.batch = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                      .arg(key, shape->columns, shape->table, valuesRows(kBatch, QStringLiteral("?")));
    beginResetModel();
    dropRows();
    m_keyed = std::move(keyed);
    try {
        readBatch();
    } catch (...) {
        dropRows();
        endResetModel();
        throw;
    }
    m_rows = m_held;
    endResetModel();
}

void ListModel::readWhole(Cursor& read) {
    while (read.next()) {
        if (m_held == 0)
            takeFields(read.columns(), 0); // as the first row has them (the kinds of undeclared columns)
        append(m_cells, read.row(), 0, m_columns);
        ++m_held;
    }
    if (m_held == 0)
        takeFields(read.columns(), 0);
}

void ListModel::readBatch() {
    Keyed& k = *m_keyed;
    const size_t n = std::min(k.keys.size() - k.next, size_t(kBatch));
    QVariantList values;
    values.reserve(kBatch);
    // Each key's place in the batch, by key: the rows come in the engine's order.
    std::vector<std::pair<qint64, int>> places(n);
    for (size_t i = 0; i < n; ++i) {
        const qint64 key = k.keys[k.next + i];
        values << QVariant(qlonglong(key));
        places[i] = {key, int(i)};
    }
    while (values.size() < kBatch)
        values << QVariant(QMetaType::fromType<qlonglong>()); // matches nothing
    std::sort(places.begin(), places.end());
    // The rows are appended as they come, each with its place; put in the list's order afterwards where they came
    // in another (a row deleted since it was listed does not come).
    const size_t first = m_cells.size();
    std::vector<int> placeOf; // of each row read
    placeOf.reserve(n);
    bool inOrder = true;
    int columns = -1;
    Cursor batch(QSqlDatabase::database(k.connection, false), k.batch, values);
    auto nothingHeld = qScopeGuard([&] { m_cells.resize(first); }); // a batch that fails adds no row
    while (batch.next()) {
        if (columns < 0) {
            if (m_fields.isEmpty())
                takeFields(batch.columns(), 1);
            // Columns another program added since the list began are not shown.
            columns = std::min(m_columns, int(batch.columns().count()) - 1);
        }
        const qint64 key = batch.row().integer(0);
        const auto at = std::lower_bound(places.begin(), places.end(), std::pair<qint64, int>(key, -1));
        if (at == places.end() || at->first != key || at->second < 0)
            continue;
        inOrder = inOrder && (placeOf.empty() || at->second > placeOf.back());
        placeOf.push_back(std::exchange(at->second, -1));
        append(m_cells, batch.row(), 1, columns);
    }
    if (m_fields.isEmpty())
        takeFields(batch.columns(), 1);
    if (!inOrder) {
        std::vector<int> order(placeOf.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return placeOf[size_t(a)] < placeOf[size_t(b)]; });
        const std::vector<Cell> read(m_cells.begin() + std::ptrdiff_t(first), m_cells.end());
        auto to = m_cells.begin() + std::ptrdiff_t(first);
        for (const int r : order)
            to = std::copy_n(read.begin() + std::ptrdiff_t(r) * m_columns, m_columns, to);
    }
    nothingHeld.dismiss();
    m_held += int(placeOf.size());
    k.next += n;
    if (k.next >= k.keys.size())
        m_keyed.reset();
}

void ListModel::takeFields(const QSqlRecord& columns, int skipped) {
    if (skipped == 0) {
        m_fields = columns; // shared with the statement's description
    } else {
        m_fields.clear();
        for (int i = skipped; i < columns.count(); ++i)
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
        try {
            readBatch();
        } catch (const Error& e) {
            // Called by a view as it scrolls: the list ends where the read failed, and says why.
            m_keyed.reset();
            m_error = e.text();
        }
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
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
}

} // namespace sql
