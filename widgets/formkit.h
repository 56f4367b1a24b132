#pragma once
#include <QList>
#include <QPair>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The small pieces every dialog of the programs is made of: named buttons, password fields, a grid of captioned
// fields and the row of buttons at the bottom right.
namespace widgets {

QPushButton* button(const QString& text, const QString& objectName, QWidget* parent);
// A password field; `bold` as KORVEX shows its passwords.
QLineEdit* passwordEdit(const QString& objectName, QWidget* parent, bool bold = false);
// A stretch, then the buttons, left to right.
QHBoxLayout* buttonRow(const QList<QPushButton*>& buttons);

// Captioned fields, one row each, on a grid of `columns` columns: the caption in the first, the field across the
// others, or the field and a control beside it in the last column.
class FormGrid {
public:
    FormGrid(QGridLayout* grid, QWidget* captionParent, int columns = 2);
    void row(const QString& caption, QWidget* field, QWidget* side = nullptr);
    // A widget or a layout across every column.
    void across(QWidget* widget);
    void across(QLayout* layout);
    QGridLayout* grid() const { return m_grid; }

private:
    QGridLayout* m_grid;
    QWidget* m_captionParent;
    int m_columns;
    int m_row = 0;
};

// The hourglass over the control that started a long step, put back however the step ends (nothing without one).
class BusyCursor {
public:
    explicit BusyCursor(QWidget* over);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    QWidget* m_over;
};

// A plain message box: the program's title, no icon, OK.
void plainMessage(QWidget* parent, const QString& text);

// 确定&A (BitBtn1) and 取消&C (BitBtn2), the buttons under a dialog's fields.
struct OkCancel {
    QPushButton* ok;
    QPushButton* cancel;
};
// Lays `rows` (caption, field) out on `window` with 确定&A and 取消&C under them at the right.
OkCancel fieldsWithOkCancel(QWidget* window, const QList<QPair<QString, QWidget*>>& rows);

} // namespace widgets
