// The document header and line queries on a generated account set of ten years of goods-in documents: 200,000
// headers of 5 lines over 5,000 goods, each code on 200 lines (`--quick` 20,000 headers, each code on 20 lines).
// Times, as the goods-in query windows run them: the header criteria query of the last calendar month by 合计金额
// descending, the header refresh (all headers, listed lazily), and the line criteria query of one goods code; each
// the count with sums, the totals texts and status, then the list through the data module's dataset. The hand, the
// sqlite3 C API on a connection of its own with the project's durability: the same count with sums and list, each
// prepared once with its own text, every column of the rows the dataset holds (all up to 5,000, else its first
// batch) kept as SQLite gives them, and the same texts. A timed call runs a query 10 or 100 times where one run is
// short. Both must show the same texts, rows and cells.
//   docquery_bench [--quick] [--folder DIR]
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

// The header window's count-and-list (HeaderQueryWindow::countAndList): the count with sums, the totals texts and
// the status, then the list through the data module's dataset, fetched in full up to 5,000 rows (else lazily).
Shown headerWindow(Tform_data& data, const HeaderQuery& h, const Bound& where, const QString& order = {},
                   bool descending = false) {
    const Totals t = countWithSums(data.conn(), h.table, h.sums, where);
    Shown shown;
    for (const QString& s : h.sums)
        shown << t.sum(s);
    shown << statusText(h.status, t);
    const Bound list = listStatement(h.table, where, order, descending);
    data.reopen(h.dataset, list.text, list.values, t.count > 5000);
    return shown;
}

// The line window's count-and-list (LineQueryWindow::countAndList after a criteria query).
Shown lineWindow(Tform_data& data, const LineQuery& l, const Bound& where) {
    const Totals t = countWithSums(data.conn(), l.table, l.sums, where);
    Shown shown;
    for (const QString& s : l.sums)
        shown << t.sum(s);
    shown << t.sum(QStringLiteral("je")) << statusText(l.criteriaStatus, t);
    const Bound list = listStatement(l.table, where);
    data.reopen(l.dataset, list.text, list.values, t.count > 5000);
    return shown;
}

// Rows a dataset fetches at once when it lists lazily.
constexpr int kFirstBatch = 256;

// The hand's count-and-list: the count with sums and the list, each prepared once with its own text; every row
// when there are at most 5,000, else the first batch, every column of each kept; the totals texts and the status.
class HandList {
public:
    HandList(hand::Connection& db, const char* count, const char* list, std::vector<std::string> values,
             std::function<std::vector<std::string>(long long, const std::vector<std::string>&)> texts)
        : m_count(db.get(), count), m_list(db.get(), list), m_values(std::move(values)), m_texts(std::move(texts)) {}
    void run() {
        for (size_t i = 0; i < m_values.size(); ++i) {
            m_count.bind(int(i + 1), m_values[i]);
            m_list.bind(int(i + 1), m_values[i]);
        }
        if (!m_count.step())
            throw hand::Failure("no count");
        const long long n = m_count.integer(0);
        std::vector<std::string> sums;
        for (int c = 1; c < m_count.columns(); ++c)
            sums.push_back(hand::plainNumber(m_count.isNull(c) ? 0 : m_count.real(c)));
        m_count.reset();
        shown = m_texts(n, sums);
        hand::readRows(m_list, rows, n > 5000 ? kFirstBatch : -1);
    }
    std::vector<std::string> shown;
    hand::Rows rows;

private:
    hand::Statement m_count, m_list;
    std::vector<std::string> m_values;
    std::function<std::vector<std::string>(long long, const std::vector<std::string>&)> m_texts;
};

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
        const QString path = bench::setPath(args, temp, "docquery.mdb");
        QFile::remove(path);
        {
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
        QStringList ratios;
        int failures = 0;
        // Each timed call runs the query `repeats` times, so that a quick one still takes milliseconds.
        const auto measure = [&](const QString& name, int repeats, const QString& caption, const QString& dataset,
                                 const std::function<Shown()>& project, HandList& hand) {
            Shown shown;
            const bench::PairMs ms = bench::pairedMedianMs(
                runs,
                [&] {
                    for (int i = 0; i < repeats; ++i)
                        shown = project();
                },
                [&] {
                    for (int i = 0; i < repeats; ++i)
                        hand.run();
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
            whereClause({h.table, h.key, guard}, criteriaCondition(h.criteria, month, false, true), true);
        HandList handMonth(
            lite, "SELECT count(*), sum(hjje) FROM 入库信息表 WHERE djbh<>? AND rdrq>=? AND rdrq<=?",
            "SELECT * FROM 入库信息表 WHERE djbh<>? AND rdrq>=? AND rdrq<=? ORDER BY hjje DESC",
            {guard.toStdString(), dates::shortDate(month.from).toStdString(), dates::shortDate(month.to).toStdString()},
            headerTexts);
        measure(
            "header_month_by_amount", 10, "header criteria query, last calendar month, by 合计金额 descending",
            h.dataset, [&] { return headerWindow(data, h, monthWhere, "hjje", true); }, handMonth);

        const Bound all = whereClause({h.table, h.key, {}}, {}, false);
        HandList handAll(lite, "SELECT count(*), sum(hjje) FROM 入库信息表", "SELECT * FROM 入库信息表", {},
                         headerTexts);
        measure(
            "header_refresh", 1, "header refresh", h.dataset, [&] { return headerWindow(data, h, all); }, handAll);

        // The header list above was long and is fetched as its grid scrolls: its read would stay open on the
        // project's connection and spare the line query the lock and the cache check the hand pays for.
        data.dataset(h.dataset)->clear();
        CriteriaValues goods;
        goods.ticked.insert("CheckBox7");
        goods.texts.insert("Edit3", goodsCode(kGoods / 2));
        const Bound goodsWhere =
            whereClause({l.table, "bm", lineGuard}, criteriaCondition(h.criteria, goods, true, true), true);
        HandList handGoods(lite, "SELECT count(*), sum(je), sum(sl) FROM 入库信息详表 WHERE bm<>? AND bm=?",
                           "SELECT * FROM 入库信息详表 WHERE bm<>? AND bm=?",
                           {lineGuard.toStdString(), goodsCode(kGoods / 2).toStdString()}, lineTexts);
        measure(
            "lines_by_goods_code", 100,
            QStringLiteral("line criteria query, one goods code (%1 lines)").arg(headers * kLinesPerHeader / kGoods),
            l.dataset, [&] { return lineWindow(data, l, goodsWhere); }, handGoods);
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
