#include "loginwindow.h"

#include "accountsets.h"
#include "datamodule.h"
#include "loginstate.h"
#include "messages.h"
#include "passwordfilter.h"

#include "common/dates.h"
#include "common/dberror.h"
#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/dialogs.h"
#include "widgets/loginform.h"
#include "widgets/quickentry.h"
#include "widgets/windowplacement.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <optional>

namespace {
// The try counter belongs to the window's unit, not to an instance; every showing resets it.
int tries = 1;
} // namespace

Tform_user::Tform_user(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_user"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowTitle(loginCaption());
    resize(340, 150);
    widgets::placeOnScreen(this, widgets::Placement::Centred);

    const widgets::LoginControls controls = widgets::buildLogin(this, true);
    m_name = controls.name;
    m_password = controls.password;
    m_ok = controls.ok;

    // A name chosen from the list moves on to the password; ↓ and ↑ only step through the names.
    widgets::onChosen(
        m_name,
        [this] {
            if (!m_name->currentText().isEmpty()) {
                m_ok->setEnabled(true);
                m_password->setFocus();
            }
        },
        [this] { m_ok->setEnabled(!m_name->currentText().isEmpty()); });
    installNumericPasswordFilter(m_password);
    connect(m_ok, &QPushButton::clicked, this, &Tform_user::BitBtn1Click);
    connect(controls.cancel, &QPushButton::clicked, this, &Tform_user::BitBtn2Click);
}

void Tform_user::startLogin(const QString& listPath) {
    m_listPath = listPath;
    setWindowTitle(loginCaption());
    show();
    raise();
}

void Tform_user::startChange() {
    m_listPath = LoginState::instance().setPath();
    show();
    setWindowTitle(changeCaption());
    raise();
}

void Tform_user::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    if (event->spontaneous())
        return;
    tries = 1;
    m_name->setEditText(QString());
    m_password->clear();
    loadUsers();
    // The clerk types the name first, at every showing: the focus the window had when it last closed (确定, or
    // 取消 once 确定 is disabled again) would take the first Enter.
    m_name->setFocus();
}

void Tform_user::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}

void Tform_user::loadUsers() {
    m_name->clear();
    try {
        m_name->addItems(login::userNames(Tform_data::current()->conn()));
        m_name->setEditText(QString());
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, msg::unexpected());
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
        m_name->setEditText(QString());
    }
}

void Tform_user::BitBtn1Click() {
    const QSqlDatabase set = Tform_data::current()->conn();
    LoginState& state = LoginState::instance();
    try {
        const login::SetSettings s = login::readSettings(set);
        state.setSetSettings(s.xsdcd, s.sffs, s.shf, s.fkc);
    } catch (const sql::Error&) {
        // the hidden fields keep what they held
    }
    ++tries;
    const QString user = m_name->currentText();
    try {
        if (!login::checkPassword(set, user, m_password->text())) {
            dialogs::beep();
            if (tries <= 3) {
                dialogs::information(this, QStringLiteral("录入口令错误"), loginCaption());
                // The next try is typed afresh, not after the wrong one.
                m_password->clear();
                m_password->setFocus();
                return;
            }
            dialogs::information(this, QStringLiteral("对不起，录入口令三次错误，你无权登陆本系统"), loginCaption());
            close();
            if (QWidget* main = mainWidget())
                main->close();
            return;
        }
        // The login is written first: a set held by another program is refused here, before the menus open,
        // instead of failing at the clerk's first save. On a full disk or a read-only medium the clerk may still
        // look and print; the login is not written and the clerk is told why nothing can be saved.
        std::optional<sql::Error::Cause> readOnly;
        QString countsNotice;
        if (diskspace::full(Tform_data::current()->filePath()) || diskspace::full(paths::systemDatabase()))
            readOnly = sql::Error::Cause::DiskFull;
        if (!readOnly) {
            try {
                SqliteFile system = SqliteFile::open(paths::systemDatabase());
                // Opened for writing: a set made by an earlier version gains its later columns now, not in a save.
                countsNotice = login::openForWriting(set, system.db(), user, m_listPath);
            } catch (const sql::Error& e) {
                if (e.cause() != sql::Error::Cause::DiskFull && e.cause() != sql::Error::Cause::ReadOnly)
                    throw;
                readOnly = e.cause();
            }
        }
        if (MainWindowApi* main = mainWindow())
            main->Actvisible_trueExecute();
        state.setLogin(user, m_listPath, dates::shortDate(dates::Clock::today()));
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
        if (readOnly) {
            dialogs::beep();
            dialogs::information(this, dberror::causeText(*readOnly), loginCaption());
        }
        if (!countsNotice.isEmpty())
            dialogs::warning(this, countsNotice);
        close();
    } catch (const sql::Error& e) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("无法预知的系统错误！！") + QLatin1Char('\n') + e.text());
    } catch (const Failure& e) { // the password library that cannot be loaded, or memory too short to hash
        dialogs::beep();
        dialogs::error(this, e.text());
    }
}

void Tform_user::BitBtn2Click() {
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    if (windowTitle() == loginCaption())
        if (MainWindowApi* main = mainWindow())
            main->Actvisible_falseExecute();
    close();
}
