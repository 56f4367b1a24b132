// Stocktaking on a generated account set whose every goods is stocked in every warehouse (200,000 stock rows):
// showing the window (listing, status and in-progress test), 临时存盘, and 结束盘点 with posting.
//   stocktake_bench [--folder DIR]   (a set left in DIR by an earlier run is used again)
#include "benchutil.h"

#include "benchset.h"
#include "documents/stocktakemodel.h"

#include "common/dates.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

using namespace documents;

namespace {

QTextStream out(stdout);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == "--folder")
            folder = args.at(i + 1);
    QTemporaryDir temp;
    const QString base = folder.isEmpty() ? temp.path() : folder;
    const QString mask = "0.00";
    const QString today = "2026-03-10";
    try {
        const QString path = base + "/stocktake.mdb";
        const bool reuse = QFile::exists(path);
        SqliteFile set = reuse ? SqliteFile::open(path) : SqliteFile::create(path);
        const QSqlDatabase db = set.db();
        QElapsedTimer made;
        made.start();
        if (!reuse) {
            datagen::createSchema(db, schema::Database::AccountSet);
            benchset::masterData(db);
            QRandomGenerator rng(20261213);
            benchset::stockEveryGoods(db, rng, QDate(2026, 1, 5));
        }
        const int stockRows = sql::scalar(db, "SELECT count(*) FROM 库存信息表").toInt();
        out << QStringLiteral("account set: %1 stock rows, made in %2 s\n").arg(stockRows).arg(made.elapsed() / 1000.0);
        out.flush();

        // What showing the window does: status, listing into the grid's rows, the in-progress test and the
        // working cells of every row.
        StocktakeModel model;
        bool inProgress = false;
        const double status = bench::medianMs(3, [&] { Stocktake::statusText(db, {}); });
        const double listing = bench::medianMs(3, [&] { model.setRows(Stocktake::list(db, {}, mask)); });
        const double test = bench::medianMs(3, [&] { inProgress = Stocktake::inProgress(db); });
        const double cells = bench::medianMs(
            3, [&] { model.changeAll([&](StocktakeRow& r) { Stocktake::resetCount(r, mask, today); }); });
        out << QStringLiteral("showing: %1 ms (status %2, listing %3, in-progress test %4 (%5), working cells %6)\n")
                   .arg(status + listing + test + cells, 0, 'f', 1)
                   .arg(status, 0, 'f', 1)
                   .arg(listing, 0, 'f', 1)
                   .arg(test, 0, 'f', 1)
                   .arg(inProgress ? "in progress" : "none")
                   .arg(cells, 0, 'f', 1);
        out.flush();

        // 新盘点: the counted figures copied from the book.
        model.changeAll([&](StocktakeRow& r) { Stocktake::startCount(r, mask, today); });
        const double keep = bench::medianMs(3, [&] { Stocktake::saveTemporary(db, model.rows()); });
        out << QStringLiteral("临时存盘 of %1 rows: %2 ms\n").arg(model.rowCount()).arg(keep, 0, 'f', 1);
        out.flush();

        double stored = 0;
        double posted = 0;
        const double end = bench::medianMs(3, [&] {
            QElapsedTimer t;
            t.start();
            const DocumentNumber n = Stocktake::nextNumber(db, QDate(2026, 3, 10));
            if (Stocktake::end(db, {n.number, n.serial, today, "超级管理员"}, model.rows(), mask) !=
                Stocktake::EndStatus::Ended)
                throw sql::Error("number taken");
            stored = t.nsecsElapsed() / 1e6;
            Stocktake::post(db, model.rows());
            posted = t.nsecsElapsed() / 1e6 - stored;
        });
        out << QStringLiteral("结束盘点 with posting of %1 rows: %2 ms (last run: header and lines %3, posting %4)\n")
                   .arg(model.rowCount())
                   .arg(end, 0, 'f', 1)
                   .arg(stored, 0, 'f', 1)
                   .arg(posted, 0, 'f', 1);
        const double after = bench::medianMs(3, [&] { inProgress = Stocktake::inProgress(db); });
        out << QStringLiteral("in-progress test after the posting: %1 ms (%2)\n")
                   .arg(after, 0, 'f', 1)
                   .arg(inProgress ? "in progress" : "none");
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
