/*
 * This is PLOVA's server window. The clerk picks or types a server and chooses integrated or named
 * login. Next tests that login, stores the server and login in SysBase.mdb, then shows the
 * account-set window and hides this one. SysBase.mdb is opened lazily and kept open in m_sysbase.
 * The hidden help-topic field writes help.ini whenever its text changes.
 */
#include "server.h"

#include "createsetpage.h"
#include "plovawindows.h"
#include "serverbrowser.h"
#include "serverhostdialog.h"
#include "serverlogins.h"
#include "serversets.h"
#include "sqlserverslist.h"
#include "toolui.h"

#include "common/inifile.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "widgets/quickentry.h"
#include "widgets/windowowner.h"
#include "widgets/windowplacement.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace plova {

QString sysbasePath() {
    return paths::dataFile(QStringLiteral("SysBase.mdb"));
}

Tform_server::Tform_server(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("form_server"));
    resize(470, 300);
    widgets::placeOnScreen(this);

    m_servers = new TSQLServersListComboBox(this);
    m_servers->setObjectName(QStringLiteral("SQLServersListComboBox1"));
    m_find = new QToolButton(this);
    m_find->setObjectName(QStringLiteral("SpeedButton1"));
    m_find->setText(QStringLiteral("…"));
    m_find->setToolTip(QStringLiteral("获取服务器"));
    m_integrated = new QRadioButton(QStringLiteral("使用Windows NT集成安全设置(Win98/Me不选此项)"), this);
    m_integrated->setObjectName(QStringLiteral("RadioButton1"));
    m_userLogin = new QRadioButton(QStringLiteral("使用指定的用户和密码"), this);
    m_userLogin->setObjectName(QStringLiteral("RadioButton2"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("Edit1"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Edit2"));
    m_password->setEchoMode(QLineEdit::Password);
    m_helpTopic = new QLineEdit(this);
    m_helpTopic->setObjectName(QStringLiteral("Edit3"));
    m_helpTopic->hide();
    m_help = new QPushButton(QStringLiteral("帮助&H"), this);
    m_help->setObjectName(QStringLiteral("BitBtn1"));
    m_next = new QPushButton(QStringLiteral("下一步&N"), this);
    m_next->setObjectName(QStringLiteral("BitBtn7"));
    m_exit = new QPushButton(QStringLiteral("退出&X"), this);
    m_exit->setObjectName(QStringLiteral("BitBtn8"));
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("提示:"), status));
    status->addWidget(new QLabel(QStringLiteral("可直接在服务器名称处录入服务器的IP地址，然后进行下一步。"), status),
                      1);

    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(m_servers, 1);
    serverRow->addWidget(m_find);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("服务器名称："), serverRow);
    fields->addRow(m_integrated);
    fields->addRow(m_userLogin);
    fields->addRow(QStringLiteral("用  户  名："), m_user);
    fields->addRow(QStringLiteral("密        码："), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_help);
    buttons->addStretch();
    buttons->addWidget(m_next);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(status);

    connect(m_integrated, &QRadioButton::clicked, this, &Tform_server::RadioButton1Click);
    connect(m_userLogin, &QRadioButton::clicked, this, &Tform_server::RadioButton2Click);
    connect(m_find, &QToolButton::clicked, this, &Tform_server::SpeedButton1Click);
    connect(m_next, &QPushButton::clicked, this, &Tform_server::BitBtn7Click);
    connect(m_exit, &QPushButton::clicked, this, &Tform_server::BitBtn8Click);
    connect(m_help, &QPushButton::clicked, this, &Tform_server::BitBtn1Click);
    connect(m_helpTopic, &QLineEdit::textChanged, this, &Tform_server::Edit3Change);

    // FormCreate
    m_user->clear();
    // Integrated login is the starting state, so the name and password boxes start empty and
    // disabled.
    m_password->clear();
    m_integrated->setChecked(true);
    m_user->setEnabled(false);
    m_password->setEnabled(false);

    // The search looks at the servers already known; the box starts it once the window is built.
    m_servers->setCandidateSource([] {
        // The lambda opens its own SysBase.mdb on each call, apart from m_sysbase. If the open
        // fails, it answers with a default-constructed QSqlDatabase instead of letting the Failure
        // leave the lambda.
        try {
            SqliteFile sysbase = SqliteFile::open(sysbasePath());
            return servertools::ServerBrowser::candidates(sysbase.db());
        } catch (const Failure&) {
            return servertools::ServerBrowser::candidates(QSqlDatabase());
        }
    });
    m_servers->Loaded();
}

// The first call opens SysBase.mdb, and later calls reuse the open file. A failed open propagates,
// and showEvent catches it as a Failure.
QSqlDatabase Tform_server::sysbase() {
    if (!m_sysbase.isOpen())
        m_sysbase = SqliteFile::open(sysbasePath());
    return m_sysbase.db();
}

QString Tform_server::serverText() const {
    return m_servers->currentText().trimmed();
}

void Tform_server::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows that the application asks for reset the page; a spontaneous show leaves the
    // clerk's entries alone.
    if (event->spontaneous())
        return;
    setWindowTitle(QStringLiteral("服务器设置"));
    m_integrated->setChecked(true);
    RadioButton1Click();
    if (m_servers->count() > 0)
        m_servers->setCurrentIndex(0);
    // SysBase.mdb is opened here so a missing file is reported at once. The window stays shown
    // either way.
    try {
        sysbase();
    } catch (const Failure& e) {
        platform::Application::reportError(e.text());
    }
}

void Tform_server::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The server window is PLOVA: the other pages go with it.
    if (Forms* f = forms()) {
        // xzzt() and hjfw() are checked separately because ~Forms resets them one at a time.
        if (f->xzzt())
            f->xzzt()->close();
        if (f->hjfw())
            f->hjfw()->close();
    }
}

void Tform_server::RadioButton1Click() {
    // Switching to integrated login wipes any typed name and password.
    m_user->clear();
    m_password->clear();
    m_user->setEnabled(false);
    m_password->setEnabled(false);
}

void Tform_server::RadioButton2Click() {
    m_user->setEnabled(true);
    m_password->setEnabled(true);
    // The proposed login is selected as the box takes the focus: the name the clerk types replaces it.
    widgets::propose(m_user, settings::value(QStringLiteral("plova/proposed_user")));
    // Each switch back to a named login starts with an empty password.
    m_password->clear();
}

void Tform_server::SpeedButton1Click() {
    if (Forms* f = forms()) {
        // The same server-list window is reused. It is given this window as owner and raised if it
        // is already open.
        f->hjfw()->setWindowTitle(QStringLiteral("获取服务器"));
        widgets::setOwner(f->hjfw(), this);
        f->hjfw()->show();
        f->hjfw()->raise();
    }
}

void Tform_server::BitBtn7Click() {
    const QString server = serverText();
    // An empty name never reaches the server: the clerk is told, and focus returns to the server
    // box.
    if (server.isEmpty()) {
        servertools::plainMessage(this, QStringLiteral("请选择或录入SQL服务器名称！"));
        m_servers->setFocus();
        return;
    }
    try {
        // The busy cursor ends with the try block, so it is gone before any error dialog appears.
        servertools::BusyCursor busy(m_next);
        pgadmin::Credentials login;
        login.integrated = m_integrated->isChecked();
        if (!login.integrated) {
            login.user = m_user->text();
            login.password = m_password->text();
        }
        // The login is tested before ActserverExecute stores it, so a server that refuses it is
        // never written to SysBase.mdb. A Failure from either step keeps this window open.
        servertools::ServerLogins::testLogin(server, login);
        ActserverExecute();
    } catch (const Failure& e) {
        // A login the server took but may not create databases: the right is missing, not the server.
        dialogs::information(this,
                             servertools::lacksRight(e)
                                 ? servertools::serverReason(e)
                                 : QStringLiteral("连接服务器失败，请重新选择或录入服务器名称！") + e.text(),
                             QStringLiteral("服务器设置提示"));
        return;
    }
    if (Forms* f = forms()) {
        f->xzzt()->show();
        f->xzzt()->setServer(server);
    }
    // hide() is used instead of close(), because closeEvent would also close the page just shown.
    hide();
}

void Tform_server::ActserverExecute() {
    // The radio button and fields are read again here, so the slot works on its own as well as
    // after BitBtn7Click.
    pgadmin::Credentials login;
    login.integrated = m_integrated->isChecked();
    if (!login.integrated) {
        login.user = m_user->text();
        login.password = m_password->text();
    }
    // This stores under the same trimmed name that BitBtn7Click tested, through the lazily opened
    // SysBase connection.
    servertools::ServerLogins(sysbase()).store(serverText(), login);
}

void Tform_server::BitBtn8Click() {
    // close() runs closeEvent, which closes the other PLOVA windows too.
    close();
}

void Tform_server::setHelpTopic(const QString& topic) {
    m_helpTopic->setText(topic);
}

void Tform_server::BitBtn1Click() {
    // Setting the hidden field fires its textChanged connection to Edit3Change, so help.ini is
    // written before the viewer starts.
    setHelpTopic(helpTopic());
    startHelpViewer(this);
}

void Tform_server::Edit3Change(const QString& topic) {
    // A help.ini that cannot be written only means the viewer opens its own start page.
    inifile::setValue(paths::programFolder() + QStringLiteral("/help.ini"), QStringLiteral("path"),
                      QStringLiteral("帮助路径"), topic + QStringLiteral(".htm"));
}

} // namespace plova
