#pragma once
#include "statements.h"

#include <QList>
#include <QSqlRecord>
#include <QVariant>
#include <string_view>
#include <vector>

namespace sql {

// Two reals the same as the engine keeps them: NaN the same as NaN (a server's float8 'NaN' equals itself), -0 as 0.
inline bool sameReal(double a, double b) {
    return a == b || (a != a && b != b);
}

// The cells of a list's rows, row by row, kept as the engine gives them: a number as its number, a date as its day and
// a text as its UTF-8 bytes in one buffer, a value made only for the cell asked for; what else a server holds (a bool,
// a time) as the driver's values. A cell reads as the QSQLITE / QPSQL query would give it (on a SQLite file an
// INTEGER a qlonglong and NULL a null QString; on a server an int column's value an int, a NULL a null of its
// column's kind).
class ListCells {
public:
    // What a cell holds; its 8 bytes beside it hold the number's bits, a date's day, the place of its bytes or
    // value, or a NULL's kind.
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob, Other, Int, Unsigned, Date, NullOf };
    // Where the cells held end: a batch that fails, or is not kept, is cut back to it and adds no row.
    struct End {
        size_t cells = 0;
        size_t bytes = 0;
        qsizetype others = 0;
        int held = 0;
    };

    // The fields (names and kinds), without values.
    const QSqlRecord& fields() const { return m_fields; }
    int columns() const { return m_columns; }
    // The rows read.
    int held() const { return m_held; }
    // The cell of a row held, as the driver's query would give it.
    QVariant value(int row, int column) const;

    End end() const { return {m_kinds.size(), m_bytes.size(), m_others.size(), m_held}; }
    void cutTo(const End& end);
    // The fields of a read's columns, without the `skipped` first (a key, the sums it checks) and the `trailing` last.
    void takeFields(const QSqlRecord& columns, int skipped, int trailing);
    // Holds one more row: its cells from column `first` on, `columns` of them (the rest NULL): a row read by key has
    // its key first.
    void append(const Row& row, int first, int columns);
    // Whether held row `at` has the row's cells from column `first` on, `columns` of them (the rest NULL).
    bool sameCells(size_t at, const Row& row, int first, int columns) const;
    // Puts the rows held from cell `first` on, read in another order, each in its place; the rows read, in place order.
    std::vector<int> putInOrder(size_t first, const std::vector<int>& placeOf);

    // Drops the rows held; their room is given back when it is large, unless `keepRoom` (rows are read again).
    void drop(bool keepRoom = false);
    // Room for `rows` more rows, grown no further than the `listed` rows take.
    void makeRoom(size_t rows, size_t listed);
    // Gives back room far larger than the rows held need, or, where more are listed than held, the `listed` rows.
    void fitRoom(qint64 listed = 0);

private:
    // The bytes of a text or blob held at `at` (its length, then its bytes).
    std::string_view bytesAt(quint64 at) const;
    // Room for `need` bytes of texts, grown no further than the rows listed take at the bytes of those read so far.
    void growBytes(size_t need);

    QSqlRecord m_fields;
    int m_columns = 0;
    int m_held = 0;
    size_t m_listed = 0; // the rows listed, as the last room made for them said
    // Row by row, each cell's kind and its value: a number's bits, or the place of its bytes in m_bytes or of its value
    // in m_others. Nine bytes a cell, none of them padding: a list of a million lines is held in what its cells take.
    std::vector<Kind> m_kinds;
    std::vector<quint64> m_values;
    std::vector<char> m_bytes; // each text's and blob's length (7 bits a byte), then its UTF-8 or bytes
    QList<QVariant> m_others;  // what only the driver reads: a server's bools, times, bytes
};

} // namespace sql
