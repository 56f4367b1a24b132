/*
 * Records a report's drawing as page operations in inches and plays them back on a painter. Each
 * drawing call appends one PageOp to the last page of m_doc, so the order of calls is the order of
 * drawing. newPage() appends a page and moves the line position back to the top margin. Text is
 * cut at the margins and to its cell using metrics taken on a fixed 1200 dpi image, so widths do
 * not depend on the screen. renderPage() then scales the inches to the painter's device.
 */
#include "printcanvas.h"

#include "printfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

namespace canvas {

namespace {

// Text is measured on a fine device so that the result does not depend on the screen.
constexpr int kMeasureDpi = 1200;

// An 8 by 8 image serves only to carry the resolution: 1200 / 0.0254 + 0.5 gives 47244 dots per
// meter, so metrics on it come out in 1200ths of an inch and dividing by kMeasureDpi gives inches.
const QImage& measureDevice() {
    static const QImage image = [] {
        QImage i(8, 8, QImage::Format_ARGB32);
        const int dpm = int(kMeasureDpi / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

// Metrics per font, made once: a long report measures every cell.
const QFontMetricsF& metrics(const FontSpec& f) {
    static QHash<QString, QFontMetricsF> cache;
    // The key holds every field of the spec and the loaded print families, so a change of print
    // face folder gives new entries rather than old metrics; the two-string arg() fills %5 and %6
    // with the family and the joined list.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6")
                            .arg(f.pointSize)
                            .arg(f.bold)
                            .arg(f.italic)
                            .arg(f.underline)
                            .arg(f.family, printFamilies().join(QLatin1Char('|')));
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QFontMetricsF(f.font(), &measureDevice()));
    return it.value();
}

Qt::Alignment qtAlign(Align a) {
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

// The first of the three Noto CJK families that is installed, looked up once per process; when
// none is, the first name is returned all the same.
QString cjkFamily() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* name : {"Noto Sans CJK SC", "Noto Serif CJK SC", "Noto Sans Mono CJK SC"}) {
            if (families.contains(QString::fromLatin1(name)))
                return QString::fromLatin1(name);
        }
        return QStringLiteral("Noto Sans CJK SC");
    }();
    return family;
}

QFont FontSpec::font() const {
    // The print faces first; the CJK family draws what they lack, and all of it when they are missing.
    QStringList families = printFamilies();
    families << cjkFamily();
    // The chosen family goes in front so it is asked first; an empty family, or one already in the
    // list, leaves the order as print faces then the CJK family.
    if (!family.isEmpty() && !families.contains(family))
        families.prepend(family);
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

PrintCanvas::PrintCanvas(bool landscape) {
    // The default paper is A4 portrait; transposing swaps its sides, so 8.27 × 11.69 becomes 11.69
    // × 8.27.
    if (landscape)
        m_doc.paper.transpose();
    // A page exists from the start, since every drawing call appends to the last page.
    newPage();
}

PrintCanvas::PrintCanvas(const QSizeF& paper) {
    // A size with a zero or negative side keeps the default A4 paper.
    if (paper.width() > 0 && paper.height() > 0)
        m_doc.paper = paper;
    newPage();
}

Document PrintCanvas::takeDocument() {
    // The pages go to the caller and the canvas keeps its paper and titles but no pages, so
    // pageNumber() gives 0 and newPage() must come before drawing again.
    Document d = m_doc;
    m_doc.pages.clear();
    return d;
}

void PrintCanvas::setMargins(double left, double top, double right, double bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    // Tab cells start at the new left margin until setTabsLeft() moves them.
    m_tabsLeft = left;
    // Nothing drawn yet: the page starts at the new top margin.
    if (page().ops.isEmpty() || m_y < top)
        m_y = top;
}

double PrintCanvas::lineHeight() const {
    // Qt's line spacing for the font, raised by a factor of 1.15 and turned from 1200ths of an
    // inch into inches.
    return metrics(m_font).lineSpacing() * 1.15 / kMeasureDpi;
}

double PrintCanvas::textWidth(const QString& text) const {
    return textWidth(text, m_font);
}

double PrintCanvas::textWidth(const QString& text, const FontSpec& font) {
    return metrics(font).horizontalAdvance(text) / kMeasureDpi;
}

QString PrintCanvas::fit(const QString& text, double width, const FontSpec& font) {
    // A zero or negative width fits nothing.
    if (width <= 0)
        return {};
    const QFontMetricsF& fm = metrics(font);
    // Widths are compared in measure-device units: 2 inches is 2400.
    const double limit = width * kMeasureDpi;
    if (fm.horizontalAdvance(text) <= limit)
        return text;
    // Longest prefix that fits; surrogate pairs are kept whole.
    qsizetype lo = 0, hi = text.size();
    // Binary search for the longest fitting length; mid rounds up so the range always shrinks.
    // With 6 characters of which 4 fit: mid 3 fits (lo 3), mid 5 does not (hi 4), mid 4 fits (lo
    // 4), giving the first 4.
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid)) <= limit)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && text.at(lo - 1).isHighSurrogate())
        --lo;
    return text.left(lo);
}

double PrintCanvas::linesLeft() const {
    // Lines of the current font between the line position and the bottom margin, fractional, and
    // negative once the position is past the margin.
    return (bottomLimit() - m_y) / lineHeight();
}

Page& PrintCanvas::page() {
    // The last page is the one being drawn on.
    return m_doc.pages.last();
}

void PrintCanvas::text(const QRectF& box, const QString& t, Align align) {
    // Cut to the page's printable width as well as to the box.
    const double left = qMax(box.left(), m_left);
    // On A4 with 0.6 inch margins, a box from 0 to 8 becomes 0.6 to 7.67; a box lying wholly in a
    // margin gives right ≤ left and draws nothing.
    const double right = qMin(box.right(), pageWidth() - m_right);
    if (right <= left)
        return;
    const QRectF cell(left, box.top(), right - left, box.height());
    const QString shown = fit(t, cell.width(), m_font);
    // Text cut down to nothing adds no operation.
    if (shown.isEmpty())
        return;
    PageOp op;
    op.kind = PageOp::Text;
    op.box = cell;
    op.text = shown;
    op.align = align;
    // The font and colour are copied into the op, so later setFont() or setTextColour() calls
    // leave recorded text as it was.
    op.font = m_font;
    op.colour = m_textColour;
    page().ops.append(op);
}

void PrintCanvas::printLeft(double x, const QString& t) {
    // The cell runs from x to the right margin.
    text(QRectF(x, m_y, pageWidth() - m_right - x, lineHeight()), t, Align::Left);
}

void PrintCanvas::printCenter(double x, const QString& t) {
    // The half width is the nearer distance to a margin, so the cell stays centred on x: on A4
    // with 0.6 margins, x = 2 gives half 1.4 and a cell from 0.6 to 3.4.
    const double half = qMin(x - m_left, pageWidth() - m_right - x);
    text(QRectF(x - half, m_y, 2 * half, lineHeight()), t, Align::Center);
}

void PrintCanvas::printRight(double x, const QString& t) {
    // The cell runs from the left margin to x, and the text is aligned to its right edge.
    text(QRectF(m_left, m_y, x - m_left, lineHeight()), t, Align::Right);
}

void PrintCanvas::printIn(double x, double width, const QString& t, Align align) {
    text(QRectF(x, m_y, width, lineHeight()), t, align);
}

void PrintCanvas::clearTabs() {
    m_tabs.clear();
    m_tabIndex = 0;
}

void PrintCanvas::printTab(const QString& t) {
    if (m_tabs.isEmpty())
        return;
    // Past the last stop, the tabs wrap to the first stop on the same line.
    if (m_tabIndex >= m_tabs.size())
        m_tabIndex = 0;
    // A cell's left edge is m_tabsLeft plus the widths of the stops before it: widths 1, 2 and 1.5
    // put the third cell at m_tabsLeft + 3.
    double x = m_tabsLeft;
    for (int i = 0; i < m_tabIndex; ++i)
        x += m_tabs.at(i).width;
    const TabStop& tab = m_tabs.at(m_tabIndex++);
    const double h = lineHeight();
    const QRectF cell(x, m_y, tab.width, h);
    // The shade is recorded before the text and the borders, so it is drawn under them.
    if (tab.shade > 0)
        shade(cell, tab.shade);
    // A small inset keeps the text off the cell's borders.
    const double inset = 0.04;
    text(cell.adjusted(inset, 0, -inset, 0), t, tab.align);
    const QColor& c = tab.borderColour;
    // Each border is its own 0.01 inch line in the stop's border colour.
    if (tab.borders & BorderLeft)
        line(cell.left(), cell.top(), cell.left(), cell.bottom(), 0.01, c);
    if (tab.borders & BorderTop)
        line(cell.left(), cell.top(), cell.right(), cell.top(), 0.01, c);
    if (tab.borders & BorderRight)
        line(cell.right(), cell.top(), cell.right(), cell.bottom(), 0.01, c);
    if (tab.borders & BorderBottom)
        line(cell.left(), cell.bottom(), cell.right(), cell.bottom(), 0.01, c);
}

void PrintCanvas::line(double x1, double y1, double x2, double y2, double width, const QColor& colour) {
    PageOp op;
    op.kind = PageOp::Line;
    op.from = QPointF(x1, y1);
    op.to = QPointF(x2, y2);
    op.lineWidth = width;
    op.colour = colour;
    page().ops.append(op);
}

void PrintCanvas::shade(const QRectF& area, int percent) {
    PageOp op;
    op.kind = PageOp::Shade;
    op.box = area;
    // The percent is clamped to 0..100.
    op.shade = qBound(0, percent, 100);
    page().ops.append(op);
}

void PrintCanvas::image(const QRectF& area, const QImage& picture) {
    PageOp op;
    op.kind = PageOp::Image;
    op.box = area;
    op.image = picture;
    page().ops.append(op);
}

void PrintCanvas::newPage() {
    Page p;
    // Pages are numbered from 1 in the order they are added.
    p.number = m_doc.pages.size() + 1;
    m_doc.pages.append(p);
    m_y = m_top;
    // The next printTab() starts at the first stop.
    m_tabIndex = 0;
}

void renderPage(QPainter& painter, const Page& page, const QSizeF& paper) {
    QPaintDevice* device = painter.device();
    // Device pixels per inch; a device that reports no resolution is taken at its size.
    double sx = device->logicalDpiX();
    double sy = device->logicalDpiY();
    if (sx <= 0 || sy <= 0) {
        // A 2481 pixel wide device for 8.27 inch paper gives 300 pixels per inch.
        sx = device->width() / paper.width();
        sy = device->height() / paper.height();
    }
    // Both lambdas map inches to device pixels; a rectangle maps by its two corners.
    const auto px = [&](const QPointF& p) { return QPointF(p.x() * sx, p.y() * sy); };
    const auto rect = [&](const QRectF& r) { return QRectF(px(r.topLeft()), px(r.bottomRight())); };
    // save() and restore() hand the painter back with the pen, font and hints the caller had set.
    painter.save();
    const FontSpec* font = nullptr;
    for (const PageOp& op : page.ops) {
        switch (op.kind) {
        case PageOp::Shade: {
            // Percent of black to a grey level, with integer division: 25 gives 255 - 6375 / 100 =
            // 255 - 63 = 192.
            const int grey = 255 - op.shade * 255 / 100;
            painter.fillRect(rect(op.box), QColor(grey, grey, grey));
            break;
        }
        case PageOp::Line:
            // A line is at least one pixel wide: 0.01 inch is 3 pixels at 300 dpi, but less than
            // one at 72 dpi.
            painter.setPen(QPen(op.colour.isValid() ? op.colour : QColor(Qt::black), qMax(1.0, op.lineWidth * sx)));
            painter.drawLine(px(op.from), px(op.to));
            break;
        case PageOp::Image:
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(op.box), op.image);
            break;
        case PageOp::Text:
            painter.setPen(op.colour.isValid() ? op.colour : QColor(Qt::black));
            // A page's texts mostly share a font: it is made and set again only when it changes.
            if (!font || !(*font == op.font)) {
                painter.setFont(op.font.font());
                font = &op.font;
            }
            // Each text is drawn as a single line, centred vertically in its cell.
            painter.drawText(rect(op.box), int(qtAlign(op.align) | Qt::AlignVCenter | Qt::TextSingleLine), op.text);
            break;
        }
    }
    painter.restore();
}

} // namespace canvas
