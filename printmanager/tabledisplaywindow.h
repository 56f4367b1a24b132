#pragma once
#include "gridmodel.h"

#include "widgets/formwindow.h"

#include <QMap>

class QComboBox;
class QGroupBox;
class QMenu;
class QStatusBar;
class QToolButton;

namespace qxprinter {

class PrintableGrid;
struct HeaderLayout;

// 表格显示界面设置: the table at full size (the data grid, a copy of the print grid) and the designed header
// above it. The header keeps the designed texts apart from the shown ones: placeholders show their document
// field's label and value, while saving keeps the placeholders.
class Tform_bgsz : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_bgsz(QWidget* parent = nullptr);

    PrintableGrid* RuvoStringGrid1() const { return m_header; }
    PrintableGrid* stringGrid1() const { return m_data; }
    const GridModel& designed() const { return m_designed; }
    QWidget* Panel1() const { return m_panel; }
    bool headerVisible() const;
    int headerAreaHeight() const; // 10 + the header grid's row heights
    QString cellFont() const;     // ComboBox8
    QString cellSize() const;     // ComboBox9
    QString cellAlign() const;    // ComboBox13
    void setCellFormat(const QString& font, const QString& size, const QString& align);

    // A header cell typed or chosen: the designed and the shown text both.
    void setHeaderText(int col, int row, const QString& text);
    // The stored layout into the header grid; parts the layout does not hold stay as they are.
    void loadHeader(const HeaderLayout& layout);
    // The shown texts from the designed ones with the placeholders filled.
    void fillHeader(const QMap<QString, QString>& labels, const QMap<QString, QString>& values);
    // Header rows 1.. as designed, cells 1..n.
    QList<QStringList> designedRows() const;

public slots:
    void Button2Click();      // the print grid into the data grid
    void ToolButton1Click();  // 确定&A: back into the print grid, close
    void ToolButton11Click(); // 取消退出&X
    void ToolButton2Click();  // 设计表格表头: the field picker
    void copyBack();          // the data grid into the print grid
    // The header grid's menu.
    void headerInsertRow();
    void headerDeleteRow();
    void headerInsertColumn();
    void headerDeleteColumn();
    void saveHeaderClick(); // 保存表头设置
    void saveAllClick();    // 保存当前所有设置
    // The data grid's menu.
    void dataInsertRow();
    void dataDeleteRow();
    void dataInsertColumn();
    void dataDeleteColumn();
    void dataInsertTitle(); // 插入列标题

private:
    void recomputeArea();
    bool saveHeader();

    PrintableGrid* m_header;
    PrintableGrid* m_data;
    GridModel m_designed;
    QWidget* m_panel;
    QGroupBox* m_cellGroup;
    QComboBox* m_font;
    QComboBox* m_size;
    QComboBox* m_align;
    QStatusBar* m_status;
};

} // namespace qxprinter
