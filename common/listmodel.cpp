#include "listmodel.h"

#include <QSqlField>
#include <cstring>

namespace sql {

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

ListModel::~ListModel() = default;

void ListModel::dropRead() {
    m_read.reset();
    // A short list keeps its room for the next run; a long one gives it back.
    constexpr size_t kept = 1 << 20;
    if (m_cells.capacity() * sizeof(Cell) > kept || m_bytes.capacity() > kept) {
        m_cells = {};
        m_bytes = {};
    }
    m_cells.clear();
    m_bytes.clear();
    m_others.clear();
    m_fields.clear();
    m_columns = 0;
    m_rows = 0;
    m_error.clear();
}

void ListModel::clear() {
    beginResetModel();
    dropRead();
    m_titles.clear();
    endResetModel();
}

void ListModel::open(const QSqlDatabase& db, const QString& statement, const QVariantList& values, bool lazy) {
    m_read.reset(); // a read left open gives its statement back for this run
    auto started = std::make_unique<Cursor>(db, statement, values); // a statement that fails leaves the rows held
    beginResetModel();
    dropRead();
    m_read = std::move(started);
    try {
        read(lazy ? kBatch : -1);
    } catch (...) {
        dropRead();
        endResetModel();
        throw;
    }
    endResetModel();
}

int ListModel::read(int rows) {
    int n = 0;
    for (; (rows < 0 || n < rows) && m_read->next(); ++n) {
        if (m_rows == 0)
            takeFields(); // as the first row has them (the kinds of undeclared columns)
        append(m_read->row());
    }
    if (m_rows == 0)
        takeFields();
    if (!m_read->isOpen())
        m_read.reset();
    return n;
}

void ListModel::takeFields() {
    m_fields = m_read->columns();
    m_columns = m_fields.count();
}

void ListModel::append(const Row& row) {
    for (int c = 0; c < m_columns; ++c) {
        const Row::Raw v = row.raw(c);
        Cell cell;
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
            m_others.append(row.value(c));
            break;
        }
        m_cells.push_back(cell);
    }
    ++m_rows;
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
    return !parent.isValid() && m_read;
}

void ListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !m_read)
        return;
    // Read first, then announce what came: the view learns of the rows only once they are held.
    const int before = m_rows;
    try {
        read(kBatch);
    } catch (const Error& e) {
        // Called by a view as it scrolls: the list ends where the read failed, and says why.
        m_read.reset();
        m_error = e.text();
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
