// The document header and line queries on a generated account set of ten years of goods-in documents: 200,000
// headers of 5 lines over 5,000 goods, each code on 200 lines (`--quick` 20,000 headers, each code on 20 lines).
// Times, as the goods-in query windows run them: the header criteria query of the last calendar month by 合计金额
// descending, the header refresh (all headers, listed lazily), the line criteria query of one goods code, and the
// line query of every line (a million in full) to its first rows and read to its end; each the list through the data
// module's dataset with its count and sums read with its keys, and the totals texts and status.
// The hand, the sqlite3 C API on a connection of its own with the project's durability: the same count with sums
// and list in one read transaction, each prepared once with its own text, every column of the rows the dataset
// holds kept as SQLite gives them, and the same texts; a list of up to 5,000 rows read whole, a longer one as the
// project reads it, with the same short reads (its keys, then each batch of 256 rows by key). A timed call runs a
// query 10 or 100 times where one run is short. Both must show the same texts, rows and cells. With the long line
// list shown (and scrolled a little), a second connection commits a line, and the time its commit took is printed.
// For profiling, `--reuse` with `--folder` runs on the set a previous run of the same size left there, and `--only
// NAME` times that one measure.
//   docquery_bench [--quick] [--folder DIR [--reuse]] [--only NAME]
#include "benchutil.h"
#include "handqueries.h"

#include "queries/documentkinds.h"
#include "queries/documentqueries.h"
#include "shell/datamodule.h"

#include "common/dates.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

void generate(const QSqlDatabase& db, int headers) {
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
    for (int h = 0; h < headers; ++h) {
        const QDate day = first.addDays(qint64(h) * days / headers);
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

// What a query window shows after a query: its totals texts and status line, and the rows of its dataset.
using Shown = QStringList;

// The header window's count-and-list (HeaderQueryWindow::countAndList): the list through the data module's dataset,
// its count and sums read with its keys, fetched in full up to 5,000 rows (else lazily); the totals texts and status.
Shown headerWindow(Tform_data& data, const HeaderQuery& h, const Bound& where, const QString& order = {},
                   bool descending = false) {
    const sql::List list = listOf(h.table, where, h.sums, order, descending);
    const Totals t = totalsOf(list, data.reopen(h.dataset, list));
    Shown shown;
    for (const QString& s : h.sums)
        shown << t.sum(s);
    shown << statusText(h.status, t);
    return shown;
}

// The line window's count-and-list (LineQueryWindow::countAndList after a criteria query).
Shown lineWindow(Tform_data& data, const LineQuery& l, const Bound& where) {
    const sql::List list = listOf(l.table, where, l.sums);
    const Totals t = totalsOf(list, data.reopen(l.dataset, list));
    Shown shown;
    for (const QString& s : l.sums)
        shown << t.sum(s);
    shown << t.sum(QStringLiteral("je")) << statusText(l.criteriaStatus, t);
    return shown;
}

// The hand's count-and-list in one read transaction: the count with sums and the list, each prepared once with its
// own text; every row when there are at most 5,000, else the keys of the rows (`keys`, ascending) and the first
// batch by key, every column of each kept; the totals texts and the status. readToEnd() then reads the other
// batches, each a statement of its own.
class HandList {
public:
    HandList(hand::Connection& db, const char* count, const char* list, const char* keys, const std::string& page,
             std::vector<std::string> values,
             std::function<std::vector<std::string>(long long, const std::vector<std::string>&)> texts)
        : m_db(db), m_count(db.get(), count), m_list(db.get(), list), m_keys(db.get(), keys), m_batches(db.get(), page),
          m_values(std::move(values)), m_texts(std::move(texts)) {}
    void run() {
        m_db.exec("BEGIN");
        for (size_t i = 0; i < m_values.size(); ++i) {
            m_count.bind(int(i + 1), m_values[i]);
            m_list.bind(int(i + 1), m_values[i]);
            m_keys.bind(int(i + 1), m_values[i]);
        }
        if (!m_count.step())
            throw hand::Failure("no count");
        const long long n = m_count.integer(0);
        std::vector<std::string> sums;
        for (int c = 1; c < m_count.columns(); ++c)
            sums.push_back(hand::plainNumber(m_count.isNull(c) ? 0 : m_count.real(c)));
        m_count.reset();
        shown = m_texts(n, sums);
        m_keyed = n > 5000;
        if (m_keyed) {
            m_batches.list(m_keys);
            m_batches.readBatch(rows);
        } else {
            hand::readRows(m_list, rows);
        }
        m_db.exec("COMMIT");
    }
    void readToEnd() {
        while (m_keyed && m_batches.more())
            m_batches.readBatch(rows);
    }
    std::vector<std::string> shown;
    hand::Rows rows;

private:
    hand::Connection& m_db;
    hand::Statement m_count, m_list, m_keys;
    hand::KeyedRows m_batches;
    std::vector<std::string> m_values;
    std::function<std::vector<std::string>(long long, const std::vector<std::string>&)> m_texts;
    bool m_keyed = false;
};

// The statement of a batch of rows of `table` by their key column, in key order.
std::string batchOf(const std::string& table, const std::string& key) {
    return hand::KeyedRows::withPlaces("SELECT * FROM " + table + " WHERE " + key + " IN (", ") ORDER BY " + key);
}

std::vector<std::string> headerTexts(long long n, const std::vector<std::string>& sums) {
    return {sums[0], std::to_string(n) + "条记录,合计总金额" + sums[0] + "元"};
}

std::vector<std::string> lineTexts(long long n, const std::vector<std::string>& sums) {
    return {sums[0], sums[1], sums[0],
            std::to_string(n) + "条记录,合计总数量" + sums[1] + ", 合计总金额" + sums[0] + "元"};
}

// Where the window and the hand differ ("" when they show the same).
QString difference(const Shown& project, const QAbstractItemModel& rows, const HandList& hand) {
    QStringList baseline;
    for (const std::string& t : hand.shown)
        baseline << QString::fromStdString(t);
    if (project != baseline)
        return QStringLiteral("texts: project [%1] baseline [%2]").arg(project.join('|'), baseline.join('|'));
    return hand::rowsDifference(rows, hand.rows);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = bench::quick(args);
    const int headers = quick ? kHeaders / 10 : kHeaders, runs = quick ? 11 : 21;
    QTemporaryDir temp;
    try {
        const QString path = bench::setPath(args, temp, quick ? "docquery-quick.mdb" : "docquery.mdb");
        if (!(args.contains(QStringLiteral("--reuse")) && QFile::exists(path))) {
            QFile::remove(path);
            SqliteFile set = SqliteFile::create(path);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
            QElapsedTimer timer;
            timer.start();
            generate(set.db(), headers);
            out << "generated " << headers << " headers, " << headers * kLinesPerHeader << " lines in "
                << timer.elapsed() / 1000.0 << " s; " << QFileInfo(path).size() / (1024 * 1024) << " MiB on disk; "
                << QThread::idealThreadCount() << " cores\n";
            out.flush();
        }
        // The project's side as the windows have it: the data module's connection and datasets.
        Tform_data data;
        data.openSet(path);
        hand::Connection lite(path.toStdString());
        const HeaderQuery& h = headerQuery(Member::GoodsIn);
        const LineQuery& l = lineQuery(Member::GoodsIn);
        const QString guard = QStringLiteral("0000000000"), lineGuard = QStringLiteral("000000000");
        const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
        const QString only = onlyAt > 0 ? args.value(onlyAt + 1) : QString();
        QStringList ratios;
        int failures = 0;
        // Each timed call runs the query `repeats` times, so that a quick one still takes milliseconds.
        const auto measure = [&](const QString& name, int repeats, const QString& caption, const QString& dataset,
                                 const std::function<Shown()>& project, HandList& hand,
                                 const std::function<void()>& handAfter = {}) {
            if (!only.isEmpty() && only != name)
                return;
            Shown shown;
            const bench::PairMs ms = bench::pairedMedianMs(
                runs,
                [&] {
                    for (int i = 0; i < repeats; ++i)
                        shown = project();
                },
                [&] {
                    for (int i = 0; i < repeats; ++i) {
                        hand.run();
                        if (handAfter)
                            handAfter();
                    }
                });
            const sql::ListModel& rows = *data.dataset(dataset);
            out << caption << " (" << shown.constLast() << "; " << rows.rowCount() << " rows held) ×" << repeats << ": "
                << ms.project << " ms (hand " << ms.baseline << " ms)\n";
            out.flush();
            const QString d = difference(shown, rows, hand);
            if (!d.isEmpty()) {
                out << "DIFFERENT " << name << ": " << d << "\n";
                ++failures;
            }
            ratios << bench::ratioLine(QStringLiteral("%1_x%2").arg(name).arg(repeats), ms.project, ms.baseline);
        };

        CriteriaValues month;
        month.ticked.insert("CheckBox5");
        month.from = QDate(kLastDay.year(), kLastDay.month(), 1);
        month.to = kLastDay;
        const Bound monthWhere =
            conditionOf({h.table, h.key, guard}, criteriaCondition(h.criteria, month, false, true), true);
        HandList handMonth(
            lite, "SELECT count(*), sum(hjje) FROM 入库信息表 WHERE djbh<>? AND rdrq>=? AND rdrq<=?",
            "SELECT * FROM 入库信息表 WHERE djbh<>? AND rdrq>=? AND rdrq<=? ORDER BY hjje DESC, seq",
            "SELECT seq FROM 入库信息表 WHERE djbh<>? AND rdrq>=? AND rdrq<=? ORDER BY hjje DESC, seq",
            batchOf("入库信息表", "seq"),
            {guard.toStdString(), dates::shortDate(month.from).toStdString(), dates::shortDate(month.to).toStdString()},
            headerTexts);
        measure(
            "header_month_by_amount", 10, "header criteria query, last calendar month, by 合计金额 descending",
            h.dataset, [&] { return headerWindow(data, h, monthWhere, "hjje", true); }, handMonth);

        const Bound all = conditionOf({h.table, h.key, {}}, {}, false);
        HandList handAll(lite, "SELECT count(*), sum(hjje) FROM 入库信息表", "SELECT * FROM 入库信息表",
                         "SELECT seq FROM 入库信息表 ORDER BY seq", batchOf("入库信息表", "seq"), {}, headerTexts);
        measure(
            "header_refresh", 1, "header refresh", h.dataset, [&] { return headerWindow(data, h, all); }, handAll);

        CriteriaValues goods;
        goods.ticked.insert("CheckBox7");
        goods.texts.insert("Edit3", goodsCode(kGoods / 2));
        const Bound goodsWhere =
            conditionOf({l.table, "bm", lineGuard}, criteriaCondition(h.criteria, goods, true, true), true);
        HandList handGoods(lite, "SELECT count(*), sum(je), sum(sl) FROM 入库信息详表 WHERE bm<>? AND bm=?",
                           "SELECT * FROM 入库信息详表 WHERE bm<>? AND bm=? ORDER BY bh",
                           "SELECT bh FROM 入库信息详表 WHERE bm<>? AND bm=? ORDER BY bh",
                           batchOf("入库信息详表", "bh"),
                           {lineGuard.toStdString(), goodsCode(kGoods / 2).toStdString()}, lineTexts);
        measure(
            "lines_by_goods_code", 100,
            QStringLiteral("line criteria query, one goods code (%1 lines)").arg(headers * kLinesPerHeader / kGoods),
            l.dataset, [&] { return lineWindow(data, l, goodsWhere); }, handGoods);

        // Every line: the line query with no criterion ticked but its guard.
        const Bound everyLine = conditionOf({l.table, "bm", lineGuard}, {}, true);
        HandList handLines(lite, "SELECT count(*), sum(je), sum(sl) FROM 入库信息详表 WHERE bm<>?",
                           "SELECT * FROM 入库信息详表 WHERE bm<>?",
                           "SELECT bh FROM 入库信息详表 WHERE bm<>? ORDER BY bh", batchOf("入库信息详表", "bh"),
                           {lineGuard.toStdString()}, lineTexts);
        const QString lines = QString::number(headers * kLinesPerHeader);
        measure(
            "every_line_first_rows", 1, QStringLiteral("line query of every line (%1 lines), first rows").arg(lines),
            l.dataset, [&] { return lineWindow(data, l, everyLine); }, handLines);
        measure(
            "every_line_read_to_end", 1,
            QStringLiteral("line query of every line (%1 lines), read to its end").arg(lines), l.dataset,
            [&] {
                const Shown shown = lineWindow(data, l, everyLine);
                sql::fetchAll(*data.dataset(l.dataset));
                return shown;
            },
            handLines, [&] { handLines.readToEnd(); });

        // Another clerk saves a line while the long list is shown, scrolled a little: how long its commit waited
        // for a lock on the file, and how long it took in all.
        if (only.isEmpty()) {
            lineWindow(data, l, everyLine);
            for (int i = 0; i < 4; ++i)
                data.dataset(l.dataset)->fetchMore();
            {
                hand::Connection other(path.toStdString());
                struct Wait {
                    int tries = 0;
                    QElapsedTimer since;
                    double ms = 0;
                } wait;
                sqlite3_busy_handler(
                    other.get(),
                    [](void* w, int tries) {
                        auto* wait = static_cast<Wait*>(w);
                        if (tries == 0)
                            wait->since.start();
                        wait->tries = tries + 1;
                        wait->ms = wait->since.nsecsElapsed() / 1e6;
                        sqlite3_sleep(1);
                        return wait->ms < 10000 ? 1 : 0;
                    },
                    &wait);
                hand::Statement insert(other.get(),
                                       "INSERT INTO 入库信息详表 (djbh, bm, sl, je) VALUES ('OTHER', ?, 1, 1)");
                QElapsedTimer took;
                took.start();
                other.exec("BEGIN IMMEDIATE");
                insert.bind(1, goodsCode(1).toStdString()).run();
                other.exec("COMMIT");
                const double ms = took.nsecsElapsed() / 1e6;
                other.exec("DELETE FROM 入库信息详表 WHERE djbh = 'OTHER'");
                out << "a second connection's commit while the list of every line is shown ("
                    << data.dataset(l.dataset)->rowCount() << " rows fetched): waited " << wait.ms << " ms for a lock ("
                    << wait.tries << " tries); the commit took " << ms << " ms\n";
            }
        }
        if (failures)
            return 2;
        out << "the texts, rows and cells agree\n";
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
