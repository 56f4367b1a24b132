/*
 * Maps a window class name to a new query window, or to nullptr when the name is unknown. Ten
 * names have real constructors in a lookup table. Any other name found in the spec list gets a
 * placeholder built from its spec. The real table is searched first, so a name that appears in
 * both lists always gets its real window.
 */
#include "forms.h"

#include "headerquery.h"
#include "linequery.h"

#include "shell/formfactory.h"

#include <functional>

namespace {
// The spec list is built once, on first call, and then shared by every later lookup. Each entry
// gives a class name, a caption and, for Tform_kccx only, a list of control names.
const QList<FormSpec>& specs() {
    static const QList<FormSpec> s{
        {"Tform_rkcx", "入库单查询", {}},
        {"Tform_rkcx_qb", "入库单明细查询", {}},
        {"Tform_ckcx", "出库单查询", {}},
        {"Tform_ckcx_qb", "出库单明细查询", {}},
        {"Tform_tkcx", "调库单查询", {}},
        {"Tform_tkcx_qb", "调库单明细查询", {}},
        {"Tform_shcx", "损耗单查询", {}},
        {"Tform_shcx_qb", "损耗单明细查询", {}},
        {"Tform_kccx", "库存查询", {"ToolButton2", "CheckBox1", "Edit1", "CheckBox2", "ComboBox1"}},
        {"Tform_kcjjx", "库存警戒线查询", {}},
        {"Tform_lkccx", "零库存查询", {}},
        {"Tform_pdcx", "盘点单查询", {}},
        {"Tform_pdcx_qb", "盘点单明细查询", {}},
        {"Tform_wplx", "物品流向查询统计", {}},
        {"Tform_csrkcx", "初始入库记录查询", {}},
        {"Tform_kchz", "库存汇总", {}},
        {"Tform_hpbxb", "出库排行榜", {}},
        {"Tform_pjdjxg", "成本均价修改", {}},
        {"Tform_kctjb", "库存调价记录查询", {}},
        {"Tform_jylc", "经营历程", {}},
        {"Tform_jxchz", "进销存汇总", {}},
    };
    return s;
}
} // namespace

QObject* createQueriesForm(const QString& className) {
    // Factories for the windows that have real classes. Names in the spec list but missing here,
    // such as Tform_wplx, fall through to a placeholder.
    static const QHash<QString, std::function<QObject*()>> built{
        {"Tform_rkcx", [] { return new Tform_rkcx; }}, {"Tform_rkcx_qb", [] { return new Tform_rkcx_qb; }},
        {"Tform_ckcx", [] { return new Tform_ckcx; }}, {"Tform_ckcx_qb", [] { return new Tform_ckcx_qb; }},
        {"Tform_tkcx", [] { return new Tform_tkcx; }}, {"Tform_tkcx_qb", [] { return new Tform_tkcx_qb; }},
        {"Tform_shcx", [] { return new Tform_shcx; }}, {"Tform_shcx_qb", [] { return new Tform_shcx_qb; }},
        {"Tform_pdcx", [] { return new Tform_pdcx; }}, {"Tform_pdcx_qb", [] { return new Tform_pdcx_qb; }},
    };
    // QHash::value returns an empty std::function for a missing key, and an empty function
    // converts to false.
    if (const auto make = built.value(className))
        return make();
    for (const FormSpec& s : specs())
        if (s.className == className)
            return makePlaceholder(s);
    // Reached only for a name found in neither list.
    return nullptr;
}
