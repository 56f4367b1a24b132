/*
 * Holds the shell's fixed command tables: the command specs keyed by menu-item name, the menu tree
 * that arranges those names, the toolbar buttons and the console click areas. Each table is built
 * on first use in a function-local static and handed out by const reference. The menu tree, the
 * toolbar and the console refer to commands only by name strings such as "N32", and findCommand
 * resolves a name to its spec.
 */
#include "shell/commands.h"

// The tables name only the fields a row sets; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace korvex {

namespace {

// A hidden placeholder: its own gate, then the add-user window over the still enabled main window.
CommandSpec placeholder(const char* name, const char* caption) {
    // C++20 designated initializers must follow CommandSpec's member order, so name, caption, key,
    // target and the flags keep this sequence here and in every entry below. The key repeats the
    // name.
    return {.name = name,
            .caption = caption,
            .key = name,
            .target = "Tform_xzyh",
            .shortMessage = true,
            .disablesMain = false,
            .hidden = true,
            .placeholder = true};
}

// Each name must be unique, because findCommand stops at the first match. Several specs share one
// target window and differ in windowCaption or tick: Tform_gyszl for suppliers and customers,
// Tform_djlx for both document-type lists, Tform_kccx for stock records and stock correction, and
// Tform_kchz and Tform_hpbxb for their summaries and rankings. Specs without a target (N4, N14,
// N16, N80, N89, the resolution, web, video, toggle and help items, and N85) name no window here.
// N89 and N85 also have no key.
QList<CommandSpec> buildCommands() {
    // clang-format off
    return {
        // 【文件&F】
        {.name = "N2", .caption = "新增帐套", .target = "Tform_xzzt"},
        {.name = "N3", .caption = "打开账套", .shortcut = "Ctrl+O", .target = "Tform_ztgl"},
        {.name = "N4", .caption = "关闭帐套", .disablesMain = false},
        {.name = "N6", .caption = "数据备份", .shortcut = "Ctrl+B", .key = "N6", .target = "Tform_sjbf",
         .guarded = true},
        {.name = "N7", .caption = "数据恢复", .shortcut = "Ctrl+R", .key = "N7", .target = "TForm_sjhf",
         .guarded = true},
        {.name = "N8", .caption = "系统设置", .key = "N8", .target = "Tform_system", .windowCaption = "【系统设置】",
         .guarded = true},
        {.name = "N90", .caption = "数据库维护", .key = "N90", .target = "Tform_sjkwh",
         .windowCaption = "【数据库维护】"},
        {.name = "N10", .caption = "新增用户", .key = "N10", .target = "Tform_xzyh", .guarded = true},
        {.name = "N67", .caption = "用户授权", .key = "N67", .target = "Tform_yhsq", .guarded = true},
        {.name = "N11", .caption = "修改用户口令", .key = "N11", .target = "Tform_yhkl", .guarded = true},
        {.name = "N12", .caption = "更换操作员", .key = "N12", .target = "Tform_user", .windowCaption = "更换操作员",
         .plainCaption = true, .guarded = true},
        // The system's printer set-up is modal; nothing of ours opens.
        {.name = "N14", .caption = "打印设置", .shortcut = "Ctrl+P", .key = "N14", .shortMessage = true,
         .disablesMain = false},
        {.name = "N88", .caption = "打印内容设置", .shortcut = "Ctrl+Alt+P", .key = "N88", .target = "Tform_dysz_01",
         .windowCaption = "【打印内容设置】"},
        {.name = "N16", .caption = "退出", .shortcut = "Ctrl+E", .disablesMain = false},

        // 【资料&I】
        {.name = "N18", .caption = "供应商资料", .shortcut = "Ctrl+S", .key = "N18", .target = "Tform_gyszl",
         .windowCaption = "【供应商资料】", .guarded = true, .tick = Tick::SupplierAfterGate},
        {.name = "N19", .caption = "客户资料", .key = "N19", .target = "Tform_gyszl", .windowCaption = "【客户资料】",
         .guarded = true, .tick = Tick::CustomerAfterGate},
        {.name = "N24", .caption = "仓库资料", .shortcut = "Ctrl+I", .key = "N24", .target = "TForm_ckzl",
         .windowCaption = "【仓库资料】", .guarded = true},
        {.name = "N22", .caption = "货位资料", .key = "N22", .target = "Tform_hwzl", .guarded = true},
        {.name = "N25", .caption = "货品类别", .key = "N25", .target = "Tform_hplb", .windowCaption = "【货品类别】"},
        {.name = "N27", .caption = "货品资料", .shortcut = "Ctrl+G", .key = "N27", .target = "Tform_hpzl",
         .windowCaption = "【货品资料】"},
        {.name = "N30", .caption = "员工类别", .key = "N30", .target = "Tform_yglb",
         .windowCaption = "【员工类别资料】",
         .guarded = true},
        {.name = "N31", .caption = "员工资料", .shortcut = "Ctrl+W", .key = "N31", .target = "Tform_ygzl",
         .windowCaption = "【员工资料】", .guarded = true},
        {.name = "N26", .caption = "常用计量单位", .key = "N26", .target = "Tform_jldw",
         .windowCaption = "【计量单位资料】", .guarded = true},
        {.name = "N105", .caption = "入库单据", .key = "N105", .target = "Tform_djlx",
         .windowCaption = "【入库单据类型资料】", .guarded = true},
        {.name = "N106", .caption = "出库单据", .key = "N106", .target = "Tform_djlx",
         .windowCaption = "【出库单据类型资料】", .guarded = true},

        // 【仓库管理&O】
        {.name = "N32", .caption = "入库登记", .shortcut = "Ctrl+Alt+A", .key = "N32", .target = "Tform_hprk",
         .windowCaption = "【入库单录入】", .newDocument = true, .tick = Tick::SupplierBeforeGate},
        {.name = "N33", .caption = "出库登记", .shortcut = "Ctrl+D", .key = "N33", .target = "Tform_hpck",
         .windowCaption = "【出库单录入】", .newDocument = true, .tick = Tick::CustomerBeforeGate},
        {.name = "N35", .caption = "调库登记", .key = "N35", .target = "Tform_hptk", .windowCaption = "【调库单录入】",
         .newDocument = true},
        {.name = "N29", .caption = "损耗登记", .key = "N29", .target = "Tform_hpsh", .windowCaption = "【损耗单录入】",
         .newDocument = true},
        // The items of the hidden submenus ask the gate with their submenu's key.
        {.name = "N39", .caption = "货品借出", .key = "N36", .target = "Tform_hpjc", .windowCaption = "【借货单录入】",
         .shortMessage = true, .hidden = true, .newDocument = true},
        {.name = "N40", .caption = "货品归还", .key = "N36", .target = "Tform_hphr", .windowCaption = "【还货单录入】",
         .shortMessage = true, .hidden = true, .newDocument = true},
        {.name = "N37", .caption = "退货入库", .key = "N34", .target = "Tform_hptk_rk",
         .windowCaption = "【退货入库单录入】", .shortMessage = true, .hidden = true, .newDocument = true},
        {.name = "N38", .caption = "退货出库", .key = "N34", .target = "Tform_hptk_ck",
         .windowCaption = "【退货出库单录入】", .shortMessage = true, .hidden = true, .newDocument = true},
        {.name = "N65", .caption = "盘点登记", .key = "N65", .target = "Tform_pddj", .windowCaption = "【盘点单登记】"},
        {.name = "N21", .caption = "单据审核", .shortcut = "Ctrl+Alt+Z", .key = "N21", .target = "Tform_shzx",
         .windowCaption = "【单据审核中心】"},
        {.name = "N78", .caption = "初始入库", .key = "N78", .target = "Tform_csrk", .windowCaption = "【初始入库】",
         .newDocument = true},

        // 【查询统计&S】
        {.name = "N41", .caption = "入库记录", .shortcut = "Ctrl+F", .key = "N41", .target = "Tform_rkcx",
         .windowCaption = "【入库单查询】", .tick = Tick::SupplierBeforeGate},
        {.name = "N42", .caption = "出库记录", .key = "N42", .target = "Tform_ckcx", .windowCaption = "【出库单查询】",
         .tick = Tick::CustomerBeforeGate},
        {.name = "N44", .caption = "调库记录", .key = "N44", .target = "Tform_tkcx", .windowCaption = "【调库单查询】"},
        {.name = "N102", .caption = "损耗记录", .key = "N102", .target = "Tform_shcx",
         .windowCaption = "【损耗单查询】"},
        {.name = "N107", .caption = "盘点记录", .key = "N107", .target = "Tform_pdcx",
         .windowCaption = "【盘点单查询】"},
        {.name = "N66", .caption = "货品流向", .key = "N66", .target = "Tform_wplx",
         .windowCaption = "【物品流向查询统计】"},
        {.name = "N47", .caption = "库存记录", .shortcut = "Ctrl+M", .key = "N47", .target = "Tform_kccx",
         .windowCaption = "【库存查询】"},
        {.name = "N50", .caption = "零库存查询", .key = "N50", .target = "Tform_lkccx",
         .windowCaption = "【零库存查询】"},
        {.name = "N49", .caption = "库存警戒线查询", .key = "N49", .target = "Tform_kcjjx",
         .windowCaption = "【库存警戒线查询】"},
        // The summary and ranking windows choose their mode by the caption they find while being shown.
        {.name = "N91", .caption = "库存汇总（按商品）", .key = "N91", .target = "Tform_kchz",
         .windowCaption = "【库存汇总（按商品）】", .captionBeforeShow = true},
        {.name = "N92", .caption = "库存汇总（按仓库）", .key = "N92", .target = "Tform_kchz",
         .windowCaption = "【库存汇总（按仓库）】", .captionBeforeShow = true},
        {.name = "N109", .caption = "初始入库记录查询", .key = "N109", .target = "Tform_csrkcx",
         .windowCaption = "【初始入库记录查询】"},
        {.name = "N52", .caption = "库存调价记录查询", .key = "N52", .target = "Tform_kctjb",
         .windowCaption = "【库存调价记录查询】"},
        {.name = "N54", .caption = "库存量校正", .key = "N54", .target = "Tform_kccx",
         .windowCaption = "【库存量校正】"},
        {.name = "N93", .caption = "商品出库排行榜", .key = "N93", .target = "Tform_hpbxb",
         .windowCaption = "【商品出库排行榜】", .captionBeforeShow = true},
        {.name = "N103", .caption = "客户出库排行榜", .key = "N103", .target = "Tform_hpbxb",
         .windowCaption = "【客户出库排行榜】", .captionBeforeShow = true},
        {.name = "N108", .caption = "业务员出库排行榜", .key = "N108", .target = "Tform_hpbxb",
         .windowCaption = "【业务员出库排行榜】", .captionBeforeShow = true},
        {.name = "N55", .caption = "入库分析", .shortcut = "Ctrl+U", .key = "N55", .target = "Tform_rkfx",
         .windowCaption = "【入库图形分析】"},
        {.name = "N56", .caption = "出库分析", .key = "N56", .target = "Tform_ckfx",
         .windowCaption = "【出库图形分析】"},
        {.name = "N58", .caption = "调库分析", .key = "N58", .target = "Tform_tkfx",
         .windowCaption = "【调库图形分析】"},
        {.name = "N57", .caption = "损耗分析", .key = "N57", .target = "Tform_shfx",
         .windowCaption = "【损耗图形分析】"},
        placeholder("N59", "其它分析"),
        {.name = "N61", .caption = "库存分析", .key = "N61", .target = "Tform_kcfx",
         .windowCaption = "【库存图形分析】"},
        placeholder("N62", "日分析"),
        placeholder("N63", "月分析"),
        {.name = "N68", .caption = "综合分析", .shortcut = "Ctrl+Alt+V", .key = "N68", .target = "Tform_chfx",
         .windowCaption = "【综合图形分析】"},
        {.name = "N69", .caption = "日报表打印", .key = "N69", .target = "Tform_rbb", .windowCaption = "【日报表】",
         .shortMessage = true},
        {.name = "N70", .caption = "月报表打印", .key = "N70", .target = "Tform_wbb", .windowCaption = "【月报表】",
         .shortMessage = true},
        placeholder("N71", "入库报表"),
        placeholder("N72", "出库报表"),
        {.name = "N89", .caption = "调库报表", .disablesMain = false, .hidden = true},
        placeholder("N73", "损耗报表"),
        {.name = "N95", .caption = "经营历程", .key = "N95", .target = "Tform_jylc", .windowCaption = "【经营历程】"},
        {.name = "N97", .caption = "进销存汇总", .key = "N97", .target = "Tform_jxchz",
         .windowCaption = "【进销存汇总】",
         .shortMessage = true},

        // 【辅助&H】
        {.name = "N87", .caption = "公司信息", .key = "N87", .target = "Tform_xtxx", .windowCaption = "【公司信息】"},
        {.name = "N80", .caption = "计算器", .key = "N80", .disablesMain = false},
        {.name = "N8006001", .caption = "800*600", .disablesMain = false},
        {.name = "N10247681", .caption = "1024*768", .disablesMain = false},
        {.name = "N74", .caption = "网上Vorda", .disablesMain = false},
        {.name = "N76", .caption = "视频演示", .disablesMain = false},
        {.name = "N96", .caption = "网上演示", .disablesMain = false},
        // The three toggles' captions carry their state; these are the captions at start.
        {.name = "N111", .caption = "隐藏菜单栏", .disablesMain = false},
        {.name = "N112", .caption = "显示简洁操作台", .disablesMain = false},
        {.name = "N113", .caption = "隐藏系统操作台", .disablesMain = false},
        {.name = "N83", .caption = "帮助", .shortcut = "F1", .disablesMain = false},
        // The about box is modal, so the main window needs no disabling.
        {.name = "N84", .caption = "版本信息", .target = "Tform_bqxx", .disablesMain = false},
        {.name = "N85", .caption = "系统介绍", .disablesMain = false, .hidden = true},
        placeholder("N75", "提醒设置"),
        placeholder("N77", "数据校验"),
    };
    // clang-format on
}

// A leaf that carries only a command name. Its caption and hidden flag stay at their defaults, and
// the name is what ties it to the spec of the same name in buildCommands.
MenuNode command(const char* name) {
    return {.name = name};
}

// A divider has no name, so it matches no spec.
MenuNode separator() {
    return {.separator = true};
}

// Only N36 and N34 pass hidden as true. The children list is moved into the node rather than
// copied.
MenuNode submenu(const char* name, const char* caption, QList<MenuNode> children, bool hidden = false) {
    return {.name = name, .caption = caption, .hidden = hidden, .children = std::move(children)};
}

// Five top-level menus, N1, N17, O1, F1 and H1. Every command node in the tree has a spec in
// buildCommands, and every spec appears in the tree exactly once. The nested submenus djlx1, N51,
// N45, N43, V1, T1, fbl1 and czjm1, and the top-level names, have no spec: they exist only here,
// with a name and a caption.
QList<MenuNode> buildMenuTree() {
    // One divider value, copied into every place the tree needs one.
    const MenuNode sep = separator();
    return {
        submenu("N1", "【文件&F】",
                {command("N2"), command("N3"), command("N4"), sep, command("N6"), command("N7"), command("N8"),
                 command("N90"), sep, command("N10"), command("N67"), command("N11"), command("N12"), sep,
                 command("N14"), command("N88"), sep, command("N16")}),
        submenu("N17", "【资料&I】",
                {command("N18"), command("N19"), sep, command("N24"), command("N22"), command("N25"), command("N27"),
                 sep, command("N30"), command("N31"), sep, command("N26"),
                 submenu("djlx1", "单据类型", {command("N105"), command("N106")})}),
        submenu("O1", "【仓库管理&O】",
                {command("N32"), command("N33"), command("N35"), command("N29"),
                 submenu("N36", "其它登记", {command("N39"), command("N40")}, true),
                 submenu("N34", "退货登记", {command("N37"), command("N38")}, true), command("N65"), sep,
                 command("N21"), command("N78")}),
        submenu(
            "F1", "【查询统计&S】",
            {submenu("N51", "业务单据查询",
                     {command("N41"), command("N42"), command("N44"), command("N102"), command("N107")}),
             sep, command("N66"),
             submenu("N45", "库存记录",
                     {command("N47"), command("N50"), command("N49"), sep, command("N91"), command("N92"),
                      command("N109"), command("N52"), sep, command("N54")}),
             submenu("N43", "出库排行榜", {command("N93"), command("N103"), command("N108")}), sep,
             submenu("V1", "图形分析&V",
                     {command("N55"), command("N56"), command("N58"), command("N57"), command("N59"), sep,
                      command("N61"), command("N62"), command("N63"), sep, command("N68")}),
             submenu("T1", "报表打印&R",
                     {command("N69"), command("N70"), command("N71"), command("N72"), command("N89"), command("N73")}),
             command("N95"), command("N97")}),
        submenu("H1", "【辅助&H】",
                {command("N87"), command("N80"),
                 submenu("fbl1", "电脑分辨率", {command("N8006001"), command("N10247681")}), command("N74"),
                 command("N76"), command("N96"),
                 submenu("czjm1", "操作界面", {command("N111"), command("N112"), command("N113")}), sep, command("N83"),
                 command("N84"), command("N85"), command("N75"), command("N77")}),
    };
}

} // namespace

// Built on the first call only; C++ guarantees that a function-local static is initialised once,
// even when first calls race, and that it lives until program exit.
const QList<CommandSpec>& commands() {
    static const QList<CommandSpec> table = buildCommands();
    return table;
}

// A linear scan of the static table. The returned pointer points into that table, so it stays
// valid for the program's life. An unknown name gives nullptr, and so do menu-only names such as
// N1 or djlx1.
const CommandSpec* findCommand(const QString& name) {
    for (const CommandSpec& c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

// Built once, the same way as the command table. Nodes hold names, and any lookup of their specs
// goes through findCommand.
const QList<MenuNode>& menuTree() {
    static const QList<MenuNode> tree = buildMenuTree();
    return tree;
}

// Each entry is object name, caption and command name, plus a fourth value. That value is true
// only on ToolButton7, ToolButton9, ToolButton25 and ToolButton28, the first button of every group
// after the first. Captions are the toolbar's own text and may differ from the spec's caption: N41
// reads 入库查询 here but 入库记录 in the menu, and N83 reads 帮助F1. Every command name listed has a spec
// in buildCommands.
const QList<ToolButtonSpec>& toolButtons() {
    // Groups: entry | queries | audit | administration | help.
    // clang-format off
    static const QList<ToolButtonSpec> buttons{
        {"ToolButton5", "入库登记", "N32"},
        {"ToolButton6", "出库登记", "N33"},
        {"ToolButton21", "调库登记", "N35"},
        {"ToolButton7", "入库查询", "N41", true},
        {"ToolButton8", "出库查询", "N42"},
        {"ToolButton11", "库存查询", "N47"},
        {"ToolButton9", "单据审核", "N21", true},
        {"ToolButton25", "用户授权", "N67", true},
        {"ToolButton26", "数据备份", "N6"},
        {"ToolButton27", "打印内容设置", "N88"},
        {"ToolButton28", "帮助F1", "N83", true},
    };
    // clang-format on
    return buttons;
}

// Each entry is group, image object name, label object name, caption and command name. The groups
// are zlgl, czgl, cxgl, xxfx and bbdy, then Panel5 for the simple console. The eight Panel5
// label-only entries leave the image name empty. Captions are the console's own text, so 货品信息
// stands for N27, whose menu caption is 货品资料.
const QList<ConsoleItemSpec>& consoleItems() {
    // A command may appear twice, once in a full-console group and once under Panel5, as N27, N18,
    // N32, N41 and N69 do. Both entries name the same command.
    static const QList<ConsoleItemSpec> items{
        {"zlgl", "Image1", "Label1", "供应商资料", "N18"},
        {"zlgl", "Image4", "Label2", "客户资料", "N19"},
        {"zlgl", "Image5", "Label3", "仓库资料", "N24"},
        {"zlgl", "Image6", "Label4", "货品资料", "N27"},
        {"zlgl", "Image8", "Label5", "计量单位资料", "N26"},
        {"zlgl", "Image7", "Label6", "员工资料", "N31"},
        {"zlgl", "Imagerk", "Labelrk", "入库单据类型", "N105"},
        {"zlgl", "Imageck", "Labelck", "出库单据类型", "N106"},
        {"zlgl", "Imagehplb", "Labelhplb", "货品类别", "N25"},
        {"czgl", "Imagecz1", "Labcz1", "货品入库登记", "N32"},
        {"czgl", "Imagecz2", "Labcz2", "货品出库登记", "N33"},
        {"czgl", "Imagecz3", "Labcz3", "货品调库登记", "N35"},
        {"czgl", "Imagecz4", "Labcz4", "货品损耗登记", "N29"},
        {"czgl", "Imagecz5", "Labcz5", "单据审核中心", "N21"},
        {"czgl", "Imagecz6", "Labcz6", "盘点登记", "N65"},
        {"cxgl", "Imagecx1", "Labelcx1", "入库单", "N41"},
        {"cxgl", "Imagecx4", "Labelcx4", "出库单", "N42"},
        {"cxgl", "Imagecx2", "Labelcx2", "调库单", "N44"},
        {"cxgl", "Imagecx3", "Labelcx3", "损耗单", "N102"},
        {"cxgl", "Imagecx7", "Labelcx7", "库存", "N47"},
        {"cxgl", "Imagecx6", "Labelcx6", "库存警戒线", "N49"},
        {"cxgl", "Imagecx5", "Labelcx5", "零库存", "N50"},
        {"cxgl", "Imagecx8", "Labelcx8", "盘点单", "N107"},
        {"cxgl", "Imagecx9", "Labelcx9", "货品流向", "N66"},
        {"xxfx", "rkfx1", "rkfx01", "入库分析", "N55"},
        {"xxfx", "rkfx2", "rkfx02", "出库分析", "N56"},
        {"xxfx", "rkfx3", "rkfx03", "调库分析", "N58"},
        {"xxfx", "rkfx4", "rkfx04", "损耗分析", "N57"},
        {"xxfx", "rkfx5", "rkfx05", "综合分析", "N68"},
        {"xxfx", "rkfx6", "rkfx06", "库存分析", "N61"},
        {"bbdy", "Imagedy1", "Labdy1", "日报表打印", "N69"},
        {"bbdy", "Imagedy2", "Labdy2", "月报表打印", "N70"},
        // The simple console: ten click areas over its picture, then eight bare labels.
        {"Panel5", "Imagehp", "Labhp", "货品信息", "N27"},
        {"Panel5", "Imagegys", "Labgys", "供应商资料", "N18"},
        {"Panel5", "Imagekh", "Labkh", "客户资料", "N19"},
        {"Panel5", "Imageyg", "Labyg", "员工资料", "N31"},
        {"Panel5", "Imageckzl", "Labck", "仓库资料", "N24"},
        {"Panel5", "Imagerkdj", "Labrkdj", "入库登记", "N32"},
        {"Panel5", "Imageckdj", "Labckdj", "出库登记", "N33"},
        {"Panel5", "Imagetkdj", "Labtkdj", "调库登记", "N35"},
        {"Panel5", "Imageshdj", "Labshdj", "损耗登记", "N29"},
        {"Panel5", "Imageckkc", "Labckkc", "仓     库", "N47"},
        {"Panel5", "", "Labrkcx", "入库记录查询", "N41"},
        {"Panel5", "", "Labckcx", "出库记录查询", "N42"},
        {"Panel5", "", "Labrkmxcx", "库存汇总（按商品）", "N91"},
        {"Panel5", "", "Labckmxcx", "库存汇总（按仓库）", "N92"},
        {"Panel5", "", "Labkcjjxcx", "库存警戒线查询", "N49"},
        {"Panel5", "", "Labhplxcx", "货品流向查询", "N66"},
        {"Panel5", "", "Labrbbdy", "日报表打印", "N69"},
        {"Panel5", "", "Labybbdy", "月报表打印", "N70"},
    };
    return items;
}

} // namespace korvex
