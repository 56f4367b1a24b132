#pragma once
#include "commands.h"
#include "loginstate.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
class QWidget;

// KORVEX's main window: menus, tool bar, consoles and status bar; the commands of the menu after the rights gate.
class Tform_main : public QMainWindow, public MainWindowApi {
    Q_OBJECT
public:
    explicit Tform_main(QWidget* parent = nullptr);

    // MainWindowApi
    QWidget* widget() override { return this; }
    void Actvisible_trueExecute() override;
    void Actvisible_falseExecute() override;
    void setOpenSetEnabled(bool enabled) override;

    QAction* action(const QString& name) const { return m_actions.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }
    bool setOpen() const { return m_setOpen; }

    // The printer that the print set-up and the reports share.
    static QPrinter& sharedPrinter();
    // How 打印设置 shows the page set-up (tests replace the modal dialog).
    static void setPageSetup(std::function<void(QWidget*, QPrinter*)> show);

public slots:
    // Runs a command by its item's Name, as its menu item, tool button or console item does.
    void runCommand(const QString& name);
    void N3Click();
    void N4Click();
    void N12Click();
    // 货品资料; true when the gate granted it (the summaries' goods buttons go on only then).
    bool N27Click();
    void N47Click();
    void N111Click();
    void N112Click();
    void N113Click();
    void ActxtdyExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    static void collectCommands(const korvex::MenuNode& node, QSet<QString>& names);
    void addCommand(const korvex::CommandSpec& c);
    void addTopMenu(const korvex::MenuNode& top);
    void addMenuNodes(QMenu* menu, const QList<korvex::MenuNode>& nodes);
    void buildToolBar();
    QWidget* buildCentral();
    // What only an open set shows (its menus, the tool bar, the banner, the console switches and pages, the status
    // bar's panels), made when a set first opens: a start without an open set makes none of them.
    void buildSetParts();
    // The consoles' buttons and the simple console are made when first shown (a set opened, the simple console
    // asked for): a start without an open set shows none of them.
    void fillConsoles();
    void fillConsole(QFrame* console);
    QFrame* simpleConsole();
    QFrame* buildSimpleConsole();
    void showConsole(const QString& name);
    void mirrorLoginState();
    void applyState();

    void runGeneric(const korvex::CommandSpec& c);
    void openTarget(const korvex::CommandSpec& c);
    void extraSteps(const korvex::CommandSpec& c, QObject* target, bool beforeShowing);
    bool gate(const korvex::CommandSpec& c);
    void showHelp();
    void showDemonstration();
    void setResolution(int width, int height);

    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, std::function<void()>> m_custom;
    QToolBar* m_toolBar = nullptr;
    QFrame* m_panel1 = nullptr;
    QFrame* m_panel2 = nullptr;
    QFrame* m_panel3 = nullptr;
    QFrame* m_panel4 = nullptr;
    QFrame* m_panel5 = nullptr; // made by simpleConsole()
    QHash<QString, QFrame*> m_consoles;
    QList<QLabel*> m_statusPanels;
    QHash<QString, QLineEdit*> m_hidden;
    bool m_consolesFilled = false;
    bool m_setOpen = false;
    bool m_shown = false;
};
