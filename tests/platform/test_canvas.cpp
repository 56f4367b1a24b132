#include "platform/canvas/output.h"
#include "platform/canvas/printcanvas.h"
#include "platform/canvas/printfont.h"
#include "platform/canvas/writers.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace canvas;

// Restores the output mode and file chooser a test changed.
struct OutputGuard {
    ~OutputGuard() {
        setOutputMode({});
        setFileChooser({});
        clearRecorded();
    }
};

OutputMode only(Mode m) {
    OutputMode o;
    o.mode = m;
    return o;
}

int pdfPages(const QByteArray& pdf) {
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page>") +
               pdf.count("/Type /Page/"));
}

// Two pages: a title, a line of two cells with a Chinese and a Latin text, and a rule.
Document sample() {
    PrintCanvas c;
    c.setTitle(QStringLiteral("货品报表"));
    c.setMargins(1, 1, 1, 1);
    c.setFont({14, true});
    c.printCenter(c.pageWidth() / 2, QStringLiteral("货品报表"));
    c.newLine();
    c.setFont({10});
    c.clearTabs();
    c.setTabsLeft(1);
    c.addTab({1.0, Align::Left, BorderAll});
    c.addTab({1.0, Align::Right, BorderAll, 10});
    c.printTab(QStringLiteral("合计"));
    c.printTab(QStringLiteral("12.50"));
    c.newLine();
    c.line(1, c.y() + 0.1, 3, c.y() + 0.1);
    c.newPage();
    c.printLeft(1, QStringLiteral("第 2 页"));
    return c.takeDocument();
}

TEST(PrintCanvas, TextIsCutToItsCellAndNeverLeavesTheMargins) {
    PrintCanvas c;
    c.setMargins(1, 1, 1, 1);
    c.setFont({10});
    const QString longText = QStringLiteral("这是一段很长很长的货品名称，放不进一个窄小的格子里");
    c.clearTabs();
    c.addTab({0.8, Align::Left});
    c.setTabsLeft(1);
    c.printTab(longText);
    c.printLeft(c.pageWidth() - 1.5, longText); // runs into the right margin
    const QList<PageOp>& ops = c.document().pages.first().ops;
    ASSERT_EQ(ops.size(), 2);
    for (const PageOp& op : ops) {
        EXPECT_TRUE(longText.startsWith(op.text));
        EXPECT_LT(op.text.size(), longText.size());
        EXPECT_LE(PrintCanvas::textWidth(op.text, op.font), op.box.width() + 1e-9);
        EXPECT_LE(op.box.right(), c.pageWidth() - 1 + 1e-9);
    }
    EXPECT_EQ(PrintCanvas::fit(QStringLiteral("ABC"), 0, {10}), QString());
    EXPECT_EQ(PrintCanvas::fit(QStringLiteral("ABC"), 5, {10}), QStringLiteral("ABC"));
    EXPECT_TRUE(c.document().pages.first().ops.first().font.font().family().contains(QStringLiteral("CJK")));
}

TEST(PrintCanvas, TabsBordersShadingAndPages) {
    const Document d = sample();
    ASSERT_EQ(d.pages.size(), 2);
    EXPECT_EQ(d.pages.at(1).number, 2);
    int lines = 0, shades = 0, texts = 0;
    for (const PageOp& op : d.pages.first().ops) {
        lines += op.kind == PageOp::Line;
        shades += op.kind == PageOp::Shade;
        texts += op.kind == PageOp::Text;
    }
    EXPECT_EQ(texts, 3);
    EXPECT_EQ(shades, 1);
    EXPECT_EQ(lines, 9); // two cells of four borders and the rule
    EXPECT_FALSE(d.landscape());
    EXPECT_TRUE(PrintCanvas(true).document().landscape());
}

TEST(PrintCanvasWriters, TextFormPlacesWideCharactersOnTwoCells) {
    PrintCanvas c;
    c.setMargins(0, 0, 0, 0);
    c.setY(0.5); // line 3 at 6 lines per inch
    c.printIn(1.0, 0.5, QStringLiteral("合计"), Align::Left);
    c.printIn(1.5, 0.5, QStringLiteral("AB"), Align::Left);
    c.printIn(3.0, 0.4, QStringLiteral("货品"), Align::Left);
    const Document tenToTheInch = c.document();
    const QString text = QString::fromUtf8(toText(tenToTheInch));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(3), QStringLiteral("          合计 AB") + QString(13, QLatin1Char(' ')) + QStringLiteral("货品"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\f")));

    // A cell the page shows whole but ten characters to the inch cannot hold: the whole text form takes a finer
    // pitch (here 14 to the inch) rather than cut it.
    c.printIn(4.0, 0.3, QStringLiteral("货品编码"), Align::Left);
    const QList<PageOp> ops = c.document().pages.first().ops;
    ASSERT_EQ(ops.last().text, QStringLiteral("货品")); // what fits 0.3 inch at 10 points
    const QString finer = QString::fromUtf8(toText(c.takeDocument())).split(QLatin1Char('\n')).value(3);
    EXPECT_EQ(finer, QString(14, QLatin1Char(' ')) + QStringLiteral("合计   AB") + QString(19, QLatin1Char(' ')) +
                         QStringLiteral("货品") + QString(10, QLatin1Char(' ')) + QStringLiteral("货品"));
    EXPECT_EQ(cellWidth(U'合'), 2);
    EXPECT_EQ(cellWidth(U'A'), 1);
}

TEST(PrintCanvasWriters, EveryFileFormHoldsTheChineseTextOfEveryPage) {
    const Document d = sample();
    const QString html = QString::fromUtf8(toHtml(d));
    EXPECT_TRUE(html.contains(QStringLiteral("charset=\"utf-8\"")));
    EXPECT_EQ(html.count(QStringLiteral("class=\"page\"")), 2);
    for (const QString& t : {QStringLiteral("货品报表"), QStringLiteral("合计"), QStringLiteral("第 2 页")})
        EXPECT_TRUE(html.contains(t)) << t.toStdString();

    const QByteArray rtf = toRtf(d);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // 合 is U+5408, 计 U+8BA1 (negative as a signed 16-bit value).
    EXPECT_TRUE(rtf.contains("\\u21512?\\u-29791?"));
    EXPECT_EQ(rtf.count("\\page"), 1);
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uchar(c) < 0x80; })) << "RTF is ASCII";

    const QString text = QString::fromUtf8(toText(d));
    EXPECT_TRUE(text.contains(QStringLiteral("货品报表")));
    EXPECT_TRUE(text.contains(QStringLiteral("合计")));
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);
}

TEST(PrintCanvasOutput, RecorderFileAndPdfDestinations) {
    OutputGuard guard;
    QTemporaryDir dir;
    const Document d = sample();

    setOutputMode(only(Mode::Recorder));
    EXPECT_TRUE(output(nullptr, d));
    ASSERT_EQ(recorded().size(), 1);
    EXPECT_EQ(recorded().first().pages, d.pages);

    setOutputMode({Mode::File, dir.path(), FileType::Pdf});
    EXPECT_TRUE(output(nullptr, d));
    QFile pdf(dir.filePath(QStringLiteral("货品报表.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(pdfPages(bytes), 2);

    for (FileType t : {FileType::Html, FileType::Rtf, FileType::Text}) {
        setOutputMode({Mode::File, dir.path(), t});
        EXPECT_TRUE(output(nullptr, d));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("货品报表.") + fileTypeSuffix(t))));
    }
    // A folder that cannot be written reports failure.
    setOutputMode({Mode::File, dir.filePath(QStringLiteral("missing/deeper")), FileType::Html});
    EXPECT_FALSE(output(nullptr, d));
}

TEST(PrintCanvasOutput, PrinterWithoutAPrinterAsksForAPdfFile) {
    if (hasPrinter())
        GTEST_SKIP() << "a printer is installed here";
    OutputGuard guard;
    QTemporaryDir dir;
    QStringList asked;
    QString answer = dir.filePath(QStringLiteral("out"));
    setFileChooser([&](QWidget*, const QString& title, const QString&) {
        asked << title;
        return answer;
    });
    setOutputMode(only(Mode::Printer));
    EXPECT_TRUE(output(nullptr, sample()));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Adobe Acrobat (PDF)")});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
    answer.clear(); // cancelled
    EXPECT_FALSE(output(nullptr, sample()));
}

TEST(PrintCanvasOutput, SetupDialogOffersTheFourFileFormsAndKeepsItsChoice) {
    PrintSetupDialog dialog;
    auto* type = dialog.findChild<QComboBox*>(QStringLiteral("fileType"));
    ASSERT_NE(type, nullptr);
    QStringList names;
    for (int i = 0; i < type->count(); ++i)
        names << type->itemText(i);
    EXPECT_EQ(names,
              (QStringList{"Adobe Acrobat (PDF)", "Web Page (HTML)", "Rich Text Format (RTF)", "Plain Text (TXT)"}));
    EXPECT_EQ(dialog.setup().destination, Destination::Preview);
    EXPECT_FALSE(type->isEnabled());
    dialog.setSetup({Destination::File, QString(), 3, FileType::Rtf});
    EXPECT_TRUE(type->isEnabled());
    const PrintSetup s = dialog.setup();
    EXPECT_EQ(s.destination, Destination::File);
    EXPECT_EQ(s.fileType, FileType::Rtf);
    EXPECT_EQ(s.copies, 3);
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("copies"))->isEnabled(), false);
    if (const QString dir = qEnvironmentVariable("CANVAS_SHOTS"); !dir.isEmpty())
        dialog.grab().save(dir + "/setup.png");
}

TEST(PrintCanvasOutput, PreviewShowsThePagesAndSavesUnderTheFourNames) {
    OutputGuard guard;
    QTemporaryDir dir;
    setFileChooser([&](QWidget*, const QString&, const QString&) { return dir.filePath("saved"); });
    QPrinter printer(QPrinter::HighResolution);
    const auto preview = createPreview(nullptr, sample(), printer);
    preview->resize(700, 500);
    preview->show();
    auto* save = preview->findChild<QToolButton*>("previewSave");
    ASSERT_NE(save, nullptr);
    QStringList names;
    for (QAction* a : save->menu()->actions())
        names << a->text();
    EXPECT_EQ(names,
              (QStringList{"Adobe Acrobat (PDF)", "Web Page (HTML)", "Rich Text Format (RTF)", "Plain Text (TXT)"}));
    save->menu()->actions().at(3)->trigger();
    QFile txt(dir.filePath("saved.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(txt.readAll()).contains(QStringLiteral("合计")));
    if (const QString shots = qEnvironmentVariable("CANVAS_SHOTS"); !shots.isEmpty())
        preview->grab().save(shots + "/preview.png");
}

TEST(PrintCanvasOutput, SetupDialogAndPreviewTakeTheCaptionsTheDocumentAsksFor) {
    OutputGuard guard;
    Document d = sample();
    QPrinter printer(QPrinter::HighResolution);
    EXPECT_EQ(createPreview(nullptr, d, printer)->windowTitle(), QStringLiteral("货品报表"));
    d.setupTitle = QStringLiteral("打印设置");
    d.previewTitle = QStringLiteral("Vorda报表打印预览");
    EXPECT_EQ(createPreview(nullptr, d, printer)->windowTitle(), QStringLiteral("Vorda报表打印预览"));

    // The set-up dialog is answered with Cancel as soon as it shows.
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->windowTitle();
            dialog->reject();
        }
    });
    EXPECT_FALSE(output(nullptr, d));
    EXPECT_EQ(shown, QStringLiteral("打印设置"));
}

TEST(PrintCanvasOutput, PrinterAndPdfTakeTheDocumentsPaper) {
    OutputGuard guard;
    QTemporaryDir dir;
    struct Case {
        QSizeF paper;
        QPageSize::PageSizeId id;
        QPageLayout::Orientation orientation;
    } cases[] = {
        {{8.27, 11.69}, QPageSize::A4, QPageLayout::Portrait},
        {{11.69, 8.27}, QPageSize::A4, QPageLayout::Landscape},
        {{8.5, 11}, QPageSize::Letter, QPageLayout::Portrait},
        {{14, 8.5}, QPageSize::Legal, QPageLayout::Landscape},
    };
    for (const Case& c : cases) {
        Document d = sample();
        d.paper = c.paper;
        QPrinter printer(QPrinter::HighResolution);
        createPreview(nullptr, d, printer);
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.id) << c.paper.width();
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation) << c.paper.width();
        // The PDF's page box is the paper, in points.
        const QString path = dir.filePath(QStringLiteral("p.pdf"));
        ASSERT_TRUE(writeFile(d, FileType::Pdf, path));
        QFile pdf(path);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
        const QRegularExpressionMatch m = box.match(QString::fromLatin1(bytes));
        ASSERT_TRUE(m.hasMatch());
        EXPECT_NEAR(m.captured(1).toDouble(), c.paper.width() * 72, 2);
        EXPECT_NEAR(m.captured(2).toDouble(), c.paper.height() * 72, 2);
    }
    PrintCanvas other(QSizeF(8.5, 14));
    EXPECT_EQ(other.document().paper, QSizeF(8.5, 14));
    EXPECT_DOUBLE_EQ(other.pageHeight(), 14);
}

TEST(PrintCanvas, LinesAndBordersCarryTheirColourBlackByDefault) {
    PrintCanvas c;
    c.line(1, 1, 2, 1);
    c.line(1, 2, 2, 2, 0.02, Qt::red);
    c.clearTabs();
    TabStop tab{1.0, Align::Left, BorderAll};
    tab.borderColour = QColor(0, 0, 255);
    c.addTab(tab);
    c.printTab(QStringLiteral("蓝"));
    QList<QColor> colours;
    for (const PageOp& op : c.document().pages.first().ops)
        if (op.kind == PageOp::Line)
            colours << op.colour;
    ASSERT_EQ(colours.size(), 6);
    EXPECT_EQ(colours.at(0), QColor(Qt::black));
    EXPECT_EQ(colours.at(1), QColor(Qt::red));
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(colours.at(i), QColor(0, 0, 255));

    // Drawn in its colour on paper and in the web page.
    QImage img(850, 1100, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(int(100 / 0.0254));
    img.setDotsPerMeterY(int(100 / 0.0254));
    QPainter p(&img);
    renderPage(p, c.document().pages.first(), c.document().paper);
    p.end();
    EXPECT_EQ(img.pixelColor(150, 100), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(150, 200), QColor(Qt::red));
    const QString html = QString::fromUtf8(toHtml(c.document()));
    EXPECT_TRUE(html.contains(QStringLiteral("background:#ff0000")));
    EXPECT_TRUE(html.contains(QStringLiteral("background:#0000ff")));
}

TEST(PrintCanvas, FontFamilyAndUnderlineReachTheFontAndTheFiles) {
    FontSpec plain;
    EXPECT_EQ(plain.font().families(), QStringList({printFamily(), cjkFamily()}));
    EXPECT_FALSE(plain.font().underline());
    FontSpec chosen;
    chosen.family = QStringLiteral("DejaVu Serif");
    chosen.underline = true;
    const QFont f = chosen.font();
    EXPECT_EQ(f.families().value(0), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(f.families().value(1), printFamily()); // the glyphs the family lacks
    EXPECT_EQ(f.families().value(2), cjkFamily());
    EXPECT_TRUE(f.underline());

    PrintCanvas c;
    c.setFont(chosen);
    c.printLeft(1, QStringLiteral("下划线"));
    const Document d = c.takeDocument();
    EXPECT_TRUE(QString::fromUtf8(toHtml(d)).contains(QStringLiteral("text-decoration:underline")));
    EXPECT_TRUE(QString::fromUtf8(toHtml(d)).contains(QStringLiteral("font-family:'DejaVu Serif'")));
    EXPECT_TRUE(QString::fromUtf8(toRtf(d)).contains(QStringLiteral("\\ul ")));
}

} // namespace

// The print face draws every character with the CJK family's own glyph, each glyph reached by one character: the
// ideograph, not the radical sharing its glyph; the digits by their character, not by a layout substitution.
TEST(PrintFont, EachGlyphIsReachedByTheOrdinaryCharacterOnly) {
    ASSERT_NE(printFamily(), cjkFamily()) << "the print face could not be made";
    for (bool bold : {false, true}) {
        QFont source(cjkFamily());
        source.setBold(bold);
        QFont print(printFamily(bold));
        print.setBold(bold);
        const QRawFont original = QRawFont::fromFont(source);
        const QRawFont face = QRawFont::fromFont(print);
        ASSERT_EQ(face.familyName(), printFamily());
        EXPECT_EQ(face.weight() >= QFont::Bold, bold);
        const QString ordinary = QStringLiteral("入库示日手页RKD-0123456789W.,:（）合计￥");
        EXPECT_EQ(face.glyphIndexesForString(ordinary), original.glyphIndexesForString(ordinary));
        EXPECT_FALSE(face.glyphIndexesForString(ordinary).contains(0));
        // The radicals are left to the CJK family, which still draws them.
        for (char32_t radical : {U'\u2F0A', U'\u2EDA', U'\u2F70'}) {
            const QString r = QString::fromUcs4(&radical, 1);
            EXPECT_EQ(face.glyphIndexesForString(r).value(0), 0u) << int(radical);
            EXPECT_NE(original.glyphIndexesForString(r).value(0), 0u) << int(radical);
        }
    }
}

// A PDF of the canvas gives its text back as drawn: document numbers with their digits, ideographs as themselves,
// in the regular and the bold face and behind a chosen Latin family.
TEST(PrintFont, APdfGivesItsTextBackAsDrawn) {
    const QString lines[] = {QStringLiteral("RKD-20240305-00001 入库单 W1"), QStringLiteral("示日手页 0.8 1.111 ⼊")};
    PrintCanvas c;
    for (int variant = 0; variant < 3; ++variant) {
        FontSpec f;
        f.bold = variant == 1;
        f.family = variant == 2 ? QStringLiteral("DejaVu Serif") : QString();
        c.setFont(f);
        for (const QString& line : lines) {
            c.printLeft(1, line);
            c.newLine();
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.pdf"));
    ASSERT_TRUE(writeFile(c.document(), FileType::Pdf, path));
    const QString text = testsupport::pdfText(path);
    ASSERT_FALSE(text.isNull()) << "pdftotext";
    for (const QString& line : lines)
        EXPECT_EQ(text.count(line), 3) << text.toStdString();
}
