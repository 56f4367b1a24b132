/*
 * Holds the single table of the eight stock document kinds and three lookups over it: by enum
 * value, by queue name (djmc) and by un-audit type name. The table is a function-local static
 * built on the first call, so every reference or pointer the lookups return points into the same
 * list and stays valid for the program's life.
 */
#include "documentkind.h"

namespace documents {

// Each entry lists DocumentKind's fields in declaration order. The four kinds with an empty
// unauditName (借货, 还货, 退货入库, 退货出库) also have canUnaudit false. Only 入库 and 出库 tick a partner list.
const QList<DocumentKind>& kinds()
{
    // clang-format off
    static const QList<DocumentKind> all{
        {Kind::GoodsIn, "入库单据", "入库信息表", "入库信息详表", "RKD-", true, false, true, "jhdj", "rkbz",
         true, true, true, "", true, false, StockStep::Receipt, LentStep::None, "", true, true, true, true,
         "RadioButton2", "入库单作废成功！", "Tform_hprk", "入库单修改", PartnerList::Suppliers, "入库单"},
        {Kind::GoodsOut, "出库单据", "出库信息表", "出库信息详表", "CKD-", true, false, true, "chdj", "rkbz",
         true, true, true, "", true, false, StockStep::Issue, LentStep::None, "请修改后再出货！", true, true, true,
         true,
         "RadioButton3", "出库单作废成功！", "Tform_hpck", "出库单修改", PartnerList::Customers, "出库单"},
        {Kind::Transfer, "调拨单据", "调库信息表", "调库信息详表", "TKD-", true, true, false, "jhdj", "tkbz",
         true, true, true, "货品调库", true, false, StockStep::Transfer, LentStep::None, "请修改后再调库！", true,
         true, true, true,
         "RadioButton5", "调库单作废成功！", "Tform_hptk", "调库单修改", PartnerList::Unchanged, "调库单"},
        {Kind::Loss, "损耗单据", "损耗信息表", "损耗信息详表", "SHD-", true, false, false, "jhdj", "shbz1",
         true, true, true, "货品损耗", true, false, StockStep::Issue, LentStep::None, "无法进行损耗录入！", true,
         true, true, true,
         "RadioButton8", "损耗单作废成功！", "Tform_hpsh", "损耗单修改", PartnerList::Unchanged, "损耗单"},
        {Kind::LendOut, "借货单据", "借货信息表", "借货信息详表", "JHD-", false, false, true, "jhdj", "jcbz",
         false, false, false, "", true, true, StockStep::Removal, LentStep::Lend, "", false, false, false, false,
         "RadioButton6", "借货单作废成功！", "Tform_hpjc", "借货单修改", PartnerList::Unchanged, ""},
        {Kind::ReturnLent, "还货单据", "还货信息表", "还货信息详表", "HHD-", false, false, true, "jhdj", "hhbz",
         false, false, false, "", true, false, StockStep::Receipt, LentStep::GiveBack, "", false, false, false,
         false,
         "RadioButton9", "还货单作废成功！", "Tform_hphr", "还货单修改", PartnerList::Unchanged, ""},
        {Kind::ReturnIn, "退货入库", "退货入库信息表", "退货入库信息详表", "THRKD-", false, false, true, "chdj", "thbz",
         false, false, false, "", false, false, StockStep::ReturnedReceipt, LentStep::None, "", true, false, false,
         false,
         "RadioButton4", "退货入库单作废成功！", "Tform_hptk_rk", "退货入库单修改", PartnerList::Unchanged, ""},
        {Kind::ReturnOut, "退货出库", "退货出库信息表", "退货出库信息详表", "THCKD-", false, false, true, "jhdj",
         "thbz", false, false, false, "", false, false, StockStep::Removal, LentStep::None, "", true, false, false,
         false,
         "RadioButton7", "退货出库单作废成功！", "Tform_hptk_ck", "退货出库单修改", PartnerList::Unchanged, ""},
    };
    // clang-format on
    return all;
}

// Each enum value has an entry, so the loop finds a match for any valid Kind.
const DocumentKind& kind(Kind k)
{
    for (const DocumentKind& d : kinds())
        if (d.kind == k)
            return d;
    // Reached only for a value outside the enum; it then yields the first entry (入库单据) instead of
    // failing.
    return kinds().first();
}

// Exact text match on djmc; an unknown queue name returns nullptr, which callers treat as not
// pending.
const DocumentKind* kindByName(const QString& djmc)
{
    for (const DocumentKind& d : kinds())
        if (d.djmc == djmc)
            return &d;
    return nullptr;
}

const DocumentKind* kindByUnauditName(const QString& name)
{
    // Four kinds have an empty unauditName, so without this guard an empty text would match the
    // first of them, 借货单据.
    if (name.isEmpty())
        return nullptr;
    for (const DocumentKind& d : kinds())
        if (d.unauditName == name)
            return &d;
    return nullptr;
}

} // namespace documents
