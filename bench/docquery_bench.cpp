// The document header and line queries on a generated account set of ten years of goods-in documents.
//   docquery_bench [--folder DIR]
#include "benchutil.h"

#include "queries/documentkinds.h"
#include "queries/documentqueries.h"

#include "common/dates.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <functional>

using namespace queries;

namespace {

QTextStream out(stdout);

constexpr int kGoods = 5000, kWarehouses = 10, kPartners = 300, kEmployees = 30;
constexpr int kHeaders = 200000, kLinesPerHeader = 5;
const QDate kLastDay(2026, 12, 31);

QString goodsCode(int g) {
    return QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0'));
}

void prepared(const QSqlDatabase& db, const QString& statement, int rows, const std::function<QVariantList(int)>& row) {
    QSqlQuery q(db);
    if (!q.prepare(statement))
        throw sql::Error(statement);
    for (int i = 0; i < rows; ++i) {
        const QVariantList values = row(i);
        for (int v = 0; v < values.size(); ++v)
            q.bindValue(v, values.at(v));
        if (!q.exec())
            throw sql::Error(statement);
    }
}

void generate(const QSqlDatabase& db) {
    QRandomGenerator rng(20261231);
    sql::Transaction tx(db);
    prepared(db, "INSERT INTO 仓库信息表 (ckmc) VALUES (?)", kWarehouses,
             [](int i) { return QVariantList{QStringLiteral("仓库%1").arg(i + 1)}; });
    prepared(db, "INSERT INTO 往来单位信息表 (bs, dwjc) VALUES ('GYS', ?)", kPartners,
             [](int i) { return QVariantList{QStringLiteral("供应商%1").arg(i + 1)}; });
    prepared(db, "INSERT INTO 员工信息表 (ygmc) VALUES (?)", kEmployees,
             [](int i) { return QVariantList{QStringLiteral("员工%1").arg(i + 1)}; });
    prepared(db, "INSERT INTO 货品信息表 (bm, jm, dw) VALUES (?, ?, '个')", kGoods, [](int i) {
        return QVariantList{goodsCode(i + 1), QStringLiteral("货品%1").arg(i + 1)};
    });
    const QDate first = kLastDay.addYears(-10).addDays(1);
    const qint64 days = first.daysTo(kLastDay) + 1;
    QSqlQuery head(db), line(db);
    head.prepare("INSERT INTO 入库信息表 (djbh, bh, dwjc, ckmc, rdrq, jsr, zy, hjsl, hjje, shbz, djlx) "
                 "VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, ?, '采购入库')");
    line.prepare("INSERT INTO 入库信息详表 (djbh, dwjc, ckmc, rdrq, jsr, zy, shbz, djlx, jm, bm, dw, sl, jhdj, je) "
                 "VALUES (?, ?, ?, ?, ?, '', ?, '采购入库', ?, ?, '个', ?, ?, ?)");
    for (int h = 0; h < kHeaders; ++h) {
        const QDate day = first.addDays(qint64(h) * days / kHeaders);
        const QString number = QStringLiteral("RKD-%1-%2").arg(dates::shortDate(day)).arg(h, 6, 10, QLatin1Char('0'));
        const QString partner = QStringLiteral("供应商%1").arg(rng.bounded(kPartners) + 1);
        const QString store = QStringLiteral("仓库%1").arg(rng.bounded(kWarehouses) + 1);
        const QString handler = QStringLiteral("员工%1").arg(rng.bounded(kEmployees) + 1);
        const QString state = h % 20 == 0 ? QStringLiteral("未审核") : QStringLiteral("已审核");
        double hjsl = 0, hjje = 0;
        for (int l = 0; l < kLinesPerHeader; ++l) {
            const int g = (h * kLinesPerHeader + l) % kGoods + 1; // every goods equally often
            const double sl = rng.bounded(1, 100), price = 1 + g % 97, je = sl * price;
            line.addBindValue(number);
            for (const QVariant& v : QVariantList{partner, store, dates::shortDate(day), handler, state,
                                                  QStringLiteral("货品%1").arg(g), goodsCode(g), sl, price, je})
                line.addBindValue(v);
            if (!line.exec())
                throw sql::Error("line");
            hjsl += sl;
            hjje += je;
        }
        for (const QVariant& v :
             QVariantList{number, h + 1, partner, store, dates::shortDate(day), handler, hjsl, hjje, state})
            head.addBindValue(v);
        if (!head.exec())
            throw sql::Error("header");
    }
    tx.commit();
}

// Count with sums and the first 100 rows of the list, as a window shows them.
qint64 countAndFirstRows(const QSqlDatabase& db, const QString& table, const QStringList& sums, const Bound& where,
                         const QString& order = {}, bool descending = false) {
    const Totals t = countWithSums(db, table, sums, where);
    const Bound list = listStatement(table, where, order, descending);
    QSqlQuery q = sql::exec(db, list.text, list.values);
    int fetched = 0;
    while (fetched < 100 && q.next())
        ++fetched;
    return t.count + fetched;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString folder;
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--folder"))
            folder = QString::fromLocal8Bit(argv[i + 1]);
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();
    try {
        const QString path = folder + "/docquery.mdb";
        QFile::remove(path);
        SqliteFile set = SqliteFile::create(path);
        datagen::createSchema(set.db(), schema::Database::AccountSet);
        QElapsedTimer timer;
        timer.start();
        generate(set.db());
        out << "generated " << kHeaders << " headers, " << kHeaders * kLinesPerHeader << " lines in "
            << timer.elapsed() / 1000.0 << " s; " << QFileInfo(path).size() / (1024 * 1024) << " MiB on disk; "
            << QThread::idealThreadCount() << " cores\n";

        const HeaderQuery& h = headerQuery(Member::GoodsIn);
        const LineQuery& l = lineQuery(Member::GoodsIn);
        const QSqlDatabase db = set.db();
        qint64 seen = 0;

        CriteriaValues month;
        month.ticked.insert("CheckBox5");
        month.from = QDate(kLastDay.year(), kLastDay.month(), 1);
        month.to = kLastDay;
        const Bound monthWhere =
            whereClause({h.table, h.key, "0000000000"}, criteriaCondition(h.criteria, month, false, true), true);
        out << "header criteria query, last calendar month, by 合计金额 descending: " << bench::medianMs(5, [&] {
            seen += countAndFirstRows(db, h.table, h.sums, monthWhere, "hjje", true);
        }) << " ms\n";

        const Bound all = whereClause({h.table, h.key, {}}, {}, false);
        out << "header refresh: " << bench::medianMs(5, [&] { seen += countAndFirstRows(db, h.table, h.sums, all); })
            << " ms\n";

        CriteriaValues goods;
        goods.ticked.insert("CheckBox7");
        goods.texts.insert("Edit3", goodsCode(kGoods / 2));
        const Bound goodsWhere =
            whereClause({l.table, "bm", "000000000"}, criteriaCondition(h.criteria, goods, true, true), true);
        out << "line criteria query, one goods code (" << kHeaders * kLinesPerHeader / kGoods
            << " lines): " << bench::medianMs(5, [&] { seen += countAndFirstRows(db, l.table, l.sums, goodsWhere); })
            << " ms\n";
        out << "(rows seen " << seen << ")\n";
    } catch (const sql::Error& e) {
        out << "failed: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
