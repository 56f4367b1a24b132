/*
 * Holds the fixed list of right check boxes for the user-rights window, grouped into three pages,
 * and reads and writes one user's 用户权限表 rows against that list. grantedKeys returns only keys that
 * are both "true" and on the list. grant rewrites the flag of every listed key in one transaction,
 * and refuses the super administrator.
 */
#include "rightsadmin.h"

#include "users.h"

#include "common/sql.h"

namespace rightsadmin {

const QList<RightBox>& boxes() {
    // Built once, on the first call, by an immediately invoked lambda; later calls return the same
    // list.
    static const QList<RightBox> b = [] {
        const QList<QList<QPair<const char*, const char*>>> perPage{
            {{"n10", "新增用户"}, {"n67", "用户授权"},      {"n6", "数据备份"},       {"n18", "供应商资料"},
             {"n8", "系统维护"},  {"n7", "数据恢复"},       {"n19", "客户资料"},      {"n14", "打印设置"},
             {"n22", "货位资料"}, {"n26", "常用计量单位"},  {"n105", "入库单据类型"}, {"n88", "打印内容设置"},
             {"n25", "货品类别"}, {"n24", "仓库资料"},      {"n27", "货品资料"},      {"n30", "员工类别"},
             {"n31", "员工资料"}, {"n106", "出库单据类型"}, {"n11", "修改用户口令"},  {"n12", "更换操作员"}},
            {{"n32", "入库登记"},          {"n33", "出库登记"},        {"n29", "损耗登记"},
             {"n35", "调库登记"},          {"n65", "盘点登记"},        {"n41", "入库记录查询"},
             {"n42", "出库记录查询"},      {"n102", "损耗记录查询"},   {"n44", "调库记录查询"},
             {"n107", "盘点记录查询"},     {"n47", "库存记录查询"},    {"n49", "库存警戒线"},
             {"n50", "零库存查询"},        {"n66", "货品流向"},        {"n91", "库存汇总(按商品)"},
             {"n92", "库存汇总(按仓库)"},  {"n103", "客户出库排行榜"}, {"n93", "商品出库排行榜"},
             {"n108", "业务员出库排行榜"}, {"n21", "审核中心"}},
            {{"n55", "入库分析"},
             {"n56", "出库分析"},
             {"n57", "损耗分析"},
             {"n58", "调库分析"},
             {"n68", "综合分析"},
             {"n69", "日报表打印"},
             {"n70", "月报表打印"},
             {"n80", "计算器"},
             {"n87", "公司信息"},
             {"n61", "库存分析"},
             {"n78", "初始入库"},
             {"n109", "初始入库查询"},
             {"n95", "经营历程"},
             {"n54", "库存量校正"},
             {"n52", "库存调价查询"},
             {"n97", "进销存汇总"}},
        };
        QList<RightBox> out;
        for (int page = 0; page < perPage.size(); ++page) {
            // Each box's page is its group's index, matching the captions from pages(): 20 boxes
            // on the first page, 20 on the second and 16 on the third. objectName starts out equal
            // to the key.
            for (const auto& [key, caption] : perPage.at(page)) {
                RightBox box{QString::fromUtf8(key), QString::fromUtf8(caption), page, QString::fromUtf8(key)};
                // Only n78 (初始入库) is marked blue.
                box.blue = box.key == QLatin1String("n78");
                out << box;
            }
        }
        // The last box, n97, keeps its lower-case key but gets the object name "N97".
        out.last().objectName = QStringLiteral("N97");
        return out;
    }();
    return b;
}

const QStringList& pages() {
    static const QStringList p{QStringLiteral("文件及资料"), QStringLiteral("仓库管理及查询"),
                               QStringLiteral("图形分析及其它")};
    return p;
}

// An exact, case-sensitive match, so a stored "N27" is not a right key here.
bool isRightKey(const QString& key) {
    for (const RightBox& b : boxes())
        if (b.key == key)
            return true;
    return false;
}

QSet<QString> grantedKeys(const QSqlDatabase& set, const QString& user) {
    QSet<QString> out;
    for (const QSqlRecord& r :
         sql::rows(set, QStringLiteral("SELECT yhqx, pd FROM 用户权限表 WHERE yhmc=? ORDER BY seq"), {user})) {
        const QString key = r.value(0).toString();
        // pd must be exactly "true". Seeded "false" rows are skipped, and so are keys not on the
        // list, such as those of n5 to n180 that no box uses.
        if (r.value(1).toString() == QLatin1String("true") && isRightKey(key))
            out.insert(key);
    }
    return out;
}

Granted grant(const QSqlDatabase& set, const QString& user, const QSet<QString>& ticked) {
    // Refused before any transaction starts, so the super administrator's rows never change here.
    if (user == users::superAdministrator())
        return Granted::Refused;
    sql::Transaction tx(set);
    // COLLATE BINARY makes yhqx match the key byte for byte, so rows stored in another case are
    // not updated.
    sql::Statement update(set, QStringLiteral("UPDATE 用户权限表 SET pd=? WHERE yhmc=? AND yhqx=? COLLATE BINARY"));
    for (const RightBox& b : boxes())
        update.run(ticked.contains(b.key) ? QStringLiteral("true") : QStringLiteral("false"), user, b.key);
    tx.commit();
    return Granted::Done;
}

} // namespace rightsadmin
