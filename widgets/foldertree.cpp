/*
 * A tree view over a file-system model filtered to folders and drives, showing names only, that
 * reports the path of each new current item through folderChanged.
 */
#include "foldertree.h"

#include <QDir>
#include <QFileSystemModel>

namespace widgets {

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("DirectoryListBox1"));
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    // Only the first column, the name, stays visible; each further column the model offers is
    // hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        hideColumn(c);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { emit folderChanged(folderAt(index)); });
}

QString FolderTree::folderAt(const QModelIndex& index) const {
    // An invalid index gives an empty path, which is what folderChanged carries when no item is
    // current.
    return m_model->filePath(index);
}

QModelIndex FolderTree::indexOf(const QString& folder) const {
    return m_model->index(folder);
}

} // namespace widgets
