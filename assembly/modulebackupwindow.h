/*
 * Declares the backup window that adds a read-only date box to BackupFileWindow's fields and
 * overrides its show, browse and backup handlers.
 */
#pragma once
#include "backupfilewindow.h"

class QLabel;
class QLineEdit;

namespace zelmar {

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

} // namespace zelmar
