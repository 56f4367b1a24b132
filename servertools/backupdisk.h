#pragma once
#include "serverbackup.h"

#include <QWidget>

class QFileSystemModel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeView;

namespace viva {

// 数据备份恢复管理: VIVA's one window. Backs up the current server account set into today's card in the chosen
// folder and restores it from a chosen card.
class TBackup_Disk : public QWidget {
    Q_OBJECT
public:
    explicit TBackup_Disk(QWidget* parent = nullptr);

    QString folder() const { return m_folder; }
    void setFolder(const QString& folder); // as choosing it in the folder tree
    QString selectedCard() const { return m_selected; }
    QStringList listedCards() const;

public slots:
    void ActdataupdateExecute(); // reads the current set from the system database
    void DirectoryListBox1Change();
    void ListView1Click(QListWidgetItem* item); // nullptr: the click hit no item
    void BitBtn4Click();                        // 开始备份
    void BitBtn2Click();                        // 开始恢复
    void BitBtn1Click();                        // 退出&X

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The armed user's right for the work, else the module's refusal.
    bool mayDo(servertools::ServerBackup::Work work);
    void fillList();
    QString databaseName() const;

    QLabel* m_database;   // Label3
    QLabel* m_todaysCard; // Label6 (hidden)
    QTreeView* m_folders; // drive box and folder list
    QFileSystemModel* m_folderModel;
    QListWidget* m_cards;  // ListView1
    QPushButton* m_backup; // BitBtn4
    QPushButton* m_restore;
    QPushButton* m_exit;
    QString m_folder;
    QString m_selected;
    servertools::CurrentSet m_set;
    bool m_left = false;
};

} // namespace viva
