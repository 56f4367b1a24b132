#include "platform/canvas/output.h"
#include "platform/canvas/printcanvas.h"
#include "platform/canvas/printfont.h"
#include "platform/canvas/writers.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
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
    c.setFont({.pointSize = 14, .bold = true});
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
    EXPECT_TRUE(c.document().pages.first().ops.first().font.font().families().contains(cjkFamily()));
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
    EXPECT_EQ(lines.at(3),
              QStringLiteral("          合计 AB") + QString(13, QLatin1Char(' ')) + QStringLiteral("货品"));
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
    EXPECT_EQ(plain.font().families(), printFamilies() + QStringList{cjkFamily()});
    EXPECT_FALSE(plain.font().underline());
    FontSpec chosen;
    chosen.family = QStringLiteral("DejaVu Serif");
    chosen.underline = true;
    const QFont f = chosen.font();
    EXPECT_EQ(f.families().value(0), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(f.families().mid(1), plain.font().families()); // the glyphs the family lacks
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

namespace {

// Every character the CJK font draws, with its glyph's outline in the font.
struct SourceFace {
    QRawFont raw;
    QList<char32_t> characters;
};

SourceFace sourceFace(bool bold) {
    QFont f(cjkFamily());
    f.setBold(bold);
    SourceFace s{QRawFont::fromFont(f), {}};
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        if (c == 0xD800)
            c = 0xE000;
        if (s.raw.supportsCharacter(c))
            s.characters << c;
    }
    return s;
}

quint32 glyphOf(const QRawFont& font, char32_t c) {
    const QList<quint32> g = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
    return g.size() == 1 ? g.first() : 0;
}

// Text of PDF-readable lines: every character of `all`, `perLine` to a line.
QStringList linesOf(const QList<char32_t>& all, int perLine) {
    QStringList lines;
    for (qsizetype i = 0; i < all.size(); i += perLine)
        lines << QString::fromUcs4(all.constData() + i, qMin<qsizetype>(perLine, all.size() - i));
    return lines;
}

// Draws the lines on as many pages as they take and gives back pdftotext's lines, blank ones left out.
QStringList roundTrip(const QStringList& lines, const FontSpec& font, int* pages = nullptr) {
    PrintCanvas c;
    c.setFont(font);
    for (const QString& line : lines) {
        if (c.linesLeft() < 1)
            c.newPage();
        c.printLeft(c.marginLeft(), line);
        c.newLine();
    }
    if (pages)
        *pages = c.document().pages.size();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.pdf"));
    if (!writeFile(c.document(), FileType::Pdf, path))
        return {QStringLiteral("<not written>")};
    QStringList back;
    for (const QString& line : testsupport::pdfText(path).split(QRegularExpression(QStringLiteral("[\n\f]"))))
        if (!line.trimmed().isEmpty())
            back << line;
    return back;
}

const QString kFullWidthPunctuation = QStringLiteral("，。、：；！？（）【】《》“”‘’·—…～￥％＋－＝／");

} // namespace

// Every print face reaches each of its glyphs by one character only, and every character of the CJK font is in
// exactly one face, drawn with the CJK font's own outline.
TEST(PrintFont, EveryCharacterIsInOneFaceAndEveryGlyphHasOneCharacter) {
    const QStringList faceFamilies = printFamilies();
    ASSERT_GE(faceFamilies.size(), 2) << "the print faces are missing from " << printFaceFolder().toStdString();
    EXPECT_EQ(faceFamilies.first(), QStringLiteral("Vorda Print"));
    // The families with a bold face, as the files of the faces say.
    QSet<QString> boldFamilies;
    for (const QFileInfo& file : QDir(printFaceFolder()).entryInfoList({QStringLiteral("*-Bold.otf")}, QDir::Files)) {
        const QRawFont raw(file.filePath(), 12);
        ASSERT_TRUE(raw.isValid()) << file.fileName().toStdString();
        EXPECT_GE(raw.weight(), QFont::Bold) << file.fileName().toStdString();
        boldFamilies << raw.familyName();
    }
    ASSERT_FALSE(boldFamilies.isEmpty());
    for (bool bold : {false, true}) {
        const SourceFace source = sourceFace(bold);
        ASSERT_GT(source.characters.size(), 40000);
        QList<QRawFont> faces;
        for (const QString& family : faceFamilies) {
            QFont f(family);
            f.setBold(bold);
            faces << QRawFont::fromFont(f);
            ASSERT_EQ(faces.last().familyName(), family);
            // The faces of the Extension planes come in one style; bold text draws them emboldened.
            if (!bold || boldFamilies.contains(family)) {
                EXPECT_EQ(faces.last().weight() >= QFont::Bold, bold) << family.toStdString();
            }
        }
        QHash<quint32, int> sharers; // characters per glyph of the CJK font
        for (char32_t c : source.characters)
            ++sharers[glyphOf(source.raw, c)];
        QList<QHash<quint32, char32_t>> owner(faces.size());
        int outlines = 0;
        for (char32_t c : source.characters) {
            // Qt draws a no-break space with the space's glyph whatever the font says.
            if (c == 0xA0)
                continue;
            int found = -1;
            for (int face = 0; face < faces.size(); ++face) {
                const quint32 g = glyphOf(faces[face], c);
                if (g == 0)
                    continue;
                EXPECT_EQ(found, -1) << "U+" << std::hex << int(c) << " in two faces";
                found = face;
                EXPECT_FALSE(owner[face].contains(g))
                    << "U+" << std::hex << int(c) << " and U+" << int(owner[face].value(g)) << " share a glyph in "
                    << faceFamilies[face].toStdString();
                owner[face].insert(g, c);
                // The outline is the CJK font's own: for every glyph several characters share, and a sample.
                const quint32 sourceGlyph = glyphOf(source.raw, c);
                if (sharers.value(sourceGlyph) > 1 || c % 97 == 0) {
                    ++outlines;
                    EXPECT_EQ(faces[face].pathForGlyph(g), source.raw.pathForGlyph(sourceGlyph))
                        << "U+" << std::hex << int(c);
                }
            }
            EXPECT_NE(found, -1) << "U+" << std::hex << int(c) << " in no face";
        }
        EXPECT_GT(outlines, 1000);
    }
}

// Every CJK Unified Ideograph, ASCII and the common full-width punctuation drawn to a PDF of many pages come back
// from the PDF's text layer exactly as drawn, the punctuation on a page's last line too.
TEST(PrintFont, EveryIdeographAsciiAndPunctuationReadsBackFromAPdf) {
    QList<char32_t> all;
    for (char32_t c = 0x21; c <= 0x7E; ++c)
        all << c;
    for (char32_t c = 0x4E00; c <= 0x9FEF; ++c)
        all << c;
    QStringList lines = linesOf(all, 40);
    lines << kFullWidthPunctuation;
    int pages = 0;
    const QStringList back = roundTrip(lines, FontSpec{}, &pages);
    EXPECT_GE(pages, 10);
    int wrong = 0;
    for (qsizetype i = 0; i < std::max(lines.size(), back.size()); ++i)
        if (back.value(i) != lines.value(i) && ++wrong <= 10)
            ADD_FAILURE() << "line " << i << "\ndrawn: " << lines.value(i).toStdString()
                          << "\nread:  " << back.value(i).toStdString();
    EXPECT_EQ(wrong, 0);
}

// A PDF of the canvas gives its text back as drawn: document numbers with their digits, the demo goods' names
// whole, characters that share a glyph in the CJK font as themselves, in the regular and the bold face and behind a
// chosen Latin family; a page whose last line is punctuation keeps it.
TEST(PrintFont, APdfGivesItsTextBackAsDrawn) {
    const QStringList lines = {
        QStringLiteral("RKD-20240305-00001 入库单 W1"), QStringLiteral("胶装笔记本 电工胶布 透明胶带 胶水 20卷"),
        QStringLiteral("示日手页 0.8 1.111 ⼊入 㬵 墫壿 曶㫚 ❶➊ ‒– ·•‧・"), kFullWidthPunctuation};
    for (int variant = 0; variant < 3; ++variant) {
        FontSpec f;
        f.bold = variant == 1;
        f.family = variant == 2 ? QStringLiteral("DejaVu Serif") : QString();
        EXPECT_EQ(roundTrip(lines, f), lines) << variant;
    }
}

// Without the print faces the canvas prints in the CJK family and says nothing about it.
TEST(PrintFont, MissingOrBrokenFacesLeaveTheCjkFamilyQuietly) {
    QStringList messages;
    static QStringList* sink = nullptr;
    sink = &messages;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
                sink->append(m);
        });
    QTemporaryDir empty, broken;
    QFile bad(broken.filePath(QStringLiteral("VordaPrint-Regular.otf")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    EXPECT_TRUE(loadPrintFaces(empty.path()).isEmpty());
    EXPECT_TRUE(loadPrintFaces(broken.path()).isEmpty());
    EXPECT_TRUE(loadPrintFaces(broken.filePath(QStringLiteral("no such folder"))).isEmpty());

    const QString shipped = printFaceFolder();
    setPrintFaceFolder(empty.path());
    EXPECT_EQ(FontSpec{}.font().families(), QStringList{cjkFamily()});
    // The text layer may name a character by another that shares its glyph (胶 as 㬵), but the page prints.
    const QStringList back = roundTrip({QStringLiteral("胶装笔记本 库单 合计 RKD")}, FontSpec{});
    ASSERT_EQ(back.size(), 1);
    EXPECT_TRUE(back.first().contains(QStringLiteral("装笔记本 库单 合计"))) << back.first().toStdString();
    setPrintFaceFolder(shipped);
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(FontSpec{}.font().families().first(), QStringLiteral("Vorda Print"));
}

namespace {

// A text drawn alone on a white page at 40 points, as the PDF and the printer draw it.
QImage drawn(const QString& text) {
    Page page;
    PageOp op;
    op.kind = PageOp::Text;
    op.box = QRectF(0.1, 0.1, 3, 0.8);
    op.font.pointSize = 40;
    op.text = text;
    page.ops << op;
    QImage image(320, 100, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(100 / 0.0254));
    image.setDotsPerMeterY(int(100 / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(painter, page, QSizeF(3.2, 1));
    return image;
}

int ink(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

// Characters of the CJK Extension planes (𠮷 of 𠮷野家, and samples of Extensions B to F) print with their own
// glyphs and come back from the PDF's text layer as they were written, in the regular and the bold face.
TEST(PrintFont, CharactersOfTheExtensionPlanesReadBackFromAPdf) {
    QList<char32_t> all;
    for (char32_t c = 0x20000; c <= 0x2A6D6; c += 97)
        all << c;
    for (const char32_t c : {0x2A700, 0x2B734, 0x2B740, 0x2B81D, 0x2B820, 0x2CEA1, 0x2CEB0, 0x2EBE0})
        all << c;
    QStringList lines{QStringLiteral("𠮷野家餐具 20卷 𠀀𪚥"), QStringLiteral("RKD-20240305-00001 𠮷 吉")};
    lines += linesOf(all, 40);
    for (const bool bold : {false, true}) {
        FontSpec f;
        f.bold = bold;
        const QStringList back = roundTrip(lines, f);
        int wrong = 0;
        for (qsizetype i = 0; i < std::max(lines.size(), back.size()); ++i)
            if (back.value(i) != lines.value(i) && ++wrong <= 10)
                ADD_FAILURE() << (bold ? "bold" : "regular") << " line " << i
                              << "\ndrawn: " << lines.value(i).toStdString()
                              << "\nread:  " << back.value(i).toStdString();
        EXPECT_EQ(wrong, 0);
    }
    // Its own glyph, not that of 吉.
    EXPECT_NE(drawn(QStringLiteral("𠮷")), drawn(QStringLiteral("吉")));
}

// A character that no face draws (CJK Extension G) prints as a visible missing-glyph box and is never read back as
// another character.
TEST(PrintFont, ACharacterNoFaceHasPrintsAsAMissingGlyphBox) {
    const QString missing = QString::fromUcs4(U"\U00030000");
    for (const QString& family : printFamilies())
        ASSERT_FALSE(QRawFont::fromFont(QFont(family)).supportsCharacter(char32_t(0x30000))) << family.toStdString();
    EXPECT_GT(ink(drawn(missing)), 50) << "nothing visible where the character stands";
    const QStringList back = roundTrip({QStringLiteral("甲") + missing + QStringLiteral("乙")}, FontSpec{});
    ASSERT_EQ(back.size(), 1);
    QString read = back.first();
    read.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(read == QStringLiteral("甲乙") || read == QStringLiteral("甲") + missing + QStringLiteral("乙"))
        << read.toStdString();
}
