#pragma once
#include "widgets/formwindow.h"

class QComboBox;
class QLineEdit;

// The find dialog of the master lists and the line queries: the caption chooses the find (MasterFind's table), the
// opener fills the fields that may be searched. The comparison chosen stays from one use to the next.
class Tform_gyscx : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_gyscx(QWidget* parent = nullptr);

    // The opener's side: the field captions (the first selected), shown, captioned, the opener disabled.
    void openFor(QWidget* opener, const QString& caption, const QStringList& fieldCaptions);

    // Windows enabled again whenever the dialog closes.
    static QStringList openers();

public slots:
    void BitBtn1Click(); // 查询
    void BitBtn2Click(); // 退出

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QComboBox* m_field;
    QComboBox* m_comparison;
    QLineEdit* m_value;
};
