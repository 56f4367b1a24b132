#pragma once
#include <QList>
#include <QString>

// The main window's commands as data: the menu tree, every command's gate, target window and caption, the tool bar
// and the console items. The main window builds its menus, tool bar and consoles from these tables.
namespace korvex {

enum class Tick {
    None,
    SupplierBeforeGate, // tick N18, untick N19, then the gate
    CustomerBeforeGate, // tick N19, untick N18, then the gate
    SupplierAfterGate,  // the gate, then tick N18, untick N19
    CustomerAfterGate,  // the gate, then tick N19, untick N18
};

struct CommandSpec {
    QString name;          // the menu item's Name, e.g. "N32"
    QString caption;       // menu caption, e.g. "入库登记"
    QString shortcut;      // e.g. "Ctrl+Alt+A"; empty when none
    QString key;           // right key asked of the gate ("N32"; "N36" for N39/N40); empty: no gate
    QString target;        // class of the window opened ("Tform_hprk"); empty when the command opens none
    QString windowCaption; // caption given to the window: bracket text after the title ("【入库单录入】"),
                           // or a plain caption when plainCaption; empty: caption not set
    bool plainCaption = false;
    bool guarded = false;           // G: failures say "系统无法预知的错误！！" and enable the main window
    bool shortMessage = false;      // m: the refusal text has no "！"
    bool captionBeforeShow = false; // the window reads its caption while it is being shown
    bool disablesMain = true;       // false: the main window stays enabled (print set-up, calculator, about box ...)
    bool hidden = false;            // the item is never offered
    bool placeholder = false;       // hidden placeholder: gate, then the add-user window without disabling
    bool newDocument = false;       // the opened document window runs its 新单 handler after showing
    Tick tick = Tick::None;
};

// One node of the menu tree: a command (name refers to a CommandSpec), a submenu or a separator.
struct MenuNode {
    QString name;    // Name of the item ("N1", "N51", "V1"); empty for a separator
    QString caption; // caption of a submenu; commands take theirs from CommandSpec
    bool hidden = false;
    bool separator = false;
    QList<MenuNode> children; // non-empty for submenus
};

struct ToolButtonSpec {
    QString name;    // "ToolButton5"
    QString caption; // "入库登记"
    QString runs;    // command Name, "N32"
    bool separatorBefore = false;
};

struct ConsoleItemSpec {
    QString console; // "zlgl", "czgl", "cxgl", "xxfx", "bbdy", or "Panel5" (simple console)
    QString image;   // icon or click area Name; empty for label-only items
    QString label;   // label Name
    QString text;    // label text
    QString runs;    // command Name
};

const QList<CommandSpec>& commands();
const CommandSpec* findCommand(const QString& name);
const QList<MenuNode>& menuTree(); // the top-level menus in order
const QList<ToolButtonSpec>& toolButtons();
const QList<ConsoleItemSpec>& consoleItems();

} // namespace korvex
