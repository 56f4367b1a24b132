#pragma once
#include "formwindow.h"

#include "common/printcatalogue.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// 打印内容设置: which columns each of the fifteen lists prints through the print manager. The same window in
// KORVEX and in the print manager: it is given the connection to work on; its opener names the window to enable
// when it closes (setMode).
class Tform_dysz_01 : public widgets::FormWindow {
    Q_OBJECT
public:
    using Connection = std::function<QSqlDatabase()>;
    explicit Tform_dysz_01(Connection connection, QWidget* parent = nullptr);

    // The list the chooser names, nullptr for the empty entry or a text that names no list.
    const printcat::PrintList* chosenList() const;
    QGroupBox* groupOf(const QString& key) const { return m_groups.value(key); }
    QList<QCheckBox*> boxesOf(const QString& key) const { return m_boxes.value(key); }
    QList<bool> ticksOf(const QString& key) const;

public slots:
    void ComboBox1Change(); // a list chosen
    void BitBtn1Click();    // 保存
    void BitBtn6Click();    // 默认值
    void BitBtn2Click();    // 全选
    void BitBtn3Click();    // 全清
    void BitBtn4Click();    // 退出

private:
    void setTicks(const QString& key, const QList<bool>& ticks);
    void loadList(const QString& key);
    void saveList(const QString& key);

    Connection m_connection;
    QComboBox* m_chooser;
    QPlainTextEdit* m_memo;
    QStackedWidget* m_stack;
    QHash<QString, QGroupBox*> m_groups;
    QHash<QString, QList<QCheckBox*>> m_boxes;
    QHash<QString, QAction*> m_saveActions;
    QHash<QString, QAction*> m_loadActions;
};
