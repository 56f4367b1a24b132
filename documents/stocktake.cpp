#include "stocktake.h"
#include "entrychecks.h"

#include "common/dberror.h"
#include "common/exactsum.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/stocksteps.h"

#include <QSqlRecord>

#include <QHash>
#include <algorithm>
#include <numeric>

namespace documents {
namespace {

// A count is written as one idea: the grid's listing (StocktakeCount) into the stock rows it was listed from, each
// reached by its seq, checked first against what the count saw of it. There are two speeds of the same writes: whole
// statements over the listed rows, with the rows changed since the last 临时存盘 one by one (writeStarted,
// storeListedLines, writeWorking, postFromStock, markEnded); or, once the listed rows are no longer where the listing
// found them, every row on its own (saveRows, storeLines, postRows, markEnded).

const QString kColumns = QStringLiteral("ckmc, jm, bm, xh, gg, dw, sl, pjdj, je, sjsl, sjdj, sjje, sysl, syje, pdrq");
const QString kEmptyStatus = QStringLiteral("0条记录,合计:帐面金额0元,实际金额0元,损溢金额0元。");
constexpr int kProgressStep = 500;

// The statements of the row-by-row writes, each prepared once per connection (sql's statement cache), completed by
// the row's stock row (kByRow). A counted row keeps the book it was counted against beside its working figures
// (zmsl, zmdj, zmje), so that stock moved after the count stays when the count is posted. A row whose count has been
// ended holds that stocktake's number (pdhm) until a count is kept on it again.
const QString kSaveRow = QStringLiteral("UPDATE 库存信息表 SET sjsl=coalesce(?,sjsl), sjdj=coalesce(?,sjdj), "
                                        "sjje=coalesce(?,sjje), sysl=coalesce(?,sysl), syje=coalesce(?,syje), "
                                        "pdrq=coalesce(?,pdrq), zmsl=coalesce(?,zmsl), zmdj=coalesce(?,zmdj), "
                                        "zmje=coalesce(?,zmje), pdhm=NULL");
// A row whose counted quantity is empty is not counted: its count, amount, differences and kept book are emptied
// with it, so that the stock row agrees with itself; a price or date left empty keeps what was there.
const QString kUncountRow = QStringLiteral("UPDATE 库存信息表 SET sjsl=?, sjdj=coalesce(?,sjdj), sjje=?, sysl=?, "
                                           "syje=?, pdrq=coalesce(?,pdrq), zmsl=?, zmdj=?, zmje=?, pdhm=NULL");
const QString kExactRow = QStringLiteral("UPDATE 库存信息表 SET sjsl=?, sjdj=?, sjje=?, sysl=?, syje=?, pdrq=?, "
                                         "zmsl=?, zmdj=?, zmje=?, pdhm=NULL");
const QString kInsertLine = QStringLiteral("INSERT INTO 盘点信息详表 (pdhm, ") + kColumns +
                            QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
// A posted row's working figures read as its book afterwards (a price left empty: the book's), so that the count is
// over; the book it is counted against is its new book.
const QString kPostRow = QStringLiteral("UPDATE 库存信息表 SET sjsl=coalesce(?,sjsl), sjdj=coalesce(?,pjdj), "
                                        "sjje=coalesce(?,sjje), sysl=coalesce(?,sysl), syje=coalesce(?,syje), "
                                        "sl=coalesce(?,sl), pjdj=coalesce(?,pjdj), je=coalesce(?,je), "
                                        "zmsl=coalesce(?,sl), zmdj=coalesce(?,pjdj), zmje=coalesce(?,je), pdhm=?");
// A row that moved since it was counted: its new book, the working figures and the kept book as that book, the
// count's differences.
const QString kPostMoved = QStringLiteral("UPDATE 库存信息表 SET sl=?, pjdj=?, je=?, sjsl=?, sjdj=?, sjje=?, sysl=?, "
                                          "syje=?, zmsl=?, zmdj=?, zmje=?, pdhm=?");
// A row never counted keeps its book, and its working figures read as that book.
const QString kKeepBook = QStringLiteral(
    "UPDATE 库存信息表 SET sjsl=sl, sjdj=pjdj, sjje=je, sysl=0, syje=0, zmsl=sl, zmdj=pjdj, zmje=je, pdhm=?");
// A count ended without posting: the working figures stay as last kept, the row holds the stocktake's number and the
// book its line was counted against (the stock's book for a row not counted), so that it reads as in progress again
// only once the stock moves.
const QString kEndRow = QStringLiteral("UPDATE 库存信息表 SET pdhm=?, zmsl=?, zmdj=?, zmje=?");
const QString kEndUncounted = QStringLiteral("UPDATE 库存信息表 SET pdhm=?, zmsl=sl, zmdj=pjdj, zmje=je");
const QString kReadBook = QStringLiteral("SELECT sl, pjdj, je FROM 库存信息表");
// A counted row's stock row as it is now: its names and whether its warehouse and goods are master rows.
const QString kFindRow = QStringLiteral("SELECT s.ckmc, s.jm, s.bm, s.xh, s.gg, s.dw, "
                                        "EXISTS (SELECT 1 FROM 仓库信息表 w WHERE w.ckmc = s.ckmc), "
                                        "EXISTS (SELECT 1 FROM 货品信息表 g WHERE g.bm = s.bm) FROM 库存信息表 s");
const QString kMasters = QStringLiteral("SELECT EXISTS (SELECT 1 FROM 仓库信息表 WHERE ckmc=?), "
                                        "EXISTS (SELECT 1 FROM 货品信息表 WHERE bm=?)");
const QString kSaveEnding = QStringLiteral("无法临时存盘！");
const QString kEndEnding = QStringLiteral("无法结束盘点！");
const QString kChangedMeanwhile = QStringLiteral("盘点的库存记录已被其他用户改动，");

// A figure as a bound value: empty is NULL, typed text must be a number.
QVariant figure(const StocktakeRow& row, int column) {
    if (row.isEmpty(column))
        return QVariant(QMetaType::fromType<double>());
    const std::optional<double> v = row.number(column);
    if (!v) {
        const QString text = row.text(column);
        // A number the stock cannot hold to its last digit has its own refusal, whoever put it there.
        if (num::parseNumber(text) && !keepsEveryDigit(text))
            throw Failure(tooManyDigitsText());
        throw Failure(QStringLiteral("“%1”不是有效的数字").arg(dberror::cutForMessage(text)));
    }
    return *v;
}

// A total as a bound value.
QVariant figure(const QString& text) {
    return num::parseNumber(text).value_or(0);
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// A row that is stored as a line of the ended stocktake.
bool storedAsLine(const StocktakeRow& r) {
    return !r.isEmpty(pd::Warehouse) && !r.isEmpty(pd::Code) && Stocktake::counted(r);
}

QString goodsName(const StocktakeRow& r) {
    return r.isEmpty(pd::Name) ? r.text(pd::Code) : r.text(pd::Name);
}

// Whether the stock rows keep the book each count was counted against: a set made by an earlier version gains the
// columns when a program opens it for writing (common/setupgrade.h); until then it is read without them.
bool keepsBook(const QSqlDatabase& db) {
    return db.record(QStringLiteral("库存信息表")).contains(QStringLiteral("zmsl"));
}

// Whether the stock rows mark the counts that have been ended, beside the kept book (gained with it).
bool marksEnded(const QSqlDatabase& db) {
    const QSqlRecord record = db.record(QStringLiteral("库存信息表"));
    return record.contains(QStringLiteral("pdhm")) && record.contains(QStringLiteral("zmsl"));
}

// Why a counted row cannot be written: its goods or warehouse is no master row any more, or its stock row is gone.
// The goods comes first: a warehouse named as the count listed it may only have been renamed since.
QString goneText(const QString& warehouse, const QString& goods, bool warehouseThere, bool goodsThere,
                 const QString& ending) {
    if (!goodsThere)
        return QStringLiteral("货品【") + dberror::cutForMessage(goods) + QStringLiteral("】不存在，") + ending;
    if (!warehouseThere)
        return QStringLiteral("仓库【") + dberror::cutForMessage(warehouse) + QStringLiteral("】不存在，") + ending;
    return QStringLiteral("仓库【") + dberror::cutForMessage(warehouse) + QStringLiteral("】中货品【") +
           dberror::cutForMessage(goods) + QStringLiteral("】的库存已不存在，") + ending;
}

// A stock row's goods as a refusal names it: in its warehouse where it has one.
QString rowName(const QString& warehouse, const QString& goods) {
    const QString named = QStringLiteral("货品【") + dberror::cutForMessage(goods) + QStringLiteral("】");
    return warehouse.isEmpty()
               ? named
               : QStringLiteral("仓库【") + dberror::cutForMessage(warehouse) + QStringLiteral("】中") + named;
}

// The refusal for a counted row whose stock row is gone, naming what went with it.
StocktakeRefused goneRow(const QSqlDatabase& db, const StocktakeRow& r, const QString& ending) {
    const QList<QVariantList> there = sql::rowValues(db, kMasters, {r.text(pd::Warehouse), r.text(pd::Code)});
    const QVariantList flags = there.value(0);
    return StocktakeRefused(goneText(r.text(pd::Warehouse), r.isEmpty(pd::Name) ? r.text(pd::Code) : r.text(pd::Name),
                                     flags.value(0).toBool(), flags.value(1).toBool(), ending));
}

// Whether a stock row's book is no longer what the row listed shows (its value as the grid shows it).
bool movedSince(const StocktakeRow& r, const stock::Row& now, int decimals) {
    return r.numberOr0(pd::BookQuantity) != now.sl || r.numberOr0(pd::BookPrice) != now.pjdj ||
           r.numberOr0(pd::BookAmount) != num::roundAmount(now.je, decimals);
}

// A counted row that moved since it was listed: the stock as it is now moved by the count's line, its difference
// against the book as listed in quantity and in amount; the average follows from the two.
stock::Row countedOnTop(const StocktakeRow& r, stock::Row now, const QString& mask) {
    now.exists = true;
    return stock::receipt(now, r.numberOr0(pd::DiffQuantity), r.numberOr0(pd::DiffAmount),
                          stock::Precision::amounts(mask));
}

void report(const Progress& progress, int done, int total) {
    if (progress && (done % kProgressStep == 0 || done == total))
        progress(done, total);
}

// The where-clause and values of the criteria.
QString whereOf(const StocktakeCriteria& c, QVariantList& values) {
    if (!c.restricted)
        return {};
    QString where = QStringLiteral(" WHERE bm<>'0000000000'");
    if (!c.code.isEmpty()) {
        where += QStringLiteral(" AND bm=?");
        values << c.code;
    }
    if (!c.warehouse.isEmpty()) {
        where += QStringLiteral(" AND ckmc=?");
        values << c.warehouse;
    }
    return where;
}

// Count and sums as the status bar words them; `restricted` is 查询's shorter form.
QString sumsText(qlonglong count, const QVariant& book, const QVariant& counted, const QVariant& difference,
                 bool restricted) {
    if (count == 0)
        return kEmptyStatus;
    if (restricted)
        return QString::number(count) + QStringLiteral("条记录,帐面合计总金额") + num::plainNumber(book) +
               QStringLiteral("元");
    return QString::number(count) + QStringLiteral("条记录,合计:帐面金额") + num::plainNumber(book) +
           QStringLiteral("元,实际金额") + num::plainNumber(counted) + QStringLiteral("元,损溢金额") +
           num::plainNumber(difference) + QStringLiteral("元");
}

QString sumsText(const QSqlRecord& r, bool restricted) {
    return sumsText(r.value(0).toLongLong(), r.value(1), r.value(2), r.value(3), restricted);
}

// `list` without its elements, its memory kept when no one else holds it.
template <typename T> QList<T> emptied(QList<T> list) {
    if (!list.isDetached())
        return {};
    list.clear();
    return list;
}

// ---- the statements over the rows of a listing ----

// The listed rows of a count: its criteria and no row written since the listing.
QString listedRows(const StocktakeCount& c, QVariantList& values) {
    QString where = whereOf(c.criteria, values);
    where += (where.isEmpty() ? QStringLiteral(" WHERE") : QStringLiteral(" AND")) + QStringLiteral(" seq<=?");
    values << c.lastSeq;
    return where;
}

// A row of a count in its stock row: the one listed (its seq), wherever a rename has taken it.
const QString kByRow = QStringLiteral(" WHERE seq=?");

QVariantList keyOf(const StocktakeCount& c, int i) {
    return {c.seqs->at(i)};
}

// Every write is of a listing, whose rows know their stock rows and what they saw of them.
void requireListing(const StocktakeCount& c, const QString& ending) {
    if (!c.listed || !c.rows || !c.seqs || !c.seen || c.seqs->size() != c.rows->size() ||
        c.seen->size() != c.rows->size())
        throw Failure(QStringLiteral("盘点记录未列出，") + ending);
}

// The working figures of a count started by 新盘点 from the book and not kept since, in one statement over the
// listed rows: as 临时存盘 writes them (a figure left empty keeps what is there), or `exactly` as the grid shows
// them. Every such row is counted against its book. The rows it wrote.
int writeStarted(const QSqlDatabase& db, const StocktakeCount& c, int decimals, bool exactly) {
    QVariantList values{c.started};
    const QString where = listedRows(c, values);
    return sql::run(db,
                    QStringLiteral("UPDATE 库存信息表 SET %1, sjje=%2, sysl=0, syje=0, pdrq=?, zmsl=sl, zmdj=pjdj, "
                                   "zmje=%2, pdhm=NULL")
                            .arg(exactly ? QStringLiteral("sjsl=sl, sjdj=pjdj")
                                         : QStringLiteral("sjsl=coalesce(sl,sjsl), sjdj=coalesce(pjdj,sjdj)"),
                                 sql::roundedAmount(db, QStringLiteral("coalesce(je,0)"), decimals)) +
                        where,
                    values);
}

// The working figures of one row for its stock row: counted quantity, price, amount, surplus quantity, amount, the
// date, and the book it was counted against (none for a row not counted).
QVariantList workingFigures(const StocktakeRow& r) {
    const QVariant none(QMetaType::fromType<double>());
    const bool counted = Stocktake::counted(r);
    return {figure(r, pd::Quantity),
            figure(r, pd::Price),
            figure(r, pd::Amount),
            figure(r, pd::DiffQuantity),
            figure(r, pd::DiffAmount),
            textOrNull(r.text(pd::Date)),
            counted ? figure(r, pd::BookQuantity) : none,
            counted ? figure(r, pd::BookPrice) : none,
            counted ? figure(r, pd::BookAmount) : none};
}

// Whether a row's amounts are what the grid writes: numbers at the set's decimals, so that the stock row read back
// through sql::roundedAmount() gives them again.
bool amountsAsWritten(const StocktakeRow& r, int decimals) {
    for (int c : {pd::Amount, pd::DiffAmount}) {
        const std::optional<double> v = r.number(c);
        if (!v || num::roundAmount(*v, decimals) != *v)
            return false;
    }
    return true;
}

} // namespace

StocktakeListing Stocktake::listing(const QSqlDatabase& db, const StocktakeCriteria& criteria, const QString& mask,
                                    StocktakeListing storage) {
    StocktakeListing out;
    out.rows = emptied(std::move(storage.rows));
    out.seqs = emptied(std::move(storage.seqs));
    out.seen = emptied(std::move(storage.seen));
    out.names = std::move(storage.names);
    out.names.restart();
    StocktakeNames& names = out.names;
    StocktakeDates dates;
    out.criteria = criteria;
    out.mask = mask;
    QVariantList values;
    const QString where = whereOf(criteria, values);
    const int decimals = num::maskDecimals(mask);
    qlonglong count = 0;
    num::ExactSum sums[3]; // the status a clerk reads: decimal sums of the amounts
    bool summed[3] = {false, false, false};
    const int summedColumns[3] = {pd::BookAmount, pd::Amount, pd::DiffAmount};
    // A set made by an earlier version keeps no book with its counts: they read as counted against the book now.
    const QString kept = keepsBook(db) ? QStringLiteral(", zmsl, zmdj, zmje") : QStringLiteral(", NULL, NULL, NULL");
    const QString ended =
        marksEnded(db) ? QStringLiteral(", CASE WHEN pdhm IS NULL THEN 0 ELSE 1 END") : QStringLiteral(", 0");
    // Read before the rows: a stocktake stored in between is taken as stored since.
    out.lastStocktake = sql::scalar(db, QStringLiteral("SELECT coalesce(max(seq), 0) FROM 盘点信息表")).toLongLong();
    constexpr int keptAt = pd::Columns + 1;
    constexpr int endedAt = keptAt + 3;
    for (sql::RowStream q(db,
                          QStringLiteral("SELECT ") + kColumns + QStringLiteral(", seq") + kept + ended +
                              QStringLiteral(" FROM 库存信息表") + where + QStringLiteral(" ORDER BY seq"),
                          values);
         q.next();) {
        StocktakeRow& r = out.rows.emplace_back();
        std::array<QByteArrayView, StocktakeRow::kNames> texts;
        q.utf8(pd::Warehouse, StocktakeRow::kNames, texts.data());
        names.set(r, texts);
        std::array<double, 8> figures;
        quint8 nulls = quint8(q.reals(pd::BookQuantity, 8, figures.data()));
        const auto figure = [&](int column) { return figures[column - pd::BookQuantity]; };
        const auto isNull = [&](int column) { return (nulls & (1u << (column - pd::BookQuantity))) != 0; };
        StocktakeSeen& seen = out.seen.emplace_back();
        seen.quantity = figure(pd::Quantity);
        seen.price = figure(pd::Price);
        seen.flags =
            quint8((isNull(pd::Quantity) ? StocktakeSeen::NoQuantity : 0) |
                   (isNull(pd::Price) ? StocktakeSeen::NoPrice : 0) | (q.integer(endedAt) ? StocktakeSeen::Ended : 0));
        // A row whose count has been ended is in progress again only once its stock has left the book it ended at.
        bool inProgress = false;
        if (seen.flags & StocktakeSeen::Ended) {
            std::array<double, 3> book;
            q.reals(keptAt, 3, book.data());
            inProgress = book[0] != figure(pd::BookQuantity) || book[1] != figure(pd::BookPrice);
        } else {
            inProgress = figure(pd::Quantity) != figure(pd::BookQuantity) || figure(pd::Price) != figure(pd::BookPrice);
        }
        // A counted row shows the book it was counted against, and the differences against it.
        bool counted = false;
        if (!q.isNull(keptAt) && !isNull(pd::Quantity)) {
            counted = true;
            std::array<double, 3> book;
            const quint8 bookNulls = quint8(q.reals(keptAt, 3, book.data()));
            const stock::Row now{true, figures[0], figures[2], figures[1]};
            for (int i = 0; i < 3; ++i)
                figures[i] = book[i];
            nulls = quint8((nulls & ~7u) | (bookNulls & 7u));
            if (book[0] != now.sl || book[1] != now.pjdj ||
                num::roundAmount(book[2], decimals) != num::roundAmount(now.je, decimals))
                out.moved.insert(int(out.rows.size()) - 1, now);
        }
        r.setListedFigures(figures, nulls, decimals);
        if (counted) {
            r.setNumber(pd::DiffQuantity, difference(figure(pd::Quantity), figure(pd::BookQuantity)));
            if (!isNull(pd::Amount)) {
                const double difference =
                    num::roundAmount(figure(pd::Amount), decimals) - num::roundAmount(figure(pd::BookAmount), decimals);
                r.setAmount(pd::DiffAmount, difference, decimals);
                figures[pd::DiffAmount - pd::BookQuantity] = difference;
                nulls = quint8(nulls & ~(1u << (pd::DiffAmount - pd::BookQuantity)));
            }
        }
        for (int i = 0; i < 3; ++i) {
            const int f = summedColumns[i] - pd::BookQuantity;
            if (!(nulls & (1u << f))) {
                sums[i] += figures[f];
                summed[i] = true;
            }
        }
        dates.set(r, q.utf8(pd::Date));
        ++count;
        const qint64 seq = q.integer(pd::Columns);
        out.seqs.append(seq);
        out.lastSeq = std::max(out.lastSeq, seq);
        if (!out.inProgress && (inProgress || (counted && !(seen.flags & StocktakeSeen::Ended) &&
                                               (figure(pd::Quantity) != figure(pd::BookQuantity) ||
                                                figure(pd::Price) != figure(pd::BookPrice)))))
            out.inProgress = true;
    }
    const auto sum = [&](int i) { return summed[i] ? QVariant(sums[i].value()) : QVariant(); };
    out.status = sumsText(count, sum(0), sum(1), sum(2), criteria.restricted);
    return out;
}

bool Stocktake::numberTaken(const QSqlDatabase& db, const QString& number) {
    return sql::scalar(db, QStringLiteral("SELECT 1 FROM 盘点信息表 WHERE pdhm=? LIMIT 1"), {number}).isValid();
}

DocumentNumber Stocktake::nextNumber(const QSqlDatabase& db, const QDate& today) {
    return DocumentNumbering::next(db, QStringLiteral("盘点信息表"), QStringLiteral("pdrq"), QStringLiteral("PDD-"),
                                   true, today);
}

void Stocktake::resetCount(StocktakeRow& row, const QString& mask, const QString& today) {
    row.resetWork(StocktakeRow::Reset(num::maskDecimals(mask), today));
}

void Stocktake::startCount(StocktakeRow& row, const QString& mask, const QString& today) {
    row.copyCell(pd::Quantity, row, pd::BookQuantity);
    row.copyCell(pd::Price, row, pd::BookPrice);
    row.copyCell(pd::Amount, row, pd::BookAmount);
    row.setNumber(pd::DiffQuantity, 0);
    row.setAmount(pd::DiffAmount, 0, num::maskDecimals(mask));
    row.setText(pd::Date, today);
}

void Stocktake::setBook(StocktakeRow& row, const stock::Row& book, const QString& mask) {
    row.setNumber(pd::BookQuantity, book.sl);
    row.setNumber(pd::BookPrice, book.pjdj);
    row.setAmount(pd::BookAmount, book.je, num::maskDecimals(mask));
}

void Stocktake::zeroUnchanged(StocktakeRow& row, const QString& mask) {
    row.zeroUnchanged(StocktakeRow::Reset(num::maskDecimals(mask), QString()), false);
}

double Stocktake::difference(double counted, double book) {
    if (counted == book)
        return 0;
    // The figures' own decimals: what the binary difference adds beyond them is no part of it.
    const auto decimals = [](double v) {
        const QString t = num::plainNumber(v);
        if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            return -1;
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        return dot < 0 ? 0 : int(t.size() - dot - 1);
    };
    const int a = decimals(counted), b = decimals(book);
    // A figure written with an exponent has no decimals to go by.
    if (a < 0 || b < 0)
        return counted - book;
    const int places = std::max(a, b);
    const double d = QString::number(counted - book, 'f', places).toDouble();
    return d == 0 ? 0.0 : d;
}

bool Stocktake::recompute(StocktakeRow& row, const QString& mask) {
    // An emptied count: the row reads as one not counted, its amount and differences with it.
    if (row.isEmpty(pd::Quantity)) {
        for (int column : {pd::Amount, pd::DiffQuantity, pd::DiffAmount})
            row.clear(column);
        return true;
    }
    if (row.isEmpty(pd::Price))
        return true;
    const std::optional<double> q = row.number(pd::Quantity);
    const std::optional<double> p = row.number(pd::Price);
    if (!q || !p)
        return false;
    const int decimals = num::maskDecimals(mask);
    const double amount = num::roundAmount(*q * *p, decimals);
    row.setAmount(pd::Amount, amount, decimals);
    row.setNumber(pd::DiffQuantity, difference(*q, row.numberOr0(pd::BookQuantity)));
    // Counted less book as their decimal figures, so that the row's surplus is exactly its amounts' difference.
    num::ExactSum difference;
    difference.add(amount);
    difference.add(-row.numberOr0(pd::BookAmount));
    row.setAmount(pd::DiffAmount, difference.fixed(decimals).toDouble(), decimals);
    return true;
}

void StocktakeSums::add(const StocktakeRow& row, int sign) {
    // The summed cells are written by the window, never typed: a text that is no number adds nothing.
    const auto take = [&](num::ExactSum& sum, int column) {
        if (const std::optional<double> v = row.number(column))
            sum.add(sign * *v);
    };
    take(book, pd::BookAmount);
    if (!Stocktake::counted(row)) {
        take(counted, pd::BookAmount);
        return;
    }
    take(counted, pd::Amount);
    take(difference, pd::DiffAmount);
}

StocktakeTotals StocktakeSums::totals(const QString& mask) const {
    const int places = num::maskDecimals(mask);
    return {book.fixed(places), counted.fixed(places), difference.fixed(places), true};
}

StocktakeTotals Stocktake::totals(const StocktakeRows& rows, const QString& mask) {
    StocktakeSums sums;
    bool ok = true;
    for (const StocktakeRow& r : rows) {
        sums.add(r);
        for (int column : {pd::BookAmount, pd::Amount, pd::DiffAmount})
            ok = ok && (r.isEmpty(column) || r.number(column));
    }
    StocktakeTotals t = sums.totals(mask);
    t.ok = ok;
    return t;
}

QString Stocktake::totalsText(int rows, const StocktakeTotals& t) {
    if (rows == 0)
        return kEmptyStatus;
    return QString::number(rows) + QStringLiteral("条记录,合计:帐面金额") + t.book + QStringLiteral("元,实际金额") +
           t.counted + QStringLiteral("元,损溢金额") + t.difference + QStringLiteral("元");
}

QString Stocktake::bookTotalText(int rows, const StocktakeTotals& t) {
    if (rows == 0)
        return kEmptyStatus;
    return QString::number(rows) + QStringLiteral("条记录,帐面合计总金额") + t.book + QStringLiteral("元");
}

bool Stocktake::counted(const StocktakeRow& row) {
    return !row.isEmpty(pd::Quantity);
}

QString Stocktake::movedNotice(const QStringList& goods) {
    constexpr int kNamed = 3;
    if (goods.isEmpty())
        return {};
    QString names = goods.mid(0, kNamed).join(QStringLiteral("、"));
    if (goods.size() > kNamed)
        names += QStringLiteral("等%1项").arg(goods.size());
    return QStringLiteral("盘点期间库存有变动，已按盘点差额过帐：") + names;
}

namespace {

// The stock writers' lock, first in every write of a count.
void beginWrite(const QSqlDatabase& db) {
    stock::lockForPosting(db);
}

// ---- another clerk's count ----

// How a stock row has changed under a count since it saw the row: counted by another clerk (its count is no longer
// the one seen), or moved to another unit (the count's figures are in the old one).
enum class Clash { None, Counted, Unit };

Clash clashOf(const StocktakeCount& c, int i, const StocktakeSeen& now, QByteArrayView unit) {
    if (!c.rows->at(i).sameName(pd::Unit, unit))
        return Clash::Unit;
    return c.seen->at(i) == now ? Clash::None : Clash::Counted;
}

// A stock row's count as a read of its sjsl, sjdj (at `first`) and its ended mark (at `first` + 2) gives it.
StocktakeSeen seenIn(const sql::RowStream& q, int first) {
    StocktakeSeen s;
    double work[2];
    const quint32 nulls = q.reals(first, 2, work);
    s.quantity = work[0];
    s.price = work[1];
    s.flags = quint8(((nulls & 1) ? StocktakeSeen::NoQuantity : 0) | ((nulls & 2) ? StocktakeSeen::NoPrice : 0) |
                     (q.integer(first + 2) ? StocktakeSeen::Ended : 0));
    return s;
}

const QString kCountNow = QStringLiteral("sjsl, sjdj, CASE WHEN pdhm IS NULL THEN 0 ELSE 1 END");

// The refusal for row `i` of a count, naming its goods as its stock row names them now.
StocktakeRefused clashRefusal(const QSqlDatabase& db, const StocktakeCount& c, int i, Clash clash,
                              const QString& ending) {
    const QVariantList now =
        sql::rowValues(db, QStringLiteral("SELECT ckmc, jm, bm FROM 库存信息表") + kByRow, keyOf(c, i)).value(0);
    const QString name = now.value(1).toString();
    return StocktakeRefused(rowName(now.value(0).toString(), name.isEmpty() ? now.value(2).toString() : name) +
                            (clash == Clash::Unit ? QStringLiteral("的单位在上一时刻已被其它用户更换，")
                                                  : QStringLiteral("在上一时刻已被其它用户盘点，")) +
                            ending);
}

// The listed rows as the stock holds them now, from one read of the listed rows: those whose book is no longer the
// one the grid shows (with their book now), and whether the rows the listing's criteria find now are exactly the
// rows listed (none gone or renamed away, none renamed into them). A row counted by another clerk since this count
// saw it, or moved to another unit, refuses the write with `ending`.
struct ListedNow {
    QList<QPair<int, stock::Row>> moved;
    bool allThere = true;
};

ListedNow listedNow(const QSqlDatabase& db, const StocktakeCount& c, int decimals, const QString& ending) {
    ListedNow out;
    QVariantList values;
    const QString where = listedRows(c, values);
    const QList<qint64>& seqs = *c.seqs;
    qsizetype i = 0, there = 0;
    bool others = false;
    int clashAt = -1;
    Clash clash = Clash::None;
    for (sql::RowStream q(db,
                          QStringLiteral("SELECT seq, sl, pjdj, je, dw, ") + kCountNow +
                              QStringLiteral(" FROM 库存信息表") + where + QStringLiteral(" ORDER BY seq"),
                          values);
         q.next();) {
        const qint64 seq = q.integer(0);
        while (i < seqs.size() && seqs.at(i) < seq)
            ++i;
        if (i == seqs.size() || seqs.at(i) != seq) {
            others = true;
            if (i == seqs.size())
                break;
            continue;
        }
        ++there;
        if (clashAt < 0) {
            clash = clashOf(c, int(i), seenIn(q, 5), q.utf8(4));
            if (clash != Clash::None)
                clashAt = int(i);
        }
        const stock::Row now{true, q.real(1), q.real(3), q.real(2)};
        if (movedSince(c.rows->at(i), now, decimals))
            out.moved.append({int(i), now});
        ++i;
    }
    if (clashAt >= 0)
        throw clashRefusal(db, c, clashAt, clash, ending);
    out.allThere = there == seqs.size() && !others;
    return out;
}

// A listed row whose count another clerk has ended since this count saw it refuses the write with `ending`, naming its
// goods, as the end refuses it: what this count kept or types is no longer the count the stock row holds. One read of
// the listed rows that are ended now.
void refuseEndedSince(const QSqlDatabase& db, const StocktakeCount& c, const QString& ending) {
    QVariantList values;
    const QString where = listedRows(c, values);
    const QList<qint64>& seqs = *c.seqs;
    for (sql::RowStream q(db,
                          QStringLiteral("SELECT seq, ") + kCountNow + QStringLiteral(" FROM 库存信息表") + where +
                              QStringLiteral(" AND pdhm IS NOT NULL ORDER BY seq"),
                          values);
         q.next();) {
        const auto at = std::lower_bound(seqs.begin(), seqs.end(), q.integer(0));
        if (at == seqs.end() || *at != q.integer(0))
            continue; // not listed
        const int i = int(at - seqs.begin());
        if (c.seen->at(i) != seenIn(q, 1))
            throw clashRefusal(db, c, i, Clash::Counted, ending);
    }
}

// Whether a count may have been ended since this count was listed: every end stores its stocktake in the same
// transaction as it marks the rows, so without a stocktake newer than the listing no listed row has been marked since.
bool endedSince(const QSqlDatabase& db, const StocktakeCount& c) {
    if (c.lastStocktake < 0)
        return true;
    return sql::scalar(db, QStringLiteral("SELECT 1 FROM 盘点信息表 WHERE seq>? LIMIT 1"), {c.lastStocktake}).isValid();
}

// Why row `i` of a count changed no stock row: it has been counted by another clerk or moved to another unit, or it
// is gone (a refusal only for a counted row); nothing when it is gone and was not counted.
std::optional<StocktakeRefused> unwritten(const QSqlDatabase& db, const StocktakeCount& c, int i, bool checked,
                                          const QString& ending) {
    const StocktakeRow& r = c.rows->at(i);
    if (checked) {
        for (sql::RowStream q(db,
                              QStringLiteral("SELECT dw, ") + kCountNow + QStringLiteral(" FROM 库存信息表") + kByRow,
                              keyOf(c, i));
             q.next();) {
            const Clash clash = clashOf(c, i, seenIn(q, 1), q.utf8(0));
            return clashRefusal(db, c, i, clash == Clash::None ? Clash::Counted : clash, ending);
        }
    }
    if (Stocktake::counted(r))
        return goneRow(db, r, ending);
    return std::nullopt;
}

// The non-empty working cells of the rows at `changed` into their stock rows, with the book each counted row was
// counted against (a row not counted empties its count, amount and differences), inside the caller's transaction. When
// `checked`, a row is written only while its count is the one this count saw and its unit the one listed; else the save
// is refused. A counted row whose stock row is gone refuses the save.
void saveRows(const QSqlDatabase& db, const StocktakeCount& c, const QList<int>& changed, bool checked,
              const Progress& progress) {
    const QString guard = QStringLiteral(" AND ") + sql::sameAs(db, QStringLiteral("sjsl")) + QStringLiteral(" AND ") +
                          sql::sameAs(db, QStringLiteral("sjdj")) +
                          QStringLiteral(" AND coalesce(dw,'')=? AND pdhm IS %1NULL");
    // Each looked up once for the loop, when first needed: unchecked, checked on a count open or ended; of a counted
    // row, or of one not counted.
    std::optional<sql::Statement> statements[2][3];
    const auto statementFor = [&](bool counted, int kind) -> sql::Statement& {
        std::optional<sql::Statement>& s = statements[counted ? 0 : 1][kind];
        if (!s) {
            const QString statement = (counted ? kSaveRow : kUncountRow) + kByRow;
            s.emplace(db,
                      kind == 0 ? statement : statement + guard.arg(kind == 1 ? QString() : QStringLiteral("NOT ")));
        }
        return *s;
    };
    const QVariant none(QMetaType::fromType<double>());
    const int total = int(changed.size());
    for (int i = 0; i < total; ++i) {
        const int at = changed.at(i);
        const StocktakeRow& r = c.rows->at(at);
        QVariantList values = workingFigures(r) + keyOf(c, at);
        int kind = 0;
        if (checked) {
            const StocktakeSeen& seen = c.seen->at(at);
            values << ((seen.flags & StocktakeSeen::NoQuantity) ? none : QVariant(seen.quantity))
                   << ((seen.flags & StocktakeSeen::NoPrice) ? none : QVariant(seen.price))
                   << QVariant(r.isEmpty(pd::Unit) ? QStringLiteral("") : r.text(pd::Unit));
            kind = (seen.flags & StocktakeSeen::Ended) ? 2 : 1;
        }
        if (statementFor(Stocktake::counted(r), kind).run(values) == 0)
            if (const std::optional<StocktakeRefused> refused = unwritten(db, c, at, checked, kSaveEnding))
                throw *refused;
        report(progress, i + 1, total);
    }
}

// What the stock rows of the rows written (`all` of them, or those at `changed`) hold where a counted quantity or
// price was left empty: the figure already there, or the book a started count wrote, which the grid does not show.
StocktakeKept readBack(const QSqlDatabase& db, const StocktakeCount& c, bool all) {
    StocktakeKept kept;
    const QString read = QStringLiteral("SELECT ") + kCountNow + QStringLiteral(" FROM 库存信息表") + kByRow;
    const auto look = [&](int i) {
        const StocktakeRow& r = c.rows->at(i);
        if (!r.isEmpty(pd::Quantity) && !r.isEmpty(pd::Price))
            return;
        for (sql::RowStream q(db, read, keyOf(c, i)); q.next();)
            kept.append({i, seenIn(q, 0)});
    };
    if (all) {
        for (int i = 0; i < int(c.rows->size()); ++i)
            look(i);
    } else {
        for (int i : c.changed)
            look(i);
    }
    return kept;
}

} // namespace

StocktakeKept Stocktake::saveTemporary(const QSqlDatabase& db, const StocktakeCount& count, const QString& mask,
                                       const Progress& progress) {
    requireListing(count, kSaveEnding);
    const int decimals = num::maskDecimals(mask);
    sql::Transaction tx(db);
    beginWrite(db);
    QList<int> rows = count.changed;
    // Each row written is checked against what the count saw of it, unless a check over the listed rows did.
    bool checked = true;
    if (!count.started.isEmpty()) {
        // A count started by 新盘点 writes every listed row: a row counted by another clerk since refuses it first.
        const ListedNow now = listedNow(db, count, decimals, kSaveEnding);
        if (now.allThere && writeStarted(db, count, decimals, false) == count.rows->size()) {
            // A row whose stock moved since it was listed is kept as the grid shows it.
            for (const auto& moved : now.moved)
                rows << moved.first;
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            checked = false;
        } else {
            // Some listed rows are no longer where the listing found them (renamed or gone): every row on its own.
            checked = !now.allThere;
            rows.resize(count.rows->size());
            std::iota(rows.begin(), rows.end(), 0);
        }
    } else if (endedSince(db, count)) {
        // A count another clerk ended since is refused as its end would be, whatever this count typed since.
        refuseEndedSince(db, count, kSaveEnding);
    }
    saveRows(db, count, rows, checked, progress);
    StocktakeKept kept = readBack(db, count, !count.started.isEmpty());
    tx.commit();
    return kept;
}

namespace {

// The header of an ended stocktake whose lines are stored, its amounts the sums of those lines, inside the caller's
// transaction.
StocktakeTotals storeHeader(const QSqlDatabase& db, const StocktakeHeader& header, const QString& mask) {
    const QVariantList sums =
        sql::rowValues(db,
                       QStringLiteral("SELECT %1, %2, %3 FROM 盘点信息详表 WHERE pdhm=?")
                           .arg(sql::exactSum(db, QStringLiteral("je")), sql::exactSum(db, QStringLiteral("sjje")),
                                sql::exactSum(db, QStringLiteral("syje"))),
                       {header.number})
            .value(0);
    // Each total the exact sum of its lines, rounded once to the amount format.
    const auto total = [&](int i) {
        num::ExactSum sum;
        sum.add(sums.value(i));
        return sum.fixed(num::maskDecimals(mask));
    };
    StocktakeTotals t;
    t.book = total(0);
    t.counted = total(1);
    t.difference = total(2);
    sql::insertRow(db, QStringLiteral("盘点信息表"),
                   {{"pdhm", header.number},
                    {"pdrq", textOrNull(header.date)},
                    {"je", figure(t.book)},
                    {"sjje", figure(t.counted)},
                    {"syje", figure(t.difference)},
                    {"zzy", header.operatorName},
                    {"bh", header.serial}});
    return t;
}

// The refusal for a stock row as kFindRow reads it whose warehouse or goods is no master row; nothing when both are.
std::optional<StocktakeRefused> masterRefusal(const QVariantList& now, const QString& ending) {
    const bool warehouse = now.at(StocktakeRow::kNames).toBool();
    const bool goods = now.at(StocktakeRow::kNames + 1).toBool();
    if (warehouse && goods)
        return std::nullopt;
    const QString name = now.at(pd::Name).toString();
    return StocktakeRefused(goneText(now.at(pd::Warehouse).toString(),
                                     name.isEmpty() ? now.at(pd::Code).toString() : name, warehouse, goods, ending));
}

// One line per counted row with a warehouse and a code, from the grid under the names its stock row holds now,
// inside the caller's transaction. A counted row whose stock row, warehouse or goods is gone refuses the end.
void storeLines(const QSqlDatabase& db, const QString& number, const StocktakeCount& c, const Progress& progress) {
    const QString find = kFindRow + kByRow + QStringLiteral(" ORDER BY s.seq LIMIT 1");
    const StocktakeRows& rows = *c.rows;
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const StocktakeRow& r = rows.at(i);
        if (storedAsLine(r)) {
            const QList<QVariantList> found = sql::rowValues(db, find, keyOf(c, i));
            if (found.isEmpty())
                throw goneRow(db, r, kEndEnding);
            if (const std::optional<StocktakeRefused> refused = masterRefusal(found.first(), kEndEnding))
                throw *refused;
            QVariantList values{number};
            for (int n = pd::Warehouse; n <= pd::Unit; ++n)
                values << found.first().at(n);
            for (int n = pd::BookQuantity; n <= pd::DiffAmount; ++n)
                values << figure(r, n);
            values << textOrNull(r.text(pd::Date));
            sql::run(db, kInsertLine, values);
        }
        report(progress, i + 1, total);
    }
}

// A counted row that moved since it was counted: its new book into its stock row; its goods named in `moved`.
void postMoved(const QSqlDatabase& db, const StocktakeCount& c, int i, const stock::Row& now, const QString& mask,
               const QString& number, QStringList* moved) {
    const StocktakeRow& r = c.rows->at(i);
    const stock::Row after = countedOnTop(r, now, mask);
    sql::run(db, kPostMoved + kByRow,
             QVariantList{after.sl, after.pjdj, after.je, after.sl, after.pjdj, after.je, figure(r, pd::DiffQuantity),
                          figure(r, pd::DiffAmount), after.sl, after.pjdj, after.je, textOrNull(number)} +
                 keyOf(c, i));
    if (moved)
        *moved << goodsName(r);
}

// The count of the grid's rows into their stock rows, one by one, inside the caller's transaction, each marked with the
// stocktake `number` that ended it. A counted row whose stock row is gone fails the posting.
void postRows(const QSqlDatabase& db, const StocktakeCount& c, const QString& mask, const QString& number,
              const Progress& progress, QStringList* moved) {
    const int decimals = num::maskDecimals(mask);
    const QString where = kByRow;
    const QVariant ended = textOrNull(number);
    const StocktakeRows& rows = *c.rows;
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const StocktakeRow& r = rows.at(i);
        const QVariantList key = keyOf(c, i);
        if (!Stocktake::counted(r)) {
            sql::run(db, kKeepBook + where, QVariantList{ended} + key);
            report(progress, i + 1, total);
            continue;
        }
        const QVariant quantity = figure(r, pd::Quantity);
        const QVariant price = figure(r, pd::Price);
        const QVariant amount = figure(r, pd::Amount);
        const QVariant diffQuantity = figure(r, pd::DiffQuantity);
        const QVariant diffAmount = figure(r, pd::DiffAmount);
        const QList<QSqlRecord> book = sql::rows(db, kReadBook + where + QStringLiteral(" ORDER BY seq LIMIT 1"), key);
        if (book.isEmpty())
            throw goneRow(db, r, QStringLiteral("无法过帐！"));
        const stock::Row now{true, book.value(0).value(0).toDouble(), book.value(0).value(2).toDouble(),
                             book.value(0).value(1).toDouble()};
        if (movedSince(r, now, decimals))
            postMoved(db, c, i, now, mask, number, moved);
        else
            sql::run(db, kPostRow + where,
                     QVariantList{quantity, price, amount, diffQuantity, diffAmount, quantity, price, amount, quantity,
                                  price, amount, ended} +
                         key);
        report(progress, i + 1, total);
    }
}

const QString kNamed = QStringLiteral(" AND coalesce(ckmc,'')<>'' AND coalesce(bm,'')<>''");

// The grid's rows a statement over the listed rows takes as they are shown, at most this many a statement: each
// costs it twelve values.
constexpr int kGridRowsAStatement = 1000;

// The lines of a listed count in the order listed, inside the caller's transaction, without writing its stock rows:
// the rows at `fromGrid` (in order) as the grid shows them under the names their stock rows hold now, every other
// row as its stock row holds what the grid shows of it (a count started by 新盘点 and not kept since as its book,
// else as its working figures). One statement reads the listed rows in order and takes the grid's rows from a table
// of values within it (more of them a range of rows each), so that the lines are written in one pass: a statement
// per row between them would write the lines' index pages again each time. The lines stored.
int storeListedLines(const QSqlDatabase& db, const QString& number, const StocktakeCount& c, int decimals,
                     const QList<int>& fromGrid) {
    QVariantList head{number};
    QVariantList values;
    // Each range bounded on both sides by the rows it lies between (the last one by the newest row listed), so that
    // it reads only those rows.
    QString where = whereOf(c.criteria, values);
    where += (where.isEmpty() ? QStringLiteral(" WHERE") : QStringLiteral(" AND")) + QStringLiteral(" seq>? AND seq<?");
    const auto rounded = [&](const QString& expression) { return sql::roundedAmount(db, expression, decimals); };
    // A line's figures from its stock row, in kColumns' order from sl: a started count's from the book, else the book
    // the row was counted against where the stock row keeps it (else its book), its working figures, and the
    // differences against that book; amounts rounded as the grid shows them (an empty one 0), a date only when
    // there is one.
    QStringList figures;
    QString counted;
    if (!c.started.isEmpty()) {
        const QString book = rounded(QStringLiteral("coalesce(je,0)"));
        figures = {QStringLiteral("sl"), QStringLiteral("pjdj"), book,
                   QStringLiteral("sl"), QStringLiteral("pjdj"), book,
                   QStringLiteral("0"),  QStringLiteral("0"),    QStringLiteral("?")};
        counted = QStringLiteral("sl IS NOT NULL");
        head << c.started;
    } else {
        const QString book =
            rounded(QStringLiteral("CASE WHEN zmsl IS NULL THEN coalesce(je,0) ELSE coalesce(zmje,0) END"));
        const QString amount = rounded(QStringLiteral("coalesce(sjje,0)"));
        figures = {
            QStringLiteral("CASE WHEN zmsl IS NULL THEN sl ELSE zmsl END"),
            QStringLiteral("CASE WHEN zmsl IS NULL THEN pjdj ELSE zmdj END"), book, QStringLiteral("sjsl"),
            QStringLiteral("sjdj"), amount,
            // The difference a keep wrote is the decimal one; the binary one only where none was kept.
            QStringLiteral(
                "CASE WHEN zmsl IS NULL THEN sysl WHEN sjsl = zmsl THEN 0 WHEN sysl IS NULL THEN sjsl - zmsl "
                "ELSE sysl END"),
            QStringLiteral("CASE WHEN zmsl IS NULL THEN %1 ELSE %2 END")
                .arg(rounded(QStringLiteral("coalesce(syje,0)")), rounded(amount + QStringLiteral(" - ") + book)),
            QStringLiteral("nullif(pdrq,'')")};
        counted = QStringLiteral("sjsl IS NOT NULL");
    }
    const QString insert = QStringLiteral("INSERT INTO 盘点信息详表 (pdhm, ") + kColumns +
                           QStringLiteral(") SELECT ?, ckmc, jm, bm, xh, gg, dw, ");
    const QString tail = QStringLiteral(" ORDER BY seq");
    // The statement over the listed rows with none from the grid.
    const QString plain = insert + figures.join(QStringLiteral(", ")) + QStringLiteral(" FROM 库存信息表") + where +
                          kNamed + QStringLiteral(" AND ") + counted + tail;
    // With `rows` from the grid in g(seq, line, figures…, date), joined to the stock rows by seq: a grid row's line
    // (line = 1) as the grid shows it, a grid row that is no line none, whatever its stock row holds. Every value
    // cast, so that a server types them.
    QVariantList gridValues;
    QString gridWhere = whereOf(c.criteria, gridValues);
    gridWhere += (gridWhere.isEmpty() ? QStringLiteral(" WHERE") : QStringLiteral(" AND")) +
                 QStringLiteral(" s.seq>? AND s.seq<?");
    const auto withGrid = [&](int rows) {
        QString row = QStringLiteral("(CAST(? AS BIGINT), CAST(? AS INTEGER)");
        for (int f = pd::BookQuantity; f <= pd::DiffAmount; ++f)
            row += QStringLiteral(", CAST(? AS DOUBLE PRECISION)");
        row += QStringLiteral(", CAST(? AS TEXT))");
        QStringList names{QStringLiteral("seq"), QStringLiteral("line")};
        QStringList taken;
        for (int f = 0; f < figures.size(); ++f) {
            names << QStringLiteral("f%1").arg(f);
            taken << QStringLiteral("CASE WHEN g.seq IS NULL THEN %1 ELSE g.f%2 END").arg(figures.at(f)).arg(f);
        }
        return QStringLiteral("WITH g(") + names.join(QStringLiteral(", ")) + QStringLiteral(") AS (VALUES ") +
               QStringList(rows, row).join(QStringLiteral(", ")) + QStringLiteral(") ") + insert +
               taken.join(QStringLiteral(", ")) + QStringLiteral(" FROM 库存信息表 s LEFT JOIN g ON g.seq = s.seq") +
               gridWhere + kNamed +
               QStringLiteral(" AND CASE WHEN g.seq IS NULL THEN %1 ELSE g.line = 1 END").arg(counted) +
               QStringLiteral(" ORDER BY s.seq");
    };
    const QVariant none(QMetaType::fromType<double>());
    int stored = 0;
    qint64 after = 0;
    for (int first = 0;; first += kGridRowsAStatement) {
        const int rows = int(std::min<qsizetype>(kGridRowsAStatement, std::max<qsizetype>(fromGrid.size() - first, 0)));
        const bool last = first + rows >= fromGrid.size();
        const qint64 before = last ? c.lastSeq + 1 : c.seqs->at(fromGrid.at(first + rows - 1)) + 1;
        QVariantList grid;
        grid.reserve(rows * 12);
        for (int n = first; n < first + rows; ++n) {
            const int i = fromGrid.at(n);
            const StocktakeRow& r = c.rows->at(i);
            const bool line = storedAsLine(r);
            grid << c.seqs->at(i) << (line ? 1 : 0);
            for (int f = pd::BookQuantity; f <= pd::DiffAmount; ++f)
                grid << (line ? figure(r, f) : none);
            grid << (line ? textOrNull(r.text(pd::Date)) : QVariant(QMetaType::fromType<QString>()));
        }
        stored += sql::run(db, rows == 0 ? plain : withGrid(rows), grid + head + values + QVariantList{after, before});
        after = before - 1;
        if (last)
            break;
    }
    return stored;
}

// Why the lines stored are not one per counted row: a row the grid stores as a line whose stock row no longer
// names a warehouse and goods refuses the end naming it, else the rows have changed.
StocktakeRefused linesShort(const QSqlDatabase& db, const StocktakeCount& c, const QList<int>& fromGrid) {
    const QString named = QStringLiteral("SELECT 1 FROM 库存信息表") + kByRow + kNamed;
    for (int i : fromGrid)
        if (storedAsLine(c.rows->at(i)) && !sql::scalar(db, named, keyOf(c, i)).isValid())
            return goneRow(db, c.rows->at(i), kEndEnding);
    return StocktakeRefused(kChangedMeanwhile + kEndEnding);
}

// The first line of a stocktake whose warehouse or goods is no master row refuses the end.
void checkLineMasters(const QSqlDatabase& db, const QString& number) {
    const QList<QVariantList> found = sql::rowValues(
        db,
        QStringLiteral("SELECT l.ckmc, l.jm, l.bm, l.xh, l.gg, l.dw, "
                       "EXISTS (SELECT 1 FROM 仓库信息表 w WHERE w.ckmc = l.ckmc), "
                       "EXISTS (SELECT 1 FROM 货品信息表 g WHERE g.bm = l.bm) FROM 盘点信息详表 l WHERE l.pdhm=? AND "
                       "(NOT EXISTS (SELECT 1 FROM 仓库信息表 w WHERE w.ckmc = l.ckmc) OR "
                       "NOT EXISTS (SELECT 1 FROM 货品信息表 g WHERE g.bm = l.bm)) ORDER BY l.bh LIMIT 1"),
        {number});
    if (!found.isEmpty())
        if (const std::optional<StocktakeRefused> refused = masterRefusal(found.first(), kEndEnding))
            throw *refused;
}

// The grid's working figures of a listed count into its stock rows exactly as shown (an empty figure NULL), for the
// posting to read, inside the caller's transaction: a count started and not kept since in one statement over the
// listed rows, then the rows at `changed` with their figures.
void writeWorking(const QSqlDatabase& db, const StocktakeCount& c, int decimals,
                  const QList<QPair<int, QVariantList>>& changed) {
    if (!c.started.isEmpty())
        writeStarted(db, c, decimals, true);
    const QString exact = kExactRow + kByRow;
    for (const auto& [at, figures] : changed)
        if (sql::run(db, exact, figures + keyOf(c, at)) == 0 && Stocktake::counted(c.rows->at(at)))
            throw goneRow(db, c.rows->at(at), kEndEnding);
}

// The posting of a listed count whose stock rows hold the grid's working figures: one statement for the counted
// rows as listed, one per counted row that moved since (from its book read before the first), one for the rows never
// counted; each row is marked with the stocktake `number`. Every counted row is posted, or the posting fails.
void postFromStock(const QSqlDatabase& db, const StocktakeCount& c, const QString& mask, const QString& number,
                   const QList<QPair<int, stock::Row>>& moved, QStringList* movedGoods) {
    QVariantList values{number};
    const QString where = listedRows(c, values);
    // The working figures were written just before as the grid shows them (or kept so): copied, never rounded again,
    // each only where the count has one. The working figures stay as written, a price left empty reading as the book's;
    // the book the row is counted against is its new book.
    const int posted = sql::run(db,
                                QStringLiteral("UPDATE 库存信息表 SET sl=sjsl, pjdj=coalesce(sjdj,pjdj), "
                                               "je=coalesce(sjje,je), sjdj=coalesce(sjdj,pjdj), zmsl=sjsl, "
                                               "zmdj=coalesce(sjdj,pjdj), zmje=coalesce(sjje,je), pdhm=?") +
                                    where + QStringLiteral(" AND sjsl IS NOT NULL"),
                                values);
    const int counted = int(std::count_if(c.rows->begin(), c.rows->end(), Stocktake::counted));
    if (posted < counted)
        throw Failure(QStringLiteral("盘点了%1条库存记录，其中%2条未能过帐。").arg(counted).arg(counted - posted));
    if (posted > counted)
        throw Failure(kChangedMeanwhile + QStringLiteral("无法过帐！"));
    for (const auto& [i, now] : moved)
        if (Stocktake::counted(c.rows->at(i)))
            postMoved(db, c, i, now, mask, number, movedGoods);
    sql::run(db, kKeepBook + where + QStringLiteral(" AND sjsl IS NULL"), values);
}

// A count ended without posting, inside the caller's transaction: every row it lists is marked with the stocktake
// `number` and holds the book its line was counted against (a row not counted the stock's book), its working figures
// as they are. In one statement over the listed rows and one per row at `fromGrid` when `whole`; otherwise row by row.
void markEnded(const QSqlDatabase& db, const StocktakeCount& c, const QString& number, bool whole,
               const QList<int>& fromGrid) {
    if (whole) {
        QVariantList values{number};
        const QString where = listedRows(c, values);
        const QString kept = QStringLiteral("CASE WHEN sjsl IS NOT NULL AND zmsl IS NOT NULL THEN %1 ELSE %2 END");
        const QString book = c.started.isEmpty() ? QStringLiteral("zmsl=%1, zmdj=%2, zmje=%3")
                                                       .arg(kept.arg(QStringLiteral("zmsl"), QStringLiteral("sl")),
                                                            kept.arg(QStringLiteral("zmdj"), QStringLiteral("pjdj")),
                                                            kept.arg(QStringLiteral("zmje"), QStringLiteral("je")))
                                                 : QStringLiteral("zmsl=sl, zmdj=pjdj, zmje=je");
        sql::run(db, QStringLiteral("UPDATE 库存信息表 SET pdhm=?, ") + book + where, values);
    }
    const QString counted = kEndRow + kByRow, uncounted = kEndUncounted + kByRow;
    const auto mark = [&](int i) {
        const StocktakeRow& r = c.rows->at(i);
        if (Stocktake::counted(r))
            sql::run(
                db, counted,
                QVariantList{number, figure(r, pd::BookQuantity), figure(r, pd::BookPrice), figure(r, pd::BookAmount)} +
                    keyOf(c, i));
        else
            sql::run(db, uncounted, QVariantList{number} + keyOf(c, i));
    };
    if (whole) {
        for (int i : fromGrid)
            mark(i);
    } else {
        for (int i = 0; i < int(c.rows->size()); ++i)
            mark(i);
    }
}

} // namespace

Stocktake::EndResult Stocktake::endAndPost(const QSqlDatabase& db, const StocktakeHeader& header,
                                           const StocktakeCount& count, const QString& mask, bool post,
                                           const Progress& progress) {
    requireListing(count, kEndEnding);
    const StocktakeRows& rows = *count.rows;
    const int decimals = num::maskDecimals(mask);
    // The rows changed since the last save, checked before anything is written: a figure that is no number stops
    // the end. The count is written in whole statements when its amounts are as the grid writes them; its progress
    // then counts the lines and the posting one step each (row by row, its rows).
    bool whole = true;
    QList<QPair<int, QVariantList>> changed;
    const auto addChanged = [&](int i) {
        const StocktakeRow& r = rows.at(i);
        changed.append({i, workingFigures(r)});
        whole = whole && amountsAsWritten(r, decimals);
    };
    for (int i : count.changed)
        addChanged(i);

    EndResult result;
    sql::Transaction tx(db);
    // Other clerks' postings wait until the stock read below is written back.
    beginWrite(db);
    if (numberTaken(db, header.number)) {
        result.status = EndStatus::NumberTaken;
        return result;
    }
    // A row whose stock moved since it was counted no longer shows what its stock row holds: it is stored from the
    // grid as a changed one. A listed row no longer where the listing found it (renamed away, gone), or a row the
    // listing's criteria find now that it did not list, has every row stored on its own, by the stock row it was
    // listed from. A row counted by another clerk since this count saw it refuses the end.
    ListedNow now = listedNow(db, count, decimals, kEndEnding);
    whole = whole && now.allThere;
    const QList<QPair<int, stock::Row>> moved = std::move(now.moved);
    if (whole)
        for (const auto& m : moved)
            if (!std::binary_search(count.changed.begin(), count.changed.end(), m.first))
                addChanged(m.first);
    std::sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<int> fromGrid;
    for (const auto& c : changed)
        fromGrid << c.first;
    const int steps = post ? 2 : 1;
    if (whole) {
        const int stored = storeListedLines(db, header.number, count, decimals, fromGrid);
        if (stored != std::count_if(rows.begin(), rows.end(), storedAsLine))
            throw linesShort(db, count, fromGrid);
        checkLineMasters(db, header.number);
        if (progress)
            progress(1, steps);
    } else {
        storeLines(db, header.number, count, progress);
    }
    result.totals = storeHeader(db, header, mask);
    if (post) {
        // A failed posting goes back to the stored stocktake without losing it.
        try {
            sql::Transaction posting(db);
            QStringList movedGoods;
            if (whole) {
                writeWorking(db, count, decimals, changed);
                postFromStock(db, count, mask, header.number, moved, &movedGoods);
            } else {
                postRows(db, count, mask, header.number, progress, &movedGoods);
            }
            posting.commit();
            result.posted = true;
            result.moved = movedGoods;
        } catch (const StocktakeRefused&) {
            throw;
        } catch (const Failure& e) {
            result.postError = e.text();
        }
        if (whole && progress)
            progress(steps, steps);
    }
    if (!result.posted) {
        // The count is over all the same; a count whose posting failed stays ended even when its rows cannot be
        // marked (the failure is logged).
        try {
            sql::Transaction marking(db);
            markEnded(db, count, header.number, whole, fromGrid);
            marking.commit();
        } catch (const sql::Error& e) {
            if (!post)
                throw;
            dberror::log(QStringLiteral("stocktake %1 not marked ended: %2").arg(header.number, e.detail()));
        }
    }
    tx.commit();
    return result;
}

Stocktake::Loaded Stocktake::load(const QSqlDatabase& db, const QString& number) {
    Loaded out;
    const QSqlRecord sums =
        sql::rows(db,
                  QStringLiteral("SELECT count(*), %1, %2, %3 FROM 盘点信息详表 WHERE pdhm=?")
                      .arg(sql::exactSum(db, QStringLiteral("je")), sql::exactSum(db, QStringLiteral("sjje")),
                           sql::exactSum(db, QStringLiteral("syje"))),
                  {number})
            .value(0);
    out.status = sums.isEmpty() ? kEmptyStatus : sumsText(sums, false);
    out.book = num::plainNumber(sums.value(1));
    out.counted = num::plainNumber(sums.value(2));
    out.difference = num::plainNumber(sums.value(3));
    StocktakeNames names;
    StocktakeDates dates;
    for (sql::RowStream q(
             db, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM 盘点信息详表 WHERE pdhm=? ORDER BY bh"),
             {number});
         q.next();) {
        StocktakeRow& r = out.rows.emplace_back();
        std::array<QByteArrayView, StocktakeRow::kNames> texts;
        q.utf8(pd::Warehouse, StocktakeRow::kNames, texts.data());
        names.set(r, texts);
        for (int c = pd::BookQuantity; c <= pd::DiffAmount; ++c)
            if (!q.isNull(c))
                r.setNumber(c, q.real(c));
        dates.set(r, q.utf8(pd::Date));
    }
    return out;
}

} // namespace documents
