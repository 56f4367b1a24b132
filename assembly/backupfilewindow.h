#pragma once
#include "modulewindow.h"

#include "common/filecopy.h"

#include <QList>
#include <QPair>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zelmar {

// The backup and restore windows: 备份名称, a path in blue with its … button (SpeedButton1), a progress bar shown
// while the copy runs, the action button (BitBtn1) and 退出.
class BackupFileWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    QLineEdit* name() const { return m_name; }

public slots:
    virtual void SpeedButton1Click() = 0;
    virtual void BitBtn1Click() = 0;

protected:
    // Makes the name and the path with its button; the window adds its own fields, then calls addActions().
    explicit BackupFileWindow(QWidget* parent);
    // The progress bar and the buttons, and the form: name, path (`pathCaption`), `rows`, progress, buttons.
    void addActions(const QString& pathCaption, const QList<QPair<QString, QWidget*>>& rows, const QString& action);
    // The progress bar follows a copy.
    filecopy::Progress progress() const;

    QLineEdit* m_name;
    QLabel* m_path;
    QPushButton* m_browse;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace zelmar
