#pragma once
#include "documentkinds.h"
#include "querywindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace queries {

class LineQueryWindow;

// The header query of one document kind: criteria, audit state and sort narrow the list of document headers;
// documents open in their entry window, unaudited ones are deleted whole, 详表&S opens the line query on the same
// criteria. The members only hand over their descriptor.
class HeaderQueryWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit HeaderQueryWindow(const HeaderQuery& descriptor, QWidget* parent = nullptr);
    const HeaderQuery& descriptor() const { return m_d; }

    // The criteria on screen as a value; the line window reads them at every criteria query.
    CriteriaValues criteria() const;
    // Empties the criteria texts (the boxes keep their ticks).
    void clearCriteria();
    // Ticks or unticks a criterion box and, when given, sets its value text.
    void setCriterion(const QString& box, bool ticked, const QString& text = {});
    void setPeriod(const QDate& from, const QDate& to);
    // Choosing an audit state from code runs the query as a click does.
    void setAuditState(AuditFilter state);
    AuditFilter auditState() const;
    bool periodTicked() const;
    QDate periodFrom() const;
    QDate periodTo() const;
    // The sums of the last count as kept for printing (Edit2, or Label5 to Label7 of the stocktake).
    QStringList totals() const;
    QString amountTotal() const { return totals().value(0); }
    void setTotals(const QStringList& values);
    // 详表&S, also while this window is hidden.
    void openLines() { ToolButton15Click(); }
    LineQueryWindow* lineWindow() const;

public slots:
    void ToolButton12Click(); // 查询
    void Actfind1Execute();
    void ActwshExecute();
    void ActyshExecute();
    void ActqbExecute();
    void RadioButton1Click(); // 全部
    void RadioButton2Click(); // 未审核
    void RadioButton3Click(); // 已审核
    void radiorkcx1Click();   // 升序
    void radiorkcx2Click();   // 降序
    void ComboBox4Change();
    void CheckBox5Click();
    void ToolButton13Click(); // 刷新
    void ToolButton2Click();  // 修改 (the stocktake: 单一)
    void ToolButton9Click();  // 单一
    void DBGrid1DblClick();
    void ToolButton3Click();  // 删除
    void ToolButton15Click(); // 详表
    void PopupMenurkcxPopup();

protected:
    void showEvent(QShowEvent* event) override;
    void printMenuOpened() override { PopupMenurkcxPopup(); }
    PrintJob printJob() const override; // with the totals of the last count

private:
    QWidget* buildCriteria();
    void criteriaQuery(AuditFilter audit);
    void showTotals(const Totals& totals);
    // The totals shown and the rows listed; the count of the totals is returned.
    qint64 countAndList(const Bound& condition, const QString& order, bool descending);
    void openDocument(bool edit);
    void fillLists();
    QStringList rowTools() const; // the eight buttons that follow whether the list has rows
    bool currentUnaudited() const;

    const HeaderQuery& m_d;
    QHash<QString, QCheckBox*> m_boxes;
    QHash<QString, QWidget*> m_values;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_sort = nullptr;
    QRadioButton* m_ascending = nullptr;
    QRadioButton* m_descending = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_unaudited = nullptr;
    QRadioButton* m_audited = nullptr;
    QList<QWidget*> m_totals;
    SortMemory m_sortMemory;
    Bound m_lastWhere; // condition of the list on screen
    QString m_lastOrder;
    bool m_lastDescending = false;
};

} // namespace queries

class Tform_rkcx : public queries::HeaderQueryWindow {
    Q_OBJECT
public:
    explicit Tform_rkcx(QWidget* parent = nullptr);
};
class Tform_ckcx : public queries::HeaderQueryWindow {
    Q_OBJECT
public:
    explicit Tform_ckcx(QWidget* parent = nullptr);
};
class Tform_tkcx : public queries::HeaderQueryWindow {
    Q_OBJECT
public:
    explicit Tform_tkcx(QWidget* parent = nullptr);
};
class Tform_shcx : public queries::HeaderQueryWindow {
    Q_OBJECT
public:
    explicit Tform_shcx(QWidget* parent = nullptr);
};
class Tform_pdcx : public queries::HeaderQueryWindow {
    Q_OBJECT
public:
    explicit Tform_pdcx(QWidget* parent = nullptr);
};
