#pragma once
#include "goodsservice.h"

#include "widgets/formwindow.h"

#include <QSqlRecord>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The goods list as the goods dialog reports to it: after a save the list makes the saved goods current; after an
// add its row tools go on first.
class GoodsSaveSink {
public:
    virtual void goodsSaved(const QString& code) = 0;
    virtual void goodsAdded(const QString& code) = 0;

protected:
    ~GoodsSaveSink() = default;
};

// The goods dialog: adds goods (staying open for the next), changes one or shows one; the caption is the mode
// ("添加货品资料", "修改货品资料", "详细资料"). Opened only by the goods list, which it enables again when it closes.
class Tform_bchp : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_bchp(QWidget* parent = nullptr);

    void openAdd(QWidget* list, const QString& category = QString());
    void openModify(QWidget* list, const QSqlRecord& goods);
    void openView(QWidget* list, const QSqlRecord& goods);

    GoodsInput input() const;

public slots:
    void BitBtn1Click();                          // 保存
    void BitBtn2Click();                          // 退出
    void SpeedButton1Click();                     // the location picker
    void SpeedButton2Click();                     // the category picker
    void ActhpclearExecute();                     // every field emptied
    void ActxghpExecute(const QSqlRecord& goods); // every field loaded

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refillLists();
    void checkPrice(QLineEdit* edit);
    void focusNext(QObject* from);

    QLineEdit* m_edit[11] = {}; // Edit1 .. Edit10 at their numbers
    QComboBox* m_unit;
    QComboBox* m_location;
    QComboBox* m_category;
    QPushButton* m_save;
    QCheckBox* m_copy;
    QPushButton* m_quit;
    QList<QWidget*> m_enterOrder;
};
