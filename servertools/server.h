#pragma once
#include "common/sqlitefile.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TSQLServersListComboBox;

namespace plova {

// 服务器设置: PLOVA's first page and main window. Chooses a server and a login, proves that the login can create
// and drop a database, stores the server in SysBase.mdb and hands over to the account-set page.
class Tform_server : public QWidget {
    Q_OBJECT
public:
    explicit Tform_server(QWidget* parent = nullptr);

    TSQLServersListComboBox* serverBox() const { return m_servers; }
    // Sets the hidden help topic (which writes help.ini).
    void setHelpTopic(const QString& topic);
    static QString helpTopic() { return QStringLiteral("创建帐套"); }

public slots:
    void RadioButton1Click();
    void RadioButton2Click();
    void SpeedButton1Click(); // 获取服务器
    void BitBtn7Click();      // 下一步&N
    void ActserverExecute();  // stores the server; throws sql::Error
    void BitBtn8Click();      // 退出&X
    void BitBtn1Click();      // 帮助&H
    void Edit3Change(const QString& topic);

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    void closeEvent(QCloseEvent* event) override;

private:
    QSqlDatabase sysbase();
    QString serverText() const;

    TSQLServersListComboBox* m_servers;
    QToolButton* m_find;
    QRadioButton* m_integrated;
    QRadioButton* m_userLogin;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_helpTopic;
    QPushButton* m_help;
    QPushButton* m_next;
    QPushButton* m_exit;
    SqliteFile m_sysbase;
};

// SysBase.mdb in the data folder.
QString sysbasePath();

} // namespace plova
