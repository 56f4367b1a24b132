/*
 * Tests the workbook export. The Export fixture points XDG_CACHE_HOME at a temporary directory, so
 * the workbook folder lands there. It also swaps the launcher's opener for a lambda that records
 * each path and returns m_openerWorks. The staged rows hold a code with leading zeros, an amount
 * with a trailing zero, an empty cell and a total row. Sheets are read back with xlsxread: cells
 * maps each reference to its text, and numbers holds a format only for numeric cells.
 */
#include "printmanagerfixture.h"
#include "xlsxread.h"

#include "printmanager/app.h"
#include "printmanager/printmanagerwindow.h"
#include "printmanager/xlsxexport.h"

#include "platform/launcher.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace qxprinter;
using xlsxread::readXlsx;
using xlsxread::Sheet;

namespace {

class Export : public PrintManagerTest {
protected:
    void SetUp() override {
        PrintManagerTest::SetUp();
        // Set before any App starts, so XlsxExport::workbookFolder resolves under m_temp, as the
        // folder test checks.
        qputenv("XDG_CACHE_HOME", m_temp.path().toUtf8());
        launcher::setOpener([this](const QUrl& url) {
            m_opened << url.toLocalFile();
            return m_openerWorks;
        });
        const QString set = makeSet("a.mdb");
        nameCurrent({{"sjlj", set}});
        stageIn(set,
                {{"编码", "名称", "金额"}, {"000123", "商品", "10.50"}, {"000124", "", "3"}, {" 合  计", "", "13.5"}});
    }
    void TearDown() override {
        launcher::setOpener({});
        m_app.reset();
        qunsetenv("XDG_CACHE_HOME");
        PrintManagerTest::TearDown();
    }
    Tform_dysz* start() {
        m_app = std::make_unique<App>();
        m_app->dysz()->show();
        return m_app->dysz();
    }
    QStringList exported() const { return QDir(XlsxExport::workbookFolder()).entryList({"*.xlsx"}); }

    QTemporaryDir m_temp;
    QStringList m_opened;
    bool m_openerWorks = true;
    testsupport::Boxes m_boxes;
    std::unique_ptr<App> m_app;
};

} // namespace

// A valid sheet name has 1 to 31 characters, none of []:*?/\, and no apostrophe at either end; an
// inner apostrophe is allowed.
TEST(XlsxSheetName, ExcelsRules) {
    struct Case {
        QString name;
        bool valid;
    } cases[] = {{"入库单查询", true}, {"", false},    {QString(31, 'a'), true}, {QString(32, 'a'), false},
                 {"a[b", false},       {"a]b", false}, {"a:b", false},           {"a*b", false},
                 {"a?b", false},       {"a/b", false}, {"a\\b", false},          {"'ab", false},
                 {"ab'", false},       {"a'b", true}};
    for (const Case& c : cases)
        EXPECT_EQ(XlsxExport::validSheetName(c.name), c.valid) << c.name.toStdString();
}

// Codes with leading zeros stay text. Amounts become numbers whose format keeps the places of
// their text: "10.50" gives 10.5 with "0.00", "3" gives "0" and "13.5" gives "0.0". The empty B3
// writes no cell, so the header's 3 cells, row 2's 3 and two each in rows 3 and 4 make 10.
TEST_F(Export, RowsLandInASheetNamedAfterTheTemplateNumbersAsNumbersAndCodesAsText) {
    Tform_dysz* w = start();
    qobject_cast<QComboBox*>(w->control("ComboBox1"))->setEditText("入库单查询");
    w->BitBtn3Click();
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    ASSERT_EQ(m_opened.size(), 1);
    const Sheet sheet = readXlsx(m_opened.first());
    EXPECT_EQ(sheet.name, "入库单查询");
    EXPECT_EQ(sheet.cells.value("A1"), "编码");
    EXPECT_EQ(sheet.cells.value("A2"), "000123"); // codes stay whole
    EXPECT_FALSE(sheet.numbers.contains("A2"));
    EXPECT_EQ(sheet.cells.value("C2"), "10.5"); // a number, shown as "10.50"
    EXPECT_EQ(sheet.numbers.value("C2"), "0.00");
    EXPECT_EQ(sheet.numbers.value("C3"), "0");
    EXPECT_EQ(sheet.cells.value("A4"), " 合  计");
    EXPECT_EQ(sheet.numbers.value("C4"), "0.0");
    EXPECT_FALSE(sheet.cells.contains("B3"));
    EXPECT_EQ(sheet.cells.size(), 10);
    EXPECT_EQ(sheet.numbers.keys(), QStringList({"C2", "C3", "C4"}));
    // A workbook a clerk can pass on: the permissions of any new file under the umask.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat made {};
    ASSERT_EQ(stat(QFile::encodeName(m_opened.first()).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0666 & ~mask);

    // Each export writes a new file, and the first one is kept.
    w->BitBtn3Click(); // a second export is a second file
    EXPECT_EQ(exported().size(), 2);
    EXPECT_EQ(m_opened.size(), 2);
    EXPECT_NE(m_opened[0], m_opened[1]);
}

// The total row a list stages reads back from the workbook with the digits the status line showed: a total of more
// digits than a spreadsheet keeps stays text, any other is a number shown with its places.
TEST_F(Export, TheTotalReadsBackWithTheDigitsTheStatusLineShowed) {
    const struct {
        const char* what;
        QStringList amounts; // as the list stages them
        const char* total;   // as the status line and the staged total row show it
    } cases[] = {
        {"past fifteen digits", {"123456789012345", "0.5"}, "123456789012345.50"},
        {"figures of six places", {"1234567890.12", "0.333333", "0.000001"}, "1234567890.453334"},
        {"the same to two places", {"1234567890.12", "0.333333", "0.000001"}, "1234567890.45"},
        {"half-cents to cents", {"495.375", "149.6", "123.85"}, "768.83"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from no App and a fresh set file, so start reads only that case's rows.
        m_app.reset();
        m_opened.clear();
        const QString set = makeSet(QStringLiteral("totals%1.mdb").arg(++n));
        nameCurrent({{"sjlj", set}});
        QList<QStringList> rows{{"单据编号", "合计金额"}};
        for (int i = 0; i < c.amounts.size(); ++i)
            rows << QStringList{QStringLiteral("RKD-%1").arg(i + 1), c.amounts.at(i)};
        rows << QStringList{" 合  计", c.total};
        stageIn(set, rows);
        Tform_dysz* w = start();
        qobject_cast<QComboBox*>(w->control("ComboBox1"))->setEditText("入库单查询");
        w->BitBtn3Click();
        ASSERT_EQ(m_opened.size(), 1);
        const Sheet sheet = readXlsx(m_opened.first());
        // The total is the last row: two amounts plus the header and the total make four rows, so
        // the cell is B4.
        const QString cell = QStringLiteral("B%1").arg(rows.size());
        QString shown = sheet.cells.value(cell);
        if (sheet.numbers.contains(cell)) {
            const QString format = sheet.numbers.value(cell);
            // The places are the characters after the format's '.': "0.00" gives 2. A text cell
            // keeps its string as it was.
            const int places = format.contains('.') ? int(format.size() - format.indexOf('.') - 1) : 0;
            shown = QString::number(shown.toDouble(), 'f', places);
        }
        EXPECT_EQ(shown, c.total);
    }
}

// '/' makes the name invalid, so the export stops before writing any file or opening anything.
TEST_F(Export, ABadSheetNameGivesTheExcelMessageAndNoFile) {
    Tform_dysz* w = start();
    qobject_cast<QComboBox*>(w->control("ComboBox1"))->setEditText("入库/出库");
    w->BitBtn3Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({excelErrorMessage()}));
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(exported().isEmpty());
}

// No program opens .xlsx: the workbook stays in its folder under a name the next start leaves alone, and the box
// adds its path to the message.
TEST_F(Export, WithNoProgramForTheWorkbookItIsKeptAndTheBoxNamesIt) {
    Tform_dysz* w = start();
    qobject_cast<QComboBox*>(w->control("ComboBox1"))->setEditText("好名字");
    m_openerWorks = false;
    w->BitBtn3Click();
    const QStringList kept = exported();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().startsWith("好名字-")) << kept.first().toStdString();
    const QString path = QDir(XlsxExport::workbookFolder()).filePath(kept.first());
    ASSERT_EQ(m_boxes.texts().size(), 1);
    const QStringList lines = m_boxes.texts().first().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first(), excelErrorMessage());
    EXPECT_TRUE(lines.last().endsWith(path)) << lines.last().toStdString();
    EXPECT_TRUE(lines.last().contains(".xlsx")) << lines.last().toStdString();
    EXPECT_EQ(readXlsx(path).cells.value("A2"), "000123");

    // The restart runs the start-time cleanup, which removes opened workbooks but must keep this
    // one.
    m_app.reset();
    start();
    EXPECT_TRUE(QFile::exists(path));
}

// report1 is emptied after start, so the export finds nothing and refuses with one beep.
TEST_F(Export, AnEmptyReport1WritesNothing) {
    Tform_dysz* w = start();
    SqliteFile report = SqliteFile::open(file("data/report.mdb"));
    sql::exec(report.db(), "DELETE FROM report1");
    w->BitBtn3Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"报表内没有打印内容！"}));
    EXPECT_EQ(m_boxes.beeps(), 1);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(exported().isEmpty());
}

TEST_F(Export, TheWorkbooksLiveInTheProgramsOwnFolderEmptiedAtTheNextStart) {
    Tform_dysz* w = start();
    qobject_cast<QComboBox*>(w->control("ComboBox1"))->setEditText("入库单查询");
    w->BitBtn3Click();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(m_opened.first().startsWith(m_temp.path() + "/")) << m_opened.first().toStdString();
    EXPECT_EQ(QFileInfo(m_opened.first()).absolutePath(), XlsxExport::workbookFolder());
    // A file that is not a workbook, placed in the same folder, must survive the cleanup.
    QFile other(QDir(XlsxExport::workbookFolder()).filePath("notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    m_app.reset(); // the spreadsheet program may still read it
    EXPECT_TRUE(QFile::exists(m_opened.first()));
    start();
    EXPECT_FALSE(QFile::exists(m_opened.first()));
    EXPECT_TRUE(exported().isEmpty());
    EXPECT_TRUE(other.exists()); // only its own workbooks go
}

// The columns the print-content lists name: codes, phone numbers and document numbers stay text whatever they hold,
// quantities, prices and amounts become numbers that show the text they came from; a spreadsheet reader
// (openpyxl) sees the same.
TEST(XlsxNumbers, CodesStayTextAndQuantitiesPricesAndAmountsAreNumbers) {
    const QList<QStringList> rows = {
        {"货品编码", "货品简名", "单据编号", "数量", "货品单价", "金额", "手机", "备注"},
        {"001", "胶装笔记本", "RKD-2026-12-13-00001", "2", "12.5", "25.00", "13800138000", "12"},
        {"1002", "电工胶布", "RKD-2026-12-13-00002", "-3", "4.2", "-12.60", "13900139000", "-"},
        {" 合  计", "", "", "-1", "", "12.40", "", ""},
        {"1003", "长编码货品", "", "1234567890123456", "0.5", "007", "", ""}};
    struct Case {
        QString kind;
        QStringList cells;
    } expected[] = {{"text", {"A1", "A2", "A3", "A4", "A5", "B2", "C2", "G2", "G3", "H2", "H3", "D5", "F5"}},
                    {"0", {"D2", "D3", "D4"}},
                    {"0.0", {"E2", "E3", "E5"}},
                    {"0.00", {"F2", "F3", "F4"}}};
    QTemporaryDir dir;
    const QString path = XlsxExport::write(rows, "入库明细", dir.path());
    const Sheet sheet = readXlsx(path);
    for (const Case& c : expected)
        for (const QString& cell : c.cells) {
            if (c.kind == "text")
                EXPECT_FALSE(sheet.numbers.contains(cell)) << cell.toStdString();
            else
                EXPECT_EQ(sheet.numbers.value(cell, "text"), c.kind) << cell.toStdString();
        }
    EXPECT_EQ(sheet.cells.value("F3"), "-12.6");
    EXPECT_EQ(sheet.cells.value("D5"), "1234567890123456"); // more digits than a spreadsheet keeps: text

    // As a spreadsheet reads it: the types and the sum of the amounts.
    QProcess python;
    // The script runs with -c, and the workbook path is passed after it as sys.argv[1]. It prints
    // each cell's type and format, then the sum of F2 and F3: 25 + -12.6 = 12.4.
    python.start(QStringLiteral(PYTHON3_FOR_TESTS), {"-c", R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
def kind(ref):
    c = ws[ref]
    return type(c.value).__name__ + ':' + c.number_format
print(' '.join(kind(r) for r in ('A2', 'A3', 'G2', 'D2', 'D3', 'E2', 'F2', 'F4')))
print(sum(ws['F%d' % r].value for r in (2, 3)))
)",
                                                     path});
    // The run may take up to 60 seconds; stderr is shown if the script fails.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    EXPECT_EQ(out.value(0), "str:General str:General str:General int:0 int:0 float:0.0 int:0.00 float:0.00");
    EXPECT_EQ(out.value(1), "12.4");
}
