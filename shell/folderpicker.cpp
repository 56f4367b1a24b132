/*
 * A folder picker: a folder tree, a label showing the current folder and an OK button. The current
 * folder starts as the process's working folder and changes when the tree reports a folder or
 * setCurrentFolder is called; each real change is passed to the new-set window when one is
 * registered. 确定 instead hands the folder to the backup window, when one is registered, and
 * closes.
 */
#include "folderpicker.h"

#include "backupwindow.h"
#include "newsetwindow.h"
#include "widgets/windowregistry.h"

#include "platform/application.h"
#include "widgets/foldertree.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Tform_wjlj::Tform_wjlj(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_wjlj"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(360, 420);

    m_tree = new widgets::FolderTree(this);
    m_tree->header()->hide();
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("Label1"));
    m_path->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("确定&S"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_path);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    connect(m_tree, &widgets::FolderTree::folderChanged, this, [this](const QString& folder) {
        // An empty folder from the tree is ignored.
        if (!folder.isEmpty())
            setCurrentFolder(folder);
    });
    connect(ok, &QPushButton::clicked, this, &Tform_wjlj::BitBtn1Click);
    // A fresh picker starts at the process's current folder; the new-set window learns of changes only.
    m_folder = QDir::cleanPath(QDir::currentPath());
    m_path->setText(m_folder);
    m_tree->setCurrentIndex(m_tree->indexOf(m_folder));
}

void Tform_wjlj::setCurrentFolder(const QString& folder) {
    // Normalising first makes "/data/sets/" and "/data/sets/." both "/data/sets", so they count as
    // the same folder; a relative folder is resolved against the process's current folder.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // An unchanged folder tells no one, not even the new-set window.
    if (clean == m_folder)
        return;
    m_folder = clean;
    m_path->setText(m_folder);
    const QModelIndex index = m_tree->indexOf(m_folder);
    // The tree is moved only when it has a row for the folder and is not already on it, so the row
    // the clerk just chose is not selected again.
    if (index.isValid() && m_tree->currentIndex() != index) {
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    }
    if (auto* newSet = forms::get<Tform_xzzt>())
        newSet->setSaveFolder(m_folder);
}

void Tform_wjlj::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // The title is set only on shows the program asks for.
    if (!event->spontaneous())
        setWindowTitle(platform::Application::title() + QStringLiteral("【选择保存路径】"));
}

void Tform_wjlj::BitBtn1Click() {
    if (auto* backup = forms::get<Tform_sjbf>())
        backup->setSaveFolder(m_folder);
    close();
}
