#pragma once
#include "backupfilewindow.h"

#include <functional>

class QLabel;

namespace zelmar {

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

} // namespace zelmar
