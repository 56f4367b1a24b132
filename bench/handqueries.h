#pragma once
// The pieces of the query benches' hand-written baselines: the rows a list holds, kept as the database gives them
// (one buffer for all texts, no string per cell), the plain number text of a total, and the comparison of the rows
// against the model a window shows.
#include "handsqlite.h"

#include <QAbstractItemModel>
#include <QString>
#include <QVariant>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace hand {

// Whether row `row` of `held` (its cells by at(), its texts by text()) holds the statement's current row from column
// `first` on, cell for cell.
template <class Held> bool sameRow(const Held& held, int row, const Statement& s, int first) {
    for (int c = 0; c < held.columns(); ++c) {
        const auto cell = held.at(row, c);
        const int type = s.type(first + c);
        if (type != cell.type)
            return false;
        if (type == SQLITE_INTEGER ? s.integer(first + c) != cell.integer
            : type == SQLITE_FLOAT ? s.real(first + c) != cell.real
                                   : type != SQLITE_NULL && s.text(first + c) != held.text(cell))
            return false;
    }
    return true;
}

// Rows of a list, every column of each, as SQLite returned them.
class Rows {
public:
    // 16 bytes: the number or the place of the text, by the type.
    struct Cell {
        int type = SQLITE_NULL;
        unsigned size = 0; // a text's bytes in the buffer
        union {
            long long integer = 0;
            double real;
            size_t offset;
        };
    };
    void clear(int columns) {
        m_columns = columns;
        m_cells.clear();
        m_texts.clear();
    }
    // Appends the statement's current row.
    void add(const Statement& s) { addFrom(s, 0); }
    // Appends the statement's current row from column `first` on.
    void addFrom(const Statement& s, int first) {
        for (int c = first; c < first + m_columns; ++c) {
            Cell cell;
            cell.type = s.type(c);
            if (cell.type == SQLITE_INTEGER)
                cell.integer = s.integer(c);
            else if (cell.type == SQLITE_FLOAT)
                cell.real = s.real(c);
            else if (cell.type != SQLITE_NULL) {
                const std::string_view t = s.text(c);
                cell.offset = m_texts.size();
                cell.size = unsigned(t.size());
                m_texts.append(t);
            }
            m_cells.push_back(cell);
        }
    }
    // Whether row `row` holds the statement's current row from column `first` on, cell for cell.
    bool same(int row, const Statement& s, int first) const { return sameRow(*this, row, s, first); }
    int size() const { return m_columns ? int(m_cells.size() / size_t(m_columns)) : 0; }
    int columns() const { return m_columns; }
    const Cell& at(int row, int column) const { return m_cells[size_t(row) * size_t(m_columns) + size_t(column)]; }
    std::string_view text(const Cell& c) const { return std::string_view(m_texts).substr(c.offset, c.size); }

private:
    int m_columns = 0;
    std::vector<Cell> m_cells;
    std::string m_texts;
};

// Reads up to `limit` rows (all when negative) of a stepped statement into `rows`; resets the statement.
inline void readRows(Statement& s, Rows& rows, long long limit = -1) {
    rows.clear(s.columns());
    for (long long n = 0; (limit < 0 || n < limit) && s.step(); ++n)
        rows.add(s);
    s.reset();
}

// A long list read as the project's lists read one: the keys of its rows once, in its order (ascending here), then
// its rows a batch of keys at a time, each batch one statement of its own.
class KeyedRows {
public:
    static constexpr int kBatch = 256;
    // `page`: the list's columns of the rows whose key is among kBatch places, in key order
    // ("SELECT * FROM t WHERE seq IN (?1, ..., ?256) ORDER BY seq").
    KeyedRows(sqlite3* db, const std::string& page) : m_page(db, page.c_str()) {}
    // Reads the keys of a stepped statement (its first column) and resets it.
    void list(Statement& keys) {
        m_keys.clear();
        m_next = 0;
        while (keys.step())
            m_keys.push_back(keys.integer(0));
        keys.reset();
    }
    bool more() const { return m_next < m_keys.size(); }
    // The next batch's rows appended to `rows` (the first batch starts them afresh).
    void readBatch(Rows& rows) {
        const size_t n = std::min(m_keys.size() - m_next, size_t(kBatch));
        for (size_t i = 0; i < size_t(kBatch); ++i) {
            if (i < n)
                m_page.bindInteger(int(i + 1), m_keys[m_next + i]);
            else
                m_page.bindNull(int(i + 1));
            if (i > 0 && i < n && m_keys[m_next + i] <= m_keys[m_next + i - 1])
                throw Failure("the keys of this list are not in ascending order");
        }
        if (m_next == 0)
            rows.clear(m_page.columns());
        while (m_page.step())
            rows.add(m_page);
        m_page.reset();
        m_next += n;
    }
    // A statement text of `kBatch` numbered places: the part before them, then "?1, ?2, ...", then the rest.
    static std::string withPlaces(const std::string& before, const std::string& after) {
        std::string out = before;
        for (int i = 1; i <= kBatch; ++i)
            out += (i > 1 ? ",?" : "?") + std::to_string(i);
        return out + after;
    }

private:
    Statement m_page;
    std::vector<long long> m_keys;
    size_t m_next = 0;
};

// Where the model a window shows differs from the hand's rows: "" when every row and cell agree.
template <class Held = Rows> QString rowsDifference(const QAbstractItemModel& model, const Held& rows) {
    if (model.rowCount() != rows.size() || model.columnCount() != rows.columns())
        return QStringLiteral("%1×%2 cells against %3×%4")
            .arg(model.rowCount())
            .arg(model.columnCount())
            .arg(rows.size())
            .arg(rows.columns());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.columns(); ++c) {
            const QVariant v = model.data(model.index(r, c));
            const Rows::Cell cell = rows.at(r, c);
            bool same = false;
            QString hand;
            switch (cell.type) {
            case SQLITE_NULL:
                same = v.isNull();
                hand = QStringLiteral("NULL");
                break;
            case SQLITE_INTEGER:
                same = !v.isNull() && v.typeId() != QMetaType::QString && v.toLongLong() == cell.integer;
                hand = QString::number(cell.integer);
                break;
            case SQLITE_FLOAT:
                same = !v.isNull() && v.typeId() == QMetaType::Double && v.toDouble() == cell.real;
                hand = QString::number(cell.real, 'g', 17);
                break;
            default: {
                const std::string_view t = rows.text(cell);
                hand = QString::fromUtf8(t.data(), qsizetype(t.size()));
                same = !v.isNull() && v.typeId() == QMetaType::QString && v.toString() == hand;
            }
            }
            if (!same)
                return QStringLiteral("row %1 column %2 (%3): project [%4] baseline [%5]")
                    .arg(r)
                    .arg(c)
                    .arg(model.headerData(c, Qt::Horizontal).toString(), v.toString(), hand);
        }
    return {};
}

} // namespace hand
