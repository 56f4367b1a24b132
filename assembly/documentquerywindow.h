#pragma once
#include "documentquery.h"
#include "modulewindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QSqlQueryModel;
namespace widgets {
class FolderTree;
}

namespace zelmar {

// 商品组装单查询 / 商品拆卸单查询: the open set's documents of one kind.
class QueryWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    QueryWindow(DocKind::Id kind, QWidget* parent = nullptr);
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
    const DocKind& m_kind;
    QTableView* m_grid;
    QSqlQueryModel* m_model;
    std::optional<QueryCriteria> m_last;
    QLabel* m_status;
    QLineEdit* m_number;
    QComboBox *m_outbound, *m_inbound;
    QDateEdit *m_from, *m_to;
    QList<QCheckBox*> m_checks;
    QList<QPushButton*> m_rowButtons;
};

class Tform_zzcx : public QueryWindow {
    Q_OBJECT
public:
    explicit Tform_zzcx(QWidget* parent = nullptr) : QueryWindow(DocKind::Assembly, parent) {}
};

class Tform_cxcx : public QueryWindow {
    Q_OBJECT
public:
    explicit Tform_cxcx(QWidget* parent = nullptr) : QueryWindow(DocKind::Dismantling, parent) {}
};

// 帐套转换: moves the module's rows from one set name to another.
class Tform_ztzh : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_ztzh(QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }
    QLineEdit* source() const { return m_from; }
    QLineEdit* target() const { return m_to; }

public slots:
    void FormShow() override;
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn1Click();

private:
    QString currentName() const;
    QTableWidget* m_grid;
    QLineEdit *m_from, *m_to;
    QPushButton* m_convert;
    QList<TransferListRow> m_rows;
};

// 系统配置: the row count of the line grids.
class Tform_bghs : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_bghs(QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_rows; }

public slots:
    void FormShow() override;
    void BitBtn1Click();

private:
    QLineEdit* m_rows;
};

// The backup and restore windows: 备份名称, a path in blue with its … button (SpeedButton1), a progress bar shown
// while the copy runs, the action button (BitBtn1) and 退出.
class BackupFileWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    QLineEdit* name() const { return m_name; }

public slots:
    virtual void SpeedButton1Click() = 0;
    virtual void BitBtn1Click() = 0;

protected:
    // Makes the name and the path with its button; the window adds its own fields, then calls addActions().
    explicit BackupFileWindow(QWidget* parent);
    // The progress bar and the buttons, and the form: name, path (`pathCaption`), `rows`, progress, buttons.
    void addActions(const QString& pathCaption, const QList<QPair<QString, QWidget*>>& rows, const QString& action);

    QLineEdit* m_name;
    QLabel* m_path;
    QPushButton* m_browse;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_ok = nullptr;
};

// 数据备份: sc_model.mdb into a ".scBF" file.
class Tform_sjbf : public BackupFileWindow {
    Q_OBJECT
public:
    explicit Tform_sjbf(QWidget* parent = nullptr);
    QLabel* folder() const { return m_path; }

public slots:
    void FormShow() override;
    void SpeedButton1Click() override;
    void BitBtn1Click() override;

private:
    QLineEdit* m_date;
};

// 选择保存路径: a folder tree that writes the chosen folder into the backup window's Label6.
class Tform_wjlj : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_wjlj(QWidget* parent = nullptr);
    void openFor(QWidget* backup, QLabel* target);
    void choose(const QString& folder);

public slots:
    void BitBtn1Click();

private:
    widgets::FolderTree* m_tree;
    QLabel* m_target = nullptr;
    QString m_chosen;
};

// 数据恢复: a ".scBF" file in place of sc_model.mdb, then the program ends.
class Tform_sjhf : public BackupFileWindow {
    Q_OBJECT
public:
    explicit Tform_sjhf(QWidget* parent = nullptr);
    QLabel* file() const { return m_path; }
    // The file dialog; tests replace it.
    static void setFileChooser(std::function<QString(QWidget*)> chooser);

public slots:
    void FormShow() override;
    void SpeedButton1Click() override;
    void BitBtn1Click() override;
};

// 版本信息: the about box.
class Tform_bqxx : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_bqxx(QWidget* parent = nullptr);
    QLabel* title() const { return m_title; }

public slots:
    void FormShow() override;

private:
    QLabel* m_title;
};

} // namespace zelmar
