#pragma once
#include "widgets/formwindow.h"
#include "widgets/windowregistry.h"

#include <QString>
#include <functional>

// What every window of the module stands on: the window base and the run's window registry of the kit, the rights
// gate and the one way the program ends. Windows include this; only the start-up code knows every window.
namespace zelmar {

// The module's windows are those of the kit's registry, reached by class name.
using forms::window;

// The application title, in front of the chooser's caption and as the main window's caption.
QString applicationTitle(); // "Vorda组装拆卸通用模块"

// Closes the chooser, which ends the run (a logout, a restore, the main window's 退出).
void closeChooser();

// The one way the program ends (closing the chooser, 退出, a restore). Tests install their own handler.
void endProgram();
void setEndProgramHandler(std::function<void()> handler); // an empty function restores the default (quit)

// The account-set list could not be read: the data source is repaired, the user is told to start the module again
// and the window closes.
void setListUnreadable(QWidget* window);

// The rights gate of a command: refused or failing, the user is told and false comes back.
bool gate(QWidget* parent, const QString& key);

} // namespace zelmar
