#include "printmanagerfixture.h"

#include "printmanager/app.h"
#include "printmanager/pagedraw.h"
#include "printmanager/printablegrid.h"
#include "printmanager/printmanagerwindow.h"
#include "printmanager/tabledisplaywindow.h"

#include "platform/canvas/output.h"
#include "platform/canvas/writers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace qxprinter;

namespace {

// A print grid: caption row, `rows` body rows "R1".. in column 0, the last one the total row.
GridModel printGrid(int rows, const QList<int>& widths = {30, 20}) {
    GridModel g(int(widths.size()), rows + 1, 0, 1);
    for (int c = 0; c < widths.size(); ++c) {
        g.setColumnWidth(c, widths[c]);
        g.setCell(c, 0, QStringLiteral("列%1").arg(c));
    }
    for (int r = 1; r <= rows; ++r)
        g.setCell(0, r, QStringLiteral("R%1").arg(r));
    g.setCell(0, rows, QStringLiteral(" 合  计"));
    return g;
}

GridModel noHeader() {
    GridModel h(7, 4, 1, 1);
    h.setRowHeight(0, 3);
    return h;
}

QList<canvas::PageOp> textOps(const canvas::Page& page, const QString& prefix = {}) {
    QList<canvas::PageOp> out;
    for (const canvas::PageOp& op : page.ops)
        if (op.kind == canvas::PageOp::Text && op.text.startsWith(prefix))
            out << op;
    return out;
}

int bodyRows(const canvas::Page& page) {
    return int(textOps(page, "R").size() + textOps(page, " 合").size());
}

// Lines of the given width on the page.
QList<canvas::PageOp> lines(const canvas::Page& page, double width) {
    QList<canvas::PageOp> out;
    for (const canvas::PageOp& op : page.ops)
        if (op.kind == canvas::PageOp::Line && std::abs(op.lineWidth - width) < 1e-9)
            out << op;
    return out;
}

} // namespace

TEST(PageDraw, RowsPerPageAndNoEmptyTrailingPage) {
    PageSettings s;
    s.rowsPerPage = 40; // fewer than the paper holds
    struct Case {
        int rows;
        QList<int> perPage;
    } cases[] = {{90, {40, 40, 10}}, {40, {40}}, {1, {1}}};
    for (const Case& c : cases) {
        const DrawnPages d = drawPages(s, printGrid(c.rows), noHeader());
        ASSERT_EQ(d.document.pages.size(), c.perPage.size()) << c.rows;
        for (int p = 0; p < c.perPage.size(); ++p) {
            EXPECT_EQ(bodyRows(d.document.pages[p]), c.perPage[p]) << c.rows << " page " << p + 1;
            EXPECT_EQ(textOps(d.document.pages[p], "第").first().text, QStringLiteral("第  %1  页").arg(p + 1));
        }
    }
    // The thick bottom closes the last row of a full page and the last row of the table.
    const DrawnPages d = drawPages(s, printGrid(90), noHeader());
    for (const canvas::Page& page : d.document.pages) {
        double lowest = 0;
        for (const canvas::PageOp& op : textOps(page, "R") + textOps(page, " 合"))
            lowest = std::max(lowest, op.box.bottom());
        bool closed = false;
        for (const canvas::PageOp& op : lines(page, 0.02))
            closed |= op.from.y() == op.to.y() && std::abs(op.from.y() - lowest) < 1e-9;
        EXPECT_TRUE(closed) << "page " << page.number;
    }
    EXPECT_EQ(textOps(d.document.pages.last(), " 合").size(), 1);
}

TEST(PageDraw, TitleWithAndWithoutTheCompanyCentredOnHalfThePage) {
    PageSettings s;
    s.reportName = "入库单查询";
    s.company = "示例公司";
    for (bool company : {false, true}) {
        s.printCompany = company;
        const canvas::Page page = drawPages(s, printGrid(2), noHeader()).document.pages.first();
        const canvas::PageOp title = textOps(page).first();
        EXPECT_EQ(title.text, company ? "示例公司入库单查询" : "入库单查询");
        EXPECT_EQ(title.align, canvas::Align::Center);
        EXPECT_NEAR(title.box.center().x(), 8.27 / 2, 1e-9);
        EXPECT_NEAR(title.box.bottom(), 0.75, 1e-9);
    }
}

TEST(PageDraw, HiddenColumnsTakeNoWidthAndTheOuterSidesAreThick) {
    PageSettings s;
    for (const QList<int>& widths : {QList<int>{-1, 30, 0, 20}, QList<int>{30, 0, 20}}) {
        const canvas::Page page = drawPages(s, printGrid(2, widths), noHeader()).document.pages.first();
        const QList<canvas::PageOp> titles = textOps(page, "列");
        ASSERT_EQ(titles.size(), 2);
        EXPECT_NEAR(titles[0].box.left(), 0.4 + 0.02, 1e-9); // the first printed column starts at the table left
        EXPECT_NEAR(titles[1].box.left(), 0.4 + 3.0 + 0.02, 1e-9);
        // Thick verticals: the table's left at 0.4 and right at 0.4 + 3 + 2.
        QSet<double> xs;
        for (const canvas::PageOp& op : lines(page, 0.02))
            if (op.from.x() == op.to.x())
                xs.insert(std::round(op.from.x() * 1000) / 1000);
        EXPECT_EQ(xs, (QSet<double>{0.4, 5.4}));
    }
}

// A text wider than its column runs on over the empty cells to its right and prints whole; where the next printed
// cell holds a text it is cut at a whole character. The grid keeps the whole text.
TEST(PageDraw, ATextWiderThanItsColumnRunsOnOverEmptyCellsOrIsCutAtAWholeCharacter) {
    const QString wide = QStringLiteral("一二三四五六七八九十"); // 1.39 inches at 10 points: three half-inch cells
    struct Case {
        const char* what;
        QList<int> widths;
        QStringList row;
        bool whole;
        double right; // the right edge of the room the text took: its cell's or the last empty cell's it needs
    } cases[] = {
        {"empty cells", {5, 5, 5, 5, 5}, {wide, "", "", "", "乙"}, true, 0.4 + 1.5 - 0.02},
        {"the next cell holds a text", {5, 5, 5}, {wide, "乙", ""}, false, 0.4 + 0.5 - 0.02},
        {"a hidden column holds one", {5, 0, 5, 5, 5}, {wide, "藏", "", "", ""}, true, 0.4 + 1.5 - 0.02},
        {"the table ends", {5, 5}, {wide, ""}, false, 0.4 + 1.0 - 0.02},
    };
    PageSettings s;
    for (const Case& c : cases) {
        GridModel g(int(c.widths.size()), 2, 0, 1);
        for (int col = 0; col < c.widths.size(); ++col) {
            g.setColumnWidth(col, c.widths[col]);
            g.setCell(col, 1, c.row[col]);
        }
        const canvas::Page page = drawPages(s, g, noHeader()).document.pages.first();
        const QList<canvas::PageOp> ops = textOps(page, QStringLiteral("一"));
        ASSERT_EQ(ops.size(), 1) << c.what;
        const canvas::PageOp& op = ops.first();
        EXPECT_NEAR(op.box.left(), 0.4 + 0.02, 1e-9) << c.what;
        EXPECT_NEAR(op.box.right(), c.right, 1e-9) << c.what;
        const double width = canvas::PrintCanvas::textWidth(op.text, op.font);
        EXPECT_LE(width, op.box.width() + 1e-9) << c.what;
        if (c.whole) {
            EXPECT_EQ(op.text, wide) << c.what;
            EXPECT_EQ(op.align, canvas::Align::Left) << c.what; // it starts where its cell starts
        } else {
            ASSERT_FALSE(op.text.isEmpty()) << c.what;
            EXPECT_TRUE(wide.startsWith(op.text)) << c.what;
            EXPECT_GT(canvas::PrintCanvas::textWidth(wide.left(op.text.size() + 1), op.font), op.box.width())
                << c.what << ": as much as fits";
        }
        EXPECT_EQ(g.cell(0, 1), wide) << c.what;
    }
}

// Narrowed to the paper, a remark that runs on over the empty cell beside it keeps the room it needs there: the
// columns give up only what no text needs, and the remark prints whole.
TEST(PageDraw, NarrowingLeavesARunOnTextItsRoom) {
    const QString remark =
        QStringLiteral("请于本月底前将本批货品送至二号仓库并由仓库主管会同采购当面清点数量后签字请核"); // 5.3 inches
    PageSettings s;
    GridModel g(3, 3, 0, 1);
    const QList<int> widths{10, 20, 40};
    const QStringList rows[] = {{"号", "备注", "金额"}, {"1", remark, ""}, {"2", "", "100.00"}};
    for (int c = 0; c < 3; ++c) {
        g.setColumnWidth(c, widths[c]);
        for (int r = 0; r < 3; ++r)
            g.setCell(c, r, rows[r][c]);
    }
    canvas::FontSpec body;
    body.pointSize = s.bodySize;
    const double needed = canvas::PrintCanvas::textWidth(remark, body) + 2 * 0.02;
    ASSERT_GT(needed * 10, 50) << "the remark needs most of the two columns";
    ASSERT_LT(needed * 10, 58);

    const QList<int> narrowed = widthsWithin(s, g, 60);
    ASSERT_EQ(narrowed.size(), 3);
    EXPECT_LE(narrowed[0] + narrowed[1] + narrowed[2], 60);
    EXPECT_EQ(narrowed[1], 20) << "the remark's own column gives nothing: the remark fills it";
    EXPECT_GE((narrowed[1] + narrowed[2]) / 10.0, needed) << "the remark's room over the empty cell stays";
    EXPECT_LT(narrowed[2], 40) << "the third column gives what the remark does not need";
    EXPECT_LT(narrowed[0], 10);
    EXPECT_GE(narrowed[0] / 10.0, canvas::PrintCanvas::textWidth(QStringLiteral("号"), body) + 0.04);

    for (int c = 0; c < 3; ++c)
        g.setColumnWidth(c, narrowed[c]);
    const canvas::Page page = drawPages(s, g, noHeader()).document.pages.first();
    for (const QString& whole : {remark, QStringLiteral("100.00"), QStringLiteral("金额")})
        EXPECT_EQ(textOps(page, whole).size(), 1) << whole.toStdString();
}

// The side between two cells that a text runs over is not drawn, in the column titles and in the body; every other
// side and the table's outer frame stay.
TEST(PageDraw, NoSideIsDrawnThroughARunOnText) {
    const QString wide = QStringLiteral("一二三四五六七八九十"); // 1.39 inches: over two of the three empty cells
    PageSettings s;
    GridModel g(5, 3, 0, 1);
    for (int c = 0; c < 5; ++c)
        g.setColumnWidth(c, c == 2 ? 0 : 5); // a hidden column inside the run
    g.setCell(0, 0, wide);
    g.setCell(4, 0, "乙");
    g.setCell(0, 1, wide);
    g.setCell(1, 2, "甲");
    const canvas::Page page = drawPages(s, g, noHeader()).document.pages.first();
    ASSERT_EQ(textOps(page, wide).size(), 2);
    // Column edges: 0.4 (outer), 0.9, 1.4 (the hidden column takes none), 1.9, 2.4 (outer).
    const auto drawn = [&](double x, const canvas::PageOp& text) {
        for (const canvas::PageOp& op : page.ops)
            if (op.kind == canvas::PageOp::Line && std::abs(op.from.x() - x) < 1e-9 && op.from.x() == op.to.x() &&
                std::min(op.from.y(), op.to.y()) < text.box.center().y() &&
                std::max(op.from.y(), op.to.y()) > text.box.center().y())
                return true;
        return false;
    };
    for (const canvas::PageOp& text : textOps(page, wide)) {
        EXPECT_TRUE(drawn(0.4, text));
        EXPECT_FALSE(drawn(0.9, text)) << "a side through the text at " << text.box.top();
        EXPECT_FALSE(drawn(1.4, text)) << "a side through the text at " << text.box.top();
        EXPECT_TRUE(drawn(1.9, text)) << "the text ends before this side";
        EXPECT_TRUE(drawn(2.4, text));
    }
    // The row with 甲 in its second cell keeps every side.
    const canvas::PageOp other = textOps(page, QStringLiteral("甲")).first();
    for (const double x : {0.4, 0.9, 1.4, 1.9, 2.4})
        EXPECT_TRUE(drawn(x, other)) << x;
}

TEST(PageDraw, InnerLinesTakeTheTableColourOuterSidesStayBlack) {
    PageSettings s;
    s.tableColour = QColor(0, 128, 0);
    const DrawnPages drawn = drawPages(s, printGrid(3), noHeader());
    EXPECT_EQ(drawn.document.setupTitle, QStringLiteral("打印设置"));
    EXPECT_EQ(drawn.document.previewTitle, QStringLiteral("Vorda报表打印预览"));
    const canvas::Page& page = drawn.document.pages.first();
    ASSERT_FALSE(lines(page, 0.01).isEmpty());
    ASSERT_FALSE(lines(page, 0.02).isEmpty());
    for (const canvas::PageOp& op : lines(page, 0.01))
        EXPECT_EQ(op.colour, QColor(0, 128, 0));
    for (const canvas::PageOp& op : lines(page, 0.02))
        EXPECT_EQ(op.colour, QColor(Qt::black));
}

// A side two cells share, and a line running through a row or down a column, is drawn once: a page of a long list
// holds one line per row and per column edge, not four per cell. The lines left out beside a run-on text stay out.
TEST(PageDraw, EachLineOfTheTableIsDrawnOnce) {
    PageSettings s;
    GridModel g = printGrid(4, {10, 10, 10});
    g.setCell(1, 2, QStringLiteral("一二三四五六七八九十")); // runs on over the empty third cell
    const canvas::Page page = drawPages(s, g, noHeader()).document.pages.first();
    QList<canvas::PageOp> all;
    for (const canvas::PageOp& op : page.ops)
        if (op.kind == canvas::PageOp::Line)
            all << op;
    for (qsizetype i = 0; i < all.size(); ++i)
        for (qsizetype j = i + 1; j < all.size(); ++j) {
            const canvas::PageOp &a = all[i], &b = all[j];
            const bool vertical = a.from.x() == a.to.x();
            if (vertical != (b.from.x() == b.to.x()))
                continue;
            const auto along = [&](const QPointF& p) { return vertical ? p.y() : p.x(); };
            const auto across = [&](const QPointF& p) { return vertical ? p.x() : p.y(); };
            if (std::abs(across(a.from) - across(b.from)) > 1e-9)
                continue;
            const double lo = std::max(std::min(along(a.from), along(a.to)), std::min(along(b.from), along(b.to)));
            const double hi = std::min(std::max(along(a.from), along(a.to)), std::max(along(b.from), along(b.to)));
            EXPECT_LT(hi, lo - 1e-9) << "two lines meet or overlap at " << across(a.from) << " from " << lo;
        }
    // Six row edges across; four column edges down, the one under the run-on text in two pieces.
    qsizetype across = 0, down = 0;
    for (const canvas::PageOp& op : all)
        (op.from.y() == op.to.y() ? across : down) += 1;
    EXPECT_EQ(across, 6);
    EXPECT_EQ(down, 5);
}

TEST(PageDraw, FontFamiliesAndUnderlinesReachTheirTexts) {
    PageSettings s;
    s.reportName = QStringLiteral("报表");
    s.titleFamily = QStringLiteral("DejaVu Serif");
    s.titleUnderline = true;
    s.footFamily = QStringLiteral("DejaVu Sans");
    s.footUnderline = true;
    s.colTitleFamily = QStringLiteral("DejaVu Sans Mono");
    s.headerFamily = QStringLiteral("DejaVu Sans Condensed");
    GridModel header = noHeader();
    header.setRowHeight(1, 20);
    header.setColumnWidth(1, 80);
    header.setCell(1, 1, "单号：");
    const canvas::Page page = drawPages(s, printGrid(2), header).document.pages.first();
    EXPECT_EQ(textOps(page, "单号").value(0).font.family, QStringLiteral("DejaVu Sans Condensed"));
    const canvas::FontSpec title = textOps(page, "报表").value(0).font;
    EXPECT_EQ(title.family, QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(title.underline);
    const canvas::FontSpec foot = textOps(page, "第").value(0).font;
    EXPECT_EQ(foot.family, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(foot.underline);
    EXPECT_EQ(textOps(page, "列").value(0).font.family, QStringLiteral("DejaVu Sans Mono"));
    const canvas::FontSpec body = textOps(page, "R").value(0).font;
    EXPECT_TRUE(body.family.isEmpty()); // the CJK family
    EXPECT_FALSE(body.underline);
}

TEST(PageDraw, FooterAndDateLinesAndTheFollowingFooterMovesOnce) {
    PageSettings s;
    s.note1 = "备注一";
    s.note1Pos = "居中";
    s.note2 = "备注二";
    s.note2Pos = "靠左";
    s.printDate = true;
    s.today = QDate(2026, 12, 13);
    s.footFollow = true;
    s.headerGridHeight = 63;
    // A short table: the footer comes up under it.
    const DrawnPages shortTable = drawPages(s, printGrid(10), noHeader());
    ASSERT_TRUE(shortTable.movedFootLine);
    EXPECT_NEAR(*shortTable.movedFootLine, 10.0 * 10 / 51.282 + 10.0 / 51.282 + 63 / 51.282 + 0.35, 1e-9);
    // A long one: the footer would follow the table off the paper; it stops at the paper's foot, under the rows.
    const DrawnPages d = drawPages(s, printGrid(60), noHeader());
    const double moved = 11.69 - 0.4;
    ASSERT_TRUE(d.movedFootLine);
    EXPECT_NEAR(*d.movedFootLine, moved, 1e-9);
    for (const canvas::Page& page : d.document.pages) {
        for (const canvas::PageOp& row : textOps(page, "R"))
            EXPECT_LE(row.box.bottom(), textOps(page, "备注一").first().box.top() + 1e-9) << row.text.toStdString();
        const canvas::PageOp two = textOps(page, "备注二").first();
        EXPECT_NEAR(two.box.bottom(), moved, 1e-9);
        EXPECT_EQ(two.align, canvas::Align::Left);
        EXPECT_NEAR(two.box.left(), 0.4, 1e-9);
        const canvas::PageOp one = textOps(page, "备注一").first();
        EXPECT_NEAR(one.box.bottom(), moved - 10.0 / 45, 1e-9);
        EXPECT_EQ(one.align, canvas::Align::Center);
        const canvas::PageOp date = textOps(page, "日期:").first();
        EXPECT_EQ(date.text, "日期:2026-12-13");
        EXPECT_NEAR(date.box.center().x(), 7.75 - 0.5, 1e-9);
        EXPECT_NEAR(date.box.bottom(), 0.95 - 0.03, 1e-9);
    }
    s.footFollow = false;
    EXPECT_FALSE(drawPages(s, printGrid(3), noHeader()).movedFootLine);
}

namespace {

// Where a text op's letters are: its measured width inside its box, by its alignment.
QRectF inked(const canvas::PageOp& op) {
    const double w = canvas::PrintCanvas::textWidth(op.text, op.font);
    const double x = op.align == canvas::Align::Left    ? op.box.left()
                     : op.align == canvas::Align::Right ? op.box.right() - w
                                                        : op.box.center().x() - w / 2;
    return QRectF(x, op.box.top(), w, op.box.height());
}

} // namespace

// Every combination of the footer choices (what prints, the positions, 表尾跟随) at two footer sizes, with the
// date's choices and the company in the title taking their eight combinations in turn: on the first and the
// twelfth page no two texts overprint, every footer text and the date print whole on the paper, and the rows stay
// above the footer.
TEST(PageDraw, NoTwoTextsOverprintWhateverTheFooterChoices) {
    const QStringList three = {QStringLiteral("靠左"), QStringLiteral("居中"), QStringLiteral("靠右")};
    const QStringList two = {QStringLiteral("靠左"), QStringLiteral("靠右")};
    const GridModel grid = printGrid(60);
    constexpr int kCombinations = 2 * 2 * 2 * 2 * 3 * 3 * 3 * 2;
    int moved = 0;
    for (int i = 0; i < kCombinations; ++i) {
        int rest = i;
        const auto choice = [&rest](int of) {
            const int c = rest % of;
            rest /= of;
            return c;
        };
        PageSettings s;
        s.company = QStringLiteral("演示公司");
        s.operatorName = QStringLiteral("超级管理员");
        s.today = QDate(2026, 12, 13);
        s.note1 = QStringLiteral("VordaKorvex-打印");
        s.note2 = QStringLiteral("Vorda打印管理器备注二");
        s.rowsPerPage = 5;
        s.footSize = choice(2) ? 24 : 10;
        s.printOperator = choice(2);
        s.printPageNo = choice(2);
        s.footFollow = choice(2);
        s.note1Pos = three[choice(3)];
        s.note2Pos = three[choice(3)];
        s.pageNoPos = three[choice(3)];
        s.operatorPos = two[choice(2)];
        // The date and the title meet only each other: their eight combinations in turn.
        const int turn = (i + i / 8) % 8;
        s.datePos = two[turn & 1];
        s.printDate = turn & 2;
        s.printCompany = turn & 4;
        const std::string what = QStringLiteral("size %1 operator %2 page %3 follow %4 note1 %5 note2 %6 page %7 "
                                                "operator %8 date %9 company %10")
                                     .arg(s.footSize)
                                     .arg(s.printOperator)
                                     .arg(s.printPageNo)
                                     .arg(s.footFollow)
                                     .arg(s.note1Pos, s.note2Pos, s.pageNoPos, s.operatorPos)
                                     .arg(s.printDate ? s.datePos : QStringLiteral("-"))
                                     .arg(s.printCompany)
                                     .toStdString();
        const QList<canvas::Page> pages = drawPages(s, grid, noHeader()).document.pages;
        ASSERT_EQ(pages.size(), 12) << what;
        for (const canvas::Page& page : {pages.first(), pages.last()}) {
            QStringList expected = {s.note1, s.note2};
            if (s.printOperator)
                expected << QStringLiteral("[制表]操作员:超级管理员");
            if (s.printPageNo)
                expected << QStringLiteral("第  %1  页").arg(page.number);
            if (s.printDate)
                expected << QStringLiteral("日期:2026-12-13");
            double footTop = s.paper.height();
            QSet<int> footLines; // baselines in thousandths of an inch
            for (const QString& e : expected) {
                const QList<canvas::PageOp> found = textOps(page, e);
                ASSERT_EQ(found.size(), 1) << what << " " << e.toStdString();
                EXPECT_EQ(found.first().text, e) << what;
                const QRectF ink = inked(found.first());
                EXPECT_GE(ink.left(), 0) << what << " " << e.toStdString();
                EXPECT_LE(ink.right(), s.paper.width()) << what << " " << e.toStdString();
                EXPECT_LE(ink.bottom(), s.paper.height()) << what << " " << e.toStdString();
                if (!e.startsWith(QStringLiteral("日期"))) {
                    footTop = std::min(footTop, ink.top());
                    footLines << qRound(ink.bottom() * 1000);
                }
            }
            moved += footLines.size() > 2;
            for (const canvas::PageOp& row : textOps(page, "R"))
                EXPECT_LE(row.box.bottom(), footTop + 1e-9) << what;
            const QList<canvas::PageOp> texts = textOps(page);
            QList<QRectF> inks;
            for (const canvas::PageOp& op : texts)
                inks << inked(op);
            for (qsizetype a = 0; a < texts.size(); ++a)
                for (qsizetype b = a + 1; b < texts.size(); ++b) {
                    const QRectF both = inks[a].intersected(inks[b]);
                    EXPECT_TRUE(both.width() < 1e-6 || both.height() < 1e-6)
                        << what << ": \"" << texts[a].text.toStdString() << "\" and \"" << texts[b].text.toStdString()
                        << "\"";
                }
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(moved, 0); // some combinations need a third footer line
}

TEST(PageDraw, TheTotalRowStaysLastAfterAnInsertAndGenerationsRepeat) {
    PageSettings s;
    s.rowsPerPage = 4;
    GridModel g = printGrid(5);
    g.insertRow(2); // a row the designer inserted
    const DrawnPages first = drawPages(s, g, noHeader());
    ASSERT_EQ(first.document.pages.size(), 2);
    EXPECT_EQ(textOps(first.document.pages.last(), " 合").size(), 1);
    const DrawnPages again = drawPages(s, g, noHeader());
    EXPECT_EQ(again.document.pages, first.document.pages);
}

TEST(PageDraw, TheDesignedHeaderPrintsItsShownTexts) {
    PageSettings s;
    GridModel h = noHeader();
    h.setRowHeight(1, 20);
    h.setColumnWidth(1, 80);
    h.setCell(1, 1, "单号：");
    h.setCell(2, 1, "RK-1");
    s.headerArea = 10 + 3 + 20 + 20 + 20;
    const canvas::Page page = drawPages(s, printGrid(1), h).document.pages.first();
    const canvas::PageOp label = textOps(page, "单号").first();
    EXPECT_NEAR(label.box.left(), 0.4, 1e-9);
    EXPECT_NEAR(textOps(page, "RK-1").first().box.left(), 0.4 + 1.0, 1e-9);
    EXPECT_EQ(label.font.pointSize, 10);
    EXPECT_GT(textOps(page, "列0").first().box.top(), 0.95 + 73 / 150.0 - 1e-9);
    s.headerVisible = false;
    EXPECT_TRUE(textOps(drawPages(s, printGrid(1), h).document.pages.first(), "单号").isEmpty());
}

namespace {

class Printing : public PrintManagerTest {
protected:
    void SetUp() override {
        PrintManagerTest::SetUp();
        const QString set = makeSet("a.mdb");
        nameCurrent({{"sjlj", set}});
        QList<QStringList> rows{{"编码", "名称"}};
        for (int i = 1; i <= 70; ++i)
            rows << QStringList{QStringLiteral("R%1").arg(i), QStringLiteral("货品%1").arg(i)};
        stageIn(set, rows);
        m_app = std::make_unique<App>();
        m_app->dysz()->show();
    }
    void TearDown() override {
        canvas::setOutputMode({});
        m_app.reset();
        PrintManagerTest::TearDown();
    }
    testsupport::Boxes m_boxes;
    std::unique_ptr<App> m_app;
    QTemporaryDir m_out;
};

} // namespace

TEST_F(Printing, PrintToPdfAndTheFileFormsHoldEveryPage) {
    canvas::setOutputMode({canvas::Mode::File, m_out.path(), canvas::FileType::Pdf});
    m_app->dysz()->BitBtn1Click();
    QFile pdf(m_out.filePath("Vorda打印管理器.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page>") +
                  bytes.count("/Type /Page/"),
              2);

    canvas::setOutputMode({canvas::Mode::Recorder, {}, {}});
    canvas::clearRecorded();
    m_app->dysz()->BitBtn1Click();
    ASSERT_EQ(canvas::recorded().size(), 1);
    const canvas::Document doc = canvas::recorded().last();
    const QString html = QString::fromUtf8(canvas::toHtml(doc));
    const QString text = QString::fromUtf8(canvas::toText(doc));
    const QByteArray rtf = canvas::toRtf(doc);
    for (const char* marker : {"R1", "R30", "R56", "R70"}) {
        EXPECT_TRUE(html.contains(QString::fromLatin1(marker))) << marker;
        EXPECT_TRUE(text.contains(QString::fromLatin1(marker))) << marker;
        EXPECT_TRUE(rtf.contains(marker)) << marker;
    }
}

TEST_F(Printing, TheTableColourFontsAndUnderlinesOfTheWindowReachThePages) {
    canvas::setOutputMode({canvas::Mode::Recorder, {}, {}});
    canvas::clearRecorded();
    Tform_dysz* w = m_app->dysz();
    w->colorBox()->select(0x0000FF); // red, stored blue-green-red
    qobject_cast<QCheckBox*>(w->control("CheckBox2"))->setChecked(true);
    qobject_cast<QComboBox*>(w->control("ComboBox2"))->setCurrentText(QStringLiteral("DejaVu Serif"));
    qobject_cast<QComboBox*>(w->control("ComboBox8"))->setCurrentText(QStringLiteral("无此字体"));
    w->BitBtn1Click();
    ASSERT_EQ(canvas::recorded().size(), 1);
    const canvas::Page& page = canvas::recorded().last().pages.first();
    for (const canvas::PageOp& op : lines(page, 0.01))
        EXPECT_EQ(op.colour, QColor(Qt::red));
    const canvas::FontSpec title = textOps(page, w->text("Edit8")).value(0).font;
    EXPECT_EQ(title.family, QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(title.underline);
    EXPECT_TRUE(textOps(page, "R").value(0).font.family.isEmpty()); // a family not installed: the CJK one
    if (const QString shots = qEnvironmentVariable("CANVAS_SHOTS"); !shots.isEmpty()) {
        const QSizeF paper = canvas::recorded().last().paper;
        QImage img(int(paper.width() * 100), int(paper.height() * 100), QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setDotsPerMeterX(int(100 / 0.0254));
        img.setDotsPerMeterY(int(100 / 0.0254));
        QPainter painter(&img);
        canvas::renderPage(painter, page, paper);
        painter.end();
        img.save(shots + "/pagedraw.png");
    }
}

TEST_F(Printing, TheSetUpSaysWhenThePaperHoldsFewerRowsThanAskedFor) {
    Tform_dysz* w = m_app->dysz();
    auto* note = w->findChild<QLabel*>(QStringLiteral("rowsNote"));
    ASSERT_TRUE(note);
    qobject_cast<QLineEdit*>(w->control("Edit7"))->setText(QStringLiteral("55"));
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QString::number(rowsThatFit(w->pageSettings())))) << note->text().toStdString();
    if (const QString shots = qEnvironmentVariable("CANVAS_SHOTS"); !shots.isEmpty()) {
        w->findChild<QTabWidget*>("TabbedNotebook1")->setCurrentIndex(3);
        QApplication::processEvents();
        w->grab().save(shots + "/28-rowsnote.png");
    }
    qobject_cast<QLineEdit*>(w->control("Edit7"))->setText(QStringLiteral("20"));
    EXPECT_TRUE(note->isHidden());
}

TEST_F(Printing, ABadNumberEndsTheRunNamingTheField) {
    canvas::setOutputMode({canvas::Mode::Recorder, {}, {}});
    canvas::clearRecorded();
    qobject_cast<QLineEdit*>(m_app->dysz()->control("Edit4"))->setText("-");
    m_app->dysz()->BitBtn1Click();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_TRUE(m_boxes.texts().first().contains("表格距上边"));
    EXPECT_TRUE(canvas::recorded().isEmpty());

    // 表尾跟随 writes the footer line once and unticks itself.
    qobject_cast<QLineEdit*>(m_app->dysz()->control("Edit4"))->setText("0.95");
    qobject_cast<QCheckBox*>(m_app->dysz()->control("CheckBox9"))->setChecked(true);
    m_app->dysz()->BitBtn1Click();
    EXPECT_FALSE(m_app->dysz()->ticked("CheckBox9"));
    EXPECT_NE(m_app->dysz()->text("Edit2"), "10.75");
}

// 110 staged rows and the total on A4 both ways with the default settings: every row once, each page's rows
// between the column titles and the footer, nothing off the paper; the PDF's text gives every row back once.
TEST(PageDraw, EveryRowPrintsOnceAboveTheFooterOnPortraitAndLandscape) {
    QTemporaryDir out;
    for (const QSizeF paper : {QSizeF(8.27, 11.69), QSizeF(11.69, 8.27)}) {
        PageSettings s;
        s.paper = paper;
        s.note1 = QStringLiteral("备注");
        s.operatorName = QStringLiteral("张三");
        const int fit = rowsThatFit(s);
        EXPECT_LT(fit, s.rowsPerPage) << paper.height(); // the default of 55 rows does not fit A4 at 10 pt
        const DrawnPages d = drawPages(s, printGrid(111), noHeader());
        QList<QString> printed;
        for (const canvas::Page& page : d.document.pages) {
            double footTop = paper.height();
            for (const QString& foot : {QStringLiteral("备注"), QStringLiteral("第"), QStringLiteral("[制表]")})
                for (const canvas::PageOp& op : textOps(page, foot))
                    footTop = std::min(footTop, op.box.top());
            ASSERT_LT(footTop, paper.height()) << "the footer is on the paper";
            const QList<canvas::PageOp> rows = textOps(page, "R") + textOps(page, " 合");
            EXPECT_LE(rows.size(), fit);
            for (const canvas::PageOp& op : rows) {
                printed << op.text;
                EXPECT_LE(op.box.bottom(), footTop + 1e-9) << op.text.toStdString();
            }
            for (const canvas::PageOp& op : page.ops) {
                const QRectF box = op.kind == canvas::PageOp::Line ? QRectF(op.from, op.to).normalized() : op.box;
                EXPECT_LE(box.bottom(), paper.height()) << op.text.toStdString();
                EXPECT_LE(box.right(), paper.width()) << op.text.toStdString();
            }
        }
        QList<QString> expected;
        for (int r = 1; r <= 110; ++r)
            expected << QStringLiteral("R%1").arg(r);
        expected << QStringLiteral(" 合  计");
        EXPECT_EQ(printed, expected);

        const QString pdf = out.filePath(QStringLiteral("rows%1.pdf").arg(paper.width()));
        ASSERT_TRUE(canvas::writeFile(d.document, canvas::FileType::Pdf, pdf));
        const QString text = testsupport::pdfText(pdf);
        ASSERT_FALSE(text.isNull()) << "pdftotext";
        for (int r = 1; r <= 110; ++r)
            EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\bR%1\\b").arg(r))), 1) << r;
        EXPECT_EQ(text.count(QStringLiteral("[制表]操作员:张三")), d.document.pages.size());
    }
}

TEST(PageDraw, TheWindowSaysWhenThePaperHoldsFewerRows) {
    PageSettings s;
    s.rowsPerPage = 20;
    EXPECT_EQ(rowsThatFit(s), 20);
    s.rowsPerPage = 55;
    const int portrait = rowsThatFit(s);
    s.paper = QSizeF(11.69, 8.27);
    const int landscape = rowsThatFit(s);
    EXPECT_LT(landscape, portrait);
    s.bodySize = 20; // bigger rows, fewer of them
    EXPECT_LT(rowsThatFit(s), landscape);
}

namespace {

// The print manager opened on staged rows.
class StagedWindow : public PrintManagerTest {
protected:
    void open(const QList<QStringList>& rows) {
        const QString set = makeSet("a.mdb");
        nameCurrent({{"sjlj", set}});
        stageIn(set, rows);
        m_app = std::make_unique<App>();
        m_app->dysz()->show();
    }
    void TearDown() override {
        m_app.reset();
        PrintManagerTest::TearDown();
    }
    // The page printed to PDF through the window under the report name, as pdftotext reads it back.
    QString printedPdf(const QString& reportName) {
        QTemporaryDir out;
        canvas::setOutputMode({canvas::Mode::File, out.path(), canvas::FileType::Pdf});
        qobject_cast<QLineEdit*>(m_app->dysz()->control("Edit8"))->setText(reportName);
        m_app->dysz()->BitBtn1Click();
        canvas::setOutputMode({});
        return testsupport::pdfText(out.filePath(QStringLiteral("Vorda打印管理器.pdf")));
    }
    testsupport::Boxes m_boxes;
    std::unique_ptr<App> m_app;
};

// Seven staged columns as a goods-in list stages them.
class StagedColumns : public StagedWindow {
protected:
    void SetUp() override {
        PrintManagerTest::SetUp();
        QList<QStringList> rows{{"单据编号", "录单日期", "发货单位", "收货仓库", "数量", "单价", "金额"}};
        for (int i = 1; i <= 12; ++i)
            rows << QStringList{QStringLiteral("RKD-20240305-%1").arg(i, 5, 10, QLatin1Char('0')),
                                "2024-03-05",
                                "示例供应商",
                                "一号仓库",
                                QString::number(i),
                                "1.111",
                                QString::number(i * 1.111)};
        rows << QStringList{" 合  计", "", "", "", "78", "", "86.66"};
        open(rows);
    }
    double printedWidth(const GridModel& g) const {
        double total = 0;
        for (int c = 0; c < g.columnCount(); ++c)
            total += std::max(0, g.columnWidth(c)) / 10.0;
        return total;
    }
};

} // namespace

TEST_F(StagedColumns, TheDefaultWidthsHoldTheTextsAndFitThePaper) {
    Tform_dysz* w = m_app->dysz();
    PrintableGrid* view = w->stringdysz();
    const GridModel& g = view->grid();
    ASSERT_EQ(g.columnCount(), 7);
    const PageSettings s = w->pageSettings();
    const double room = s.right - s.tableLeft;
    EXPECT_LE(printedWidth(g), room + 1e-9);
    // Every column prints its widest text whole at the body's size.
    const DrawnPages drawn = drawPages(s, g, GridModel(1, 1, 0, 0));
    QStringList printed;
    for (const canvas::PageOp& op : drawn.document.pages.first().ops)
        if (op.kind == canvas::PageOp::Text)
            printed << op.text;
    for (const char* whole : {"RKD-20240305-00012", "2024-03-05", "示例供应商", "一号仓库", "13.332", "单据编号"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(whole))) << whole;

    // Printed to PDF through the window: the text layer gives the numbers, dates and prices back whole.
    const QString pdf = printedPdf(QStringLiteral("入库单查询"));
    ASSERT_FALSE(pdf.isNull()) << "pdftotext";
    for (const char* whole : {"入库单查询", "RKD-20240305-00001", "RKD-20240305-00012", "2024-03-05", "1.111", "86.66"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(whole))) << whole << "\n" << pdf.toStdString();

    // On screen the grid reads as the page: a row is a line of text, a column its printed width at the screen's inch.
    EXPECT_GE(view->rowHeight(1), view->fontMetrics().height());
    EXPECT_NEAR(view->columnWidth(0), g.columnWidth(0) * view->logicalDpiX() / 10.0, 1);

    // 自动列宽 on three short columns gives a table of about their texts, not a page and a half.
    GridModel& model = view->grid();
    for (int c = 3; c < 7; ++c)
        model.setColumnWidth(c, -1);
    view->refresh();
    w->N2Click();
    EXPECT_LT(printedWidth(model), 4.0);
    EXPECT_GT(printedWidth(model), 2.0);

    if (const QString shots = qEnvironmentVariable("CANVAS_SHOTS"); !shots.isEmpty()) {
        for (int c = 3; c < 7; ++c)
            model.setColumnWidth(c, 10);
        w->N2Click();
        auto* tabs = w->findChild<QTabWidget*>("TabbedNotebook1");
        tabs->setCurrentIndex(2);
        w->resize(820, 560);
        QApplication::processEvents();
        w->grab().save(shots + "/28-grid.png");
    }
}

namespace {

// The texts printed on the first page of the window's table, as drawn.
QList<canvas::PageOp> printedTexts(Tform_dysz* w) {
    const DrawnPages drawn = drawPages(w->pageSettings(), w->stringdysz()->grid(), GridModel(1, 1, 0, 0));
    return textOps(drawn.document.pages.first());
}

bool printedWhole(const QList<canvas::PageOp>& ops, const QString& text) {
    for (const canvas::PageOp& op : ops)
        if (op.text == text)
            return true;
    return false;
}

double tableWidth(const GridModel& g) {
    double total = 0;
    for (int c = 0; c < g.columnCount(); ++c)
        total += std::max(0, g.columnWidth(c)) / 10.0;
    return total;
}

// A goods list whose third row carries a remark longer than the page is wide, running on over the empty cells of its
// row.
class RemarkRunsOn : public StagedWindow {
protected:
    void SetUp() override {
        PrintManagerTest::SetUp();
        open({{"货品编码", "货品名称", "单价", "数量", "金额"},
              {"HP0001", "强力双面胶带", "-25.00", "0.333", "-8.33"},
              {"HP0002", "不锈钢角码", "12.5", "3", "37.50"},
              {kRemark, "", "", "", ""}});
    }
    static inline const QString kRemark =
        QStringLiteral("请于本月底前将本批货品送至二号仓库并由仓库主管会同采购当面清点数量后签字确认，"
                       "如有短缺或破损请当日以书面形式通知供货单位并抄送财务部门备案，逾期不再受理。");
};

} // namespace

// Narrowed to the paper, every column keeps the room its own cells need in every row before the remark may take it:
// no number and no caption prints cut; the remark gives way, at a whole character; the table fits the paper.
TEST_F(RemarkRunsOn, NarrowingToThePaperKeepsEveryColumnsOwnCellsWhole) {
    Tform_dysz* w = m_app->dysz();
    const PageSettings s = w->pageSettings();
    EXPECT_LE(tableWidth(w->stringdysz()->grid()), s.right - s.tableLeft + 1e-9);
    const QList<canvas::PageOp> ops = printedTexts(w);
    for (const char* whole : {"货品编码", "货品名称", "单价", "数量", "金额", "HP0001", "强力双面胶带", "-25.00",
                              "0.333", "-8.33", "HP0002", "不锈钢角码", "12.5", "3", "37.50"})
        EXPECT_TRUE(printedWhole(ops, QString::fromUtf8(whole))) << whole;
    bool remark = false;
    for (const canvas::PageOp& op : ops)
        if (op.text.size() > 10 && kRemark.startsWith(op.text)) {
            remark = true;
            EXPECT_LT(op.text.size(), kRemark.size()) << "the remark gives way";
            EXPECT_LE(op.box.right(), s.right + 1e-9) << "and stays on the paper";
        }
    EXPECT_TRUE(remark);
}

// A table that cannot fit the paper even with every column at its narrowest is never printed wider than the printable
// width: the columns that still fit print, the window says which do not, and nothing is drawn past the margin.
TEST_F(StagedColumns, ATableTooWideEvenAtTheNarrowestStaysWithinThePaper) {
    Tform_dysz* w = m_app->dysz();
    // One and a half inches right of the table's left edge: less than seven columns at their narrowest.
    qobject_cast<QLineEdit*>(w->control("Edit6"))->setText("1.9");
    w->N2Click();
    const GridModel& g = w->stringdysz()->grid();
    const PageSettings s = w->pageSettings();
    EXPECT_LE(tableWidth(g), 1.5 + 1e-9);
    const DrawnPages drawn = drawPages(s, g, GridModel(1, 1, 0, 0));
    for (const canvas::PageOp& op : drawn.document.pages.first().ops) {
        if (op.box.top() > 8 || op.from.y() > 8) // the footer lies on its own lines, between the page's edges
            continue;
        if (op.kind == canvas::PageOp::Line && op.from.y() > s.tableTop) {
            EXPECT_LE(std::max(op.from.x(), op.to.x()), s.tableLeft + 1.5 + 1e-9) << "a table line past the margin";
        }
        if (op.kind == canvas::PageOp::Text && op.box.top() > s.tableTop) {
            EXPECT_LE(op.box.right(), s.tableLeft + 1.5 + 1e-9) << op.text.toStdString();
        }
    }
    int printed = 0;
    for (int c = 0; c < g.columnCount(); ++c)
        printed += g.columnWidth(c) > 0;
    EXPECT_GT(printed, 0);
    EXPECT_LT(printed, 7);
    auto* note = w->findChild<QLabel*>("columnsNote");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), QStringLiteral("纸张宽度只能打印前%1列，其余%2列不打印。").arg(printed).arg(7 - printed));
    EXPECT_FALSE(note->isHidden());

    // On paper wide enough again 自动列宽 prints every column, and the note is gone.
    qobject_cast<QLineEdit*>(w->control("Edit6"))->setText("7.75");
    w->N2Click();
    for (int c = 0; c < 7; ++c)
        EXPECT_GT(g.columnWidth(c), 0) << c;
    EXPECT_TRUE(note->isHidden());
}

// A number whose column is narrower than the number shows that it does not fit, as spreadsheets do, never fewer
// digits; a text in such a column is cut at a whole character.
TEST(PageDraw, ANumberTooWideForItsCellShowsHashesNeverFewerDigits) {
    PageSettings s;
    GridModel g(3, 3, 0, 1);
    const QStringList rows[] = {{"金额", "名称", "单价"}, {"158700.00", "强力双面胶带", "-25.00"}, {"1", "", "12.5"}};
    for (int c = 0; c < 3; ++c) {
        g.setColumnWidth(c, 3);
        for (int r = 0; r < 3; ++r)
            g.setCell(c, r, rows[r][c]);
    }
    const QList<canvas::PageOp> ops = textOps(drawPages(s, g, noHeader()).document.pages.first());
    const auto at = [&](double left) {
        QStringList texts;
        for (const canvas::PageOp& op : ops)
            if (std::abs(op.box.left() - left) < 1e-9)
                texts << op.text;
        return texts;
    };
    const auto hashes = [](const QString& t) { return !t.isEmpty() && t.count('#') == t.size(); };
    const QStringList first = at(0.4 + 0.02), third = at(1.0 + 0.02);
    ASSERT_EQ(first.size(), 3);
    EXPECT_TRUE(QStringLiteral("金额").startsWith(first[0]) && !first[0].isEmpty()) << first[0].toStdString();
    EXPECT_TRUE(hashes(first[1])) << first[1].toStdString();
    EXPECT_EQ(first[2], "1");
    ASSERT_EQ(third.size(), 3);
    EXPECT_TRUE(QStringLiteral("单价").startsWith(third[0]) && !third[0].isEmpty()) << third[0].toStdString();
    EXPECT_TRUE(hashes(third[1])) << third[1].toStdString();
    EXPECT_TRUE(hashes(third[2])) << third[2].toStdString();
    // The name runs on over the empty cell beside it, and is cut there at a whole character.
    bool name = false;
    for (const canvas::PageOp& op : ops)
        if (QStringLiteral("强力双面胶带").startsWith(op.text) && !op.text.isEmpty() && op.text != "强力双面胶带")
            name = true;
    EXPECT_TRUE(name);
}

namespace {

// 进销存汇总 as KORVEX stages it with its ten print columns: captions, goods, a blank row, the totals, the period.
class PeriodSummaryPage : public StagedWindow {
protected:
    void SetUp() override {
        PrintManagerTest::SetUp();
        open({{"商品编码", "商品名称", "上期数量", "上期金额", "入库数量", "入库金额", "出库数量", "出库金额",
               "结存数量", "结存金额"},
              {"0001", "螺丝", "100", "150.00", "50", "75.00", "30", "45.00", "120", "180.00"},
              {"0002", "螺母", "", "", "200", "40.00", "", "", "200", "40.00"},
              {"0003", "垫片", "10", "1.00", "", "", "10", "1.00", "0", "0.00"},
              {},
              {"合计", "", "110", "151.00", "250", "115.00", "40", "46.00", "320", "220.00"},
              {"日期从", "2026-12-01", "   到2026-12-14"},
              {"", "", ""}});
    }
};

} // namespace

// The period row prints both its dates whole, on the page and in the PDF's text layer, at the widths the print
// manager gives the ten columns.
TEST_F(PeriodSummaryPage, ThePeriodRowPrintsBothDatesWhole) {
    const QString pdf = printedPdf(QStringLiteral("进销存汇总"));
    ASSERT_FALSE(pdf.isNull()) << "pdftotext";
    for (const char* whole :
         {"日期从", "2026-12-01", "到2026-12-14", "进销存汇总", "螺丝", "180.00", "220.00", "结存金额"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(whole))) << whole << "\n" << pdf.toStdString();
    // The grid keeps the texts as staged.
    const GridModel& g = m_app->dysz()->stringdysz()->grid();
    EXPECT_EQ(g.cell(1, 6), "2026-12-01");
    EXPECT_EQ(g.cell(2, 6), "   到2026-12-14");
}

namespace {

// A text with a digit, written in letters, digits and signs alone: a number, a date, a document number or a code.
bool figureLike(const QString& text) {
    static const QRegularExpression figure(QStringLiteral("^[!-~¥]*\\d[!-~¥]*$"));
    return figure.match(text.trimmed()).hasMatch();
}

// The figures of a PDF's text layer, as a clerk reads them on the page.
QStringList figureTokens(const QString& text) {
    QStringList out;
    static const QRegularExpression blank(QStringLiteral("\\s+"));
    for (const QString& token : text.split(blank, Qt::SkipEmptyParts))
        if (figureLike(token))
            out << token;
    return out;
}

// A goods-in list of 300 rows as KORVEX stages it: dates, document numbers and codes, names, figures, a remark.
class StagedList : public StagedWindow {
protected:
    void SetUp() override {
        PrintManagerTest::SetUp();
        QList<QStringList> rows{{"录单日期", "单据编号", "货品编码", "货品名称", "数量", "单价", "金额", "备注"}};
        const QStringList names{"强力双面胶带", "不锈钢角码", "雪碧", "螺丝"};
        for (int i = 1; i <= 300; ++i)
            rows << QStringList{QStringLiteral("2026-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                                QStringLiteral("RKD-%1").arg(i, 5, 10, QLatin1Char('0')),
                                QStringLiteral("HP%1").arg(i % 40 + 1, 4, 10, QLatin1Char('0')),
                                names[i % names.size()],
                                QString::number(100 + i),
                                QStringLiteral("11.43"),
                                QStringLiteral("1153.68"),
                                QStringLiteral("按合同到货，验收合格")};
        rows << QStringList{" 合  计", "", "", "", "75150", "", "346104", ""};
        for (const QStringList& row : rows)
            for (const QString& cell : row)
                if (figureLike(cell))
                    m_figures.insert(cell);
        open(rows);
    }
    // Figures of a PDF's text that were not staged: cut ones. Page numbers are the pages'.
    QStringList strangers(const QString& pdf, int pages) const {
        QStringList out;
        for (const QString& t : figureTokens(pdf))
            if (!m_figures.contains(t) && !(t.toInt() >= 1 && t.toInt() <= pages && QString::number(t.toInt()) == t))
                out << t;
        return out;
    }
    QSet<QString> m_figures;
};

int pdfPageCount(const QByteArray& pdf) {
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page>") +
               pdf.count("/Type /Page/"));
}

} // namespace

// From the widest paper to the narrowest, 自动列宽 keeps every date, document number, code and amount whole: free
// text gives way first, then columns are left out from the right, with the note; the PDF's text layer gives back
// only figures that were staged, and no kept column shows "#".
TEST_F(StagedList, ANarrowedPagePrintsEveryFigureWhole) {
    Tform_dysz* w = m_app->dysz();
    auto* note = w->findChild<QLabel*>("columnsNote");
    ASSERT_TRUE(note);
    for (const char* right : {"7.75", "6.6", "5.6", "4.6", "3.6", "3", "2.6", "2.2", "1.9"}) {
        SCOPED_TRACE(right);
        qobject_cast<QLineEdit*>(w->control("Edit6"))->setText(QString::fromLatin1(right));
        w->N2Click();
        const GridModel& g = w->stringdysz()->grid();
        int kept = 0;
        for (int c = 0; c < g.columnCount(); ++c) {
            if (g.columnWidth(c) > 0) {
                EXPECT_EQ(c, kept) << "columns are left out from the right";
                ++kept;
            }
        }
        ASSERT_GT(kept, 0);
        EXPECT_EQ(note->isHidden(), kept == 8);
        for (const canvas::PageOp& op : printedTexts(w))
            EXPECT_NE(op.text.count('#'), op.text.size()) << "a kept column shows \"#\"";

        if (const QString shots = qEnvironmentVariable("CANVAS_SHOTS"); !shots.isEmpty()) {
            canvas::writeFile(drawPages(w->pageSettings(), g, GridModel(1, 1, 0, 0)).document, canvas::FileType::Pdf,
                              shots + QStringLiteral("/narrowed-%1.pdf").arg(QString::fromLatin1(right)));
            w->findChild<QTabWidget*>("TabbedNotebook1")->setCurrentIndex(2);
            w->resize(820, 560);
            QApplication::processEvents();
            w->grab().save(shots + QStringLiteral("/narrowed-window-%1.png").arg(QString::fromLatin1(right)));
        }
        const QString pdf = printedPdf(QStringLiteral("入库单查询"));
        ASSERT_FALSE(pdf.isNull()) << "pdftotext";
        EXPECT_TRUE(pdf.contains(QStringLiteral("入库单查询")));
        EXPECT_TRUE(pdf.contains(QStringLiteral("2026-03-02"))) << "the first column prints";
        const int pages = int(pdf.count(QChar(u'\f')));
        EXPECT_EQ(strangers(pdf, std::max(pages, 1)), QStringList()) << pdf.left(2000).toStdString();
    }
}

// 进销存汇总 narrowed to a right edge of 3 and 2.2 inches: the captions of the kept columns are more than one
// character, no amount shows "#", the period's dates print whole.
TEST_F(PeriodSummaryPage, ANarrowedSummaryKeepsItsFiguresAndCaptions) {
    Tform_dysz* w = m_app->dysz();
    for (const char* right : {"3", "2.2"}) {
        SCOPED_TRACE(right);
        qobject_cast<QLineEdit*>(w->control("Edit6"))->setText(QString::fromLatin1(right));
        w->N2Click();
        const GridModel& g = w->stringdysz()->grid();
        const PageSettings s = w->pageSettings();
        const QList<canvas::PageOp> ops = printedTexts(w);
        double left = s.tableLeft;
        for (int c = 0; c < g.columnCount(); ++c) {
            if (g.columnWidth(c) <= 0)
                continue;
            for (const canvas::PageOp& op : ops) {
                if (std::abs(op.box.left() - (left + 0.02)) < 1e-9 && g.cell(c, 0).startsWith(op.text) &&
                    !op.text.isEmpty() && c != 1) { // the name column holds free text alone
                    EXPECT_GE(op.text.size(), 2) << g.cell(c, 0).toStdString();
                }
            }
            left += g.columnWidth(c) / 10.0;
        }
        for (const canvas::PageOp& op : ops)
            EXPECT_NE(op.text.count('#'), op.text.size()) << "an amount shows \"#\"";
        const QString pdf = printedPdf(QStringLiteral("进销存汇总"));
        ASSERT_FALSE(pdf.isNull()) << "pdftotext";
        for (const QString& t : figureTokens(pdf))
            EXPECT_TRUE(
                QStringList({"0001",   "0002", "0003",  "100", "150.00", "50",         "75.00", "30",  "45.00",  "120",
                             "180.00", "200",  "40.00", "10",  "1.00",   "0",          "0.00",  "110", "151.00", "250",
                             "115.00", "40",   "46.00", "320", "220.00", "2026-12-01", "1",     "2",   "3"})
                    .contains(t))
                << t.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("2026-12-01")));
    }
}

// A paper chosen in the preview lays the page out anew on it, and 保存 writes the page the preview shows: the same
// paper, the same pages, every figure whole.
TEST_F(StagedList, ThePreviewIsThePageThatIsSaved) {
    Tform_dysz* w = m_app->dysz();
    qobject_cast<QLineEdit*>(w->control("Edit8"))->setText(QStringLiteral("入库单查询"));
    canvas::setOutputMode({canvas::Mode::Recorder, {}, {}});
    canvas::clearRecorded();
    w->BitBtn1Click();
    canvas::setOutputMode({});
    ASSERT_EQ(canvas::recorded().size(), 1);
    const canvas::Document doc = canvas::recorded().last();

    QPrinter printer(QPrinter::HighResolution);
    const std::unique_ptr<QPrintPreviewDialog> preview = canvas::createPreview(nullptr, doc, printer);
    auto* view = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_TRUE(view);
    // 页面设置 → 纸张大小 A6, as the preview's page set-up leaves the printer before it shows the pages again.
    printer.setPageSize(QPageSize(QPageSize::A6));
    view->updatePreview();
    const int shown = view->pageCount();

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("a6.pdf"));
    canvas::setFileChooser([&](QWidget*, const QString&, const QString&) { return path; });
    auto* save = preview->findChild<QToolButton*>("previewSave");
    ASSERT_TRUE(save && save->menu());
    save->menu()->actions().first()->trigger(); // Adobe Acrobat (PDF)
    canvas::setFileChooser({});

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(QString::fromLatin1(bytes));
    ASSERT_TRUE(box.hasMatch());
    const QSizeF a6 = QPageSize(QPageSize::A6).size(QPageSize::Point);
    EXPECT_NEAR(box.captured(1).toDouble(), a6.width(), 1);
    EXPECT_NEAR(box.captured(2).toDouble(), a6.height(), 1);
    EXPECT_EQ(pdfPageCount(bytes), shown) << "the pages saved are the pages shown";
    EXPECT_GT(shown, doc.pages.size()) << "A6 holds fewer rows a page than A4";

    if (const QString shots = qEnvironmentVariable("CANVAS_SHOTS"); !shots.isEmpty())
        QFile::copy(path, shots + QStringLiteral("/preview-a6.pdf"));
    const QString text = testsupport::pdfText(path);
    ASSERT_FALSE(text.isNull()) << "pdftotext";
    EXPECT_TRUE(text.contains(QStringLiteral("入库单查询")));
    EXPECT_TRUE(text.contains(QStringLiteral("RKD-00300")));
    EXPECT_EQ(strangers(text, shown), QStringList()) << text.left(2000).toStdString();
}

namespace {

// A paint device that keeps the texts drawn on it, as a view draws them.
class TextEngine : public QPaintEngine {
public:
    explicit TextEngine(QStringList* out) : QPaintEngine(QPaintEngine::AllFeatures), m_out(out) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { *m_out << item.text(); }
    Type type() const override { return QPaintEngine::User; }

private:
    QStringList* m_out;
};

class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QStringList* out) : m_engine(out) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    mutable TextEngine m_engine;
};

} // namespace

// 进销存汇总 previewed and A6 chosen in the preview's page set-up: the page laid out anew leaves its last columns out
// and says so in red, in the words the window uses for a paper narrowed by hand; the PDF saved from the preview
// carries the same words. Back on A4 every column prints and no note stands on the page.
TEST_F(PeriodSummaryPage, APaperChosenInThePreviewSaysWhichColumnsItLeavesOut) {
    Tform_dysz* w = m_app->dysz();
    qobject_cast<QLineEdit*>(w->control("Edit8"))->setText(QStringLiteral("进销存汇总"));
    canvas::setOutputMode({canvas::Mode::Recorder, {}, {}});
    canvas::clearRecorded();
    w->BitBtn1Click();
    canvas::setOutputMode({});
    ASSERT_EQ(canvas::recorded().size(), 1);
    const canvas::Document doc = canvas::recorded().last();
    ASSERT_TRUE(doc.relayout);
    const auto notes = [](const canvas::Document& d) {
        QStringList out;
        for (const canvas::Page& page : d.pages)
            for (const canvas::PageOp& op : page.ops)
                if (op.kind == canvas::PageOp::Text && op.text.startsWith(QStringLiteral("纸张宽度只能打印")))
                    out << op.text + (op.colour == QColor(Qt::red) ? "" : " (not red)");
        return out;
    };
    EXPECT_EQ(notes(doc), QStringList()) << "A4 holds every column";

    const QSizeF a6 = QPageSize(QPageSize::A6).size(QPageSize::Inch);
    const canvas::Document onA6 = doc.relayout(a6);
    // A6 holds seven of the ten columns: 出库金额, 结存数量 and 结存金额 are left out.
    const QString note = QStringLiteral("纸张宽度只能打印前7列，其余3列不打印。");
    const QStringList shown = notes(onA6);
    ASSERT_EQ(shown.size(), onA6.pages.size()) << "every page says it";
    for (const QString& n : shown)
        EXPECT_EQ(n, note);
    QStringList texts;
    for (const canvas::Page& page : onA6.pages)
        for (const canvas::PageOp& op : page.ops)
            texts << op.text;
    for (const char* kept : {"0001", "150.00", "75.00", "30"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(kept))) << kept;
    for (const char* left : {"45.00", "180.00", "220.00"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(left))) << left;

    // Through the preview: the paper chosen there, the page saved from it.
    QPrinter printer(QPrinter::HighResolution);
    const std::unique_ptr<QPrintPreviewDialog> preview = canvas::createPreview(nullptr, doc, printer);
    auto* view = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_TRUE(view);
    printer.setPageSize(QPageSize(QPageSize::A6));
    view->updatePreview();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("a6.pdf"));
    canvas::setFileChooser([&](QWidget*, const QString&, const QString&) { return path; });
    auto* save = preview->findChild<QToolButton*>("previewSave");
    ASSERT_TRUE(save && save->menu());
    save->menu()->actions().first()->trigger(); // Adobe Acrobat (PDF)
    canvas::setFileChooser({});
    const QString text = testsupport::pdfText(path);
    ASSERT_FALSE(text.isNull()) << "pdftotext";
    EXPECT_TRUE(QString(text).remove(QRegularExpression("\\s")).contains(note)) << text.toStdString();

    EXPECT_EQ(notes(doc.relayout(QPageSize(QPageSize::A4).size(QPageSize::Inch))), QStringList());
}

// A text holding a date or a figure that its cell cannot show whole keeps what fits before it and marks the rest with
// "#", on the page and in 设置表格 on screen: "到2026-12-16" never shows as a bare "到".
TEST_F(PeriodSummaryPage, ATextHoldingADateIsNeverCutWithoutAMark) {
    canvas::FontSpec body;
    body.pointSize = 10;
    const QString text = QStringLiteral("到2026-12-16");
    const double room = canvas::PrintCanvas::textWidth(QStringLiteral("到2026"), body);
    const QString printed = cutText(text, room, body);
    EXPECT_TRUE(printed.startsWith(QStringLiteral("到#"))) << printed.toStdString();
    EXPECT_EQ(printed.count('#'), printed.size() - 1) << printed.toStdString();

    m_app->dysz()->SpeedButton1Click();
    PrintableGrid* data = m_app->bgsz()->stringGrid1();
    ASSERT_TRUE(data);
    GridModel& g = data->grid();
    // The period row's last cell, in a column too narrow for it.
    int row = -1;
    for (int r = 0; r < g.rowCount(); ++r)
        if (g.cell(2, r).contains(QStringLiteral("到2026-12-14")))
            row = r;
    ASSERT_GE(row, 0);
    data->resize(900, 400);
    data->setColumnWidth(2, 50);
    data->show();
    QApplication::processEvents();
    const QRect cell = data->visualRect(data->model()->index(row, 2));
    ASSERT_TRUE(cell.isValid());
    // What is drawn there, read back through the delegate's own painting into a recorder.
    QStringList drawn;
    TextRecorder recorder(&drawn);
    QPainter painter(&recorder);
    painter.setFont(data->font());
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), cell.size());
    option.font = data->font();
    option.fontMetrics = data->fontMetrics();
    data->itemDelegate()->paint(&painter, option, data->model()->index(row, 2));
    painter.end();
    ASSERT_FALSE(drawn.isEmpty());
    const QString shown = drawn.join(QString());
    EXPECT_TRUE(shown.contains('#')) << shown.toStdString();
    EXPECT_TRUE(QStringLiteral("   到2026-12-14").startsWith(shown.left(shown.indexOf('#')))) << shown.toStdString();
}

// On screen, the designer's data grid shows a figure narrower than its column as "#", never fewer digits or half a
// glyph; a name there gives way.
TEST_F(StagedList, TheDataGridShowsAFigureWholeOrAsHashes) {
    m_app->dysz()->SpeedButton1Click();
    PrintableGrid* data = m_app->bgsz()->stringGrid1();
    ASSERT_TRUE(data);
    for (int c = 0; c < data->grid().columnCount(); ++c)
        data->grid().setColumnWidth(c, 30); // narrower than "1153.68" and "2026-03-02"
    data->refresh();
    data->resize(600, 300);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("grid.pdf"));
    {
        QPdfWriter pdf(path);
        QPainter p(&pdf);
        p.scale(pdf.logicalDpiX() / 96.0, pdf.logicalDpiY() / 96.0);
        data->viewport()->render(&p);
    }
    if (const QString shots = qEnvironmentVariable("CANVAS_SHOTS"); !shots.isEmpty())
        data->grab().save(shots + QStringLiteral("/data-grid.png"));
    const QString text = testsupport::pdfText(path);
    ASSERT_FALSE(text.isNull()) << "pdftotext";
    const QStringList tokens = figureTokens(text);
    EXPECT_FALSE(tokens.isEmpty());
    for (const QString& t : tokens)
        EXPECT_TRUE(m_figures.contains(t) || t.count('#') == t.size()) << t.toStdString();
    EXPECT_TRUE(text.contains('#'));
}

// A free text cut to its cell is never cut inside a figure it holds: the figure goes whole or not at all, and where it
// goes, "#" marks it: what precedes it prints, then as many "#" as fit.
TEST(PageDraw, AFreeTextIsNeverCutInsideAFigure) {
    const struct {
        const char* text;
        const char* before; // what precedes the figure
        const char* figure;
        const char* printed; // before the "#" marks; empty: only "#"
    } cases[] = {
        {"螺丝M8x20规格", "螺丝", "M8x20", "螺丝"},
        {"   到2026-12-14", "   到", "2026-12-14", "   到"},
        {"见RKD-00001号单", "见", "RKD-00001", "见"},
        {"RKD-00001号单", "", "RKD-00001", ""},
    };
    PageSettings s;
    canvas::FontSpec body;
    body.pointSize = s.bodySize;
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text), before = QString::fromUtf8(c.before),
                      figure = QString::fromUtf8(c.figure);
        // Room for what precedes the figure and half of it.
        const double room = canvas::PrintCanvas::textWidth(before + figure.left(figure.size() / 2 + 1), body);
        const int tenths = int(std::ceil((room + 0.04) * 10));
        ASSERT_LT(tenths / 10.0 - 0.04, canvas::PrintCanvas::textWidth(before + figure, body)) << c.text;
        GridModel g(1, 2, 0, 1);
        g.setColumnWidth(0, tenths);
        g.setCell(0, 0, "备注");
        g.setCell(0, 1, text);
        QString printed;
        for (const canvas::PageOp& op : textOps(drawPages(s, g, noHeader()).document.pages.first()))
            if (op.box.top() > s.tableTop + 0.2 && op.box.top() < 2)
                printed = op.text;
        const QString kept = QString::fromUtf8(c.printed);
        EXPECT_TRUE(printed.startsWith(kept) && printed.size() > kept.size() &&
                    printed.count('#') == printed.size() - kept.size())
            << c.text << ": " << printed.toStdString();
    }
}
