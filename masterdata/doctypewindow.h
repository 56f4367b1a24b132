#pragma once
#include "doctypeservice.h"

#include "widgets/formwindow.h"

#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;

// The document-type window: the goods-in or goods-out types by its caption (menu captions and the two picker
// captions of the goods-in and goods-out windows), edited in two fields on the window.
class Tform_djlx : public widgets::FormWindow {
    Q_OBJECT
public:
    // What a caption means: the table, and for a picker the caller and its type box.
    struct CaptionSpec {
        QString caption;
        DocTypeService::Table table;
        QString caller; // empty for the menu captions
        QString box;
        QString rightKey; // asked for before a write in a picker caption
    };
    static QList<CaptionSpec> captions();
    std::optional<CaptionSpec> captionSpec() const;

    explicit Tform_djlx(QWidget* parent = nullptr);

    // The picker openers' side: shown, captioned, the caller disabled, the header written and the grid filled.
    void openAsPicker(QWidget* caller, const QString& caption);
    // Header cells for the table (five blanks before each title) with the opener's widths.
    void writeHeader(DocTypeService::Table table);
    QTableWidget* grid() const { return m_grid; }
    // The mode of the fields: "t" adding, "s" changing, empty browsing (the hidden Edit3).
    QString editMode() const;

public slots:
    void FormShow() override;
    void ActclearExecute();
    void ActrkdjrefExecute();
    void ActckdjrefExecute();
    void StringGrid1Click();
    void StringGrid1DblClick();
    void BitBtn5Click(); // 添加
    void BitBtn2Click(); // 修改
    void BitBtn1Click(); // 保存
    void BitBtn3Click(); // 删除
    void BitBtn6Click(); // 取消
    void BitBtn4Click(); // 退出

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(DocTypeService::Table table);
    bool writeGranted(const CaptionSpec& captionInfo);
    QString cell(int row, int column) const;

    QTableWidget* m_grid;
    QLineEdit* m_edit1;
    QLineEdit* m_edit2;
    QLineEdit* m_edit3;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_save;
    QPushButton* m_delete;
    QPushButton* m_cancel;
    QVariant m_editedRow; // the row 修改 was pressed on
};
