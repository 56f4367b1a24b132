// A goods change and a warehouse rename with their cascades on a generated account set of years of documents:
// 20,000 goods, 200,000 stock rows (20 warehouses of 10,000 goods), 200,000 lines in each of the five line tables
// (warehouse 01 on 10,000 of each, goods 00001 on 50 of each); `--quick` a tenth of the set (goods 00001 still on 50).
// The set is generated once and copied, so that the project (GoodsService / WarehouseService) and the hand each
// work on a file of their own from the same rows. The hand is the sqlite3 C API on its own connection with the
// project's durability: each change one transaction of statements prepared once, the goods row written with the
// values the service writes and the same values copied onto the lines and stock rows by code (no read back), the
// rename refused when another warehouse holds the name, then every copy of the name updated by its column. Both
// sides make the same changes in turn (timed in alternating pairs); then every row the changes touch must agree.
//   cascade_bench [--quick] [--folder DIR] [--without-counts]
// The project's copy counts its commits per table as a clerk's program keeps it; the hand's copy does not.
#include "benchutil.h"
#include "handsave.h"
#include "handsqlite.h"

#include "masterdata/goodsservice.h"
#include "masterdata/warehouseservice.h"

#include "common/pinyin.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>
#include <sqlite3.h>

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

// `scale` divides the set: 1 full, 10 quick.
void generate(const QSqlDatabase& db, int scale) {
    const int goodsCount = 20000 / scale, perWarehouse = 10000 / scale, lines = 200000 / scale;
    QRandomGenerator rng(1213);
    sql::Transaction tx(db);
    for (int w = 1; w <= 20; ++w)
        sql::insertRow(db, "仓库信息表", {{"ckmc", warehouse(w)}});
    batch(db, "INSERT INTO 货品信息表 (bm, jm, xh, gg, dw, dj, rbdj) VALUES (?,?,?,?,?,?,?)", goodsCount, [](int i) {
        return QVariantList{goods(i + 1), QStringLiteral("货品%1").arg(i + 1), "X", "G", "个", 2.0, 1.0};
    });
    // Every warehouse holds the first `perWarehouse` goods.
    batch(db, "INSERT INTO 库存信息表 (ckmc, bm, jm, dw, sl, je, pjdj) VALUES (?,?,?,?,?,?,?)", 20 * perWarehouse,
          [&](int i) {
              const int w = i / perWarehouse + 1;
              const int g = i % perWarehouse + 1;
              return QVariantList{warehouse(w), goods(g), QStringLiteral("货品%1").arg(g), "个", 10.0, 10.0, 1.0};
          });
    // Warehouse 01 on the first twentieth of each line table, goods 00001 on its first 50 lines.
    const auto lineGoods = [&](int i) { return i < 50 ? 1 : int(rng.bounded(2, goodsCount + 1)); };
    const auto lineWarehouse = [&](int i) { return i < lines / 20 ? 1 : int(rng.bounded(2, 21)); };
    for (const char* table : {"入库信息详表", "出库信息详表", "损耗信息详表"}) {
        batch(db, QStringLiteral("INSERT INTO %1 (djbh, ckmc, bm, jm, dw, sl, je) VALUES (?,?,?,?,?,?,?)").arg(table),
              lines, [&](int i) {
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
    batch(db, "INSERT INTO 调库信息详表 (djbh, chck, shck, bm, jm, dw, sl, je) VALUES (?,?,?,?,?,?,?,?)", lines,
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
    batch(db, "INSERT INTO 盘点信息详表 (pdhm, ckmc, bm, jm, dw, sl, je) VALUES (?,?,?,?,?,?,?)", lines, [&](int i) {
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

const char* const kGoodsCopies[] = {"入库信息详表", "出库信息详表", "调库信息详表",
                                    "损耗信息详表", "库存信息表",   "盘点信息详表"};
const std::pair<const char*, const char*> kWarehouseCopies[] = {
    {"库存信息表", "ckmc"},   {"入库信息表", "ckmc"}, {"入库信息详表", "ckmc"}, {"出库信息表", "ckmc"},
    {"出库信息详表", "ckmc"}, {"调库信息表", "chck"}, {"调库信息详表", "chck"}, {"调库信息表", "shck"},
    {"调库信息详表", "shck"}, {"损耗信息表", "ckmc"}, {"损耗信息详表", "ckmc"}, {"盘点信息详表", "ckmc"}};

// The hand's goods change: the row as GoodsService::modify writes it for a code, a short name and a unit (every
// other field empty), and the same name and unit on every line and stock row of the code.
class HandGoods {
public:
    explicit HandGoods(handsave::Lite& db) : m_db(db) {
        for (const char* table : kGoodsCopies)
            m_copies.push_back(std::make_unique<hand::Statement>(
                db.db(),
                (QByteArray("UPDATE ") + table + " SET jm=?1, xh=NULL, gg=NULL, dw=?2 WHERE bm=?3").constData()));
    }
    void modify(const QString& code, const QString& name, const QString& unit) {
        const QByteArray bm = code.toUtf8(), jm = name.toUtf8(), dw = unit.toUtf8(),
                         py = pinyin::initials(name).toUtf8();
        const auto text = [](const QByteArray& v) { return std::string_view(v.constData(), size_t(v.size())); };
        m_db.exec("BEGIN");
        try {
            m_update.bind(1, text(jm)).bind(2, text(py)).bind(3, text(dw)).bind(4, text(bm)).run();
            if (sqlite3_changes(m_db.db()) == 0)
                throw sql::Error(QStringLiteral("货品编码为") + code + QStringLiteral("的货品记录已不存在！"));
            for (const auto& s : m_copies)
                s->bind(1, text(jm)).bind(2, text(dw)).bind(3, text(bm)).run();
        } catch (...) {
            m_db.exec("ROLLBACK");
            throw;
        }
        m_db.exec("COMMIT");
    }

private:
    handsave::Lite& m_db;
    hand::Statement m_update{m_db.db(), "UPDATE 货品信息表 SET jm=?1, qm=NULL, py=?2, xh=NULL, gg=NULL, dw=?3, dj=0.0, "
                                        "rbdj=0.0, cshw=NULL, sslb=NULL, jjsx=0.0, bz=NULL WHERE bm=?4"};
    std::vector<std::unique_ptr<hand::Statement>> m_copies;
};

// The hand's warehouse rename: refused when another warehouse holds the new name, else the warehouse row and every
// copy of the name, in one transaction.
class HandRename {
public:
    explicit HandRename(handsave::Lite& db) : m_db(db) {
        for (const auto& [table, column] : kWarehouseCopies)
            m_copies.push_back(std::make_unique<hand::Statement>(
                db.db(),
                (QByteArray("UPDATE ") + table + " SET " + column + "=?1 WHERE " + column + "=?2").constData()));
    }
    // False when the name is taken.
    bool rename(const QString& from, const QString& to) {
        const QByteArray a = from.toUtf8(), b = to.toUtf8();
        const std::string_view oldName(a.constData(), size_t(a.size())), newName(b.constData(), size_t(b.size()));
        m_db.exec("BEGIN");
        try {
            m_taken.bind(1, newName).bind(2, oldName);
            const bool taken = m_taken.step();
            m_taken.reset();
            if (taken) {
                m_db.exec("ROLLBACK");
                return false;
            }
            m_row.bind(1, newName).bind(2, oldName).run();
            for (const auto& s : m_copies)
                s->bind(1, newName).bind(2, oldName).run();
        } catch (...) {
            m_db.exec("ROLLBACK");
            throw;
        }
        m_db.exec("COMMIT");
        return true;
    }

private:
    handsave::Lite& m_db;
    hand::Statement m_taken{m_db.db(), "SELECT 1 FROM 仓库信息表 WHERE ckmc=?1 AND NOT (ckmc=?2) LIMIT 1"};
    hand::Statement m_row{m_db.db(), "UPDATE 仓库信息表 SET ckmc=?1 WHERE ckmc=?2"};
    std::vector<std::unique_ptr<hand::Statement>> m_copies;
};

// The rows a change can touch, table by table, as text: the first difference between the two files ("" if none).
QString differences(const QSqlDatabase& project, handsave::Lite& hand, const QStringList& names) {
    QList<QPair<QString, QString>> scopes{{"货品信息表", "bm"}, {"仓库信息表", "ckmc"}};
    for (const char* table : kGoodsCopies)
        scopes.append({QString::fromUtf8(table), "bm"});
    for (const auto& [table, column] : kWarehouseCopies)
        scopes.append({QString::fromUtf8(table), QString::fromUtf8(column)});
    for (const auto& [table, column] : scopes) {
        const QString where = column + QStringLiteral(" IN (?,?,?)");
        QVariantList values;
        for (const QString& n : names)
            values << n;
        const QString d = handsave::firstDifference(handsave::tableRows(project, table, "rowid", where, values),
                                                    handsave::tableRows(hand, table, "rowid", where, names));
        if (!d.isEmpty())
            return table + QLatin1Char('.') + column + QStringLiteral(": ") + d;
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QStringList args = app.arguments();
    const bool quick = bench::quick(args);
    const int scale = quick ? 10 : 1, runs = quick ? 11 : 21;
    try {
        const QString base = bench::setPath(args, temp, "cascade.mdb");
        const QString projectPath = bench::setPath(args, temp, "cascade-project.mdb");
        const QString handPath = bench::setPath(args, temp, "cascade-hand.mdb");
        for (const QString& p : {base, projectPath, handPath})
            QFile::remove(p);
        {
            SqliteFile set = SqliteFile::create(base);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
            QElapsedTimer t;
            t.start();
            generate(set.db(), scale);
            out << QStringLiteral("generated %1 goods, %2 stock rows, %3 lines in %4 s\n")
                       .arg(20000 / scale)
                       .arg(200000 / scale)
                       .arg(5 * 200000 / scale)
                       .arg(t.elapsed() / 1000.0, 0, 'f', 1);
            out.flush();
        }
        if (!QFile::copy(base, projectPath) || !QFile::copy(base, handPath))
            throw sql::Error(QStringLiteral("cannot copy the set"));
        SqliteFile set = SqliteFile::open(projectPath);
        if (bench::countsCommits(args))
            setupgrade::addChangeCounts(set.db()); // as a clerk's program keeps a set it opens for writing
        handsave::Lite lite(handPath);

        // Each side changes goods 00001's name back and forth, its own count of times.
        GoodsService goodsService(set.db(), "0.00");
        HandGoods handGoods(lite);
        int goodsTurn[2] = {0, 0};
        const auto goodsName = [](int turn) { return turn % 2 ? QStringLiteral("货品甲") : QStringLiteral("货品乙"); };
        const bench::PairMs goodsMs = bench::pairedMedianMs(
            runs,
            [&] {
                GoodsInput in;
                in.bm = goods(1);
                in.jm = goodsName(goodsTurn[0]);
                in.dw = "个";
                goodsService.modify(in);
            },
            [&] { handGoods.modify(goods(1), goodsName(goodsTurn[1]), "个"); },
            [&](bool project) { ++goodsTurn[project ? 0 : 1]; });
        out << QStringLiteral("goods modify with its cascade: median %1 ms (hand %2 ms)\n")
                   .arg(goodsMs.project, 0, 'f', 2)
                   .arg(goodsMs.baseline, 0, 'f', 2);
        out.flush();

        // Each side renames warehouse 01 and back in turn.
        WarehouseService warehouses(set.db());
        HandRename handRename(lite);
        const QString a = warehouse(1), b = QStringLiteral("仓库改名");
        int renameTurn[2] = {0, 0};
        const bench::PairMs renameMs = bench::pairedMedianMs(
            runs,
            [&] {
                WarehouseFields f;
                const bool back = renameTurn[0] % 2 == 0;
                f.ckmc = back ? a : b;
                if (warehouses.modify(back ? b : a, f) != WarehouseService::ModifyResult::Modified)
                    throw sql::Error("rename refused");
            },
            [&] {
                const bool back = renameTurn[1] % 2 == 0;
                if (!handRename.rename(back ? b : a, back ? a : b))
                    throw sql::Error("hand rename refused");
            },
            [&](bool project) { ++renameTurn[project ? 0 : 1]; });
        out << QStringLiteral(
                   "warehouse rename with its cascade (%1 stock rows, %2 lines): median %3 ms (hand %4 ms)\n")
                   .arg(10000 / scale)
                   .arg(5 * 10000 / scale)
                   .arg(renameMs.project, 0, 'f', 2)
                   .arg(renameMs.baseline, 0, 'f', 2);

        // A refused rename changes nothing on either side.
        WarehouseFields taken;
        taken.ckmc = warehouse(3);
        const QString current = renameTurn[0] % 2 ? b : a;
        const bool projectRefused = warehouses.modify(current, taken) == WarehouseService::ModifyResult::NameTaken;
        const bool handRefused = !handRename.rename(current, warehouse(3));
        if (!projectRefused || !handRefused) {
            out << QStringLiteral("DIFFERENT rename onto a taken name: project refused %1, hand refused %2\n")
                       .arg(projectRefused)
                       .arg(handRefused);
            return 2;
        }
        const QString d = differences(set.db(), lite, {goods(1), a, b});
        if (!d.isEmpty()) {
            out << QStringLiteral("DIFFERENT %1\n").arg(d);
            return 2;
        }
        out << QStringLiteral("the changed rows agree\n");
        out << bench::ratioLine("goods_modify_cascade", goodsMs.project, goodsMs.baseline);
        out << bench::ratioLine("warehouse_rename_cascade", renameMs.project, renameMs.baseline);
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    } catch (const std::exception& e) { // the hand's failures
        out << "error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
