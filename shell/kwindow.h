#pragma once
#include <QPointer>
#include <QWidget>

// Base of KORVEX's windows: the caption is the window's mode, and the window names the window it enables again
// when it closes (the main window for menu commands, the caller for pickers and for edit and view modes).
class KWindow : public QWidget {
    Q_OBJECT
public:
    explicit KWindow(QWidget* parent = nullptr);
    // Sets the caption (mode) and the window to enable when this one closes.
    void setMode(const QString& caption, QWidget* returnTo);
    QString mode() const { return windowTitle(); }
    QWidget* returnTo() const { return m_returnTo.data(); }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_returnTo;
};

// Makes a named child control of a window visible or hidden, or sets its text; nothing when it has none. A button
// of a tool bar carries its tool-bar action in the property "toolAction".
void setControlVisible(QObject* window, const QString& control, bool visible);
void setControlText(QObject* window, const QString& control, const QString& text);
