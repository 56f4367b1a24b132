/*
 * Holds the SQL for the employee and category tables. Employee writes split a record into
 * columns(), the optional texts, and always(), the code, number, dates and ticked state written in
 * every case. records::addFilled and modifyFilled receive both maps. Names are the employee key:
 * add refuses one that exists, modify and remove select by it, and the name is never among the
 * changed columns. Categories are keyed by their seq column.
 */
#include "employeeservice.h"

#include "codes.h"

#include "shell/datamodule.h"

#include "common/dates.h"
#include "common/sql.h"

namespace {
const QString table = QStringLiteral("员工信息表");

QVariantMap columns(const EmployeeFields& f) {
    return {{"sfzhm", f.sfzhm}, {"jg", f.jg},     {"sj", f.sj},       {"jtzz", f.jtzz}, {"yb", f.yb}, {"jtdh", f.jtdh},
            {"bz", f.bz},       {"gzdh", f.gzdh}, {"email", f.email}, {"xb", f.xb},     {"xl", f.xl}, {"yglb", f.yglb}};
}

// A valid date is stored as short-date text; an invalid one becomes a null string, so the column
// is written empty rather than left out.
QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(dates::shortDate(d)) : QVariant(QMetaType(QMetaType::QString));
}

QVariantMap always(const EmployeeCode& code, const EmployeeFields& f) {
    // An empty or non-numeric number from the dialog arrives invalid and is stored as a null
    // integer.
    const QVariant bh = code.bh.isNull() || !code.bh.isValid() ? QVariant(QMetaType(QMetaType::Int)) : code.bh;
    QVariantMap out{{"ygbh", code.ygbh}, {"bh", bh}, {"csrq", dateValue(f.csrq)}, {"lzrq", dateValue(f.lzrq)}};
    // The ticked state goes in only when 是 or 否 was ticked, as "true" or "false".
    if (f.sfzz)
        out.insert(QStringLiteral("sfzz"), EmployeeService::sfzzText(*f.sfzz));
    return out;
}
} // namespace

EmployeeCode EmployeeService::next() const {
    // The number comes from codes::nextNumber over the employee table, and the code is built from
    // it with the YG prefix.
    const int n = codes::nextNumber(m_db, table);
    return {n, codes::code(QStringLiteral("YG"), n, 3)};
}

EmployeeService::AddResult EmployeeService::add(const EmployeeCode& code, const EmployeeFields& fields) {
    // The empty-name check comes first; then any row found by the exact name makes the add a
    // Duplicate with nothing inserted; the name joins the column map only here.
    if (fields.ygmc.isEmpty())
        return AddResult::EmptyName;
    if (sql::scalar(m_db, QStringLiteral("select 1 from 员工信息表 where ygmc=? limit 1"), {fields.ygmc}).isValid())
        return AddResult::Duplicate;
    QVariantMap values = columns(fields);
    values.insert(QStringLiteral("ygmc"), fields.ygmc);
    records::addFilled(m_db, table, values, always(code, fields));
    return AddResult::Added;
}

int EmployeeService::modify(const QString& name, const EmployeeCode& code, const EmployeeFields& fields) {
    return records::modifyFilled(m_db, table, columns(fields), {{"ygmc", name}}, always(code, fields));
}

void EmployeeService::remove(const QString& name) {
    sql::run(m_db, QStringLiteral("delete from 员工信息表 where ygmc=?"), {name});
}

void EmployeeService::showAll(Tform_data* data, bool ordered) {
    data->reopen(QStringLiteral("ADOyg"), ordered ? QStringLiteral("select * from 员工信息表 order by bh")
                                                  : QStringLiteral("select * from 员工信息表"));
}

QStringList EmployeeService::categoryNames() const {
    QStringList out;
    for (const QSqlRecord& r : sql::rows(m_db, QStringLiteral("select yglb from 员工类别表 order by seq")))
        out << r.value(0).toString();
    return out;
}

QList<EmployeeCategoryService::Row> EmployeeCategoryService::rows() const {
    QList<Row> out;
    for (const QSqlRecord& r : sql::rows(m_db, QStringLiteral("select seq, yglb, bz from 员工类别表 order by seq")))
        out << Row{r.value(0), r.value(1).toString(), r.value(2).toString()};
    return out;
}

EmployeeCategoryService::Result EmployeeCategoryService::add(const QString& name, const QString& bz) {
    // Same order as the employee add: empty name, then an existing name, then the insert of name
    // and remark; seq is not given.
    if (name.isEmpty())
        return Result::EmptyName;
    if (sql::scalar(m_db, QStringLiteral("select 1 from 员工类别表 where yglb=? limit 1"), {name}).isValid())
        return Result::Duplicate;
    sql::insertRow(m_db, QStringLiteral("员工类别表"), {{"yglb", name}, {"bz", bz}});
    return Result::Done;
}

EmployeeCategoryService::Result EmployeeCategoryService::modify(const QVariant& id, const QString& name,
                                                                const QString& bz) {
    if (name.isEmpty())
        return Result::EmptyName;
    sql::updateWhere(m_db, QStringLiteral("员工类别表"), {{"yglb", name}, {"bz", bz}}, {{"seq", id}});
    return Result::Done;
}

void EmployeeCategoryService::remove(const QVariant& id) {
    sql::run(m_db, QStringLiteral("delete from 员工类别表 where seq=?"), {id});
}
