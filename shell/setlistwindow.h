#pragma once
#include "accountsets.h"
#include "widgets/formwindow.h"

#include "common/sqlitefile.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The account-set list: opens the chosen set and hands over to a fresh login window, leads to the new-set window,
// deletes a set after its password.
class Tform_ztgl : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_ztgl(QWidget* parent = nullptr);

    // The current row's listed path and name (the hidden edits of the list).
    QString currentPath() const;
    QString currentName() const;
    int rowCount() const;
    void selectRow(int row);
    // While the program's splash shows: the system database opened, so that the window's first showing reads the list
    // at once. A file that cannot be opened now is left to that showing, which reports it.
    void prepareFirstShowing();

public slots:
    void loadList();
    void BitBtn1Click(); // 确定&A: open the current set
    void BitBtn2Click(); // 取消&C
    void BitBtn3Click(); // 新增&A
    void BitBtn4Click(); // 删除&D: ask, then the password group
    void BitBtn5Click(); // the group's 删除&D
    void BitBtn6Click(); // the group's 取消&C

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const accountsets::SetRow* currentRow() const;
    bool fillList();
    QGroupBox* passwordGroup();
    void failLoad();

    QTableWidget* m_grid;
    QPushButton* m_open;
    QPushButton* m_cancel;
    QPushButton* m_new;
    QPushButton* m_delete;
    QGroupBox* m_passwordGroup = nullptr; // the deletion's password, made when a deletion first asks for it
    QLineEdit* m_password = nullptr;
    QList<accountsets::SetRow> m_rows;
    SqliteFile m_system;   // opened to be read (SqliteFile::openToRead); a deletion opens the file for writing
    SqliteFile m_prepared; // opened by prepareFirstShowing, taken by the first fill
};
