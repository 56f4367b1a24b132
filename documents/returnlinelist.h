#pragma once
#include "returnlines.h"

#include "widgets/formwindow.h"

class DatasetColumns;
class QLabel;
class QLineEdit;
class QTableView;

namespace documents {

// A line list of the returns: every line of the kind, narrowed by 查询 through the shared find dialog.
class ReturnLineList : public widgets::FormWindow {
    Q_OBJECT
public:
    ReturnLineList(Kind kind, const QString& dataset, QWidget* parent = nullptr);
    QTableView* grid() const { return m_grid; }
    QString status() const;

public slots:
    void ToolButton1Click(); // 查询
    void ToolButton2Click(); // 退出
    // The search the find dialog runs; true closes the dialog.
    bool Actfind1Execute(const FindRequest& request);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Kind m_kind;
    QString m_dataset;
    DatasetColumns* m_columns;
    QTableView* m_grid;
    QLineEdit* m_total; // Edit1, hidden
    QLabel* m_panel1;
};

} // namespace documents
class Tform_thrk_cx_qb : public documents::ReturnLineList {
    Q_OBJECT
public:
    explicit Tform_thrk_cx_qb(QWidget* parent = nullptr);
};

class Tform_thckcx_qb : public documents::ReturnLineList {
    Q_OBJECT
public:
    explicit Tform_thckcx_qb(QWidget* parent = nullptr);
};
