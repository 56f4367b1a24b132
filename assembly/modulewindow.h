#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// What every window of the module stands on: the window base, the run's window list, the rights gate and the one
// way the program ends. Windows include this; only the start-up code knows every window.
namespace zelmar {

// The application title, in front of the chooser's caption and as the main window's caption.
QString applicationTitle(); // "Vorda组装拆卸通用模块"

// A window of the module opened from the main window: closing it enables the window that opened it.
class ModuleWindow : public QWidget {
    Q_OBJECT
public:
    explicit ModuleWindow(QWidget* parent = nullptr);
    // Shows the window modeless with the opener disabled until it closes.
    void openFrom(QWidget* opener, const QString& caption);
    // Shows the window modal.
    void openModal(QWidget* opener, const QString& caption);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Runs once the window is shown with its caption (its show handler).
    virtual void opened() {}

private:
    QPointer<QWidget> m_opener;
};

// The windows of the run, in the order the start-up code registered them; reached by class name ("Tform_sczzd").
void registerWindow(const QString& className, QWidget* window);
void destroyWindows(); // newest first
QWidget* window(const QString& className);
// Class names in creation order.
QStringList windowNames();
// Closes the chooser, which ends the run (a logout, a restore, the main window's 退出).
void closeChooser();

// The one way the program ends (closing the chooser, 退出, a restore). Tests install their own handler.
void endProgram();
void setEndProgramHandler(std::function<void()> handler); // an empty function restores the default (quit)

// The rights gate of a command: refused or failing, the user is told and false comes back.
bool gate(QWidget* parent, const QString& key);

} // namespace zelmar
