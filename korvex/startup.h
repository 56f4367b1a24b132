#pragma once
#include "widgets/windowregistry.h"

#include <QStringList>

namespace korvexstart {

// The 70 windows in the order they are created at start-up (the main window first, the data module sixth).
QStringList creationOrder();
// Also tells the registry how to make the windows made on first use.
QList<forms::Entry> entries();
// A window of any folder by class name (also those made on first use); nullptr for an unknown class.
QObject* createWindow(const QString& className);
// Start-up: the main window and the account-set list made while the splash shows (until its timer has fired), then
// the main window shown and, once it is painted, the other windows made in their order (each at once if reached
// sooner); returns the exit code.
int run(int& argc, char** argv);

} // namespace korvexstart
