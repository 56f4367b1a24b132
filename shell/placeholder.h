#pragma once
#include "widgets/formwindow.h"

#include <QStringList>

// A window of the start-up list whose work comes in a later version: it carries the named controls that other
// windows touch, shows what it will be, and gives its opener back when closed.
class PlaceholderWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    PlaceholderWindow(const QString& className, const QString& purpose, const QStringList& controls = {});
    QString className() const { return m_className; }

private:
    QString m_className;
};

// A non-visual object of the start-up list (the print staging window).
class PlaceholderObject : public QObject {
    Q_OBJECT
public:
    explicit PlaceholderObject(const QString& className);
    QString className() const { return m_className; }

private:
    QString m_className;
};
