#pragma once
#include "gridmodel.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace qxprinter {

// "打印设置" of a printable grid: printed columns and their alignment, titles, head and foot lines, page number,
// fonts, and the paper. Works on a copy; apply() writes it into the grid.
class TFCOM_PRINTSETUP : public QDialog {
    Q_OBJECT
public:
    TFCOM_PRINTSETUP(const GridModel& grid, QWidget* parent = nullptr);

    // Writes every setting back (the 确认 button).
    void apply(GridModel& grid) const;

    // The column list and the alignment grid ("*" under 左, 中 or 右 for a ticked column).
    QListWidget* columns() const { return m_columns; }
    QTableWidget* alignments() const { return m_align; }
    void toggleColumn(int col);          // double-click on a list line
    void setColumnAlign(int col, int a); // double-click on an alignment cell: 0 左, 1 中, 2 右
    int columnAlign(int col) const { return m_aligns.value(col); }
    void showPage(const QString& selector); // a selector button's caption

    struct LineControls {
        QCheckBox* print;
        QLineEdit* text;
        QRadioButton* align[3]; // 居左, 居中, 居右
    };
    const LineControls& line(int i) const { return m_lines[i]; } // 0 title, 1 subtitle, 2 head, 3 foot, 4 page no

public slots:
    void pageSetup(); // "边界及纸张设置"

private:
    void refreshStars(int col);
    QWidget* linePage(int i, const QString& what, const QString& fontButton);

    GridPrintSettings m_settings;
    QList<int> m_aligns; // per column 0 left, 1 centre, 2 right
    QList<int> m_numberFormats;
    QList<bool> m_printed;
    QList<bool> m_hidden; // hidden in the grid (width 0 or less)
    QListWidget* m_columns;
    QTableWidget* m_align;
    QCheckBox* m_bodyRow;
    QStackedWidget* m_pages;
    QStringList m_selectors;
    LineControls m_lines[5];
};

} // namespace qxprinter
