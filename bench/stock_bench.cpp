// Stock query, alert rebuild and stock summary on a generated account set of 500,000 stock rows (--quick: 100,000),
// each timed in turn with the fastest hand-written version of the same work: the sqlite3 library on a connection
// of its own to its own copy of the set (same journal and durability), statements prepared once, only the columns
// shown, its figures worked out with its own arithmetic (bench/handnumber.h). The stock rows hold amounts at full
// precision and of three places, quantities in tenths, so that a figure a cent off shows. The query's status text and
// first 100 rows as the grid shows them, every row the alert rebuild writes and every cell of the summary grid must
// agree; a difference ends the run with DIFFERENT and exit code 2.
//   stock_bench [--quick] [--folder DIR]
// The run ends with one line per measure: RATIO <measure> project=<ms> baseline=<ms> ratio=<project/baseline>.
#include "benchutil.h"
#include "handcells.h"
#include "handsave.h"
#include "handsqlite.h"

#include "masterdata/listwindow.h"
#include "queries/documentqueries.h"
#include "queries/stockalerts.h"
#include "queries/stockquery.h"
#include "queries/stocksummary.h"
#include "shell/loginstate.h"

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
#include <cmath>
#include <functional>
#include <numeric>

using namespace queries;

namespace {

QTextStream out(stdout);

constexpr int kLevel1 = 20;
constexpr int kLevel2 = 180;
constexpr int kLevel3 = 1800;
int kGoods = 20000;
constexpr int kWarehouses = 25;
constexpr int kShownRows = 100;
const QString kMask = QStringLiteral("0.00");

struct Different : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
    // Figures as posting at moving average leaves them: quantities in whole units or tenths, averages of four places,
    // amounts at full precision or of three places (a half cent at every tenth), so that an amount rounded, summed
    // or formatted a cent otherwise than the set's places say shows in a cell.
    prepare(q, "insert into 库存信息表(ckmc,bm,jm,dw,sl,pjdj,je) values (?,?,?,?,?,?,?)");
    for (int w = 0; w < kWarehouses; ++w)
        for (int g = 0; g < kGoods; ++g) {
            const double sl = rng.bounded(2) ? rng.bounded(2, 500) : rng.bounded(20, 5000) / 10.0;
            const double pjdj = 1 + rng.bounded(1000000) / 10000.0;
            const double je = rng.bounded(2) ? sl * pjdj : std::round(sl * pjdj * 1000) / 1000;
            q.addBindValue(QStringLiteral("仓库%1").arg(w + 1));
            q.addBindValue(code(g));
            q.addBindValue(QStringLiteral("货品%1").arg(g));
            q.addBindValue("个");
            q.addBindValue(sl);
            q.addBindValue(pjdj);
            q.addBindValue(je);
            run(q);
        }
    tx.commit();
    sql::exec(db, "analyze");
}

// What a list window shows: its status text and the texts of the rows its grid shows first.
struct Shown {
    QString status, total;
    QList<QStringList> rows;
};

// The stock query as the window runs it: the condition, the list on a lazily fetched model with the count and sums
// for the status bar read with its keys, and the first rows' cells through the grid's columns.
Shown projectQuery(const QSqlDatabase& db, const StockCriteria& c, sql::ListModel& model, DatasetColumns& columns) {
    const Condition w = StockQuery::condition(db, c);
    const sql::List list = StockQuery::list(w, QStringLiteral("bm"), false);
    const StockTotals totals = totalsOf(list, model.open(db, list));
    Shown s{totals.status(), totals.valueText(), {}};
    for (int r = 0; r < kShownRows && r < columns.rowCount(); ++r) {
        QStringList cells;
        for (int col = 0; col < columns.columnCount(); ++col)
            cells << columns.data(columns.index(r, col)).toString();
        s.rows << cells;
    }
    return s;
}

// The hand-written stock query, doing what the list does for its first screen: the category's level once, then in
// one read transaction a pass over the category's stock rows in code order for the keys of the rows listed, their
// count and decimal sums and each batch's sums (by which a later batch is checked), and the first rows' cells read by
// their keys (in the same moment they are under the category); the goods under the category by their category names,
// as the window's condition has it. (One pass reading every shown column of every row costs more than the second
// read of a hundred rows by key.)
class HandQuery {
public:
    static constexpr size_t kBatch = 256;
    explicit HandQuery(hand::Connection& c)
        : m_db(c), m_level(c.get(), "SELECT bs FROM 货品类别表 WHERE hplb=?1 ORDER BY seq LIMIT 1"),
          m_keys(c.get(),
                 ("SELECT rowid,je,sl FROM 库存信息表 WHERE bm<>'000000000' AND " + kUnder + " ORDER BY bm,rowid")
                     .c_str()),
          m_row(c.get(), "SELECT bm,jm,dw,xh,gg,ckmc,sl,pjdj,je FROM 库存信息表 WHERE rowid=?1") {}

    // Only a first-level category with its sub-categories: what the bench asks.
    Shown run(const std::string& category) {
        m_level.bind(1, category);
        const bool first = m_level.step() && m_level.text(0) == "1";
        m_level.reset();
        if (!first)
            throw hand::Failure("the hand query serves a first-level category only");
        Shown s;
        m_keyList.clear();
        m_batchSums.clear();
        hand::DecimalSum je, sl;
        double batchJe = 0, batchSl = 0;
        m_db.exec("BEGIN");
        m_keys.bind(1, category);
        while (m_keys.step()) {
            m_keyList.push_back(m_keys.integer(0));
            if (!m_keys.isNull(1)) {
                je.add(m_keys.real(1));
                batchJe += m_keys.real(1);
            }
            if (!m_keys.isNull(2)) {
                sl.add(m_keys.real(2));
                batchSl += m_keys.real(2);
            }
            if (m_keyList.size() % kBatch == 0) {
                m_batchSums.push_back(batchJe);
                m_batchSums.push_back(batchSl);
                batchJe = batchSl = 0;
            }
        }
        m_keys.reset();
        if (m_keyList.size() % kBatch != 0) {
            m_batchSums.push_back(batchJe);
            m_batchSums.push_back(batchSl);
        }
        for (size_t r = 0; r < size_t(kShownRows) && r < m_keyList.size(); ++r) {
            m_row.bindInteger(1, m_keyList[r]);
            if (!m_row.step())
                throw hand::Failure("a listed row is gone within its read");
            QStringList cells;
            cells.reserve(9);
            for (int col = 0; col < 6; ++col)
                cells << hand::text(m_row, col);
            cells << hand::plain(m_row, 6) << hand::plain(m_row, 7)
                  << (m_row.isNull(8) ? QString() : hand::formatAmount(m_row.real(8), hand::maskDecimals(kMask)));
            s.rows << cells;
            m_row.reset();
        }
        m_db.exec("COMMIT");
        const QString total = je.anything() ? hand::plain(je.value()) : QString();
        s.status = QString::number(m_keyList.size()) + QStringLiteral("条记录,合计总金额") + total +
                   QStringLiteral("元,合计总数量") + (sl.anything() ? hand::plain(sl.value()) : QString());
        s.total = total;
        return s;
    }

private:
    inline static const std::string kUnder =
        "bm IN (SELECT bm FROM 货品信息表 WHERE sslb=?1 OR sslb IN (SELECT hplb FROM 货品类别表 WHERE csy=?1) OR "
        "sslb IN (SELECT hplb FROM 货品类别表 WHERE csy IN (SELECT hplb FROM 货品类别表 WHERE csy=?1)))";
    hand::Connection& m_db;
    hand::Statement m_level, m_keys, m_row;
    std::vector<long long> m_keyList;
    std::vector<double> m_batchSums;
};

// The hand-written alert rebuild: the work table emptied and refilled from one statement in one transaction.
void handAlerts(hand::Connection& c, hand::Statement& remove, hand::Statement& fill) {
    c.exec("BEGIN IMMEDIATE");
    try {
        remove.run();
        fill.run();
        c.exec("COMMIT");
    } catch (...) {
        c.exec("ROLLBACK");
        throw;
    }
}

// The hand-written stock summary by goods: the stock rows read once and summed per code in a hash, the codes'
// first master rows read once, the groups in code order with their texts and the 合计 row.
QList<QStringList> handSummary(hand::Statement& stock, hand::Statement& goods, int decimals) {
    struct Group {
        std::string code;
        hand::Sum sl, je;
        bool hasSl = false, hasJe = false;
        int master = -1;
    };
    hand::Keys keys;
    std::vector<Group> groups;
    groups.reserve(size_t(kGoods));
    while (stock.step()) {
        const auto [i, added] = keys.add(stock.text(0));
        if (added)
            groups.emplace_back().code = stock.text(0);
        Group& g = groups[size_t(i)];
        if (!stock.isNull(1)) {
            g.sl.add(stock.real(1));
            g.hasSl = true;
        }
        if (!stock.isNull(2)) {
            g.je.add(stock.real(2));
            g.hasJe = true;
        }
    }
    stock.reset();
    std::vector<std::pair<QString, QString>> master;
    while (goods.step()) {
        const int i = keys.find(goods.text(0));
        if (i >= 0 && groups[size_t(i)].master < 0) {
            groups[size_t(i)].master = int(master.size());
            master.emplace_back(text(goods, 1), text(goods, 2));
        }
    }
    goods.reset();
    std::vector<int> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return hand::codeLess(groups[size_t(a)].code, groups[size_t(b)].code); });
    QList<QStringList> rows;
    rows.reserve(qsizetype(order.size()) + 2);
    hand::Sum quantity;
    double amount = 0;
    const auto shown = [](QString t) { return TextGrid::isZeroText(t) ? QString() : t; };
    for (int i : order) {
        const Group& g = groups[size_t(i)];
        const QString k = QString::fromStdString(g.code);
        QString d1, d2;
        if (!k.isEmpty() && g.master >= 0)
            std::tie(d1, d2) = master[size_t(g.master)];
        QString qty, amt;
        if (g.hasSl) {
            const double q = hand::quantity(g.sl.value());
            qty = hand::plain(q);
            quantity.add(q);
        }
        if (g.hasJe) {
            const double a = hand::roundAmount(g.je.value(), decimals);
            amt = hand::formatAmount(a, decimals);
            amount += a;
        }
        rows << QStringList{k, shown(d1), shown(d2), shown(qty), shown(amt)};
    }
    if (!rows.isEmpty()) {
        rows << QStringList(5);
        rows << QStringList{QStringLiteral("合计"), QString(), QString(), shown(hand::plain(quantity.value())),
                            shown(hand::formatAmount(amount, decimals))};
    }
    return rows;
}

QString compareShown(const Shown& p, const Shown& h) {
    if (p.status != h.status)
        return QStringLiteral("status: project \"%1\", hand \"%2\"").arg(p.status, h.status);
    if (p.total != h.total)
        return QStringLiteral("total: project \"%1\", hand \"%2\"").arg(p.total, h.total);
    if (p.rows.size() != h.rows.size())
        return QStringLiteral("%1 rows shown against %2").arg(p.rows.size()).arg(h.rows.size());
    for (qsizetype r = 0; r < p.rows.size(); ++r)
        if (p.rows.at(r) != h.rows.at(r))
            return QStringLiteral("row %1: project [%2], hand [%3]")
                .arg(r + 1)
                .arg(p.rows.at(r).join('|'), h.rows.at(r).join('|'));
    return {};
}

void check(const QString& what, const QString& difference) {
    if (!difference.isEmpty())
        throw Different((what + QStringLiteral(": ") + difference).toStdString());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const bool quick = bench::quick(app.arguments());
    if (quick)
        kGoods = 4000;
    const int runs = quick ? 5 : 9;
    const QString path = bench::setPath(app.arguments(), temp, QStringLiteral("stock_bench.mdb"));
    const QString handPath = path + QStringLiteral(".hand");
    LoginState::instance().setSetSettings(kMask, {}, {}, {});
    QStringList ratios;
    try {
        QFile::remove(path);
        QFile::remove(handPath);
        QElapsedTimer t;
        t.start();
        {
            SqliteFile set = SqliteFile::create(path);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
            generate(set.db());
        }
        // Each side works on a copy of its own, so that both write from the same rows.
        if (!QFile::copy(path, handPath))
            throw sql::Error(QStringLiteral("cannot copy the set"));
        out << QStringLiteral("generated %1 goods, %2 stock rows in %3 s; file %4 MB; %5 cores\n")
                   .arg(kGoods)
                   .arg(kGoods * kWarehouses)
                   .arg(t.elapsed() / 1000.0, 0, 'f', 1)
                   .arg(QFileInfo(path).size() / 1048576.0, 0, 'f', 1)
                   .arg(QThread::idealThreadCount());
        out.flush();
        SqliteFile set = SqliteFile::open(path);
        const QSqlDatabase db = set.db();
        hand::Connection handDb(QFile::encodeName(handPath).toStdString());

        StockCriteria c;
        c.category = {true, QStringLiteral("类3")};
        c.includeSubCategories = true;
        sql::ListModel model;
        DatasetColumns columns({{"bm", "货品编码", 64},
                                {"jm", "货品简名", 64},
                                {"dw", "单位", 30},
                                {"xh", "型号", 64},
                                {"gg", "规格", 64},
                                {"ckmc", "仓库名称", 64},
                                {"sl", "数量", 50, ColumnSpec::Quantity},
                                {"pjdj", "成本均价", 64, ColumnSpec::Quantity},
                                {"je", "金额", 84, ColumnSpec::Amount}});
        columns.setSource(&model);
        HandQuery handQuery(handDb);
        Shown p, h;
        const bench::PairMs query = bench::pairedMedianMs(
            runs, [&] { p = projectQuery(db, c, model, columns); },
            [&] { h = handQuery.run(c.category.text.toStdString()); });
        check(QStringLiteral("stock query"), compareShown(p, h));
        out << QStringLiteral("stock query, level-1 category with sub-categories (%1): status, total and first %2 "
                              "rows as shown: %3 ms; hand %4 ms\n")
                   .arg(p.status)
                   .arg(p.rows.size())
                   .arg(query.project, 0, 'f', 1)
                   .arg(query.baseline, 0, 'f', 1);
        out.flush();
        ratios << bench::ratioLine(QStringLiteral("stock_query"), query.project, query.baseline);

        hand::Statement remove(handDb.get(), "DELETE FROM 警戒线信息表");
        hand::Statement fill(handDb.get(), "INSERT INTO 警戒线信息表(bm,jm,xh,gg,dw,sl,jjxx,jjsx,pjdj,je,ckmc) "
                                           "SELECT s.bm,s.jm,s.xh,s.gg,s.dw,s.sl,g.jjxx,g.jjsx,s.pjdj,s.je,s.ckmc "
                                           "FROM 库存信息表 s JOIN 货品信息表 g ON s.bm=g.bm "
                                           "WHERE (s.sl>g.jjsx AND g.jjsx<>0) OR s.sl<g.jjxx ORDER BY s.seq");
        const bench::PairMs alerts = bench::pairedMedianMs(
            runs, [&] { StockAlerts::rebuild(db, {}); }, [&] { handAlerts(handDb, remove, fill); });
        {
            SqliteFile handSet = SqliteFile::open(handPath);
            check(QStringLiteral("alert rows"),
                  handsave::firstDifference(handsave::tableRows(db, QStringLiteral("警戒线信息表"), "seq"),
                                            handsave::tableRows(handSet.db(), QStringLiteral("警戒线信息表"), "seq")));
        }
        out << QStringLiteral("alert rebuild over all warehouses (%1 rows written): %2 ms; hand %3 ms\n")
                   .arg(StockAlerts::count(db))
                   .arg(alerts.project, 0, 'f', 1)
                   .arg(alerts.baseline, 0, 'f', 1);
        out.flush();
        ratios << bench::ratioLine(QStringLiteral("alert_rebuild"), alerts.project, alerts.baseline);

        hand::Statement stock(handDb.get(), "SELECT bm,sl,je FROM 库存信息表 WHERE bm<>'000000000'");
        hand::Statement goods(handDb.get(), "SELECT bm,jm,dw FROM 货品信息表 ORDER BY seq");
        const int decimals = hand::maskDecimals(kMask);
        TextGrid grid;
        QList<QStringList> handGrid;
        const bench::PairMs summary = bench::pairedMedianMs(
            runs, [&] { grid = StockSummary::summarize(db, StockSummary::Mode::ByGoods, {}, kMask); },
            [&] { handGrid = handSummary(stock, goods, decimals); });
        check(QStringLiteral("stock summary"), hand::compareCells(grid, handGrid));
        out << QStringLiteral("stock summary by goods (%1 grid rows): %2 ms; hand %3 ms\n")
                   .arg(grid.rowCount())
                   .arg(summary.project, 0, 'f', 1)
                   .arg(summary.baseline, 0, 'f', 1);
        ratios << bench::ratioLine(QStringLiteral("stock_summary"), summary.project, summary.baseline);
    } catch (const Different& e) {
        out << "DIFFERENT " << e.what() << "\n";
        return 2;
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    } catch (const hand::Failure& e) {
        out << "hand version failed: " << e.what() << "\n";
        return 1;
    }
    for (const QString& line : ratios)
        out << line;
    QFile::remove(handPath);
    return 0;
}
