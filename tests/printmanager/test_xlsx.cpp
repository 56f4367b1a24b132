#include "printmanagerfixture.h"

#include "printmanager/app.h"
#include "printmanager/printmanagerwindow.h"
#include "printmanager/xlsxexport.h"

#include "platform/launcher.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QXmlStreamReader>
#include <sys/stat.h>
#include <zlib.h>

using namespace qxprinter;

namespace {

quint32 le(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(b.at(at + i));
    return v;
}

// The members of a zip file by name, read through its central directory.
QMap<QString, QByteArray> unzip(const QByteArray& zip) {
    QMap<QString, QByteArray> out;
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return out;
    const int count = int(le(zip, end + 10, 2));
    qsizetype at = le(zip, end + 16, 4);
    for (int i = 0; i < count; ++i) {
        const int method = int(le(zip, at + 10, 2));
        const quint32 packed = le(zip, at + 20, 4), size = le(zip, at + 24, 4);
        const int nameLength = int(le(zip, at + 28, 2));
        const int extra = int(le(zip, at + 30, 2)), comment = int(le(zip, at + 32, 2));
        const qsizetype local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        QByteArray content(qsizetype(size), '\0');
        if (method == 0) {
            content = zip.mid(data, size);
        } else {
            z_stream s{};
            inflateInit2(&s, -15);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            s.avail_in = packed;
            s.next_out = reinterpret_cast<Bytef*>(content.data());
            s.avail_out = size;
            inflate(&s, Z_FINISH);
            inflateEnd(&s);
        }
        out.insert(name, content);
        at += 46 + nameLength + extra + comment;
    }
    return out;
}

struct Sheet {
    QString name;
    QMap<QString, QString> cells; // "A1" -> text
};

Sheet readXlsx(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QMap<QString, QByteArray> parts = unzip(f.readAll());
    Sheet sheet;
    QXmlStreamReader book(parts.value("xl/workbook.xml"));
    while (!book.atEnd())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet"))
            sheet.name = book.attributes().value("name").toString();
    QStringList shared;
    QXmlStreamReader strings(parts.value("xl/sharedStrings.xml"));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared << strings.readElementText();
    QXmlStreamReader cells(parts.value("xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!cells.atEnd()) {
        if (cells.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (cells.name() == QLatin1String("c")) {
            ref = cells.attributes().value("r").toString();
            type = cells.attributes().value("t").toString();
        } else if (cells.name() == QLatin1String("v")) {
            const QString v = cells.readElementText();
            sheet.cells.insert(ref, type == QLatin1String("s") ? shared.value(v.toInt()) : v);
        }
    }
    return sheet;
}

class Export : public PrintManagerTest {
protected:
    void SetUp() override {
        PrintManagerTest::SetUp();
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

TEST_F(Export, RowsLandAsTextInASheetNamedAfterTheTemplate) {
    Tform_dysz* w = start();
    qobject_cast<QComboBox*>(w->control("ComboBox1"))->setEditText("入库单查询");
    w->BitBtn3Click();
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    ASSERT_EQ(m_opened.size(), 1);
    const Sheet sheet = readXlsx(m_opened.first());
    EXPECT_EQ(sheet.name, "入库单查询");
    EXPECT_EQ(sheet.cells.value("A1"), "编码");
    EXPECT_EQ(sheet.cells.value("A2"), "000123"); // codes stay whole
    EXPECT_EQ(sheet.cells.value("C2"), "10.50");
    EXPECT_EQ(sheet.cells.value("A4"), " 合  计");
    EXPECT_FALSE(sheet.cells.contains("B3"));
    EXPECT_EQ(sheet.cells.size(), 10);
    // A workbook a clerk can pass on: the permissions of any new file under the umask.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat made {};
    ASSERT_EQ(stat(QFile::encodeName(m_opened.first()).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0666 & ~mask);

    w->BitBtn3Click(); // a second export is a second file
    EXPECT_EQ(exported().size(), 2);
    EXPECT_EQ(m_opened.size(), 2);
    EXPECT_NE(m_opened[0], m_opened[1]);
}

TEST_F(Export, ABadSheetNameOrNoOpenerGivesTheExcelMessageAndNoFile) {
    Tform_dysz* w = start();
    qobject_cast<QComboBox*>(w->control("ComboBox1"))->setEditText("入库/出库");
    w->BitBtn3Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({excelErrorMessage()}));
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(exported().isEmpty());
    m_boxes.clear();
    qobject_cast<QComboBox*>(w->control("ComboBox1"))->setEditText("好名字");
    m_openerWorks = false;
    w->BitBtn3Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({excelErrorMessage()}));
    EXPECT_TRUE(exported().isEmpty());
}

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
