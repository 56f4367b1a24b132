#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The content of a tree of master data as plain nodes, so that windows of any program fill their own widgets.
struct TreeNode {
    enum Kind { Root, Category, Warehouse, Location };
    QString text;
    Kind kind = Root;
    int level = 0; // categories 1 to 3; warehouses 1, locations 2; the root 0
    QList<TreeNode> children;
};

namespace categorytree {

// The root "货品类别" with the level-1 categories, their level-2 children and those children's level-3
// children, each in table order. Rows outside such a chain (a level-3 row under a level-1 parent, another level,
// a missing parent) are not shown. One query. Throws sql::Error.
TreeNode build(const QSqlDatabase& db);

} // namespace categorytree
