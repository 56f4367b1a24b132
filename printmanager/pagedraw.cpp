#include "pagedraw.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace qxprinter {
namespace {

constexpr double kThick = 0.02;
constexpr double kThin = 0.01; // one device pixel at the canvas's finest
constexpr double kMargin = 0.02;
constexpr double kPaperFoot = 0.4; // the strip at the paper's foot no printer prints on

canvas::Align alignOf(const QString& word) {
    if (word == QStringLiteral("靠左"))
        return canvas::Align::Left;
    if (word == QStringLiteral("靠右"))
        return canvas::Align::Right;
    return canvas::Align::Center;
}

canvas::FontSpec font(double size, bool bold = false, const QString& family = {}, bool underline = false) {
    canvas::FontSpec f;
    f.pointSize = std::max(1.0, size);
    f.bold = bold;
    f.family = family;
    f.underline = underline;
    return f;
}

// A line of a font: 51.282 points per inch, the same measure 表尾跟随 moves the footer by.
double lineHeight(const canvas::FontSpec& f) {
    return f.pointSize / 51.282;
}

// Most cells fit their column by far: a measure kept for one run answers those, and only the others are cut by
// the canvas.
class Fitter {
public:
    Fitter() : m_device(1, 1, QImage::Format_RGB32) {
        m_device.setDotsPerMeterX(int(kDpi / 0.0254));
        m_device.setDotsPerMeterY(int(kDpi / 0.0254));
    }
    QString operator()(const QString& s, double width, const canvas::FontSpec& f) {
        return fits(s, width, f) ? s : cutText(s, width, f);
    }
    bool fits(const QString& s, double width, const canvas::FontSpec& f) {
        // No glyph of the print fonts is wider than 1.1 em: short texts need no measuring.
        if (s.size() * f.pointSize / 72 * 1.1 <= width)
            return true;
        std::unique_ptr<QFontMetricsF>& fm = m_metrics[{f.pointSize, f.bold, f.italic, f.family}];
        if (!fm)
            fm = std::make_unique<QFontMetricsF>(f.font(), &m_device);
        if (fm->horizontalAdvance(s) / kDpi <= width * 0.9)
            return true;
        return canvas::PrintCanvas::textWidth(s, f) <= width;
    }

private:
    static constexpr int kDpi = 1200;
    QImage m_device;
    std::map<std::tuple<double, bool, bool, QString>, std::unique_ptr<QFontMetricsF>> m_metrics;
};

class PageWriter {
public:
    PageWriter(canvas::Page& page, Fitter& fit) : m_page(page), m_fit(fit) {}

    // Text standing on `baseline` inside [x, x + width].
    void text(double x, double width, double baseline, const QString& s, canvas::Align align,
              const canvas::FontSpec& f) {
        if (s.isEmpty() || width <= 0)
            return;
        canvas::PageOp op;
        op.kind = canvas::PageOp::Text;
        const double h = lineHeight(f);
        op.box = QRectF(x, baseline - h, width, h);
        op.font = f;
        op.align = align;
        op.text = m_fit(s, width, f);
        m_page.ops << std::move(op);
    }
    // Kept until the page is done (finish()): the sides cells share are drawn once, as one line per run.
    void line(double x1, double y1, double x2, double y2, double width, const QColor& colour) {
        if (y1 == y2)
            m_sides.push_back({false, y1, std::min(x1, x2), std::max(x1, x2), width, colour.rgba(), colour});
        else if (x1 == x2)
            m_sides.push_back({true, x1, std::min(y1, y2), std::max(y1, y2), width, colour.rgba(), colour});
        else
            add(QPointF(x1, y1), QPointF(x2, y2), width, colour);
    }
    // The kept sides onto the page: touching or overlapping sides of one line, width and colour as one line, the
    // horizontal ones first so that the verticals lie over them where they cross, as each cell drew them.
    void finish() {
        std::sort(m_sides.begin(), m_sides.end(), [](const Side& a, const Side& b) {
            return std::tie(a.vertical, a.at, a.width, a.rgba, a.from) <
                   std::tie(b.vertical, b.at, b.width, b.rgba, b.from);
        });
        for (size_t i = 0; i < m_sides.size();) {
            const Side& s = m_sides[i];
            double to = s.to;
            size_t j = i + 1;
            for (; j < m_sides.size(); ++j) {
                const Side& n = m_sides[j];
                if (n.vertical != s.vertical || n.at != s.at || n.width != s.width || n.rgba != s.rgba ||
                    n.from > to + 1e-9)
                    break;
                to = std::max(to, n.to);
            }
            if (s.vertical)
                add(QPointF(s.at, s.from), QPointF(s.at, to), s.width, s.colour);
            else
                add(QPointF(s.from, s.at), QPointF(to, s.at), s.width, s.colour);
            i = j;
        }
        m_sides.clear();
    }
    // A side of a table cell: the outer sides thick and black, the inner ones thin in the table colour.
    void side(double x1, double y1, double x2, double y2, bool thick, const QColor& inner) {
        line(x1, y1, x2, y2, thick ? kThick : kThin, thick ? QColor(Qt::black) : inner);
    }
    // A table cell's sides, each thick or thin; a side a text runs over (`openLeft`, `openRight`) is not drawn.
    void cell(const QRectF& box, bool thickLeft, bool thickTop, bool thickRight, bool thickBottom, const QColor& inner,
              bool openLeft = false, bool openRight = false) {
        side(box.left(), box.top(), box.right(), box.top(), thickTop, inner);
        side(box.left(), box.bottom(), box.right(), box.bottom(), thickBottom, inner);
        if (!openLeft)
            side(box.left(), box.top(), box.left(), box.bottom(), thickLeft, inner);
        if (!openRight)
            side(box.right(), box.top(), box.right(), box.bottom(), thickRight, inner);
    }
    // The texts of one row of columns standing on `baseline`, `margin` inside their cells. A text wider than its
    // cell runs on over the empty cells to its right, as in a spreadsheet, and starts at its cell's left; the
    // first cell that is not empty stops it, and what still does not fit is cut at a whole character. Returns, per
    // column, the last column its text reaches (itself when the text stays in its cell).
    QList<int> texts(const QList<double>& left, const QList<double>& width, double baseline, double margin,
                     const std::function<QString(int)>& textOf, canvas::Align align, const canvas::FontSpec& f) {
        QList<int> reach;
        for (int c = 0; c < left.size(); ++c)
            reach << c;
        for (int c = 0; c < left.size(); ++c) {
            if (width[c] <= 0)
                continue;
            const QString s = textOf(c);
            if (s.isEmpty())
                continue;
            double room = width[c] - 2 * margin;
            if (m_fit.fits(s, room, f)) {
                text(left[c] + margin, room, baseline, s, align, f);
                continue;
            }
            if (isFigure(s)) {
                // Fewer digits would be another figure: the cell says the figure does not fit.
                text(left[c] + margin, room, baseline, notFitting(room, f), align, f);
                continue;
            }
            const double need = canvas::PrintCanvas::textWidth(s, f);
            for (int n = c + 1; n < left.size() && room < need; ++n) {
                if (width[n] <= 0)
                    continue; // a hidden column is not on the page
                if (!textOf(n).isEmpty())
                    break;
                room = left[n] + width[n] - margin - (left[c] + margin);
                reach[c] = n;
            }
            text(left[c] + margin, room, baseline, s, room > width[c] - 2 * margin ? canvas::Align::Left : align, f);
        }
        return reach;
    }

private:
    struct Side {
        bool vertical;
        double at, from, to; // the line's x (vertical) or y, and its span along it
        double width;
        QRgb rgba;
        QColor colour;
    };
    void add(const QPointF& from, const QPointF& to, double width, const QColor& colour) {
        canvas::PageOp op;
        op.kind = canvas::PageOp::Line;
        op.from = from;
        op.to = to;
        op.lineWidth = width;
        op.colour = colour;
        m_page.ops << std::move(op);
    }

    // As many "#" as fill the room.
    QString notFitting(double room, const canvas::FontSpec& f) {
        QString hashes;
        while (m_fit.fits(hashes + QLatin1Char('#'), room, f))
            hashes += QLatin1Char('#');
        return hashes;
    }

    canvas::Page& m_page;
    Fitter& m_fit;
    std::vector<Side> m_sides;
};

// A character a figure is written with: ASCII letters, digits and signs, and the currency sign.
bool figureCharacter(QChar c) {
    return (c.unicode() > 0x20 && c.unicode() < 0x7f) || c == QChar(u'¥') || c == QChar(u'￥');
}

// Column geometry of the print grid: left edges and widths (0 for a hidden column), first and last printed.
struct Columns {
    QList<double> left, width;
    int first = -1, last = -1;
};

Columns columnsOf(const GridModel& print, double tableLeft) {
    Columns c;
    double x = tableLeft;
    for (int i = 0; i < print.columnCount(); ++i) {
        const int w = print.columnWidth(i);
        c.left << x;
        c.width << (w > 0 ? w / 10.0 : 0.0);
        x += c.width.last();
        if (w > 0) {
            if (c.first < 0)
                c.first = i;
            c.last = i;
        }
    }
    return c;
}

// The cells of one table row from `top`: the sides between cells that a text runs over (`reach`, from
// PageWriter::texts) are left out, as a spreadsheet leaves them; the table's outer frame always stays.
void cells(PageWriter& w, const Columns& cols, const QList<int>& reach, double top, double height, bool thickTop,
           bool thickBottom, const QColor& inner) {
    QList<bool> covered(cols.width.size(), false); // the left side of the column lies under a text
    for (int c = 0; c <= cols.last; ++c)
        for (int n = c + 1; n <= reach[c]; ++n)
            covered[n] = true;
    for (int c = 0; c <= cols.last; ++c) {
        if (cols.width[c] <= 0)
            continue;
        int next = c + 1;
        while (next <= cols.last && cols.width[next] <= 0)
            ++next;
        const bool openRight = c != cols.last && next <= cols.last && covered[next];
        const bool openLeft = c != cols.first && covered[c];
        w.cell(QRectF(cols.left[c], top, cols.width[c], height), c == cols.first, thickTop, c == cols.last, thickBottom,
               inner, openLeft, openRight);
    }
}

QString pageNoText(int pageNo) {
    return QStringLiteral("第  %1  页").arg(pageNo);
}

canvas::FontSpec footFont(const PageSettings& s) {
    return font(s.footSize, s.footBold, s.footFamily, s.footUnderline);
}

// A footer text and where it prints: between x0 and x1, standing on its line.
struct FooterText {
    enum Kind { Note2, Note1, PageNo, Operator };
    Kind kind;
    QString text; // the page number: the last page's, the widest
    canvas::Align align;
    int line = 0; // 0: the footer line, 1 the line above it, and so on up
    double x0 = 0, x1 = 0;
};

// Sets out the texts of one footer line: the left-aligned ones side by side from the left edge, the right-aligned
// ones side by side ending at the right edge, one centred between. False when two would overprint or one would
// leave the edges (a text alone on its line always fits: it is cut to the edges).
bool arrangeLine(const QList<FooterText*>& line, const PageSettings& s, const canvas::FontSpec& foot, double gap) {
    const double span = s.right - s.left;
    const auto width = [&](const FooterText* t) {
        return std::min(canvas::PrintCanvas::textWidth(t->text, foot), std::max(span, 0.0));
    };
    double rightTotal = -gap;
    int centred = 0;
    for (const FooterText* t : line) {
        if (t->align == canvas::Align::Right)
            rightTotal += width(t) + gap;
        centred += t->align == canvas::Align::Center;
    }
    if (centred > 1)
        return false;
    double left = s.left, right = s.right - rightTotal;
    for (FooterText* t : line) {
        const double w = width(t);
        double& x = t->align == canvas::Align::Right ? right : left;
        if (t->align == canvas::Align::Center) {
            t->x0 = (s.left + s.right - w) / 2;
        } else {
            t->x0 = x;
            x += w + gap;
        }
        t->x1 = t->x0 + w;
    }
    if (line.size() < 2)
        return true;
    QList<const FooterText*> byPlace(line.begin(), line.end());
    std::sort(byPlace.begin(), byPlace.end(), [](const FooterText* a, const FooterText* b) { return a->x0 < b->x0; });
    constexpr double eps = 1e-9;
    if (byPlace.first()->x0 < s.left - eps || byPlace.last()->x1 > s.right + eps)
        return false;
    for (qsizetype i = 1; i < byPlace.size(); ++i)
        if (byPlace[i - 1]->x1 + gap > byPlace[i]->x0 + eps)
            return false;
    return true;
}

// The footer: note two, the page number and the operator on the footer line, note one on the line above, each
// placed by its position word. A text that would overprint one before it on its line (the same position, or
// texts too long to share the line) moves up a line, so that every footer text stays readable.
QList<FooterText> footerTexts(const PageSettings& s, int lastPage = 99999) {
    QList<FooterText> texts;
    if (!s.note2.isEmpty())
        texts.append({FooterText::Note2, s.note2, alignOf(s.note2Pos), 0});
    if (!s.note1.isEmpty())
        texts.append({FooterText::Note1, s.note1, alignOf(s.note1Pos), 1});
    if (s.printPageNo)
        texts.append({FooterText::PageNo, pageNoText(lastPage), alignOf(s.pageNoPos), 0});
    if (s.printOperator)
        texts.append(
            {FooterText::Operator, QStringLiteral("[制表]操作员:") + s.operatorName, alignOf(s.operatorPos), 0});
    const canvas::FontSpec foot = footFont(s);
    const double gap = foot.pointSize / 72; // one em between texts that share a line
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (;; ++texts[i].line) {
            QList<FooterText*> line;
            for (qsizetype j = 0; j <= i; ++j)
                if (texts[j].line == texts[i].line)
                    line << &texts[j];
            if (arrangeLine(line, s, foot, gap))
                break;
        }
    }
    // The later texts changed the places of the earlier ones on their lines: set each line out once more.
    for (int l = 0; l < int(texts.size()) + 1; ++l) {
        QList<FooterText*> line;
        for (FooterText& t : texts)
            if (t.line == l)
                line << &t;
        arrangeLine(line, s, foot, gap);
    }
    return texts;
}

// The baseline of a footer line: the lines stand the footer size / 45 inches apart, upwards from the footer line.
double footerBaseline(const PageSettings& s, double footLine, int line) {
    return footLine - line * s.footSize / 45;
}

void drawFrame(PageWriter& w, const PageSettings& s, const QList<FooterText>& footer, double footLine, int pageNo,
               double pageWidth) {
    const QString title = (s.printCompany ? s.company : QString()) + s.reportName;
    w.text(0, pageWidth, s.titleTop, title, canvas::Align::Center,
           font(s.titleSize, s.titleBold, s.titleFamily, s.titleUnderline));

    const canvas::FontSpec foot = footFont(s);
    // A little room beyond the measured width, so that the text is not cut for a rounding.
    constexpr double slack = 0.02;
    for (const FooterText& t : footer) {
        const double x0 = t.align == canvas::Align::Left    ? t.x0
                          : t.align == canvas::Align::Right ? t.x0 - slack
                                                            : t.x0 - slack / 2;
        w.text(x0, t.x1 - t.x0 + slack, footerBaseline(s, footLine, t.line),
               t.kind == FooterText::PageNo ? pageNoText(pageNo) : t.text, t.align, foot);
    }

    if (s.printDate) {
        const QString date = QStringLiteral("日期:") + s.today.toString(QStringLiteral("yyyy-MM-dd"));
        const canvas::FontSpec dateFont = font(s.footSize, false, s.footFamily);
        double centre = s.datePos == QStringLiteral("靠左") ? s.tableLeft + 0.5 : s.right - 0.5;
        // A large footer size would push the date off the paper: it stays on it.
        const double half = canvas::PrintCanvas::textWidth(date, dateFont) / 2;
        if (2 * half <= pageWidth)
            centre = std::clamp(centre, half, pageWidth - half);
        w.text(centre - 2, 4, s.tableTop - 0.03, date, canvas::Align::Center, dateFont);
    }
}

void drawHeader(PageWriter& w, const PageSettings& s, const GridModel& header) {
    if (!s.headerVisible)
        return;
    double y = s.tableTop;
    for (int r = 1; r < header.rowCount(); ++r) {
        const canvas::FontSpec f = font(header.rowHeight(r) / 2.0, false, s.headerFamily);
        y += lineHeight(f);
        QList<double> left, width;
        double x = s.tableLeft;
        for (int c = 1; c < header.columnCount(); ++c) {
            left << x;
            width << (header.columnWidth(c) > 0 ? header.columnWidth(c) / 80.0 : 0);
            x += width.last();
        }
        w.texts(
            left, width, y, 0, [&](int c) { return header.cell(c + 1, r); }, alignOf(s.headerAlign), f);
    }
}

// The lowest a footer line may stand: the footer stays on the paper.
double lowestFootLine(const PageSettings& s) {
    return s.paper.height() - kPaperFoot;
}

double footLineOnPaper(const PageSettings& s, double footLine) {
    return std::min(footLine, lowestFootLine(s));
}

// The top of the footer texts drawn on and above the footer line (the paper's foot when there are none).
double footerTop(const PageSettings& s, double footLine) {
    const QList<FooterText> texts = footerTexts(s);
    if (texts.isEmpty())
        return s.paper.height() - kPaperFoot;
    int highest = 0;
    for (const FooterText& t : texts)
        highest = std::max(highest, t.line);
    return footerBaseline(s, footLine, highest) - lineHeight(font(s.footSize, s.footBold, s.footFamily));
}

double bodyTop(const PageSettings& s) {
    return s.tableTop + s.headerArea / 150.0 + lineHeight(font(s.colTitleSize, s.colTitleBold, s.colTitleFamily));
}

int rowsAbove(const PageSettings& s, double limit) {
    const double bodyHeight = lineHeight(font(s.bodySize, false, s.bodyFamily));
    const int fit = int(std::floor((limit - bodyTop(s)) / bodyHeight + 1e-9));
    return std::clamp(fit, 1, std::max(s.rowsPerPage, 1));
}

// Column widths between `lower` and `upper` that add up to no more than `room` (which holds the lower ones): the
// widest give way first, each kept at `upper` up to a common cap, the tenths left over to the first capped columns.
QList<int> narrowedWidest(const QList<int>& lower, const QList<int>& upper, const QList<int>& columns, int room) {
    const auto at = [&](int c, int cap) { return std::max(lower[c], std::min(upper[c], cap)); };
    const auto sum = [&](int cap) {
        int total = 0;
        for (const int c : columns)
            total += at(c, cap);
        return total;
    };
    int low = 0, high = 0;
    for (const int c : columns)
        high = std::max(high, upper[c]);
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (sum(mid) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    QList<int> out = lower;
    int left = room - sum(low);
    for (const int c : columns) {
        out[c] = at(c, low);
        if (left > 0 && upper[c] > out[c]) {
            ++out[c];
            --left;
        }
    }
    return out;
}

} // namespace

bool isFigure(const QString& text) {
    const QString t = text.trimmed();
    if (isNumber(t))
        return true;
    bool digit = false;
    for (const QChar c : t) {
        if (!figureCharacter(c))
            return false;
        digit |= c.isDigit();
    }
    return digit;
}

QString cutAtFigures(const QString& text, const std::function<bool(const QString&)>& fits) {
    if (fits(text))
        return text;
    qsizetype n = text.size();
    while (n > 0 && !fits(text.left(n)))
        --n;
    // The figure the cut falls in goes whole or not at all.
    qsizetype start = n;
    if (n > 0 && n < text.size() && figureCharacter(text.at(n - 1)) && figureCharacter(text.at(n)))
        while (start > 0 && figureCharacter(text.at(start - 1)))
            --start;
    // A figure left out (a run of letters, digits and signs with a digit) leaves its mark: as many "#" as fit.
    bool lost = false, digit = false;
    for (qsizetype i = start; i <= text.size() && !lost; ++i) {
        if (i < text.size() && figureCharacter(text.at(i))) {
            digit |= text.at(i).isDigit();
            continue;
        }
        lost = digit;
        digit = false;
    }
    if (!lost)
        return text.left(n);
    QString kept = text.left(start);
    while (!kept.isEmpty() && !fits(kept + QLatin1Char('#')))
        kept.chop(1);
    QString hashes;
    while (fits(kept + hashes + QLatin1Char('#')))
        hashes += QLatin1Char('#');
    return kept + hashes;
}

QString cutText(const QString& text, double width, const canvas::FontSpec& font) {
    return cutAtFigures(text, [&](const QString& t) { return canvas::PrintCanvas::textWidth(t, font) <= width; });
}

bool isNumber(const QString& text) {
    // Plain and grouped figures, with a sign, a currency sign or a percent sign.
    static const QRegularExpression figure(QStringLiteral("^[-+]?[¥$]?(\\d+|\\d{1,3}(,\\d{3})+)?(\\.\\d+)?%?$"));
    const QString t = text.trimmed();
    return t.contains(QRegularExpression(QStringLiteral("\\d"))) && figure.match(t).hasMatch();
}

int rowsThatFit(const PageSettings& s) {
    // With 表尾跟随 the footer moves under the table: the paper's foot is the limit.
    const double foot = s.footFollow ? lowestFootLine(s) : footLineOnPaper(s, s.footLine);
    return rowsAbove(s, std::min(footerTop(s, foot), s.paper.height() - kPaperFoot));
}

QList<int> widthsWithin(const PageSettings& s, const GridModel& print, double room) {
    QList<int> width;
    for (int c = 0; c < print.columnCount(); ++c)
        width << print.columnWidth(c);
    QList<int> printed;
    for (int c = 0; c < width.size(); ++c)
        if (width[c] > 0)
            printed << c;
    // What each column needs, in the order it gives it up: first the room no text needs, then the room texts running
    // on from the left take in it, then its free texts whole, then all but its narrowest; its figures whole it keeps.
    enum { Least, Figures, Texts, RunOn, Whole, Levels };
    std::array<QList<int>, Levels> need;
    for (QList<int>& n : need)
        n = QList<int>(width.size(), 0);
    const canvas::FontSpec titleFont = font(s.colTitleSize, s.colTitleBold, s.colTitleFamily);
    const canvas::FontSpec bodyFont = font(s.bodySize, false, s.bodyFamily);
    const auto tenths = [](double inches) { return int(std::ceil(inches * 10 - 1e-9)); };
    for (int r = 0; r < print.rowCount(); ++r) {
        const canvas::FontSpec& f = r == 0 ? titleFont : bodyFont;
        for (qsizetype i = 0; i < printed.size(); ++i) {
            const int c = printed[i];
            const QString text = print.cell(c, r);
            if (text.isEmpty())
                continue;
            // The captions are words, whatever they hold.
            const bool figure = r > 0 && isFigure(text);
            QList<int>& own = need[figure ? Figures : Texts];
            // No glyph is wider than 1.1 em: a text that short is measured only when it could be the widest.
            if (tenths(text.size() * f.pointSize / 72 * 1.1 + 2 * kMargin) <= std::min(own[c], width[c]))
                continue;
            const int wanted = tenths(canvas::PrintCanvas::textWidth(text, f) + 2 * kMargin);
            own[c] = std::max(own[c], std::min(wanted, width[c]));
            // A text wider than its cell runs on over the empty cells beside it and wants what it lacks there.
            int wanting = wanted - width[c];
            for (qsizetype j = i + 1; !figure && wanting > 0 && j < printed.size(); ++j) {
                const int n = printed[j];
                if (!print.cell(n, r).isEmpty())
                    break;
                need[RunOn][n] = std::max(need[RunOn][n], std::min(wanting, width[n]));
                wanting -= width[n];
            }
        }
    }
    for (const int c : printed) {
        need[Least][c] = std::min(3, width[c]);
        need[Whole][c] = width[c];
        for (int k = Figures; k < Levels; ++k)
            need[k][c] = std::max(need[k][c], need[k - 1][c]);
    }
    const int fit = int(std::floor(room + 1e-9));
    // The columns kept: all whose figures fit whole, from the left; the others are left out, so that no kept
    // column shows its figures as "#". A first column too wide even alone keeps the whole room.
    QList<int> kept;
    int figures = 0;
    for (const int c : printed) {
        if (figures + need[Figures][c] > fit)
            break;
        figures += need[Figures][c];
        kept << c;
    }
    if (kept.isEmpty() && !printed.isEmpty()) {
        kept << printed.first();
        need[Figures][printed.first()] = need[Least][printed.first()] =
            std::max(0, std::min(fit, width[printed.first()]));
    }
    for (const int c : printed)
        if (!kept.contains(c))
            width[c] = 0;
    std::array<int, Levels> total{};
    for (const int c : kept)
        for (int k = Least; k < Levels; ++k)
            total[k] += need[k][c];
    if (total[Whole] <= fit)
        return width;
    if (total[RunOn] <= fit) {
        // The room no text needs goes first, from every column in proportion to what it has of it.
        const int spare = total[Whole] - total[RunOn], over = total[Whole] - fit;
        for (const int c : kept)
            width[c] -= int(std::ceil(double(width[c] - need[RunOn][c]) * over / spare - 1e-9));
        return width;
    }
    // Then what is needed gives way a level at a time, the widest first: a run-on text's room, then free texts (cut
    // at a whole character) down to their column's figures.
    for (int k = Texts; k >= Figures; --k) {
        if (total[k] > fit)
            continue;
        const QList<int> given = narrowedWidest(need[k], need[k + 1], kept, fit);
        for (const int c : kept)
            width[c] = given[c];
        return width;
    }
    for (const int c : kept)
        width[c] = need[Figures][c];
    return width;
}

double followedFootLine(const PageSettings& s, int printRows) {
    const int k = printRows < s.rowsPerPage ? printRows - 1 : s.rowsPerPage;
    return s.bodySize * k / 51.282 + s.colTitleSize / 51.282 + s.headerGridHeight / 51.282 + 0.35;
}

double tableRoom(const PageSettings& s) {
    return s.right > s.tableLeft ? std::min(s.right, s.paper.width()) * 10 - s.tableLeft * 10 : 73;
}

DrawnPages drawPagesOn(const PageSettings& settings, const GridModel& print, const GridModel& header,
                       const QSizeF& paper) {
    PageSettings s = settings;
    const double margin = std::max(0.0, settings.paper.width() - settings.right);
    s.paper = paper;
    s.right = std::min(settings.right, paper.width() - margin);
    GridModel narrowed = print;
    const QList<int> widths = widthsWithin(s, narrowed, tableRoom(s));
    int kept = 0, left = 0;
    for (int c = 0; c < narrowed.columnCount(); ++c) {
        if (print.columnWidth(c) > 0)
            ++(widths[c] > 0 ? kept : left);
        narrowed.setColumnWidth(c, widths[c]);
    }
    DrawnPages out = drawPages(s, narrowed, header);
    if (left == 0)
        return out;
    // The paper leaves columns out: each page says so in red above its title, as the window does for its paper.
    canvas::PageOp note;
    note.kind = canvas::PageOp::Text;
    note.colour = Qt::red;
    note.text = QStringLiteral("纸张宽度只能打印前%1列，其余%2列不打印。").arg(kept).arg(left);
    note.font = font(settings.footSize, false, settings.footFamily);
    note.box = QRectF(s.left, 0.1, std::max(s.right - s.left, 0.1), 0.3);
    // Smaller type on paper too narrow for the line: the note is read whole.
    if (const double wide = canvas::PrintCanvas::textWidth(note.text, note.font); wide > note.box.width())
        note.font.pointSize = std::max(1.0, std::floor(note.font.pointSize * note.box.width() / wide));
    for (canvas::Page& page : out.document.pages)
        page.ops.prepend(note);
    return out;
}

DrawnPages drawPages(const PageSettings& settings, const GridModel& print, const GridModel& header) {
    DrawnPages out;
    out.document.relayout = [settings, print, header](const QSizeF& paper) {
        return drawPagesOn(settings, print, header, paper).document;
    };
    out.document.title = QStringLiteral("Vorda打印管理器");
    out.document.setupTitle = QStringLiteral("打印设置");
    out.document.previewTitle = QStringLiteral("Vorda报表打印预览");
    // The report engine's preview: maximised, the paper at its own size.
    out.document.previewMaximised = true;
    out.document.previewZoom = 1;
    if (settings.paper.width() > 0 && settings.paper.height() > 0)
        out.document.paper = settings.paper;
    const double pageWidth = out.document.paper.width();
    double footLine = footLineOnPaper(settings, settings.footLine);
    const Columns cols = columnsOf(print, settings.tableLeft);
    const canvas::FontSpec titleFont = font(settings.colTitleSize, settings.colTitleBold, settings.colTitleFamily);
    const canvas::FontSpec bodyFont = font(settings.bodySize, false, settings.bodyFamily);
    const double titleHeight = lineHeight(titleFont), bodyHeight = lineHeight(bodyFont);
    const int lastRow = print.rowCount() - 1; // grid rows 1 .. last are the body
    const int perPage = rowsThatFit(settings);
    // The room the footer makes for the page number (the rows were fitted under room for the widest).
    const QList<FooterText> footer = footerTexts(settings, std::max(1, (lastRow + perPage - 1) / perPage));
    bool follow = settings.footFollow;
    Fitter fit;

    int row = 1;
    int pageNo = 0;
    do {
        ++pageNo;
        canvas::Page page;
        page.number = pageNo;
        PageWriter w(page, fit);
        if (follow) {
            PageSettings fitted = settings;
            fitted.rowsPerPage = perPage;
            footLine = followedFootLine(fitted, print.rowCount());
            // The footer follows the table: never above the last row of the first page, never off the paper.
            const int rows = std::min(perPage, lastRow);
            const double under = bodyTop(settings) + rows * bodyHeight + (footLine - footerTop(settings, footLine));
            footLine = footLineOnPaper(settings, std::max(footLine, under));
            out.movedFootLine = footLine;
            follow = false; // the window's change of the footer line unticks 表尾跟随
        }
        drawFrame(w, settings, footer, footLine, pageNo, pageWidth);
        drawHeader(w, settings, header);

        // Column titles under the designed header.
        double top = settings.tableTop + settings.headerArea / 150.0;
        QList<int> reach = w.texts(
            cols.left, cols.width, top + titleHeight, kMargin, [&](int c) { return print.cell(c, 0); },
            alignOf(settings.colTitleAlign), titleFont);
        cells(w, cols, reach, top, titleHeight, true, false, settings.tableColour);
        top += titleHeight;

        for (int onPage = 1; onPage <= perPage && row <= lastRow; ++onPage, ++row) {
            const bool closing = row == lastRow || onPage == perPage;
            reach = w.texts(
                cols.left, cols.width, top + bodyHeight, kMargin, [&](int c) { return print.cell(c, row); },
                alignOf(settings.bodyAlign), bodyFont);
            cells(w, cols, reach, top, bodyHeight, false, closing, settings.tableColour);
            top += bodyHeight;
        }
        w.finish();
        out.document.pages << std::move(page);
    } while (row <= lastRow);
    return out;
}

} // namespace qxprinter
