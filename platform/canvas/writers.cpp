/*
 * Writes a recorded Document as HTML, RTF or plain text. Each writer walks the pages and their ops
 * in order. HTML places every text, line and shade as an absolutely positioned block in inches.
 * RTF turns texts and horizontal rules into frames positioned in twips on the page. Plain text
 * lays the texts onto a character grid per page. Images are left out of all three, and cellWidth()
 * gives the two-column width of East Asian characters that the grid and its column count rely on.
 */
#include "writers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace canvas {

namespace {

QString inches(double v) {
    // Three decimals and an "in" unit: 0.6 becomes "0.600in".
    return QString::number(v, 'f', 3) + QStringLiteral("in");
}

int twips(double inchesValue) {
    // There are 1440 twips per inch, rounded: 8.27 inches is 11908.8, written 11909.
    return int(std::lround(inchesValue * 1440));
}

const char* htmlAlign(Align a) {
    switch (a) {
    case Align::Center:
        return "center";
    case Align::Right:
        return "right";
    case Align::Left:
        break;
    }
    return "left";
}

QString rtfEscape(const QString& text) {
    QString out;
    for (char32_t c : text.toUcs4()) {
        // The three RTF control characters are escaped with a backslash.
        if (c == '\\' || c == '{' || c == '}') {
            out += QLatin1Char('\\');
            out += QChar(c);
        } else if (c >= 0x20 && c < 0x80) {
            out += QChar(c);
        } else if (c < 0x20) {
            // Control characters, tabs and line breaks among them, become spaces.
            out += QLatin1Char(' ');
        } else {
            // RTF takes 16-bit signed values; characters above the BMP go as their surrogate pair.
            const QString units = QString::fromUcs4(&c, 1);
            for (QChar u : units)
                out += QStringLiteral("\\u%1?").arg(int(qint16(u.unicode())));
        }
    }
    return out;
}

QString fontStyle(const FontSpec& f) {
    QString css;
    if (f.bold)
        css += QStringLiteral(";font-weight:bold");
    if (f.italic)
        css += QStringLiteral(";font-style:italic");
    if (f.underline)
        css += QStringLiteral(";text-decoration:underline");
    // Single quotes are removed from the family so it cannot close the quoted CSS name, and the
    // CJK family and sans-serif follow it as fallbacks; each rule starts with ";" because it is
    // appended after font-size.
    if (!f.family.isEmpty())
        css += QStringLiteral(";font-family:'%1','%2',sans-serif")
                   .arg(QString(f.family).remove(QLatin1Char('\'')).toHtmlEscaped(), cjkFamily());
    return css;
}

} // namespace

int cellWidth(char32_t c) {
    // East Asian wide and full-width ranges.
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
        (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
        (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD))
        return 2;
    // Everything else, narrow Latin and the half-width forms included, takes one column.
    return 1;
}

QByteArray toHtml(const Document& doc) {
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
             .arg(doc.title.toHtmlEscaped());
    h += QStringLiteral("<style>\nbody{margin:0;background:#888}\n"
                        ".page{position:relative;background:#fff;margin:0.2in auto;overflow:hidden;"
                        "font-family:'%1',sans-serif}\n"
                        ".t{position:absolute;white-space:pre;overflow:hidden;line-height:1}\n"
                        "</style>\n</head>\n<body>\n")
             .arg(cjkFamily());
    // Each page is a block of the paper's size, with overflow hidden so nothing spills outside it.
    for (const Page& page : doc.pages) {
        h += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                 .arg(inches(doc.paper.width()), inches(doc.paper.height()));
        for (const PageOp& op : page.ops) {
            switch (op.kind) {
            case PageOp::Text:
                // The block keeps the cell's position and size, and a top padding of a tenth of
                // its height lowers the single line of text within it.
                h +=
                    QStringLiteral("<div class=\"t\" style=\"left:%1;top:%2;width:%3;height:%4;padding-top:%5;"
                                   "text-align:%6;font-size:%7pt%8\">%9</div>\n")
                        .arg(inches(op.box.left()), inches(op.box.top()), inches(op.box.width()),
                             inches(op.box.height()), inches(op.box.height() * 0.1), QLatin1String(htmlAlign(op.align)),
                             QString::number(op.font.pointSize), fontStyle(op.font), op.text.toHtmlEscaped());
                break;
            case PageOp::Line: {
                // A line becomes a filled block spanning its two ends, at least lineWidth thick
                // each way: from (1, 2) to (3, 2) at 0.01 gives a block 2.000in wide and 0.010in
                // high.
                const double left = qMin(op.from.x(), op.to.x());
                const double top = qMin(op.from.y(), op.to.y());
                const double w = std::fabs(op.to.x() - op.from.x());
                const double hgt = std::fabs(op.to.y() - op.from.y());
                h += QStringLiteral("<div style=\"position:absolute;left:%1;top:%2;width:%3;height:%4;"
                                    "background:%5\"></div>\n")
                         .arg(inches(left), inches(top), inches(qMax(w, op.lineWidth)), inches(qMax(hgt, op.lineWidth)),
                              op.colour.isValid() ? op.colour.name() : QStringLiteral("#000000"));
                break;
            }
            case PageOp::Shade: {
                // This is the same grey as the painter uses (25 percent gives 192), and the last
                // arg() fills all three %5.
                const int grey = 255 - op.shade * 255 / 100;
                h += QStringLiteral("<div style=\"position:absolute;left:%1;top:%2;width:%3;height:%4;"
                                    "background:rgb(%5,%5,%5)\"></div>\n")
                         .arg(inches(op.box.left()), inches(op.box.top()), inches(op.box.width()),
                              inches(op.box.height()))
                         .arg(grey);
                break;
            }
            case PageOp::Image: // pictures go to paper and PDF only
                break;
            }
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    return h.toUtf8();
}

QByteArray toRtf(const Document& doc) {
    QString r;
    r += QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil\\fcharset134 %1;}}\n")
             .arg(rtfEscape(cjkFamily()));
    r += QStringLiteral("{\\info{\\title %1}}\n").arg(rtfEscape(doc.title));
    // The margins are zero because every frame is positioned from the page's corner.
    r += QStringLiteral("\\paperw%1\\paperh%2\\margl0\\margr0\\margt0\\margb0%3\n")
             .arg(twips(doc.paper.width()))
             .arg(twips(doc.paper.height()))
             .arg(doc.landscape() ? QStringLiteral("\\landscape") : QString());
    for (qsizetype p = 0; p < doc.pages.size(); ++p) {
        // \page separates pages, so the first page needs none.
        if (p > 0)
            r += QStringLiteral("\\page\n");
        for (const PageOp& op : doc.pages.at(p).ops) {
            if (op.kind == PageOp::Text) {
                const char* q = op.align == Align::Right ? "\\qr" : op.align == Align::Center ? "\\qc" : "\\ql";
                // Each text is a frame anchored to the page (\pvpg\phpg) at its cell in twips,
                // with an exact height (the minus sign of \absh), and a font size in half-points:
                // 10 pt is \fs20.
                r += QStringLiteral("{\\pard\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh-%4%5\\f0\\fs%6%7 %8\\par}\n")
                         .arg(twips(op.box.left()))
                         .arg(twips(op.box.top()))
                         .arg(twips(op.box.width()))
                         .arg(twips(op.box.height()))
                         .arg(QLatin1String(q))
                         .arg(int(std::lround(op.font.pointSize * 2)))
                         .arg((op.font.bold ? QStringLiteral("\\b") : QString()) +
                              (op.font.underline ? QStringLiteral("\\ul") : QString()))
                         .arg(rtfEscape(op.text));
            } else if (op.kind == PageOp::Line && std::fabs(op.from.y() - op.to.y()) < 1e-6) {
                // A horizontal rule: an empty frame with a bottom border.
                const double left = qMin(op.from.x(), op.to.x());
                // The frame is 20 twips high and placed 20 twips above the rule's y, so its bottom
                // border falls on the rule; other lines, shades and images are not written.
                r += QStringLiteral("{\\pard\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh-20\\brdrb\\brdrs\\brdrw10"
                                    "\\fs2 \\par}\n")
                         .arg(twips(left))
                         .arg(twips(op.from.y()) - 20)
                         .arg(twips(std::fabs(op.to.x() - op.from.x())));
            }
        }
    }
    r += QStringLiteral("}\n");
    // Every text and the family name pass through rtfEscape(), which writes only ASCII, so Latin-1
    // keeps all of it.
    return r.toLatin1();
}

// Characters per inch of the text form: 10, or as many as the fullest cell needs (up to 20), so that a text the page
// shows whole (a document number in its column) is written whole.
static int charactersPerInch(const Document& doc) {
    // Ten characters per inch is the least the text form uses.
    double needed = 10;
    for (const Page& page : doc.pages)
        for (const PageOp& op : page.ops) {
            if (op.kind != PageOp::Text || op.box.width() <= 0)
                continue;
            int cells = 0;
            for (char32_t c : op.text.toUcs4())
                cells += cellWidth(c);
            // This box needs cells / width: 13 cells in a 1 inch box need 13 per inch.
            needed = std::max(needed, cells / op.box.width());
        }
    // The 1e-9 keeps rounding noise from adding a column: 12.0000000001 gives 12, not 13.
    return int(std::ceil(std::min(needed, 20.0) - 1e-9));
}

QByteArray toText(const Document& doc) {
    const int perInch = charactersPerInch(doc);
    // At 10 per inch, A4 gets round(82.7) = 83 columns and round(70.14) = 70 lines at six lines
    // per inch.
    const int columns = int(std::lround(doc.paper.width() * perInch));
    const int lines = int(std::lround(doc.paper.height() * 6));
    QString out;
    for (const Page& page : doc.pages) {
        // Each cell holds one character, or nothing after a wide one.
        QList<QList<char32_t>> grid(lines, QList<char32_t>(columns, U' '));
        QList<QList<bool>> used(lines, QList<bool>(columns, false));
        // A top in inches becomes a row at six per inch, with a quarter row of slack, clamped to
        // the page: 0.6 gives floor(3.85) = 3, and 0.75 gives floor(4.75) = 4.
        const auto rowOf = [&](double y) { return qBound(0, int(std::floor(y * 6 + 0.25)), lines - 1); };
        for (const PageOp& op : page.ops) {
            if (op.kind != PageOp::Text)
                continue;
            const int row = rowOf(op.box.top());
            // The cell's first and end columns, clamped to the grid.
            const int first = qMax(0, int(std::lround(op.box.left() * perInch)));
            const int last = qMin(columns, int(std::lround(op.box.right() * perInch)));
            const QList<uint> chars = op.text.toUcs4();
            int width = 0;
            for (char32_t c : chars)
                width += cellWidth(c);
            int col = first;
            // Right alignment ends the text at the cell's end column and centring splits the spare
            // columns, but neither starts before the first column.
            if (op.align == Align::Right)
                col = qMax(first, last - width);
            else if (op.align == Align::Center)
                col = qMax(first, first + (last - first - width) / 2);
            for (char32_t c : chars) {
                const int w = cellWidth(c);
                if (col + w > last)
                    break; // cut, never overprinted
                // A cell already taken stops this text, so an earlier op on the page keeps its
                // characters.
                if (used[row][col] || (w == 2 && used[row][col + 1]))
                    break;
                grid[row][col] = c;
                used[row][col] = true;
                if (w == 2) {
                    // The second column of a wide character holds 0, which is dropped when the row
                    // is joined.
                    grid[row][col + 1] = 0;
                    used[row][col + 1] = true;
                }
                col += w;
            }
        }
        for (const PageOp& op : page.ops) {
            // Horizontal rules fill the cells that text left empty.
            if (op.kind != PageOp::Line || std::fabs(op.from.y() - op.to.y()) > 1e-6)
                continue;
            const int row = rowOf(op.from.y());
            const int a = qBound(0, int(std::lround(qMin(op.from.x(), op.to.x()) * perInch)), columns);
            const int b = qBound(0, int(std::lround(qMax(op.from.x(), op.to.x()) * perInch)), columns);
            // A rule is drawn only when its whole row holds nothing but blanks or dashes; it then
            // fills columns a up to b with dashes.
            bool empty = true;
            for (int c = 0; c < columns && empty; ++c)
                empty = !used[row][c] || grid[row][c] == U'-';
            if (!empty)
                continue;
            for (int c = a; c < b; ++c) {
                grid[row][c] = U'-';
                used[row][c] = true;
            }
        }
        QStringList text;
        for (const QList<char32_t>& row : grid) {
            QList<char32_t> chars;
            for (char32_t c : row)
                if (c != 0)
                    chars.append(c);
            QString line = QString::fromUcs4(chars.constData(), chars.size());
            // Trailing blanks of each row are dropped, then the trailing empty rows of the page.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            text << line;
        }
        while (!text.isEmpty() && text.last().isEmpty())
            text.removeLast();
        out += text.join(QLatin1Char('\n'));
        // Each page ends with a line break and a form feed.
        out += QStringLiteral("\n\f");
    }
    return out.toUtf8();
}

} // namespace canvas
