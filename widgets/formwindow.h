#pragma once
#include <QPointer>
#include <QWidget>

namespace widgets {

// Base of the windows of KORVEX and ZELMAR and of the print manager's child windows: a top-level window whose
// caption is its mode, and which enables again, when it closes, the window it returns to (the main window for menu
// commands, the caller for pickers and for edit and view modes). Either the opener names that window with setMode()
// and shows this one itself, or openFrom() and openModal() do all of it. It places itself on its screen
// (Placement::Kept; a window centred by its design calls placeOnScreen() with Placement::Centred), and belongs to the
// window it returns to, or else to the window active when it is shown (setOwner()).
class FormWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    // Sets the caption (mode) and the window to enable when this one closes.
    void setMode(const QString& caption, QWidget* returnTo);
    // Shows the window modeless, the opener disabled until it closes; then the caption (an empty one keeps the
    // current caption), then FormShow().
    void openFrom(QWidget* opener, const QString& caption);
    // Shows the window application-modal, returning to no window; then the caption as openFrom() does, then
    // FormShow().
    void openModal(const QString& caption);

    // Names the window this one is opened from, for its next showing (openFrom() and setMode() name theirs).
    void setOwnedBy(QWidget* owner) { m_owner = owner; }
    // Shows the window as one that belongs to the window it was opened from (else to the window the clerk is in)
    // for the window manager, which keeps it above that window.
    void setVisible(bool visible) override;

public slots:
    // The window's show handler: openFrom() and openModal() run it; a window that its opener shows directly runs
    // it from its own showEvent.
    virtual void FormShow() {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_returnTo;
    QPointer<QWidget> m_owner; // the window it is opened from, until it is hidden
};

// Names `opener` as the window that `window` is opened from, for its next showing, whatever kind of window it is: the
// window manager keeps it above `opener`, not above whichever window it has made active meanwhile. Call it before
// the window is shown.
void nameOpener(QWidget* window, QWidget* opener);

// Makes a named child control of a window visible or hidden, or sets its text; nothing when it has none. A button
// of a tool bar carries its tool-bar action in the property "toolAction".
void setControlVisible(QObject* window, const QString& control, bool visible);
void setControlText(QObject* window, const QString& control, const QString& text);

} // namespace widgets
