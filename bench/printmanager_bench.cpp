// The print manager on a large staged list: 10,000 rows of 20 columns in a file set.
//   printmanager_bench [--rows N]
#include "printmanager/pagedraw.h"
#include "printmanager/printablegrid.h"
#include "printmanager/printsource.h"
#include "printmanager/xlsxexport.h"

#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/canvas/output.h"
#include "scripts/datagen/datagen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

using namespace qxprinter;

namespace {

QTextStream out(stdout);

// 8 characters mixing Chinese and ASCII.
QString mixedText(QRandomGenerator& rng) {
    static const QString chinese = QStringLiteral("仓库货品单据编号金额数量名称规格备注供应商客户");
    QString s;
    for (int i = 0; i < 8; ++i)
        s += rng.bounded(2) ? chinese.at(rng.bounded(int(chinese.size()))) : QChar('A' + rng.bounded(26));
    return s;
}

void stage(const QSqlDatabase& db, int rows, QRandomGenerator& rng) {
    sql::Transaction tx(db);
    QSqlQuery q(db);
    QStringList cols, marks;
    for (int c = 1; c <= 20; ++c) {
        cols << QStringLiteral("\"%1\"").arg(c);
        marks << "?";
    }
    q.prepare(QStringLiteral("INSERT INTO 打印内容表 (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')));
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < 20; ++c) {
            QString v;
            if (r == 0)
                v = QStringLiteral("列%1").arg(c + 1);
            else if (c == 0)
                v = QString::number(rng.bounded(1000000) / 100.0);
            else
                v = mixedText(rng);
            q.bindValue(c, v);
        }
        if (!q.exec())
            throw sql::Error("staging failed");
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 10000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == "--rows")
            rows = args.at(i + 1).toInt();
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("data");
    paths::setProgramFolder(folder.path());
    try {
        const QString setPath = folder.filePath("set.mdb");
        {
            SqliteFile system = SqliteFile::create(paths::systemDatabase());
            datagen::createSchema(system.db(), schema::Database::System);
            sql::insertRow(system.db(), "系统信息表", {{"sjlj", setPath}});
            SqliteFile report = SqliteFile::create(paths::reportDatabase());
            datagen::createSchema(report.db(), schema::Database::Report);
            SqliteFile set = SqliteFile::create(setPath);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
            QRandomGenerator rng(20261213);
            stage(set.db(), rows, rng);
        }

        QElapsedTimer t;
        t.start();
        PrintSource source;
        source.open();
        const QList<QStringList> report1 = source.report1();
        PrintableGrid grid;
        GridModel& g = grid.grid();
        const int n = PrintSource::printedColumns(report1);
        g.setSize(n, int(report1.size()));
        for (int r = 0; r < report1.size(); ++r)
            for (int c = 0; c < n; ++c)
                g.setCell(c, r, report1[r][c]);
        grid.refresh();
        out << QStringLiteral("%1 staged rows × %2 columns to a filled grid: %3 ms\n")
                   .arg(rows)
                   .arg(n)
                   .arg(t.nsecsElapsed() / 1e6, 0, 'f', 1);

        t.restart();
        grid.sortColumn(0, {SortOptions::Number, false, 1});
        out << QStringLiteral("numeric sort of column 1: %1 ms\n").arg(t.nsecsElapsed() / 1e6, 0, 'f', 1);

        for (int c = 0; c < g.columnCount(); ++c)
            g.setColumnWidth(c, 20); // the print grid's default width: 2 inches printed
        t.restart();
        const DrawnPages pages = drawPages(PageSettings(), g, GridModel(7, 4, 1, 1));
        out << QStringLiteral("  drawing the pages: %1 ms\n").arg(t.nsecsElapsed() / 1e6, 0, 'f', 1);
        const QString pdf = folder.filePath("pages.pdf");
        if (!canvas::writeFile(pages.document, canvas::FileType::Pdf, pdf))
            throw sql::Error("cannot write the PDF");
        out << QStringLiteral("printing %1 body rows at 55 rows per page to PDF (%2 pages): %3 ms\n")
                   .arg(g.rowCount() - 1)
                   .arg(pages.document.pages.size())
                   .arg(t.nsecsElapsed() / 1e6, 0, 'f', 1);

        t.restart();
        XlsxExport::write(report1, QStringLiteral("基准"), folder.path());
        out << QStringLiteral("exporting report1 to .xlsx: %1 ms\n").arg(t.nsecsElapsed() / 1e6, 0, 'f', 1);

        t.restart();
        source.deleteLoaded();
        out << QStringLiteral("close-time delete of the loaded rows: %1 ms\n").arg(t.nsecsElapsed() / 1e6, 0, 'f', 1);
    } catch (const sql::Error& e) {
        out << "failed: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
