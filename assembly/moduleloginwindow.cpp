#include "moduleloginwindow.h"

#include "datamodule.h"
#include "documents.h"
#include "modulemainwindow.h"
#include "modulewidgets.h"
#include "modulewindow.h"
#include "setchooser.h"

#include "common/dates.h"
#include "common/pgadmin.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/passwordfield.h"
#include "widgets/loginform.h"
#include "widgets/quickentry.h"
#include "widgets/windowplacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace zelmar {
namespace {
const QString caption = QStringLiteral("用户登陆");

// A failure of the set's server as the login tells it: a set a restore holds is the set's own state, told with what
// to do; anything else comes under the heading of an error the system did not foresee.
QString failureText(const sql::Error& e) {
    if (dynamic_cast<const pgadmin::SetHeld*>(&e))
        return e.text();
    return QStringLiteral("系统无法预知的错误！！") + QLatin1Char('\n') + e.text();
}
} // namespace

Tform_user::Tform_user(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("form_user"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowTitle(caption);
    resize(340, 150);
    widgets::placeOnScreen(this, widgets::Placement::Centred);

    const widgets::LoginControls controls = widgets::buildLogin(this, false);
    m_name = controls.name;
    m_password = controls.password;
    m_ok = controls.ok;

    // A typed name enables 确定 as a picked one does.
    connect(m_name, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    // A name chosen from the list moves on to the password; ↓ and ↑ only step through the names.
    widgets::onChosen(m_name, [this] {
        if (!m_name->currentText().isEmpty())
            m_password->setFocus();
    });
    platform::installNumericPasswordFilter(m_password, QStringLiteral("口令必须录入3-9位的数字！"));
    platform::connectGuarded(m_ok, &QPushButton::clicked, this, &Tform_user::BitBtn1Click);
    platform::connectGuarded(controls.cancel, &QPushButton::clicked, this, &Tform_user::BitBtn2Click);
}

int Tform_user::tries() const {
    return m_login ? m_login->counter() : 1;
}

void Tform_user::startLogin() {
    m_done = false;
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    raise();
    FormShow();
}

void Tform_user::FormShow() {
    m_name->clear();
    m_name->setEditText(QString());
    m_password->clear();
    m_ok->setEnabled(false);
    try {
        const QSqlDatabase server = Tform_data::instance().conn();
        m_login = std::make_unique<Login>(server);
        m_name->addItems(Login::userNames(server));
        m_name->setEditText(QString());
    } catch (const sql::Error& e) {
        m_login.reset();
        dialogs::beep();
        dialogs::error(this, failureText(e));
        m_name->setEditText(QString());
    }
}

void Tform_user::BitBtn1Click() {
    const QString user = m_name->currentText();
    Login::Outcome outcome = Login::Outcome::Wrong;
    try {
        if (!m_login)
            m_login = std::make_unique<Login>(Tform_data::instance().conn());
        outcome = m_login->check(user, m_password->text());
    } catch (const sql::Error& e) {
        dialogs::beep();
        dialogs::error(this, failureText(e));
        return;
    } catch (const Failure& e) { // the password library that cannot be loaded
        dialogs::beep();
        dialogs::error(this, e.text());
        return;
    }
    if (outcome == Login::Outcome::LoggedIn) {
        Session::instance().setLogin(user, dates::shortDate(dates::Clock::today()));
        QList<Message> notices;
        try {
            // VIVA backs up the set ZELMAR last logged into, armed only by a user who may back up or restore it.
            const Session& session = Session::instance();
            const Rights rights(Tform_data::instance().sc());
            const bool arms = rights.allowed(user, session.set(), QStringLiteral("N22")) ||
                              rights.allowed(user, session.set(), QStringLiteral("N23"));
            SetChooser(Tform_data::instance().system())
                .makeCurrent(session.server(), session.set(), arms ? user : QString());
        } catch (const sql::Error&) {
            // VIVA then asks for ZELMAR to be started; the detail is in the log.
        }
        try {
            // Opened for writing: a set made by an earlier version gains its later columns now, not in a save.
            if (const QString told = setupgrade::addLaterColumns(Tform_data::instance().conn()); !told.isEmpty())
                notices << Message{Message::Notice, told, QString(), false};
        } catch (const sql::Error&) {
            // Left for the next login; the detail is in the log.
        }
        try {
            // A save cut off between its two commits last time is finished or undone now.
            Documents::settlePending(Tform_data::instance().sc(), Tform_data::instance().conn(),
                                     Session::instance().set(), &notices);
        } catch (const sql::Error&) {
            // Left for the next save, which settles first; the detail is in the log.
        }
        for (const Message& m : notices)
            showMessage(this, m);
        if (Tform_main_scgl* main = mainWindow())
            main->showLoggedIn();
        m_done = true;
        close();
        return;
    }
    // From its first message on, the login is an ordinary window.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
    }
    dialogs::beep();
    if (outcome == Login::Outcome::Wrong) {
        dialogs::information(this, QStringLiteral("录入口令错误"), caption);
        m_password->setFocus();
        return;
    }
    dialogs::information(this, QStringLiteral("对不起，录入口令三次错误，你无权登陆本系统"), caption);
    close();
}

void Tform_user::BitBtn2Click() {
    close();
}

void Tform_user::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (m_done)
        return;
    // Cancel, the third wrong password and the title bar's close box all end the program.
    m_done = true;
    closeChooser();
}

Tform_user* loginWindow() {
    return forms::get<Tform_user>();
}

} // namespace zelmar
