#pragma once
#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace qxprinter {

// 标题: the header field picker of the designer; nine placeholders, none chosen at first.
class Tform_bdzd : public QDialog {
    Q_OBJECT
public:
    explicit Tform_bdzd(QWidget* parent = nullptr);
    QString chosen() const; // empty when no button is chosen
    void choose(const QString& placeholder);
    void reset();

private:
    QList<QRadioButton*> m_buttons;
};

// 请插入标题: the title input of the designer.
class Tform_crlbt : public QDialog {
    Q_OBJECT
public:
    explicit Tform_crlbt(QWidget* parent = nullptr);
    QLineEdit* Edit1() const { return m_edit; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit;
};

} // namespace qxprinter
