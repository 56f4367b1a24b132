// Stock query, alert rebuild and stock summary on a generated account set of 500,000 stock rows.
//   stock_bench [--folder DIR]
#include "benchutil.h"

#include "queries/stockalerts.h"
#include "queries/stockquery.h"
#include "queries/stocksummary.h"

#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <functional>

using namespace queries;

namespace {

QTextStream out(stdout);

constexpr int kLevel1 = 20;
constexpr int kLevel2 = 180;
constexpr int kLevel3 = 1800;
constexpr int kGoods = 20000;
constexpr int kWarehouses = 25;

QString code(int g) {
    return QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0'));
}

void prepare(QSqlQuery& q, const QString& statement) {
    if (!q.prepare(statement))
        throw sql::Error(statement);
}

void run(QSqlQuery& q) {
    if (!q.exec())
        throw sql::Error(q.lastError().text());
}

// Categories 20 / 180 / 1800 in three levels, goods filed evenly under the third, 2% of them with an upper limit
// below their stock, and one stock row per goods and warehouse.
void generate(const QSqlDatabase& db) {
    QRandomGenerator rng(20261213);
    sql::Transaction tx(db);
    QSqlQuery q(db);
    prepare(q, "insert into 货品类别表(hplb,csy,bs) values (?,?,?)");
    for (int i = 0; i < kLevel1; ++i) {
        q.addBindValue(QStringLiteral("类%1").arg(i));
        q.addBindValue(QString());
        q.addBindValue("1");
        run(q);
    }
    for (int i = 0; i < kLevel2; ++i) {
        q.addBindValue(QStringLiteral("类%1-%2").arg(i / 9).arg(i));
        q.addBindValue(QStringLiteral("类%1").arg(i / 9));
        q.addBindValue("2");
        run(q);
    }
    for (int i = 0; i < kLevel3; ++i) {
        const int parent = i / 10;
        q.addBindValue(QStringLiteral("类%1-%2-%3").arg(parent / 9).arg(parent).arg(i));
        q.addBindValue(QStringLiteral("类%1-%2").arg(parent / 9).arg(parent));
        q.addBindValue("3");
        run(q);
    }
    prepare(q, "insert into 货品信息表(bm,jm,dw,sslb,jjxx,jjsx) values (?,?,?,?,?,?)");
    for (int g = 0; g < kGoods; ++g) {
        const int c3 = g % kLevel3;
        const int parent = c3 / 10;
        const bool alerting = g % 50 == 0;
        q.addBindValue(code(g));
        q.addBindValue(QStringLiteral("货品%1").arg(g));
        q.addBindValue("个");
        q.addBindValue(QStringLiteral("类%1-%2-%3").arg(parent / 9).arg(parent).arg(c3));
        q.addBindValue(0.0);
        q.addBindValue(alerting ? 1.0 : 0.0);
        run(q);
    }
    prepare(q, "insert into 库存信息表(ckmc,bm,jm,dw,sl,pjdj,je) values (?,?,?,?,?,?,?)");
    for (int w = 0; w < kWarehouses; ++w)
        for (int g = 0; g < kGoods; ++g) {
            const double sl = rng.bounded(2, 500);
            const double pjdj = 1 + rng.bounded(10000) / 100.0;
            q.addBindValue(QStringLiteral("仓库%1").arg(w + 1));
            q.addBindValue(code(g));
            q.addBindValue(QStringLiteral("货品%1").arg(g));
            q.addBindValue("个");
            q.addBindValue(sl);
            q.addBindValue(pjdj);
            q.addBindValue(sl * pjdj);
            run(q);
        }
    tx.commit();
    sql::exec(db, "analyze");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString path = bench::setPath(app.arguments(), temp, QStringLiteral("stock_bench.mdb"));
    try {
        QFile::remove(path);
        SqliteFile set = SqliteFile::create(path);
        const QSqlDatabase db = set.db();
        datagen::createSchema(db, schema::Database::AccountSet);
        QElapsedTimer t;
        t.start();
        generate(db);
        out << QStringLiteral("generated %1 goods, %2 stock rows in %3 s; file %4 MB; %5 cores\n")
                   .arg(kGoods)
                   .arg(kGoods * kWarehouses)
                   .arg(t.elapsed() / 1000.0, 0, 'f', 1)
                   .arg(QFileInfo(path).size() / 1048576.0, 0, 'f', 1)
                   .arg(QThread::idealThreadCount());
        out.flush();

        StockCriteria c;
        c.category = {true, QStringLiteral("类3")};
        c.includeSubCategories = true;
        qint64 count = 0;
        const double query = bench::medianMs(5, [&] {
            const Condition w = StockQuery::condition(db, c);
            count = StockQuery::count(db, w).count;
            const Bound list = StockQuery::listStatement(w, "bm", false);
            QSqlQuery q = sql::exec(db, list.text, list.values);
            for (int i = 0; i < 100 && q.next(); ++i) {
            }
        });
        out << QStringLiteral("stock query, level-1 category with sub-categories (%1 rows): count and first 100 "
                              "rows, median of 5: %2 ms\n")
                   .arg(count)
                   .arg(query, 0, 'f', 1);
        out.flush();

        const double alerts = bench::medianMs(5, [&] { StockAlerts::rebuild(db, {}); });
        out << QStringLiteral("alert rebuild over all warehouses (%1 rows): %2 ms\n")
                   .arg(StockAlerts::count(db))
                   .arg(alerts, 0, 'f', 1);
        out.flush();

        int groups = 0;
        const double summary = bench::medianMs(
            5, [&] { groups = StockSummary::summarize(db, StockSummary::Mode::ByGoods, {}, "0.00").rowCount(); });
        out << QStringLiteral("stock summary by goods (%1 grid rows): %2 ms\n").arg(groups).arg(summary, 0, 'f', 1);
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
