#pragma once
#include "gridmodel.h"
#include "gridpagelayout.h"

#include "platform/canvas/printcanvas.h"

#include <QPageLayout>

// Printing a printable grid on the page canvas: each page drawn from the millimetre layout at a zoom.
namespace qxprinter {

// The paper the grid prints on (the printer's page; A4 until the page set-up changes it), and the screen's pixels
// per millimetre that the font sizes are converted with (screen height × 2.54 / 480).
struct GridPrintDevice {
    QSizeF paperMm{210, 297};
    double screenPixelsPerMmX = 0, screenPixelsPerMmY = 0;
    static GridPrintDevice current(); // the page set-up's paper turned by the grid's orientation, the screen
};

// The paper kept by the page set-up ("边界及纸张设置") for every grid of the run.
QPageLayout& gridPrinterPage();

struct GridPrintJob {
    GridPrintSettings settings; // converted sizes
    GridPageLayout layout;
    static GridPrintJob prepare(const GridModel& grid, const GridPrintDevice& device);
};

// One page drawn at `zoom` percent: title, subtitle, head, foot under the table, page number, lines, frame,
// column titles and the page's body cells.
canvas::Page drawGridPage(const GridModel& grid, const GridPrintJob& job, int page, double zoom);
// Pages `from` to `to` (from 1) as one document.
canvas::Document gridDocument(const GridModel& grid, const GridPrintJob& job, int from, int to, double zoom,
                              const QString& title);

} // namespace qxprinter
