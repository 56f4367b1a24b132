#include "printmanagerfixture.h"

#include "printmanager/app.h"
#include "printmanager/dysz.h"
#include "printmanager/pagedraw.h"

#include "platform/canvas/output.h"
#include "platform/canvas/writers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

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
    struct Case {
        int rows;
        QList<int> perPage;
    } cases[] = {{120, {55, 55, 10}}, {55, {55}}, {1, {1}}};
    for (const Case& c : cases) {
        const DrawnPages d = drawPages(s, printGrid(c.rows), noHeader());
        ASSERT_EQ(d.document.pages.size(), c.perPage.size()) << c.rows;
        for (int p = 0; p < c.perPage.size(); ++p) {
            EXPECT_EQ(bodyRows(d.document.pages[p]), c.perPage[p]) << c.rows << " page " << p + 1;
            EXPECT_EQ(textOps(d.document.pages[p], "第").first().text, QStringLiteral("第  %1  页").arg(p + 1));
        }
    }
    // The thick bottom closes the 55th row of a full page and the last row of the table.
    const DrawnPages d = drawPages(s, printGrid(120), noHeader());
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
    const DrawnPages d = drawPages(s, printGrid(60), noHeader());
    const double moved = 10.0 * 55 / 51.282 + 10.0 / 51.282 + 63 / 51.282 + 0.35;
    ASSERT_TRUE(d.movedFootLine);
    EXPECT_NEAR(*d.movedFootLine, moved, 1e-9);
    for (const canvas::Page& page : d.document.pages) {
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
