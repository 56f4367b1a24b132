/*
 * Shows and saves the open set's company details: name, telephone, fax, address and remark. Each
 * showing requested by the program clears the five fields and refills them through
 * setsettings::SetSettings on the data module's connection. Saving writes all five back, reports
 * success, then reopens the ADOksmc dataset. Closing always enables the main window again, and
 * database failures end in an error box rather than escaping the handlers.
 */
#include "companyinfowindow.h"

#include "adminui.h"
#include "datamodule.h"
#include "loginstate.h"
#include "setsettings.h"

#include "common/sql.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Tform_xtxx::Tform_xtxx(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_xtxx"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("公司信息"));
    resize(420, 320);
    auto* layout = new QVBoxLayout(this);
    auto* info = new QGroupBox(QStringLiteral("信息内容"), this);
    auto* grid = new QGridLayout(info);
    // Each call puts a caption label in column 0 and a line edit with the given object name in
    // column 1 of the given grid row, and returns the edit so the constructor can keep it.
    const auto field = [info, grid](const char* name, const QString& caption, int row) {
        auto* e = new QLineEdit(info);
        e->setObjectName(QLatin1String(name));
        grid->addWidget(new QLabel(caption, info), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    m_name = field("Edit1", QStringLiteral("公司名称："), 0);
    m_tel = field("Edit2", QStringLiteral("电        话："), 1);
    m_fax = field("Edit3", QStringLiteral("传        真："), 2);
    m_address = field("Edit4", QStringLiteral("地        址："), 3);
    m_remark = new QPlainTextEdit(info);
    m_remark->setObjectName(QStringLiteral("Memo1"));
    grid->addWidget(new QLabel(QStringLiteral("备        注："), info), 4, 0, Qt::AlignTop);
    grid->addWidget(m_remark, 4, 1);
    layout->addWidget(info, 1);

    auto* ops = new QGroupBox(QStringLiteral("操作"), this);
    auto* opsLayout = new QHBoxLayout(ops);
    auto* save = new QPushButton(QStringLiteral("保存&S"), ops);
    save->setObjectName(QStringLiteral("BitBtn1"));
    auto* exit = new QPushButton(QStringLiteral("退出&X"), ops);
    exit->setObjectName(QStringLiteral("BitBtn2"));
    opsLayout->addStretch();
    opsLayout->addWidget(save);
    opsLayout->addWidget(exit);
    layout->addWidget(ops);

    // Chains the fields name, telephone, fax, address, then the remark box.
    adminui::enterMovesTo(m_name, m_tel);
    adminui::enterMovesTo(m_tel, m_fax);
    adminui::enterMovesTo(m_fax, m_address);
    adminui::enterMovesTo(m_address, m_remark);
    connect(save, &QPushButton::clicked, this, &Tform_xtxx::BitBtn1Click);
    connect(exit, &QPushButton::clicked, this, &Tform_xtxx::BitBtn2Click);
}

void Tform_xtxx::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // A spontaneous show, one coming from the window system, does not reload, so text typed but
    // not yet saved survives it; only a show the program asks for runs FormShow.
    if (!event->spontaneous())
        FormShow();
}

void Tform_xtxx::FormShow() {
    for (QLineEdit* e : {m_name, m_tel, m_fax, m_address})
        e->clear();
    m_remark->clear();
    // The fields are cleared before this check, so with no data module or no open set the window
    // shows empty fields instead of an earlier set's details.
    if (!Tform_data::current() || !Tform_data::current()->isConnected())
        return;
    try {
        const setsettings::Company c = setsettings::SetSettings(Tform_data::current()->conn()).company();
        m_name->setText(c.ksmc);
        m_tel->setText(c.tel);
        m_fax->setText(c.fax);
        m_address->setText(c.dz);
        m_remark->setPlainText(c.bz);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void Tform_xtxx::BitBtn1Click() {
    try {
        // The values are passed in the order name, telephone, fax, address, remark, the same order
        // FormShow fills them from ksmc, tel, fax, dz and bz.
        setsettings::SetSettings(Tform_data::current()->conn())
            .saveCompany({m_name->text(), m_tel->text(), m_fax->text(), m_address->text(), m_remark->toPlainText()});
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
        // A failed save returns before the success box and before the dataset is reopened.
        return;
    }
    dialogs::information(this, QStringLiteral("系统信息已成功保存！"));
    // Reports printed from now on show the new details.
    try {
        // A failure here comes after a successful save: the new details are stored and only the
        // refresh of ADOksmc is reported as failed.
        Tform_data::current()->reopen(QStringLiteral("ADOksmc"));
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void Tform_xtxx::BitBtn2Click() {
    close();
}

void Tform_xtxx::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    // mainWidget() is nullptr before start-up, and then nothing is enabled.
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}
