/*
 * Holds the fixed catalogue of printable lists: for each list a title, a key, the table it reads,
 * and its boxes with position, caption, label, column and default tick. buildCatalogue() turns the
 * constant entries into PrintList values once, on the first printLists() call, and findPrintList()
 * looks a list up by key. tickedCaptions() and tickedColumns() both go through collectTicked(), so
 * a tick pattern gives the captions and column names of the same boxes in the same order. Fixed
 * boxes are included whatever the ticks say, and the result is capped at kMaxColumns. The default
 * rows put the key plus "zw" or "yw" in front of those names.
 */
#include "printcatalogue.h"

#include <initializer_list>

namespace printcat {

namespace {

constexpr bool T = true;  // 默认值 ticks the box
constexpr bool C = false; // 默认值 clears the box
// Given as the last field of an entry, it marks a box that collectTicked() includes whatever the
// tick list says.
constexpr bool kFixed = true;

// One row of the constant tables, filled in declaration order; label and fixed may be left off, so
// most entries give only position, caption, column and default tick.
struct Entry {
    // Position as written in the table; it is stored but does not order the boxes, which keep the
    // order of the initializer.
    int pos;
    const char* caption;
    // Column of the list's source table that the box prints; one column name such as "jm" or
    // "djbh" appears in many lists.
    const char* column;
    bool defaultTicked;
    const char* label = nullptr; // only where the box shows something other than its caption
    // Only the two 账面金额/帐面金额 entries set this, in hppd and pdcx.
    bool fixed = false;
};

// Converts the UTF-8 literals to QString and builds one PrintList with its boxes in entry order. A
// box without a label uses its caption for both.
PrintList makeList(const char* title, const char* key, const char* sourceTable, std::initializer_list<Entry> entries) {
    PrintList list{QString::fromUtf8(title), QString::fromUtf8(key), QString::fromUtf8(sourceTable), {}};
    list.boxes.reserve(qsizetype(entries.size()));
    for (const Entry& e : entries) {
        const QString caption = QString::fromUtf8(e.caption);
        // A fixed box is stored as ticked by default even if its entry said C. Because of that,
        // defaultTicks() and collectTicked() agree on it: {11, "账面金额", "je", T, nullptr, kFixed}
        // becomes ticked and fixed, with label equal to its caption.
        list.boxes.append(Box{e.pos, caption, e.label ? QString::fromUtf8(e.label) : caption,
                              QString::fromUtf8(e.column), e.defaultTicked || e.fixed, e.fixed});
    }
    return list;
}

// Fifteen lists, in the order printLists() returns them. Keys must differ, since findPrintList()
// returns the first match and a repeated key would hide the later list. Title and source table may
// differ, as in wplx, where 货品流向信息表 reads 物品流向信息表.
QList<PrintList> buildCatalogue() {
    return {
        makeList("供应商信息表", "wldw", "往来单位信息表",
                 {
                     {1, "供应商简称", "dwjc", T},
                     {2, "供应商编号", "dwbh", T},
                     {3, "供应商全称", "qc", C},
                     {4, "联系人", "nsr", T},
                     {5, "手机", "sj", T},
                     {6, "电话", "tel", T},
                     {7, "传真", "fax", C},
                     {8, "邮编", "yb", C},
                     {9, "地址", "dz", T},
                     {10, "开户银行", "khyh", C},
                     {11, "银行帐号", "yhzh", C},
                     {12, "纳税号", "rsh", C},
                     {13, "E-MAIL", "email", T},
                     {14, "网址", "www", C},
                 }),
        makeList("货品信息表", "hpzl", "货品信息表",
                 {
                     {1, "货品简名", "jm", T},
                     {2, "货品编码", "bm", T},
                     {3, "货品全名", "qm", C},
                     {4, "型号", "xh", T},
                     {5, "规格", "gg", T},
                     {6, "单位", "dw", T},
                     {7, "单价", "dj", C},
                     {8, "内部单价", "rbdj", C},
                     {9, "初始货位", "cshw", T},
                     {10, "所属类别", "sslb", T},
                     {11, "警戒上限", "jjsx", C},
                     {12, "警戒下限", "jjxx", C},
                     {13, "备注", "bz", T},
                 }),
        makeList("入库信息详表", "hprk", "入库信息详表",
                 {
                     {1, "单据编号", "djbh", T},
                     {2, "录单日期", "rdrq", C},
                     {3, "发货单位", "dwjc", C},
                     {4, "经手人", "jsr", C},
                     {5, "收货仓库", "ckmc", T},
                     {6, "摘要", "zy", C},
                     {7, "货品简名", "jm", T},
                     {8, "货品编码", "bm", C},
                     {9, "型号", "xh", C},
                     {10, "规格", "gg", C},
                     {11, "数量", "sl", T},
                     {12, "单位", "dw", T},
                     {13, "货品单价", "jhdj", T},
                     {14, "货位", "hw", C},
                     {15, "备注", "rkbz", C},
                     {16, "金额", "je", T},
                 }),
        makeList("出库信息详表", "hpck", "出库信息详表",
                 {
                     {1, "单据编号", "djbh", T},
                     {2, "录单日期", "rdrq", C},
                     {3, "收货单位", "dwjc", C},
                     {4, "经手人", "jsr", C},
                     {5, "出货仓库", "ckmc", T},
                     {6, "摘要", "zy", C},
                     {7, "货品简名", "jm", T},
                     {8, "货品编码", "bm", C},
                     {9, "型号", "xh", C},
                     {10, "规格", "gg", C},
                     {11, "数量", "sl", T},
                     {12, "单位", "dw", T},
                     {13, "货品单价", "chdj", T},
                     {14, "金额", "je", C},
                     {15, "货位", "hw", C},
                     {16, "备注", "rkbz", T},
                 }),
        makeList("调库信息详表", "hptk", "调库信息详表",
                 {
                     {1, "单据编号", "djbh", T},
                     {2, "录单日期", "rdrq", C},
                     {3, "出货仓库", "chck", C},
                     {4, "经手人", "jsr", C},
                     {5, "收货仓库", "shck", T},
                     {6, "摘要", "zy", C},
                     {7, "货品简名", "jm", T},
                     {8, "货品编码", "bm", C},
                     {9, "型号", "xh", C},
                     {10, "规格", "gg", C},
                     {11, "数量", "sl", T},
                     {12, "单位", "dw", T},
                     {13, "货品单价", "jhdj", T},
                     {14, "金额", "je", T},
                     {15, "货位", "hw", C},
                     {16, "备注", "tkbz", T},
                 }),
        makeList("损耗信息详表", "hpsh", "损耗信息详表",
                 {
                     {1, "单据编号", "djbh", T},
                     {2, "录单日期", "rdrq", C},
                     {3, "经手人", "jsr", C},
                     {4, "损耗仓库", "ckmc", T},
                     {5, "摘要", "zy", C},
                     {6, "货品简名", "jm", T},
                     {7, "货品编码", "bm", C},
                     {8, "型号", "xh", C},
                     {9, "规格", "gg", C},
                     {10, "数量", "sl", T},
                     {11, "单位", "dw", T},
                     {12, "货品单价", "jhdj", T},
                     {13, "货位", "hw", C},
                     {14, "备注", "shbz1", T},
                     {15, "金额", "je", T},
                 }),
        makeList("盘点信息详表", "hppd", "盘点信息详表",
                 {
                     {1, "单据编号", "pdhm", T},
                     {2, "盘点日期", "pdrq", T},
                     {3, "仓库名称", "ckmc", C},
                     {4, "货品简名", "jm", T},
                     {5, "货品编码", "bm", C},
                     {6, "型号", "xh", C},
                     {7, "规格", "gg", C},
                     {8, "单位", "dw", T},
                     {9, "账面数量", "sl", T},
                     {10, "账面单价", "pjdj", T},
                     {11, "账面金额", "je", T, nullptr, kFixed},
                     {12, "实际数量", "sjsl", T},
                     {13, "实际单价", "sjdj", T},
                     {14, "实际金额", "sjje", T},
                     {15, "损溢数量", "sysl", T},
                     {16, "损溢金额", "syje", T},
                 }),
        makeList("入库信息表", "rkcx", "入库信息表",
                 {
                     {1, "单据编号", "djbh", T},
                     {2, "录单日期", "rdrq", T},
                     {3, "发货单位", "dwjc", T, "供应商名称"},
                     {4, "经手人", "jsr", T},
                     {5, "收货仓库", "ckmc", T},
                     {6, "摘要", "zy", T},
                     {7, "合计数量", "hjsl", T},
                     {8, "合计金额", "hjje", T},
                     {9, "单据类型", "djlx", T},
                     {10, "审核状态", "shbz", T},
                 }),
        makeList("出库信息表", "ckcx", "出库信息表",
                 {
                     {1, "单据编号", "djbh", T},
                     {2, "录单日期", "rdrq", T},
                     {3, "收货单位", "dwjc", T},
                     {4, "经手人", "jsr", T},
                     {5, "出货仓库", "ckmc", T},
                     {6, "摘要", "zy", T},
                     {7, "合计数量", "hjsl", T},
                     {8, "合计金额", "hjje", T},
                     {9, "单据类型", "djlx", T},
                     {10, "审核状态", "shbz", T},
                 }),
        makeList("调库信息表", "tkcx", "调库信息表",
                 {
                     {1, "单据编号", "djbh", T},
                     {2, "录单日期", "rdrq", T},
                     {3, "出货仓库", "chck", T},
                     {4, "经手人", "jsr", T},
                     {5, "收货仓库", "shck", T},
                     {6, "摘要", "zy", T},
                     {7, "合计数量", "hjsl", T},
                     {8, "合计金额", "hjje", T},
                     {9, "审核状态", "shbz", T},
                 }),
        makeList("损耗信息表", "shcx", "损耗信息表",
                 {
                     {1, "单据编号", "djbh", T},
                     {2, "录单日期", "rdrq", T},
                     {3, "损耗仓库", "ckmc", T},
                     {4, "经手人", "jsr", T},
                     {5, "摘要", "zy", T},
                     {6, "合计数量", "hjsl", T},
                     {7, "合计金额", "hjje", T},
                     {8, "审核状态", "shbz", T},
                 }),
        makeList("库存信息表", "kccx", "库存信息表",
                 {
                     {1, "货品简名", "jm", T},
                     {2, "货品编码", "bm", T},
                     {3, "型号", "xh", T},
                     {4, "规格", "gg", T},
                     {5, "单位", "dw", T},
                     {6, "数量", "sl", T},
                     {7, "平均单价", "pjdj", T},
                     {8, "金额", "je", T},
                     {9, "仓库名称", "ckmc", T},
                 }),
        makeList("警戒线信息表", "kcjjx", "警戒线信息表",
                 {
                     {1, "货品简名", "jm", T},
                     {2, "货品编码", "bm", T},
                     {3, "型号", "xh", T},
                     {4, "规格", "gg", T},
                     {5, "单位", "dw", T},
                     {6, "数量", "sl", T},
                     {7, "警戒上限", "jjsx", T},
                     {8, "警戒下限", "jjxx", T},
                     {9, "平均单价", "pjdj", T},
                     {10, "金额", "je", T},
                     {11, "仓库名称", "ckmc", T},
                 }),
        makeList("盘点信息表", "pdcx", "盘点信息表",
                 {
                     {1, "单据编号", "pdhm", T},
                     {2, "盘点日期", "pdrq", T},
                     {3, "帐面金额", "je", T, nullptr, kFixed},
                     {4, "实际金额", "sjje", T},
                     {5, "损溢金额", "syje", T},
                     {6, "操作员", "zzy", T},
                 }),
        makeList("货品流向信息表", "wplx", "物品流向信息表",
                 {
                     {1, "录单日期", "rdrq", T},
                     {2, "单据编号", "djbh", C},
                     {3, "单据类型", "djlx", C},
                     {4, "仓库名称", "ckmc", C},
                     {5, "货品编码", "bm", C},
                     {6, "货品简名", "jm", C},
                     {7, "单位", "dw", T},
                     {8, "摘要", "zy", C},
                     {9, "入库数量", "rksl", T},
                     {10, "入库单价", "rkdj", T},
                     {11, "入库金额", "rkje", T},
                     {12, "出库数量", "cksl", T},
                     {13, "出库单价", "ckdj", T},
                     {14, "出库金额", "ckje", T},
                     {15, "结存数量", "kcsl", T},
                     {16, "结存单价", "kcdj", T},
                     {17, "结存金额", "kcje", T},
                 }),
    };
}

// A save fills the first empty column per ticked box, so the i-th ticked box in catalogue order lands in column i.
QStringList collectTicked(const PrintList& list, const QList<bool>& ticked, QString Box::*field) {
    QStringList names;
    // Stops once kMaxColumns names are collected, so boxes after that point are left out even when
    // ticked or fixed. If kMaxColumns were 5 and seven boxes were ticked, the last two in
    // catalogue order would be dropped.
    for (qsizetype i = 0; i < list.boxes.size() && names.size() < kMaxColumns; ++i) {
        const Box& box = list.boxes.at(i);
        // A tick list shorter than the boxes counts the missing entries as unticked. With an empty
        // tick list for pdcx, only the fixed 帐面金额 box is collected, giving ["帐面金额"] for captions
        // or ["je"] for columns.
        if (box.fixed || (i < ticked.size() && ticked.at(i)))
            names.append(box.*field);
    }
    return names;
}

// One flag per box, in catalogue order, copied from what makeList stored, so fixed boxes are
// already true.
QList<bool> defaultTicks(const PrintList& list) {
    QList<bool> ticks;
    ticks.reserve(list.boxes.size());
    for (const Box& box : list.boxes)
        ticks.append(box.defaultTicked);
    return ticks;
}

} // namespace

// Built once, on the first call, as a function-local static. The returned reference, and the
// pointers findPrintList() hands out, stay valid until the program ends.
const QList<PrintList>& printLists() {
    static const QList<PrintList> catalogue = buildCatalogue();
    return catalogue;
}

// Linear search by key over the catalogue; gives null when no list has the key.
const PrintList* findPrintList(const QString& key) {
    for (const PrintList& list : printLists()) {
        if (list.key == key)
            return &list;
    }
    return nullptr;
}

// Uses the same selection as tickedColumns(), so for one tick list the i-th caption and the i-th
// column name belong to the same box.
QStringList tickedCaptions(const PrintList& list, const QList<bool>& ticked) {
    return collectTicked(list, ticked, &Box::caption);
}

QStringList tickedColumns(const PrintList& list, const QList<bool>& ticked) {
    return collectTicked(list, ticked, &Box::column);
}

// The default caption row: the key with "zw" appended, then the captions of the default-ticked
// boxes. For pdcx this is "pdcxzw", 单据编号, 盘点日期, 帐面金额, 实际金额, 损溢金额, 操作员, as far as kMaxColumns
// allows.
QStringList defaultCaptionRow(const PrintList& list) {
    return QStringList{list.key + QStringLiteral("zw")} + tickedCaptions(list, defaultTicks(list));
}

// The matching row of column names, headed by the key with "yw" appended. For wldw this is
// "wldwyw" followed by dwjc, dwbh, nsr, sj, tel, dz and email, the entries marked T, up to
// kMaxColumns of them.
QStringList defaultColumnRow(const PrintList& list) {
    return QStringList{list.key + QStringLiteral("yw")} + tickedColumns(list, defaultTicks(list));
}

} // namespace printcat
