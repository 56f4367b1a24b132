#pragma once
#include "gridmodel.h"

#include "platform/canvas/printcanvas.h"

#include <QDate>
#include <QSizeF>
#include <functional>
#include <optional>

// The print manager's pages on the page canvas: page title, footer lines, date line, designed header and the
// boxed table of the print grid, page after page. Positions in inches from the paper's top left corner; a line of
// text stands on the cursor height (its baseline sits at the cursor Y).
namespace qxprinter {

// The settings the pages are drawn from, read once from the main window and the designer.
struct PageSettings {
    QString reportName;   // Edit8
    QString company;      // ksmc of the current set
    QString operatorName; // yhmc of the system database
    QDate today;
    double titleSize = 20; // ComboBox3
    bool titleBold = false, printCompany = false;
    bool titleUnderline = false, footUnderline = false; // CheckBox2, CheckBox5
    // ComboBox2, ComboBox5, ComboBox10, ComboBox8; empty: the CJK family
    QString titleFamily, footFamily, colTitleFamily, bodyFamily;
    QColor tableColour = Qt::black;                                               // ColorBox1: the inner table lines
    QString note1, note2;                                                         // ComboBox4, ComboBox17
    QString note1Pos = QStringLiteral("靠左"), note2Pos = QStringLiteral("靠左"); // ComboBox7, ComboBox19
    double footSize = 10;                                                         // ComboBox6
    bool footBold = false;
    double titleTop = 0.75, left = 0.4, right = 7.75, footLine = 10.75; // Edit1, Edit3, Edit6, Edit2
    double tableTop = 0.95, tableLeft = 0.4;                            // Edit4, Edit5
    double colTitleSize = 10;                                           // ComboBox11
    QString colTitleAlign = QStringLiteral("居中");                     // ComboBox12
    bool colTitleBold = false;                                          // CheckBox13
    double bodySize = 10;                                               // ComboBox9
    QString bodyAlign = QStringLiteral("居中");                         // ComboBox13
    bool printOperator = true, printPageNo = true, printDate = false;
    QString operatorPos = QStringLiteral("靠左"), pageNoPos = QStringLiteral("居中"), datePos = QStringLiteral("靠右");
    int rowsPerPage = 55;      // Edit7: the most rows a page holds; fewer when the paper holds fewer
    QSizeF paper{8.27, 11.69}; // inches, as the paper lies
    bool footFollow = false;   // CheckBox9
    bool headerVisible = true;
    int headerArea = 10;      // the designer's header area height in pixels
    int headerGridHeight = 0; // its header grid's row heights
    QString headerAlign = QStringLiteral("居中");
    QString headerFamily; // the designer's cell font; empty: the CJK family
};

// 表尾跟随: the footer line under a short table.
double followedFootLine(const PageSettings& s, int printRows);

// The body rows one page holds: the rows-per-page setting at most, and no more than fit between the column titles
// and the footer (or the paper's foot).
int rowsThatFit(const PageSettings& s);

// Column widths in tenths of an inch that bring the print grid's printed columns within `room` tenths. Each column
// first gives up the room that no text needs, all in proportion to what they can give; then the room a text running
// on over the empty cells beside it takes there; then its free texts give way (cut at a whole character), the widest
// first, down to 3 tenths. Its figures (numbers, dates, codes) never give way: when the columns cannot all hold
// their figures whole, columns are left out from the right (width 0: not printed) until those kept can. Only a
// first column too narrow on its own shows its figures as not fitting. Hidden columns keep their width.
QList<int> widthsWithin(const PageSettings& s, const GridModel& print, double room);

// A number as the lists print them: digits with a sign, grouping, a point, a currency or a percent sign.
bool isNumber(const QString& text);
// A figure: a number, a date or a document number or code ("2026-03-01", "RKD-00001", "GYS0001") - a text with a
// digit, of letters, digits and signs alone. A figure never runs on over the cells beside it, nor prints cut: one
// that does not fit its cell shows "#" there instead.
bool isFigure(const QString& text);
// `text` cut at a whole character to what `fits`, never inside a figure it holds; a figure the cut leaves out is
// marked by as many "#" as fit where it would stand ("到2026-12-16" gives "到##", "螺丝M8x20" gives "螺丝#"). A text
// that loses no figure is cut with no mark.
QString cutAtFigures(const QString& text, const std::function<bool(const QString&)>& fits);
// cutAtFigures to `width` inches.
QString cutText(const QString& text, double width, const canvas::FontSpec& font);

struct DrawnPages {
    canvas::Document document;
    std::optional<double> movedFootLine; // set when 表尾跟随 moved the footer
};

// The room the table has across the page, in tenths of an inch: from its left edge to the footer's right edge, on
// the paper.
double tableRoom(const PageSettings& s);

// Draws every page; each call starts afresh at grid row 1 and page 1. `header` holds the designer's shown texts.
// The document lays itself out anew on the paper a preview chooses (drawPagesOn).
DrawnPages drawPages(const PageSettings& s, const GridModel& print, const GridModel& header);
// The pages on other paper: the footer's right edge as far from the paper's edge as before, at most where it was,
// and the columns narrowed to the room that leaves, as the window narrows them to its paper.
DrawnPages drawPagesOn(const PageSettings& s, const GridModel& print, const GridModel& header, const QSizeF& paper);

} // namespace qxprinter
