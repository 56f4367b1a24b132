#pragma once
#include "gridmodel.h"

#include <QSizeF>
#include <QVector>

namespace qxprinter {

// The millimetre layout of a printable grid's pages: bands above the table, column widths stretched to the
// printable width, rows per page and the bottom limits. Sizes of the settings are the converted ones (mm).
struct GridPageLayout {
    double paperWidth = 0, paperHeight = 0;
    double left = 0, right = 0, printable = 0, centre = 0;
    QVector<double> columnLeft, columnWidth; // width 0 for a column that is not printed
    double naturalTotal = 0;
    double titleTop = 0, titleHeight = 0;
    double subTitleTop = 0, subTitleHeight = 0;
    double headTop = 0, headHeight = 0;
    double tableTop = 0; // T
    double bodyTop = 0;  // B
    double topLine = 0, bodyLine = 0;
    double bottomLimit = 0; // E
    double footLimit = 0;   // F
    int titleRows = 0, bodyRows = 0;
    int rowsPerPage = 0; // N
    int pages = 1;
    bool bodyRowFill = false;

    // Converts a font size in points to the size in millimetres the layout uses for one run.
    static double convertedSize(double points, double screenPixelsPerMmY);
    // The settings with every font size converted.
    static GridPrintSettings converted(const GridPrintSettings& s, double screenPixelsPerMmY);
    // `s` holds converted sizes; `paperMm` is the paper's full size.
    static GridPageLayout compute(const GridModel& grid, const GridPrintSettings& s, QSizeF paperMm);

    // The width check: false when the printed columns' natural widths exceed the printable width, the right edge
    // is not right of the left one, the foot limit is not below the table top, or no body row fits.
    bool fits() const;
    int firstRowOf(int page) const;   // grid row of the page's first body row (pages from 1)
    int rowsOn(int page) const;       // body rows drawn on the page
    int framedRowsOn(int page) const; // rows the frame reaches: N on every page when BodyRow is set
    double tableBottom(int page) const;
};

// The width-check message.
QString widthCheckMessage();

} // namespace qxprinter
