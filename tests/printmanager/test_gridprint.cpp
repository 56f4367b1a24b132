/*
 * Drives the grid print path end to end. It uses a PrintableGrid filled by fill, the preview and
 * set-up dialogs, printing to PDF files in a temporary folder, and a paper chosen in a print
 * preview. The fixture routes canvas output to PDF files in m_out and installs a modal hook that
 * accepts every dialog; TearDown clears both. Tests compare page counts parsed from the PDF with
 * the layout's and read the text operations of drawGridPage. They also check the message boxes
 * gathered by testsupport::Boxes.
 */
#include "printmanager/gridprint.h"
#include "printmanager/modal.h"
#include "printmanager/previewwindow.h"
#include "printmanager/printablegrid.h"
#include "printmanager/printsetupdialog.h"

#include "platform/canvas/output.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>

using namespace qxprinter;

namespace {

int pdfPages(const QByteArray& pdf) {
    // Each page object is matched by what follows "/Type /Page" (a newline, a space, ">" or "/"),
    // so "/Type /Pages" is never counted.
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page>") +
               pdf.count("/Type /Page/"));
}

// A grid of `rows` body rows under one caption row: 序号, 名称 (Chinese), 金额 (money format, right).
void fill(GridModel& g, int rows) {
    // One fixed caption row over `rows` body rows. Row r's amount is r × 10.5, so row 5 shows
    // "¥52.50" in the money format.
    g.setSize(3, rows + 1);
    g.setFixed(0, 1);
    g.setCell(0, 0, "序号");
    g.setCell(1, 0, "名称");
    g.setCell(2, 0, "金额");
    g.setFormatCode(2, 3 * FormatMoney + AlignRight);
    for (int r = 1; r <= rows; ++r) {
        g.setCell(0, r, QString::number(r));
        g.setCell(1, r, QStringLiteral("商品%1").arg(r));
        g.setCell(2, r, QString::number(r * 10.5));
    }
}

// The text operations of a page, in order.
QStringList texts(const canvas::Page& page) {
    QStringList out;
    for (const canvas::PageOp& op : page.ops)
        if (op.kind == canvas::PageOp::Text)
            out << op.text;
    return out;
}

class GridPrint : public ::testing::Test {
protected:
    void SetUp() override {
        canvas::setOutputMode({canvas::Mode::File, m_out.path(), canvas::FileType::Pdf});
        // Every modal dialog is answered Accepted at once, so preview and set-up run without a
        // user.
        setModalHook([](QDialog&) { return int(QDialog::Accepted); });
    }
    void TearDown() override {
        // Both are reset so a later test starts with the default output and no hook.
        canvas::setOutputMode({});
        setModalHook({});
    }
    QByteArray pdf() const {
        const QStringList files = QDir(m_out.path()).entryList({"*.pdf"});
        // Anything but exactly one PDF gives empty bytes, so a run that printed nothing, or
        // printed twice, fails the byte checks.
        if (files.size() != 1)
            return {};
        QFile f(QDir(m_out.path()).filePath(files.first()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    testsupport::ProgramFolder m_folder;
    QTemporaryDir m_out;
    testsupport::Boxes m_boxes;
};

} // namespace

TEST_F(GridPrint, PreviewAndPrintGiveThePagesOfTheLayout) {
    PrintableGrid grid;
    fill(grid.grid(), 150);
    grid.refresh();
    TFCOM_PREVIEW preview(grid.grid());
    preview.activate();
    ASSERT_GT(preview.pageCount(), 1);
    const int pages = preview.pageCount();
    // The page count is the ceiling of 150 over rows per page: at 40 rows, 149 / 40 + 1 = 4.
    EXPECT_EQ(pages, (150 - 1) / preview.job().layout.rowsPerPage + 1);
    preview.lastPage();
    EXPECT_EQ(preview.page(), pages);
    // A page past the end is clamped to the last page.
    preview.setPage(pages + 5);
    EXPECT_EQ(preview.page(), pages);
    preview.setZoom(250); // outside 10..200: ignored
    EXPECT_EQ(preview.zoom(), 100);

    grid.print(false);
    EXPECT_EQ(pdfPages(pdf()), pages);
    // A print whose columns fit raises no message box.
    EXPECT_TRUE(m_boxes.texts().isEmpty());
}

TEST_F(GridPrint, PagesCarryTitlesFormatsAndTheFootUnderTheLastRow) {
    GridModel g;
    fill(g, 5);
    g.printSettings.title = {true, "库存清单", PrintLeft};
    g.printSettings.foot = {true, "制表人", PrintRight};
    GridPrintDevice device;
    // 3.175 pixels per millimetre, the same screen scale the layout tests convert from.
    device.screenPixelsPerMmX = device.screenPixelsPerMmY = 3.175;
    const GridPrintJob job = GridPrintJob::prepare(g, device);
    // Page 1 at zoom 100. The foot's top is multiplied by 25.4 to compare in millimetres with
    // tableBottom.
    const canvas::Page page = drawGridPage(g, job, 1, 100);
    const QStringList t = texts(page);
    EXPECT_EQ(t.first(), "库存清单");
    EXPECT_TRUE(t.contains("¥52.50")); // the displayed text, trimmed
    EXPECT_TRUE(t.contains("第 1 页"));
    // The foot line sits just under the table's last row.
    for (const canvas::PageOp& op : page.ops) {
        if (op.kind == canvas::PageOp::Text && op.text == "制表人") {
            EXPECT_NEAR(op.box.top() * 25.4, job.layout.tableBottom(1) + job.settings.headFont.size / 6, 1e-9);
        }
    }
    // Half the zoom, half the positions.
    const canvas::Page half = drawGridPage(g, job, 1, 50);
    ASSERT_EQ(half.ops.size(), page.ops.size());
    EXPECT_NEAR(half.ops.last().box.left() * 2, page.ops.last().box.left(), 1e-9);
    EXPECT_NEAR(half.ops.last().box.top() * 2, page.ops.last().box.top(), 1e-9);
}

TEST_F(GridPrint, TooWideColumnsShowTheWidthCheckAndPrintNothing) {
    PrintableGrid grid;
    fill(grid.grid(), 3);
    // 200 wide characters in one cell make the name column wider than the printable width.
    grid.grid().setCell(1, 2, QString(200, QChar(0x4E2D)));
    grid.refresh();
    grid.print(false);
    EXPECT_EQ(m_boxes.texts(), QStringList({"所选列数总宽度超出打印超宽\n\r\n\r请重新选择打印列或打印纸张"}));
    EXPECT_EQ(m_boxes.boxes().first().title, "提示");
    // Nothing reaches the output folder; the preview then refuses to open after showing the same
    // message once more.
    EXPECT_TRUE(pdf().isEmpty());
    m_boxes.clear();
    TFCOM_PREVIEW preview(grid.grid());
    preview.activate();
    EXPECT_EQ(preview.result(), QDialog::Rejected);
    EXPECT_EQ(m_boxes.texts().size(), 1);
}

TEST_F(GridPrint, SetUpMapsAlignmentsAndWritesTheSettingsFile) {
    PrintableGrid grid;
    // With block name "test.grid" the settings file becomes test.PRN, cut at the first dot.
    grid.setBlockName("test.grid");
    fill(grid.grid(), 2);
    grid.grid().printSettings.title.align = PrintRight;
    grid.refresh();
    TFCOM_PRINTSETUP setup(grid.grid());
    // List items number the columns from 1 with two digits before the caption.
    EXPECT_EQ(setup.columns()->item(1)->text(), "第02列  名称");
    // The money column is right-aligned: its star stands under 右; the title's 居右 is the third radio.
    EXPECT_EQ(setup.alignments()->item(2, 2)->text(), "*");
    EXPECT_TRUE(setup.line(0).align[2]->isChecked());
    // Align index 1 is the centre column; after apply it reads as AlignCentre with the money
    // format kept.
    setup.setColumnAlign(2, 1);
    setup.toggleColumn(0);
    setup.setColumnAlign(0, 2); // an unticked column takes no star
    EXPECT_EQ(setup.alignments()->item(0, 2)->text(), "");
    // Radio 1 of the title line maps to PrintCentre.
    setup.line(0).align[1]->setChecked(true);
    setup.line(0).text->setText("新标题");
    setup.apply(grid.grid());
    EXPECT_EQ(grid.grid().formatCode(2), 3 * FormatMoney + AlignCentre);
    EXPECT_FALSE(grid.grid().printFlag(0));
    EXPECT_EQ(grid.grid().printSettings.title.align, PrintCentre);
    EXPECT_EQ(grid.grid().printSettings.title.text, "新标题");

    // Through the grid: 确认 is answered by the hook, the file is written either way.
    grid.printSetup(true);
    GridModel back(3, 3, 0, 1);
    // Read back into a fresh grid of the same shape, so only the file carries the settings.
    ASSERT_TRUE(back.readSettings(m_folder.file("test.PRN")));
    EXPECT_EQ(back.printSettings.title.text, "新标题");
    EXPECT_FALSE(back.printFlag(0));
}

TEST_F(GridPrint, ThePaperChosenInTheSetUpReachesThePdf) {
    struct PaperGuard {
        // The printer page is shared between tests, so the guard puts A4 back even when an
        // assertion ends the test early.
        ~PaperGuard() { gridPrinterPage().setPageSize(QPageSize(QPageSize::A4)); }
    } guard;
    gridPrinterPage().setPageSize(QPageSize(QPageSize::Letter));
    PrintableGrid grid;
    fill(grid.grid(), 5);
    // Landscape on Letter should give a MediaBox of 792 by 612 points, within 2.
    grid.grid().printSettings.orientation = QStringLiteral("poLandscape");
    grid.refresh();
    grid.print(false);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(QString::fromLatin1(pdf()));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_NEAR(m.captured(1).toDouble(), 11 * 72, 2); // Letter, lying
    EXPECT_NEAR(m.captured(2).toDouble(), 8.5 * 72, 2);
}

TEST_F(GridPrint, AHiddenColumnPrintsOnNoRoad) {
    PrintableGrid grid;
    fill(grid.grid(), 3);
    grid.grid().setColumnWidth(1, -1); // 名称, hidden by the column chooser
    grid.refresh();

    // The set-up shows it unticked and cannot tick it; applying keeps its flag for when it is shown again.
    TFCOM_PRINTSETUP setup(grid.grid());
    EXPECT_EQ(setup.columns()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(setup.columns()->item(1)->flags() & Qt::ItemIsUserCheckable);
    setup.toggleColumn(1);
    EXPECT_EQ(setup.columns()->item(1)->checkState(), Qt::Unchecked);
    setup.apply(grid.grid());
    // Apply leaves the flag true; only the width of -1 keeps the column off the page.
    EXPECT_TRUE(grid.grid().printFlag(1));

    TFCOM_PREVIEW preview(grid.grid());
    preview.activate();
    // The preview layout gives the hidden column zero width, so none of its cells reach the PDF
    // text read back below.
    EXPECT_DOUBLE_EQ(preview.job().layout.columnWidth[1], 0);
    grid.print(false);
    const QStringList files = QDir(m_out.path()).entryList({"*.pdf"});
    ASSERT_EQ(files.size(), 1);
    const QString text = testsupport::pdfText(QDir(m_out.path()).filePath(files.first()));
    EXPECT_TRUE(text.contains(QStringLiteral("序号")) && text.contains(QStringLiteral("金额"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("名称")) || text.contains(QStringLiteral("商品"))) << text.toStdString();
}

TEST_F(GridPrint, TheAlignmentGridShowsItsThreeColumns) {
    PrintableGrid grid;
    fill(grid.grid(), 2);
    // 30 columns fill the alignment list past its height, so a vertical scroll bar takes part of
    // the viewport.
    grid.grid().setSize(30, 3); // a long list brings the vertical scroll bar
    grid.refresh();
    TFCOM_PRINTSETUP setup(grid.grid());
    setup.show();
    QTableWidget* align = setup.alignments();
    const int viewport = align->viewport()->width();
    for (int a = 0; a < 3; ++a) {
        // Row 0's cell in each of the three alignment columns must lie inside the viewport and be
        // at least one 右 wide.
        const QRect cell = align->visualRect(align->model()->index(0, a));
        EXPECT_GE(cell.left(), 0) << a;
        EXPECT_LE(cell.right(), viewport) << a;
        EXPECT_GE(cell.width(), align->fontMetrics().horizontalAdvance(QStringLiteral("右"))) << a;
    }
    EXPECT_EQ(align->horizontalHeaderItem(2)->text(), QStringLiteral("右"));
    // The screenshot is saved only when CANVAS_SHOTS names a folder.
    if (const QString shots = qEnvironmentVariable("CANVAS_SHOTS"); !shots.isEmpty())
        setup.grab().save(shots + "/28-printsetup.png");
}

// A paper chosen in the preview of a grid's pages lays the table out anew on it: the preview shows the pages of that
// paper and 保存 writes them; on paper too narrow for the columns the page says so, as the width check does.
TEST_F(GridPrint, APaperChosenInThePreviewLaysTheTableOutOnIt) {
    PrintableGrid grid;
    fill(grid.grid(), 150);
    grid.refresh();
    // The job is prepared for the current device, then pages 1 to job.layout.pages are drawn at
    // zoom 100 into one document.
    const GridPrintJob job = GridPrintJob::prepare(grid.grid(), GridPrintDevice::current());
    const canvas::Document doc = gridDocument(grid.grid(), job, 1, job.layout.pages, 100, QStringLiteral("打印预览"));
    QPrinter printer(QPrinter::HighResolution);
    // The test changes the printer's page size and calls updatePreview, as the preview's page
    // set-up would, so the document is laid out on each new paper.
    const std::unique_ptr<QPrintPreviewDialog> preview = canvas::createPreview(nullptr, doc, printer);
    auto* view = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_TRUE(view);
    const struct {
        QPageSize::PageSizeId paper;
        bool fits;
    } papers[] = {{QPageSize::A5, true}, {QPageSize::A8, false}};
    for (const auto& p : papers) {
        printer.setPageSize(QPageSize(p.paper));
        view->updatePreview();
        const QString path = m_out.filePath(QStringLiteral("saved.pdf"));
        // The file of the previous loop is removed first, so a failed save cannot pass on it.
        QFile::remove(path);
        // The chooser answers with the path, the first action of the previewSave menu writes the
        // PDF, and the chooser is then reset.
        canvas::setFileChooser([&](QWidget*, const QString&, const QString&) { return path; });
        preview->findChild<QToolButton*>("previewSave")->menu()->actions().first()->trigger();
        canvas::setFileChooser({});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QRegularExpressionMatch box =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                .match(QString::fromLatin1(bytes));
        ASSERT_TRUE(box.hasMatch());
        const QSizeF size = QPageSize(p.paper).size(QPageSize::Point);
        // The MediaBox must match the chosen paper in points within 1, and the PDF's page count
        // must match the preview's.
        EXPECT_NEAR(box.captured(1).toDouble(), size.width(), 1);
        EXPECT_NEAR(box.captured(2).toDouble(), size.height(), 1);
        EXPECT_EQ(pdfPages(bytes), view->pageCount());
        const QString text = testsupport::pdfText(path);
        if (p.fits) {
            EXPECT_GT(view->pageCount(), job.layout.pages) << "A5 holds fewer rows a page than A4";
            // Row 150's amount is 150 × 10.5 = 1,575.00, so finding it proves the last row reached
            // the saved file.
            EXPECT_TRUE(text.contains(QStringLiteral("商品150")) && text.contains(QStringLiteral("1,575.00")))
                << text.toStdString();
        } else {
            // A8 is too narrow for the three columns, so its page carries the width-check text
            // instead of the table.
            EXPECT_TRUE(text.contains(QStringLiteral("所选列数总宽度超出打印超宽"))) << text.toStdString();
        }
    }
}
