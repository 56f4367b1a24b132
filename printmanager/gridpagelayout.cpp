/*
 * Computes a grid's printed page geometry in millimetres and answers per-page questions about it.
 * `converted` first turns the settings' font sizes into millimetres, and `compute` then takes
 * those converted settings plus the paper size. It derives the column widths and the vertical
 * bands: title, subtitle, head, the title rows, the body, the foot and the page number. The
 * remaining methods only read the resulting struct, so `compute` must run before them.
 */
#include "gridpagelayout.h"

#include <cmath>

namespace qxprinter {

// Rounds up, so with a divisor of 2.54 a size of 9 becomes ceil(3.54) = 4; a divisor of 0 or less
// leaves the size as it is.
double GridPageLayout::convertedSize(double points, double screenPixelsPerMmY) {
    return screenPixelsPerMmY > 0 ? std::ceil(points / screenPixelsPerMmY) : points;
}

GridPrintSettings GridPageLayout::converted(const GridPrintSettings& s, double screenPixelsPerMmY) {
    GridPrintSettings out = s;
    for (FontSpec* f : {&out.titleFont, &out.subTitleFont, &out.headFont, &out.topFont, &out.bodyFont})
        f->size = convertedSize(f->size, screenPixelsPerMmY);
    return out;
}

GridPageLayout GridPageLayout::compute(const GridModel& grid, const GridPrintSettings& s, QSizeF paperMm) {
    GridPageLayout g;
    g.paperWidth = paperMm.width();
    g.paperHeight = paperMm.height();
    // Margins are kept in hundredths of a millimetre, so 1500 becomes 15 mm.
    g.left = s.marginLeft / 100.0;
    g.right = g.paperWidth - s.marginRight / 100.0;
    g.printable = g.right - g.left;
    // Midpoint between the two margins: on 210 mm paper with 15 mm margins both sides, (210 + 15 −
    // 15) / 2 = 105.
    g.centre = (g.paperWidth + s.marginLeft / 100.0 - s.marginRight / 100.0) / 2;

    const double unit = std::max(s.bodyFont.size, s.topFont.size);
    const int cols = grid.columnCount();
    QVector<double> natural(cols, 0);
    int printed = 0;
    for (int c = 0; c < cols; ++c) {
        if (!grid.printedColumn(c))
            continue;
        ++printed;
        int longest = 0;
        for (int r = 0; r < grid.rowCount(); ++r)
            longest = std::max(longest, byteLength(grid.displayText(c, r).trimmed()));
        // Half a line unit per byte plus a third of a unit: 10 bytes at a 4 mm unit give 20 + 1.33
        // = 21.33 mm.
        natural[c] = longest * unit / 2 + unit / 3;
        g.naturalTotal += natural[c];
    }
    // The leftover printable width is spread evenly over the printed columns. It is negative when
    // the natural widths overflow, which shrinks every column, and `fits` reports that case.
    const double share = printed > 0 ? (g.printable - g.naturalTotal) / printed : 0;
    g.columnLeft.resize(cols);
    g.columnWidth.resize(cols);
    double x = g.left;
    for (int c = 0; c < cols; ++c) {
        // Unprinted columns still get a left edge, at the running x, but a width of 0, so they
        // take no space.
        g.columnLeft[c] = x;
        g.columnWidth[c] = grid.printedColumn(c) ? natural[c] + share : 0;
        x += g.columnWidth[c];
    }

    g.titleTop = s.marginTop / 100.0;
    g.titleHeight = s.title.print && !s.title.text.isEmpty() ? s.titleFont.size * 4 / 3 : 0;
    g.subTitleTop = g.titleTop + g.titleHeight;
    // The subtitle band's height comes from the head font's size, doubled.
    g.subTitleHeight = s.subTitle.print && !s.subTitle.text.isEmpty() ? s.headFont.size * 2 : 0;
    g.headTop = g.subTitleTop + g.subTitleHeight;
    g.headHeight = s.head.print && !s.head.text.isEmpty() ? s.headFont.size * 4 / 3 : 0;
    g.tableTop = g.headTop + g.headHeight;
    g.topLine = s.topFont.size * 4 / 3;
    g.bodyLine = s.bodyFont.size * 4 / 3;
    g.titleRows = grid.fixedRows();
    g.bodyRows = grid.rowCount() - grid.fixedRows();
    g.bodyTop = g.tableTop + g.titleRows * g.topLine;
    g.bottomLimit = g.paperHeight - s.marginBottom / 100.0 - (s.pageNo ? s.headFont.size * 4 / 3 : 0);
    g.footLimit = g.bottomLimit - (s.foot.print && !s.foot.text.isEmpty() ? s.headFont.size * 4 / 3 : 0);
    // Whole body lines between the body top and the foot limit, never below 0.
    g.rowsPerPage = g.bodyLine > 0 ? std::max(0, int(std::floor((g.footLimit - g.bodyTop) / g.bodyLine))) : 0;
    g.bodyRowFill = s.bodyRow;
    // Pascal's div truncates toward zero, so an empty body still gives one page.
    g.pages = g.rowsPerPage > 0 ? (g.bodyRows - 1) / g.rowsPerPage + 1 : 1;
    // Also catches a negative body row count, for example −51 / 10 + 1 = −4 pages.
    if (g.pages < 1)
        g.pages = 1;
    return g;
}

bool GridPageLayout::fits() const {
    return naturalTotal <= printable && right > left && footLimit > tableTop && rowsPerPage > 0;
}

int GridPageLayout::firstRowOf(int page) const {
    // With one title row and 40 rows per page, page 2 starts at grid row 41.
    return titleRows + (page - 1) * rowsPerPage;
}

int GridPageLayout::rowsOn(int page) const {
    if (rowsPerPage <= 0)
        return 0;
    if (page < pages)
        return rowsPerPage;
    // The last page takes the remainder: 81 body rows at 40 per page over 3 pages leave 1.
    const int rest = bodyRows - (pages - 1) * rowsPerPage;
    return rest <= 0 ? 0 : rest;
}

int GridPageLayout::framedRowsOn(int page) const {
    return bodyRowFill ? rowsPerPage : rowsOn(page);
}

double GridPageLayout::tableBottom(int page) const {
    return bodyTop + framedRowsOn(page) * bodyLine;
}

QString widthCheckMessage() {
    return QStringLiteral("所选列数总宽度超出打印超宽\n\r\n\r请重新选择打印列或打印纸张");
}

} // namespace qxprinter
