/*
 * Checks the report project file, report runs and the print commands the windows use. The project
 * file must parse into the expected report definitions, whose fields exist in the schema. Runs
 * must render title, period, captions, rows, totals and footer onto pages, and those pages must
 * export whole to PDF, HTML, RTF and text. ReportBench feeds a ReportProject one literal SQL
 * dataset through two callbacks, and RecorderMode records each run instead of printing it. The
 * PrintProtocol tests run the 标准报表 and 报表设置 paths on the demo set: operator stamping, staging into
 * 打印内容表 and launching the print manager through a recording starter.
 */
#include "masterdata/partnerlistwindow.h"
#include "masterdata/goodslistwindow.h"
#include "masterdata/employeelistwindow.h"
#include "platform/canvas/writers.h"
#include "platform/launcher.h"
#include "printing/reportconnections.h"
#include "printing/reportmodel.h"
#include "printing/reportproject.h"
#include "queries/headerquery.h"
#include "shell/printentry.h"

#include "common/dates.h"
#include "common/schema.h"
#include "common/sql.h"
#include "tests/support/korvexfixture.h"
#include "tests/support/printrecorder.h"
#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using reports::ReportDef;

// Reads and parses the project from the source tree. Both a missing file and a parse failure yield
// an empty list, with the parser's reason discarded.
QList<ReportDef> shippedReports() {
    QFile f(PROJECT_SOURCE_DIR "/printing/reports/KORVEX.rav");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString why;
    const auto defs = reports::parseProject(f.readAll(), &why);
    return defs ? *defs : QList<ReportDef>{};
}

// Collects only the page's text operations, in drawing order, so the checks can test order and
// presence of strings.
QStringList texts(const canvas::Page& page) {
    QStringList t;
    for (const canvas::PageOp& op : page.ops)
        if (op.kind == canvas::PageOp::Text)
            t << op.text;
    return t;
}

// A page drawn as the preview draws it, at 90 dots per inch.
QImage pagePicture(const canvas::Document& doc, int page) {
    // The paper size is multiplied by 90 per unit, so with inch units a paper 8.27 wide gives an
    // image 744 pixels wide.
    QImage image(int(doc.paper.width() * 90), int(doc.paper.height() * 90), QImage::Format_RGB32);
    // 90 dots per inch is about 3543 dots per metre. Giving the image that resolution makes the
    // painter size fonts for the same grid the pixels use.
    image.setDotsPerMeterX(int(90 / 0.0254));
    image.setDotsPerMeterY(int(90 / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    canvas::renderPage(painter, doc.pages.at(page), doc.paper);
    return image;
}

// A set with its settings row and period, and datasets filled with literal rows for a report's columns.
class ReportBench {
public:
    ReportBench() {
        // With an empty condition every settings row gets the company name, the operator and the
        // amount mask "0.00" that the totals checks depend on.
        sql::updateWhere(db(), "系统信息表", {{"ksmc", "维达公司"}, {"yhmc", "王五"}, {"xsdcd", "0.00"}}, {});
        setPeriod("2026-01-01", "2026-01-31");
    }
    QSqlDatabase db() const { return m_set.db(); }
    void setPeriod(const QString& a, const QString& b) {
        // The first row of 日期表 is edited, or one is appended when the table is empty, so repeated
        // calls keep a single period.
        sql::editFirstOrAppend(db(), "日期表", {{"date1", a}, {"date2", b}});
    }
    // Rows i = 1..n: text fields "f<i>", numbers i + 0.5.
    void fill(const ReportDef& def, int n) {
        // Empty maps leave every field to its default. For row 2, a text column "jm" becomes "jm2"
        // and a numeric column becomes 2.5.
        QList<QVariantMap> rows(n);
        fill(def, rows);
    }
    // Rows with the given values; the fields a row leaves out as above. The fields of a header block that the
    // columns lack hold "<field>" on every row: the rows are one document.
    void fill(const ReportDef& def, const QList<QVariantMap>& rows) {
        QStringList selects;
        QVariantList values;
        // Each row becomes one SELECT of "? AS field" terms. The bound values are appended in the
        // same order as the terms, which the positional binding below relies on.
        for (int i = 1; i <= rows.size(); ++i) {
            QStringList fields;
            for (const reports::ReportColumn& c : def.columns) {
                fields << QStringLiteral("? AS %1").arg(c.field);
                // A numeric default of i + 0.5 gives three rows 1.5, 2.5 and 3.5, whose total of
                // 7.5 is what the report-run test expects.
                values << rows.at(i - 1).value(
                    c.field, c.kind == reports::ReportColumn::Text ? QVariant(QStringLiteral("%1%2").arg(c.field).arg(i))
                                                                   : QVariant(i + 0.5));
            }
            // Header block fields that are not columns are added once per row, skipping empty
            // names and fields already selected. Their default is the field name itself, identical
            // on every row, so the rows read as one document.
            QStringList blockFields{def.headerBlock.key};
            for (const reports::HeaderField& f : def.headerBlock.fields)
                blockFields << f.field;
            for (const QString& field : blockFields) {
                if (field.isEmpty() || fields.contains(QStringLiteral("? AS %1").arg(field)))
                    continue;
                fields << QStringLiteral("? AS %1").arg(field);
                values << rows.at(i - 1).value(field, field);
            }
            selects << QStringLiteral("SELECT ") + fields.join(", ");
        }
        QSqlQuery q(db());
        // The per-row SELECTs are joined with UNION ALL, so duplicate rows survive and the rows
        // keep their order.
        q.prepare(selects.join(" UNION ALL "));
        for (const QVariant& v : values)
            q.addBindValue(v);
        q.exec();
        m_model.setQuery(std::move(q));
        // Clearing the record of asked datasets makes each fill start a fresh check of which
        // dataset a run requested.
        m_asked.clear();
    }
    reports::ReportProject project(const QString& file) {
        // The project gets a database provider and a dataset lookup. The lookup records the
        // requested name and returns the one bench model whatever the name.
        reports::ReportProject p({[this] { return db(); },
                                  [this](const QString& name) {
                                      m_asked << name;
                                      return &m_model;
                                  }});
        p.setProjectFile(file);
        return p;
    }
    QStringList m_asked;

private:
    testsupport::TempAccountSet m_set{true};
    QSqlQueryModel m_model;
};

// Reports go to the recorder; the project is read from the source tree.
struct RecorderMode : testsupport::PrintRecorder {
    RecorderMode() : PrintRecorder(false) {}
};

// Tests that name this path compare it with the project file a run records.
const QString kProject = QStringLiteral(PROJECT_SOURCE_DIR "/printing/reports/KORVEX.rav");

TEST(ReportProjectFile, HoldsTheTwentySevenReportsOnFieldsTheirDatasetsHave) {
    const QList<ReportDef> defs = shippedReports();
    QStringList names;
    for (const ReportDef& d : defs)
        names << d.name;
    EXPECT_EQ(names, (QStringList{"rehp",    "regys",    "reyg",     "rehprk",  "rehpck",  "rehptk",  "rehpsh",
                                  "rehppd",  "rethrk",   "rethck",   "rehpjc",  "rehphr",  "rerkcx",  "reckcx",
                                  "retkcx",  "reshcx",   "repdcx",   "rehprk1", "rehpck1", "rehptk1", "rehpsh1",
                                  "rehppd1", "rekccx",   "rekcjjx",  "recsrkcx", "rekctjb", "rewplx"}));
    // There is one report connection for each of the 27 reports.
    EXPECT_EQ(reports::reportConnections().size(), 27);
    Tform_data data; // only for its catalogue of datasets and tables
    for (const ReportDef& d : defs) {
        SCOPED_TRACE(d.name.toStdString());
        // Each report's connection must map to a dataset whose table, found through Tform_data's
        // catalogue, exists in the account-set schema.
        const QString dataset = reports::datasetOf(d.connection);
        ASSERT_FALSE(dataset.isEmpty()) << d.connection.toStdString();
        const schema::Table* table = schema::findTable(schema::Database::AccountSet, data.tableOf(dataset));
        ASSERT_NE(table, nullptr);
        double width = 0;
        for (const reports::ReportColumn& c : d.columns) {
            EXPECT_NE(table->column(c.field), nullptr) << c.field.toStdString();
            width += c.width;
        }
        // The slips' header blocks: the key in the lines and the header table, each field in one of them.
        if (!d.headerBlock.isEmpty()) {
            const schema::Table* header = schema::findTable(schema::Database::AccountSet, d.headerBlock.table);
            ASSERT_NE(header, nullptr) << d.headerBlock.table.toStdString();
            EXPECT_NE(table->column(d.headerBlock.key), nullptr);
            EXPECT_NE(header->column(d.headerBlock.key), nullptr);
            for (const reports::HeaderField& f : d.headerBlock.fields)
                EXPECT_TRUE(table->column(f.field) || header->column(f.field)) << f.field.toStdString();
        }
        // Landscape exactly where the columns need it.
        EXPECT_EQ(d.landscape, width > 8.27 - 1.0) << width;
    }
    // Connection names map to dataset names even with differing case in "DataSet" and an
    // underscore in the table part.
    EXPECT_EQ(reports::datasetOf("RvDatasetkctjb"), "ADOkctjb");
    EXPECT_EQ(reports::datasetOf("RvDataSetthrk_cx"), "ADOthrkcx");
}

TEST(ReportRuns, EveryNamedReportPrintsTitlePeriodCaptionsRowsTotalAndFooter) {
    RecorderMode recorder;
    testsupport::Boxes boxes;
    ReportBench bench;
    for (const ReportDef& d : shippedReports()) {
        SCOPED_TRACE(d.name.toStdString());
        // Each report is filled with three default rows just before it runs, so its columns and
        // header fields all have values.
        bench.fill(d, 3);
        reports::ReportProject p = bench.project(kProject);
        ASSERT_TRUE(p.execute(d.name));
        // A run asks for exactly its own dataset, once.
        EXPECT_EQ(bench.m_asked, QStringList{reports::datasetOf(d.connection)});
        const reports::ReportRun& run = reports::recordedRuns().last();
        EXPECT_EQ(run.report, d.name);
        EXPECT_EQ(run.projectFile, kProject);
        EXPECT_EQ(run.rowsRead, 3);
        EXPECT_EQ(run.header.operatorName, "王五");
        ASSERT_EQ(run.model.document.pages.size(), 1);
        const QStringList t = texts(run.model.document.pages.first());
        ASSERT_FALSE(t.isEmpty());
        // The first text is the company name from the settings row joined to the report's title.
        EXPECT_EQ(t.first(), "维达公司" + d.title);
        EXPECT_EQ(t.contains("日期：2026-01-01 至 2026-01-31"), d.period);
        // Captions in order, then the rows in query order.
        qsizetype at = t.indexOf(d.columns.first().caption);
        ASSERT_GE(at, 0);
        for (const reports::ReportColumn& c : d.columns)
            EXPECT_EQ(t.value(at++), c.caption);
        const reports::ReportColumn& first = d.columns.first();
        if (first.kind == reports::ReportColumn::Text) {
            EXPECT_LT(t.indexOf(first.field + "1"), t.indexOf(first.field + "2"));
            EXPECT_LT(t.indexOf(first.field + "2"), t.indexOf(first.field + "3"));
        }
        bool totalled = false;
        for (qsizetype i = 0; i < d.columns.size(); ++i) {
            const reports::ReportColumn& c = d.columns.at(i);
            if (c.kind == reports::ReportColumn::Amount) {
                // Amount cells are formatted by the mask "0.00": row 1's 1.5 prints as "1.50".
                EXPECT_EQ(run.model.rows.at(0).at(i), "1.50");
            }
            if (c.total) {
                totalled = true;
                // Totals over 1.5 + 2.5 + 3.5 give "7.50" under the amount mask and "7.5" as a
                // plain number.
                EXPECT_EQ(run.model.totals.at(i), c.kind == reports::ReportColumn::Amount ? "7.50" : "7.5");
            }
        }
        EXPECT_EQ(t.contains("合计"), totalled);
        // The operator footer comes just before the page number, which is the last text.
        EXPECT_EQ(t.at(t.size() - 2), "制表人：王五");
        EXPECT_EQ(t.last(), "第 1 页");
        // Page pictures are saved only when REPORT_SHOTS names a folder.
        if (const QString shots = qEnvironmentVariable("REPORT_SHOTS"); !shots.isEmpty())
            pagePicture(run.model.document, 0).save(shots + "/" + d.name + ".png");
    }
    EXPECT_TRUE(boxes.events().isEmpty());

    // "0000-00-00" means no period.
    bench.setPeriod("0000-00-00", "0000-00-00");
    ReportDef query;
    for (const ReportDef& d : shippedReports())
        if (d.name == QStringLiteral("rerkcx"))
            query = d;
    bench.fill(query, 1);
    bench.project(kProject).execute(query.name);
    EXPECT_FALSE(texts(reports::recordedRuns().last().model.document.pages.first()).join("|").contains("日期："));
}

TEST(ReportRuns, UnknownNamePrintsNothingSilentlyAndAMissingFileSaysSo) {
    RecorderMode recorder;
    testsupport::Boxes boxes;
    ReportBench bench;
    // An unknown report name returns false with no message box, no recorded run and nothing drawn.
    EXPECT_FALSE(bench.project(kProject).execute("renothing"));
    EXPECT_TRUE(boxes.events().isEmpty());
    EXPECT_TRUE(reports::recordedRuns().isEmpty());
    EXPECT_TRUE(canvas::recorded().isEmpty());

    QTemporaryDir dir;
    const QString missing = dir.filePath("KORVEX.rav");
    // A missing project file gives one "错误" box naming the path. A file that does not parse gives
    // a second box, and still nothing is drawn.
    EXPECT_FALSE(bench.project(missing).execute("rehp"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().title, "错误");
    EXPECT_TRUE(boxes.boxes().first().text.contains(missing));
    QFile broken(missing);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    EXPECT_FALSE(bench.project(missing).execute("rehp"));
    EXPECT_EQ(boxes.boxes().size(), 2);
    EXPECT_TRUE(canvas::recorded().isEmpty());
}

TEST(ReportRuns, ALongReportRepeatsItsCaptionsOnEveryPageAndEveryFileFormHoldsItsRows) {
    RecorderMode recorder;
    ReportBench bench;
    const ReportDef goods = shippedReports().first(); // rehp
    // 200 rows overflow the first page. The number of "jmN" texts on that page gives how many rows
    // one page holds.
    bench.fill(goods, 200);
    ASSERT_TRUE(bench.project(kProject).execute("rehp"));
    // Rows that fit one page, and the count that makes three pages.
    const auto& firstPage = reports::recordedRuns().last().model.document.pages.first();
    const int perPage = int(texts(firstPage).filter(QRegularExpression("^jm\\d+$")).size());
    ASSERT_GT(perPage, 10);
    // Twice the per-page count plus one forces exactly three pages. For example, 40 per page gives
    // 81 rows, laid out as 40, 40 and 1.
    const int n = 2 * perPage + 1;
    bench.fill(goods, n);
    ASSERT_TRUE(bench.project(kProject).execute("rehp"));
    const canvas::Document doc = reports::recordedRuns().last().model.document;
    ASSERT_EQ(doc.pages.size(), 3);
    for (const canvas::Page& page : doc.pages) {
        const QStringList t = texts(page);
        EXPECT_EQ(t.first(), "维达公司货品资料");
        EXPECT_TRUE(t.contains("货品简称"));
        EXPECT_EQ(t.last(), QString("第 %1 页").arg(page.number));
    }
    EXPECT_EQ(texts(doc.pages.last()).last(), "第 3 页");

    // Drawn on an image the way the preview draws it: something is on the page.
    const QImage image = pagePicture(doc, 0);
    int inked = 0; // in the title's band
    // The band from 0.5 to 0.8 inch is pixel rows 45 to 71 at 90 dots per inch; every non-white
    // pixel there is counted.
    for (int y = int(0.5 * 90); y < int(0.8 * 90); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != QColor(Qt::white).rgb();
    EXPECT_GT(inked, 100);
    image.save(QDir::temp().filePath("report_page1.png"));

    QTemporaryDir dir;
    const QString pdfPath = dir.filePath("r.pdf");
    ASSERT_TRUE(canvas::writeFile(doc, canvas::FileType::Pdf, pdfPath));
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // Page objects are counted with a following newline, space, '>' or '/', so the "/Type /Pages"
    // tree node is not counted.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page>") +
                  bytes.count("/Type /Page/"),
              3);
    const QString html = QString::fromUtf8(canvas::toHtml(doc));
    const QString rtf = QString::fromLatin1(canvas::toRtf(doc));
    const QString txt = QString::fromUtf8(canvas::toText(doc));
    const auto rtfText = [](const QString& s) {
        QString out;
        for (QChar c : s)
            out += c.unicode() < 0x80 ? QString(c) : QString("\\u%1?").arg(int(qint16(c.unicode())));
        return out;
    };
    for (const QString& form : {html, txt})
        EXPECT_TRUE(form.contains("维达公司货品资料"));
    EXPECT_TRUE(rtf.contains(rtfText("维达公司货品资料")));
    for (int i = 1; i <= n; ++i) {
        const QString cell = QString("jm%1").arg(i);
        EXPECT_TRUE(html.contains(">" + cell + "<")) << i;
        // In the RTF form each cell is preceded by a space and followed by \par, which the check
        // uses to match the cell whole.
        EXPECT_TRUE(rtf.contains(" " + cell + "\\par")) << i;
        EXPECT_TRUE(txt.contains(cell)) << i;
    }
}

// A goods-in document and the goods-in query list with the longest numbers and dates the suite gives: the PDF's
// text, the text file and the page all hold them whole; the unit price prints as the set holds it.
TEST(ReportRuns, DocumentNumbersDatesAndUnitPricesPrintWholeInEveryForm) {
    RecorderMode recorder;
    ReportBench bench;
    const QString number = QStringLiteral("RKD-20240305-0000001"); // 20 characters
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("rehprk"), QStringLiteral("rerkcx")}) {
        SCOPED_TRACE(name.toStdString());
        ReportDef def;
        for (const ReportDef& d : shippedReports())
            if (d.name == name)
                def = d;
        ASSERT_FALSE(def.columns.isEmpty());
        // The same values fill both reports. Each report only selects the fields it has columns
        // for, and every other field gets its default.
        bench.fill(def, QList<QVariantMap>{{{"djbh", number},
                                            {"rdrq", QStringLiteral("2024-12-31")},
                                            {"jhdj", 1.111},
                                            {"sl", 3},
                                            {"je", 3.333},
                                            {"hjsl", 3},
                                            {"hjje", 3.333}}});
        ASSERT_TRUE(bench.project(kProject).execute(name));
        const reports::ReportModel& model = reports::recordedRuns().last().model;
        const QStringList page = texts(model.document.pages.first());
        EXPECT_TRUE(page.contains(number)) << page.join("|").toStdString();
        if (name == QStringLiteral("rehprk")) {
            // 1.111 stays whole because the unit price is printed as stored, while 3.333 becomes
            // 3.33 under the mask "0.00".
            EXPECT_TRUE(page.contains("1.111")); // 单价 as the set holds it
            EXPECT_TRUE(page.contains("3.33"));  // 金额 in the set's amount format
        } else {
            EXPECT_TRUE(page.contains("2024-12-31"));
        }

        const QString txt = QString::fromUtf8(canvas::toText(model.document));
        EXPECT_TRUE(txt.contains(number)) << txt.toStdString();
        const QString pdfPath = dir.filePath(name + ".pdf");
        ASSERT_TRUE(canvas::writeFile(model.document, canvas::FileType::Pdf, pdfPath));
        const QString pdf = testsupport::pdfText(pdfPath);
        // A null string from pdfText fails the case, and the message names pdftotext.
        ASSERT_FALSE(pdf.isNull()) << "pdftotext";
        EXPECT_TRUE(pdf.contains(number)) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("入库"))) << pdf.toStdString();
        if (name == QStringLiteral("rehprk")) {
            EXPECT_TRUE(pdf.contains("1.111")) << pdf.toStdString();
        }
    }
}

namespace {

// A row into a table of the account set, with those of the values the table has a column for.
void insertKnown(const QSqlDatabase& db, const QString& table, const QVariantMap& values) {
    // Keys the table has no column for are dropped, so one map of header values can fill every
    // kind of header and line table. If the table is unknown, the ASSERT returns from this
    // function.
    const schema::Table* t = schema::findTable(schema::Database::AccountSet, table);
    ASSERT_NE(t, nullptr) << table.toStdString();
    QVariantMap known;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (t->column(it.key()))
            known.insert(it.key(), it.value());
    sql::insertRow(db, table, known);
}

} // namespace

// Every kind of document slip, from its stored header and lines to the PDF's text layer: the number, the date, the
// partner, the warehouses, the handler, the operator (from the header table where the lines lack it) and the
// summary above the lines, the goods in the lines, the totals of quantity and amount below them.
TEST(ReportRuns, EveryDocumentSlipPrintsItsHeaderAboveItsLinesAndItsTotalsBelow) {
    RecorderMode recorder;
    testsupport::Boxes boxes;
    testsupport::TempAccountSet set(true);
    const QSqlDatabase db = set.db();
    sql::updateWhere(db, "系统信息表", {{"ksmc", "维达公司"}, {"yhmc", "王五"}, {"xsdcd", "0.00"}}, {});
    struct Kind {
        const char* report;
        const char* header;
        const char* lines;
        const char* number;
        QStringList partyTexts; // partner or warehouses as the header names them
    };
    const Kind kinds[] = {
        {"rehprk", "入库信息表", "入库信息详表", "RKD-2026-12-13-00001", {"发货单位：", "华南文具批发", "收货仓库：", "总仓"}},
        {"rehpck", "出库信息表", "出库信息详表", "CKD-2026-12-13-00002", {"收货单位：", "华南文具批发", "出货仓库：", "总仓"}},
        {"rehptk", "调库信息表", "调库信息详表", "TKD-2026-12-13-00003", {"出货仓库：", "总仓", "收货仓库：", "二号仓"}},
        {"rehpsh", "损耗信息表", "损耗信息详表", "SHD-2026-12-13-00004", {"损耗仓库：", "总仓"}},
        {"rehppd", "盘点信息表", "盘点信息详表", "PDD-2026-12-13-00005", {"仓库名称：", "总仓"}},
        {"rethrk", "退货入库信息表", "退货入库信息详表", "THRKD-2026-12-13-00006", {"客户名称：", "华南文具批发", "收货仓库：", "总仓"}},
        {"rethck", "退货出库信息表", "退货出库信息详表", "THCKD-2026-12-13-00007", {"供货单位：", "华南文具批发", "出货仓库：", "总仓"}},
        {"rehpjc", "借货信息表", "借货信息详表", "JHD-2026-12-13-00008", {"借货单位：", "华南文具批发", "出货仓库：", "总仓"}},
        {"rehphr", "还货信息表", "还货信息详表", "HHD-2026-12-13-00009", {"还货单位：", "华南文具批发", "收货仓库：", "总仓"}},
    };
    QSqlQueryModel lines;
    QTemporaryDir dir;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.report);
        // The stocktake tables key their documents by pdhm rather than djbh.
        const bool stocktake = QString(k.report) == "rehppd";
        const QString key = stocktake ? "pdhm" : "djbh";
        const QVariantMap header{{key, k.number}, {"rdrq", "2026-12-13"}, {"pdrq", "2026-12-13"},
                                 {"dwjc", "华南文具批发"}, {"ckmc", "总仓"}, {"chck", "总仓"}, {"shck", "二号仓"},
                                 {"jsr", "李四"}, {"czy", "张三"}, {"zzy", "张三"}, {"zy", "月初补货"},
                                 {"hjsl", 5}, {"hjje", 37.6}, {"je", 37.6}, {"sjje", 37.6}, {"syje", 0}};
        insertKnown(db, k.header, header);
        // The lines carry the document's fields as the documents store them, but never its operator.
        QVariantMap line = header;
        // The lines carry no operator, so the operator text 张三 on the page can come only from the
        // header table.
        line.remove("czy");
        line.remove("zzy");
        const QList<QVariantMap> goods = {
            {{"bm", "001"}, {"jm", "胶装笔记本"}, {"dw", "本"}, {"sl", 2}, {"sjsl", 2}, {"jhdj", 12.5}, {"chdj", 12.5},
             {"pjdj", 12.5}, {"je", 25}, {"sjje", 25}, {"sysl", 0}, {"syje", 0}},
            {{"bm", "002"}, {"jm", "电工胶布"}, {"dw", "卷"}, {"sl", 3}, {"sjsl", 3}, {"jhdj", 4.2}, {"chdj", 4.2},
             {"pjdj", 4.2}, {"je", 12.6}, {"sjje", 12.6}, {"sysl", 0}, {"syje", 0}}};
        for (const QVariantMap& g : goods) {
            QVariantMap row = line;
            row.insert(g);
            insertKnown(db, k.lines, row);
        }
        QSqlQuery q(db);
        // Only this document's lines are selected, ordered by goods code, so 001 comes before 002
        // on the page.
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2=? ORDER BY bm").arg(k.lines, key));
        q.addBindValue(k.number);
        q.exec();
        lines.setQuery(std::move(q));
        // The lookup returns the one lines model for any dataset name. The shared model is reset
        // for each kind through setQuery.
        reports::ReportProject project({[&db] { return db; }, [&lines](const QString&) { return &lines; }});
        project.setProjectFile(kProject);
        ASSERT_TRUE(project.execute(k.report));
        const reports::ReportModel& model = reports::recordedRuns().last().model;
        // All the lines belong to one document, so the run must build exactly one document on one
        // page.
        ASSERT_EQ(model.documents.size(), 1);
        ASSERT_EQ(model.document.pages.size(), 1);
        const QString pdfPath = dir.filePath(QString(k.report) + ".pdf");
        ASSERT_TRUE(canvas::writeFile(model.document, canvas::FileType::Pdf, pdfPath));
        const QString pdf = testsupport::pdfText(pdfPath);
        ASSERT_FALSE(pdf.isNull()) << "pdftotext";
        QStringList expected = {"维达公司" + model.def.title, k.number, "2026-12-13", "张三", "胶装笔记本", "电工胶布",
                                "001", "合计", "37.60"};
        expected += k.partyTexts;
        if (!stocktake)
            expected += {"经手人：", "李四", "摘要：", "月初补货"};
        for (const QString& e : expected)
            EXPECT_TRUE(pdf.contains(e)) << e.toStdString() << "\n" << pdf.toStdString();
        // The header above the captions, the totals row below the lines: in the order a clerk reads them.
        const qsizetype number = pdf.indexOf(k.number), caption = pdf.indexOf("货品编码"),
                        goodsAt = pdf.indexOf("电工胶布"), total = pdf.indexOf("合计");
        EXPECT_LT(number, caption);
        EXPECT_LT(caption, goodsAt);
        EXPECT_LT(goodsAt, total);
        // Quantity and amount totalled: 2 + 3 and 25 + 12.6.
        const QStringList totals = model.documents.first().totals;
        QStringList totalled;
        for (qsizetype i = 0; i < model.def.columns.size(); ++i)
            if (!totals.value(i).isEmpty())
                totalled << model.def.columns.at(i).field + "=" + totals.at(i);
        // Quantity 2 + 3 = 5 and amount 25 + 12.6 = 37.60.
        EXPECT_TRUE(totalled.contains("sl=5")) << totalled.join(" ").toStdString();
        EXPECT_TRUE(totalled.contains("je=37.60")) << totalled.join(" ").toStdString();
        if (const QString shots = qEnvironmentVariable("REPORT_SHOTS"); !shots.isEmpty())
            QFile::copy(pdfPath, shots + "/" + k.report + ".pdf");
    }
    EXPECT_TRUE(boxes.events().isEmpty());
}

// The print commands as every window runs them, on the demo set.
class PrintProtocol : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        launcher::setStarter([this](const launcher::Start& s) {
            m_started << s.program;
            return true;
        });
    }
    void TearDown() override {
        launcher::setStarter({});
        KorvexFixture::TearDown();
    }
    // The two helpers read the staging table's row count and the operator name last stamped into
    // the settings row.
    int staged() { return sql::scalar(data()->conn(), "SELECT count(*) FROM 打印内容表").toInt(); }
    QString stamped() { return sql::scalar(data()->conn(), "SELECT yhmc FROM 系统信息表").toString(); }
    QStringList m_started;
};

TEST_F(PrintProtocol, NoRowsGivesTheWindowsTextAndStampsStagesAndLaunchesNothing) {
    testsupport::PrintRecorder printing;
    loginAsAdministrator();
    QWidget window;
    using printentry::Rows;
    struct Case {
        Rows rows;
        const char* report;
        const char* staging;
    };
    const Case cases[] = {
        {Rows::Query, "对不起，暂时没有记录可以打印！", "对不起，现在没有记录可以打印！"},
        {Rows::DocumentIn, "对不起，暂时没有记录可以打印或者数据还没有保存！", "对不起，现在没有记录可以打印！"},
        {Rows::DocumentOut, "对不起，暂时没有记录可以打印或者数据还没有保存！",
         "对不起，暂时没有记录可以打印或者数据还没有保存！"},
        {Rows::MasterList, "对不起，暂时没有记录可以打印！", "对不起，暂时没有记录可以打印！"},
    };
    // The dataset is reopened with a document number the checks expect no row to match, so every
    // mode sees an empty dataset.
    data()->reopen("ADOrkcx", "SELECT * FROM 入库信息表 WHERE djbh=?", {"none"});
    sql::exec(data()->conn(), "UPDATE 系统信息表 SET yhmc='nobody'");
    const int before = staged();
    for (const Case& c : cases) {
        const printentry::Job job{"rerkcx", "ActrkcxExecute", "ADOrkcx", {"0"}, c.rows};
        m_boxes.clear();
        EXPECT_FALSE(printentry::runStandardReport(&window, job));
        EXPECT_FALSE(printentry::runReportSettings(&window, job));
        // Each row kind has its own pair of texts: the first for 标准报表, the second for 报表设置. Both
        // paths beep and return false.
        EXPECT_EQ(m_boxes.texts(), (QStringList{c.report, c.staging}));
        EXPECT_EQ(m_boxes.beeps(), 2);
        EXPECT_EQ(m_boxes.boxes().first().title, "提示");
    }
    EXPECT_EQ(stamped(), "nobody");
    EXPECT_EQ(staged(), before);
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(printing.runs().isEmpty());
}

TEST_F(PrintProtocol, ReportSettingsStagesAndLaunchesThePrintManagerOnceAndAFailureLaunchesNothing) {
    testsupport::PrintRecorder printing;
    loginAsAdministrator();
    QWidget window;
    data()->reopen("ADOkccx");
    const int rows = printentry::rowCount("ADOkccx");
    ASSERT_GT(rows, 0);
    sql::exec(data()->conn(), "UPDATE 系统信息表 SET yhmc='nobody'");
    const int before = staged();
    const printentry::Job job{"rekccx", "ActkccxExecute", "ADOkccx", {"123.45"}, printentry::Rows::Query};
    EXPECT_TRUE(printentry::runReportSettings(&window, job));
    EXPECT_EQ(stamped(), "超级管理员");
    // Staging writes a caption row, one row per stock line and a total row. It then starts
    // qxprinter from the program folder.
    EXPECT_EQ(staged(), before + rows + 2);
    EXPECT_EQ(m_started, QStringList{QDir(m_folder.path()).filePath("qxprinter")});

    EXPECT_TRUE(printentry::runStandardReport(&window, job));
    ASSERT_EQ(printing.runs().size(), 1);
    EXPECT_EQ(printing.runs().first().report, "rekccx");
    EXPECT_EQ(printing.runs().first().rowsRead, rows);
    EXPECT_EQ(printing.runs().first().header.operatorName, "超级管理员");

    // A column the stock list lacks: the database's message, nothing staged, nothing started.
    sql::updateWhere(data()->conn(), "打印初始表", {{"2", "nosuch"}}, {{"dyll", "kccxyw"}});
    m_boxes.clear();
    EXPECT_FALSE(printentry::runReportSettings(&window, job));
    EXPECT_EQ(staged(), before + rows + 2);
    EXPECT_EQ(m_started.size(), 1);
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_TRUE(m_boxes.boxes().first().text.contains("nosuch"));
}

TEST_F(PrintProtocol, OneCallWiresAWindowsPrintButton) {
    testsupport::PrintRecorder printing;
    loginAsAdministrator();
    QWidget window;
    auto* button = new QToolButton(&window);
    int popups = 0;
    // attach takes a factory for the job and a callback that runs each time the menu is about to
    // show.
    printentry::attach(
        button, &window,
        [] {
            return printentry::Job{"rekccx", "ActkccxExecute", "ADOkccx", {"9.99"}, printentry::Rows::Query};
        },
        [&popups] { ++popups; });
    ASSERT_NE(button->menu(), nullptr);
    const QList<QAction*> items = button->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->text(), "标准报表");
    EXPECT_EQ(items.at(1)->text(), "报表设置");

    // A plain click on the button, rather than on one of its menu items, only shows a hint box
    // titled "打印提示".
    button->click();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().title, "打印提示");
    sql::exec(data()->conn(), "UPDATE 系统信息表 SET yhmc='nobody'");
    // Showing the menu stamps the operator name and calls the popup callback once.
    emit button->menu()->aboutToShow();
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(stamped(), "超级管理员");

    // The stock dataset is reopened so that the triggered items find rows to print.
    data()->reopen("ADOkccx");
    items.at(0)->trigger();
    ASSERT_EQ(printing.runs().size(), 1);
    EXPECT_EQ(printing.runs().first().report, "rekccx");
    const int before = staged();
    items.at(1)->trigger();
    EXPECT_EQ(staged(), before + 2 + printentry::rowCount("ADOkccx"));
    EXPECT_EQ(m_started.size(), 1);
}

TEST_F(PrintProtocol, ASummaryStagesItsOwnGridAndStartsThePrintManager) {
    loginAsAdministrator();
    QWidget window;
    sql::exec(data()->conn(), "UPDATE 系统信息表 SET yhmc='nobody'");
    const int before = staged();
    // Each row of the grid, the empty one included, becomes one staged row: 4 in all.
    EXPECT_TRUE(printentry::runGridStaging(&window, {{"货品", "数量"}, {"螺丝", "3"}, {}, {"合计", "3"}}));
    EXPECT_EQ(staged(), before + 4);
    EXPECT_EQ(stamped(), "超级管理员");
    EXPECT_EQ(m_started.size(), 1);
    // More than twenty cells cannot be staged: nothing of the run stays and nothing starts.
    EXPECT_FALSE(printentry::runGridStaging(&window, {{"a"}, QStringList(21, "x")}));
    EXPECT_EQ(staged(), before + 4);
    EXPECT_EQ(m_started.size(), 1);
    EXPECT_EQ(m_boxes.boxes().size(), 1);
}

TEST_F(PrintProtocol, TheEmployeeListFindsItsProjectInTheProgramFolderWhateverTheWorkingFolder) {
    testsupport::PrintRecorder printing;
    loginAsAdministrator();
    QTemporaryDir elsewhere;
    const QString kept = QDir::currentPath();
    // The working folder moves elsewhere, so the project has to be found through the program
    // folder. It is restored before the asserts on the run, so that a failed ASSERT there still
    // leaves the old folder in place.
    QDir::setCurrent(elsewhere.path());
    main()->runCommand("N31");
    auto* list = forms::get<Tform_ygzl>();
    ASSERT_TRUE(list->isVisible());
    list->ToolButton10Click();
    QDir::setCurrent(kept);
    ASSERT_EQ(printing.runs().size(), 1);
    EXPECT_EQ(printing.runs().first().report, "reyg");
    EXPECT_EQ(printing.runs().first().projectFile, QDir(m_folder.path()).filePath("KORVEX.rav"));
    EXPECT_EQ(list->status(), "打印记录");
    EXPECT_TRUE(m_boxes.events().isEmpty());
}

TEST_F(PrintProtocol, GoodsAndPartnerListsPrintTheirRowsAndSayWhichModeRan) {
    testsupport::PrintRecorder printing;
    loginAsAdministrator();
    main()->runCommand("N27");
    auto* goods = forms::get<Tform_hpzl>();
    ASSERT_TRUE(goods->isVisible());
    goods->N1Click();
    ASSERT_EQ(printing.runs().size(), 1);
    EXPECT_EQ(printing.runs().first().report, "rehp");
    EXPECT_EQ(printing.runs().first().rowsRead, goods->rowCount());
    EXPECT_EQ(goods->status(), "按标准模式打印报表");
    const int before = staged();
    // Staging the goods list adds the caption and one row per goods row, with no total row.
    goods->N2Click();
    EXPECT_EQ(staged(), before + 1 + goods->rowCount());
    EXPECT_EQ(goods->status(), "启用报表设计模式");
    EXPECT_EQ(m_started.size(), 1);
    goods->close();

    main()->runCommand("N18");
    auto* partners = forms::get<Tform_gyszl>();
    ASSERT_TRUE(partners->isVisible());
    partners->N1Click();
    EXPECT_EQ(printing.runs().last().report, "regys");
    EXPECT_EQ(partners->status(), "按标准模式打印报表");
    partners->N2Click();
    EXPECT_EQ(partners->status(), "启用报表设计模式");
    EXPECT_EQ(m_started.size(), 2);
    EXPECT_TRUE(m_boxes.boxes().isEmpty());
}

TEST_F(PrintProtocol, TheGoodsInQueryPrintsItsListWithItsPeriodAndStagesIt) {
    testsupport::PrintRecorder printing;
    // The clock is set before the query window opens, so its date defaults come from 10 March
    // 2026.
    dates::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    loginAsAdministrator();
    main()->runCommand("N41");
    auto* w = forms::get<Tform_rkcx>();
    ASSERT_TRUE(w->isVisible());
    ASSERT_FALSE(w->findChild<QCheckBox*>("CheckBox5")->isChecked());
    const int rows = w->rowCount();
    ASSERT_GT(rows, 0);
    // With CheckBox5 unchecked, the popup writes the no-period value, so the printed page has no
    // date line.
    w->PopupMenurkcxPopup(); // no period: "0000-00-00"
    w->N1Click();
    ASSERT_EQ(printing.runs().size(), 1);
    const reports::ReportRun& run = printing.runs().first();
    EXPECT_EQ(run.report, "rerkcx");
    EXPECT_EQ(run.rowsRead, rows);
    EXPECT_EQ(run.header.date1, "0000-00-00");
    EXPECT_FALSE(texts(run.model.document.pages.first()).join("|").contains("日期："));
    EXPECT_FALSE(run.model.totals.isEmpty());

    const int before = staged();
    w->N2Click();
    // The staged rows are the caption, every listed row and the total row.
    EXPECT_EQ(staged(), before + 1 + rows + 1);
    const auto last = sql::rows(data()->conn(), "SELECT * FROM 打印内容表 ORDER BY seq DESC LIMIT 1");
    EXPECT_EQ(last.first().value("1").toString(), " 合  计");
    EXPECT_EQ(last.first().value("8").toString(), w->amountTotal()); // 合计金额 is the eighth default column
    EXPECT_EQ(m_started.size(), 1);
    EXPECT_TRUE(m_boxes.boxes().isEmpty());
    dates::Clock::reset();
}

} // namespace

namespace {

// A report's totals are the exact sums of their columns rounded once: amounts to the set's places (four of
// 99999999999999.9 total 399999999999999.60, not the binary sum's 400000000000000.00), quantities as plain numbers (1.1
// three times less 3.3 is 0, never 4.44089209850063e-16).
TEST(ReportTotals, AreTheColumnsExactSums) {
    // Both columns are totalled: one as an amount under the mask "0.00", one as a plain quantity.
    reports::ReportDef def;
    def.columns = {{"金额", "je", 1, reports::ReportColumn::Amount, true},
                   {"数量", "sl", 1, reports::ReportColumn::Quantity, true}};
    reports::ReportHeader header;
    header.amountMask = "0.00";
    QList<QSqlRecord> records;
    // Every record carries 99999999999999.9 as its amount. The quantities 1.1, 1.1, 1.1 and -3.3
    // sum exactly to 0.
    for (const double sl : {1.1, 1.1, 1.1, -3.3}) {
        QSqlRecord r;
        QSqlField je("je", QMetaType(QMetaType::Double));
        je.setValue(99999999999999.9);
        QSqlField quantity("sl", QMetaType(QMetaType::Double));
        quantity.setValue(sl);
        r.append(je);
        r.append(quantity);
        records << r;
    }
    // The header supplies only the amount mask, and the last argument is left empty.
    const reports::ReportModel m = reports::buildReport(def, header, records, {});
    EXPECT_EQ(m.totals, (QStringList{"399999999999999.60", "0"}));
}

} // namespace
