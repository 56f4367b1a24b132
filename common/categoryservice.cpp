/*
 * Applies the rules of a category table at most three levels deep, where each row names itself
 * (hplb), its parent (csy) and its level (bs, stored as text). find reads one row, and descendants
 * walks the children breadth-first. add, change and remove validate against these before writing
 * through the sql helpers, and change and remove run their writes in one sql::Transaction.
 * Refusals come back as CategoryOutcome values carrying the texts the service was built with, not
 * as exceptions.
 */
#include "categoryservice.h"

#include "sql.h"

#include <QSet>

namespace {
// The deepest chain the walk follows; rows deeper than this are damage, not a tree.
constexpr int kMaxDepth = 16;

QString folded(const QString& name) {
    // Names are compared case-folded in the walk and in change, so "Tea" and "tea" count as one.
    return name.toCaseFolded();
}

QVariant textOrNull(const QString& text) {
    // An empty text becomes a null string value, so csy is written as SQL NULL rather than an
    // empty string.
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}
} // namespace

CategoryTexts CategoryTexts::korvex() {
    return {QStringLiteral("货品类别"),
            QStringLiteral("货品类别和从属于不可以相同！"),
            QStringLiteral("请录入货品类别！"),
            QStringLiteral("录入货品类别已经存在！"),
            QStringLiteral("货品父类别增加成功！"),
            QStringLiteral("货品子类别增加成功！"),
            QStringLiteral("货品父类别修改成功！"),
            QStringLiteral("货品类别修改成功！"),
            QStringLiteral("货品类别已经被删除！"),
            QStringLiteral("请选择货品类别！")};
}

QString CategoryService::tooDeep() {
    return QStringLiteral("只支持三级目录，此级无法当作父类别，请重新选择！");
}

QString CategoryService::noParent() {
    return QStringLiteral("此父类别不存，请在左边树形目录中选择父类别，或者添加父类别！");
}

QString CategoryService::deepWarning() {
    return QStringLiteral("注意：此树形目录仅支持三级目录，你现在要修改的目录已经是三级目录！");
}

std::optional<Category> CategoryService::find(const QString& name) const {
    const QList<QSqlRecord> rows =
        sql::rows(m_db, QStringLiteral("SELECT hplb, csy, bs FROM 货品类别表 WHERE hplb=? ORDER BY seq"), {name});
    if (rows.isEmpty())
        return std::nullopt;
    const QString bs = rows.first().value(2).toString();
    // bs is text; any value other than "1", "2" or "3" gives level 0, which add and change reject
    // as a parent.
    const int level = bs == QLatin1String("1") ? 1 : bs == QLatin1String("2") ? 2 : bs == QLatin1String("3") ? 3 : 0;
    return Category{rows.first().value(0).toString(), rows.first().value(1).toString(), level};
}

bool CategoryService::hasDeepGrandchildren(const QString& name) const {
    const QList<QStringList> below = descendants(name);
    // Fewer than two levels below means there are no grandchildren at all.
    if (below.size() < 2)
        return false;
    // Each direct child is asked for children whose bs is "3"; the first hit returns true.
    for (const QString& child : below.first())
        if (sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM 货品类别表 WHERE csy=? AND bs='3'"), {child})
                .toInt() > 0)
            return true;
    return false;
}

QList<QStringList> CategoryService::descendants(const QString& name) const {
    QList<QStringList> levels;
    // The start name is seen from the outset and every child is recorded case-folded, so a row
    // pointing back to an ancestor is not followed and no name appears twice: A→B→C→A yields
    // [[B],[C]].
    QSet<QString> seen{folded(name)};
    QStringList frontier{name};
    while (!frontier.isEmpty() && levels.size() < kMaxDepth) {
        QStringList next;
        for (const QString& parent : std::as_const(frontier))
            for (const QSqlRecord& r :
                 sql::rows(m_db, QStringLiteral("SELECT hplb FROM 货品类别表 WHERE csy=? ORDER BY seq"), {parent})) {
                const QString child = r.value(0).toString();
                if (!seen.contains(folded(child))) {
                    seen.insert(folded(child));
                    next << child;
                }
            }
        // Empty levels are not appended, so the result's size is the depth of the subtree below
        // the name.
        if (!next.isEmpty())
            levels << next;
        frontier = next;
    }
    return levels;
}

CategoryOutcome CategoryService::add(const QString& name, const QString& parent) {
    // Checked before the empty-name test, so this refusal comes without a beep even when name and
    // parent are both empty.
    if (name == parent)
        return refused(m_texts.sameAsParent, false);
    if (name.isEmpty())
        return refused(m_texts.emptyName);
    if (find(name))
        return refused(m_texts.exists);
    if (isRoot(parent)) {
        sql::insertRow(m_db, QStringLiteral("货品类别表"), {{"hplb", name}, {"bs", QStringLiteral("1")}});
        return {true, false, m_texts.parentAdded};
    }
    const std::optional<Category> p = find(parent);
    // Only levels 1 and 2 may take children, so a new child always lands at level 2 or 3.
    if (!p || p->level < 1 || p->level > 2)
        return refused(noParent());
    // The stored spelling of the parent, so that the child hangs under it in every tree.
    sql::insertRow(m_db, QStringLiteral("货品类别表"),
                   {{"hplb", name}, {"csy", p->name}, {"bs", QString::number(p->level + 1)}});
    return {true, false, m_texts.childAdded};
}

CategoryOutcome CategoryService::change(const QString& oldName, const QString& newName, const QString& parent) {
    if (newName == parent)
        return refused(m_texts.sameAsParent, false);
    const std::optional<Category> self = find(oldName);
    if (!self)
        return refused(m_texts.select);
    if (newName.isEmpty())
        return refused(m_texts.emptyName);
    // Keeping the same name, or changing only its case, skips the clash test.
    if (folded(newName) != folded(self->name) && find(newName))
        return refused(m_texts.exists);

    const QList<QStringList> below = descendants(self->name);
    int newLevel = 1;
    std::optional<Category> p;
    if (!isRoot(parent)) {
        p = find(parent);
        // A parent equal to the category itself or to any of its descendants would make a loop, so
        // it is refused like a missing parent.
        bool inside = p && folded(p->name) == folded(self->name);
        for (const QStringList& level : below)
            for (const QString& n : level)
                inside = inside || (p && folded(n) == folded(p->name));
        if (!p || p->level < 1 || p->level > 2 || inside)
            return refused(noParent());
        newLevel = p->level + 1;
    }
    // below.size() is the number of levels hanging under the category, so the moved subtree must
    // fit in three: with children and grandchildren (2 levels) it can only go to level 1, since 2
    // + 2 = 4 is refused.
    if (newLevel + below.size() > 3)
        return refused(tooDeep());

    sql::Transaction tx(m_db);
    const QString category = QStringLiteral("货品类别表");
    if (!p) {
        sql::updateWhere(m_db, category, {{"hplb", newName}, {"csy", textOrNull(parent)}, {"bs", "1"}},
                         {{"hplb", self->name}});
        // Children follow the rename; a child at level 3 moves up to 2 because its parent is now
        // level 1, and other levels are kept.
        sql::run(m_db,
                 QStringLiteral("UPDATE 货品类别表 SET csy=?, bs=CASE WHEN bs='3' THEN '2' ELSE bs END WHERE csy=?"),
                 {newName, self->name});
    } else {
        sql::updateWhere(m_db, category, {{"hplb", newName}, {"csy", p->name}, {"bs", QString::number(newLevel)}},
                         {{"hplb", self->name}});
        // Children take the new name as their parent and sit one level below the new position.
        sql::updateWhere(m_db, category, {{"csy", newName}, {"bs", QString::number(newLevel + 1)}},
                         {{"csy", self->name}});
    }
    // Goods filed under the old name in sslb are moved to the new one within the same transaction.
    sql::updateWhere(m_db, QStringLiteral("货品信息表"), {{"sslb", newName}}, {{"sslb", self->name}});
    tx.commit();
    return {true, false, p ? m_texts.changed : m_texts.parentChanged};
}

int CategoryService::remove(const QString& name) {
    QStringList parents{name};
    // Rows whose csy is the name or any descendant are deleted, which covers the whole subtree; a
    // root caption has no row of its own, so only the rows filed under it go.
    for (const QStringList& level : descendants(name))
        parents += level;
    sql::Transaction tx(m_db);
    int count = sql::run(m_db, QStringLiteral("DELETE FROM 货品类别表 WHERE hplb=?"), {name});
    // Prepared once and run for each parent name.
    sql::Statement children(m_db, QStringLiteral("DELETE FROM 货品类别表 WHERE csy=?"));
    for (const QString& parent : std::as_const(parents))
        count += children.run(parent);
    tx.commit();
    // The total number of rows deleted, the category's own row included.
    return count;
}
