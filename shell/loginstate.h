#pragma once
#include <QObject>
#include <QString>

// Who is logged in to which set, and the set's number format and stock switches. The main window's status bar
// and hidden fields only mirror it; every window reads it from here.
class LoginState : public QObject {
    Q_OBJECT
public:
    static LoginState& instance();

    QString operatorName() const { return m_operator; }
    QString setPath() const { return m_setPath; } // as listed in the account-set list (the built-in marker kept)
    QString loginDate() const { return m_loginDate; }
    QString xsdcd() const { return m_xsdcd; }
    QString sffs() const { return m_sffs; }
    QString shf() const { return m_shf; }
    QString fkc() const { return m_fkc; }
    bool supplierTicked() const { return m_n18; } // N18 ticked: the partner list shows suppliers
    bool customerTicked() const { return m_n19; }
    bool locationTicked() const { return m_n22; }

    void setLogin(const QString& op, const QString& setPath, const QString& date);
    void setSetSettings(const QString& xsdcd, const QString& sffs, const QString& shf, const QString& fkc);
    void tickSupplier(); // N18 ticked, N19 not
    void tickCustomer(); // N19 ticked, N18 not
    void setLocationTicked(bool ticked);
    // Back to the state before the first login (tests).
    void reset();

signals:
    void changed();

private:
    LoginState() { reset(); }
    QString m_operator, m_setPath, m_loginDate;
    QString m_xsdcd, m_sffs, m_shf, m_fkc;
    bool m_n18 = false, m_n19 = false, m_n22 = false;
};

// What the windows below the main window may ask of it.
class MainWindowApi {
public:
    virtual ~MainWindowApi() = default;
    virtual QWidget* widget() = 0;
    virtual void Actvisible_trueExecute() = 0;
    virtual void Actvisible_falseExecute() = 0;
    virtual void setOpenSetEnabled(bool enabled) = 0; // menu item 打开账套 (N3)
};

// The main window of the registry, nullptr before start-up.
MainWindowApi* mainWindow();
QWidget* mainWidget();
