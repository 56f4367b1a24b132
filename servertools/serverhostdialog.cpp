/*
 * A small window that puts a server name into the server window's box: either this computer's name
 * or the name found for a typed IPv4 address. The constructor wires its four buttons. The lookup
 * fills the name field, and OK copies that field to the server box and closes the window.
 */
#include "serverhostdialog.h"

#include "plovawindows.h"
#include "server.h"
#include "sqlserverslist.h"
#include "toolui.h"

#include "platform/dialogs.h"
#include "widgets/windowplacement.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plova {

TForm_HJFW::TForm_HJFW(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form_HJFW"));
    resize(380, 170);
    widgets::placeOnScreen(this);
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("Edit1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit2"));
    m_local = new QPushButton(QStringLiteral("本地计算机"), this);
    m_local->setObjectName(QStringLiteral("BitBtn1"));
    m_local->setToolTip(QStringLiteral("将本地机器作为服务器,获取本地机器名称."));
    m_lookup = new QPushButton(QStringLiteral("获取&H"), this);
    m_lookup->setObjectName(QStringLiteral("BitBtn2"));
    m_lookup->setToolTip(QStringLiteral("在IP地址栏中录入服务器IP地址,点击此按钮,可获取服务器名称."));
    m_ok = new QPushButton(QStringLiteral("确定&S"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn3"));
    m_cancel = new QPushButton(QStringLiteral("取消&X"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn4"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("IP地址："), m_address);
    fields->addRow(QStringLiteral("服务器名称："), m_name);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_local, m_lookup, m_ok, m_cancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_local, &QPushButton::clicked, this, &TForm_HJFW::BitBtn1Click);
    connect(m_lookup, &QPushButton::clicked, this, &TForm_HJFW::BitBtn2Click);
    connect(m_ok, &QPushButton::clicked, this, &TForm_HJFW::BitBtn3Click);
    connect(m_cancel, &QPushButton::clicked, this, &TForm_HJFW::BitBtn4Click);
}

QString TForm_HJFW::lookupFailedText() {
    return QStringLiteral(
        "无效的IP地址或此IP地址的主机不存在。请注意网络联接是否正常！#13或者：直接在服务器名称处录入服务器的"
        "IP地址，然后点“确定”按钮。");
}

void TForm_HJFW::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show started by the program clears both fields, so each opening starts empty; a show
    // sent by the window system, such as restoring from minimised, keeps what was typed.
    if (event->spontaneous())
        return;
    m_address->clear();
    m_name->clear();
}

void TForm_HJFW::BitBtn1Click() {
    m_name->setText(QHostInfo::localHostName());
}

void TForm_HJFW::BitBtn2Click() {
    QString name;
    {
        // The busy cursor lives only in this block, so it is gone before the failure message
        // appears.
        servertools::BusyCursor busy(m_lookup);
        m_name->clear();
        const QString text = m_address->text().trimmed();
        QHostAddress address;
        // Anything other than an IPv4 address, such as a host name or an IPv6 address, leaves name
        // empty and leads to the failure text.
        if (address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol) {
            const QHostInfo info = QHostInfo::fromName(address.toString()); // an address is looked up in reverse
            // A host name equal to the address text counts as no name found, the same as a lookup
            // error.
            if (info.error() == QHostInfo::NoError && info.hostName() != address.toString())
                name = info.hostName();
        }
    }
    if (name.isEmpty()) {
        dialogs::information(this, lookupFailedText());
        return;
    }
    m_name->setText(name);
}

void TForm_HJFW::BitBtn3Click() {
    // When forms() gives nothing, the text goes nowhere and the window still closes.
    if (Forms* f = forms())
        f->server()->serverBox()->setEditText(m_name->text());
    close();
}

void TForm_HJFW::BitBtn4Click() {
    close();
}

} // namespace plova
