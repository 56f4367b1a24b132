/*
 * Holds a fixed table of four master finds, each naming its dialog caption, its dataset in the
 * data module, its table and the field captions with the columns they map to. The constructor
 * registers one dialog handler per table entry under its caption. Each handler calls find, which
 * turns the chosen caption into a column or falls back to the column of the last find. find then
 * builds a parameterised select and reopens the dataset with it. The remembered column is shared
 * by all four kinds, and the data module is looked up on each use.
 */
#include "masterfind.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"

#include "common/sql.h"

#include <QList>
#include <QPair>

namespace {

struct FindSpec {
    MasterFind::Kind kind;
    QString caption;
    QString dataset;
    QString table;
    QList<QPair<QString, QString>> fields; // field caption → column, the only columns a find may name
    bool contains;                         // like: anywhere in the column, else at its start
};

// Built once on first call; its order is the order registerFind records, so it is the order
// captions() returns.
const QList<FindSpec>& specs() {
    using K = MasterFind::Kind;
    static const QList<FindSpec> s{
        {K::Partners,
         "单位查询",
         "ADOgys",
         "往来单位信息表",
         {{"简称", "dwjc"},
          {"编号", "dwbh"},
          {"全称", "qc"},
          {"联系人", "nsr"},
          {"手机", "sj"},
          {"电话", "tel"},
          {"传真", "fax"}},
         true},
        {K::Warehouses, "仓库查询", "ADOck", "仓库信息表", {{"仓库名称", "ckmc"}, {"仓库位置", "ckwz"}}, false},
        {K::Employees,
         "员工查询",
         "ADOyg",
         "员工信息表",
         {{"员工姓名", "ygmc"},
          {"员工编号", "ygbh"},
          {"学历", "xl"},
          {"员工类别", "yglb"},
          {"籍贯", "jg"},
          {"手机", "sj"}},
         false},
        {K::Goods,
         "货品查询",
         "ADOhp",
         "货品信息表",
         {{"货品简名", "jm"},
          {"货品编码", "bm"},
          {"简名首字拼音", "py"},
          {"型号", "xh"},
          {"规格", "gg"},
          {"单位", "dw"}},
         true},
    };
    return s;
}

const FindSpec& specOf(MasterFind::Kind kind) {
    for (const FindSpec& s : specs())
        if (s.kind == kind)
            return s;
    // Reached only for a kind missing from the table, in which case the partner entry is used.
    return specs().first();
}

} // namespace

MasterFind::MasterFind(Tform_data* module) : m_data(module) {
    for (const FindSpec& s : specs()) {
        const Kind kind = s.kind;
        const QString dataset = s.dataset;
        // The handler answers true, which closes the dialog, only when the find ran and the
        // dataset then has at least one row; an sql::Error from data() or the reopen propagates
        // out of the handler.
        registerFind(s.caption, [this, kind, dataset](const FindRequest& r) {
            if (!find(kind, r))
                return false;
            sql::ListModel* m = data()->dataset(dataset);
            return m && m->rowCount() > 0;
        });
    }
}

MasterFind& MasterFind::shared() {
    static MasterFind instance;
    return instance;
}

Tform_data* MasterFind::data() const {
    Tform_data* d = m_data ? m_data.data() : Tform_data::current();
    if (!d)
        throw sql::Error(QStringLiteral("no data module"));
    return d;
}

bool MasterFind::find(Kind kind, const FindRequest& request) {
    const FindSpec& finder = specOf(kind);
    QString column;
    QStringList allowed;
    for (const auto& [caption, col] : finder.fields) {
        allowed << col;
        if (caption == request.field)
            column = col;
    }
    // A caption not offered keeps the column of the previous find, as long as this table has it.
    if (column.isEmpty())
        column = m_column;
    if (column.isEmpty() || !allowed.contains(column))
        return false;

    QString partnerKind;
    if (kind == Kind::Partners) {
        const LoginState& state = LoginState::instance();
        partnerKind = state.supplierTicked()   ? QStringLiteral("gys")
                      : state.customerTicked() ? QStringLiteral("kh")
                                               : QString();
        if (partnerKind.isEmpty())
            return false;
    }
    // Remembered only after every check has passed, so a refused find leaves both the dataset and
    // the remembered column as they were.
    m_column = column;

    // The column comes from the spec's own list and the table from the spec, so only the value is
    // bound as a parameter.
    QString statement = QStringLiteral("select * from ") + finder.table + QStringLiteral(" where ") + column;
    QVariantList values;
    if (request.comparison == QLatin1String("=")) {
        statement += QStringLiteral(" = ?");
        values << request.value;
    } else {
        const QString pattern = finder.contains ? sql::likeContains(request.value) : sql::likePrefix(request.value);
        if (sql::likeTooLong(pattern)) {
            // Longer than anything stored: the list shows no match, as for any text that matches nothing.
            data()->reopen(finder.dataset,
                           QStringLiteral("select * from ") + finder.table + QStringLiteral(" where 1 = 0"));
            // The handler then sees no rows and answers false, so the dialog stays open.
            return true;
        }
        statement += QStringLiteral(" like ? escape '\\'");
        values << pattern;
    }
    if (kind == Kind::Partners) {
        statement += QStringLiteral(" and bs = ?");
        values << partnerKind;
    }
    data()->reopen(finder.dataset, statement, values);
    return true;
}

QString MasterFind::caption(Kind kind) {
    return specOf(kind).caption;
}

QStringList MasterFind::fieldCaptions(Kind kind) {
    QStringList out;
    for (const auto& field : specOf(kind).fields)
        out << field.first;
    return out;
}

QString MasterFind::datasetOf(Kind kind) {
    return specOf(kind).dataset;
}

void MasterFind::registerFind(const QString& caption, const FindHandler& handler) {
    if (!m_handlers.contains(caption))
        m_order << caption;
    m_handlers.insert(caption, handler);
}

FindHandler MasterFind::handler(const QString& caption) const {
    return m_handlers.value(caption);
}
