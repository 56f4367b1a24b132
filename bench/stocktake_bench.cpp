// Stocktaking on a generated account set whose every goods is stocked in every warehouse (200,000 stock rows;
// --quick: 50,000): showing the window, the first 临时存盘 after 新盘点, 临时存盘 after changing 100 rows, and
// 结束盘点 with posting after 100 more, each timed in turn with the fastest hand-written version of the same work
// (the sqlite3 library on a connection of its own; the end as INSERT … SELECT and one UPDATE), whose result it must
// match cell by cell and row by row: a difference ends the run with exit code 2.
//   stocktake_bench [--quick] [--folder DIR]   (a set left in DIR by an earlier run is used again)
#include "benchutil.h"
#include "handsqlite.h"

#include "benchset.h"
#include "documents/stocktakemodel.h"

#include "common/dates.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "queries/textgrid.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

using namespace documents;

namespace {

// A difference between the project's result and the hand's: the run ends with exit code 2.
struct Different : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QTextStream out(stdout);
const QString kMask = QStringLiteral("0.00");
const QString kToday = QStringLiteral("2026-03-10");

// ---- the hand-written version ----

// A stock row as the hand listing keeps it: its texts in the listing's one buffer, text i from at[i] to at[i+1].
struct HandRow {
    std::uint32_t at[8] = {}; // ckmc jm bm xh gg dw pdrq, and the end
    double figure[8] = {};    // sl pjdj je sjsl sjdj sjje sysl syje
    unsigned nulls = 0;       // bit i: figure i is NULL
    bool null(int i) const { return nulls & (1u << i); }
};

struct HandListing {
    std::vector<HandRow> rows;
    std::string texts; // every row's texts one after the other
    bool inProgress = false;
    bool countedToday = false; // the working figures reset: every row's pdrq is today
    QString status;            // the status bar: the rows and the sums of their amounts as shown
    std::string_view text(const HandRow& r, int i) const { return {texts.data() + r.at[i], r.at[i + 1] - r.at[i]}; }
};

// Whether two quantities or prices read alike in the grid (a NULL one empty, numbers in their plain form).
bool handSameText(const HandRow& r, int a, int b) {
    if (r.null(a) || r.null(b))
        return r.null(a) == r.null(b);
    return r.figure[a] == r.figure[b] || hand::plain(r.figure[a]) == hand::plain(r.figure[b]);
}

// Showing the window by hand, as the window shows it: one read of the stock rows in the order written, with the
// in-progress test and the book amounts as shown summed; then either every row's working figures reset in memory
// (no count in progress) or, a count in progress, the differences of each row counted as its book zeroed and the
// counted amounts and differences as shown summed; and the status bar's text. The listing shown before lends its
// memory, as the project's model lends its rows'.
void handShow(hand::Connection& c, HandListing& l) {
    const int decimals = hand::maskDecimals(kMask);
    l.rows.clear();
    l.texts.clear();
    l.inProgress = l.countedToday = false;
    double sums[3] = {}; // of the amounts as shown: je sjje syje
    hand::Statement st(c.get(), "SELECT ckmc,jm,bm,xh,gg,dw,sl,pjdj,je,sjsl,sjdj,sjje,sysl,syje,pdrq FROM 库存信息表 "
                                "ORDER BY seq");
    while (st.step()) {
        HandRow& r = l.rows.emplace_back();
        for (int i = 0; i < 7; ++i) {
            r.at[i] = std::uint32_t(l.texts.size());
            l.texts += st.text(i < 6 ? i : 14);
        }
        r.at[7] = std::uint32_t(l.texts.size());
        for (int i = 0; i < 8; ++i) {
            if (st.isNull(6 + i))
                r.nulls |= 1u << i;
            else
                r.figure[i] = st.real(6 + i);
        }
        sums[0] += hand::roundAmount(r.figure[2], decimals);
        if (!l.inProgress && (r.figure[3] != r.figure[0] || r.figure[4] != r.figure[1]))
            l.inProgress = true;
    }
    if (!l.inProgress) {
        for (HandRow& r : l.rows) {
            for (int i = 3; i < 8; ++i)
                r.figure[i] = 0;
            r.nulls &= 0x7;
        }
        l.countedToday = true;
    } else {
        for (HandRow& r : l.rows) {
            if (handSameText(r, 3, 0) && handSameText(r, 4, 1)) {
                r.figure[6] = r.figure[7] = 0;
                r.nulls &= ~0xc0u;
            }
            sums[1] += hand::roundAmount(r.figure[5], decimals);
            sums[2] += hand::roundAmount(r.figure[7], decimals);
        }
    }
    l.status = l.rows.empty() ? QStringLiteral("0条记录,合计:帐面金额0元,实际金额0元,损溢金额0元。")
                              : QString::number(l.rows.size()) + QStringLiteral("条记录,合计:帐面金额") +
                                    hand::formatAmount(sums[0], decimals) + QStringLiteral("元,实际金额") +
                                    hand::formatAmount(sums[1], decimals) + QStringLiteral("元,损溢金额") +
                                    hand::formatAmount(sums[2], decimals) + QStringLiteral("元");
}

// The first 临时存盘 after 新盘点 by hand: the book figures into the working ones and the kept book in one
// statement.
void handFirstSave(hand::Connection& c) {
    c.exec("BEGIN IMMEDIATE");
    hand::Statement st(
        c.get(), "UPDATE 库存信息表 SET sjsl=sl,sjdj=pjdj,sjje=je,sysl=0,syje=0,pdrq=?,zmsl=sl,zmdj=pjdj,zmje=je");
    st.bind(1, kToday.toStdString());
    st.run();
    c.exec("COMMIT");
}

// A counted row: quantity, price, amount, surplus quantity and amount, and the book it was counted against.
struct Counted {
    std::string ckmc, bm;
    double figure[5];
    double book[3];
};

// The working figures of the counted rows, one prepared statement in one transaction (the caller's when `inside`).
void handSaveRows(hand::Connection& c, const std::vector<Counted>& rows, bool inside) {
    if (!inside)
        c.exec("BEGIN IMMEDIATE");
    hand::Statement st(c.get(), "UPDATE 库存信息表 SET sjsl=?,sjdj=?,sjje=?,sysl=?,syje=?,pdrq=?,zmsl=?,zmdj=?,"
                                "zmje=? WHERE ckmc=? AND bm=?");
    const std::string today = kToday.toStdString();
    for (const Counted& r : rows) {
        for (int i = 0; i < 5; ++i)
            st.bind(i + 1, r.figure[i]);
        st.bind(6, today);
        for (int i = 0; i < 3; ++i)
            st.bind(i + 7, r.book[i]);
        st.bind(10, r.ckmc).bind(11, r.bm);
        st.run();
    }
    if (!inside)
        c.exec("COMMIT");
}

// 结束盘点 with posting by hand: the rows counted since the last save, the header with its sums, the lines as one
// INSERT … SELECT of the stock rows and the posting as one UPDATE, in one transaction.
void handEnd(hand::Connection& c, const std::string& number, const std::vector<Counted>& counted) {
    c.exec("BEGIN IMMEDIATE");
    try {
        hand::Statement taken(c.get(), "SELECT 1 FROM 盘点信息表 WHERE pdhm=?");
        taken.bind(1, number);
        if (taken.step())
            throw hand::Failure("number taken");
        handSaveRows(c, counted, true);
        double sums[3] = {};
        {
            hand::Statement st(c.get(), "SELECT sum(je),sum(sjje),sum(syje) FROM 库存信息表");
            st.step();
            for (int i = 0; i < 3; ++i)
                sums[i] = hand::roundAmount(st.real(i), hand::maskDecimals(kMask));
        }
        hand::Statement header(c.get(), "INSERT INTO 盘点信息表(pdhm,pdrq,je,sjje,syje,zzy,bh) VALUES(?,?,?,?,?,?,0)");
        header.bind(1, number).bind(2, kToday.toStdString()).bind(3, sums[0]).bind(4, sums[1]).bind(5, sums[2]);
        header.bind(6, std::string_view("超级管理员"));
        header.run();
        hand::Statement lines(c.get(),
                              "INSERT INTO 盘点信息详表(pdhm,ckmc,jm,bm,xh,gg,dw,sl,pjdj,je,sjsl,sjdj,sjje,sysl,syje,"
                              "pdrq) SELECT ?,ckmc,jm,bm,xh,gg,dw,zmsl,zmdj,zmje,sjsl,sjdj,sjje,sjsl-zmsl,"
                              "round(sjje-zmje,2),pdrq FROM 库存信息表 ORDER BY seq");
        lines.bind(1, number);
        lines.run();
        // Every counted warehouse and goods still in the master lists.
        hand::Statement masters(c.get(),
                                "SELECT 1 FROM 库存信息表 s WHERE NOT EXISTS (SELECT 1 FROM 仓库信息表 w WHERE "
                                "w.ckmc=s.ckmc) OR NOT EXISTS (SELECT 1 FROM 货品信息表 g WHERE g.bm=s.bm) LIMIT 1");
        if (masters.step())
            throw hand::Failure("a counted row's warehouse or goods is gone");
        c.exec("UPDATE 库存信息表 SET sl=sjsl,pjdj=sjdj,je=sjje,zmsl=sjsl,zmdj=sjdj,zmje=sjje");
        c.exec("COMMIT");
    } catch (...) {
        c.exec("ROLLBACK");
        throw;
    }
}

// ---- comparing ----

// The cells the grid shows for a hand row, as the project words them.
QString handCell(const HandListing& l, const HandRow& r, int column) {
    const auto text = [&](int i) {
        const std::string_view t = l.text(r, i);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    };
    if (column <= pd::Unit)
        return text(column);
    if (column == pd::Date)
        return l.countedToday ? kToday : text(6);
    const int f = column - pd::BookQuantity;
    const bool amount = column == pd::BookAmount || column == pd::Amount || column == pd::DiffAmount;
    if (amount) // an empty amount shows as 0
        return hand::formatAmount(r.figure[f], hand::maskDecimals(kMask));
    return r.null(f) ? QString() : hand::plain(r.figure[f]);
}

QString compareListing(const StocktakeModel& model, const HandListing& hand, const QString& status) {
    if (model.rowCount() != int(hand.rows.size()))
        return QStringLiteral("%1 rows against %2 by hand").arg(model.rowCount()).arg(hand.rows.size());
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < pd::Columns; ++c)
            if (model.cell(r, c) != handCell(hand, hand.rows[size_t(r)], c))
                return QStringLiteral("row %1 column %2: \"%3\" against \"%4\" by hand")
                    .arg(r + 1)
                    .arg(c + 1)
                    .arg(model.cell(r, c), handCell(hand, hand.rows[size_t(r)], c));
    const QString& handStatus = hand.status;
    if (status != handStatus)
        return QStringLiteral("status \"%1\" against \"%2\" by hand").arg(status, handStatus);
    return {};
}

// Every stock row's or stocktake line's columns as text, in order.
std::vector<std::string> tableText(hand::Connection& c, const std::string& select, const std::string& value = {}) {
    std::vector<std::string> rows;
    hand::Statement st(c.get(), select.c_str());
    if (!value.empty())
        st.bind(1, value);
    while (st.step()) {
        std::string row;
        for (int i = 0; i < st.columns(); ++i) {
            row += st.isNull(i) ? std::string_view("<null>") : st.text(i);
            row += '|';
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

const std::string kStockText =
    "SELECT ckmc,jm,bm,xh,gg,dw,sl,pjdj,je,sjsl,sjdj,sjje,sysl,syje,pdrq,zmsl,zmdj,zmje,seq FROM 库存信息表 "
    "ORDER BY seq";
const std::string kLinesText = "SELECT ckmc,jm,bm,xh,gg,dw,sl,pjdj,je,sjsl,sjdj,sjje,sysl,syje,pdrq "
                               "FROM 盘点信息详表 WHERE pdhm=? ORDER BY bh";
const std::string kHeaderText = "SELECT pdrq,je,sjje,syje,zzy FROM 盘点信息表 WHERE pdhm=?";

// Times `project` and `hand` in turn after one warm-up of each, `setup` run before each call outside the timing.
bench::PairMs pairedWithSetup(int runs, const std::function<void(bool hand)>& setup,
                              const std::function<void()>& project, const std::function<void()>& hand) {
    const auto median = [](std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        const size_t mid = ms.size() / 2;
        return ms.size() % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2;
    };
    const auto timed = [&](bool byHand) {
        setup(byHand);
        QElapsedTimer t;
        t.start();
        (byHand ? hand : project)();
        return t.nsecsElapsed() / 1e6;
    };
    std::vector<double> p, h;
    for (int i = 0; i <= runs; ++i) {
        // Which side goes first alternates (the project first in the warm-up): the first of a pair runs slower.
        const bool handFirst = i % 2 == 1;
        const double first = timed(handFirst);
        const double second = timed(!handFirst);
        if (i > 0) {
            p.push_back(handFirst ? second : first);
            h.push_back(handFirst ? first : second);
        }
    }
    return {median(p), median(h)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = bench::quick(app.arguments());
    QTemporaryDir temp;
    const QString path = bench::setPath(app.arguments(), temp, quick ? "stocktake_quick.mdb" : "stocktake.mdb");
    const int runs = quick ? 3 : 5;
    // Showing costs tens of milliseconds: more pairs keep a busy machine's spikes out of its median.
    const int showRuns = quick ? 11 : 7;
    QString ratios;
    QString differs;
    try {
        const bool reuse = QFile::exists(path);
        SqliteFile set = reuse ? SqliteFile::open(path) : SqliteFile::create(path);
        const QSqlDatabase db = set.db();
        sql::exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        sql::exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
        QElapsedTimer made;
        made.start();
        if (!reuse) {
            datagen::createSchema(db, schema::Database::AccountSet);
            benchset::masterData(db);
            QRandomGenerator rng(20261213);
            benchset::stockEveryGoods(db, rng, QDate(2026, 1, 5), quick ? benchset::kGoods / 4 : benchset::kGoods);
        }
        // Every run starts from a count never made, and no stocktake stored.
        sql::exec(db, "UPDATE 库存信息表 SET "
                      "sjsl=NULL,sjdj=NULL,sjje=NULL,sysl=NULL,syje=NULL,pdrq=NULL,zmsl=NULL,zmdj=NULL,zmje=NULL");
        sql::exec(db, "DELETE FROM 盘点信息详表");
        sql::exec(db, "DELETE FROM 盘点信息表");
        hand::Connection handDb(QFile::encodeName(path).toStdString());
        const int stockRows = sql::scalar(db, "SELECT count(*) FROM 库存信息表").toInt();
        out << QStringLiteral("account set: %1 stock rows, made in %2 s; journal %3\n")
                   .arg(stockRows)
                   .arg(made.elapsed() / 1000.0)
                   .arg(sql::scalar(db, "PRAGMA journal_mode").toString());
        out.flush();

        // ---- showing the window: status, listing, in-progress test, working cells reset ----
        StocktakeModel model;
        QString status;
        HandListing hand;
        const bench::PairMs shown = bench::pairedMedianMs(
            showRuns,
            [&] {
                // As the window's FormShow lists its rows and shows them with their totals.
                StocktakeListing listed = Stocktake::listing(db, {}, kMask, model.spareListing());
                const bool inProgress = listed.inProgress;
                model.setListing(std::move(listed));
                if (!inProgress)
                    model.resetCount(kMask, kToday);
                else
                    model.zeroUnchanged(kMask);
                status = Stocktake::totalsText(model.rowCount(), model.totals(kMask));
            },
            [&] { handShow(handDb, hand); });
        differs = compareListing(model, hand, status);
        out << QStringLiteral("showing %1 rows: %2 ms; by hand %3 ms; cells %4\n")
                   .arg(model.rowCount())
                   .arg(shown.project, 0, 'f', 1)
                   .arg(shown.baseline, 0, 'f', 1)
                   .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
        out.flush();
        ratios += bench::ratioLine("stocktake_window", shown.project, shown.baseline);
        if (!differs.isEmpty())
            throw Different(differs.toStdString());

        // ---- 新盘点, then the first 临时存盘 ----
        // The window lists the stock afresh for 新盘点, and for a count it continues after the stock was written
        // behind its back (here: by the hand).
        const auto relist = [&] { model.setListing(Stocktake::listing(db, {}, kMask, model.spareListing())); };
        const auto unsave = [&] {
            sql::exec(db, "UPDATE 库存信息表 SET "
                          "sjsl=NULL,sjdj=NULL,sjje=NULL,sysl=NULL,syje=NULL,pdrq=NULL,zmsl=NULL,zmdj=NULL,zmje=NULL");
        };
        std::vector<std::string> afterProject;
        const bench::PairMs first = pairedWithSetup(
            runs,
            [&](bool byHand) {
                if (byHand && afterProject.empty())
                    afterProject = tableText(handDb, kStockText);
                unsave();
                if (!byHand) {
                    relist();
                    model.startCount(kMask, kToday);
                }
            },
            [&] {
                Stocktake::saveTemporary(db, model.count(), kMask);
                model.clearChanged();
            },
            [&] { handFirstSave(handDb); });
        if (afterProject != tableText(handDb, kStockText))
            differs = QStringLiteral("the stock rows differ after the first 临时存盘");
        out << QStringLiteral(
                   "first 临时存盘 after 新盘点 of %1 rows: %2 ms; by hand (one UPDATE) %3 ms; stock rows %4\n")
                   .arg(model.rowCount())
                   .arg(first.project, 0, 'f', 1)
                   .arg(first.baseline, 0, 'f', 1)
                   .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
        out.flush();
        ratios += bench::ratioLine("stocktake_first_save", first.project, first.baseline);
        if (!differs.isEmpty())
            throw Different(differs.toStdString());

        // ---- 100 rows counted anew and kept ----
        QList<int> hundred;
        for (int i = 0; i < 100; ++i)
            hundred << int(qint64(i) * model.rowCount() / 100);
        int round = 0;
        std::vector<Counted> counted;
        // Row i counted as its book quantity plus `round`, at its book price, in the model and by hand alike.
        const auto count = [&](bool byHand) {
            ++round;
            counted.clear();
            for (int i : hundred) {
                StocktakeRow r = model.rows().at(i);
                r[pd::Quantity] = hand::plain(r.numberOr0(pd::BookQuantity) + round);
                r[pd::Price] = r[pd::BookPrice];
                Stocktake::recompute(r, kMask);
                if (!byHand)
                    for (int c : {pd::Quantity, pd::Price, pd::Amount, pd::DiffQuantity, pd::DiffAmount})
                        model.setCell(i, c, r[c]);
                counted.push_back(
                    {r.text(pd::Warehouse).toStdString(),
                     r.text(pd::Code).toStdString(),
                     {r.numberOr0(pd::Quantity), r.numberOr0(pd::Price), r.numberOr0(pd::Amount),
                      r.numberOr0(pd::DiffQuantity), r.numberOr0(pd::DiffAmount)},
                     {r.numberOr0(pd::BookQuantity), r.numberOr0(pd::BookPrice), r.numberOr0(pd::BookAmount)}});
            }
        };
        const bench::PairMs kept = pairedWithSetup(
            runs,
            [&](bool byHand) {
                if (!byHand)
                    relist();
                count(byHand);
            },
            [&] {
                Stocktake::saveTemporary(db, model.count(), kMask);
                model.clearChanged();
            },
            [&] { handSaveRows(handDb, counted, false); });
        out << QStringLiteral("临时存盘 after changing 100 of %1 rows: %2 ms; by hand %3 ms\n")
                   .arg(model.rowCount())
                   .arg(kept.project, 0, 'f', 1)
                   .arg(kept.baseline, 0, 'f', 1);
        out.flush();
        ratios += bench::ratioLine("stocktake_save_100", kept.project, kept.baseline);

        // ---- 结束盘点 with posting, 100 rows counted since the last 临时存盘 ----
        // Each end starts from the window listed anew, as after opening it again.
        int handRun = 0;
        QString lastProject;
        std::string lastHand;
        const auto projectEnd = [&] {
            const DocumentNumber n = Stocktake::nextNumber(db, QDate(2026, 3, 10));
            const Stocktake::EndResult r =
                Stocktake::endAndPost(db, {n.number, n.serial, kToday, "超级管理员"}, model.count(), kMask, true);
            if (r.status != Stocktake::EndStatus::Ended || !r.posted)
                throw sql::Error("not ended and posted: " + r.postError);
            lastProject = n.number;
        };
        const std::string handPrefix = "HAND-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "-";
        const auto handNumber = [&] { return handPrefix + std::to_string(++handRun); };
        const bench::PairMs ended = pairedWithSetup(
            runs,
            [&](bool byHand) {
                if (!byHand)
                    relist();
                count(byHand);
            },
            projectEnd, [&] { handEnd(handDb, handNumber(), counted); });
        // The same count ended both ways from the same stock: lines, header and stock rows alike.
        sql::exec(db, "DROP TABLE IF EXISTS bench_stock");
        sql::exec(db, "CREATE TABLE bench_stock AS SELECT * FROM 库存信息表");
        relist();
        count(false);
        projectEnd();
        const std::vector<std::string> projectStock = tableText(handDb, kStockText);
        {
            sql::Transaction tx(db);
            sql::exec(db, "DELETE FROM 库存信息表");
            sql::exec(db, "INSERT INTO 库存信息表 SELECT * FROM bench_stock");
            sql::exec(db, "DROP TABLE bench_stock");
            tx.commit();
        }
        lastHand = handNumber();
        handEnd(handDb, lastHand, counted);
        if (tableText(handDb, kLinesText, lastProject.toStdString()) != tableText(handDb, kLinesText, lastHand))
            differs = QStringLiteral("the stocktake lines differ");
        else if (tableText(handDb, kHeaderText, lastProject.toStdString()) != tableText(handDb, kHeaderText, lastHand))
            differs = QStringLiteral("the stocktake headers differ");
        else if (projectStock != tableText(handDb, kStockText))
            differs = QStringLiteral("the stock rows differ after the posting");
        out << QStringLiteral("结束盘点 with posting of %1 rows, 100 counted since the last 临时存盘: %2 ms; by hand "
                              "(INSERT … SELECT, one UPDATE) %3 ms; lines, header and stock %4\n")
                   .arg(model.rowCount())
                   .arg(ended.project, 0, 'f', 1)
                   .arg(ended.baseline, 0, 'f', 1)
                   .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
        ratios += bench::ratioLine("stocktake_end_post", ended.project, ended.baseline);
        if (!differs.isEmpty())
            throw Different(differs.toStdString());
        out << ratios;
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
    return 0;
}
