/*
 * Tform_hpzl lists models beside CategoryListWindow's category tree, opens them in the Tform_bchp
 * editor to add, modify or view, and deletes them. m_models holds the listed models in grid order,
 * so a grid row indexes its model directly; fill, the delete step and currentModel keep that
 * pairing intact. When opened through openAsChooser under one of the two pick captions, the same
 * list hands the current model to its document window through modelChosen.
 */
#include "modellistwindow.h"

#include "datamodule.h"
#include "modeleditorwindow.h"
#include "modulewidgets.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelmar {
namespace {

const QString assemblyPick = QStringLiteral("生产组装单-选择组装货品");
const QString dismantlingPick = QStringLiteral("生产拆卸单-选择拆卸货品");

Tform_data& dm() {
    return Tform_data::instance();
}

// A fresh service for each call, built from the data module's handles and the session's set.
Models models() {
    return Models(dm().sc(), dm().conn(), Session::instance().set());
}

} // namespace

Tform_hpzl::Tform_hpzl(QWidget* parent) : CategoryListWindow(parent) {
    setObjectName(QStringLiteral("Tform_hpzl"));
    resize(760, 480);
    auto* add = makeButton(QStringLiteral("添加&A"), QStringLiteral("ToolButton1"), this);
    m_modify = makeButton(QStringLiteral("修改&E"), QStringLiteral("ToolButton2"), this);
    m_delete = makeButton(QStringLiteral("删除&D"), QStringLiteral("ToolButton3"), this);
    m_details = makeButton(QStringLiteral("详情&S"), QStringLiteral("ToolButton9"), this);
    auto* refresh = makeButton(QStringLiteral("刷新&R"), QStringLiteral("ToolButton13"), this);
    QHBoxLayout* bar = toolBar({add, m_modify, m_delete, m_details, refresh});
    // Seven column widths, one for each value that fill writes to a row.
    makeTreeAndList({80, 60, 60, 60, 35, 45, 50});

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addWidget(m_grid, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);
    layout->addWidget(m_status);

    platform::connectGuarded(add, &QPushButton::clicked, this, &Tform_hpzl::ToolButton1Click);
    platform::connectGuarded(m_modify, &QPushButton::clicked, this, &Tform_hpzl::ToolButton2Click);
    platform::connectGuarded(m_delete, &QPushButton::clicked, this, &Tform_hpzl::ToolButton3Click);
    platform::connectGuarded(m_details, &QPushButton::clicked, this, &Tform_hpzl::ToolButton9Click);
    platform::connectGuarded(refresh, &QPushButton::clicked, this, &Tform_hpzl::ToolButton13Click);
}

void Tform_hpzl::setButtons(bool any) {
    m_modify->setEnabled(any);
    m_delete->setEnabled(any);
    m_details->setEnabled(any);
}

void Tform_hpzl::fill(const QList<Model>& list) {
    // This copy is what currentModel, openInEditor and the delete step read by row.
    m_models = list;
    m_grid->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const Model& m = list.at(i);
        setRowTexts(m_grid, i, {m.jm, m.zzbm, m.xh, m.gg, m.dw, m.dj, m.rbdj});
    }
    // Selecting the first row gives currentModel a model to return.
    if (!list.isEmpty())
        m_grid->setCurrentCell(0, 0);
}

const Model* Tform_hpzl::currentModel() const {
    const int r = m_grid->currentRow();
    // Null when there is no current row or the row lies past the list.
    return r >= 0 && r < m_models.size() ? &m_models.at(r) : nullptr;
}

void Tform_hpzl::openAsChooser(QWidget* document, const QString& caption) {
    openFrom(document, caption);
    m_pick->show();
}

void Tform_hpzl::listAll() {
    fill(models().list());
    setButtons(!m_models.isEmpty());
}

void Tform_hpzl::listCategory(const QString& category) {
    fill(models().byCategory(category));
}

void Tform_hpzl::listRefreshed() {
    const QList<Model> list = models().refreshed();
    fill(list);
    // An empty refresh leaves the buttons as they were; listCategory does not touch them at all.
    if (!list.isEmpty())
        setButtons(true);
}

void Tform_hpzl::reload() {
    try {
        // The category shown, if any, decides what is read again; a database error keeps the old
        // list.
        fill(m_category.isEmpty() ? models().list() : models().byCategory(m_category));
        setButtons(!m_models.isEmpty());
    } catch (const sql::Error&) {
    }
}

bool Tform_hpzl::mayWrite() {
    // The menu command opened the list through its gate; a chooser was opened by the document's right only.
    return !choosing() || gate(this, QStringLiteral("N4"));
}

void Tform_hpzl::ToolButton1Click() {
    if (!mayWrite())
        return;
    auto* editor = forms::get<Tform_bchp>();
    if (!editor)
        return;
    // The list's current category becomes the new model's category.
    editor->openAdd(this, m_category);
    status(QStringLiteral("添加记录"));
}

void Tform_hpzl::openInEditor(const QString& none, const std::function<void(Tform_bchp&, const Model&)>& open,
                              const QString& done) {
    const Model* m = currentModel();
    if (!m) {
        dialogs::beep();
        dialogs::information(this, none);
        return;
    }
    auto* editor = forms::get<Tform_bchp>();
    try {
        // The editor gets the model loaded whole by its code, not the row kept here; when load
        // finds nothing or throws, no editor opens, but the status still changes.
        if (const auto full = models().load(m->zzbm))
            open(*editor, *full);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
    status(done);
}

void Tform_hpzl::ToolButton2Click() {
    if (!mayWrite())
        return;
    openInEditor(
        QStringLiteral("当前没有记录可以修改！"),
        [this](Tform_bchp& editor, const Model& m) { editor.openModify(this, m, m_category); },
        QStringLiteral("修改记录"));
}

void Tform_hpzl::ToolButton3Click() {
    if (!mayWrite())
        return;
    dialogs::beep();
    const Model* m = currentModel();
    if (!m) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以删除！"));
        return;
    }
    if (!dialogs::ask(this, QStringLiteral("删除记录不能恢复，你确定要删除当前记录吗？")))
        return;
    try {
        // The database delete comes first; if it throws, the list and the grid keep the row.
        models().remove(m->zzbm);
        // The model is removed before the grid row, because once the row is gone currentRow()
        // points elsewhere and the wrong entry would leave m_models.
        m_models.removeAt(m_grid->currentRow());
        m_grid->removeRow(m_grid->currentRow());
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
    status(QStringLiteral("删除记录"));
    setButtons(!m_models.isEmpty());
}

void Tform_hpzl::ToolButton9Click() {
    openInEditor(
        QStringLiteral("当前没有记录可以查看！"),
        [this](Tform_bchp& editor, const Model& m) { editor.openDetails(this, m); },
        QStringLiteral("查看记录详细情况"));
}

void Tform_hpzl::ToolButton15Click() {
    const Model* m = currentModel();
    const QString caption = windowTitle();
    // A choice is possible only under the two pick captions.
    if (!m || (caption != assemblyPick && caption != dismantlingPick))
        return;
    // The model is copied before close because the pointer points into m_models; the signal goes
    // out after the window closes and carries the caption, so the receiver knows which document
    // asked.
    const Model chosen = *m;
    m_pick->hide();
    close();
    emit modelChosen(caption, chosen);
}

} // namespace zelmar
