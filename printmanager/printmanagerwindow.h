#pragma once
#include "pagedraw.h"
#include "printsource.h"

#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

class QLabel;

namespace qxprinter {

class PrintableGrid;

// The application title and the main window's caption.
QString appTitle();
// The items of the font-size boxes (typed values are accepted too).
QStringList fontSizeItems();
// The message of a failed Excel export.
QString excelErrorMessage();

// A colour combo of the usual named colours; the value is the platform's colour integer (red in the low byte).
class ColorBox : public QWidget {
    Q_OBJECT
public:
    explicit ColorBox(QWidget* parent = nullptr);
    int selected() const;
    void select(int color); // a colour not listed is added
    QComboBox* combo() const { return m_combo; }

private:
    QComboBox* m_combo;
};

// Vorda仓管系统打印管理器: the print manager's main window, its settings tabs, the print grid and the buttons.
class Tform_dysz : public QMainWindow {
    Q_OBJECT
public:
    explicit Tform_dysz(QWidget* parent = nullptr);
    ~Tform_dysz() override;

    PrintSource& source() { return m_source; }
    PrintableGrid* stringdysz() const { return m_grid; }
    // A settings control by its name (ComboBox1, Edit8, CheckBox9 ...); nullptr when unknown.
    QWidget* control(const QString& name) const;
    QString text(const QString& name) const; // a line edit's or combo box's text
    bool ticked(const QString& name) const;  // a check box
    QStringList numericFields() const;       // the controls with the number key filter
    ColorBox* colorBox() const { return m_colorBox; }

    // The settings row of the template as the controls show it (column -> text; bkys as its integer).
    QVariantMap templateSettings() const;
    // Shows a stored settings row: texts as stored, flags only from "true"/"false", notes two only when not empty.
    void showTemplateSettings(const QVariantMap& row);
    // The page settings as the controls show them; throws sql::Error naming a numeric field that holds no number.
    PageSettings pageSettings() const;
    // The designer's header under the current template name (its menu's 保存表头设置). Throws sql::Error.
    void saveHeaderLayout();

public slots:
    void FormShow(); // the start: data sources, grid, lists, fonts, the template of report3
    void Actshow_MCExecute();
    void ActyyssExecute();    // 表尾跟随: moves the footer line under a short table
    void ComboBox1Change();   // template load (the templates' own handler)
    void BitBtn1Click();      // 打印&P
    void BitBtn2Click();      // 保存&S
    void BitBtn3Click();      // &EXCEL
    void BitBtn5Click();      // 删除&D
    void BitBtn6Click();      // 打印内容
    void BitBtn4Click();      // 退出&X
    void SpeedButton1Click(); // 设置表格
    void N1Click();           // 设置打印列
    void N2Click();           // 自动列宽
    void updateRowsNote();    // says when the paper holds fewer rows than asked for

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void fillGrid(const QList<QStringList>& rows);
    // Fits the print grid's columns to their texts, then narrows them together to the printable width.
    void fitGridToPaper(int extra);
    void fillTemplateList();
    void loadTemplate();
    void fillHeaderPlaceholders();
    QLineEdit* edit(const QString& name, const QString& value, QWidget* parent);
    QComboBox* combo(const QString& name, const QStringList& items, const QString& value, bool editable,
                     QWidget* parent);
    QCheckBox* check(const QString& name, const QString& caption, bool on, QWidget* parent);
    void numberFilter(QLineEdit* edit);

    PrintSource m_source;
    QTabWidget* m_tabs;
    PrintableGrid* m_grid;
    QLineEdit* m_server;
    ColorBox* m_colorBox;
    QMenu* m_gridMenu;
    QLabel* m_rowsNote = nullptr;
    // Said when the paper cannot hold every printed column even at its narrowest.
    QLabel* m_columnsNote = nullptr;
    QList<int> m_paperHidden; // the columns fitting to the paper left out, taken again at the next fitting
    QHash<QString, QWidget*> m_controls;
    bool m_shown = false;
    bool m_loading = false;
    bool m_closed = false;
};

} // namespace qxprinter
