#pragma once
#include <QObject>
#include <QString>

// The query and summary windows of the start-up list; nullptr for a class this folder does not own.
QObject* createQueriesWindow(const QString& className);
