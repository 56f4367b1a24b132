#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

// A page canvas in inches: the drawing of a report is recorded as page operations, and the same operations are
// drawn on a painter (preview, printer, PDF) or written as HTML, RTF and plain text.
namespace canvas {

// The CJK family the suite prints with (fonts-noto-cjk).
QString cjkFamily();

// A face by its parts. Every member has its own initial value, so a brace list names only those it changes
// ({.pointSize = 9, .bold = true}).
struct FontSpec {
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString family{}; // empty: the CJK family; a chosen family falls back to it for the glyphs it lacks
    QFont font() const;
    bool operator==(const FontSpec&) const = default;
};

enum class Align { Left, Center, Right };

// Borders of a tab cell, combined as flags.
enum Border { NoBorder = 0, BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8, BorderAll = 15 };

// One recorded drawing step. Positions and sizes are in inches from the page's top left corner.
struct PageOp {
    enum Kind { Text, Line, Shade, Image };
    Kind kind = Text;
    QRectF box;   // Text: the cell the text sits in (already cut to fit); Shade: the filled area
    QPointF from; // Line
    QPointF to;   // Line
    double lineWidth = 0.01;
    QColor colour = Qt::black; // Line, Text
    QString text;
    Align align = Align::Left;
    FontSpec font;
    int shade = 0; // Shade: percent of black
    QImage image;  // Image: drawn into `box`
    bool operator==(const PageOp&) const = default;
};

struct Page {
    int number = 0;
    QList<PageOp> ops;
    bool operator==(const Page&) const = default;
};

// The pages of one run with the paper they are laid out on.
struct Document {
    QString title;
    // The captions of the set-up dialog and the preview; empty: the title.
    QString setupTitle;
    QString previewTitle;
    // How the preview opens: maximised or not, at a zoom (1: the paper at its own size) or, at 0, the page fitted.
    bool previewMaximised = false;
    double previewZoom = 0;
    QSizeF paper{8.27, 11.69}; // inches, A4 portrait; the printer and the PDF take this paper
    QList<Page> pages;
    // The same document laid out anew on other paper (inches, as it lies), for a paper chosen in the preview; empty:
    // the pages stay as drawn.
    std::function<Document(const QSizeF& paper)> relayout;
    bool landscape() const { return paper.width() > paper.height(); }
};

// A tab stop: a cell of the given width after the previous one, its text aligned, with borders and shading.
struct TabStop {
    double width = 1;
    Align align = Align::Left;
    int borders = NoBorder;
    int shade = 0;
    QColor borderColour = Qt::black;
};

class PrintCanvas {
public:
    explicit PrintCanvas(bool landscape = false);
    // A canvas on other paper (inches, as it lies: wider than high is landscape).
    explicit PrintCanvas(const QSizeF& paper);

    const Document& document() const { return m_doc; }
    Document takeDocument();
    void setTitle(const QString& title) { m_doc.title = title; }

    double pageWidth() const { return m_doc.paper.width(); }
    double pageHeight() const { return m_doc.paper.height(); }
    void setMargins(double left, double top, double right, double bottom);
    double marginLeft() const { return m_left; }
    double marginTop() const { return m_top; }
    double marginRight() const { return m_right; }
    double marginBottom() const { return m_bottom; }
    double printableWidth() const { return pageWidth() - m_left - m_right; }
    double bottomLimit() const { return pageHeight() - m_bottom; }

    void setFont(const FontSpec& font) { m_font = font; }
    FontSpec font() const { return m_font; }
    // The colour of the text printed from now on (black until set).
    void setTextColour(const QColor& colour) { m_textColour = colour; }
    // Height of one line of the current font, and the width of a text in it, in inches.
    double lineHeight() const;
    double textWidth(const QString& text) const;
    static double textWidth(const QString& text, const FontSpec& font);
    // The longest start of `text` that fits in `width` inches: text that does not fit is cut, never overprinted.
    static QString fit(const QString& text, double width, const FontSpec& font);

    // The line position: the top of the next line of text.
    double y() const { return m_y; }
    void setY(double y) { m_y = y; }
    void newLine() { m_y += lineHeight(); }
    double linesLeft() const;

    // Text on the current line: left at x, centred on x, right-aligned to x; cut at the margins.
    void printLeft(double x, const QString& text);
    void printCenter(double x, const QString& text);
    void printRight(double x, const QString& text);
    // Text in a cell of the given width on the current line.
    void printIn(double x, double width, const QString& text, Align align);

    // Tab stops from `left` (inches): each printTab() fills the next cell of the current line.
    void clearTabs();
    void setTabsLeft(double left) { m_tabsLeft = left; }
    void addTab(const TabStop& tab) { m_tabs.append(tab); }
    void printTab(const QString& text);
    // Starts the tab cells again at the first stop (the line itself does not move).
    void resetTab() { m_tabIndex = 0; }

    void line(double x1, double y1, double x2, double y2, double width = 0.01, const QColor& colour = Qt::black);
    void shade(const QRectF& area, int percent);
    // A picture drawn into the area (a window's image printed as it is shown).
    void image(const QRectF& area, const QImage& picture);

    // Ends the current page and starts the next one at the top margin.
    void newPage();
    int pageNumber() const { return m_doc.pages.isEmpty() ? 0 : m_doc.pages.last().number; }

private:
    Page& page();
    void text(const QRectF& box, const QString& text, Align align);

    Document m_doc;
    FontSpec m_font;
    QColor m_textColour = Qt::black;
    double m_left = 0.6, m_top = 0.6, m_right = 0.6, m_bottom = 0.6;
    double m_y = 0.6;
    double m_tabsLeft = 0.6;
    QList<TabStop> m_tabs;
    int m_tabIndex = 0;
};

// Draws one recorded page on a painter whose device has the page's paper size.
void renderPage(QPainter& painter, const Page& page, const QSizeF& paper);

} // namespace canvas
