#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace zelmar {

// The module's one setting `sys`.`bghs`: rows of the line grids, title row included.
class GridRows {
public:
    explicit GridRows(const QSqlDatabase& sc) : m_sc(sc) {}
    // The stored count; nothing when `sys` has no row.
    std::optional<int> value() const;
    // The count a grid gets: the stored one, else the grid's own default.
    int rowsOr(int fallback) const;
    // Stores the count in the first row (inserted when none exists). Throws sql::Error.
    void set(int rows);
    static int minimum() { return 15; }

private:
    QSqlDatabase m_sc;
};

// The grid row count typed in 系统配置: an integer of at least 15; the refusal text otherwise.
std::optional<QString> gridRowsRefusal(const QString& typed);

} // namespace zelmar
