/*
 * Fills an account set with invented demo rows: company details, warehouses with locations, units,
 * categories, goods and unit conversions, partners, staff, document types, opening stock and one
 * unaudited goods-in document. Static tables of plain structs hold the data, and the write
 * functions turn them into inserts. Rows that name a goods code look it up through goods(), so jm,
 * xh, gg and dw are copied from one place. fillDemoContent opens no transaction and writes onto
 * the seeded settings row, so the caller seeds and wraps it. Amounts are rounded to the seeded
 * "0.00" mask.
 */
#include "datagen.h"

#include "common/number.h"
#include "common/pinyin.h"
#include "common/sql.h"

#include <optional>
#include <stdexcept>

// Everything here is invented: a small trading house that stocks office supplies, hardware and electronics.
namespace datagen {
namespace {

// The seeded settings row uses this amount format; the demo amounts are rounded to it.
const QString kAmountMask = QStringLiteral("0.00");

// Quantity times price, rounded to two places; for example 600 × 19.50 gives 11700.00 and 480 ×
// 1.15 gives 552.00.
double amount(double quantity, double price) {
    return num::roundAmount(quantity * price, kAmountMask);
}

// Each warehouse carries exactly two locations; writeWarehouses numbers them in table order.
struct Warehouse {
    const char* ckmc;
    const char* ckwz;
    const char* ckdz;
    const char* bz;
    const char* locations[2];
};

constexpr Warehouse kWarehouses[] = {
    {"总仓库", "一号楼一层", "示范市工业园区科技路18号一号楼", "办公用品及综合货品", {"A区货架", "B区货架"}},
    {"五金仓库", "二号楼一层", "示范市工业园区科技路18号二号楼", "五金工具、紧固件", {"一号货架", "二号货架"}},
    {"电子仓库", "一号楼二层", "示范市工业园区科技路18号一号楼", "电子产品，注意防潮", {"防潮柜", "三号货架"}},
};

constexpr const char* kUnits[] = {"个", "箱", "包", "台", "支", "米", "卷", "盒", "把", "本", "套"};

// In this table bs follows depth: "1" for a root with empty csy, "2" for its child, "3" for a
// grandchild.
struct Category {
    const char* hplb;
    const char* csy;
    const char* bs;
};

// Parents come before their children, as the category editor would have entered them.
constexpr Category kCategories[] = {
    {"办公用品", "", "1"},         {"纸张本册", "办公用品", "2"}, {"复印纸", "纸张本册", "3"},
    {"书写工具", "办公用品", "2"}, {"五金工具", "", "1"},         {"手动工具", "五金工具", "2"},
    {"紧固件", "五金工具", "2"},   {"电子产品", "", "1"},         {"电脑配件", "电子产品", "2"},
    {"存储设备", "电脑配件", "3"},
};

// sslb always names an entry of kCategories and dw an entry of kUnits. cshw is
// "warehouse-location" from kWarehouses, or empty for goods 0019 and 0020.
struct Goods {
    const char* bm;
    const char* jm;
    const char* qm;
    const char* xh;
    const char* gg;
    const char* dw;
    double dj;   // out price
    double rbdj; // in price
    const char* cshw;
    const char* sslb;
    double jjsx;                // 0: no upper limit
    std::optional<double> jjxx; // none: no lower limit
    const char* bz;
};

const Goods kGoods[] = {
    {"0001", "A4复印纸", "A4复印纸 70克", "70g", "500张/包", "包", 25.00, 19.50, "总仓库-A区货架", "复印纸", 500, 50,
     "常用耗材"},
    {"0002", "A3复印纸", "A3复印纸 80克", "80g", "500张/包", "包", 48.00, 38.60, "总仓库-A区货架", "复印纸", 0,
     std::nullopt, ""},
    {"0003", "胶装笔记本", "B5胶装笔记本", "B5", "60页", "本", 6.50, 4.20, "总仓库-B区货架", "纸张本册", 0,
     std::nullopt, ""},
    {"0004", "便利贴", "便利贴 黄色", "76x76", "100张", "本", 3.80, 2.35, "总仓库-B区货架", "纸张本册", 0, std::nullopt,
     ""},
    {"0005", "中性笔", "中性笔 黑色0.5mm", "0.5mm", "黑色", "支", 2.00, 1.15, "总仓库-B区货架", "书写工具", 2000, 100,
     "按盒出库，每盒12支"},
    {"0006", "白板笔", "可擦白板笔 蓝色", "可擦", "蓝色", "支", 3.50, 2.10, "总仓库-B区货架", "书写工具", 0,
     std::nullopt, ""},
    {"0007", "订书机", "12号订书机", "12号", "中号", "个", 18.00, 12.40, "总仓库-B区货架", "办公用品", 0, std::nullopt,
     ""},
    {"0008", "文件夹", "A4双夹文件夹", "A4双夹", "蓝色", "个", 8.80, 5.60, "总仓库-A区货架", "办公用品", 0,
     std::nullopt, ""},
    {"0009", "活动扳手", "10寸活动扳手", "10寸", "250mm", "把", 36.00, 24.80, "五金仓库-一号货架", "手动工具", 0,
     std::nullopt, ""},
    {"0010", "尖嘴钳", "6寸尖嘴钳", "6寸", "160mm", "把", 22.00, 15.30, "五金仓库-一号货架", "手动工具", 0,
     std::nullopt, ""},
    {"0011", "螺丝刀套装", "螺丝刀套装 6件", "6件套", "十字/一字", "套", 45.00, 31.50, "五金仓库-一号货架", "手动工具",
     0, std::nullopt, ""},
    {"0012", "自攻螺丝", "自攻螺丝 M4x20", "M4x20", "1000只/盒", "盒", 28.00, 19.90, "五金仓库-二号货架", "紧固件", 0,
     10, "低于下限及时补货"},
    {"0013", "膨胀螺栓", "不锈钢膨胀螺栓 M8x80", "M8x80", "不锈钢", "个", 1.20, 0.68, "五金仓库-二号货架", "紧固件", 0,
     std::nullopt, ""},
    {"0014", "电工胶布", "绝缘电工胶布", "18mm", "10米/卷", "卷", 3.00, 1.75, "五金仓库-二号货架", "五金工具", 0,
     std::nullopt, ""},
    {"0015", "无线鼠标", "2.4G无线鼠标", "WM-200", "2.4G", "个", 59.00, 38.50, "电子仓库-三号货架", "电脑配件", 200, 20,
     "整箱24个"},
    {"0016", "有线键盘", "USB有线键盘", "KB-108", "USB 104键", "个", 79.00, 52.00, "电子仓库-三号货架", "电脑配件", 0,
     std::nullopt, ""},
    {"0017", "U盘", "U盘 32GB", "32GB", "USB3.0", "个", 45.00, 29.90, "电子仓库-防潮柜", "存储设备", 0, 30, ""},
    {"0018", "移动硬盘", "移动硬盘 1TB", "1TB", "2.5寸 USB3.0", "个", 399.00, 318.00, "电子仓库-防潮柜", "存储设备", 0,
     std::nullopt, "贵重物品"},
    {"0019", "网线", "超五类网线", "超五类", "305米/箱", "米", 1.50, 0.92, "", "电脑配件", 0, std::nullopt, "按米出库"},
    {"0020", "插线板", "六位插线板 3米", "六位", "3米线", "个", 35.00, 23.60, "", "电子产品", 0, std::nullopt, ""},
};

// Linear search over the goods table. An unknown code throws std::logic_error, so a mistyped code
// in another table fails the build instead of inserting blank fields.
const Goods& goods(const QString& bm) {
    for (const Goods& g : kGoods) {
        if (bm == QLatin1String(g.bm))
            return g;
    }
    throw std::logic_error("demo content refers to an unknown goods code");
}

// Pairs sl1 of dw1 with sl2 of dw2 for goods bm; ZH001 pairs 1 箱 of 0015 with 24 个.
struct Conversion {
    const char* zhbh;
    const char* bm;
    const char* dw1;
    double sl1;
    const char* dw2;
    double sl2;
};

constexpr Conversion kConversions[] = {
    {"ZH001", "0015", "箱", 1, "个", 24},
    {"ZH002", "0001", "箱", 1, "包", 5},
};

// bs is "GYS" or "KH", and bh counts from 1 within each bs.
struct Partner {
    const char* bs;
    int bh;
    const char* dwjc;
    const char* qc;
    const char* nsr;
    const char* sj;
    const char* tel;
    const char* fax;
    const char* yb;
    const char* dz;
    const char* khyh;
    const char* yhzh;
    const char* email;
};

constexpr Partner kPartners[] = {
    {"GYS", 1, "青禾文具", "示范市青禾文具批发有限公司", "张明远", "13900000101", "0571-86000101", "0571-86000102",
     "310001", "示范市西湖路66号", "示范银行西湖支行", "6200000000000101", "sales@qinghe.example.com"},
    {"GYS", 2, "锐锋五金", "示范市锐锋五金机电商行", "李秀芳", "13900000202", "0571-86000201", "0571-86000202",
     "310002", "示范市建材市场C区12号", "示范银行城东支行", "6200000000000202", "ruifeng@example.com"},
    {"GYS", 3, "联拓电子", "示范市联拓电子科技有限公司", "陈海峰", "13900000303", "0571-86000301", "0571-86000302",
     "310003", "示范市数码城三楼308室", "示范银行高新支行", "6200000000000303", "service@liantuo.example.com"},
    {"KH", 1, "远帆物业", "示范市远帆物业管理有限公司", "刘晓燕", "13700000101", "0571-87000101", "", "310011",
     "示范市滨江路200号", "", "", ""},
    {"KH", 2, "百川设计", "示范市百川设计工作室", "赵建国", "13700000202", "0571-87000201", "0571-87000202", "310012",
     "示范市文创园5号楼", "示范银行文创支行", "6200000000001202", "baichuan@example.com"},
    {"KH", 3, "新程培训", "示范市新程职业培训中心", "孙丽", "13700000303", "0571-87000301", "", "310013",
     "示范市学院路9号", "", "", ""},
};

struct EmployeeCategory {
    const char* yglb;
    const char* bz;
};

constexpr EmployeeCategory kEmployeeCategories[] = {
    {"仓管员", "负责收发货与盘点"},
    {"采购员", "负责供应商与采购"},
    {"销售员", "负责客户与销售"},
};

// yglb always names an entry of kEmployeeCategories.
struct Employee {
    int bh;
    const char* ygmc;
    const char* csrq;
    const char* xb;
    const char* xl;
    const char* yglb;
    const char* lzrq;
    const char* sj;
};

constexpr Employee kEmployees[] = {
    {1, "周文涛", "1985-03-12", "男", "本科", "仓管员", "2015-06-01", "13600000001"},
    {2, "吴静", "1992-08-25", "女", "大专", "仓管员", "2019-03-18", "13600000002"},
    {3, "郑浩", "1988-11-02", "男", "中专", "采购员", "2017-09-04", "13600000003"},
    {4, "林晓梅", "1995-05-20", "女", "本科", "销售员", "2021-07-12", "13600000004"},
};

// name is written to rkdj for the in types and ckdj for the out types.
struct DocumentType {
    const char* name;
    const char* sm;
};

constexpr DocumentType kInTypes[] = {{"采购入库", "向供应商采购的货品入库"}, {"其它入库", "赠品、盘盈等其它来源入库"}};
constexpr DocumentType kOutTypes[] = {{"销售出库", "销售给客户的货品出库"}, {"领用出库", "内部部门领用"}};

// Opening balances; each (warehouse, goods) once. 0002 has none so that the demo shows a goods without stock.
struct OpeningStock {
    const char* ckmc;
    const char* bm;
    double sl;
    double pjdj;
};

// Goods 0014 and 0019 each appear in two warehouses at separate rows, 0019 at two different
// prices. For 电子仓库 and 0018, je is 6 × 318.00 = 1908.00.
constexpr OpeningStock kOpeningStock[] = {
    {"总仓库", "0001", 600, 19.50},  {"总仓库", "0003", 120, 4.20},    {"总仓库", "0004", 300, 2.35},
    {"总仓库", "0005", 1440, 1.15},  {"总仓库", "0006", 96, 2.10},     {"总仓库", "0007", 25, 12.40},
    {"总仓库", "0008", 150, 5.60},   {"总仓库", "0014", 40, 1.75},     {"总仓库", "0020", 12, 23.60},
    {"五金仓库", "0009", 18, 24.80}, {"五金仓库", "0010", 30, 15.30},  {"五金仓库", "0011", 15, 31.50},
    {"五金仓库", "0012", 8, 19.90},  {"五金仓库", "0013", 1500, 0.68}, {"五金仓库", "0014", 120, 1.75},
    {"电子仓库", "0015", 48, 38.50}, {"电子仓库", "0016", 20, 52.00},  {"电子仓库", "0017", 25, 29.90},
    {"电子仓库", "0018", 6, 318.00}, {"电子仓库", "0019", 915, 0.92},  {"电子仓库", "0020", 10, 23.60},
    {"五金仓库", "0019", 305, 0.95},
};

// A purchase that waits in the audit queue, so the audit centre has something to post.
struct InLine {
    const char* bm;
    double sl;
    double jhdj;
    const char* rkbz;
};

// Each jhdj equals the goods' rbdj. The totals are 100 + 480 + 200 = 780 units and 1950.00 +
// 552.00 + 470.00 = 2972.00.
constexpr InLine kPendingInLines[] = {
    {"0001", 100, 19.50, ""},
    {"0005", 480, 1.15, "40盒"},
    {"0004", 200, 2.35, ""},
};

// Writes onto the settings row, so seedSettingsRow must have run first.
void writeCompanyInfo(const QSqlDatabase& db) {
    sql::updateWhere(db, QStringLiteral("系统信息表"),
                     {{"ksmc", "示范市星河商贸有限公司"},
                      {"tel", "0571-85000100"},
                      {"fax", "0571-85000101"},
                      {"dz", "示范市工业园区科技路18号"},
                      {"bz", "演示帐套，所有单位、人员及业务数据均为虚构"}},
                     {});
}

// bh counts locations across all warehouses, not per warehouse, giving 1 to 6. hwbh pads it to
// three digits (HW001 to HW006), and bs joins the name and code, as in A区货架(HW001).
void writeWarehouses(const QSqlDatabase& db) {
    int bh = 0;
    for (const Warehouse& w : kWarehouses) {
        sql::insertRow(db, QStringLiteral("仓库信息表"),
                       {{"ckmc", w.ckmc}, {"ckwz", w.ckwz}, {"ckdz", w.ckdz}, {"bz", w.bz}});
        for (const char* hwmc : w.locations) {
            ++bh;
            const QString hwbh = QStringLiteral("HW%1").arg(bh, 3, 10, QLatin1Char('0'));
            sql::insertRow(db, QStringLiteral("货位信息表"),
                           {{"ckmc", w.ckmc},
                            {"hwmc", hwmc},
                            {"bh", bh},
                            {"hwbh", hwbh},
                            {"bs", QString::fromUtf8(hwmc) + QLatin1Char('(') + hwbh + QLatin1Char(')')}});
        }
    }
}

// Units, then categories in table order, so each parent is inserted before any child naming it in
// csy.
void writeUnitsAndCategories(const QSqlDatabase& db) {
    for (const char* unit : kUnits)
        sql::insertRow(db, QStringLiteral("计量单位信息表"), {{"jldw", unit}});
    for (const Category& c : kCategories)
        sql::insertRow(db, QStringLiteral("货品类别表"), {{"hplb", c.hplb}, {"csy", c.csy}, {"bs", c.bs}});
}

// py comes from the pinyin initials of jm, and prices are rounded to the mask. jjxx is inserted
// only when set, so a goods without a lower limit leaves that column to the table default.
void writeGoods(const QSqlDatabase& db) {
    for (const Goods& g : kGoods) {
        QVariantMap row{{"bm", g.bm},
                        {"jm", g.jm},
                        {"qm", g.qm},
                        {"py", pinyin::initials(QString::fromUtf8(g.jm))},
                        {"xh", g.xh},
                        {"gg", g.gg},
                        {"dw", g.dw},
                        {"dj", num::roundAmount(g.dj, kAmountMask)},
                        {"rbdj", num::roundAmount(g.rbdj, kAmountMask)},
                        {"cshw", g.cshw},
                        {"sslb", g.sslb},
                        {"jjsx", g.jjsx},
                        {"bz", g.bz}};
        if (g.jjxx)
            row.insert(QStringLiteral("jjxx"), *g.jjxx);
        sql::insertRow(db, QStringLiteral("货品信息表"), row);
    }
    // Runs after the goods rows, so each conversion refers to a goods already present; jm is
    // copied from the goods table.
    for (const Conversion& c : kConversions) {
        sql::insertRow(db, QStringLiteral("dwzh"),
                       {{"zhbh", c.zhbh},
                        {"bm", c.bm},
                        {"jm", goods(QString::fromUtf8(c.bm)).jm},
                        {"dw1", c.dw1},
                        {"sl1", c.sl1},
                        {"dw2", c.dw2},
                        {"sl2", c.sl2}});
    }
}

// dwbh joins bs and the four-digit bh, giving GYS0001 to GYS0003 and KH0001 to KH0003.
void writePartnersAndStaff(const QSqlDatabase& db) {
    for (const Partner& p : kPartners) {
        sql::insertRow(db, QStringLiteral("往来单位信息表"),
                       {{"bs", p.bs},
                        {"bh", p.bh},
                        {"dwbh", QString::fromUtf8(p.bs) + QStringLiteral("%1").arg(p.bh, 4, 10, QLatin1Char('0'))},
                        {"dwjc", p.dwjc},
                        {"qc", p.qc},
                        {"nsr", p.nsr},
                        {"sj", p.sj},
                        {"tel", p.tel},
                        {"fax", p.fax},
                        {"yb", p.yb},
                        {"dz", p.dz},
                        {"khyh", p.khyh},
                        {"yhzh", p.yhzh},
                        {"email", p.email},
                        {"bz", ""}});
    }
    for (const EmployeeCategory& c : kEmployeeCategories)
        sql::insertRow(db, QStringLiteral("员工类别表"), {{"yglb", c.yglb}, {"bz", c.bz}});
    // ygbh pads bh to three digits, as in YG001; sfzz is the string "true" for every employee.
    for (const Employee& e : kEmployees) {
        sql::insertRow(db, QStringLiteral("员工信息表"),
                       {{"bh", e.bh},
                        {"ygbh", QStringLiteral("YG%1").arg(e.bh, 3, 10, QLatin1Char('0'))},
                        {"ygmc", e.ygmc},
                        {"csrq", e.csrq},
                        {"xb", e.xb},
                        {"xl", e.xl},
                        {"yglb", e.yglb},
                        {"lzrq", e.lzrq},
                        {"sj", e.sj},
                        {"sfzz", "true"}});
    }
    for (const DocumentType& t : kInTypes)
        sql::insertRow(db, QStringLiteral("入库单据类型表"), {{"rkdj", t.name}, {"sm", t.sm}});
    for (const DocumentType& t : kOutTypes)
        sql::insertRow(db, QStringLiteral("出库单据类型表"), {{"ckdj", t.name}, {"sm", t.sm}});
}

// The same values go to the log and to the balance, as the initial-stock window writes them.
void writeOpeningStock(const QSqlDatabase& db) {
    // One map goes to both tables, so the balance and the log cannot differ for a row.
    for (const OpeningStock& s : kOpeningStock) {
        const Goods& g = goods(QString::fromUtf8(s.bm));
        const QVariantMap row{{"ckmc", s.ckmc}, {"bm", g.bm},     {"jm", g.jm},
                              {"xh", g.xh},     {"gg", g.gg},     {"dw", g.dw},
                              {"sl", s.sl},     {"pjdj", s.pjdj}, {"je", amount(s.sl, s.pjdj)}};
        sql::insertRow(db, QStringLiteral("库存信息表"), row);
        sql::insertRow(db, QStringLiteral("csrk"), row);
    }
}

// Detail rows first, then the header, then the audit-queue row, all sharing the same djbh. That
// number is what links the three.
void writePendingGoodsIn(const QSqlDatabase& db) {
    const QString number = QStringLiteral("RKD-2026-01-05-00001");
    const QVariantMap header{
        {"djbh", number},       {"dwjc", "青禾文具"}, {"ckmc", "总仓库"},         {"czy", superAdministrator()},
        {"rdrq", "2026-01-05"}, {"jsr", "郑浩"},      {"zy", "一月办公用品采购"}, {"shbz", "未审核"},
        {"djlx", "采购入库"}};
    double hjsl = 0;
    double hjje = 0;
    for (const InLine& l : kPendingInLines) {
        const Goods& g = goods(QString::fromUtf8(l.bm));
        const double je = amount(l.sl, l.jhdj);
        // Each detail line starts from a copy of the header fields and adds the goods fields. hw
        // is the goods' cshw.
        QVariantMap line = header;
        line.insert({{"jm", g.jm},
                     {"bm", g.bm},
                     {"xh", g.xh},
                     {"gg", g.gg},
                     {"dw", g.dw},
                     {"sl", l.sl},
                     {"jhdj", l.jhdj},
                     {"je", je},
                     {"hw", g.cshw},
                     {"rkbz", l.rkbz}});
        sql::insertRow(db, QStringLiteral("入库信息详表"), line);
        hjsl += l.sl;
        hjje += je;
    }
    QVariantMap head = header;
    // The header gets bh 1 and the summed totals, with the amount sum rounded again so float error
    // cannot show.
    head.insert({{"bh", 1}, {"hjsl", hjsl}, {"hjje", num::roundAmount(hjje, kAmountMask)}});
    sql::insertRow(db, QStringLiteral("入库信息表"), head);
    sql::insertRow(db, QStringLiteral("单据审核表"),
                   {{"djbh", number},
                    {"djmc", "入库单据"},
                    {"shbz", "未审核"},
                    {"zy", header.value("zy")},
                    {"plgz", ""},
                    {"plgz1", ""}});
}

} // namespace

// Order matters: the company info needs the seeded settings row, and warehouses, units and
// categories come before the goods that name them. Goods come before the stock and the pending
// document that look them up.
void fillDemoContent(const QSqlDatabase& db) {
    writeCompanyInfo(db);
    writeWarehouses(db);
    writeUnitsAndCategories(db);
    writeGoods(db);
    writePartnersAndStaff(db);
    writeOpeningStock(db);
    writePendingGoodsIn(db);
}

} // namespace datagen
