#include "documentquery.h"

#include "common/dates.h"
#include "common/exactsum.h"
#include "common/listmodel.h"
#include "common/number.h"
#include "common/sql.h"

#include <QSqlRecord>

namespace zelmar {
DocumentQuery::DocumentQuery(const DocKind& kind, const QSqlDatabase& sc, const QString& set)
    : m_kind(kind), m_sc(sc), m_set(set) {}

DocumentQuery::Filter DocumentQuery::filterOf(const QueryCriteria* c) const {
    Filter f;
    f.values << m_set;
    if (!c)
        return f;
    if (c->byDate) {
        f.condition += QStringLiteral(" AND zzrq >= ? AND zzrq <= ?");
        f.values << dates::shortDate(c->from) << dates::shortDate(c->to);
    }
    if (c->byNumber && !c->number.isEmpty()) {
        f.condition += QStringLiteral(" AND zzbh = ?");
        f.values << c->number;
    }
    if (c->byOutbound && !c->outbound.isEmpty()) {
        f.condition += QStringLiteral(" AND chck = ?");
        f.values << c->outbound;
    }
    if (c->byInbound && !c->inbound.isEmpty()) {
        f.condition += QStringLiteral(" AND shck = ?");
        f.values << c->inbound;
    }
    return f;
}

QString DocumentQuery::totals(const QueryCriteria* c) const {
    const Filter f = filterOf(c);
    const QList<QSqlRecord> sums =
        sql::rows(m_sc,
                  QStringLiteral("SELECT count(*), %3, %4, %5 FROM %1 WHERE ztmc = ?%2")
                      .arg(m_kind.header, f.condition, sql::exactSum(m_sc, QStringLiteral("zzsl")),
                           sql::exactSum(m_sc, QStringLiteral("zzje")), sql::exactSum(m_sc, QStringLiteral("syje"))),
                  f.values);
    const QSqlRecord& s = sums.first();
    std::vector<num::ExactSum> exact(3);
    for (int i = 0; i < 3; ++i)
        exact[size_t(i)].add(s.value(i + 1));
    return totalsText(c, s.value(0).toLongLong(), exact);
}

QString DocumentQuery::totalsText(const QueryCriteria* c, qint64 count, const std::vector<num::ExactSum>& s) const {
    const QString& v = m_kind.verb;
    // The grid shows these figures as plain numbers: so do their totals.
    const auto total = [&s](size_t i) { return i < s.size() ? s[i].totalText(-1) : QStringLiteral("0"); };
    // A query's text keeps its own word for the loss/gain total; its commas stand as 刷新's do.
    return QString::number(count) + QStringLiteral("条记录,合计总") + v + QStringLiteral("数") + total(0) +
           QStringLiteral(",合计总") + v + QStringLiteral("金额") + total(1) +
           (c ? QStringLiteral("元,合计总溢金额") : QStringLiteral("元,合计总损溢金额")) + total(2) +
           QStringLiteral("元");
}

QString DocumentQuery::listInto(sql::ListModel& model, const QueryCriteria* c) const {
    const Filter f = filterOf(c);
    sql::List list;
    list.table = m_kind.header;
    list.columns = QStringLiteral("id, zzbh, zzrq, shck, chck, zzbm, zzjm, zzsl, zzdj, zzje, syje, zy");
    list.where = QStringLiteral("ztmc = ?") + f.condition;
    list.values = f.values;
    list.order = QStringLiteral("id");
    list.sums = {QStringLiteral("zzsl"), QStringLiteral("zzje"), QStringLiteral("syje")};
    list.wholeUpTo = 0; // the window shows a batch at a time, however long the list
    const sql::ListTotals t = model.open(m_sc, list);
    return totalsText(c, t.count, t.sums);
}

QString DocumentQuery::listText(const Filter& f) const {
    return QStringLiteral("SELECT id, zzbh, zzrq, shck, chck, zzbm, zzjm, zzsl, zzdj, zzje, syje, zy "
                          "FROM %1 WHERE ztmc = ?%2 ORDER BY id")
        .arg(m_kind.header, f.condition);
}

namespace {

// A row of the list statement from a record's values.
QueryRow rowFrom(const QSqlRecord& r) {
    return QueryRow{r.value(0).toLongLong(), r.value(1).toString(),  r.value(2).toString(),   r.value(3).toString(),
                    r.value(4).toString(),   r.value(5).toString(),  r.value(6).toString(),   numberText(r.value(7)),
                    numberText(r.value(8)),  numberText(r.value(9)), numberText(r.value(10)), r.value(11).toString()};
}

// A number cell of a read row as numberText() shows its value, read as the engine holds it: no variant per cell.
QString numberCell(const sql::Row& r, int column) {
    const sql::Row::Raw v = r.raw(column);
    switch (v.type) {
    case sql::Row::Type::Null:
        return {};
    case sql::Row::Type::Integer:
        return num::plainNumber(double(v.integer));
    case sql::Row::Type::Real:
        return num::plainNumber(v.real);
    default:
        return numberText(r.value(column));
    }
}

// The same row from a read row, as the record would give it.
QueryRow rowFrom(const sql::Row& r) {
    return QueryRow{r.integer(0), r.text(1),        r.text(2),        r.text(3),        r.text(4),         r.text(5),
                    r.text(6),    numberCell(r, 7), numberCell(r, 8), numberCell(r, 9), numberCell(r, 10), r.text(11)};
}

} // namespace

QueryRow DocumentQuery::rowOf(const QSqlRecord& r) {
    return rowFrom(r);
}

QueryResult DocumentQuery::list(const QueryCriteria* c) const {
    QueryResult out;
    out.totals = totals(c);
    // Read once from first to last by a statement prepared once: no row is kept twice, nor a record made per row.
    const Filter f = filterOf(c);
    sql::Statement read(m_sc, listText(f));
    read.each([&](const sql::Row& r) { out.rows << rowFrom(r); }, f.values);
    return out;
}

QueryResult DocumentQuery::refresh() const {
    return list(nullptr);
}

QueryResult DocumentQuery::find(const QueryCriteria& c) const {
    return list(&c);
}

void DocumentQuery::remove(const QueryRow& row) {
    sql::Transaction tx(m_sc);
    sql::run(m_sc, QStringLiteral("DELETE FROM %1 WHERE ztmc = ? AND zzbh = ?").arg(m_kind.lines), {m_set, row.zzbh});
    sql::run(m_sc, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(m_kind.header), {row.id});
    tx.commit();
}

} // namespace zelmar
