#pragma once
#include "widgets/formwindow.h"

#include "common/sqlitefile.h"

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The new-set window: "创建&A" makes a file set from the template in the chosen folder, "选择帐套" attaches an
// existing file; both add a row to the account-set list.
class Tform_xzzt : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_xzzt(QWidget* parent = nullptr);

    QString saveFolder() const { return m_folder; }
    // The folder picker's current folder; the label shows it shortened, the window works with the full path.
    void setSaveFolder(const QString& folder);

    // How "选择帐套" asks for a file (tests replace the open dialog); an empty answer is a cancel.
    static void setOpenDialog(std::function<QString(QWidget*)> ask);

public slots:
    void BitBtn1Click();      // 创建&A
    void BitBtn2Click();      // 选择帐套
    void BitBtn3Click();      // 退出&X
    void SpeedButton1Click(); // the folder picker, modal

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool checkNumberAndName();
    void clearFields();

    QLineEdit* m_number;
    QLineEdit* m_name;
    QLabel* m_folderLabel;
    QLineEdit* m_date;
    QLineEdit* m_password;
    QLineEdit* m_target;
    QProgressBar* m_progress;
    QPushButton* m_create;
    QString m_folder;
    SqliteFile m_system;
};
