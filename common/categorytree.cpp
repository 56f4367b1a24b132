/*
 * Builds the category tree from one ordered query. Level-1 rows become the root's children. Every
 * other row is grouped by its parent name and level, so each node's children are looked up by its
 * own name and its level plus one.
 */
#include "categorytree.h"

#include "sql.h"

#include <QHash>
#include <QPair>

namespace categorytree {

TreeNode build(const QSqlDatabase& db) {
    // Names by (parent, level), in table order; level-1 rows are found under an empty key.
    QHash<QPair<QString, QString>, QStringList> byParent;
    QStringList firstLevel;
    for (const QSqlRecord& r : sql::rows(db, QStringLiteral("SELECT hplb, csy, bs FROM 货品类别表 ORDER BY seq"))) {
        const QString name = r.value(0).toString();
        const QString level = r.value(2).toString();
        if (level == QLatin1String("1"))
            firstLevel << name;
        else
            byParent[{r.value(1).toString(), level}] << name;
    }
    TreeNode root{QStringLiteral("货品类别"), TreeNode::Root, 0, {}};
    for (const QString& one : std::as_const(firstLevel)) {
        TreeNode n1{one, TreeNode::Category, 1, {}};
        for (const QString& two : byParent.value({one, QStringLiteral("2")})) {
            TreeNode n2{two, TreeNode::Category, 2, {}};
            for (const QString& three : byParent.value({two, QStringLiteral("3")}))
                n2.children << TreeNode{three, TreeNode::Category, 3, {}};
            n1.children << n2;
        }
        root.children << n1;
    }
    return root;
}

} // namespace categorytree
