#pragma once
#include "chartanalysis.h"
#include "chartmodel.h"

#include "widgets/formwindow.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace charts {

class ChartView;

// What every chart window has: the chart, the chart-kind, amount, quantity and 3D boxes, 分析&F, 打印&P and
// 退出&X. A member says what it needs before analysing and how it draws one kind.
class ChartFrame : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit ChartFrame(const QString& title, QWidget* parent = nullptr);
    const ChartModel& model() const { return m_model; }
    ChartView* view() const { return m_view; }

public slots:
    void BitBtn1Click(); // 分析
    void BitBtn2Click(); // 打印: the window's image on one page of the default printer
    void BitBtn3Click(); // 退出
    void CheckBox6Click();
    void CheckBox7Click();
    void CheckBox8Click();
    void CheckBox9Click();
    void CheckBox11Click();
    void CheckBox12Click();
    void ActzxExecute();
    void ActtxExecute();
    void ActdzExecute();

protected:
    // The tool panel on top and the condition panel under the chart; members add their controls to them.
    QHBoxLayout* toolPanel() const { return m_tools; }
    QVBoxLayout* conditionPanel() const { return m_conditions; }
    ChartModel& chartModel() { return m_model; }
    virtual bool readyToAnalyse() { return true; }
    // Adds one kind's points; throws sql::Error.
    virtual void drawKind(Kind kind) = 0;
    virtual bool busyOverBoxes() const { return false; }
    bool amountTicked() const;
    bool quantityTicked() const;
    QCheckBox* box(const QString& name) const;
    // The audit-state radios "单据状态：" in the given order of 全部, 未审核, 已审核 objects.
    QWidget* stateRadios(bool auditedFirst);
    queries::AuditFilter auditState() const;
    QSqlDatabase db() const;

private:
    void drawChecked(Kind kind);
    void kindBoxClicked(Kind kind, QCheckBox* box);
    void amountBoxClicked(QCheckBox* box);
    ChartModel m_model;
    ChartView* m_view = nullptr;
    QHBoxLayout* m_tools = nullptr;
    QVBoxLayout* m_conditions = nullptr;
    QHash<QString, QCheckBox*> m_boxes;
    QPushButton* m_analyse = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_unaudited = nullptr;
    QRadioButton* m_audited = nullptr;
};

// A member of the chart family: the grouping, the candidate and analysis lists, the conditions of its
// descriptor; each chosen value's sums become a point.
class ChartWindow : public ChartFrame {
    Q_OBJECT
public:
    explicit ChartWindow(const ChartMember& member, QWidget* parent = nullptr);
    const ChartMember& member() const { return m_member; }
    QString groupingColumn() const { return m_column; }
    QComboBox* grouping() const { return m_grouping; }
    QListWidget* candidates() const { return m_candidates; }
    QListWidget* analysisList() const { return m_analysis; }
    queries::CriteriaValues conditions() const;
    // Ticks a condition box and sets its value text (date conditions take the dates).
    void setCondition(const QString& box, bool ticked, const QString& text = {});
    void setPeriod(const QDate& from, const QDate& to);
    void setAuditState(queries::AuditFilter state);
    // Chooses a grouping as the user does (the item's text, or typed text).
    void chooseGrouping(const QString& text);

public slots:
    void ComboBox1Change();
    void SpeedButton1Click(); // → move the selected candidate
    void SpeedButton2Click(); // ← move the selected analysed value back
    void SpeedButton3Click(); // candidates from the first down to the selected one, appended
    void SpeedButton4Click(); // empty the analysis list

protected:
    void showEvent(QShowEvent* event) override;
    bool readyToAnalyse() override;
    void drawKind(Kind kind) override;
    bool busyOverBoxes() const override { return m_member.busyOverBoxes; }

private:
    void fillValueLists();
    void moveSelected(QListWidget* from, QListWidget* to, const QString& refusal);
    const ChartMember& m_member;
    QString m_column; // the grouping column last set
    QString m_handledText;
    QComboBox* m_grouping = nullptr;
    QListWidget* m_candidates = nullptr;
    QListWidget* m_analysis = nullptr;
    QHash<QString, QWidget*> m_values; // value control by name
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
};

} // namespace charts

class Tform_rkfx : public charts::ChartWindow {
    Q_OBJECT
public:
    explicit Tform_rkfx(QWidget* parent = nullptr);
};
class Tform_ckfx : public charts::ChartWindow {
    Q_OBJECT
public:
    explicit Tform_ckfx(QWidget* parent = nullptr);
};
class Tform_tkfx : public charts::ChartWindow {
    Q_OBJECT
public:
    explicit Tform_tkfx(QWidget* parent = nullptr);
};
class Tform_shfx : public charts::ChartWindow {
    Q_OBJECT
public:
    explicit Tform_shfx(QWidget* parent = nullptr);
};
class Tform_kcfx : public charts::ChartWindow {
    Q_OBJECT
public:
    explicit Tform_kcfx(QWidget* parent = nullptr);
};

// The overall chart: goods in, goods out, transfers, losses and the stock as five fixed points.
class Tform_chfx : public charts::ChartFrame {
    Q_OBJECT
public:
    explicit Tform_chfx(QWidget* parent = nullptr);
    queries::CriteriaValues conditions() const;
    void setPeriod(const QDate& from, const QDate& to);

protected:
    void showEvent(QShowEvent* event) override;
    void drawKind(charts::Kind kind) override;

private:
    QLineEdit* m_goods = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
};
