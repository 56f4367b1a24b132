#pragma once
#include "modelform.h"
#include "models.h"

#include <QList>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace zelmar {

// The model editor: the product's goods data and the bill of materials.
class Tform_bchp : public ModelForm {
    Q_OBJECT
public:
    explicit Tform_bchp(QWidget* parent = nullptr);
    void openAdd(QWidget* list, const QString& category);
    void openModify(QWidget* list, const Model& model, const QString& category);
    void openDetails(QWidget* list, const Model& model);
    // The goods chooser's 详情: the item's data, read-only.
    void showGoods(QWidget* chooser, const GoodsRow& goods);
    QTableWidget* dropDown() const { return m_drop; }
    // The goods taken into the current row (drop-down list and goods chooser).
    void takeGoods(const GoodsRow& goods);
    void setCategory(const QString& category);

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void Edit12Change();
    void DBGrid1DblClick();
    void StringGrid1DblClick();
    void SpeedButton2Click();
    void ActpdcfExecute();
    void enterInGrid();

signals:
    void saved();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clear();
    Model model() const;
    void recalc(int row);
    QTableWidget* m_drop;
    QLineEdit* m_echo;
    QPushButton* m_save;
    QRadioButton *m_byName, *m_byPinyin, *m_byCode;
    QList<GoodsRow> m_found;
};

} // namespace zelmar
