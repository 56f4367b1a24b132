#pragma once
#include "serversets.h"

#include "common/sqlitefile.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace plova {

// 创建帐套: PLOVA's second page. Creates a server account set from the script and the templates, restores the
// sample set, and takes or deletes the sets of the server's table of network sets.
class Tform_xzzt : public QWidget {
    Q_OBJECT
public:
    explicit Tform_xzzt(QWidget* parent = nullptr);

    // The server page fills the server field after showing this page.
    void setServer(const QString& server);
    const QList<servertools::NetworkSet>& listedSets() const { return m_sets; }

public slots:
    void BitBtn1Click(); // 创建新帐套&A
    void BitBtn4Click(); // 创建例子帐套&S
    void PageControl1Change(int index);
    void ActnetztExecute(); // lists the network sets
    void BitBtn2Click();    // 选择网络帐套&N
    void BitBtn3Click();    // 删除网络帐套&A
    void BitBtn5Click();    // 删除&D
    void BitBtn6Click();    // 取消&C
    void BitBtn7Click();    // 上一步&P
    void BitBtn8Click();    // 退出&X
    void BitBtn9Click();    // 帮助&H

protected:
    void showEvent(QShowEvent* event) override; // FormShow

private:
    QSqlDatabase sysbase();
    const servertools::NetworkSet* currentSet() const;
    servertools::NewSetInput input() const;

    QTabWidget* m_pages;
    QLineEdit* m_server;
    QLineEdit* m_database;
    QLineEdit* m_setName;
    QLineEdit* m_password;
    QLineEdit* m_passwordAgain;
    QCheckBox* m_network;
    QPushButton* m_create;
    QPushButton* m_sample;
    QTableWidget* m_grid;
    QPushButton* m_take;
    QPushButton* m_delete;
    QGroupBox* m_deleteBox;
    QLineEdit* m_deletePassword;
    QPushButton* m_deleteOk;
    QPushButton* m_deleteCancel;
    QList<servertools::NetworkSet> m_sets;
    SqliteFile m_sysbase;
};

} // namespace plova
