#pragma once
#include "widgets/formwindow.h"

class QLabel;
namespace widgets {
class FolderTree;
}

// The folder picker: a folder tree whose current folder stays between showings. The new-set window follows every
// change of folder; "确定&S" hands the folder to the backup window.
class Tform_wjlj : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_wjlj(QWidget* parent = nullptr);

    QString currentFolder() const { return m_folder; }
    // Makes `folder` current, as choosing it in the tree does.
    void setCurrentFolder(const QString& folder);

public slots:
    void BitBtn1Click(); // 确定&S

protected:
    void showEvent(QShowEvent* event) override;

private:
    widgets::FolderTree* m_tree;
    QLabel* m_path;
    QString m_folder;
};
