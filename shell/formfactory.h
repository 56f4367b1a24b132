#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// What a source folder contributes to KORVEX's start-up list: a window (or non-visual object) by class name.
struct FormSpec {
    QString className;
    QString purpose;      // what the window is for, shown while it is a placeholder
    QStringList controls; // named controls that other windows touch
    bool visual = true;
};

// Builds a placeholder for a spec.
QObject* makePlaceholder(const FormSpec& spec);
