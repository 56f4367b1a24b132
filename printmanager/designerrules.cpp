/*
 * Widget-free rules of the table-header designer. The two copies move cells and sizes between the
 * print grid and the designer's data grid with fixed scale factors, the height helpers sum row
 * heights, and fillPlaceholders swaps each placeholder text for its field's label and value, using
 * the list that headerPlaceholders returns.
 */
#include "designerrules.h"

namespace qxprinter {

const QList<QPair<QString, QString>>& headerPlaceholders() {
    // Built once on first call; the order is the picker's.
    static const QList<QPair<QString, QString>> list{
        {QStringLiteral("单据编号"), QStringLiteral("djbh")}, {QStringLiteral("仓库名称"), QStringLiteral("ckmc")},
        {QStringLiteral("录单日期"), QStringLiteral("rdrq")}, {QStringLiteral("单位名称"), QStringLiteral("dw")},
        {QStringLiteral("经手人"), QStringLiteral("jsr")},    {QStringLiteral("原始单号"), QStringLiteral("ysdh")},
        {QStringLiteral("摘要"), QStringLiteral("zy")},       {QStringLiteral("辅助项一"), QStringLiteral("xm1")},
        {QStringLiteral("辅助项二"), QStringLiteral("xm2")}};
    return list;
}

int headerGridHeight(const GridModel& header) {
    int sum = 0;
    for (int r = 0; r < header.rowCount(); ++r)
        sum += header.rowHeight(r);
    return sum;
}

int headerAreaHeight(const GridModel& header) {
    // Example: rows 20 and 18 high give 38 for the grid and 48 for the area.
    return 10 + headerGridHeight(header);
}

void copyPrintToData(const GridModel& print, GridModel& data, int bodySize, int titleSize) {
    data.setSize(print.columnCount(), print.rowCount());
    // Cleared after setSize, which keeps the texts of cells that survive a resize.
    data.clearCells();
    for (int r = 0; r < print.rowCount(); ++r)
        for (int c = 0; c < print.columnCount(); ++c)
            data.setCell(c, r, print.cell(c, r));
    // The data grid has row 0 fixed and no fixed column.
    data.setFixed(0, 1);
    for (int c = 0; c < print.columnCount(); ++c)
        data.setColumnWidth(c, print.columnWidth(c) * 8);
    for (int r = 0; r < data.rowCount(); ++r)
        data.setRowHeight(r, r == 0 ? titleSize * 2 : bodySize * 2);
}

void copyDataToPrint(const GridModel& data, GridModel& print) {
    // Every cell inside the new size is overwritten below, so the texts setSize keeps do not
    // survive.
    print.setSize(data.columnCount(), data.rowCount());
    for (int r = 0; r < data.rowCount(); ++r)
        for (int c = 0; c < data.columnCount(); ++c)
            print.setCell(c, r, data.cell(c, r));
    for (int c = 0; c < data.columnCount(); ++c)
        print.setColumnWidth(c, data.columnWidth(c) / 8);
    for (int r = 0; r < data.rowCount(); ++r)
        print.setRowHeight(r, data.rowHeight(r) / 7);
}

void fillPlaceholders(const GridModel& designed, GridModel& shown, const QMap<QString, QString>& labels,
                      const QMap<QString, QString>& values) {
    // All designed texts are copied first, so cells without a placeholder show as designed.
    for (int r = 0; r < designed.rowCount(); ++r)
        for (int c = 0; c < designed.columnCount(); ++c)
            shown.setCell(c, r, designed.cell(c, r));
    // Row 0 and column 0 are never searched for placeholders.
    for (int r = 1; r < designed.rowCount(); ++r)
        for (int c = 1; c < designed.columnCount(); ++c)
            for (const auto& [text, field] : headerPlaceholders()) {
                if (designed.cell(c, r) != text)
                    continue;
                shown.setCell(c, r, labels.value(field));
                if (c + 1 < designed.columnCount())
                    shown.setCell(++c, r, values.value(field)); // the neighbour now holds a value, not a placeholder
                // The first match ends the search for this cell.
                break;
            }
}

} // namespace qxprinter
