#pragma once
#include "gridmodel.h"

#include <QMap>
#include <QPair>

// The table-header designer's rules without widgets: sizes, the copies between the print grid and the designer's
// data grid, and the filling of the header's placeholders.
namespace qxprinter {

// The nine placeholders and the document header field each stands for, in the picker's order.
const QList<QPair<QString, QString>>& headerPlaceholders();

// The sum of the header grid's row heights (fixed row included); the header area is 10 pixels more.
int headerGridHeight(const GridModel& header);
int headerAreaHeight(const GridModel& header);

// The print grid into the data grid: sizes, cells, row 0 fixed, widths × 8, body rows `bodySize` × 2 high and the
// caption row `titleSize` × 2.
void copyPrintToData(const GridModel& print, GridModel& data, int bodySize, int titleSize);
// The data grid back into the print grid: sizes, cells, widths / 8 and heights / 7 (integer division).
void copyDataToPrint(const GridModel& data, GridModel& print);

// The shown header: the designed texts, where each placeholder cell shows the label of its field and the cell to
// its right the field's value (a placeholder in the last column writes no neighbour). `labels` and `values` are
// report3's and report2's first rows by field name.
void fillPlaceholders(const GridModel& designed, GridModel& shown, const QMap<QString, QString>& labels,
                      const QMap<QString, QString>& values);

} // namespace qxprinter
