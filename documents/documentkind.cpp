#include "documentkind.h"

namespace documents {

const QList<DocumentKind>& kinds()
{
    // clang-format off
    static const QList<DocumentKind> all{
        {Kind::GoodsIn, "入库单据", "入库信息表", "入库信息详表", "RKD-", true, false, true, "jhdj", "rkbz",
         true, true, true, "", true, false, StockStep::Receipt, LentStep::None, "", true, true, true, true},
        {Kind::GoodsOut, "出库单据", "出库信息表", "出库信息详表", "CKD-", true, false, true, "chdj", "rkbz",
         true, true, true, "", true, false, StockStep::Issue, LentStep::None, "请修改后再出货！", true, true, true,
         true},
        {Kind::Transfer, "调拨单据", "调库信息表", "调库信息详表", "TKD-", true, true, false, "jhdj", "tkbz",
         true, true, true, "货品调库", true, false, StockStep::Transfer, LentStep::None, "请修改后再调库！", true,
         true, true, true},
        {Kind::Loss, "损耗单据", "损耗信息表", "损耗信息详表", "SHD-", true, false, false, "jhdj", "shbz1",
         true, true, true, "货品损耗", true, false, StockStep::Issue, LentStep::None, "无法进行损耗录入！", true,
         true, true, true},
        {Kind::LendOut, "借货单据", "借货信息表", "借货信息详表", "JHD-", false, false, true, "jhdj", "jcbz",
         false, false, false, "", true, true, StockStep::Removal, LentStep::Lend, "", false, false, false, false},
        {Kind::ReturnLent, "还货单据", "还货信息表", "还货信息详表", "HHD-", false, false, true, "jhdj", "hhbz",
         false, false, false, "", true, false, StockStep::Receipt, LentStep::GiveBack, "", false, false, false,
         false},
        {Kind::ReturnIn, "退货入库", "退货入库信息表", "退货入库信息详表", "THRKD-", false, false, true, "chdj", "thbz",
         false, false, false, "", false, false, StockStep::ReturnedReceipt, LentStep::None, "", true, false, false,
         false},
        {Kind::ReturnOut, "退货出库", "退货出库信息表", "退货出库信息详表", "THCKD-", false, false, true, "jhdj",
         "thbz", false, false, false, "", false, false, StockStep::Removal, LentStep::None, "", true, false, false,
         false},
    };
    // clang-format on
    return all;
}

const DocumentKind& kind(Kind k)
{
    for (const DocumentKind& d : kinds())
        if (d.kind == k)
            return d;
    return kinds().first();
}

const DocumentKind* kindByName(const QString& djmc)
{
    for (const DocumentKind& d : kinds())
        if (d.djmc == djmc)
            return &d;
    return nullptr;
}

} // namespace documents
