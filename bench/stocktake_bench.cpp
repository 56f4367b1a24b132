// Stocktaking on a generated account set whose every goods is stocked in every warehouse (200,000 stock rows;
// --quick: 50,000): showing the window, the first 临时存盘 after 新盘点, 临时存盘 after changing 100 rows, and
// 结束盘点 with posting after 100 more while another clerk's goods-in moves 20 rows, each timed in turn with the
// fastest hand-written version of the same work (the sqlite3 library on a connection of its own, with its own listing,
// its own arithmetic and its own rounding inside its statements; like the project it refuses a row another clerk has
// counted since it listed it, and the end is INSERT … SELECT and one UPDATE, the moved rows moved one by one). The
// project lists, keeps and ends through the service and model the window uses, then through the window's handlers.
// The hand writes a copy of the set of its own that holds nothing of ours (no commit counts, no trigger); its stock
// rows are made the project's again before each comparison. Every end starts from stocktake tables holding none (each
// side's earlier ones are taken off, untimed), so that no end pays for the lines of the ends before it. Its cells must
// match the hand's cell by cell, its stock rows, stocktake lines and header row by row: a difference ends the run with
// exit code 2.
//   stocktake_bench [--quick] [--folder DIR] [--without-counts | --counts-table-only]   (a set left in DIR by an
//   earlier run is used again; its copies are made afresh)
// The project's set counts its commits per table, as a clerk's program keeps it; --without-counts takes the counts and
// their triggers off first, and the run ends with an error should anything of the project's put them back. Two more
// copies, one counted and one not, are kept and ended through the project alike for what being counted costs a writer
// (RATIO counted_over_uncounted_*_cpu: processor time, counted against uncounted); --counts-table-only keeps the
// counted sets' counts table but drops its triggers. Each measure's processor time (this thread's) is printed before
// the RATIO lines.
#include "benchutil.h"
#include "handsqlite.h"

#include "benchset.h"
#include "documents/stocktakemodel.h"
#include "documents/stocktakewindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/dialogs.h"
#include "queries/textgrid.h"
#include "scripts/datagen/datagen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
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
    double figure[8] = {};    // sl pjdj je sjsl sjdj sjje sysl syje, as the grid shows them
    unsigned nulls = 0;       // bit i: figure i is NULL
    double seq = 0;           // the stock row (a whole number)
    double now[3] = {};   // sl pjdj je as the stock holds them (a counted row shows the book it was counted against)
    double count[2] = {}; // sjsl sjdj as read, and whether each is NULL (bits 0 and 1) and the count ended (bit 2)
    unsigned countFlags = 0;
    bool null(int i) const { return nulls & (1u << i); }
};

struct HandListing {
    std::vector<HandRow> rows;
    std::string texts; // every row's texts one after the other
    bool inProgress = false;
    bool countedToday = false; // the working figures reset: every row's pdrq is today
    QString status;            // the status bar: the rows and the sums of their amounts as shown
    double lastSeq = 0;
    std::string_view text(const HandRow& r, int i) const { return {texts.data() + r.at[i], r.at[i + 1] - r.at[i]}; }
};

// Whether two quantities or prices read alike in the grid (a NULL one empty, numbers in their plain form).
bool handSameText(const HandRow& r, int a, int b) {
    if (r.null(a) || r.null(b))
        return r.null(a) == r.null(b);
    return r.figure[a] == r.figure[b] || hand::plain(r.figure[a]) == hand::plain(r.figure[b]);
}

// The stock rows listed by hand, one read in the order written: a counted row (a count kept with the book it was
// counted against) shows that book and its differences against it. `shown` as the window shows them on opening:
// with the in-progress test (a row whose count has been ended only once its stock left that book), then either every
// row's working figures reset in memory and the book as it is now (no count in progress) or, a count in progress,
// the differences of each row counted as its book zeroed; and the status bar's sums. Otherwise as a count continued
// lists them. The listing shown before lends its memory, as the project's model lends its rows'.
void handList(hand::Connection& c, HandListing& l, bool shown) {
    const int decimals = hand::maskDecimals(kMask);
    l.rows.clear();
    l.texts.clear();
    l.inProgress = l.countedToday = false;
    hand::Statement st(c.get(), "SELECT ckmc,jm,bm,xh,gg,dw,sl,pjdj,je,sjsl,sjdj,sjje,sysl,syje,pdrq,seq,zmsl,zmdj,"
                                "zmje,pdhm IS NOT NULL FROM 库存信息表 ORDER BY seq");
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
        r.seq = st.real(15);
        l.lastSeq = r.seq;
        for (int i = 0; i < 3; ++i)
            r.now[i] = r.figure[i];
        r.count[0] = r.figure[3];
        r.count[1] = r.figure[4];
        r.countFlags = (r.nulls >> 3 & 3u) | (st.integer(19) ? 4u : 0u);
        const bool ended = r.countFlags & 4u;
        const bool kept = !st.isNull(16);
        if (ended)
            l.inProgress = l.inProgress || st.real(16) != r.now[0] || st.real(17) != r.now[1];
        else
            l.inProgress = l.inProgress || r.figure[3] != r.figure[0] || r.figure[4] != r.figure[1];
        if (kept && !r.null(3)) {
            for (int i = 0; i < 3; ++i) {
                r.figure[i] = st.real(16 + i);
                r.nulls = st.isNull(16 + i) ? r.nulls | 1u << i : r.nulls & ~(1u << i);
            }
            r.figure[6] = hand::quantity(r.figure[3] - r.figure[0]);
            r.nulls &= ~(1u << 6);
            if (!r.null(5)) {
                r.figure[7] = hand::roundAmount(
                    hand::roundAmount(r.figure[5], decimals) - hand::roundAmount(r.figure[2], decimals), decimals);
                r.nulls &= ~(1u << 7);
            }
            if (!ended)
                l.inProgress = l.inProgress || r.figure[3] != r.figure[0] || r.figure[4] != r.figure[1];
        }
    }
    if (!shown)
        return;
    // The amounts as shown, summed exactly in units of their last place: je, sjje (a row not counted keeps its
    // book), syje.
    long long sums[3] = {};
    const double unit = std::pow(10.0, decimals);
    const auto units = [&](double amount) { return std::llround(hand::roundAmount(amount, decimals) * unit); };
    if (!l.inProgress) {
        for (HandRow& r : l.rows) {
            for (int i = 0; i < 3; ++i)
                r.figure[i] = r.now[i];
            for (int i = 3; i < 8; ++i)
                r.figure[i] = 0;
            r.nulls &= 0x7;
            sums[0] += units(r.figure[2]);
        }
        l.countedToday = true;
    } else {
        for (HandRow& r : l.rows) {
            if (r.null(3)) {
                // Not counted: no counted amount and no differences shown.
                r.nulls |= 1u << 5 | 1u << 6 | 1u << 7;
                sums[0] += units(r.figure[2]);
                sums[1] += units(r.figure[2]);
                continue;
            }
            if (handSameText(r, 3, 0) && handSameText(r, 4, 1)) {
                r.figure[6] = r.figure[7] = 0;
                r.nulls &= ~0xc0u;
            }
            sums[0] += units(r.figure[2]);
            sums[1] += units(r.figure[5]);
            sums[2] += units(r.figure[7]);
        }
    }
    const auto total = [&](long long n) {
        const long long whole = std::llabs(n) / std::llround(unit), part = std::llabs(n) % std::llround(unit);
        QString text = (n < 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
        if (decimals > 0)
            text += QLatin1Char('.') + QString::number(part).rightJustified(decimals, QLatin1Char('0'));
        return text;
    };
    l.status = l.rows.empty() ? QStringLiteral("0条记录,合计:帐面金额0元,实际金额0元,损溢金额0元。")
                              : QString::number(l.rows.size()) + QStringLiteral("条记录,合计:帐面金额") +
                                    total(sums[0]) + QStringLiteral("元,实际金额") + total(sums[1]) +
                                    QStringLiteral("元,损溢金额") + total(sums[2]) + QStringLiteral("元");
}

// The hand's own rounding of amounts inside its statements: hand_round(value, decimals).
void handRounding(hand::Connection& c) {
    const auto round = [](sqlite3_context* context, int, sqlite3_value** argv) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            sqlite3_result_null(context);
        else
            sqlite3_result_double(context,
                                  hand::roundAmount(sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1])));
    };
    if (sqlite3_create_function_v2(c.get(), "hand_round", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, round,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
        throw hand::Failure("hand_round");
}

void bindOrNull(hand::Statement& st, int i, double v, bool null) {
    if (null)
        st.bindNull(i);
    else
        st.bind(i, v);
}

// A count's date as the grid shows it: none when empty.
void bindDate(hand::Statement& st, int i, std::string_view date) {
    if (date.empty())
        st.bindNull(i);
    else
        st.bind(i, date);
}

// The stock rows as they are now against the hand's listing, in one read: a row another clerk has counted since the
// listing (or whose unit has changed) refuses the write; the rows whose book is no longer the one listed (indexes),
// with their figures now.
struct Moved {
    size_t at;
    hand::StockRow now;
};

std::vector<Moved> handCheck(hand::Connection& c, const HandListing& l) {
    const int decimals = hand::maskDecimals(kMask);
    std::vector<Moved> moved;
    hand::Statement st(c.get(), "SELECT seq,sl,pjdj,je,dw,sjsl,sjdj,pdhm IS NOT NULL FROM 库存信息表 WHERE seq<=? "
                                "ORDER BY seq");
    st.bind(1, l.lastSeq);
    size_t i = 0;
    for (; st.step(); ++i) {
        if (i == l.rows.size() || st.real(0) != l.rows[i].seq)
            throw hand::Failure("the stock rows are no longer those listed");
        const HandRow& r = l.rows[i];
        const unsigned flags = (st.isNull(5) ? 1u : 0u) | (st.isNull(6) ? 2u : 0u) | (st.integer(7) ? 4u : 0u);
        if (flags != r.countFlags || st.real(5) != r.count[0] || st.real(6) != r.count[1] || st.text(4) != l.text(r, 5))
            throw hand::Failure("counted by another clerk since it was listed");
        const hand::StockRow now{true, st.real(1), st.real(3), st.real(2)};
        if (now.sl != r.figure[0] || now.pjdj != r.figure[1] ||
            hand::roundAmount(now.je, decimals) != hand::roundAmount(r.figure[2], decimals))
            moved.push_back({i, now});
    }
    if (i != l.rows.size())
        throw hand::Failure("the stock rows are no longer those listed");
    return moved;
}

// 新盘点's first 临时存盘 by hand: the rows checked against the listing, then the book figures (amounts rounded) into
// the working ones and the kept book in one statement, and a row whose stock moved since as the grid shows it.
void handFirstSave(hand::Connection& c, const HandListing& l) {
    const int decimals = hand::maskDecimals(kMask);
    c.exec("BEGIN IMMEDIATE");
    try {
        const std::vector<Moved> moved = handCheck(c, l);
        hand::Statement st(c.get(), "UPDATE 库存信息表 SET sjsl=coalesce(sl,sjsl),sjdj=coalesce(pjdj,sjdj),"
                                    "sjje=hand_round(coalesce(je,0),2),sysl=0,syje=0,pdrq=?,zmsl=sl,zmdj=pjdj,"
                                    "zmje=hand_round(coalesce(je,0),2),pdhm=NULL WHERE seq<=?");
        st.bind(1, kToday.toStdString()).bind(2, l.lastSeq);
        st.run();
        hand::Statement one(c.get(), "UPDATE 库存信息表 SET sjsl=coalesce(?,sjsl),sjdj=coalesce(?,sjdj),sjje=?,"
                                     "sysl=0,syje=0,zmsl=coalesce(?,zmsl),zmdj=coalesce(?,zmdj),zmje=? WHERE seq=?");
        for (const Moved& m : moved) {
            const HandRow& r = l.rows[m.at];
            const double amount = hand::roundAmount(r.figure[2], decimals);
            for (int k : {1, 4}) // the counted quantity and price as the book listed, in both places
                bindOrNull(one, k, r.figure[0], r.null(0));
            for (int k : {2, 5})
                bindOrNull(one, k, r.figure[1], r.null(1));
            one.bind(3, amount).bind(6, amount).bind(7, r.seq);
            one.run();
        }
        c.exec("COMMIT");
    } catch (...) {
        c.exec("ROLLBACK");
        throw;
    }
}

// A counted row: quantity, price, amount, surplus quantity and amount, the book it was counted against, and its
// stock row with its count and unit as listed.
struct Counted {
    size_t at;
    double figure[5];
    double book[3];
};

// A counted row's working figures, its date as listed, the book it was counted against and its stock row, as the
// first ten values of an UPDATE.
void bindWorking(hand::Statement& st, const HandListing& l, const Counted& k) {
    const HandRow& r = l.rows[k.at];
    for (int i = 0; i < 5; ++i)
        st.bind(i + 1, k.figure[i]);
    bindDate(st, 6, l.text(r, 6));
    for (int i = 0; i < 3; ++i)
        st.bind(i + 7, k.book[i]);
    st.bind(10, r.seq);
}

// The counted rows into their stock rows, each only while its count and unit are as listed, in one transaction (the
// caller's when `inside`).
void handSaveRows(hand::Connection& c, const HandListing& l, const std::vector<Counted>& rows, bool inside) {
    if (!inside)
        c.exec("BEGIN IMMEDIATE");
    try {
        hand::Statement open(c.get(), "UPDATE 库存信息表 SET sjsl=?,sjdj=?,sjje=?,sysl=?,syje=?,pdrq=?,zmsl=?,zmdj=?,"
                                      "zmje=?,pdhm=NULL WHERE seq=? AND sjsl IS ? AND sjdj IS ? AND "
                                      "coalesce(dw,'')=? AND pdhm IS NULL");
        hand::Statement ended(c.get(), "UPDATE 库存信息表 SET sjsl=?,sjdj=?,sjje=?,sysl=?,syje=?,pdrq=?,zmsl=?,"
                                       "zmdj=?,zmje=?,pdhm=NULL WHERE seq=? AND sjsl IS ? AND sjdj IS ? AND "
                                       "coalesce(dw,'')=? AND pdhm IS NOT NULL");
        for (const Counted& counted : rows) {
            const HandRow& r = l.rows[counted.at];
            hand::Statement& st = (r.countFlags & 4u) ? ended : open;
            bindWorking(st, l, counted);
            bindOrNull(st, 11, r.count[0], r.countFlags & 1u);
            bindOrNull(st, 12, r.count[1], r.countFlags & 2u);
            st.bind(13, l.text(r, 5));
            st.run();
            if (c.changes() != 1)
                throw hand::Failure("counted by another clerk since it was listed");
        }
        if (!inside)
            c.exec("COMMIT");
    } catch (...) {
        if (!inside)
            c.exec("ROLLBACK");
        throw;
    }
}

// 结束盘点 with posting by hand, in one transaction: the number checked, the rows checked against the listing, the
// rows counted since it and those whose stock moved since it written as the grid shows them, the lines as one
// INSERT … SELECT of the stock rows, the header with their sums, the posting as one UPDATE, and each moved row moved
// by its line's difference in quantity and amount (the hand's own steps); every row marked with the number.
void handEnd(hand::Connection& c, const std::string& number, const HandListing& l,
             const std::vector<Counted>& counted) {
    const int decimals = hand::maskDecimals(kMask);
    c.exec("BEGIN IMMEDIATE");
    try {
        hand::Statement taken(c.get(), "SELECT 1 FROM 盘点信息表 WHERE pdhm=?");
        taken.bind(1, number);
        if (taken.step())
            throw hand::Failure("number taken");
        const std::vector<Moved> moved = handCheck(c, l);
        // Each row written as the grid shows it: counted since the listing, or as listed.
        std::vector<Counted> written = counted;
        std::vector<bool> isCounted(l.rows.size());
        for (const Counted& k : counted)
            isCounted[k.at] = true;
        for (const Moved& m : moved) {
            if (isCounted[m.at])
                continue;
            const HandRow& r = l.rows[m.at];
            Counted& k = written.emplace_back();
            k.at = m.at;
            for (int i = 0; i < 5; ++i)
                k.figure[i] = i == 2 || i == 4 ? hand::roundAmount(r.figure[3 + i], decimals) : r.figure[3 + i];
            for (int i = 0; i < 3; ++i)
                k.book[i] = i == 2 ? hand::roundAmount(r.figure[i], decimals) : r.figure[i];
        }
        {
            hand::Statement st(c.get(), "UPDATE 库存信息表 SET sjsl=?,sjdj=?,sjje=?,sysl=?,syje=?,pdrq=?,zmsl=?,"
                                        "zmdj=?,zmje=?,pdhm=NULL WHERE seq=?");
            for (const Counted& k : written) {
                bindWorking(st, l, k);
                st.run();
            }
        }
        hand::Statement lines(
            c.get(), "INSERT INTO 盘点信息详表(pdhm,ckmc,jm,bm,xh,gg,dw,sl,pjdj,je,sjsl,sjdj,sjje,sysl,syje,"
                     "pdrq) SELECT ?,ckmc,jm,bm,xh,gg,dw,CASE WHEN zmsl IS NULL THEN sl ELSE zmsl END,CASE WHEN "
                     "zmsl IS NULL THEN pjdj ELSE zmdj END,hand_round(CASE WHEN zmsl IS NULL THEN coalesce(je,0) "
                     "ELSE coalesce(zmje,0) END,2),sjsl,sjdj,hand_round(coalesce(sjje,0),2),"
                     "CASE WHEN zmsl IS NULL THEN sysl WHEN sjsl=zmsl THEN 0 WHEN sysl IS NULL THEN sjsl-zmsl "
                     "ELSE sysl END,CASE WHEN zmsl IS NULL THEN "
                     "hand_round(coalesce(syje,0),2) ELSE hand_round(hand_round(coalesce(sjje,0),2)-"
                     "hand_round(coalesce(zmje,0),2),2) END,nullif(pdrq,'') FROM 库存信息表 WHERE seq<=? AND "
                     "coalesce(ckmc,'')<>'' AND coalesce(bm,'')<>'' AND sjsl IS NOT NULL ORDER BY seq");
        lines.bind(1, number).bind(2, l.lastSeq);
        lines.run();
        // Every counted warehouse and goods still in the master lists.
        hand::Statement masters(c.get(),
                                "SELECT 1 FROM 盘点信息详表 s WHERE pdhm=? AND (NOT EXISTS (SELECT 1 FROM 仓库信息表 w "
                                "WHERE w.ckmc=s.ckmc) OR NOT EXISTS (SELECT 1 FROM 货品信息表 g WHERE g.bm=s.bm)) "
                                "LIMIT 1");
        masters.bind(1, number);
        if (masters.step())
            throw hand::Failure("a counted row's warehouse or goods is gone");
        double sums[3] = {};
        {
            hand::Statement st(c.get(), "SELECT sum(je),sum(sjje),sum(syje) FROM 盘点信息详表 WHERE pdhm=?");
            st.bind(1, number);
            st.step();
            for (int i = 0; i < 3; ++i)
                sums[i] = hand::roundAmount(st.real(i), decimals);
        }
        hand::Statement header(c.get(), "INSERT INTO 盘点信息表(pdhm,pdrq,je,sjje,syje,zzy,bh) VALUES(?,?,?,?,?,?,0)");
        header.bind(1, number).bind(2, kToday.toStdString()).bind(3, sums[0]).bind(4, sums[1]).bind(5, sums[2]);
        header.bind(6, std::string_view("超级管理员"));
        header.run();
        // The counted figures are in the stock rows as the grid shows them: copied.
        hand::Statement post(c.get(), "UPDATE 库存信息表 SET sl=sjsl,pjdj=coalesce(sjdj,pjdj),je=coalesce(sjje,je),"
                                      "sjdj=coalesce(sjdj,pjdj),zmsl=sjsl,zmdj=coalesce(sjdj,pjdj),"
                                      "zmje=coalesce(sjje,je),pdhm=? WHERE seq<=? AND sjsl IS NOT NULL");
        post.bind(1, number).bind(2, l.lastSeq);
        post.run();
        hand::Statement keep(c.get(), "UPDATE 库存信息表 SET sjsl=sl,sjdj=pjdj,sjje=je,sysl=0,syje=0,zmsl=sl,zmdj=pjdj,"
                                      "zmje=je,pdhm=? WHERE seq<=? AND sjsl IS NULL");
        keep.bind(1, number).bind(2, l.lastSeq);
        keep.run();
        hand::Statement onTop(c.get(), "UPDATE 库存信息表 SET sl=?,pjdj=?,je=?,sjsl=?,sjdj=?,sjje=?,sysl=?,syje=?,"
                                       "zmsl=?,zmdj=?,zmje=?,pdhm=? WHERE seq=?");
        for (const Moved& m : moved) {
            const auto k = std::find_if(written.begin(), written.end(), [&](const Counted& w) { return w.at == m.at; });
            const hand::StockRow after = hand::receipt(m.now, k->figure[3], k->figure[4], decimals);
            for (int i : {0, 3, 8})
                onTop.bind(i + 1, after.sl).bind(i + 2, after.pjdj).bind(i + 3, after.je);
            onTop.bind(7, k->figure[3]).bind(8, k->figure[4]).bind(12, number).bind(13, l.rows[m.at].seq);
            onTop.run();
        }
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
    if (amount && !(r.null(3) && r.null(f))) // an empty amount shows as 0, but in a row not counted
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
    "SELECT ckmc,jm,bm,xh,gg,dw,sl,pjdj,je,sjsl,sjdj,sjje,sysl,syje,pdrq,zmsl,zmdj,zmje,pdhm IS NULL,seq "
    "FROM 库存信息表 ORDER BY seq";
const std::string kLinesText = "SELECT ckmc,jm,bm,xh,gg,dw,sl,pjdj,je,sjsl,sjdj,sjje,sysl,syje,pdrq "
                               "FROM 盘点信息详表 WHERE pdhm=? ORDER BY bh";
const std::string kHeaderText = "SELECT pdrq,je,sjje,syje,zzy FROM 盘点信息表 WHERE pdhm=?";

// Rows counted as their book quantity plus `n`, at their book price, in the model as the window types them (the
// project's arithmetic).
void countInModel(StocktakeModel& model, const QList<int>& rows, int n) {
    for (int i : rows) {
        StocktakeRow r = model.rows().at(i);
        r[pd::Quantity] = hand::plain(r.numberOr0(pd::BookQuantity) + n);
        r[pd::Price] = r[pd::BookPrice];
        Stocktake::recompute(r, kMask);
        for (int c : {pd::Quantity, pd::Price, pd::Amount, pd::DiffQuantity, pd::DiffAmount})
            model.setCell(i, c, r[c]);
    }
}

// Times `project` and `hand` in turn after one warm-up of each, `setup` run before each call outside the timing.
bench::PairMs pairedWithSetup(int runs, const std::function<void(bool hand)>& setup,
                              const std::function<void()>& project, const std::function<void()>& hand) {
    const auto median = [](std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        const size_t mid = ms.size() / 2;
        return ms.size() % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2;
    };
    std::vector<double> p, h, pCpu, hCpu;
    const auto timed = [&](bool byHand, bool kept) {
        setup(byHand);
        QElapsedTimer t;
        const double cpu = bench::threadCpuMs();
        t.start();
        (byHand ? hand : project)();
        if (kept) {
            (byHand ? h : p).push_back(t.nsecsElapsed() / 1e6);
            (byHand ? hCpu : pCpu).push_back(bench::threadCpuMs() - cpu);
        }
    };
    for (int i = 0; i <= runs; ++i) {
        // Which side goes first alternates (the project first in the warm-up): the first of a pair runs slower.
        const bool handFirst = i % 2 == 1;
        timed(handFirst, i > 0);
        timed(!handFirst, i > 0);
    }
    return {median(p), median(h), median(pCpu), median(hCpu)};
}

// The set as a program that never opened it for writing left it: no commit counts and none of their triggers (a count
// through the window adds only the columns it keeps, never the counts: hasOurs() says so at the end of the run).
void dropCounts(const QSqlDatabase& db) {
    sql::Transaction tx(db);
    for (const QVariantList& trigger : sql::rowValues(
             db, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '改动计数表\\_%' ESCAPE '\\'"))
        sql::exec(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(trigger.value(0).toString()));
    sql::exec(db, "DROP TABLE IF EXISTS 改动计数表");
    tx.commit();
}

// A set's copy beside it: "stocktake.mdb" with "_hand" is "stocktake_hand.mdb".
QString besidePath(const QString& path, const char* tail) {
    QString copy = path;
    copy.insert(path.lastIndexOf(QLatin1Char('.')), QLatin1String(tail));
    return copy;
}

// A byte copy of a set no program is writing, in place of an earlier one.
void copySet(const QString& from, const QString& to) {
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-journal"));
    if (!QFile::copy(from, to))
        throw hand::Failure("cannot copy the set to " + to.toStdString());
}

// Every trigger of the set dropped: the hand pays for nothing of ours.
void dropTriggers(hand::Connection& c) {
    std::vector<std::string> names;
    for (hand::Statement st(c.get(), "SELECT name FROM sqlite_master WHERE type='trigger'"); st.step();)
        names.emplace_back(st.text(0));
    for (const std::string& name : names)
        c.exec(("DROP TRIGGER \"" + name + "\"").c_str());
}

// What a set holds of ours beyond its tables' rows: the commit counts' table and any trigger (empty: nothing).
std::string hasOurs(hand::Connection& c) {
    hand::Statement st(c.get(), "SELECT group_concat(name, ', ') FROM sqlite_master WHERE type='trigger' OR "
                                "(type='table' AND name='改动计数表')");
    st.step();
    return std::string(st.text(0));
}

QString processorLine(const char* measure, const bench::PairMs& ms) {
    return QStringLiteral("processor %1 project=%2 baseline=%3\n")
        .arg(QLatin1String(measure))
        .arg(ms.projectCpu, 0, 'f', 1)
        .arg(ms.baselineCpu, 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = bench::quick(app.arguments());
    QTemporaryDir temp;
    const QString path = bench::setPath(app.arguments(), temp, quick ? "stocktake_quick.mdb" : "stocktake.mdb");
    const int runs = quick ? 3 : 5;
    // Showing costs tens of milliseconds and keeping 100 rows a few: more pairs keep a busy machine's spikes (and a
    // shared disk's slow syncs) out of their medians.
    const int showRuns = quick ? 11 : 7;
    const int keepRuns = 11;
    // What being counted costs is a few percent at most: more pairs, so that a busy machine's spikes stay out of it.
    const int costRuns = quick ? 5 : 9;
    QString ratios;
    QString processor; // this thread's processor time, which others' work on a shared machine moves less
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
        // Every run starts from a count never made, and no stocktake stored (a set left by an earlier version gains
        // the columns a count keeps first).
        {
            StocktakeModel none;
            none.setListing({});
            Stocktake::saveTemporary(db, none.count(), kMask);
            sql::exec(db, "UPDATE 库存信息表 SET sjsl=NULL,sjdj=NULL,sjje=NULL,sysl=NULL,syje=NULL,pdrq=NULL,"
                          "zmsl=NULL,zmdj=NULL,zmje=NULL,pdhm=NULL");
        }
        sql::exec(db, "DELETE FROM 盘点信息详表");
        sql::exec(db, "DELETE FROM 盘点信息表");
        // The hand writes a copy of its own that has nothing of ours: no commit counts and no trigger. Two more copies
        // are ended through the project, one counted and one not, for what being counted costs a writer.
        dropCounts(db);
        const QString handPath = besidePath(path, "_hand");
        const QString countedPath = besidePath(path, "_counted"), uncountedPath = besidePath(path, "_uncounted");
        for (const QString& copy : {handPath, countedPath, uncountedPath})
            copySet(path, copy);
        // As a clerk's program keeps a set it opens for writing; --without-counts measures the project without them.
        const bool countsCommits = bench::countsCommits(app.arguments());
        if (countsCommits)
            setupgrade::addChangeCounts(db);
        SqliteFile countedSet = SqliteFile::open(countedPath), uncountedSet = SqliteFile::open(uncountedPath);
        setupgrade::addChangeCounts(countedSet.db());
        // --counts-table-only: the counted sets keep the counts' table without its row triggers, as a set whose
        // writers count their commits themselves does (what being counted costs once the triggers are gone).
        if (app.arguments().contains(QStringLiteral("--counts-table-only")))
            for (const QString& p : {path, countedPath}) {
                hand::Connection c(QFile::encodeName(p).toStdString());
                dropTriggers(c);
            }
        hand::Connection handDb(QFile::encodeName(handPath).toStdString());
        handRounding(handDb);
        dropTriggers(handDb);
        // Another clerk's program on each side's set (its goods-in), which also reads the project's rows to compare.
        hand::Connection projectOther(QFile::encodeName(path).toStdString());
        hand::Connection handOther(QFile::encodeName(handPath).toStdString());
        const auto otherClerk = [&](bool byHand) -> hand::Connection& { return byHand ? handOther : projectOther; };
        // Each end stores its stocktake into the tables as the run found them (none stored): a side's earlier ends are
        // taken off before it counts again, so that every end writes the same lines into the same tables, whichever
        // side and however many ends came before.
        const auto forgetStocktakes = [](hand::Connection& c) {
            c.exec("BEGIN IMMEDIATE");
            c.exec("DELETE FROM 盘点信息详表");
            c.exec("DELETE FROM 盘点信息表");
            c.exec("COMMIT");
        };
        // The hand's stock rows made the project's again, so that both sides go on from the same stock.
        const auto syncHand = [&] {
            {
                hand::Statement attach(handDb.get(), "ATTACH DATABASE ? AS project");
                attach.bind(1, QFile::encodeName(path).toStdString());
                attach.run();
            }
            handDb.exec("BEGIN IMMEDIATE");
            handDb.exec("DELETE FROM main.库存信息表");
            handDb.exec("INSERT INTO main.库存信息表 SELECT * FROM project.库存信息表");
            handDb.exec("COMMIT");
            handDb.exec("DETACH DATABASE project");
        };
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
            [&] { handList(handDb, hand, true); });
        differs = compareListing(model, hand, status);
        out << QStringLiteral("showing %1 rows: %2 ms; by hand %3 ms; cells %4\n")
                   .arg(model.rowCount())
                   .arg(shown.project, 0, 'f', 1)
                   .arg(shown.baseline, 0, 'f', 1)
                   .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
        out.flush();
        ratios += bench::ratioLine("stocktake_window", shown.project, shown.baseline);
        processor += processorLine("stocktake_window", shown);
        if (!differs.isEmpty())
            throw Different(differs.toStdString());

        // ---- 新盘点, then the first 临时存盘 ----
        // Each side lists its stock afresh before its turn, as 新盘点 and 继续盘点 do.
        const auto relist = [&](bool byHand) {
            if (byHand)
                handList(handDb, hand, false);
            else
                model.setListing(Stocktake::listing(db, {}, kMask, model.spareListing()));
        };
        const auto unsave = [&](bool byHand) {
            const char* const never = "UPDATE 库存信息表 SET sjsl=NULL,sjdj=NULL,sjje=NULL,sysl=NULL,syje=NULL,"
                                      "pdrq=NULL,zmsl=NULL,zmdj=NULL,zmje=NULL,pdhm=NULL";
            if (byHand)
                handDb.exec(never);
            else
                sql::exec(db, QString::fromUtf8(never));
        };
        // Both sides start from the same stock and end with the same first 临时存盘.
        const bench::PairMs first = pairedWithSetup(
            runs,
            [&](bool byHand) {
                unsave(byHand);
                relist(byHand);
                if (!byHand)
                    model.startCount(kMask, kToday);
            },
            [&] {
                Stocktake::saveTemporary(db, model.count(), kMask);
                model.clearChanged();
            },
            [&] { handFirstSave(handDb, hand); });
        if (tableText(projectOther, kStockText) != tableText(handDb, kStockText))
            differs = QStringLiteral("the stock rows differ after the first 临时存盘");
        out << QStringLiteral(
                   "first 临时存盘 after 新盘点 of %1 rows: %2 ms; by hand (checked against its listing, one "
                   "UPDATE) %3 ms; stock rows %4\n")
                   .arg(model.rowCount())
                   .arg(first.project, 0, 'f', 1)
                   .arg(first.baseline, 0, 'f', 1)
                   .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
        out.flush();
        ratios += bench::ratioLine("stocktake_first_save", first.project, first.baseline);
        processor += processorLine("stocktake_first_save", first);
        if (!differs.isEmpty())
            throw Different(differs.toStdString());

        // ---- 100 rows counted anew and kept ----
        QList<int> hundred;
        for (int i = 0; i < 100; ++i)
            hundred << int(qint64(i) * model.rowCount() / 100);
        int round = 0;
        std::vector<Counted> counted;
        // Row i counted as its book quantity plus `n`, at its book price: in the model as the window types it (the
        // project's arithmetic), by hand from the hand's listing with the hand's own.
        const auto count = [&](bool byHand, int n) {
            const int decimals = hand::maskDecimals(kMask);
            counted.clear();
            if (!byHand) {
                countInModel(model, hundred, n);
                return;
            }
            for (int i : hundred) {
                const HandRow& r = hand.rows[size_t(i)];
                Counted& k = counted.emplace_back();
                k.at = size_t(i);
                const double book = hand::roundAmount(r.figure[2], decimals);
                const double quantity = hand::quantity(r.figure[0] + n);
                const double amount = hand::roundAmount(quantity * r.figure[1], decimals);
                k.figure[0] = quantity;
                k.figure[1] = r.figure[1];
                k.figure[2] = amount;
                k.figure[3] = hand::quantity(quantity - r.figure[0]);
                k.figure[4] = hand::roundAmount(amount - book, decimals);
                k.book[0] = r.figure[0];
                k.book[1] = r.figure[1];
                k.book[2] = book;
            }
        };
        const bench::PairMs kept = pairedWithSetup(
            keepRuns,
            [&](bool byHand) {
                relist(byHand);
                count(byHand, ++round);
            },
            [&] {
                Stocktake::saveTemporary(db, model.count(), kMask);
                model.clearChanged();
            },
            [&] { handSaveRows(handDb, hand, counted, false); });
        out << QStringLiteral("临时存盘 after changing 100 of %1 rows: %2 ms; by hand (each row checked as it is "
                              "written) %3 ms\n")
                   .arg(model.rowCount())
                   .arg(kept.project, 0, 'f', 1)
                   .arg(kept.baseline, 0, 'f', 1);
        out.flush();
        ratios += bench::ratioLine("stocktake_save_100", kept.project, kept.baseline);
        processor += processorLine("stocktake_save_100", kept);

        // ---- 结束盘点 with posting, 100 rows counted since the last 临时存盘, 20 moved since the listing ----
        // Another clerk's goods-in of 5 at each row's average on ten of the rows counted and ten others, after the
        // count was listed: those rows move by their lines' differences.
        QStringList movedSeqs;
        for (int i = 0; i < hundred.size(); i += 10)
            for (int at : {hundred.at(i), hundred.at(i) + 1})
                movedSeqs << QString::number(model.count().seqs->at(at));
        const QByteArray goodsIn = QStringLiteral("UPDATE 库存信息表 SET sl=sl+5, je=round(je+5*pjdj,2), "
                                                  "pjdj=round((je+5*pjdj)/(sl+5),2) WHERE seq IN (%1)")
                                       .arg(movedSeqs.join(QLatin1Char(',')))
                                       .toUtf8();
        int handRun = 0;
        QString lastProject;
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
        const auto countAndMove = [&](bool byHand, int n) {
            forgetStocktakes(otherClerk(byHand));
            relist(byHand);
            count(byHand, n);
            otherClerk(byHand).exec(goodsIn.constData());
        };
        const bench::PairMs ended = pairedWithSetup(
            runs, [&](bool byHand) { countAndMove(byHand, ++round); }, projectEnd,
            [&] { handEnd(handDb, handNumber(), hand, counted); });
        // The same count ended both ways from the same stock: every line, the header and every stock row alike; what
        // differs, else nothing.
        const auto endedAlike = [&](const std::function<void(bool, int)>& countAndMoveBy,
                                    const std::function<QString()>& endByProject) {
            syncHand();
            ++round;
            countAndMoveBy(false, round);
            const std::string projectNumber = endByProject().toStdString();
            countAndMoveBy(true, round);
            const std::string handNumbered = handNumber();
            handEnd(handDb, handNumbered, hand, counted);
            if (tableText(projectOther, kLinesText, projectNumber) != tableText(handDb, kLinesText, handNumbered))
                return QStringLiteral("the stocktake lines differ");
            if (tableText(projectOther, kHeaderText, projectNumber) != tableText(handDb, kHeaderText, handNumbered))
                return QStringLiteral("the stocktake headers differ");
            if (tableText(projectOther, kStockText) != tableText(handDb, kStockText))
                return QStringLiteral("the stock rows differ after the posting");
            return QString();
        };
        differs = endedAlike(countAndMove, [&] {
            projectEnd();
            return lastProject;
        });
        out << QStringLiteral(
                   "结束盘点 with posting of %1 rows, 100 counted since the last 临时存盘 and %2 moved since "
                   "the listing: %3 ms; by hand (INSERT … SELECT, one UPDATE, the moved rows one by one) "
                   "%4 ms; lines, header and stock %5\n")
                   .arg(model.rowCount())
                   .arg(movedSeqs.size())
                   .arg(ended.project, 0, 'f', 1)
                   .arg(ended.baseline, 0, 'f', 1)
                   .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
        ratios += bench::ratioLine("stocktake_end_post", ended.project, ended.baseline);
        processor += processorLine("stocktake_end_post", ended);
        if (!differs.isEmpty())
            throw Different(differs.toStdString());

        // ---- what being counted costs a writer ----
        // 临时存盘 and 结束盘点 with posting through the project on a counted set and on an uncounted one, each started
        // by 新盘点 and its first 临时存盘, with the same counts and goods-ins.
        {
            StocktakeModel countedModel, uncountedModel;
            hand::Connection countedClerk(QFile::encodeName(countedPath).toStdString());
            hand::Connection uncountedClerk(QFile::encodeName(uncountedPath).toStdString());
            const auto setOf = [&](bool uncounted) { return uncounted ? uncountedSet.db() : countedSet.db(); };
            const auto modelOf = [&](bool uncounted) -> StocktakeModel& {
                return uncounted ? uncountedModel : countedModel;
            };
            const auto listOn = [&](bool uncounted) {
                StocktakeModel& m = modelOf(uncounted);
                m.setListing(Stocktake::listing(setOf(uncounted), {}, kMask, m.spareListing()));
            };
            for (bool uncounted : {false, true}) {
                listOn(uncounted);
                modelOf(uncounted).startCount(kMask, kToday);
                Stocktake::saveTemporary(setOf(uncounted), modelOf(uncounted).count(), kMask);
                modelOf(uncounted).clearChanged();
            }
            const auto keepOn = [&](bool uncounted) {
                Stocktake::saveTemporary(setOf(uncounted), modelOf(uncounted).count(), kMask);
                modelOf(uncounted).clearChanged();
            };
            const auto endOn = [&](bool uncounted) {
                const QSqlDatabase on = setOf(uncounted);
                const DocumentNumber n = Stocktake::nextNumber(on, QDate(2026, 3, 10));
                const Stocktake::EndResult r = Stocktake::endAndPost(on, {n.number, n.serial, kToday, "超级管理员"},
                                                                     modelOf(uncounted).count(), kMask, true);
                if (r.status != Stocktake::EndStatus::Ended || !r.posted)
                    throw sql::Error("not ended and posted: " + r.postError);
            };
            const bench::PairMs keepCost = pairedWithSetup(
                keepRuns,
                [&](bool uncounted) {
                    listOn(uncounted);
                    countInModel(modelOf(uncounted), hundred, ++round);
                },
                [&] { keepOn(false); }, [&] { keepOn(true); });
            const bench::PairMs endCost = pairedWithSetup(
                costRuns,
                [&](bool uncounted) {
                    forgetStocktakes(uncounted ? uncountedClerk : countedClerk);
                    listOn(uncounted);
                    countInModel(modelOf(uncounted), hundred, ++round);
                    (uncounted ? uncountedClerk : countedClerk).exec(goodsIn.constData());
                },
                [&] { endOn(false); }, [&] { endOn(true); });
            out << QStringLiteral("processor time counted against uncounted: 临时存盘 of 100 rows %1 ms against %2 ms; "
                                  "结束盘点 with posting %3 ms against %4 ms\n")
                       .arg(keepCost.projectCpu, 0, 'f', 1)
                       .arg(keepCost.baselineCpu, 0, 'f', 1)
                       .arg(endCost.projectCpu, 0, 'f', 1)
                       .arg(endCost.baselineCpu, 0, 'f', 1);
            out.flush();
            ratios += bench::ratioLine("counted_over_uncounted_keep_cpu", keepCost.projectCpu, keepCost.baselineCpu);
            ratios += bench::ratioLine("counted_over_uncounted_endpost_cpu", endCost.projectCpu, endCost.baselineCpu);
        }

        // ---- the same through the window's own handlers: 临时存盘 and 结束盘点 as the clerk presses them ----
        forms::createAll({forms::entry<Tform_data>(), forms::entry<Tform_pddj>()});
        Tform_data::current()->openSet(path);
        dates::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        LoginState::instance().setLogin(QStringLiteral("超级管理员"), path, kToday);
        LoginState::instance().setSetSettings(kMask, QStringLiteral("0"), QStringLiteral("false"),
                                              QStringLiteral("true"));
        dialogs::Recorder boxes;
        auto* w = forms::get<Tform_pddj>();
        w->show();
        // 继续盘点, then the 100 rows counted as the clerk types them: each figure into its cell, and its echo.
        const auto windowCount = [&](int n) {
            w->ToolButton3Click();
            StocktakeGrid* grid = w->grid();
            for (int i : hundred) {
                const StocktakeRow& r = w->model()->rows().at(i);
                const QString quantity = hand::plain(r.numberOr0(pd::BookQuantity) + n);
                const QString price = r.text(pd::BookPrice);
                grid->setCurrent(i, pd::Price);
                grid->setText(i, pd::Price, price);
                w->Edit6Change();
                grid->setCurrent(i, pd::Quantity);
                grid->setText(i, pd::Quantity, quantity);
                w->Edit6Change();
            }
        };
        const auto windowSetup = [&](bool byHand, int n) {
            if (byHand) {
                relist(true);
                count(true, n);
            } else {
                windowCount(n);
            }
        };
        const auto windowKeep = [&] {
            boxes.clear();
            w->ToolButton9Click();
            if (boxes.texts() != QStringList{QStringLiteral("盘点临时存盘成功！")})
                throw sql::Error("not kept: " + boxes.texts().join(QLatin1Char('/')));
        };
        const bench::PairMs keptWindow = pairedWithSetup(
            keepRuns, [&](bool byHand) { windowSetup(byHand, ++round); }, windowKeep,
            [&] { handSaveRows(handDb, hand, counted, false); });
        // The same count kept both ways, from the same stock: every stock row alike.
        syncHand();
        ++round;
        windowSetup(false, round);
        windowKeep();
        const std::vector<std::string> keptByWindow = tableText(projectOther, kStockText);
        windowSetup(true, round);
        handSaveRows(handDb, hand, counted, false);
        if (keptByWindow != tableText(handDb, kStockText))
            differs = QStringLiteral("the stock rows differ after 临时存盘 through the window");
        out << QStringLiteral("临时存盘 through the window after changing 100 of %1 rows: %2 ms; by hand %3 ms; "
                              "stock rows %4\n")
                   .arg(w->model()->rowCount())
                   .arg(keptWindow.project, 0, 'f', 1)
                   .arg(keptWindow.baseline, 0, 'f', 1)
                   .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
        out.flush();
        ratios += bench::ratioLine("keep_100_window", keptWindow.project, keptWindow.baseline);
        processor += processorLine("keep_100_window", keptWindow);
        if (!differs.isEmpty())
            throw Different(differs.toStdString());

        QString windowNumber;
        const auto windowEnd = [&] {
            windowNumber = w->findChild<QLineEdit*>(QStringLiteral("Edit3"))->text();
            boxes.clear();
            boxes.script(dialogs::Button::Yes);
            boxes.script(dialogs::Button::Yes);
            w->ToolButton15Click();
            if (!boxes.texts().value(boxes.texts().size() - 1).startsWith(QStringLiteral("此次盘点成功！")))
                throw sql::Error("not ended and posted: " + boxes.texts().join(QLatin1Char('/')));
        };
        const auto windowCountAndMove = [&](bool byHand, int n) {
            forgetStocktakes(otherClerk(byHand));
            windowSetup(byHand, n);
            otherClerk(byHand).exec(goodsIn.constData());
        };
        const bench::PairMs endedWindow = pairedWithSetup(
            runs, [&](bool byHand) { windowCountAndMove(byHand, ++round); }, windowEnd,
            [&] { handEnd(handDb, handNumber(), hand, counted); });
        differs = endedAlike(windowCountAndMove, [&] {
            windowEnd();
            return windowNumber;
        });
        out << QStringLiteral("结束盘点 with posting through the window, 100 counted since the last 临时存盘 and %1 "
                              "moved since the listing: %2 ms; by hand %3 ms; lines, header and stock %4\n")
                   .arg(movedSeqs.size())
                   .arg(endedWindow.project, 0, 'f', 1)
                   .arg(endedWindow.baseline, 0, 'f', 1)
                   .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
        ratios += bench::ratioLine("end_post_window", endedWindow.project, endedWindow.baseline);
        processor += processorLine("end_post_window", endedWindow);
        forms::clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!differs.isEmpty())
            throw Different(differs.toStdString());
        // Nothing the project ran put counts or triggers into a set that had none.
        QStringList uncountedSets{handPath, uncountedPath};
        if (!countsCommits)
            uncountedSets << path;
        for (const QString& p : uncountedSets) {
            hand::Connection c(QFile::encodeName(p).toStdString());
            if (const std::string ours = hasOurs(c); !ours.empty())
                throw hand::Failure(p.toStdString() + " gained " + ours + " during the run");
        }
        out << processor << ratios;
    } catch (const Different& e) {
        out << "DIFFERENT " << e.what() << "\n";
        return 2;
    } catch (const Failure& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    } catch (const hand::Failure& e) {
        out << "hand version failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
