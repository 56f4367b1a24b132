/*
 * Checks the static tables in shell/commands.h against each other: the menu tree, the command
 * table, the tool buttons and the console items. The helpers walk korvex::menuTree() depth-first
 * to list leaf items with the menu that holds them. They also find submenus by name and filter
 * korvex::commands() into sets of names, which the tests compare with fixed expected sets. No test
 * depends on another or on shared state; each reads the tables afresh.
 */
#include "shell/commands.h"

#include <QKeySequence>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using korvex::CommandSpec;
using korvex::MenuNode;
using korvex::Tick;

// A leaf menu item paired with the name of the menu directly above it, so the key test can accept
// a key equal to that enclosing menu.
struct TreeCommand {
    QString name;
    QString parent; // Name of the submenu or top-level menu holding it
};

// Records the menu's own name first, so top-level menus are counted as submenus too. Separators
// are skipped, childless nodes become commands, and nodes with children are recursed into. A node
// with children is therefore never treated as a command. Output keeps the tree's order.
void collect(const MenuNode& menu, QList<TreeCommand>& out, QStringList& submenus) {
    submenus << menu.name;
    for (const MenuNode& n : menu.children) {
        if (n.separator)
            continue;
        if (n.children.isEmpty())
            out.append({n.name, menu.name});
        else
            collect(n, out, submenus);
    }
}

// Gathers leaves from every top-level menu. When submenus is given, it also receives every visited
// menu name with duplicates kept, so the caller can count repeats.
QList<TreeCommand> treeCommands(QStringList* submenus = nullptr) {
    QList<TreeCommand> out;
    QStringList names;
    for (const MenuNode& top : korvex::menuTree())
        collect(top, out, names);
    if (submenus)
        *submenus = names;
    return out;
}

// Returns the first node, depth-first, whose name matches and which has children; a leaf with that
// name is passed over. Returns nullptr when nothing matches. The pointer refers to an element of
// the list it was given.
const MenuNode* findSubmenu(const QList<MenuNode>& nodes, const QString& name) {
    for (const MenuNode& n : nodes) {
        if (n.name == name && !n.children.isEmpty())
            return &n;
        if (const MenuNode* inner = findSubmenu(n.children, name))
            return inner;
    }
    return nullptr;
}

// Takes a plain function pointer, so only capture-free lambdas can be passed. The result is a set,
// so a name repeated in the table shows up once here.
QSet<QString> namesWhere(bool (*pred)(const CommandSpec&)) {
    QSet<QString> out;
    for (const CommandSpec& c : korvex::commands())
        if (pred(c))
            out.insert(c.name);
    return out;
}

// Converts as Latin-1, which suits the ASCII command names used in the expected sets.
QSet<QString> setOf(std::initializer_list<const char*> names) {
    QSet<QString> out;
    for (const char* n : names)
        out.insert(QString::fromLatin1(n));
    return out;
}

// Checks both directions: every leaf has a command and appears once, and every command appears
// among the leaves and has a caption. Submenu names must not double as command names and must
// appear only once.
TEST(CommandTable, TreeAndCommandsMatchOneToOne) {
    QStringList submenus;
    const QList<TreeCommand> inTree = treeCommands(&submenus);
    QSet<QString> seen;
    for (const TreeCommand& t : inTree) {
        EXPECT_NE(korvex::findCommand(t.name), nullptr) << "menu item without a command: " << t.name.toStdString();
        EXPECT_FALSE(seen.contains(t.name)) << "menu item twice: " << t.name.toStdString();
        seen.insert(t.name);
    }
    for (const CommandSpec& c : korvex::commands()) {
        EXPECT_TRUE(seen.contains(c.name)) << "command missing from the menus: " << c.name.toStdString();
        EXPECT_FALSE(c.caption.isEmpty()) << c.name.toStdString();
    }
    // The set checks above cannot see a command listed twice in the table. In that case every name
    // is still seen, but commands() is longer than the leaf list, so this size comparison catches
    // it.
    EXPECT_EQ(inTree.size(), korvex::commands().size()) << "a command listed twice in the table";
    for (const QString& s : submenus) {
        EXPECT_EQ(korvex::findCommand(s), nullptr) << "submenu Name reused by a command: " << s.toStdString();
        EXPECT_EQ(submenus.count(s), 1) << s.toStdString();
    }
    EXPECT_EQ(korvex::findCommand("N999"), nullptr);
}

TEST(CommandTable, MenuNodesAreWellFormed) {
    const QList<MenuNode>& tree = korvex::menuTree();
    // The top-level menus must be exactly these five, in this order, with these captions. The
    // ASSERT on size keeps the loop from indexing past either list.
    const QStringList names{"N1", "N17", "O1", "F1", "H1"};
    const QStringList captions{"【文件&F】", "【资料&I】", "【仓库管理&O】", "【查询统计&S】", "【辅助&H】"};
    ASSERT_EQ(tree.size(), names.size());
    for (qsizetype i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(tree[i].name, names[i]);
        EXPECT_EQ(tree[i].caption, captions[i]);
    }

    // Separators are bare; command nodes take their caption from the command; submenus have a caption.
    std::function<void(const MenuNode&)> check = [&](const MenuNode& menu) {
        // The lambda is a std::function so that it can call itself for nested submenus. An ASSERT
        // inside it returns only from the current call, so an empty submenu ends the check of that
        // menu while other menus are still checked. A menu may not begin or end with a separator.
        ASSERT_FALSE(menu.children.isEmpty());
        EXPECT_FALSE(menu.children.first().separator) << menu.name.toStdString();
        EXPECT_FALSE(menu.children.last().separator) << menu.name.toStdString();
        for (const MenuNode& n : menu.children) {
            if (n.separator) {
                EXPECT_TRUE(n.name.isEmpty() && n.caption.isEmpty() && n.children.isEmpty());
            } else if (n.children.isEmpty()) {
                EXPECT_TRUE(n.caption.isEmpty()) << n.name.toStdString();
            } else {
                EXPECT_FALSE(n.caption.isEmpty()) << n.name.toStdString();
                check(n);
            }
        }
    };
    for (const MenuNode& top : tree)
        check(top);

    // Expected caption, first child and hidden flag for submenus at any depth. The two hidden
    // ones, N36 and N34, start with N39 and N37, whose keys are those submenu names.
    const struct {
        const char* name;
        const char* caption;
        const char* first;
        bool hidden;
    } subs[] = {
        {"N36", "其它登记", "N39", true},          {"N34", "退货登记", "N37", true},
        {"N51", "业务单据查询", "N41", false},     {"N45", "库存记录", "N47", false},
        {"N43", "出库排行榜", "N93", false},       {"V1", "图形分析&V", "N55", false},
        {"T1", "报表打印&R", "N69", false},        {"djlx1", "单据类型", "N105", false},
        {"fbl1", "电脑分辨率", "N8006001", false}, {"czjm1", "操作界面", "N111", false},
    };
    for (const auto& s : subs) {
        const MenuNode* m = findSubmenu(tree, s.name);
        ASSERT_NE(m, nullptr) << s.name;
        EXPECT_EQ(m->caption, s.caption) << s.name;
        EXPECT_EQ(m->children.first().name, s.first) << s.name;
        EXPECT_EQ(m->hidden, s.hidden) << s.name;
    }
}

// A row's key is its own Name, or for the items of a hidden submenu the submenu's Name.
TEST(CommandTable, KeysAreOwnNameOrEnclosingSubmenu) {
    // A leaf's key must be empty, its own name, or the name of the menu directly holding it; a
    // grandparent's name is not accepted.
    for (const TreeCommand& t : treeCommands()) {
        const CommandSpec* c = korvex::findCommand(t.name);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->key.isEmpty() || c->key == c->name || c->key == t.parent)
            << t.name.toStdString() << " key " << c->key.toStdString();
    }
    // Pins exactly which commands have a key that differs from their name, and which commands have
    // no key at all. Adding a key anywhere changes one of these sets and fails the test.
    EXPECT_EQ(namesWhere([](const CommandSpec& c) { return !c.key.isEmpty() && c.key != c.name; }),
              setOf({"N39", "N40", "N37", "N38"}));
    EXPECT_EQ(namesWhere([](const CommandSpec& c) { return c.key.isEmpty(); }),
              setOf({"N2", "N3", "N4", "N16", "N8006001", "N10247681", "N74", "N76", "N96", "N111", "N112", "N113",
                     "N83", "N84", "N85", "N89"}));
}

// Each shortcut must parse in PortableText as a single key combination and print back as the
// identical string. So a lowercase spelling or a two-step sequence fails. owner keeps the first
// command for each shortcut so that a duplicate reports both names.
TEST(CommandTable, ShortcutsAreValidAndUnique) {
    QMap<QString, QString> owner;
    for (const CommandSpec& c : korvex::commands()) {
        if (c.shortcut.isEmpty())
            continue;
        const QKeySequence seq = QKeySequence::fromString(c.shortcut, QKeySequence::PortableText);
        EXPECT_EQ(seq.count(), 1) << c.name.toStdString();
        EXPECT_EQ(seq.toString(QKeySequence::PortableText), c.shortcut) << c.name.toStdString();
        EXPECT_FALSE(owner.contains(c.shortcut))
            << c.shortcut.toStdString() << " on " << owner.value(c.shortcut).toStdString() << " and "
            << c.name.toStdString();
        owner.insert(c.shortcut, c.name);
    }
    EXPECT_EQ(owner.value("Ctrl+Alt+A"), "N32");
    EXPECT_EQ(owner.value("F1"), "N83");
    EXPECT_EQ(owner.value("Ctrl+O"), "N3");
    // Eighteen commands carry a shortcut in total.
    EXPECT_EQ(owner.size(), 18);
}

// Placeholders never have a window caption. The names in notSet have none even when keyed, for
// example N7, which has a key and a target. Every other command with both a key and a target needs
// a caption. Any caption requires a target. Unless plainCaption is set, the caption must be
// wrapped in 【 】; N12, the only plain one, uses 更换操作员 bare.
TEST(CommandTable, GatedWindowsGetACaption) {
    const QSet<QString> notSet = setOf({"N2", "N3", "N6", "N7", "N10", "N67", "N11", "N14", "N22", "N84"});
    for (const CommandSpec& c : korvex::commands()) {
        const std::string n = c.name.toStdString();
        if (c.placeholder) {
            EXPECT_TRUE(c.windowCaption.isEmpty()) << n;
            continue;
        }
        if (notSet.contains(c.name)) {
            EXPECT_TRUE(c.windowCaption.isEmpty()) << n;
        } else if (!c.key.isEmpty() && !c.target.isEmpty()) {
            EXPECT_FALSE(c.windowCaption.isEmpty()) << n;
        }
        if (c.windowCaption.isEmpty())
            continue;
        EXPECT_FALSE(c.target.isEmpty()) << n;
        if (!c.plainCaption) {
            EXPECT_TRUE(c.windowCaption.startsWith(u'【') && c.windowCaption.endsWith(u'】')) << n;
        }
    }
    EXPECT_EQ(namesWhere([](const CommandSpec& c) { return c.plainCaption; }), setOf({"N12"}));
}

// Every placeholder is hidden, uses the short message, leaves the main window enabled, has no
// shortcut, is keyed by its own name and targets Tform_xzyh. The hidden and short-message sets are
// these placeholders united with the extra names listed.
TEST(CommandTable, PlaceholdersAndHiddenItems) {
    const QSet<QString> placeholders = setOf({"N59", "N62", "N63", "N71", "N72", "N73", "N75", "N77"});
    EXPECT_EQ(namesWhere([](const CommandSpec& c) { return c.placeholder; }), placeholders);
    for (const QString& name : placeholders) {
        const CommandSpec* c = korvex::findCommand(name);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->hidden && c->shortMessage) << name.toStdString();
        EXPECT_FALSE(c->disablesMain) << name.toStdString();
        EXPECT_TRUE(c->shortcut.isEmpty()) << name.toStdString();
        EXPECT_EQ(c->key, name);
        EXPECT_EQ(c->target, "Tform_xzyh");
    }
    EXPECT_EQ(namesWhere([](const CommandSpec& c) { return c.hidden; }),
              placeholders + setOf({"N89", "N85", "N39", "N40", "N37", "N38"}));
    EXPECT_EQ(namesWhere([](const CommandSpec& c) { return c.shortMessage; }),
              placeholders + setOf({"N14", "N39", "N40", "N37", "N38", "N69", "N70", "N97"}));
}

// Commands that open no window of ours must not leave the main window disabled.
TEST(CommandTable, OnlyOpenedWindowsDisableTheMainWindow) {
    // A command with no target must never disable the main window. Among commands with a target,
    // only the placeholders and N84 leave it enabled.
    for (const CommandSpec& c : korvex::commands()) {
        if (c.target.isEmpty()) {
            EXPECT_FALSE(c.disablesMain) << c.name.toStdString();
        }
    }
    EXPECT_EQ(namesWhere([](const CommandSpec& c) { return !c.target.isEmpty() && !c.disablesMain; }),
              setOf({"N59", "N62", "N63", "N71", "N72", "N73", "N75", "N77", "N84"}));
}

// Exact sets for three row flags, then every command's tick. value() gives Tick::None for names
// outside the map, so a tick on any other command fails.
TEST(CommandTable, RowFlags) {
    EXPECT_EQ(namesWhere([](const CommandSpec& c) { return c.captionBeforeShow; }),
              setOf({"N91", "N92", "N93", "N103", "N108"}));
    EXPECT_EQ(namesWhere([](const CommandSpec& c) { return c.newDocument; }),
              setOf({"N32", "N33", "N35", "N29", "N39", "N40", "N37", "N38", "N78"}));
    EXPECT_EQ(namesWhere([](const CommandSpec& c) { return c.guarded; }),
              setOf({"N6", "N7", "N8", "N10", "N67", "N11", "N12", "N18", "N19", "N24", "N22", "N30", "N31", "N26",
                     "N105", "N106"}));

    const QMap<QString, Tick> ticks{{"N18", Tick::SupplierAfterGate},  {"N19", Tick::CustomerAfterGate},
                                    {"N32", Tick::SupplierBeforeGate}, {"N41", Tick::SupplierBeforeGate},
                                    {"N33", Tick::CustomerBeforeGate}, {"N42", Tick::CustomerBeforeGate}};
    for (const CommandSpec& c : korvex::commands())
        EXPECT_EQ(c.tick, ticks.value(c.name, Tick::None)) << c.name.toStdString();
}

// Compares each field exactly; an empty string here means the field must be empty. For example,
// N39 is keyed by its submenu N36, N7 has a target but no window caption, and N111 has no key,
// target or caption.
TEST(CommandTable, SpotChecks) {
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* key;
        const char* target;
        const char* windowCaption;
    } rows[] = {
        {"N32", "入库登记", "Ctrl+Alt+A", "N32", "Tform_hprk", "【入库单录入】"},
        {"N39", "货品借出", "", "N36", "Tform_hpjc", "【借货单录入】"},
        {"N38", "退货出库", "", "N34", "Tform_hptk_ck", "【退货出库单录入】"},
        {"N54", "库存量校正", "", "N54", "Tform_kccx", "【库存量校正】"},
        {"N12", "更换操作员", "", "N12", "Tform_user", "更换操作员"},
        {"N91", "库存汇总（按商品）", "", "N91", "Tform_kchz", "【库存汇总（按商品）】"},
        {"N24", "仓库资料", "Ctrl+I", "N24", "TForm_ckzl", "【仓库资料】"},
        {"N7", "数据恢复", "Ctrl+R", "N7", "TForm_sjhf", ""},
        {"N84", "版本信息", "", "", "Tform_bqxx", ""},
        {"N14", "打印设置", "Ctrl+P", "N14", "", ""},
        {"N111", "隐藏菜单栏", "", "", "", ""},
    };
    for (const auto& r : rows) {
        const CommandSpec* c = korvex::findCommand(r.name);
        ASSERT_NE(c, nullptr) << r.name;
        EXPECT_EQ(c->caption, r.caption) << r.name;
        EXPECT_EQ(c->shortcut, r.shortcut) << r.name;
        EXPECT_EQ(c->key, r.key) << r.name;
        EXPECT_EQ(c->target, r.target) << r.name;
        EXPECT_EQ(c->windowCaption, r.windowCaption) << r.name;
    }
    EXPECT_TRUE(korvex::findCommand("N12")->plainCaption);
    EXPECT_TRUE(korvex::findCommand("N2")->disablesMain);
    EXPECT_TRUE(korvex::findCommand("N3")->disablesMain);
}

// The tool bar has 11 buttons, each running a known command, with separators before exactly these
// four buttons in order. Each console item must run a command that is not hidden, have text, and
// use a unique label.
TEST(CommandTable, ToolBarAndConsolesRunCommands) {
    const QList<korvex::ToolButtonSpec>& buttons = korvex::toolButtons();
    ASSERT_EQ(buttons.size(), 11);
    QStringList groupStarts;
    for (const auto& b : buttons) {
        EXPECT_NE(korvex::findCommand(b.runs), nullptr) << b.name.toStdString();
        if (b.separatorBefore)
            groupStarts << b.name;
    }
    EXPECT_EQ(groupStarts, QStringList({"ToolButton7", "ToolButton9", "ToolButton25", "ToolButton28"}));
    EXPECT_EQ(buttons.first().runs, "N32");
    EXPECT_EQ(buttons.last().caption, "帮助F1");

    const QSet<QString> consoles = setOf({"zlgl", "czgl", "cxgl", "xxfx", "bbdy"});
    int system = 0, simple = 0, labelOnly = 0;
    QSet<QString> labels;
    for (const auto& i : korvex::consoleItems()) {
        const std::string l = i.label.toStdString();
        const CommandSpec* c = korvex::findCommand(i.runs);
        ASSERT_NE(c, nullptr) << l;
        EXPECT_FALSE(c->hidden) << l;
        EXPECT_FALSE(i.text.isEmpty()) << l;
        EXPECT_FALSE(labels.contains(i.label)) << l;
        labels.insert(i.label);
        if (i.console == "Panel5") {
            ++simple;
            // labelOnly counts Panel5 items without an image seen so far. An imaged Panel5 item
            // found after a bare one fails, so all ten imaged items (18 minus 8) must come before
            // the eight bare labels.
            if (i.image.isEmpty())
                ++labelOnly;
            else
                EXPECT_EQ(labelOnly, 0) << "click area after the bare labels: " << l;
        } else {
            EXPECT_TRUE(consoles.contains(i.console)) << l;
            EXPECT_FALSE(i.image.isEmpty()) << l;
            ++system;
        }
    }
    EXPECT_EQ(system, 32);
    EXPECT_EQ(simple, 18);
    EXPECT_EQ(labelOnly, 8);

    // Looks up one console item by label to check its exact text, including the run of spaces, and
    // the command it runs.
    const auto warehouse = std::find_if(korvex::consoleItems().begin(), korvex::consoleItems().end(),
                                        [](const auto& i) { return i.label == "Labckkc"; });
    ASSERT_NE(warehouse, korvex::consoleItems().end());
    EXPECT_EQ(warehouse->text, "仓     库");
    EXPECT_EQ(warehouse->runs, "N47");
}

} // namespace
