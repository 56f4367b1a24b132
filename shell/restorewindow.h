#pragma once
#include "backup.h"
#include "widgets/formwindow.h"

#include "common/sqlitefile.h"

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The restore window: the backup register, and three ways back into the account-set list: as a new set, over the
// set the backup came from, or over it under a new name.
class TForm_sjhf : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit TForm_sjhf(QWidget* parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    void selectRow(int row);
    // 1, 2 or 3; stays between showings.
    int restoreMode() const;
    void setRestoreMode(int mode);

public slots:
    void loadList();
    void BitBtn1Click();      // 恢复&A
    void BitBtn2Click();      // 取消&C
    void SpeedButton1Click(); // 校验备份记录
    void N1Click();           // 删除此条备份记录

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const backup::BackupRow* currentRow() const;
    void restoreAsNewSet(const backup::BackupRow& row);
    void restoreOver(const backup::BackupRow& row, const QString& name);
    void modeChanged();

    QTableWidget* m_grid;
    QProgressBar* m_progress;
    QRadioButton* m_modes[3];
    QLabel* m_nameLabel;
    QLineEdit* m_newName;
    QPushButton* m_restore;
    QPushButton* m_check;
    QList<backup::BackupRow> m_rows;
    SqliteFile m_system;
};
