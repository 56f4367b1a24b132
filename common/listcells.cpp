/*
 * Holds a list's rows row after row in two parallel vectors: one kind byte and one 8-byte value
 * per cell. Texts and blobs go length-first into a shared byte buffer, and whatever else the
 * driver gives goes into a QVariant list; each is found through the offset or index in its cell's
 * value. append encodes a row from the driver's raw cells, sameCells compares a reread row with a
 * held one by that same encoding, and value rebuilds a QVariant only when asked. end and cutTo
 * roll a batch back, and the other methods manage the buffers' room.
 */
#include "listcells.h"

#include <QByteArray>
#include <QDate>
#include <QSqlField>
#include <QString>
#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace sql {

namespace {

// Room held for rows beyond what a list needs: a short list's is kept for the next run.
constexpr size_t kKeptRoom = 1 << 20;

// How an integer is held: as the kind of value the driver gives for it.
ListCells::Kind integerKind(QMetaType::Type given) {
    // The driver's own type picks the kind, so value() hands back an int or a qulonglong where the
    // driver gave one, and a qlonglong otherwise.
    switch (given) {
    case QMetaType::Int:
        return ListCells::Kind::Int;
    case QMetaType::ULongLong:
        return ListCells::Kind::Unsigned;
    default:
        return ListCells::Kind::Integer;
    }
}

} // namespace

QVariant ListCells::value(int row, int column) const {
    // Cells are row-major: with 3 columns, row 2 column 1 is cell 7.
    const size_t at = size_t(row) * size_t(m_columns) + size_t(column);
    const quint64 value = m_values[at];
    switch (m_kinds[at]) {
    case Kind::Integer:
        return QVariant(qlonglong(value));
    case Kind::Int:
        return QVariant(int(qint64(value)));
    case Kind::Unsigned:
        return QVariant(qulonglong(value));
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(qint64(value)));
    case Kind::NullOf:
        // The value is the type id that append kept. No data is given, so a NULL of that kind
        // comes back.
        return QVariant(QMetaType(int(value)), nullptr);
    case Kind::Real:
        // The bits come back unchanged, so NaN and -0 read as they were stored.
        return QVariant(std::bit_cast<double>(value));
    case Kind::Text: {
        const std::string_view text = bytesAt(value);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case Kind::Blob: {
        const std::string_view bytes = bytesAt(value);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    case Kind::Other:
        return m_others.at(qsizetype(value));
    default:
        // As the SQLite driver gives a NULL: a null value of a text.
        return QVariant(QMetaType::fromType<QString>());
    }
}

// Resizing down discards what was appended after end() was taken, and the buffers keep their room.
void ListCells::cutTo(const End& end) {
    m_kinds.resize(end.cells);
    m_values.resize(end.cells);
    m_bytes.resize(end.bytes);
    m_others.resize(end.others);
    m_held = end.held;
}

void ListCells::takeFields(const QSqlRecord& columns, int skipped, int trailing) {
    if (skipped == 0 && trailing == 0) {
        m_fields = columns; // shared with the statement's description
    } else {
        m_fields.clear();
        // With 6 columns, skipped 2 and trailing 1, columns 2 to 4 are taken and m_columns becomes
        // 3.
        for (int i = skipped; i < columns.count() - trailing; ++i)
            m_fields.append(columns.field(i));
    }
    m_columns = m_fields.count();
}

void ListCells::append(const Row& row, int first, int columns) {
    for (int c = 0; c < m_columns; ++c) {
        Kind kind = Kind::Null;
        quint64 value = 0;
        // Cells beyond `columns` take a default Raw, so every row still has m_columns cells.
        const Row::Raw v = c < columns ? row.raw(first + c) : Row::Raw{};
        switch (v.type) {
        case Row::Type::Null:
            // A null whose type the driver named keeps that type id; otherwise the cell stays
            // plain Null.
            if (v.given != QMetaType::UnknownType)
                kind = Kind::NullOf, value = quint64(v.given);
            break;
        case Row::Type::Integer:
            kind = integerKind(v.given);
            value = quint64(v.integer);
            break;
        case Row::Type::Date:
            kind = Kind::Date;
            value = quint64(v.integer);
            break;
        case Row::Type::Real:
            kind = Kind::Real;
            value = std::bit_cast<quint64>(v.real);
            break;
        case Row::Type::Text:
        case Row::Type::Blob: {
            kind = v.type == Row::Type::Text ? Kind::Text : Kind::Blob;
            value = quint64(m_bytes.size());
            const size_t size = size_t(v.bytes.size());
            // The length prefix takes at most 10 bytes for a 64-bit size. Room is made here by
            // growBytes, not by the vector's own growth.
            if (m_bytes.size() + size + 10 > m_bytes.capacity())
                growBytes(m_bytes.size() + size + 10);
            // The length is written 7 bits a byte, low bits first, with the top bit set while more
            // bytes follow: 300 is written 0xAC 0x02.
            for (size_t left = size;; left >>= 7) {
                if (left < 0x80) {
                    m_bytes.push_back(char(left));
                    break;
                }
                m_bytes.push_back(char((left & 0x7f) | 0x80));
            }
            m_bytes.insert(m_bytes.end(), v.bytes.data(), v.bytes.data() + size);
            break;
        }
        case Row::Type::Other:
            kind = Kind::Other;
            value = quint64(m_others.size());
            m_others.append(row.value(first + c));
            break;
        }
        m_kinds.push_back(kind);
        m_values.push_back(value);
    }
    ++m_held;
}

// Each raw cell is read as append would store it, and the kind must match as well as the value. An
// Int 5 and an Integer 5 differ, texts compare byte by byte, and reals go through sameReal.
bool ListCells::sameCells(size_t at, const Row& row, int first, int columns) const {
    const Kind* kinds = m_kinds.data() + at * size_t(m_columns);
    const quint64* values = m_values.data() + at * size_t(m_columns);
    for (int c = 0; c < m_columns; ++c) {
        const Kind kind = kinds[c];
        const Row::Raw v = c < columns ? row.raw(first + c) : Row::Raw{};
        bool same = false;
        switch (v.type) {
        case Row::Type::Null:
            same = v.given == QMetaType::UnknownType ? kind == Kind::Null
                                                     : kind == Kind::NullOf && values[c] == quint64(v.given);
            break;
        case Row::Type::Integer:
            same = kind == integerKind(v.given) && values[c] == quint64(v.integer);
            break;
        case Row::Type::Date:
            same = kind == Kind::Date && values[c] == quint64(v.integer);
            break;
        case Row::Type::Real:
            same = kind == Kind::Real && sameReal(std::bit_cast<double>(values[c]), v.real);
            break;
        case Row::Type::Text:
        case Row::Type::Blob:
            same = kind == (v.type == Row::Type::Text ? Kind::Text : Kind::Blob) &&
                   bytesAt(values[c]) == std::string_view(v.bytes.data(), size_t(v.bytes.size()));
            break;
        case Row::Type::Other:
            same = kind == Kind::Other && m_others.at(qsizetype(values[c])) == row.value(first + c);
            break;
        }
        if (!same)
            return false;
    }
    return true;
}

// Reads the length back as append wrote it. The view points into m_bytes, so it holds only until
// m_bytes reallocates or is cut.
std::string_view ListCells::bytesAt(quint64 at) const {
    const char* p = m_bytes.data() + at;
    size_t size = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = quint8(*p++);
        size |= size_t(b & 0x7f) << shift;
        if (b < 0x80)
            break;
    }
    return {p, size};
}

// order lists the rows read, sorted by place: placeOf {2, 0, 1} gives order {1, 2, 0}, so row 1 is
// written first. Only kinds and values move; bytes and others stay put, found through the offsets
// the moved values carry.
std::vector<int> ListCells::putInOrder(size_t first, const std::vector<int>& placeOf) {
    std::vector<int> order(placeOf.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return placeOf[size_t(a)] < placeOf[size_t(b)]; });
    const auto reorder = [&](auto& held) {
        const std::decay_t<decltype(held)> read(held.begin() + std::ptrdiff_t(first), held.end());
        auto to = held.begin() + std::ptrdiff_t(first);
        for (const int r : order)
            to = std::copy_n(read.begin() + std::ptrdiff_t(r) * m_columns, m_columns, to);
    };
    reorder(m_kinds);
    reorder(m_values);
    return order;
}

void ListCells::drop(bool keepRoom) {
    // Given back by new empty buffers: clear() and `= {}` keep a buffer's room.
    if (!keepRoom && (m_values.capacity() * sizeof(quint64) > kKeptRoom || m_bytes.capacity() > kKeptRoom ||
                      size_t(m_others.capacity()) * sizeof(QVariant) > kKeptRoom)) {
        // m_kinds is not measured above: it holds as many cells as m_values, at one byte each.
        m_kinds = std::vector<Kind>();
        m_values = std::vector<quint64>();
        m_bytes = std::vector<char>();
        m_others = QList<QVariant>();
    }
    m_kinds.clear();
    m_values.clear();
    m_bytes.clear();
    m_others.clear();
    m_fields.clear();
    m_columns = 0;
    m_held = 0;
    m_listed = 0;
}

void ListCells::makeRoom(size_t rows, size_t listed) {
    m_listed = listed;
    if (m_columns == 0)
        return;
    const size_t columns = size_t(m_columns);
    // Grown as usual, never past what the rows listed take: a list read to its end holds no room beyond its cells.
    const auto grow = [](auto& buffer, size_t need, size_t whole) {
        // With capacity 1,000, need 1,500 and whole 1,800, the call reserves 1,800, not the 2,000
        // that doubling gives.
        if (need > buffer.capacity())
            buffer.reserve(std::max(need, std::min(2 * buffer.capacity(), whole)));
    };
    grow(m_kinds, m_kinds.size() + rows * columns, listed * columns);
    grow(m_values, m_values.size() + rows * columns, listed * columns);
}

void ListCells::growBytes(size_t need) {
    size_t room = 2 * m_bytes.capacity();
    const size_t read = size_t(m_held);
    if (m_listed > 0 && read > 0) {
        // The rows left at the bytes a row took so far, and a sixteenth more; at least an eighth more than now, so
        // that a list whose later texts are longer is not copied at every batch.
        const size_t listed = std::max(m_listed, read);
        const size_t perRow = m_bytes.size() / read + 1;
        const size_t rest = (listed - read) * perRow;
        // With 95 of 100 rows read into 9,500 bytes and 10,000 of room, perRow is 101 and rest is
        // 505. The estimate of 10,036 is raised to the floor of 11,250, which stays under the
        // doubled 20,000.
        room = std::min(room, std::max(m_bytes.size() + rest + rest / 16, m_bytes.capacity() + m_bytes.capacity() / 8));
    }
    m_bytes.reserve(std::max(need, room));
}

void ListCells::fitRoom(qint64 listed) {
    // Room of a longer list before is given back where it is far more than the rows listed take once read.
    const qint64 held = std::max(m_held, 1);
    const auto fit = [&](auto& buffer) {
        // A buffer shrinks only past 1 MiB of room and past four times its need, where the need is
        // its size scaled to the listed rows. For 1,000 rows held of 4,000 listed in 1 MiB of
        // bytes, the need is 4 MiB, so only room over 16 MiB is given back. With listed 0, the
        // size alone counts.
        if (size_t(buffer.capacity()) * sizeof(buffer[0]) > kKeptRoom &&
            qint64(buffer.capacity()) > 4 * std::max(qint64(buffer.size()), qint64(buffer.size()) * listed / held))
            buffer.shrink_to_fit();
    };
    fit(m_kinds);
    fit(m_values);
    fit(m_bytes);
    fit(m_others);
}

} // namespace sql
