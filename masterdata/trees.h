#pragma once
#include "common/categorytree.h"

class QTreeWidget;
class QTreeWidgetItem;

// The location tree's content and the fill of a tree widget, shared by the goods list and the location window.
namespace trees {

// Item data roles of a filled tree: the node's kind (TreeNode::Kind) and level.
constexpr int KindRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;

// The root "货位资料" with each warehouse in table order and, under it, its locations (shown by `bs`) in table
// order. A location whose warehouse is not listed is not shown. One query. Throws sql::Error.
TreeNode locationTree(const QSqlDatabase& db);

// Replaces the tree's content with the node and its descendants; the root is expanded.
void fill(QTreeWidget* tree, const TreeNode& root);

TreeNode::Kind kindOf(const QTreeWidgetItem* item);
int levelOf(const QTreeWidgetItem* item);

} // namespace trees
