#pragma once
#include "widgets/formwindow.h"

#include "common/sqlitefile.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The backup window: copies the open set to a chosen folder under a chosen name and registers the copy.
class Tform_sjbf : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_sjbf(QWidget* parent = nullptr);

    QString saveFolder() const { return m_folder; }
    // Set by the folder picker's "确定&S".
    void setSaveFolder(const QString& folder);

public slots:
    void BitBtn1Click();      // 备份&A
    void BitBtn2Click();      // 退出&X
    void SpeedButton1Click(); // the folder picker, not modal

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* m_name;
    QLabel* m_folderLabel;
    QLineEdit* m_date;
    QLineEdit* m_target;
    QProgressBar* m_progress;
    QPushButton* m_backup;
    QString m_folder;
    SqliteFile m_system;
};
