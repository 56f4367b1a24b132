#include "forms.h"

#include "kccx.h"
#include "kchz.h"
#include "kcjjx.h"
#include "lkccx.h"
#include "pjdjxg.h"
#include "recordquery.h"

#include "shell/formfactory.h"

namespace {
const QList<FormSpec>& specs() {
    static const QList<FormSpec> s{
        {"Tform_rkcx", "入库单查询", {}},       {"Tform_rkcx_qb", "入库单明细查询", {}},
        {"Tform_ckcx", "出库单查询", {}},       {"Tform_ckcx_qb", "出库单明细查询", {}},
        {"Tform_tkcx", "调库单查询", {}},       {"Tform_tkcx_qb", "调库单明细查询", {}},
        {"Tform_shcx", "损耗单查询", {}},       {"Tform_shcx_qb", "损耗单明细查询", {}},
        {"Tform_pdcx", "盘点单查询", {}},       {"Tform_pdcx_qb", "盘点单明细查询", {}},
        {"Tform_wplx", "物品流向查询统计", {}}, {"Tform_hpbxb", "出库排行榜", {}},
        {"Tform_jylc", "经营历程", {}},         {"Tform_jxchz", "进销存汇总", {}},
    };
    return s;
}
} // namespace

QObject* createQueriesForm(const QString& className) {
    if (className == QLatin1String("Tform_kccx"))
        return new Tform_kccx;
    if (className == QLatin1String("Tform_kcjjx"))
        return new Tform_kcjjx;
    if (className == QLatin1String("Tform_lkccx"))
        return new Tform_lkccx;
    if (className == QLatin1String("Tform_csrkcx"))
        return new Tform_csrkcx;
    if (className == QLatin1String("Tform_kctjb"))
        return new Tform_kctjb;
    if (className == QLatin1String("Tform_kchz"))
        return new Tform_kchz;
    if (className == QLatin1String("Tform_pjdjxg"))
        return new Tform_pjdjxg;
    for (const FormSpec& s : specs())
        if (s.className == className)
            return makePlaceholder(s);
    return nullptr;
}
