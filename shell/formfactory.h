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

// Builds the placeholder window (or object) that stands for a class until it is written.
QObject* makePlaceholder(const FormSpec& form);
