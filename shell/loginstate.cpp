/*
 * A single process-wide LoginState, made on first use, holds the login and the set settings; each
 * setter emits changed once, after all its fields are updated. The two free functions find the
 * main window through the window registry.
 */
#include "loginstate.h"

#include "widgets/windowregistry.h"

LoginState& LoginState::instance() {
    static LoginState s;
    return s;
}

void LoginState::setLogin(const QString& op, const QString& setPath, const QString& date) {
    m_operator = op;
    m_setPath = setPath;
    m_loginDate = date;
    emit changed();
}

void LoginState::setSetSettings(const QString& xsdcd, const QString& sffs, const QString& shf, const QString& fkc) {
    m_xsdcd = xsdcd;
    m_sffs = sffs;
    m_shf = shf;
    m_fkc = fkc;
    emit changed();
}

void LoginState::tickSupplier() {
    m_n18 = true;
    m_n19 = false;
    emit changed();
}

void LoginState::tickCustomer() {
    m_n18 = false;
    m_n19 = true;
    emit changed();
}

void LoginState::setLocationTicked(bool ticked) {
    m_n22 = ticked;
    emit changed();
}

void LoginState::reset() {
    m_operator.clear();
    m_setPath.clear();
    m_loginDate.clear();
    // Each setting goes back to text equal to its own name, not to an empty string.
    m_xsdcd = QStringLiteral("xsdcd");
    m_sffs = QStringLiteral("sffs");
    m_shf = QStringLiteral("shf");
    m_fkc = QStringLiteral("fkc");
    m_n18 = m_n19 = m_n22 = false;
    emit changed();
}

MainWindowApi* mainWindow() {
    // dynamic_cast gives nullptr when no Tform_main is registered or when it does not implement
    // MainWindowApi.
    return dynamic_cast<MainWindowApi*>(forms::object(QStringLiteral("Tform_main")));
}

QWidget* mainWidget() {
    MainWindowApi* m = mainWindow();
    return m ? m->widget() : nullptr;
}
