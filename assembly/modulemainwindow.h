#pragma once
#include <QMainWindow>
#include <QStringList>

class QLabel;
class QStackedWidget;

namespace zelmar {

// The window the operator works from after the login: menus, tool bar, side bar with picture panels, and the
// status bar that shows the login state.
class Tform_main_scgl : public QMainWindow {
    Q_OBJECT
public:
    explicit Tform_main_scgl(QWidget* parent = nullptr);
    // Shown by a successful login: the status panels take the login state.
    void showLoggedIn();
    QString panelText(int index) const;

public slots:
    void N1Click();
    void N19Click();
    void N20Click();
    void N22Click();
    void N23Click();
    void N4Click();
    void N6Click();
    void N7Click();
    void N12Click();
    void N13Click();
    void N17Click();
    void N18Click();
    void N2Click();
    void SeSkinButton1Click();
    void SeSkinButton2Click();
    void SeSkinButton3Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshStatus();
    void showPanel(const QString& name);
    void openModeless(const QString& key, const QString& className, const QString& caption);
    void openModal(const QString& key, const QString& className, const QString& caption);
    QList<QLabel*> m_panels;
    QStackedWidget* m_pages;
    QList<QLabel*> m_commandLabels;
    bool m_ending = false;
};

// The main window of the run.
Tform_main_scgl* mainWindow();

} // namespace zelmar
