/*
 * Paints a chart model into the widget: the red title, a legend of every point, a value axis with
 * grid lines, category labels, then bars, lines and points. The model is only read, through the
 * pointer, on each paint, so its owner changes it and then calls update(). The layout is worked
 * out from the top down: the title band, the legend width and the axis label width each narrow the
 * plot area that is left. Painting stops early when that area is under 20 pixels either way, or
 * when no series holds a point, in which case only the axes are drawn. Each point carries its own
 * colour, which the bars, lines, dots and legend swatches all use.
 */
#include "chartview.h"

#include "common/number.h"
#include "platform/canvas/printcanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace charts {

// The palette's window colour together with auto-fill makes every pixel that paintEvent leaves
// unpainted white.
ChartView::ChartView(const ChartModel* model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("Chart1"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// The share is the point's per cent of its own series' total; a zero total gives 0 instead of
// dividing by zero. Example: value 25 in a series totalling 200 gives "label  25  12.5%".
QString ChartView::legendText(const ChartPoint& point, double seriesTotal) {
    const double share = seriesTotal == 0 ? 0 : point.value / seriesTotal * 100;
    return QStringLiteral("%1  %2  %3%")
        .arg(point.label, num::plainNumber(point.value), QString::number(share, 'f', 1));
}

namespace {

// A rounded step for the value axis: 1, 2 or 5 times a power of ten.
double niceStep(double range) {
    // The range is cut into about five steps. Range 37: raw 7.4, magnitude 1, and only 10 covers
    // 7.4, so the step is 10. Range 1: raw 0.2, magnitude 0.1, and 2 × 0.1 covers it, so the step
    // is 0.2. The range must be positive for log10 to be finite; paintEvent ensures that.
    const double raw = range / 5;
    const double magnitude = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * magnitude)
            return m * magnitude;
    // Ten times the magnitude always exceeds raw, so this is reached only through floating-point
    // rounding.
    return 10 * magnitude;
}

QString itemOf(const QString& label) {
    // The text from the last '(' onwards is dropped, so "steel(12)" becomes "steel". A '(' in the
    // first position is kept, so the label is never cut down to nothing.
    const int cut = label.lastIndexOf(QLatin1Char('('));
    return cut > 0 ? label.left(cut) : label;
}

} // namespace

void ChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString family = canvas::cjkFamily();
    QFont font(family, 9);
    QFont titleFont(family, 12, QFont::Bold);
    // A 6-pixel margin on every side; all further layout is measured inside it.
    const QRect all = rect().adjusted(6, 6, -6, -6);

    // Title in red.
    p.setFont(titleFont);
    p.setPen(Qt::red);
    const int titleHeight = QFontMetrics(titleFont).height() + 6;
    p.drawText(QRect(all.left(), all.top(), all.width(), titleHeight), Qt::AlignCenter, m_model->title);
    p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();

    // Legend on the left: one entry per point.
    QStringList lines;
    QList<QColor> swatches;
    // Each series' total is summed before its entries are added, so every share is relative to its
    // own series. Entries from all six series run on in series order.
    for (const QList<ChartPoint>& s : m_model->series) {
        double total = 0;
        for (const ChartPoint& pt : s)
            total += pt.value;
        for (const ChartPoint& pt : s) {
            lines << legendText(pt, total);
            swatches << pt.colour;
        }
    }
    int legendWidth = 0;
    for (const QString& l : lines)
        legendWidth = qMax(legendWidth, fm.horizontalAdvance(l) + 30);
    // The extra 30 pixels cover the swatch and padding; the legend never takes more than two
    // fifths of the width.
    legendWidth = qMin(legendWidth, all.width() * 2 / 5);
    const QRect body(all.left(), all.top() + titleHeight, all.width(), all.height() - titleHeight);
    if (!lines.isEmpty()) {
        const QRect box(body.left(), body.top(), legendWidth, qMin(body.height(), int(lines.size()) * fm.height() + 8));
        p.setPen(Qt::gray);
        p.setBrush(Qt::white);
        p.drawRect(box);
        int y = box.top() + 4;
        // Lines that would run past the bottom of the box are dropped rather than squeezed, and a
        // line too wide for the box is elided.
        for (int i = 0; i < lines.size() && y + fm.height() <= box.bottom(); ++i, y += fm.height()) {
            p.fillRect(QRect(box.left() + 4, y + 3, 10, fm.height() - 6), swatches.at(i));
            p.setPen(Qt::black);
            p.drawText(QRect(box.left() + 18, y, box.width() - 22, fm.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       fm.elidedText(lines.at(i), Qt::ElideRight, box.width() - 22));
        }
    }

    // The value axis over every point shown, zero included.
    double lo = 0, hi = 0;
    // lo and hi start at 0, so the axis always includes zero even when every value is positive.
    int slotCount = 0;
    for (const QList<ChartPoint>& s : m_model->series) {
        slotCount = qMax(slotCount, int(s.size()));
        for (const ChartPoint& pt : s) {
            lo = qMin(lo, pt.value);
            hi = qMax(hi, pt.value);
        }
    }
    // A flat range, such as all points at zero, becomes 0 to 1 so that the step and the scaling
    // never divide by zero.
    if (hi - lo <= 0)
        hi = lo + 1;
    const double step = niceStep(hi - lo);
    // Both ends are widened out to multiples of the step. Values 3 and 37 give step 10 and an axis
    // from 0 to 40.
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    // Every label of the axis is measured: a step such as 0.2 gives labels wider than both ends ("0.8" past "1").
    const auto axisLabel = [&](double v) { return num::plainNumber(std::abs(v) < step / 1e6 ? 0 : v); };
    int widest = 0;
    // The half-step allowance keeps the last label when repeated float additions land just above
    // hi.
    for (double v = lo; v <= hi + step / 2; v += step)
        widest = qMax(widest, fm.horizontalAdvance(axisLabel(v)));
    const int axisLabelWidth = widest + 8;
    // The depth is the shadow offset in pixels: 8 in 3D mode, otherwise 0.
    const int depth = m_model->view3D ? 8 : 0;
    // The plot starts after the legend plus a 10-pixel gap, if there is a legend, and after the
    // widest axis label. Its top leaves room for the shadow offset.
    const QRect plot(body.left() + (lines.isEmpty() ? 0 : legendWidth + 10) + axisLabelWidth, body.top() + depth + 4, 0,
                     0);
    QRect area = plot;
    area.setRight(body.right() - depth - 4);
    // One text line at the bottom is left free for the category labels.
    area.setBottom(body.bottom() - fm.height() - 6);
    if (area.width() < 20 || area.height() < 20)
        return;
    // This maps lo to the bottom of the area and hi to its top, linearly in between.
    const auto yOf = [&](double v) { return area.bottom() - (v - lo) / (hi - lo) * area.height(); };

    // Grid and axis labels.
    p.setPen(QColor(220, 220, 220));
    for (double v = lo; v <= hi + step / 2; v += step) {
        const double y = yOf(v);
        p.setPen(QColor(225, 225, 225));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left() - axisLabelWidth, y - fm.height() / 2.0, axisLabelWidth - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, axisLabel(v));
    }
    p.setPen(Qt::black);
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.topLeft(), area.bottomLeft());
    if (slotCount == 0)
        return;
    // Each slot is one category position. The number of slots is the length of the longest series,
    // so shorter series leave their last slots empty.
    const double slot = double(area.width()) / slotCount;
    const auto centre = [&](int i) { return area.left() + slot * (i + 0.5); };

    // Category labels: the item of the first series holding the point.
    for (int i = 0; i < slotCount; ++i)
        for (const QList<ChartPoint>& s : m_model->series)
            if (i < s.size()) {
                p.drawText(QRectF(area.left() + slot * i, area.bottom() + 3, slot, fm.height()), Qt::AlignCenter,
                           fm.elidedText(itemOf(s.at(i).label), Qt::ElideRight, int(slot)));
                break;
            }

    const QColor shadow(150, 150, 150, 160);
    // Bars grow from the zero line, so bars for negative values hang below it.
    const double zeroY = yOf(0);
    // Bars: the amount bars and the quantity bars side by side in each slot.
    const QList<int> barSeries = [&] {
        QList<int> b;
        for (int s : {ChartModel::amountSeries(Kind::Bar), ChartModel::quantitySeries(Kind::Bar)})
            if (!m_model->series[s].isEmpty())
                b << s;
        return b;
    }();
    // All bars share 70% of the slot, with 15% left free on each side. Example: a 100-pixel slot
    // with both bar series gives 35-pixel bars at offsets 15 and 50.
    const double barWidth = barSeries.isEmpty() ? 0 : slot * 0.7 / barSeries.size();
    for (int b = 0; b < barSeries.size(); ++b) {
        const int s = barSeries.at(b);
        for (int i = 0; i < m_model->series[s].size(); ++i) {
            const ChartPoint& pt = m_model->series[s].at(i);
            const double x = area.left() + slot * i + slot * 0.15 + b * barWidth;
            // Taking the minimum and maximum keeps the rectangle's corners in order for both
            // positive and negative values.
            const QRectF bar(QPointF(x, qMin(zeroY, yOf(pt.value))), QPointF(x + barWidth, qMax(zeroY, yOf(pt.value))));
            if (depth)
                p.fillRect(bar.translated(depth, -depth), shadow);
            p.fillRect(bar, pt.colour);
            p.setPen(Qt::black);
            p.setBrush(Qt::NoBrush);
            p.drawRect(bar);
            // Amount bars are marked with their value alone; quantity bars are marked with the
            // item and the value.
            const QString mark = s == ChartModel::amountSeries(Kind::Bar)
                                     ? num::plainNumber(pt.value)
                                     : itemOf(pt.label) + QLatin1Char(' ') + num::plainNumber(pt.value);
            p.drawText(QRectF(bar.left() - slot / 2, bar.top() - fm.height() - depth, barWidth + slot, fm.height()),
                       Qt::AlignCenter, fm.elidedText(mark, Qt::ElideRight, int(barWidth + slot)));
        }
    }
    // Lines, then points, each point in its own colour.
    for (int s : {ChartModel::amountSeries(Kind::Line), ChartModel::quantitySeries(Kind::Line),
                  ChartModel::amountSeries(Kind::Point), ChartModel::quantitySeries(Kind::Point)}) {
        const QList<ChartPoint>& pts = m_model->series[s];
        const bool line = s == ChartModel::amountSeries(Kind::Line) || s == ChartModel::quantitySeries(Kind::Line);
        for (int i = 0; i < pts.size(); ++i) {
            const QPointF at(centre(i), yOf(pts.at(i).value));
            if (line && i > 0) {
                const QPointF from(centre(i - 1), yOf(pts.at(i - 1).value));
                if (depth) {
                    p.setPen(QPen(shadow, 3));
                    p.drawLine(from + QPointF(depth, -depth), at + QPointF(depth, -depth));
                }
                p.setPen(QPen(pts.at(i).colour, 2));
                p.drawLine(from, at);
            }
            // Dots on lines have radius 3 and stand-alone points radius 5. Their shadow is offset
            // by half the depth.
            const double r = line ? 3 : 5;
            if (depth) {
                p.setPen(Qt::NoPen);
                p.setBrush(shadow);
                p.drawEllipse(at + QPointF(depth / 2.0, -depth / 2.0), r, r);
            }
            p.setPen(Qt::black);
            p.setBrush(pts.at(i).colour);
            p.drawEllipse(at, r, r);
        }
    }
}

} // namespace charts
