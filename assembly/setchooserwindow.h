#pragma once
#include "setchooser.h"

#include <QList>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace zelmar {

// The account-set chooser: the program's first window and its main window for the whole run; closing it ends
// the program.
class Tform_ztgl : public QWidget {
    Q_OBJECT
public:
    explicit Tform_ztgl(QWidget* parent = nullptr);

    // The row the grid stands on; nothing when the list is empty.
    const SetRow* currentRow() const;
    QTableWidget* grid() const { return m_grid; }

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void N1Click();
    void BitBtn7Click();
    void BitBtn8Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fill();
    QTableWidget* m_grid;
    QPushButton *m_ok, *m_delete;
    QGroupBox *m_deleteBox, *m_netBox;
    QLineEdit *m_deletePassword, *m_netPassword;
    QPushButton *m_deleteOk, *m_netOk;
    QMenu* m_menu;
    QList<SetRow> m_rows;
    bool m_listed = false;
    bool m_ending = false;
};

// The account-set chooser of the run.
Tform_ztgl* chooser();

} // namespace zelmar
