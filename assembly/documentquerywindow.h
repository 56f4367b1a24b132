/*
 * Declares the query window that lists one document kind, assembly or dismantling, chosen by the
 * DocKind id given to the constructor; two thin subclasses fix that id. The accessors expose the
 * listed rows, the filter boxes and the checkboxes, and the slots are the window's buttons.
 */
#pragma once
#include "documentquery.h"
#include "modulewindow.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace sql {
class ListModel;
}

namespace zelmar {

// 商品组装单查询 / 商品拆卸单查询: the open set's documents of one kind.
class DocumentQueryWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    DocumentQueryWindow(DocKind::Id kind, QWidget* parent = nullptr);
    // The listed documents: rows fetched as the list is scrolled.
    int rowCount() const;
    QString cellText(int row, int column) const;
    QString headerText(int column) const;
    int currentRow() const;
    QString totals() const;
    QCheckBox* check(const QString& name) const;
    QLineEdit* numberBox() const { return m_number; }
    QComboBox* outbound() const { return m_outbound; }
    QComboBox* inbound() const { return m_inbound; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }

public slots:
    void FormShow() override;
    void ToolButton12Click();
    void ToolButton13Click();
    void ToolButton9Click();
    void ToolButton3Click();
    void ToolButton1Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton16Click();

private:
    void list(const QueryCriteria* criteria);
    std::optional<QueryRow> current() const;
    void setRowButtons(bool on);
    // Held by reference: DocKind::assembly() and dismantling() return function-local statics, so
    // the object lives longer than any window.
    const DocKind& m_kind;
    QTableView* m_grid;
    sql::ListModel* m_model;
    // Empty until a value is stored, so having no criteria kept is distinct from any set of
    // criteria.
    std::optional<QueryCriteria> m_last;
    QLabel* m_status;
    QLineEdit* m_number;
    QComboBox *m_outbound, *m_inbound;
    QDateEdit *m_from, *m_to;
    QList<QCheckBox*> m_checks;
    QList<QPushButton*> m_rowButtons;
};

// Each subclass only passes its kind up; everything else belongs to DocumentQueryWindow.
class Tform_zzcx : public DocumentQueryWindow {
    Q_OBJECT
public:
    explicit Tform_zzcx(QWidget* parent = nullptr) : DocumentQueryWindow(DocKind::Assembly, parent) {}
};

class Tform_cxcx : public DocumentQueryWindow {
    Q_OBJECT
public:
    explicit Tform_cxcx(QWidget* parent = nullptr) : DocumentQueryWindow(DocKind::Dismantling, parent) {}
};

} // namespace zelmar
