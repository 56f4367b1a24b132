/*
 * Keeps the rules of the partner table over one database connection, where suppliers and customers
 * share a table and are told apart by `bs`, written as the kind's prefix. Add and modify check the
 * short name within its kind before writing. Modify and remove run inside a transaction after
 * taking the posting lock, and modify also carries the rename through `cascades` before it
 * commits. The list statements bind the lowercase list kind, while rows are written with the
 * uppercase prefix.
 */
#include "partnerservice.h"

#include "cascades.h"
#include "codes.h"

#include "shell/datamodule.h"

#include "common/sql.h"
#include "common/stocksteps.h"

namespace {
const QString table = QStringLiteral("往来单位信息表");

// The fourteen dialog fields keyed by column name; `records::addFilled` and `modifyFilled` receive
// this as the filled part, next to what `always` gives.
QVariantMap columns(const PartnerFields& f) {
    return {{"dwjc", f.dwjc}, {"qc", f.qc},       {"nsr", f.nsr}, {"sj", f.sj},     {"tel", f.tel},
            {"fax", f.fax},   {"yb", f.yb},       {"dz", f.dz},   {"khyh", f.khyh}, {"yhzh", f.yhzh},
            {"rsh", f.rsh},   {"email", f.email}, {"www", f.www}, {"bz", f.bz}};
}

// The columns written on every add and change, whatever the dialog holds: the code, the running
// number and the kind prefix.
QVariantMap always(PartnerKind kind, const PartnerCode& code) {
    // An unset or null number becomes a null of integer type rather than an untyped variant, so
    // `bh` is written as NULL.
    const QVariant bh = code.bh.isNull() || !code.bh.isValid() ? QVariant(QMetaType(QMetaType::Int)) : code.bh;
    return {{"dwbh", code.dwbh}, {"bh", bh}, {"bs", PartnerService::prefix(kind)}};
}
} // namespace

QString PartnerService::prefix(PartnerKind kind) {
    return kind == PartnerKind::Supplier ? QStringLiteral("GYS") : QStringLiteral("KH");
}

QString PartnerService::listKind(PartnerKind kind) {
    return kind == PartnerKind::Supplier ? QStringLiteral("gys") : QStringLiteral("kh");
}

PartnerCode PartnerService::next(PartnerKind kind) const {
    // The number is counted among rows whose `bs` is the kind's prefix, and the same `n` feeds
    // both the running number and the code.
    const int n = codes::nextNumber(m_db, table, QStringLiteral("bs"), prefix(kind));
    return {n, codes::code(prefix(kind), n, 4)};
}

// Any row of the kind with that short name answers 1, so a valid result means the name is taken.
bool PartnerService::nameTaken(PartnerKind kind, const QString& name) const {
    // Text compares without letter case, as the account set compares it.
    return sql::scalar(m_db, QStringLiteral("select 1 from 往来单位信息表 where bs=? and dwjc=? limit 1"),
                       {prefix(kind), name})
        .isValid();
}

PartnerService::AddResult PartnerService::add(PartnerKind kind, const PartnerCode& code, const PartnerFields& fields) {
    // An empty short name is refused before the database is touched.
    if (fields.dwjc.isEmpty())
        return AddResult::EmptyName;
    if (nameTaken(kind, fields.dwjc))
        return AddResult::Duplicate;
    records::addFilled(m_db, table, columns(fields), always(kind, code));
    return AddResult::Added;
}

PartnerService::ModifyResult PartnerService::modify(PartnerKind kind, const QString& oldName, const PartnerCode& code,
                                                    const PartnerFields& fields) {
    if (fields.dwjc.isEmpty())
        return ModifyResult::EmptyName;
    // Every return before `tx.commit()` leaves the transaction uncommitted.
    sql::Transaction tx(m_db);
    // A save or posting under way ends first; one after this finds the old name gone.
    stock::lockForPosting(m_db);
    // Only the unchanged name (exactly, letter case included) may be found: a case-only rename is a conflict too.
    if (fields.dwjc != oldName && nameTaken(kind, fields.dwjc))
        return ModifyResult::NameTaken;
    // The row is found by kind and old name, and the code columns are rewritten along with the
    // filled fields.
    records::modifyFilled(m_db, table, columns(fields), {{"bs", prefix(kind)}, {"dwjc", oldName}}, always(kind, code));
    // The cascade runs inside the same transaction, so the partner row and its copies under the
    // new name commit together.
    cascades::partnerRenamed(m_db, oldName, fields.dwjc);
    tx.commit();
    return ModifyResult::Modified;
}

void PartnerService::remove(const QString& bs, const QString& name) {
    sql::Transaction tx(m_db);
    stock::lockForPosting(m_db); // no save writes under the name while it goes
    // `bs` is used as passed, so the caller gives the written prefix ("GYS" or "KH"), not the list
    // kind.
    sql::run(m_db, QStringLiteral("delete from 往来单位信息表 where bs=? and dwjc=?"), {bs, name});
    tx.commit();
}

QString PartnerService::kindStatement(bool ordered) {
    return ordered ? QStringLiteral("select * from 往来单位信息表 where bs=? order by bh")
                   : QStringLiteral("select * from 往来单位信息表 where bs=?");
}

void PartnerService::showKind(Tform_data* data, PartnerKind kind, bool ordered) {
    // Binds the lowercase list kind ("gys" or "kh") to the single `bs=?` parameter.
    data->reopen(QStringLiteral("ADOgys"), kindStatement(ordered), {listKind(kind)});
}

void PartnerService::showAll(Tform_data* data) {
    // No `bs` filter, so both kinds appear in one list.
    data->reopen(QStringLiteral("ADOgys"), QStringLiteral("select * from 往来单位信息表"));
}
