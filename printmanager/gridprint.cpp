/*
 * Draws a grid's print settings and cells as canvas pages. `GridPrintDevice::current` supplies the
 * paper size and a screen factor. `GridPrintJob::prepare` converts the font sizes to millimetres,
 * turns the paper to the chosen orientation and computes the page layout. `drawGridPage` emits
 * text and line operations for one page, in canvas inches at a zoom percentage. `gridDocument`
 * gathers a range of pages and attaches a relayout callback that recomputes everything for another
 * paper size, or yields one page carrying the width-check message when the table no longer fits.
 */
#include "gridprint.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QRegularExpression>
#include <QScreen>

namespace qxprinter {
namespace {

constexpr double kMmPerInch = 25.4;

// Millimetres at a zoom to canvas inches.
struct Scale {
    double zoom;
    // Millimetres to inches, scaled by the zoom percent: 25.4 mm is 1 inch at zoom 100 and 2
    // inches at zoom 200.
    double in(double mm) const { return mm * zoom / 100 / kMmPerInch; }
    QPointF at(double xMm, double yMm) const { return {in(xMm), in(yMm)}; }
    // A text size s' (mm high) as a canvas font.
    canvas::FontSpec font(const FontSpec& f, double sizeMm) const {
        canvas::FontSpec out;
        // A height of 4 mm at zoom 100 gives 4 × 72 / 25.4 = 11.34 pt, with 1 pt as the floor.
        // Only style bits 1 and 2 are carried over; the font name, the other style bits and the
        // colour are not.
        out.pointSize = std::max(1.0, sizeMm * 72 / kMmPerInch * zoom / 100);
        out.bold = f.style & 1;
        out.italic = f.style & 2;
        return out;
    }
};

canvas::Align canvasAlign(int printAlign) {
    // Any code other than left or right maps to centre.
    return printAlign == PrintLeft ? canvas::Align::Left
                                   : (printAlign == PrintRight ? canvas::Align::Right : canvas::Align::Center);
}

void text(canvas::Page& page, const Scale& sc, double xMm, double yMm, double widthMm, double heightMm,
          const QString& s, canvas::Align align, const canvas::FontSpec& font) {
    if (s.isEmpty() || widthMm <= 0)
        return;
    canvas::PageOp op;
    op.kind = canvas::PageOp::Text;
    // The box height is the text's size in millimetres, so the text's top sits at yMm.
    op.box = QRectF(sc.at(xMm, yMm), QSizeF(sc.in(widthMm), sc.in(heightMm))); // the text's own height
    op.font = font;
    op.align = align;
    op.text = canvas::PrintCanvas::fit(s, op.box.width(), font);
    page.ops << op;
}

void line(canvas::Page& page, const Scale& sc, double x1, double y1, double x2, double y2, double widthMm) {
    canvas::PageOp op;
    op.kind = canvas::PageOp::Line;
    op.from = sc.at(x1, y1);
    op.to = sc.at(x2, y2);
    op.lineWidth = sc.in(widthMm);
    page.ops << op;
}

// A line of the band texts: left at L, right-aligned at R, or centred on C.
void bandText(canvas::Page& page, const Scale& sc, const GridPageLayout& l, double y, const QString& s, int align,
              const canvas::FontSpec& font, double sizeMm) {
    if (align == PrintCentre) {
        // The centred box is symmetric about C and reaches only as far as the nearer paper edge:
        // with C at 105 on 210 mm paper it spans 0 to 210.
        const double half = std::min(l.centre, l.paperWidth - l.centre);
        text(page, sc, l.centre - half, y, 2 * half, sizeMm, s, canvas::Align::Center, font);
    } else {
        text(page, sc, l.left, y, l.printable, sizeMm, s, canvasAlign(align), font);
    }
}

} // namespace

QPageLayout& gridPrinterPage() {
    // A function-local static A4 portrait layout with no margins, returned by reference, so a
    // change made through it is seen by every later `current` call.
    static QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    return page;
}

GridPrintDevice GridPrintDevice::current() {
    GridPrintDevice d;
    // The paper size stays at the device default unless the shared layout reports a positive size.
    const QSizeF a4 = gridPrinterPage().pageSize().size(QPageSize::Millimeter);
    if (a4.width() > 0 && a4.height() > 0)
        d.paperMm = a4;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        d.screenPixelsPerMmX = screen->geometry().width() * 2.54 / 640;
        // Screen height × 2.54 / 480, so a screen 960 pixels high gives 5.08. Without a primary
        // screen the defaults remain.
        d.screenPixelsPerMmY = screen->geometry().height() * 2.54 / 480;
    }
    return d;
}

GridPrintJob GridPrintJob::prepare(const GridModel& grid, const GridPrintDevice& device) {
    GridPrintJob job;
    job.settings = GridPageLayout::converted(grid.printSettings, device.screenPixelsPerMmY);
    QSizeF paper = device.paperMm;
    // Any orientation other than "poPortrait" counts as landscape. Paper of the wrong shape is
    // swapped, so 210 × 297 becomes 297 × 210 for landscape.
    const bool landscape = grid.printSettings.orientation != QLatin1String("poPortrait");
    if (landscape != (paper.width() > paper.height()))
        paper.transpose();
    job.layout = GridPageLayout::compute(grid, job.settings, paper);
    return job;
}

canvas::Page drawGridPage(const GridModel& grid, const GridPrintJob& job, int pageNo, double zoom) {
    const GridPrintSettings& s = job.settings;
    const GridPageLayout& l = job.layout;
    const Scale sc{zoom};
    canvas::Page page;
    page.number = pageNo;
    // Band and text positions are offset by a sixth of the font size, placing the text a little
    // below the top of its band.
    const double title = s.titleFont.size, sub = s.subTitleFont.size, head = s.headFont.size;
    const double top = s.topFont.size, body = s.bodyFont.size;

    if (s.title.print && !s.title.text.isEmpty())
        bandText(page, sc, l, l.titleTop + title / 6, s.title.text, s.title.align, sc.font(s.titleFont, title), title);
    if (s.subTitle.print && !s.subTitle.text.isEmpty())
        bandText(page, sc, l, l.subTitleTop + sub / 6, s.subTitle.text, s.subTitle.align, sc.font(s.subTitleFont, sub),
                 sub);
    if (s.head.print && !s.head.text.isEmpty())
        bandText(page, sc, l, l.headTop + head / 6, s.head.text, s.head.align, sc.font(s.headFont, head), head);
    const double bottom = l.tableBottom(pageNo);
    // The foot sits just under this page's table bottom, not at the foot limit, so it follows a
    // short last page.
    if (s.foot.print && !s.foot.text.isEmpty())
        bandText(page, sc, l, bottom + head / 6, s.foot.text, s.foot.align, sc.font(s.headFont, head), head);
    if (s.pageNo) {
        FontSpec plain = s.headFont;
        plain.style = 0;
        // The page number uses the head font with its style cleared, one size smaller.
        bandText(page, sc, l, l.bottomLimit + head / 6, QStringLiteral("第 %1 页").arg(pageNo), s.pageNoAlign,
                 sc.font(plain, head - 1), head - 1);
    }

    // Draws titleRows + 1 rules: one title row gives rules at tableTop and tableTop + topLine.
    for (int k = 0; k <= l.titleRows; ++k)
        line(page, sc, l.left, l.tableTop + k * l.topLine, l.right, l.tableTop + k * l.topLine, 0.1);
    const int first = l.firstRowOf(pageNo);
    // Rules run only between body rows, k = 1 to rowsOn − 1, because the frame draws the bottom
    // edge. With BodyRow set none are drawn. A hidden row gets no rule above it but still keeps
    // its slot.
    if (!l.bodyRowFill)
        for (int k = 1; k < l.rowsOn(pageNo); ++k)
            if (grid.rowHeight(first + k) > 0)
                line(page, sc, l.left, l.bodyTop + k * l.bodyLine, l.right, l.bodyTop + k * l.bodyLine, 0.1);
    bool firstPrinted = true;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (l.columnWidth[c] <= 0)
            continue;
        if (!firstPrinted) // the frame draws the first column's left edge
            line(page, sc, l.columnLeft[c], l.tableTop, l.columnLeft[c], bottom, 0.1);
        firstPrinted = false;
    }
    // The outer frame is drawn at 0.3 mm over the 0.1 mm inner rules.
    line(page, sc, l.left, l.tableTop, l.right, l.tableTop, 0.3);
    line(page, sc, l.right, l.tableTop, l.right, bottom, 0.3);
    line(page, sc, l.right, bottom, l.left, bottom, 0.3);
    line(page, sc, l.left, bottom, l.left, l.tableTop, 0.3);

    const canvas::FontSpec topFont = sc.font(s.topFont, top);
    for (int r = 0; r < l.titleRows; ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            if (l.columnWidth[c] > 0)
                text(page, sc, l.columnLeft[c], l.tableTop + r * l.topLine + top / 6, l.columnWidth[c], top,
                     grid.cell(c, r).trimmed(), canvas::Align::Center, topFont);
    const canvas::FontSpec bodyFont = sc.font(s.bodyFont, body);
    for (int k = 0; k < l.rowsOn(pageNo); ++k) {
        const int r = first + k;
        // A hidden row leaves an empty line slot, because k still advances.
        if (grid.rowHeight(r) <= 0)
            continue;
        const double y = l.bodyTop + k * l.bodyLine + body / 6;
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (l.columnWidth[c] <= 0)
                continue;
            const QString shown = grid.displayText(c, r).trimmed();
            const int align = grid.alignment(c);
            if (align == AlignCentre)
                text(page, sc, l.columnLeft[c], y, l.columnWidth[c], body, shown, canvas::Align::Center, bodyFont);
            else if (align == AlignRight)
                text(page, sc, l.columnLeft[c], y, l.columnWidth[c] - body / 6, body, shown, canvas::Align::Right,
                     bodyFont);
            else
                text(page, sc, l.columnLeft[c] + body / 6, y, l.columnWidth[c] - body / 6, body, shown,
                     canvas::Align::Left, bodyFont);
        }
    }
    return page;
}

canvas::Document gridDocument(const GridModel& grid, const GridPrintJob& job, int from, int to, double zoom,
                              const QString& title) {
    canvas::Document doc;
    doc.title = title;
    // The document's paper size is given in inches.
    doc.paper = QSizeF(job.layout.paperWidth / kMmPerInch, job.layout.paperHeight / kMmPerInch);
    // The requested range is clamped to existing pages: from 0 to 99 over 3 pages draws pages 1 to
    // 3.
    for (int p = std::max(from, 1); p <= std::min(to, job.layout.pages); ++p)
        doc.pages << drawGridPage(grid, job, p, zoom);
    // On the paper a preview chooses, the table is laid out anew: every page, or the one page asked for.
    const bool all = from <= 1 && to >= job.layout.pages;
    // The grid is captured by value, so the callback works on its own copy. The paper arrives in
    // inches and is turned back into millimetres for `compute`.
    doc.relayout = [grid, settings = job.settings, all, from, zoom, title](const QSizeF& paper) {
        GridPrintJob on;
        on.settings = settings;
        on.layout = GridPageLayout::compute(grid, settings, paper * kMmPerInch);
        if (!on.layout.fits()) {
            // The width check's answer stands on the page, so that what is shown is what is saved.
            canvas::Document refused;
            refused.title = title;
            refused.paper = paper;
            canvas::Page page;
            double y = 0.5;
            for (const QString& line :
                 widthCheckMessage().split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts)) {
                canvas::PageOp op;
                op.kind = canvas::PageOp::Text;
                op.box = QRectF(0.2, y, std::max(paper.width() - 0.4, 0.1), 0.3);
                // Smaller type on paper too narrow for the line: the message is read whole.
                const double wide = canvas::PrintCanvas::textWidth(line, op.font);
                if (wide > op.box.width())
                    op.font.pointSize = std::max(1.0, std::floor(op.font.pointSize * op.box.width() / wide));
                op.text = canvas::PrintCanvas::fit(line, op.box.width(), op.font);
                page.ops << op;
                y += 0.3;
            }
            refused.pages << page;
            return refused;
        }
        // A single asked-for page past the new page count falls back to the last page. The
        // recursive call builds a fresh document with its own relayout.
        const int page = std::min(from, on.layout.pages);
        return gridDocument(grid, on, all ? 1 : page, all ? on.layout.pages : page, zoom, title);
    };
    return doc;
}

} // namespace qxprinter
