#pragma once
#include "modulewindow.h"

class QLabel;
namespace widgets {
class FolderTree;
}

namespace zelmar {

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

} // namespace zelmar
