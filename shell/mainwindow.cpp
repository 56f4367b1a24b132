/*
 * Builds the program's main window from the korvex command, menu, tool-button and console tables,
 * and switches it between two states: no set open and a set open. The constructor makes only the
 * commands and menus that work without a set. buildSetParts adds the rest, with the tool bar,
 * panels, console pages and status panels, the first time a set opens, and applyState then shows,
 * hides, enables or disables everything for the current state. Every menu item, tool button and
 * console button goes through runCommand. runCommand runs a handler from m_custom when the name
 * has one; otherwise runGeneric checks rights, opens the command's target window and applies
 * per-command extraSteps. Login state is copied into the status panels, the hidden setting fields
 * and three check marks whenever it changes.
 */
#include "mainwindow.h"

#include "accountsets.h"
#include "datamodule.h"
#include "icons.h"
#include "korvextitle.h"
#include "loginwindow.h"
#include "messages.h"
#include "rightsgate.h"
#include "widgets/formwindow.h"
#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/launcher.h"
#include "widgets/helpfile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using korvex::CommandSpec;
using korvex::MenuNode;

namespace {

// The page-setup routine installed by setPageSetup, kept for the whole program. While it is empty,
// N14 falls back to a QPageSetupDialog.
std::function<void(QWidget*, QPrinter*)>& pageSetupFunction() {
    static std::function<void(QWidget*, QPrinter*)> f;
    return f;
}

// File-menu items hidden while no set is open.
const QStringList& fileItemsOfOpenSet() {
    // applyState makes these items visible only while a set is open, on top of enabling and
    // disabling them.
    static const QStringList items{"N4", "N6", "N7", "N8", "N90", "N10", "N67", "N11", "N12", "N14", "N88"};
    return items;
}

// The system console's pages, in the order they are made.
const QStringList& consoleNames() {
    // fillConsoles fills the pages in this order, and buildSetParts first shows "zlgl".
    static const QStringList names{"zlgl", "czgl", "cxgl", "xxfx", "bbdy"};
    return names;
}

// The top-level menus that buildMenus leaves out and buildSetParts adds. applyState shows them
// only while a set is open.
const QStringList& menusOfOpenSet() {
    static const QStringList menus{"N17", "O1", "F1", "V1", "T1", "H1"};
    return menus;
}

// A console item: a picture with its label under it; the label turns red under the pointer.
QToolButton* consoleButton(QWidget* parent, const korvex::ConsoleItemSpec& item) {
    // The object name is the item's label. The icon comes from the item's text, not from its image
    // path; the image path only decides whether an icon is shown at all.
    auto* b = new QToolButton(parent);
    b->setObjectName(item.label);
    b->setProperty("image", item.image);
    b->setText(item.text);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    if (!item.image.isEmpty()) {
        b->setIcon(icons::forText(item.text));
        b->setIconSize(QSize(48, 48));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    b->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; color: palette(window-text); border: none; }"
                                    "QToolButton:hover { color: red; }"));
    b->setMinimumWidth(96);
    return b;
}

// The main window's sunken grey panel, its grey painted under the frame: a style sheet would cost the first screen
// a style of its own for the panel and everything put on it, and a palette would pass the grey on to them. It paints
// every pixel of itself, so that what lies under it is not painted first.
class GreyPanel : public QFrame {
public:
    explicit GreyPanel(QWidget* parent) : QFrame(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The grey is filled before QFrame draws, so the sunken frame is drawn on top and stays
        // visible.
        QPainter(this).fillRect(rect(), QColor(0x80, 0x80, 0x80));
        QFrame::paintEvent(event);
    }
};

} // namespace

// Order matters here. buildMenus makes the actions before Actvisible_falseExecute looks up N3, and
// buildCentral makes the hidden fields before mirrorLoginState writes into them.
Tform_main::Tform_main(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("form_main"));
    setWindowTitle(korvexTitle());
    resize(893, 527);
    buildMenus();
    setCentralWidget(buildCentral());
    statusBar()->setObjectName(QStringLiteral("StatusBar1")); // its panels come with the open set's parts

    // Commands named here run their handler instead of runGeneric. runCommand looks the name up in
    // korvex::commands() first, so a handler runs only for a name found there.
    m_custom = {
        {"N2",
         [this] {
             // Opens Tform_xzzt with its current title as its mode and this window as opener, then
             // disables this window. Nothing in this file enables it again.
             if (QWidget* w = forms::window(QStringLiteral("Tform_xzzt"))) {
                 if (auto* kw = qobject_cast<widgets::FormWindow*>(w))
                     kw->setMode(kw->windowTitle(), this);
                 w->show();
                 setEnabled(false);
             }
         }},
        {"N3", [this] { N3Click(); }},
        {"N4", [this] { N4Click(); }},
        {"N12", [this] { N12Click(); }},
        {"N16", [this] { close(); }},
        {"N14",
         [this] {
             if (!rights::check(this, QStringLiteral("N14"), true))
                 return;
             // An installed page-setup routine takes precedence over the standard dialog. Both
             // edit the one shared printer.
             if (pageSetupFunction())
                 pageSetupFunction()(this, &sharedPrinter());
             else
                 QPageSetupDialog(&sharedPrinter(), this).exec();
         }},
        {"N80",
         [this] {
             if (!rights::check(this, QStringLiteral("N80")))
                 return;
             // If the calculator cannot be started, the user hears a beep and sees a message;
             // nothing is thrown.
             if (!launcher::startCalculator()) {
                 dialogs::beep();
                 dialogs::information(this, QStringLiteral("调用系统计算器出错，系统版本不兼容！"));
             }
         }},
        {"N83", [this] { showHelp(); }},
        {"N76", [this] { showDemonstration(); }},
        {"N74", [] { launcher::openWebPage(QStringLiteral("web/home")); }},
        {"N96", [] { launcher::openWebPage(QStringLiteral("web/online_demo")); }},
        {"N84",
         [this] {
             if (QWidget* w = forms::window(QStringLiteral("Tform_bqxx"))) {
                 // Tform_bqxx blocks input to every other window while it is open.
                 w->setWindowModality(Qt::ApplicationModal);
                 widgets::nameOpener(w, this);
                 w->show();
             }
         }},
        {"N111", [this] { N111Click(); }},
        {"N112", [this] { N112Click(); }},
        {"N113", [this] { N113Click(); }},
        {"N8006001", [this] { setResolution(800, 600); }},
        {"N10247681", [this] { setResolution(1024, 768); }},
    };

    // The connection keeps the mirrored fields current from now on, and the direct call fills them
    // once right away.
    connect(&LoginState::instance(), &LoginState::changed, this, &Tform_main::mirrorLoginState);
    mirrorLoginState();
    Actvisible_falseExecute(); // FormCreate: the window starts without an open set
}

QPrinter& Tform_main::sharedPrinter() {
    // One high-resolution printer, made on first use and shared by every caller, so page settings
    // carry over between uses.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

// Replaces the routine N14 uses. An empty function restores the standard dialog.
void Tform_main::setPageSetup(std::function<void(QWidget*, QPrinter*)> show) {
    pageSetupFunction() = std::move(show);
}

void Tform_main::buildMenus() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // The commands and menus an open set offers are made with the set's other parts (buildSetParts): without an
    // open set they are neither shown nor enabled.
    QSet<QString> withoutSet;
    // Collects the leaf names found under menus that work without a set. For example, a command
    // found only under "O1" gets no action here; buildSetParts makes it later.
    for (const MenuNode& top : korvex::menuTree())
        if (!menusOfOpenSet().contains(top.name))
            collectCommands(top, withoutSet);
    // Actions must exist before the menus are built, because addMenuNodes skips any leaf that has
    // no action.
    for (const CommandSpec& c : korvex::commands())
        if (withoutSet.contains(c.name))
            addCommand(c);
    for (const MenuNode& top : korvex::menuTree())
        if (!menusOfOpenSet().contains(top.name))
            addTopMenu(top);
}

void Tform_main::collectCommands(const MenuNode& node, QSet<QString>& names) {
    // Recurses through submenus. Only nodes without children are collected as command names.
    for (const MenuNode& n : node.children) {
        if (n.children.isEmpty())
            names.insert(n.name);
        else
            collectCommands(n, names);
    }
}

void Tform_main::addCommand(const CommandSpec& c) {
    auto* a = new QAction(c.caption, this);
    a->setObjectName(c.name);
    if (!c.shortcut.isEmpty())
        a->setShortcut(QKeySequence(c.shortcut));
    // With ApplicationShortcut the key sequence works while any window of the application is
    // active.
    a->setShortcutContext(Qt::ApplicationShortcut);
    // These three show check marks, which mirrorLoginState sets from the login state's supplier,
    // customer and location ticks.
    if (c.name == QLatin1String("N18") || c.name == QLatin1String("N19") || c.name == QLatin1String("N22"))
        a->setCheckable(true);
    // A hidden command is both invisible and disabled from the start. applyState recomputes the
    // enabled state later.
    a->setVisible(!c.hidden);
    a->setEnabled(!c.hidden);
    const QString name = c.name;
    // A click is resolved by name through runCommand, so custom handlers and rights checks apply
    // to menus, shortcuts and buttons alike.
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    m_actions.insert(c.name, a);
    addAction(a); // shortcuts act while the window is active, menus shown or not
}

void Tform_main::addTopMenu(const MenuNode& top) {
    QMenu* m = menuBar()->addMenu(top.caption);
    m->setObjectName(top.name);
    // Collapsible separators let Qt drop separators left doubled or at an edge when applyState
    // hides items.
    m->setSeparatorsCollapsible(true);
    // Registered by name so applyState can show or hide the menu later.
    m_menus.insert(top.name, m);
    addMenuNodes(m, top.children);
}

void Tform_main::addMenuNodes(QMenu* menu, const QList<MenuNode>& nodes) {
    for (const MenuNode& n : nodes) {
        if (n.separator) {
            menu->addSeparator();
        } else if (!n.children.isEmpty()) {
            QMenu* sub = menu->addMenu(n.caption);
            sub->setObjectName(n.name);
            // Submenus marked hidden keep their entries but are not shown.
            sub->menuAction()->setVisible(!n.hidden);
            m_menus.insert(n.name, sub);
            addMenuNodes(sub, n.children);
        } else if (QAction* a = m_actions.value(n.name)) {
            menu->addAction(a);
        }
    }
}

void Tform_main::buildToolBar() {
    // Made only once, from buildSetParts. Each button runs its command name through runCommand,
    // just like a menu item.
    m_toolBar = addToolBar(QStringLiteral("ToolBar1"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(24, 24));
    for (const korvex::ToolButtonSpec& t : korvex::toolButtons()) {
        if (t.separatorBefore)
            m_toolBar->addSeparator();
        auto* b = new QToolButton(m_toolBar);
        b->setObjectName(t.name);
        b->setText(t.caption);
        b->setIcon(icons::forText(t.caption));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumSize(79, 36);
        const QString runs = t.runs;
        connect(b, &QToolButton::clicked, this, [this, runs] { runCommand(runs); });
        m_toolBar->addWidget(b);
    }
}

QWidget* Tform_main::buildCentral() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);

    // Grid layout of Panel1: row 0 holds the banner across both columns, row 1 holds the switches
    // in column 0 and the console pages in column 1. Row 1 and column 1 take the spare room.
    m_panel1 = new GreyPanel(central);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFrameShape(QFrame::Panel);
    m_panel1->setFrameShadow(QFrame::Sunken);
    centralLayout->addWidget(m_panel1);
    auto* grid = new QGridLayout(m_panel1);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(0);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    // The settings the other windows read, mirrored from the login state.
    for (const char* name : {"xsdcd", "sffs", "shf", "fkc"}) {
        // Each field is found by its object name. mirrorLoginState writes to it through m_hidden.
        auto* e = new QLineEdit(m_panel1);
        e->setObjectName(QLatin1String(name));
        e->hide();
        m_hidden.insert(QLatin1String(name), e);
    }
    return central;
}

void Tform_main::buildSetParts() {
    // m_panel2 doubles as the flag that the set parts exist, so they are built once for the
    // window's lifetime. After N4 closes a set, applyState only hides them.
    if (m_panel2)
        return;
    // Adds the actions that buildMenus skipped, meaning the commands under open-set menus.
    for (const CommandSpec& c : korvex::commands())
        if (!m_actions.contains(c.name))
            addCommand(c);
    // After the file menu, in the tree's order.
    for (const MenuNode& top : korvex::menuTree())
        if (menusOfOpenSet().contains(top.name))
            addTopMenu(top);
    buildToolBar();
    // buildCentral gave Panel1 a QGridLayout, so this cast holds.
    auto* grid = static_cast<QGridLayout*>(m_panel1->layout());
    m_panel3 = new QFrame(m_panel1);
    m_panel3->setObjectName(QStringLiteral("Panel3"));
    m_panel3->setFixedHeight(38);
    m_panel3->setStyleSheet(QStringLiteral(
        "#Panel3 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1d4f91, stop:1 #8fb8e8); }"));
    auto* banner = new QHBoxLayout(m_panel3);
    auto* bannerText = new QLabel(korvexTitle(), m_panel3);
    bannerText->setObjectName(QStringLiteral("Image2"));
    bannerText->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: bold;"));
    banner->addWidget(bannerText);
    banner->addStretch();
    grid->addWidget(m_panel3, 0, 0, 1, 2);

    m_panel2 = new QFrame(m_panel1);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setFixedWidth(182);
    m_panel2->setStyleSheet(QStringLiteral("#Panel2 { background: #dfe7f2; }"));
    auto* switches = new QVBoxLayout(m_panel2);
    const QList<QPair<QString, QString>> consoleSwitches{
        {QStringLiteral("资料管理"), QStringLiteral("zlgl")}, {QStringLiteral("仓库管理"), QStringLiteral("czgl")},
        {QStringLiteral("查询统计"), QStringLiteral("cxgl")}, {QStringLiteral("信息分析"), QStringLiteral("xxfx")},
        {QStringLiteral("报表打印"), QStringLiteral("bbdy")}, {QStringLiteral("退出系统"), QString()}};
    // Six switches are named SeSkinButton1 to SeSkinButton6. The last one has no console name and
    // closes the window, which goes through closeEvent's question.
    for (int i = 0; i < consoleSwitches.size(); ++i) {
        auto* b = new QPushButton(icons::forText(consoleSwitches.at(i).first), consoleSwitches.at(i).first, m_panel2);
        b->setObjectName(QStringLiteral("SeSkinButton%1").arg(i + 1));
        b->setMinimumHeight(40);
        const QString console = consoleSwitches.at(i).second;
        if (console.isEmpty())
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        else
            connect(b, &QPushButton::clicked, this, [this, console] { showConsole(console); });
        switches->addWidget(b);
    }
    switches->addStretch();
    grid->addWidget(m_panel2, 1, 0);

    m_panel4 = new QFrame(m_panel1);
    m_panel4->setObjectName(QStringLiteral("Panel4"));
    m_panel4->setStyleSheet(QStringLiteral("#Panel4 { background: white; }"));
    auto* consoles = new QVBoxLayout(m_panel4);
    // All pages share one column. Since showConsole leaves only one visible, the hidden pages take
    // no space.
    for (const QString& name : consoleNames()) {
        auto* c = new QFrame(m_panel4);
        c->setObjectName(name);
        // Each page gets an empty grid now; fillConsole fills it the first time a set opens.
        new QGridLayout(c);
        consoles->addWidget(c);
        m_consoles.insert(name, c);
    }
    grid->addWidget(m_panel4, 1, 1);
    showConsole(QStringLiteral("zlgl"));

    // Caption and value panels alternate. Indices 1, 3 and 5 hold the operator, the set path and
    // the date, which mirrorLoginState writes by index.
    const QList<QPair<QString, int>> panels{{QStringLiteral("用户名称"), 60}, {QString(), 100},
                                            {QStringLiteral("帐套路径"), 60}, {QString(), 450},
                                            {QStringLiteral("系统日期"), 60}, {QString(), 50}};
    for (int i = 0; i < panels.size(); ++i) {
        auto* l = new QLabel(panels.at(i).first, this);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // At least the designed width, and never narrower than a date or the fixed captions.
        l->setMinimumWidth(
            std::max(panels.at(i).second, l->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 16));
        if (i % 2 == 0)
            l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        // Only the set-path panel (index 3) stretches to fill the rest of the status bar.
        statusBar()->addWidget(l, i == 3 ? 1 : 0);
        m_statusPanels << l;
    }
    // The status panels exist only now, so they are filled here.
    mirrorLoginState();
}

void Tform_main::fillConsoles() {
    // The flag prevents a second applyState with a set open from adding every button again.
    if (m_consolesFilled)
        return;
    m_consolesFilled = true;
    for (const QString& name : consoleNames())
        fillConsole(m_consoles.value(name));
}

void Tform_main::fillConsole(QFrame* console) {
    auto* grid = static_cast<QGridLayout*>(console->layout());
    int i = 0;
    for (const korvex::ConsoleItemSpec& item : korvex::consoleItems()) {
        if (item.console != console->objectName())
            continue;
        QToolButton* b = consoleButton(console, item);
        const QString runs = item.runs;
        connect(b, &QToolButton::clicked, this, [this, runs] { runCommand(runs); });
        // Four buttons per row: item i goes to row i/4, column i%4. For example, the sixth item
        // (i=5) lands at row 1, column 1.
        grid->addWidget(b, i / 4, i % 4, Qt::AlignCenter);
        ++i;
    }
    // With 6 items i ends at 6, so row 2 stretches and pushes the buttons to the top.
    grid->setRowStretch(i / 4 + 1, 1);
}

QFrame* Tform_main::simpleConsole() {
    // Built on first use, when N112 first shows it.
    if (!m_panel5)
        m_panel5 = buildSimpleConsole();
    return m_panel5;
}

QFrame* Tform_main::buildSimpleConsole() {
    // Not in any layout. N112Click positions it by hand over the central area.
    auto* panel = new QFrame(centralWidget());
    panel->setObjectName(QStringLiteral("Panel5"));
    panel->setFrameShape(QFrame::Box);
    panel->setFrameShadow(QFrame::Raised);
    panel->setFixedSize(545, 369);
    panel->setStyleSheet(QStringLiteral("#Panel5 { background: #d4d0c8; }"));
    auto* layout = new QVBoxLayout(panel);
    auto* title = new QLabel(QStringLiteral("简洁操作台"), panel);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(title);
    auto* pictures = new QGridLayout;
    auto* labels = new QGridLayout;
    int p = 0, l = 0;
    for (const korvex::ConsoleItemSpec& item : korvex::consoleItems()) {
        if (item.console != QLatin1String("Panel5"))
            continue;
        QToolButton* b = consoleButton(panel, item);
        const QString runs = item.runs;
        connect(b, &QToolButton::clicked, this, [this, runs] { runCommand(runs); });
        // Items with an image go into a five-column picture grid, and text-only items go into a
        // four-column grid below it.
        if (item.image.isEmpty()) {
            labels->addWidget(b, l / 4, l % 4);
            ++l;
        } else {
            pictures->addWidget(b, p / 5, p % 5);
            ++p;
        }
    }
    layout->addLayout(pictures);
    layout->addLayout(labels);
    layout->addStretch();
    return panel;
}

void Tform_main::showConsole(const QString& name) {
    // Only the named page is shown. A name that is not a page hides them all.
    for (auto it = m_consoles.begin(); it != m_consoles.end(); ++it)
        it.value()->setVisible(it.key() == name);
}

void Tform_main::mirrorLoginState() {
    const LoginState& s = LoginState::instance();
    // The status panels exist only after buildSetParts; before that, only the hidden fields and
    // the actions are updated.
    if (!m_statusPanels.isEmpty()) {
        m_statusPanels.at(1)->setText(s.operatorName());
        m_statusPanels.at(3)->setText(s.setPath());
        m_statusPanels.at(5)->setText(s.loginDate());
    }
    m_hidden.value(QStringLiteral("xsdcd"))->setText(s.xsdcd());
    m_hidden.value(QStringLiteral("sffs"))->setText(s.sffs());
    m_hidden.value(QStringLiteral("shf"))->setText(s.shf());
    m_hidden.value(QStringLiteral("fkc"))->setText(s.fkc());
    // These actions may not exist before a set first opens, so each lookup is checked for null.
    if (QAction* a = m_actions.value(QStringLiteral("N18")))
        a->setChecked(s.supplierTicked());
    if (QAction* a = m_actions.value(QStringLiteral("N19")))
        a->setChecked(s.customerTicked());
    if (QAction* a = m_actions.value(QStringLiteral("N22")))
        a->setChecked(s.locationTicked());
}

void Tform_main::applyState() {
    // Building first means the loops below already see the open-set actions and menus.
    if (m_setOpen)
        buildSetParts();
    for (const QString& name : menusOfOpenSet())
        if (QMenu* m = m_menus.value(name))
            m->menuAction()->setVisible(m_setOpen);
    // Commands act only while their item is offered: without an open set only 新增帐套, 打开账套 and 退出.
    for (const CommandSpec& c : korvex::commands()) {
        QAction* a = m_actions.value(c.name);
        if (!a)
            continue; // an open set's command, not made before a set first opens
        // Without a set, only N2, N3 and N16 stay offered. For example, a non-hidden N10 is
        // disabled, while N2 stays enabled; a hidden command is never offered.
        const bool fileItem =
            c.name == QLatin1String("N2") || c.name == QLatin1String("N3") || c.name == QLatin1String("N16");
        const bool offered = !c.hidden && (m_setOpen || fileItem);
        // N3's enabled state belongs to setOpenSetEnabled, which both state changes call after
        // this loop.
        if (c.name != QLatin1String("N3"))
            a->setEnabled(offered);
        if (fileItemsOfOpenSet().contains(c.name))
            a->setVisible(m_setOpen);
    }
    statusBar()->setVisible(m_setOpen);
    // Without set parts there is no tool bar or panel to show or hide.
    if (!m_panel2)
        return;
    // The N111 item's text serves as the tool bar's state. "隐藏菜单栏" means the user last asked for
    // the bar to be shown.
    m_toolBar->setVisible(m_setOpen && m_actions.value(QStringLiteral("N111"))->text() == QStringLiteral("隐藏菜单栏"));
    if (m_setOpen)
        fillConsoles();
    m_panel2->setVisible(m_setOpen);
    m_panel3->setVisible(m_setOpen);
    m_panel4->setVisible(m_setOpen);
}

void Tform_main::Actvisible_falseExecute() {
    m_setOpen = false;
    applyState();
    // N3 is enabled while no set is open.
    setOpenSetEnabled(true);
}

void Tform_main::Actvisible_trueExecute() {
    m_setOpen = true;
    // Panel1 stays hidden only when the simple console is on screen and Panel1 is already hidden;
    // in any other case, including no simple console yet, it is shown.
    m_panel1->setVisible(!(m_panel5 && m_panel5->isVisible()) || m_panel1->isVisible());
    applyState();
    // N3 is disabled while a set is open.
    setOpenSetEnabled(false);
}

void Tform_main::setOpenSetEnabled(bool enabled) {
    // Relies on N3 having an action by now; m_actions.value returns nullptr when it has none.
    m_actions.value(QStringLiteral("N3"))->setEnabled(enabled);
}

void Tform_main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // These steps run on the first show only.
    if (m_shown)
        return;
    m_shown = true;
    setWindowTitle(korvexTitle());
    if (QAction* a = m_actions.value(QStringLiteral("N90")))
        a->setEnabled(m_setOpen);
    // At start-up the set-management window opens at once, so the user picks a set first.
    N3Click();
}

void Tform_main::closeEvent(QCloseEvent* event) {
    dialogs::beep();
    // A "no" ignores the event, so the window stays open.
    if (!dialogs::ask(this, msg::exitQuestion())) {
        event->ignore();
        return;
    }
    event->accept();
    // Every other window made through forms is hidden before the event loop is asked to quit.
    for (QWidget* w : forms::createdWindows())
        if (w != this)
            w->hide();
    QCoreApplication::quit();
}

void Tform_main::runCommand(const QString& name) {
    const CommandSpec* c = korvex::findCommand(name);
    // Names that are not in the command table are ignored. A custom handler takes precedence over
    // the command's key and target.
    if (!c)
        return;
    if (auto it = m_custom.find(name); it != m_custom.end()) {
        it.value()();
        return;
    }
    if (c->key.isEmpty() && c->target.isEmpty())
        return; // a hidden item without a command
    runGeneric(*c);
}

bool Tform_main::gate(const CommandSpec& c) {
    // A command without a key needs no rights check.
    if (c.key.isEmpty())
        return true;
    return rights::check(this, c.key, c.shortMessage);
}

void Tform_main::runGeneric(const CommandSpec& c) {
    LoginState& state = LoginState::instance();
    // A before-gate tick happens even when rights are refused. An after-gate tick happens only
    // once the gate passes.
    if (c.tick == korvex::Tick::SupplierBeforeGate)
        state.tickSupplier();
    else if (c.tick == korvex::Tick::CustomerBeforeGate)
        state.tickCustomer();
    try {
        if (!gate(c))
            return;
        if (c.tick == korvex::Tick::SupplierAfterGate)
            state.tickSupplier();
        else if (c.tick == korvex::Tick::CustomerAfterGate)
            state.tickCustomer();
        // Placeholder commands open Tform_xzyh instead of their own target.
        if (c.placeholder) {
            if (QWidget* w = forms::window(QStringLiteral("Tform_xzyh"))) {
                widgets::nameOpener(w, this);
                w->show();
            }
            return;
        }
        openTarget(c);
    } catch (const std::exception&) {
        // openTarget may already have disabled this window, so it is re-enabled first. Unguarded
        // commands pass the exception on to the caller; guarded ones show the standard message.
        setEnabled(true);
        if (!c.guarded)
            throw;
        dialogs::beep();
        dialogs::error(this, msg::unexpected());
    }
}

void Tform_main::openTarget(const CommandSpec& c) {
    // Reuses an existing window or makes one by name. If neither works, the Failure thrown here
    // reaches runGeneric's handler.
    QWidget* w = forms::window(c.target);
    if (!w)
        w = qobject_cast<QWidget*>(forms::ensureByName(c.target));
    if (!w)
        throw Failure(QStringLiteral("此功能尚未提供：") + c.caption);
    // With plainCaption the window's caption is windowCaption alone; otherwise it is the
    // application title followed by windowCaption.
    const QString caption = c.plainCaption ? c.windowCaption : platform::Application::title() + c.windowCaption;
    const auto setCaption = [&] {
        // An empty windowCaption keeps whatever title the window already has.
        const QString mode = c.windowCaption.isEmpty() ? w->windowTitle() : caption;
        if (auto* kw = qobject_cast<widgets::FormWindow*>(w))
            kw->setMode(mode, this);
        else
            w->setWindowTitle(mode);
    };
    extraSteps(c, w, true);
    // The spec decides whether the caption is set before or after the window is shown.
    if (c.captionBeforeShow)
        setCaption();
    widgets::nameOpener(w, this);
    w->show();
    w->raise();
    if (c.disablesMain)
        setEnabled(false);
    if (!c.captionBeforeShow)
        setCaption();
    // A document window starts its new document (新单) once it is shown.
    if (c.newDocument && w->metaObject()->indexOfMethod("ToolButton1Click()") >= 0)
        QMetaObject::invokeMethod(w, "ToolButton1Click", Qt::DirectConnection);
    extraSteps(c, w, false);
}

// Per-command adjustments keyed by name. openTarget calls this once before the window is shown and
// once after, and each branch belongs to one of those two passes.
void Tform_main::extraSteps(const CommandSpec& c, QObject* target, bool beforeShowing) {
    const QString& n = c.name;
    if (beforeShowing) {
        if (n == QLatin1String("N27"))
            for (const char* b : {"ToolButton2", "ToolButton3", "ToolButton10"})
                widgets::setControlVisible(target, QLatin1String(b), true);
        // N54 warns before its window appears; the after pass then relabels that window's
        // ToolButton2.
        if (n == QLatin1String("N54")) {
            dialogs::beep();
            dialogs::information(
                this, QStringLiteral("注意，库存量校正，仅用于单据录入错误或者其它错误，导致库存量的不准确而进行"
                                     "调整，其调整差额并不纳入成本利润核算，请慎重使用！"));
        }
        return;
    }
    if (n == QLatin1String("N18") || n == QLatin1String("N19") || n == QLatin1String("N31"))
        for (const char* b : {"ToolButton2", "ToolButton3", "ToolButton10"})
            widgets::setControlVisible(target, QLatin1String(b), true);
    if (n == QLatin1String("N30")) {
        // BitBtn2 and BitBtn5 are enabled only when the ADOyglb dataset has rows after
        // BitBtn6Click runs.
        QMetaObject::invokeMethod(target, "BitBtn6Click");
        const bool rows = Tform_data::current()->dataset(QStringLiteral("ADOyglb"))->rowCount() > 0;
        for (const char* b : {"BitBtn2", "BitBtn5"})
            if (auto* w = target->findChild<QWidget*>(QLatin1String(b)))
                w->setEnabled(rows);
    }
    if (n == QLatin1String("N31")) {
        Tform_data* data = Tform_data::current();
        // Reloads ADOyg with every row of 员工信息表. The target's buttons are then enabled only if
        // there is at least one row.
        data->reopen(QStringLiteral("ADOyg"), QStringLiteral("select * from 员工信息表"));
        const bool rows = data->dataset(QStringLiteral("ADOyg"))->rowCount() > 0;
        for (const char* b :
             {"ToolButton2", "ToolButton3", "ToolButton5", "ToolButton6", "ToolButton9", "ToolButton12"})
            if (auto* w = target->findChild<QWidget*>(QLatin1String(b)))
                w->setEnabled(rows);
        // Refreshes Tform_bcyg's categories only if that object already exists.
        if (QObject* dialog = forms::object(QStringLiteral("Tform_bcyg")))
            QMetaObject::invokeMethod(dialog, "fillCategories");
        widgets::setControlText(target, QStringLiteral("StatusPanel1"), QStringLiteral("就绪..."));
    }
    if (n == QLatin1String("N105") || n == QLatin1String("N106")) {
        const bool goodsIn = n == QLatin1String("N105");
        if (auto* grid = target->findChild<QTableWidget*>(QStringLiteral("StringGrid1"))) {
            grid->setHorizontalHeaderItem(
                0, new QTableWidgetItem(goodsIn ? QStringLiteral("     入库单据") : QStringLiteral("     出库单据")));
            grid->setColumnWidth(0, 100);
            grid->setHorizontalHeaderItem(1, new QTableWidgetItem(QStringLiteral("     说明")));
            grid->setColumnWidth(1, 150);
        }
        // The list is cleared first and then refilled with goods-in or goods-out documents,
        // matching the header just set.
        QMetaObject::invokeMethod(target, "ActclearExecute");
        QMetaObject::invokeMethod(target, goodsIn ? "ActrkdjrefExecute" : "ActckdjrefExecute");
    }
    if (n == QLatin1String("N24")) {
        widgets::setControlVisible(target, QStringLiteral("ToolButton2"), true);
        widgets::setControlVisible(target, QStringLiteral("ToolButton3"), true);
        widgets::setControlVisible(target, QStringLiteral("ToolButton10"), false);
        widgets::setControlVisible(target, QStringLiteral("ToolButton14"), true);
    }
    if (n == QLatin1String("N22")) {
        if (auto* b = target->findChild<QWidget*>(QStringLiteral("SpeedButton1")))
            b->setEnabled(true);
        if (auto* box = target->findChild<QComboBox*>(QStringLiteral("ComboBox1"))) {
            box->clear();
            // The warehouse names are loaded in seq order.
            for (const QSqlRecord& r :
                 sql::rows(Tform_data::current()->conn(), QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq")))
                box->addItem(r.value(0).toString());
            // Selects the first warehouse, or nothing when the list is empty.
            box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        }
        LoginState::instance().setLocationTicked(true);
    }
    if (n == QLatin1String("N25")) {
        widgets::setControlText(target, QStringLiteral("combobox1"), QString());
        widgets::setControlText(target, QStringLiteral("Edit1"), QString());
    }
    if (n == QLatin1String("N26")) {
        // Called only when the window declares BitBtn4Click().
        if (target->metaObject()->indexOfMethod("BitBtn4Click()") >= 0)
            QMetaObject::invokeMethod(target, "BitBtn4Click");
        Tform_data* data = Tform_data::current();
        data->reopen(QStringLiteral("ADOjldw"));
        const bool rows = data->dataset(QStringLiteral("ADOjldw"))->rowCount() > 0;
        for (const char* b : {"BitBtn2", "BitBtn5"})
            if (auto* w = target->findChild<QWidget*>(QLatin1String(b)))
                w->setEnabled(rows);
    }
    if (n == QLatin1String("N47"))
        widgets::setControlText(target, QStringLiteral("ToolButton2"), QStringLiteral("改成本价&E"));
    if (n == QLatin1String("N54"))
        widgets::setControlText(target, QStringLiteral("ToolButton2"), QStringLiteral("库存校正&E"));
}

void Tform_main::N3Click() {
    QWidget* w = forms::window(QStringLiteral("Tform_ztgl"));
    // If the set-management window cannot be had, nothing happens and this window stays enabled.
    if (!w)
        return;
    widgets::nameOpener(w, this);
    w->show();
    w->raise();
    setEnabled(false);
}

void Tform_main::N4Click() {
    dialogs::beep();
    if (!dialogs::confirm(this, QStringLiteral("你确定要关闭当前工作的帐套吗？"), QStringLiteral("确认")))
        return;
    // The open-set state is dropped first; then each listed window name is passed to
    // forms::replace.
    Actvisible_falseExecute();
    for (const char* name : {"Tform_ztgl", "Tform_xzzt", "Tform_wjlj", "Tform_user", "Tform_data", "Tform_xzyh",
                             "Tform_yhkl", "Tform_yhsq", "Tform_sjbf", "TForm_sjhf"})
        forms::replace(QLatin1String(name));
}

void Tform_main::N12Click() {
    try {
        if (!rights::check(this, QStringLiteral("N12")))
            return;
        // Disabled before the login window opens in change mode. On an exception the catch below
        // enables it again.
        setEnabled(false);
        if (auto* login = forms::get<Tform_user>()) {
            widgets::nameOpener(login, this);
            login->startChange();
        }
    } catch (const std::exception&) {
        dialogs::beep();
        dialogs::error(this, msg::unexpected());
        setEnabled(true);
    }
}

bool Tform_main::N27Click() {
    // Runs N27 without its custom handler or tick steps. Unlike runGeneric, it always rethrows
    // after re-enabling this window.
    const CommandSpec* c = korvex::findCommand(QStringLiteral("N27"));
    try {
        if (!gate(*c))
            return false;
        openTarget(*c);
    } catch (const std::exception&) {
        setEnabled(true);
        throw;
    }
    return true;
}

void Tform_main::N47Click() {
    runCommand(QStringLiteral("N47"));
}

void Tform_main::N111Click() {
    // Without an open set there is no tool bar yet: it follows the item's text when it is made.
    QAction* a = m_actions.value(QStringLiteral("N111"));
    // The item's text records the tool bar's state, so the toggle works even before the tool bar
    // exists.
    if (a->text() == QStringLiteral("显示菜单栏")) {
        if (m_toolBar)
            m_toolBar->show();
        a->setText(QStringLiteral("隐藏菜单栏"));
    } else {
        if (m_toolBar)
            m_toolBar->hide();
        a->setText(QStringLiteral("显示菜单栏"));
    }
}

void Tform_main::N112Click() {
    QAction* a = m_actions.value(QStringLiteral("N112"));
    if (a->text() == QStringLiteral("显示简洁操作台")) {
        QFrame* simple = simpleConsole();
        simple->show();
        m_panel1->hide();
        // Centres the simple console over Panel1. For example, a 1000×600 Panel1 gives
        // ((1000−545)/2, (600−369)/2) = (227, 115).
        simple->move((m_panel1->width() - simple->width()) / 2, (m_panel1->height() - simple->height()) / 2);
        simple->raise();
        a->setText(QStringLiteral("隐藏简洁操作台"));
        // Setting N113 to its "show" text means its next click brings the system console back.
        m_actions.value(QStringLiteral("N113"))->setText(QStringLiteral("显示系统操作台"));
    } else {
        if (m_panel5)
            m_panel5->hide();
        a->setText(QStringLiteral("显示简洁操作台"));
    }
}

void Tform_main::N113Click() {
    QAction* a = m_actions.value(QStringLiteral("N113"));
    // Showing the system console hides the simple one and resets N112's text to match.
    if (a->text() == QStringLiteral("显示系统操作台")) {
        if (m_panel5)
            m_panel5->hide();
        m_panel1->show();
        a->setText(QStringLiteral("隐藏系统操作台"));
        m_actions.value(QStringLiteral("N112"))->setText(QStringLiteral("显示简洁操作台"));
    } else {
        m_panel1->hide();
        a->setText(QStringLiteral("显示系统操作台"));
    }
}

void Tform_main::ActxtdyExecute() {
    // Records the current operator's name through login::stampOperator on the open set's
    // connection.
    login::stampOperator(Tform_data::current()->conn(), LoginState::instance().operatorName());
}

void Tform_main::showHelp() {
    widgets::openHelp(this);
}

void Tform_main::showDemonstration() {
    // Opens the local demonstration page, or shows the message and offers the web page when the
    // file is missing.
    widgets::openOrOfferDownload(
        this, QStringLiteral("play/play.htm"),
        QStringLiteral("视频演示文件不存在，你可以从Vorda网站上下载并复制到软件安装目录下的play"
                       "文件夹下即可，你现在就登录Vorda网站吗?"),
        QStringLiteral("web/demo_download"));
}

void Tform_main::setResolution(int width, int height) {
    // The user is told only when the display mode was actually changed.
    if (!display::setDisplayMode(width, height))
        return;
    dialogs::beep();
    dialogs::information(this, QStringLiteral("现在分辨率是%1*%2！").arg(width).arg(height));
}
