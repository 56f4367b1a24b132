#pragma once
#include <QTreeView>

class QFileSystemModel;

namespace widgets {

// The folder chooser's tree (DirectoryListBox1): the file system's folders, names only. Moving the current item
// says which folder it is (empty text when no item is current).
class FolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(QWidget* parent = nullptr);
    QString folderAt(const QModelIndex& index) const;
    QModelIndex indexOf(const QString& folder) const;

signals:
    void folderChanged(const QString& folder);

private:
    QFileSystemModel* m_model;
};

} // namespace widgets
