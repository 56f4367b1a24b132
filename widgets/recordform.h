#pragma once
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The pieces of a master-data record dialog: the code and name row at the top, the two pages of fields, Enter
// moving on through the fields, and 保存 and 退出 at the bottom right. Each dialog keeps its fields and rules.
namespace widgets {

// "编号 <code> 简称 [name]": the captions Label1 and Label2, the code in bold (Label3, at least `codeWidth` wide)
// and the name field, which takes the rest of the row.
struct CodeNameRow {
    QHBoxLayout* row;
    QLabel* codeCaption;
    QLabel* code;
    QLabel* nameCaption;
};
CodeNameRow codeNameRow(QWidget* window, const QString& codeCaption, const QString& nameCaption, int codeWidth,
                        QLineEdit* name);

// PageControl1 with the pages 基本信息 and 详细信息, a form on each.
struct RecordPages {
    QTabWidget* pages;
    QFormLayout* basic;
    QFormLayout* detail;
    QWidget* basicPage() const;
    QWidget* detailPage() const;
};
RecordPages recordPages(QWidget* window);

// 保存 (BitBtn1, its caption given) and 退出&X (BitBtn2) at the bottom right.
struct SaveQuit {
    QHBoxLayout* row;
    QPushButton* save;
    QPushButton* quit;
};
SaveQuit saveQuit(QWidget* window, const QString& saveCaption = QStringLiteral("保存&S"));

// Enter in one of `order` moves the focus to the next one (`before` runs first, e.g. to turn to the next one's
// page); the last keeps its Enter. Lives as long as `owner`.
class EnterOrder : public QObject {
public:
    EnterOrder(QObject* owner, const QList<QWidget*>& order);
    void setBeforeMove(std::function<void(QWidget* next)> before) { m_before = std::move(before); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> m_order;
    std::function<void(QWidget*)> m_before;
};

} // namespace widgets
