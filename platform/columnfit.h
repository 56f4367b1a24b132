#pragma once

class QTableView;

namespace platform {

// Widens every visible column of the grid to what its title and the texts of its first rows need; a column is never
// made narrower than the width it has, so the widths a window sets stay the least. Columns are not widened past
// a readable maximum, beyond which a long remark is cut as before.
void fitColumns(QTableView* view);

// Fits the columns now and again whenever the grid's rows are loaded anew.
void keepColumnsFitted(QTableView* view);

// Keeps the grid at least as wide as its columns, so that a side panel holding it shows every column.
void widenToColumns(QTableView* view);

} // namespace platform
