/*
 * Builds the location tree from one joined query of warehouses and their locations, and turns any
 * TreeNode into QTreeWidget items. Each item stores its node's kind and level under the item data
 * roles, so `kindOf` and `levelOf` can read them back from a clicked item.
 */
#include "trees.h"

#include "common/sql.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

namespace trees {

TreeNode locationTree(const QSqlDatabase& db) {
    // A warehouse listed twice gets the locations under each of its nodes, as a lookup by name would give.
    const QList<QSqlRecord> rows =
        sql::rows(db, QStringLiteral("SELECT w.seq AS wseq, w.ckmc AS ckmc, h.bs AS bs, h.seq AS hseq "
                                     "FROM 仓库信息表 w LEFT JOIN 货位信息表 h ON h.ckmc = w.ckmc "
                                     "ORDER BY w.seq, h.seq"));
    TreeNode root{QStringLiteral("货位资料"), TreeNode::Root, 0, {}};
    QVariant current;
    for (const QSqlRecord& r : rows) {
        // Rows arrive sorted by warehouse `seq`, and a new warehouse node starts whenever `wseq`
        // changes; the first row always starts one. For example, rows (1,A,L1), (1,A,L2),
        // (2,B,null) give A holding L1 and L2, and B holding nothing.
        if (root.children.isEmpty() || r.value(QStringLiteral("wseq")) != current) {
            current = r.value(QStringLiteral("wseq"));
            root.children << TreeNode{r.value(QStringLiteral("ckmc")).toString(), TreeNode::Warehouse, 1, {}};
        }
        // A null `hseq` is the join's row for a warehouse without locations, so no child is added
        // for it.
        if (!r.value(QStringLiteral("hseq")).isNull())
            root.children.last().children
                << TreeNode{r.value(QStringLiteral("bs")).toString(), TreeNode::Location, 2, {}};
    }
    return root;
}

namespace {

QIcon iconOf(const TreeNode& node) {
    QStyle* style = QApplication::style();
    switch (node.kind) {
    case TreeNode::Root:
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    case TreeNode::Warehouse:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case TreeNode::Location:
        return style->standardIcon(QStyle::SP_FileIcon);
    case TreeNode::Category:
        // A category at level 3 is a leaf and shows a file icon; categories at other levels show
        // folders.
        return style->standardIcon(node.level == 3 ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
    }
    // Reached only for a kind value outside the enum, which gets no icon.
    return {};
}

void addChildren(QTreeWidgetItem* parent, const TreeNode& node) {
    for (const TreeNode& child : node.children) {
        auto* item = new QTreeWidgetItem(parent, QStringList{child.text});
        item->setData(0, KindRole, int(child.kind));
        item->setData(0, LevelRole, child.level);
        item->setIcon(0, iconOf(child));
        // Recurses once per level, so the items mirror the node tree to its full depth.
        addChildren(item, child);
    }
}

} // namespace

void fill(QTreeWidget* tree, const TreeNode& root) {
    // The tree is cleared first, so filling it again replaces the old items instead of adding to
    // them.
    tree->clear();
    auto* item = new QTreeWidgetItem(tree, QStringList{root.text});
    item->setData(0, KindRole, int(root.kind));
    item->setData(0, LevelRole, root.level);
    item->setIcon(0, iconOf(root));
    addChildren(item, root);
    item->setExpanded(true);
}

TreeNode::Kind kindOf(const QTreeWidgetItem* item) {
    // A null item counts as the root; `levelOf` likewise answers 0.
    return item ? TreeNode::Kind(item->data(0, KindRole).toInt()) : TreeNode::Root;
}

int levelOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, LevelRole).toInt() : 0;
}

} // namespace trees
