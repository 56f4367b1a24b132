#pragma once
#include "partnerservice.h"

#include "recorddialog.h"

#include <QSqlRecord>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The partner kind ticked in the main window (供应商资料 or 客户资料); none before either was ticked.
std::optional<PartnerKind> tickedPartnerKind();

// The partner dialog: adds partners of the ticked kind one after another (it stays open), changes the list's
// current partner (with the rename cascade) or shows one; the caption is the mode. The list's status text tells
// 保存 whether it adds or changes.
class Tform_bcdw : public MasterRecordDialog {
    Q_OBJECT
public:
    explicit Tform_bcdw(QWidget* parent = nullptr);

    void openForAdd(QWidget* list, PartnerKind kind);
    void openForModify(QWidget* list, PartnerKind kind, const QSqlRecord& row);
    void openForView(QWidget* list, PartnerKind kind, const QSqlRecord& row);

    PartnerFields fields() const;
    void setFields(const PartnerFields& fields);
    PartnerCode code() const;
    QString oldName() const; // Label18

public slots:
    void BitBtn1Click(); // 保存
    void ActgysclearExecute();
    void ActxggysExecute(const QSqlRecord& row);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setKindLabels(PartnerKind kind);
    void showNextCode(PartnerKind kind);

    QLabel* m_label1;
    QLabel* m_label2;
    QLabel* m_label3;
    QLabel* m_label17;
    QLabel* m_label18;
    QTabWidget* m_pages;
    QLineEdit* m_edit[13] = {}; // Edit1 .. Edit12 at their numbers
    QPlainTextEdit* m_memo1;
    QPlainTextEdit* m_memo2;
    QPushButton* m_save;
};
