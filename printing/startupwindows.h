#pragma once
#include <QObject>
#include <QString>

// The printing, report and chart windows of the start-up list; nullptr for a class this folder does not own.
QObject* createPrintingWindow(const QString& className);
