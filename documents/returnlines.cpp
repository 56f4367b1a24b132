/*
 * Turns a find request into a bound filter over a return kind's line table, and totals the matched
 * lines. A fixed list pairs each caption the dialog offers with its column, so only listed column
 * names ever enter the statement text, while the typed value is always bound. totalsOf counts the
 * rows and sums je exactly; totals runs the statement itself for callers that hold no list.
 */
#include "returnlines.h"

#include "common/exactsum.h"
#include "common/listmodel.h"
#include "common/number.h"
#include "common/schema.h"
#include "common/sql.h"

namespace documents {
namespace {

bool returnIn(Kind kind) {
    return kind == Kind::ReturnIn;
}

// The order here is the order the dialog offers. Only the partner and warehouse captions differ by
// kind; the columns are the same.
QList<QPair<QString, QString>> fields(Kind kind) {
    const bool in = returnIn(kind);
    return {{QStringLiteral("单据编号"), QStringLiteral("djbh")},
            {in ? QStringLiteral("客户名称") : QStringLiteral("供货单位"), QStringLiteral("dwjc")},
            {QStringLiteral("经手人"), QStringLiteral("jsr")},
            {in ? QStringLiteral("收货仓库") : QStringLiteral("出货仓库"), QStringLiteral("ckmc")},
            {QStringLiteral("货品编码"), QStringLiteral("bm")},
            {QStringLiteral("货品简名"), QStringLiteral("jm")},
            {QStringLiteral("型号"), QStringLiteral("xh")},
            {QStringLiteral("规格"), QStringLiteral("gg")},
            {QStringLiteral("单位"), QStringLiteral("dw")}};
}

QString table(Kind kind) {
    return schema::quoteIdentifier(documents::kind(kind).lineTable);
}

} // namespace

QStringList ReturnLines::fieldCaptions(Kind kind) {
    QStringList out;
    for (const auto& f : fields(kind))
        out << f.first;
    return out;
}

// The caption must match exactly, and the first match wins. For example, "货品编码" with comparison "
// = " trims to "=" and gives "bm=?"; any other comparison gives a LIKE with an escape character,
// on the value passed through sql::likeLiteral.
std::optional<ReturnLineFilter> ReturnLines::filter(Kind kind, const FindRequest& r) {
    for (const auto& [caption, column] : fields(kind)) {
        if (caption != r.field)
            continue;
        if (r.comparison.trimmed() == QLatin1String("="))
            return ReturnLineFilter{column + QStringLiteral("=?"), r.value};
        return ReturnLineFilter{column + QStringLiteral(" LIKE ? ESCAPE '\\'"), sql::likeLiteral(r.value)};
    }
    return std::nullopt;
}

ReturnLineTotals ReturnLines::totals(const QSqlDatabase& db, Kind kind, const ReturnLineFilter& f) {
    sql::ListModel lines;
    lines.open(db, listStatement(kind, f), {f.value});
    return totalsOf(lines);
}

ReturnLineTotals ReturnLines::totalsOf(const sql::ListModel& lines) {
    ReturnLineTotals t;
    t.count = lines.rowCount();
    const int je = lines.fieldIndex(QStringLiteral("je"));
    num::ExactSum amount;
    // When the list has no je column, nothing is summed, but the row count is still set.
    for (int r = 0; je >= 0 && r < t.count; ++r)
        amount.add(lines.value(r, je)); // NULL adds nothing
    t.amount = amount.totalText(-1);
    // Only the empty case ends with "。". For 3 rows the status reads "3条记录,合计总金额" followed by the
    // amount text and "元".
    t.status = t.count == 0 ? QStringLiteral("0条记录,合计总金额0元。")
                            : QString::number(t.count) + QStringLiteral("条记录,合计总金额") + t.amount +
                                  QStringLiteral("元");
    return t;
}

QString ReturnLines::listStatement(Kind kind, const ReturnLineFilter& f) {
    // %2 is the filter's where text, built from the fixed columns; the caller binds the value.
    return QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY seq").arg(table(kind), f.where);
}

QString ReturnLines::findCaption(Kind kind) {
    return returnIn(kind) ? QStringLiteral("退货入库信息详细查询") : QStringLiteral("退货出库信息详细查询");
}

} // namespace documents
