#include "forms.h"

#include "kchz.h"
#include "pjdjxg.h"

#include "shell/formfactory.h"

namespace {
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
        {"Tform_hpbxb", "出库排行榜", {}},
        {"Tform_kctjb", "库存调价记录查询", {}},
        {"Tform_jylc", "经营历程", {}},
        {"Tform_jxchz", "进销存汇总", {}},
    };
    return s;
}
} // namespace

QObject* createQueriesForm(const QString& className) {
    if (className == QLatin1String("Tform_kchz"))
        return new Tform_kchz;
    if (className == QLatin1String("Tform_pjdjxg"))
        return new Tform_pjdjxg;
    for (const FormSpec& s : specs())
        if (s.className == className)
            return makePlaceholder(s);
    return nullptr;
}
