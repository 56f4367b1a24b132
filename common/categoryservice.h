#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The texts a category window shows; KORVEX says 货品类别, the assembly module 项目/商品类别.
struct CategoryTexts {
    QString root;          // caption of the tree's root, which stands for "no parent"
    QString sameAsParent;  // name equal to the parent
    QString emptyName;     // no name
    QString exists;        // the name is taken
    QString parentAdded;   // a level-1 category added
    QString childAdded;    // a sub-category added
    QString parentChanged; // a category changed to (or kept at) level 1
    QString changed;       // a category moved under another one
    QString deleted;       // a category deleted
    QString select;        // no stored category chosen

    static CategoryTexts korvex();
};

// One row of 货品类别表.
struct Category {
    QString name;   // hplb
    QString parent; // csy
    int level = 0;  // bs read as a number; 0 when it is none of 1, 2, 3
};

// What a save or delete came to: the text to show, whether it beeps first, whether anything was written.
struct CategoryOutcome {
    bool ok = false;
    bool beep = false;
    QString text;
};

// The rules of the three-level category table: add at each level, change a name and parent (carried into the
// goods' sslb and the children's csy), delete with the whole subtree. Every change is one transaction.
class CategoryService {
public:
    CategoryService(const QSqlDatabase& db, const CategoryTexts& texts) : m_db(db), m_texts(texts) {}

    static QString tooDeep();     // a level-3 node offered as parent, or a move below level 3
    static QString noParent();    // the parent is no level-1/2 category
    static QString deepWarning(); // 修改 on a category whose grandchildren are at level 3

    // The stored row of that name (names compare as the database compares text).
    std::optional<Category> find(const QString& name) const;
    // Whether a child of the category has a child at level 3 (the warning of 修改).
    bool hasDeepGrandchildren(const QString& name) const;

    CategoryOutcome add(const QString& name, const QString& parent);
    // Renames and moves the category `oldName`; parent empty or the root caption makes it level 1.
    CategoryOutcome change(const QString& oldName, const QString& newName, const QString& parent);
    // Deletes the category and everything below it (the root caption: the rows filed under it). Returns the rows
    // deleted.
    int remove(const QString& name);

private:
    bool isRoot(const QString& parent) const { return parent.isEmpty() || parent == m_texts.root; }
    // The names below `name`, level by level (children first), without repeats.
    QList<QStringList> descendants(const QString& name) const;
    CategoryOutcome refused(const QString& text, bool beep = true) const { return {false, beep, text}; }

    QSqlDatabase m_db;
    CategoryTexts m_texts;
};
