// A list of a million goods-in lines (`--quick` 100,000) on a generated account set, listed as the line query lists
// every line: its keys, count and sums (je, sl) in one read, then its first rows. Times the first screen (count,
// sums and first rows), the list read to its end as the grid scrolls, 刷新 of a list read to its end, and a sort by
// 金额 descending, each through sql::ListModel as the data module's datasets run it.
// The hand, the sqlite3 C API on a connection of its own with the project's durability: in one read transaction
// one pass over the list's keys and summed columns in its order (the count, the sums, and each batch's sums to
// check it by), then each batch of 256 rows read by key under the list's condition (keys in table order in one
// statement, others each looked up in the list's order), every column of each row kept as SQLite gives it; a batch
// that finds a row gone or its sums changed is marked. The sums are added exactly (the amounts have two decimals:
// in cents). Both must give the same count, sums and rows.
//   list_bench [--quick] [--folder DIR]
#include "benchutil.h"
#include "handqueries.h"

#include "common/listmodel.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

QTextStream out(stdout);

constexpr int kLines = 1000000, kGoods = 5000;
const char* const kGuard = "000000000";

void generate(const std::string& path, int lines) {
    hand::Connection db(path);
    db.exec("BEGIN");
    hand::Statement insert(
        db.get(), "INSERT INTO 入库信息详表 (djbh, dwjc, ckmc, rdrq, jsr, zy, shbz, djlx, jm, bm, dw, sl, jhdj, je) "
                  "VALUES (?1, ?2, ?3, ?4, '员工1', '', ?5, '采购入库', ?6, ?7, '个', ?8, ?9, ?10)");
    unsigned seed = 20261231;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < lines; ++i) {
        const int g = i % kGoods + 1;
        const double sl = 1 + next(99), price = 1 + g % 97 + next(100) / 100.0;
        char number[32], code[16], name[32], store[16], partner[32], day[16];
        std::snprintf(number, sizeof number, "RKD-%07d", i / 5);
        std::snprintf(code, sizeof code, "G%05d", g);
        std::snprintf(name, sizeof name, "货品%d", g);
        std::snprintf(store, sizeof store, "仓库%u", next(10) + 1);
        std::snprintf(partner, sizeof partner, "供应商%u", next(300) + 1);
        std::snprintf(day, sizeof day, "2026-%02u-%02u", next(12) + 1, next(28) + 1);
        insert.bind(1, number).bind(2, partner).bind(3, store).bind(4, day);
        insert.bind(5, i % 20 == 0 ? "未审核" : "已审核").bind(6, name).bind(7, code);
        insert.bind(8, sl).bind(9, price).bind(10, sl * price);
        insert.run();
    }
    db.exec("COMMIT");
}

// An amount of two decimals in whole cents, rounded inline (a call of llround per figure costs more).
long long cents(double amount) {
    return static_cast<long long>(amount * 100 + (amount < 0 ? -0.5 : 0.5));
}

// The hand's list: one pass for keys, count and sums; then batches of rows by key, in the list's order.
class HandList {
public:
    static constexpr int kBatch = 256;
    HandList(hand::Connection& db, const std::string& order)
        : m_db(db), m_keys(db.get(), ("SELECT rowid, je, sl FROM 入库信息详表 WHERE bm<>?1 ORDER BY " + order).c_str()),
          m_row(db.get(), "SELECT je, sl, * FROM 入库信息详表 WHERE rowid=?1 AND (bm<>?2)"),
          m_page(db.get(), hand::KeyedRows::withPlaces("SELECT je, sl, * FROM 入库信息详表 WHERE rowid IN (",
                                                       ") AND (bm<>?257) ORDER BY rowid")
                               .c_str()) {}
    // The first screen: the keys, count and sums, and the first batch, in one read transaction.
    void list() {
        m_db.exec("BEGIN");
        keys.clear();
        m_batchSums.clear();
        jeCents = slCents = 0;
        m_next = 0;
        changed = false;
        m_keys.bind(1, kGuard);
        double batchJe = 0, batchSl = 0;
        while (m_keys.step()) {
            keys.push_back(m_keys.integer(0));
            const double j = m_keys.real(1), s = m_keys.real(2);
            // The amounts have at most two decimals: added exactly in cents, as the list adds them in decimals.
            jeCents += cents(j);
            slCents += cents(s);
            batchJe += j;
            batchSl += s;
            if (keys.size() % kBatch == 0) {
                m_batchSums.push_back(batchJe);
                m_batchSums.push_back(batchSl);
                batchJe = batchSl = 0;
            }
        }
        if (keys.size() % kBatch != 0) {
            m_batchSums.push_back(batchJe);
            m_batchSums.push_back(batchSl);
        }
        m_keys.reset();
        rows.clear(0);
        readBatch();
        m_db.exec("COMMIT");
    }
    bool more() const { return m_next < keys.size(); }
    // The next batch under the list's condition, in the list's order: keys in ascending order in one statement,
    // others each looked up by its key.
    void readBatch() {
        const size_t n = std::min(keys.size() - m_next, size_t(kBatch));
        double batchJe = 0, batchSl = 0;
        size_t found = 0;
        const bool ascending = std::is_sorted(keys.begin() + long(m_next), keys.begin() + long(m_next + n));
        if (ascending) {
            for (size_t i = 0; i < size_t(kBatch); ++i) {
                if (i < n)
                    m_page.bindInteger(int(i + 1), keys[m_next + i]);
                else
                    m_page.bindNull(int(i + 1));
            }
            m_page.bind(kBatch + 1, kGuard);
            while (m_page.step()) {
                if (rows.columns() == 0)
                    rows.clear(m_page.columns() - 2);
                batchJe += m_page.real(0);
                batchSl += m_page.real(1);
                ++found;
                rows.addFrom(m_page, 2);
            }
            m_page.reset();
        }
        for (size_t i = 0; !ascending && i < n; ++i) {
            m_row.bindInteger(1, keys[m_next + i]).bind(2, kGuard);
            if (m_row.step()) {
                if (rows.columns() == 0)
                    rows.clear(m_row.columns() - 2);
                batchJe += m_row.real(0);
                batchSl += m_row.real(1);
                ++found;
                rows.addFrom(m_row, 2);
            }
            m_row.reset();
        }
        const size_t batch = m_next / kBatch;
        if (found != n || batchJe != m_batchSums[2 * batch] || batchSl != m_batchSums[2 * batch + 1])
            changed = true;
        m_next += n;
    }
    void readToEnd() {
        while (more())
            readBatch();
    }
    std::vector<long long> keys;
    long long jeCents = 0, slCents = 0;
    bool changed = false;
    hand::Rows rows;

private:
    hand::Connection& m_db;
    hand::Statement m_keys, m_row, m_page;
    std::vector<double> m_batchSums;
    size_t m_next = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = bench::quick(args);
    const int lines = quick ? kLines / 10 : kLines, runs = quick ? 7 : 11;
    QTemporaryDir temp;
    try {
        const QString path = bench::setPath(args, temp, "listbench.mdb");
        QFile::remove(path);
        {
            SqliteFile set = SqliteFile::create(path);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
        }
        QElapsedTimer timer;
        timer.start();
        generate(path.toStdString(), lines);
        out << "generated " << lines << " lines in " << timer.elapsed() / 1000.0 << " s; "
            << QFileInfo(path).size() / (1024 * 1024) << " MiB on disk; " << QThread::idealThreadCount() << " cores\n";
        out.flush();

        SqliteFile set = SqliteFile::open(path);
        hand::Connection lite(path.toStdString());
        sql::ListModel model;
        sql::ListTotals totals;
        const auto listOf = [](const QString& order) {
            sql::List list;
            list.table = QStringLiteral("入库信息详表");
            list.where = QStringLiteral("bm<>?");
            list.values = {QString::fromLatin1(kGuard)};
            list.order = order;
            list.sums = {QStringLiteral("je"), QStringLiteral("sl")};
            return list;
        };
        const sql::List byTable = listOf({}), byAmount = listOf(QStringLiteral("je DESC"));
        HandList handByTable(lite, "rowid"), handByAmount(lite, "je DESC, rowid");
        QStringList ratios;
        int failures = 0;
        const auto check = [&](const QString& name, const HandList& hand) {
            QString d;
            const auto total = [&](size_t i) {
                return i < totals.sums.size() ? totals.sums[i].totalText(-1) : QStringLiteral("0");
            };
            const QString je = total(0), sl = total(1);
            const QString handJe = QString::fromStdString(hand::plainNumber(double(hand.jeCents) / 100)),
                          handSl = QString::fromStdString(hand::plainNumber(double(hand.slCents) / 100));
            if (totals.count != qint64(hand.keys.size()) || je != handJe || sl != handSl)
                d = QStringLiteral("totals: project %1 %2 %3, hand %4 %5 %6")
                        .arg(totals.count)
                        .arg(je, sl)
                        .arg(hand.keys.size())
                        .arg(handJe, handSl);
            else if (model.changed() != hand.changed)
                d = QStringLiteral("changed: project %1, hand %2").arg(model.changed()).arg(hand.changed);
            else
                d = hand::rowsDifference(model, hand.rows);
            if (!d.isEmpty()) {
                out << "DIFFERENT " << name << ": " << d << "\n";
                ++failures;
            }
        };
        const auto measure = [&](const QString& name, const QString& caption, const std::function<void()>& project,
                                 const std::function<void()>& baseline, const HandList& hand,
                                 const std::function<void(bool)>& reset = {}) {
            const bench::PairMs ms = bench::pairedMedianMs(runs, project, baseline, reset);
            out << caption << " (" << totals.count << " rows listed, " << model.rowCount() << " held): " << ms.project
                << " ms (hand " << ms.baseline << " ms); processor " << ms.projectCpu << " ms (hand " << ms.baselineCpu
                << " ms)\n";
            out.flush();
            check(name, hand);
            ratios << bench::ratioLine(name, ms.project, ms.baseline);
        };

        measure(
            "first_screen", "first screen: keys, count, sums and first rows",
            [&] { totals = model.open(set.db(), byTable); }, [&] { handByTable.list(); }, handByTable);
        measure(
            "read_to_end", "listed and read to its end as the grid scrolls",
            [&] {
                totals = model.open(set.db(), byTable);
                while (model.canFetchMore())
                    model.fetchMore();
            },
            [&] {
                handByTable.list();
                handByTable.readToEnd();
            },
            handByTable);
        measure(
            "refresh", "刷新 of a list read to its end", [&] { totals = model.open(set.db(), byTable); },
            [&] { handByTable.list(); }, handByTable,
            [&](bool project) {
                if (project) {
                    model.open(set.db(), byTable);
                    sql::fetchAll(model);
                } else {
                    handByTable.list();
                    handByTable.readToEnd();
                }
            });
        measure(
            "sort_by_amount", "sorted by 金额 descending: first screen",
            [&] { totals = model.open(set.db(), byAmount); }, [&] { handByAmount.list(); }, handByAmount);
        if (failures)
            return 2;
        out << "the counts, sums and rows agree\n";
        for (const QString& r : ratios)
            out << r;
    } catch (const sql::Error& e) {
        out << "failed: " << e.text() << "\n";
        return 1;
    } catch (const std::exception& e) { // the hand's failures
        out << "failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
