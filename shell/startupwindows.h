#pragma once
#include <QObject>
#include <QString>

// The shell's windows of the start-up list; nullptr for a class this folder does not own.
QObject* createShellWindow(const QString& className);
