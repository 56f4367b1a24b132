/*
 * Reads and writes assembly models for one set: header rows in sc_model and part lines in sc_pl,
 * each filtered by ztmc = m_set, plus each model's goods row in 货品信息表 on the server database.
 * GoodsChooser queries that same server table for the chooser and the drop-down lookup. numberText
 * and amountText turn stored values into cell text, and numberValue turns cell text back into
 * values to bind. add and modify call check first, which rewrites line amounts and header totals
 * in place. They then write the server row and the local rows in nested transactions, committing
 * the local one first and the server one last.
 */
#include "models.h"

#include "common/number.h"
#include "common/pinyin.h"
#include "common/sql.h"

#include <QSqlRecord>

namespace zelmar {
namespace {

// Every sc_model SELECT uses this one list, so modelOf can read each field by name whatever the
// query.
const QString modelColumns =
    QStringLiteral("zzbm, jm, qm, xh, gg, dw, dj, rbdj, cshw, sslb, jjsx, jjxx, bz, pjzs, pjje");

// A NULL variant that still carries the Double type, bound wherever a blank number box or an
// unparseable line cell is written.
QVariant nullNumber() {
    return QVariant(QMetaType(QMetaType::Double));
}

} // namespace

// Numeric variants are formatted at once. Text variants are tried as numbers and returned verbatim
// when they do not parse, so "abc" stays "abc" while "12.5" goes through num::plainNumber.
QString numberText(const QVariant& v) {
    // An empty number column reads as a NULL of the column's type: an empty cell, never "0".
    if (v.isNull())
        return {};
    // A number needs no text to be checked for emptiness first.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return num::plainNumber(v.toDouble());
    if (v.toString().isEmpty())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? num::plainNumber(d) : v.toString();
}

// Unlike numberText, every type is first tested for empty text; parseable values are formatted
// with the "0.00" pattern, and anything else passes through unchanged.
QString amountText(const QVariant& v) {
    if (v.isNull() || v.toString().isEmpty())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? num::formatAmount(d, QStringLiteral("0.00")) : v.toString();
}

// There are three outcomes: blank text (after trimming) gives a typed NULL, parseable text gives
// the number, and anything else gives nullopt. writeModel and goodsValues dereference it for
// header fields that check has validated (dj, rbdj, jjsx, jjxx) or filled from totals (pjzs,
// pjje).
std::optional<QVariant> numberValue(const QString& text) {
    if (text.trimmed().isEmpty())
        return nullNumber();
    const auto n = num::parseNumber(text.trimmed());
    if (!n)
        return std::nullopt;
    return QVariant(*n);
}

Models::Models(const QSqlDatabase& sc, const QSqlDatabase& server, const QString& set)
    : m_sc(sc), m_server(server), m_set(set) {}

// An entry outside 0..6 falls back to entry 0, so sortColumn(9) and sortColumn(-1) both give "jm".
QString Models::sortColumn(int entry) {
    static const char* const columns[] = {"jm", "bm", "xh", "gg", "dj", "jjsx", "jjxx"};
    return QString::fromLatin1(columns[entry >= 0 && entry < 7 ? entry : 0]);
}

// Number columns go through numberText and pjje through amountText; lines stay empty here, and
// load and findAnySet add them afterwards.
Model Models::modelOf(const QSqlRecord& r) const {
    Model m;
    m.zzbm = r.value("zzbm").toString();
    m.jm = r.value("jm").toString();
    m.qm = r.value("qm").toString();
    m.xh = r.value("xh").toString();
    m.gg = r.value("gg").toString();
    m.dw = r.value("dw").toString();
    m.dj = numberText(r.value("dj"));
    m.rbdj = numberText(r.value("rbdj"));
    m.cshw = r.value("cshw").toString();
    m.sslb = r.value("sslb").toString();
    m.jjsx = numberText(r.value("jjsx"));
    m.jjxx = numberText(r.value("jjxx"));
    m.bz = r.value("bz").toString();
    m.pjzs = numberText(r.value("pjzs"));
    m.pjje = amountText(r.value("pjje"));
    return m;
}

QList<Model> Models::list() const {
    QList<Model> out;
    for (const QSqlRecord& r : sql::rows(
             m_sc, QStringLiteral("SELECT %1 FROM sc_model WHERE ztmc = ? ORDER BY seq").arg(modelColumns), {m_set}))
        out << modelOf(r);
    return out;
}

// The chosen column is spliced into the SQL text, so only names found among the seven sort entries
// reach it, and seq breaks ties. For example, sort "dj" with descending gives "ORDER BY dj DESC,
// seq".
QList<Model> Models::byCategory(const QString& category, const QString& sort, bool descending) const {
    // The column comes from the fixed list of the sort box.
    QString column = QStringLiteral("jm");
    // sc_model keeps its code in zzbm, so the sort entry "bm" is renamed; any name not in the list
    // keeps the default "jm".
    for (int i = 0; i < 7; ++i)
        if (sortColumn(i) == sort)
            column = sort == QLatin1String("bm") ? QStringLiteral("zzbm") : sort;
    QList<Model> out;
    for (const QSqlRecord& r :
         sql::rows(m_sc,
                   QStringLiteral("SELECT %1 FROM sc_model WHERE ztmc = ? AND sslb = ? ORDER BY %2%3, seq")
                       .arg(modelColumns, column, descending ? QStringLiteral(" DESC") : QString()),
                   {m_set, category}))
        out << modelOf(r);
    return out;
}

QList<Model> Models::refreshed() const {
    QList<Model> out;
    for (const QSqlRecord& r : sql::rows(
             m_sc, QStringLiteral("SELECT %1 FROM sc_model WHERE ztmc = ? ORDER BY zzbm").arg(modelColumns), {m_set}))
        out << modelOf(r);
    return out;
}

// Values are read by position in SELECT order, and sc_pl's rbdj becomes PartLine::price. cshw is
// not selected, so it stays empty.
QList<PartLine> Models::lines(const QString& zzbm) const {
    QList<PartLine> out;
    for (const QSqlRecord& r :
         sql::rows(m_sc,
                   QStringLiteral("SELECT jm, bm, xh, gg, dw, sl, rbdj, je, bz FROM sc_pl WHERE ztmc = ? AND zzbm = ? "
                                  "ORDER BY seq"),
                   {m_set, zzbm})) {
        PartLine l;
        l.jm = r.value(0).toString();
        l.bm = r.value(1).toString();
        l.xh = r.value(2).toString();
        l.gg = r.value(3).toString();
        l.dw = r.value(4).toString();
        l.sl = numberText(r.value(5));
        l.price = numberText(r.value(6));
        l.je = amountText(r.value(7));
        l.bz = r.value(8).toString();
        out << l;
    }
    return out;
}

// If the code appears more than once in the set, the first row by seq wins.
std::optional<Model> Models::load(const QString& zzbm) const {
    const QList<QSqlRecord> rows = sql::rows(
        m_sc, QStringLiteral("SELECT %1 FROM sc_model WHERE ztmc = ? AND zzbm = ? ORDER BY seq").arg(modelColumns),
        {m_set, zzbm});
    if (rows.isEmpty())
        return std::nullopt;
    Model m = modelOf(rows.first());
    m.lines = lines(m.zzbm);
    return m;
}

// The header match ignores ztmc and takes the first row by seq across all sets.
std::optional<Model> Models::findAnySet(const QString& zzbm) const {
    const QList<QSqlRecord> rows = sql::rows(
        m_sc, QStringLiteral("SELECT %1 FROM sc_model WHERE zzbm = ? ORDER BY seq").arg(modelColumns), {zzbm});
    if (rows.isEmpty())
        return std::nullopt;
    Model m = modelOf(rows.first());
    m.lines = lines(m.zzbm);
    return m;
}

// For example, sl "3" and price "2.5" give formatAmount(7.5, "0.00"). If either cell fails
// num::parseNumber the result is nullopt and the caller keeps the old je.
std::optional<QString> Models::lineAmount(const PartLine& line) {
    const auto q = num::parseNumber(line.sl);
    const auto p = num::parseNumber(line.price);
    if (!q || !p)
        return std::nullopt;
    return num::formatAmount(*q * *p, QStringLiteral("0.00"));
}

// Cells that do not parse are skipped rather than refused. The amount sums the je cells, not sl ×
// price. For example, sl "2" and "" with je "5.00" and "1.50" give plainNumber(2) and
// formatAmount(6.5); an empty list gives the sums of 0.
LineTotals Models::totals(const QList<PartLine>& lines) {
    double q = 0, a = 0;
    for (const PartLine& l : lines) {
        if (const auto v = num::parseNumber(l.sl))
            q += *v;
        if (const auto v = num::parseNumber(l.je))
            a += *v;
    }
    return {num::plainNumber(q), num::formatAmount(a, QStringLiteral("0.00"))};
}

// check mutates the model: je cells, pjzs and pjje are rewritten even when a header check then
// returns a message. Line checks come first, then the recompute, then header checks in a fixed
// order. Each message's focus names the control to select.
std::optional<Message> Models::check(Model& m) {
    const auto lineError = [](int row, const QString& what) {
        return Message{Message::YesOnly, QStringLiteral("第【%1】行有错误。").arg(row) + what, QString(), true};
    };
    for (int i = 0; i < m.lines.size(); ++i) {
        const PartLine& l = m.lines.at(i);
        // Only lines holding both jm and bm are validated; row numbers in messages count from 1.
        if (l.jm.isEmpty() || l.bm.isEmpty())
            continue;
        if (l.sl.isEmpty() || l.price.isEmpty() || l.je.isEmpty())
            return lineError(i + 1, QStringLiteral("数量、金额、单价不可以为空！"));
        const auto q = num::parseNumber(l.sl), p = num::parseNumber(l.price), a = num::parseNumber(l.je);
        // An unparseable number gives a Notice without a row number, unlike the YesOnly line
        // errors.
        if (!q || !p || !a)
            return Message{Message::Notice, QStringLiteral("数量或单价为非法数字！"), QString(), true};
        // Quantity must be strictly positive, while price and amount may be zero.
        if (*q <= 0 || *p < 0 || *a < 0)
            return lineError(i + 1, QStringLiteral("数量不可以小于等于0,金额、单价不可以小于0！"));
    }
    // The amount always follows quantity × price.
    for (PartLine& l : m.lines)
        if (!l.sl.isEmpty() && !l.price.isEmpty())
            if (const auto a = lineAmount(l))
                l.je = *a;
    // Totals are taken after the recompute, so the header sums match the rewritten je cells.
    const LineTotals t = totals(m.lines);
    m.pjzs = t.quantity;
    m.pjje = t.amount;
    if (m.zzbm.isEmpty())
        return Message{Message::Notice, QStringLiteral("货品编码不可为空！"), QStringLiteral("Edit1"), true};
    if (m.jm.isEmpty())
        return Message{Message::Notice, QStringLiteral("货品简名不可为空！"), QStringLiteral("Edit1"), true};
    // Only the first line has to be complete; later lines are covered by the loop above.
    if (m.lines.isEmpty() || !m.lines.first().complete())
        return Message{Message::Notice, QStringLiteral("请录入完整数据后再保存！"), QStringLiteral("StringGrid1"),
                       true};
    // numberValue accepts blank text, so empty price or warning-limit boxes pass; only text that
    // fails to parse is refused.
    if (!numberValue(m.dj) || !numberValue(m.rbdj))
        return Message{Message::Notice, QStringLiteral("价格为非法数字！"), QStringLiteral("Edit6"), true};
    if (!numberValue(m.jjsx) || !numberValue(m.jjxx))
        return Message{Message::Notice, QStringLiteral("警戒上限或警戒下限为非法数字！"), QStringLiteral("Edit8"),
                       true};
    return std::nullopt;
}

// The caller holds the sc transaction. The header also stores py, the pinyin initials of jm. Lines
// for which used() is false are skipped, and an unparseable line cell is written as NULL instead
// of failing the insert. Each line repeats the model's zzbm and its jm as zzmc.
void Models::writeModel(const Model& m) {
    sql::run(m_sc,
             QStringLiteral("INSERT INTO sc_model (ztmc, zzbm, jm, qm, xh, gg, dw, dj, rbdj, cshw, sslb, jjsx, jjxx, "
                            "bz, py, pjzs, pjje) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             {m_set, m.zzbm, m.jm, m.qm, m.xh, m.gg, m.dw, *numberValue(m.dj), *numberValue(m.rbdj), m.cshw, m.sslb,
              *numberValue(m.jjsx), *numberValue(m.jjxx), m.bz, pinyin::initials(m.jm), *numberValue(m.pjzs),
              *numberValue(m.pjje)});
    // One prepared statement is reused for every line.
    sql::Statement insert(m_sc, QStringLiteral("INSERT INTO sc_pl (ztmc, zzbm, zzmc, bm, jm, xh, gg, dw, sl, rbdj, je, "
                                               "bz) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const PartLine& l : m.lines) {
        if (!l.used())
            continue;
        const auto sl = numberValue(l.sl), price = numberValue(l.price), je = numberValue(l.je);
        insert.run(m_set, m.zzbm, m.jm, l.bm, l.jm, l.xh, l.gg, l.dw, sl ? *sl : nullNumber(),
                   price ? *price : nullNumber(), je ? *je : nullNumber(), l.bz);
    }
}

namespace {
// Maps the model onto 货品信息表 columns, with zzbm stored as bm; pjzs, pjje and the lines are not part
// of the goods row.
QVariantMap goodsValues(const Model& m) {
    return {{"bm", m.zzbm},
            {"jm", m.jm},
            {"qm", m.qm},
            {"xh", m.xh},
            {"gg", m.gg},
            {"dw", m.dw},
            {"dj", *numberValue(m.dj)},
            {"rbdj", *numberValue(m.rbdj)},
            {"cshw", m.cshw},
            {"sslb", m.sslb},
            {"jjsx", *numberValue(m.jjsx)},
            {"jjxx", *numberValue(m.jjxx)},
            {"bz", m.bz}};
}
} // namespace

// The duplicate probe refuses a model with the same code or the same jm within the same sslb,
// first in sc_model and then in 货品信息表, which is refused without a beep. An exception from
// insertRow or writeModel leaves both scopes before any commit.
Message Models::add(Model m) {
    if (auto refusal = check(m))
        return *refusal;
    // %1 is the table and %2 its code column; a valid scalar means at least one row matched.
    const QString duplicate = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? OR (jm = ? AND sslb = ?) LIMIT 1");
    if (sql::scalar(m_sc, duplicate.arg(QStringLiteral("sc_model"), QStringLiteral("zzbm")), {m.zzbm, m.jm, m.sslb})
            .isValid())
        return {Message::Notice,
                QStringLiteral("组装货品编码相同的货品记录已经存在，或者货品类别和货品简名相同的货品记录已经存在！"),
                QString(), true};
    if (sql::scalar(m_server, duplicate.arg(QStringLiteral("货品信息表"), QStringLiteral("bm")), {m.zzbm, m.jm, m.sslb})
            .isValid())
        return {Message::Notice,
                QStringLiteral("组装货品编码相同的货品记录在货品信息表中已经存在，或者货品类别和货品简名相同的货品记录"
                               "已经存在！"),
                QString(), false};
    {
        // The server transaction opens first and commits last, so a failing local write never gets
        // the goods row committed.
        sql::Transaction server(m_server);
        sql::insertRow(m_server, QStringLiteral("货品信息表"), goodsValues(m));
        {
            sql::Transaction local(m_sc);
            writeModel(m);
            local.commit();
        }
        try {
            server.commit();
        } catch (const sql::Error&) {
            // Two databases cannot share one commit: the model goes again when the product could not be created.
            sql::Transaction undo(m_sc);
            // Lines go before the header, the same order remove uses.
            sql::run(m_sc, QStringLiteral("DELETE FROM sc_pl WHERE ztmc = ? AND zzbm = ?"), {m_set, m.zzbm});
            sql::run(m_sc, QStringLiteral("DELETE FROM sc_model WHERE ztmc = ? AND zzbm = ?"), {m_set, m.zzbm});
            undo.commit();
            throw;
        }
    }
    return {Message::Notice, QStringLiteral("货品资料添加成功！"), QString(), false};
}

// There is no duplicate probe here. The goods row is updated where bm equals zzbm, and the local
// model is replaced by delete and re-insert inside one sc transaction.
Message Models::modify(Model m) {
    if (auto refusal = check(m))
        return *refusal;
    sql::Transaction server(m_server);
    sql::updateWhere(m_server, QStringLiteral("货品信息表"), goodsValues(m), {{"bm", m.zzbm}});
    {
        sql::Transaction local(m_sc);
        // seq is read before the delete. If no row existed it is invalid, and the re-inserted row
        // keeps whatever seq the insert gave it.
        const QVariant seq = sql::scalar(
            m_sc, QStringLiteral("SELECT seq FROM sc_model WHERE ztmc = ? AND zzbm = ? ORDER BY seq"), {m_set, m.zzbm});
        sql::run(m_sc, QStringLiteral("DELETE FROM sc_pl WHERE ztmc = ? AND zzbm = ?"), {m_set, m.zzbm});
        sql::run(m_sc, QStringLiteral("DELETE FROM sc_model WHERE ztmc = ? AND zzbm = ?"), {m_set, m.zzbm});
        writeModel(m);
        // The model keeps its place in the list.
        if (seq.isValid())
            sql::run(m_sc, QStringLiteral("UPDATE sc_model SET seq = ? WHERE ztmc = ? AND zzbm = ?"),
                     {seq, m_set, m.zzbm});
        local.commit();
    }
    server.commit();
    return {Message::Notice, QStringLiteral("货品资料修改成功！"), QString(), false};
}

// Only the sc database is touched; remove never writes to the server.
void Models::remove(const QString& zzbm) {
    sql::Transaction tx(m_sc);
    sql::run(m_sc, QStringLiteral("DELETE FROM sc_pl WHERE ztmc = ? AND zzbm = ?"), {m_set, zzbm});
    sql::run(m_sc, QStringLiteral("DELETE FROM sc_model WHERE ztmc = ? AND zzbm = ?"), {m_set, zzbm});
    tx.commit();
}

GoodsChooser::GoodsChooser(const QSqlDatabase& server) : m_server(server) {}

// where must be empty or start with a space and WHERE, and values bind its placeholders in order.
// order is spliced in as text, and dhjf is read only from this table.
QList<GoodsRow> GoodsChooser::select(const QString& where, const QVariantList& values, const QString& order) const {
    QList<GoodsRow> out;
    for (const QSqlRecord& r :
         sql::rows(m_server,
                   QStringLiteral("SELECT bm, jm, qm, xh, gg, dw, dj, rbdj, cshw, sslb, jjsx, jjxx, bz, dhjf "
                                  "FROM 货品信息表%1 ORDER BY %2")
                       .arg(where, order),
                   values))
        out << GoodsRow{r.value(0).toString(),  r.value(1).toString(), r.value(2).toString(),   r.value(3).toString(),
                        r.value(4).toString(),  r.value(5).toString(), numberText(r.value(6)),  numberText(r.value(7)),
                        r.value(8).toString(),  r.value(9).toString(), numberText(r.value(10)), numberText(r.value(11)),
                        r.value(12).toString(), r.value(13).toString()};
    return out;
}

namespace {
// The sort column through the fixed list; anything else sorts by short name.
QString orderBy(const QString& column, bool descending) {
    QString c = QStringLiteral("jm");
    for (int i = 0; i < 7; ++i)
        if (Models::sortColumn(i) == column)
            c = column;
    // For example, orderBy("dj", true) gives "dj DESC, seq". Here "bm" stays bm because 货品信息表's
    // code column is bm.
    return c + (descending ? QStringLiteral(" DESC") : QString()) + QStringLiteral(", seq");
}
} // namespace

QList<GoodsRow> GoodsChooser::all() const {
    return select(QString(), {}, QStringLiteral("seq"));
}

// The category's level is read from bs on its first row by seq. "3" lists only its own goods, "2"
// adds children whose csy is the category, and "1" adds grandchildren too. Any other value,
// including the empty text of a missing category, lists everything. Each fragment adds one
// placeholder, so level "2" binds {category, category}.
QList<GoodsRow> GoodsChooser::byCategory(const QString& category, const QString& column, bool descending) const {
    const QString level =
        sql::scalar(m_server, QStringLiteral("SELECT bs FROM 货品类别表 WHERE hplb = ? ORDER BY seq"), {category})
            .toString();
    const QString own = QStringLiteral(" WHERE sslb = ?");
    const QString children = QStringLiteral(" OR sslb IN (SELECT hplb FROM 货品类别表 WHERE csy = ?)");
    const QString grandchildren = QStringLiteral(
        " OR sslb IN (SELECT hplb FROM 货品类别表 WHERE csy IN (SELECT hplb FROM 货品类别表 WHERE csy = ?))");
    if (level == QLatin1String("3"))
        return select(own, {category}, orderBy(column, descending));
    if (level == QLatin1String("2"))
        return select(own + children, {category, category}, orderBy(column, descending));
    if (level == QLatin1String("1"))
        return select(own + children + grandchildren, {category, category, category}, orderBy(column, descending));
    return select(QString(), {}, orderBy(column, descending));
}

QList<GoodsRow> GoodsChooser::sorted(const QString& category, const QString& column, bool descending) const {
    if (category.isEmpty())
        return select(QString(), {}, orderBy(column, descending));
    return select(QStringLiteral(" WHERE sslb = ?"), {category}, orderBy(column, descending));
}

// Ordered by code, with seq breaking ties.
QList<GoodsRow> GoodsChooser::refreshed() const {
    return select(QString(), {}, QStringLiteral("bm, seq"));
}

// Any method other than Name or Pinyin searches bm. The pattern comes from sql::likePrefix, with
// backslash declared as the LIKE escape character.
QList<GoodsRow> GoodsChooser::lookup(Lookup method, const QString& prefix) const {
    const QString column = method == Lookup::Name     ? QStringLiteral("jm")
                           : method == Lookup::Pinyin ? QStringLiteral("py")
                                                      : QStringLiteral("bm");
    return select(QStringLiteral(" WHERE %1 LIKE ? ESCAPE '\\'").arg(column), {sql::likePrefix(prefix)},
                  QStringLiteral("seq"));
}

} // namespace zelmar
