#pragma once
#include "widgets/formwindow.h"

#include <QAbstractTableModel>
#include <QPointer>

class QLineEdit;
class QPushButton;
namespace sql {
class ListModel;
}
class QTableView;

// The units of the data module's ADOjldw with at most one pending row on top: a unit being added or changed
// lives here until 保存 writes it or 取消 drops it.
class UnitRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit UnitRowsModel(QObject* parent = nullptr);
    void setSource(sql::ListModel* source);

    int storedRows() const;
    qint64 seqOf(int row) const;
    QString nameOf(int row) const;

    bool hasPending() const { return m_pending != None; }
    bool pendingIsNew() const { return m_pending == Appended; }
    int pendingRow() const;
    QString pendingText() const { return m_text; }
    void appendPending();
    void editPending(int row);
    void setPendingText(const QString& text);
    void dropPending();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void pendingTextChanged(const QString& text);

private:
    enum Pending { None, Appended, Edited };
    QPointer<sql::ListModel> m_source;
    Pending m_pending = None;
    int m_row = -1;
    QString m_text;
    QList<QMetaObject::Connection> m_connections;
};

// The units of measure: added, changed and deleted one row at a time; nothing reaches the table without 保存.
class Tform_jldw : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_jldw(QWidget* parent = nullptr);

    UnitRowsModel* rows() const { return m_rows; }
    QTableView* grid() const { return m_grid; }
    int currentRow() const;
    void setCurrentRow(int row);
    bool isChanging() const { return m_changing; }

public slots:
    void BitBtn1Click(); // 添加
    void BitBtn2Click(); // 修改
    void BitBtn3Click(); // 保存
    void BitBtn4Click(); // 取消
    void BitBtn5Click(); // 删除
    void BitBtn6Click(); // 退出

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setEditState(bool editing);
    void showCurrent();
    void afterSave();

    UnitRowsModel* m_rows;
    QTableView* m_grid;
    QLineEdit* m_edit1;
    QPushButton* m_add;
    QPushButton* m_change;
    QPushButton* m_save;
    QPushButton* m_delete;
    QPushButton* m_cancel;
    bool m_changing = false;
};
