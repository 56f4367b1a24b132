#include "listcells.h"

#include <QByteArray>
#include <QSqlField>
#include <QString>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace sql {

namespace {

// Room held for rows beyond what a list needs: a short list's is kept for the next run.
constexpr size_t kKeptRoom = 1 << 20;

} // namespace

QVariant ListCells::value(int row, int column) const {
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

void ListCells::cutTo(const End& end) {
    m_cells.resize(end.cells);
    m_bytes.resize(end.bytes);
    m_others.resize(end.others);
    m_held = end.held;
}

void ListCells::takeFields(const QSqlRecord& columns, int skipped, int trailing) {
    if (skipped == 0 && trailing == 0) {
        m_fields = columns; // shared with the statement's description
    } else {
        m_fields.clear();
        for (int i = skipped; i < columns.count() - trailing; ++i)
            m_fields.append(columns.field(i));
    }
    m_columns = m_fields.count();
}

void ListCells::append(const Row& row, int first, int columns) {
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
        m_cells.push_back(cell);
    }
    ++m_held;
}

bool ListCells::sameCells(size_t at, const Row& row, int first, int columns) const {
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

std::vector<int> ListCells::putInOrder(size_t first, const std::vector<int>& placeOf) {
    std::vector<int> order(placeOf.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return placeOf[size_t(a)] < placeOf[size_t(b)]; });
    const std::vector<Cell> read(m_cells.begin() + std::ptrdiff_t(first), m_cells.end());
    auto to = m_cells.begin() + std::ptrdiff_t(first);
    for (const int r : order)
        to = std::copy_n(read.begin() + std::ptrdiff_t(r) * m_columns, m_columns, to);
    return order;
}

void ListCells::drop(bool keepRoom) {
    if (!keepRoom && (m_cells.capacity() * sizeof(Cell) > kKeptRoom || m_bytes.capacity() > kKeptRoom)) {
        m_cells = {};
        m_bytes = {};
    }
    m_cells.clear();
    m_bytes.clear();
    m_others.clear();
    m_fields.clear();
    m_columns = 0;
    m_held = 0;
}

void ListCells::makeRoom(size_t rows, size_t listed) {
    if (m_columns == 0)
        return;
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

void ListCells::fitRoom(qint64 listed) {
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

} // namespace sql
