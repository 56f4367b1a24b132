/*
 * A folder chooser for the backup window. openFor records the QLabel to fill and opens this window
 * over the backup window. When the tree knows the home folder, it becomes the current index. Each
 * folderChanged signal from the tree goes through choose, which keeps the folder and writes it
 * into the label at once. 确定 writes the kept folder again when there is one, then closes.
 */
#include "modulefolderdialog.h"

#include "modulewidgets.h"

#include "platform/application.h"
#include "widgets/foldertree.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar {
Tform_wjlj::Tform_wjlj(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_wjlj"));
    resize(420, 420);
    m_tree = new widgets::FolderTree(this);
    auto* ok = makeButton(QStringLiteral("确定&S"), QStringLiteral("BitBtn1"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(ok, 0, Qt::AlignRight);
    platform::connectGuarded(m_tree, &widgets::FolderTree::folderChanged, this, &Tform_wjlj::choose);
    platform::connectGuarded(ok, &QPushButton::clicked, this, &Tform_wjlj::BitBtn1Click);
}

void Tform_wjlj::openFor(QWidget* backup, QLabel* target) {
    m_target = target;
    // Starting from the label's own text means 确定 without a new pick writes back what the label
    // already showed; a null target gives an empty choice.
    m_chosen = target ? target->text() : QString();
    openFrom(backup, applicationTitle() + QStringLiteral("【选择保存路径】"));
    const QModelIndex start = m_tree->indexOf(QDir::homePath());
    if (start.isValid())
        m_tree->setCurrentIndex(start);
}

void Tform_wjlj::choose(const QString& folder) {
    m_chosen = folder;
    if (m_target)
        m_target->setText(folder);
}

void Tform_wjlj::BitBtn1Click() {
    // An empty choice leaves the label as it is rather than blanking it.
    if (m_target && !m_chosen.isEmpty())
        m_target->setText(m_chosen);
    close();
}

} // namespace zelmar
