#pragma once
#include <QObject>
#include <QString>

// The master-data windows of the start-up list; nullptr for a class this folder does not own.
QObject* createMasterdataWindow(const QString& className);
