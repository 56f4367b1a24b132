#include "platform/canvas/output.h"
#include "platform/canvas/printcanvas.h"
#include "platform/canvas/writers.h"
#include "tests/support/testsupport.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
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
    c.printIn(3.0, 0.3, QStringLiteral("货品编码"), Align::Left); // three cells: one character fits
    const QString text = QString::fromUtf8(toText(c.takeDocument()));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(3), QStringLiteral("          合计 AB") + QString(13, QLatin1Char(' ')) + QStringLiteral("货"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\f")));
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

} // namespace
