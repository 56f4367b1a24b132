// A goods change and a warehouse rename with their cascades on a generated account set of years of documents.
//   cascade_bench [--folder DIR]
#include "masterdata/goodsservice.h"
#include "masterdata/warehouseservice.h"

#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

QTextStream out(stdout);

QString goods(int g) {
    return QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0'));
}

QString warehouse(int w) {
    return QStringLiteral("仓库%1").arg(w, 2, 10, QLatin1Char('0'));
}

void batch(const QSqlDatabase& db, const QString& statement, int rows, const std::function<QVariantList(int)>& row) {
    QSqlQuery q(db);
    if (!q.prepare(statement))
        throw sql::Error(q.lastError().text());
    for (int i = 0; i < rows; ++i) {
        for (const QVariant& v : row(i))
            q.addBindValue(v);
        if (!q.exec())
            throw sql::Error(q.lastError().text());
    }
}

void generate(const QSqlDatabase& db) {
    QRandomGenerator rng(1213);
    sql::Transaction tx(db);
    for (int w = 1; w <= 20; ++w)
        sql::insertRow(db, "仓库信息表", {{"ckmc", warehouse(w)}});
    batch(db, "INSERT INTO 货品信息表 (bm, jm, xh, gg, dw, dj, rbdj) VALUES (?,?,?,?,?,?,?)", 20000, [](int i) {
        return QVariantList{goods(i + 1), QStringLiteral("货品%1").arg(i + 1), "X", "G", "个", 2.0, 1.0};
    });
    // 200,000 stock rows: every warehouse holds 10,000 goods.
    batch(db, "INSERT INTO 库存信息表 (ckmc, bm, jm, dw, sl, je, pjdj) VALUES (?,?,?,?,?,?,?)", 200000, [](int i) {
        const int w = i / 10000 + 1;
        const int g = i % 10000 + 1;
        return QVariantList{warehouse(w), goods(g), QStringLiteral("货品%1").arg(g), "个", 10.0, 10.0, 1.0};
    });
    // 1,000,000 lines, 200,000 per line table; warehouse 01 holds 10,000 of each, goods 00001 50 of each.
    const auto lineGoods = [&](int i) { return i < 50 ? 1 : int(rng.bounded(2, 20001)); };
    const auto lineWarehouse = [&](int i) { return i < 10000 ? 1 : int(rng.bounded(2, 21)); };
    for (const char* table : {"入库信息详表", "出库信息详表", "损耗信息详表"}) {
        batch(db, QStringLiteral("INSERT INTO %1 (djbh, ckmc, bm, jm, dw, sl, je) VALUES (?,?,?,?,?,?,?)").arg(table),
              200000, [&](int i) {
                  const int g = lineGoods(i);
                  return QVariantList{QStringLiteral("D%1").arg(i / 5),
                                      warehouse(lineWarehouse(i)),
                                      goods(g),
                                      QStringLiteral("货品%1").arg(g),
                                      "个",
                                      1.0,
                                      1.0};
              });
    }
    batch(db, "INSERT INTO 调库信息详表 (djbh, chck, shck, bm, jm, dw, sl, je) VALUES (?,?,?,?,?,?,?,?)", 200000,
          [&](int i) {
              const int g = lineGoods(i);
              const int w = lineWarehouse(i);
              return QVariantList{QStringLiteral("T%1").arg(i / 5),
                                  warehouse(w),
                                  warehouse(w == 1 ? 2 : 1 + w % 20),
                                  goods(g),
                                  QStringLiteral("货品%1").arg(g),
                                  "个",
                                  1.0,
                                  1.0};
          });
    batch(db, "INSERT INTO 盘点信息详表 (pdhm, ckmc, bm, jm, dw, sl, je) VALUES (?,?,?,?,?,?,?)", 200000, [&](int i) {
        const int g = lineGoods(i);
        return QVariantList{QStringLiteral("P%1").arg(i / 50),
                            warehouse(lineWarehouse(i)),
                            goods(g),
                            QStringLiteral("货品%1").arg(g),
                            "个",
                            1.0,
                            1.0};
    });
    tx.commit();
}

template <typename F> double median(F run) {
    QList<double> ms;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer t;
        t.start();
        run(i);
        if (i > 0) // the first run warms up
            ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    QString folder = temp.path();
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == "--folder")
            folder = args.at(i + 1);
    try {
        SqliteFile set = SqliteFile::create(folder + "/cascade.mdb");
        datagen::createSchema(set.db(), schema::Database::AccountSet);
        QElapsedTimer t;
        t.start();
        generate(set.db());
        out << QStringLiteral("generated 20,000 goods, 200,000 stock rows, 1,000,000 lines in %1 s\n")
                   .arg(t.elapsed() / 1000.0, 0, 'f', 1);
        out.flush();

        GoodsService goodsService(set.db(), "0.00");
        const double goodsMs = median([&](int i) {
            GoodsInput in;
            in.bm = goods(1);
            in.jm = i % 2 ? QStringLiteral("货品甲") : QStringLiteral("货品乙");
            in.dw = "个";
            goodsService.modify(in);
        });
        out << QStringLiteral("goods modify with its cascade: median %1 ms\n").arg(goodsMs, 0, 'f', 2);

        WarehouseService warehouses(set.db());
        const double renameMs = median([&](int i) {
            const QString a = warehouse(1), b = QStringLiteral("仓库改名");
            WarehouseFields f;
            f.ckmc = i % 2 ? a : b;
            if (warehouses.modify(i % 2 ? b : a, f) != WarehouseService::ModifyResult::Modified)
                throw sql::Error("rename refused");
        });
        out << QStringLiteral("warehouse rename with its cascade (10,000 stock rows, 50,000 lines): median %1 ms\n")
                   .arg(renameMs, 0, 'f', 2);
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
