#pragma once
#include <QObject>
#include <QString>

// The stock document windows of the start-up list; nullptr for a class this folder does not own.
QObject* createDocumentsWindow(const QString& className);
