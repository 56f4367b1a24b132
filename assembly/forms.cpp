#include "forms.h"

#include "bom.h"
#include "datamodule.h"
#include "docwindow.h"
#include "hplb.h"
#include "mainscgl.h"
#include "maintwindows.h"
#include "rights.h"
#include "user.h"
#include "yhsq.h"
#include "ztgl.h"

#include "common/sql.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QList>

namespace zelmar {
namespace {

struct Registry {
    QList<QPointer<QWidget>> order;
    QHash<QString, QPointer<QWidget>> byClass;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::function<void()>& endHandler() {
    static std::function<void()> handler;
    return handler;
}

void add(const QString& className, QWidget* w) {
    registry().order << w;
    registry().byClass.insert(className, w);
}

template <class T> T* typed(const QString& className) {
    return qobject_cast<T*>(window(className));
}

} // namespace

QString applicationTitle() {
    return QStringLiteral("Vorda组装拆卸通用模块");
}

ModuleWindow::ModuleWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

void ModuleWindow::openFrom(QWidget* opener, const QString& caption) {
    m_opener = opener;
    setWindowModality(Qt::NonModal);
    show();
    if (opener)
        opener->setEnabled(false);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    raise();
    opened();
}

void ModuleWindow::openModal(QWidget* opener, const QString& caption) {
    m_opener = nullptr;
    Q_UNUSED(opener);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    opened();
}

void ModuleWindow::closeEvent(QCloseEvent* event) {
    if (m_opener)
        m_opener->setEnabled(true);
    m_opener = nullptr;
    QWidget::closeEvent(event);
}

void createWindows() {
    destroyWindows();
    add(QStringLiteral("Tform_ztgl"), new Tform_ztgl);
    add(QStringLiteral("Tform_user"), new Tform_user);
    add(QStringLiteral("Tform_main_scgl"), new Tform_main_scgl);
    add(QStringLiteral("Tform_hplb"), new Tform_hplb);
    auto* list = new Tform_hpzl;
    auto* editor = new Tform_bchp;
    QObject::connect(editor, &Tform_bchp::saved, list, &Tform_hpzl::reload);
    add(QStringLiteral("Tform_hpzl"), list);
    add(QStringLiteral("Tform_bchp"), editor);
    add(QStringLiteral("Tform_hpzl01"), new Tform_hpzl01);
    add(QStringLiteral("Tform_sczzd"), new Tform_sczzd);
    add(QStringLiteral("Tform_pgxxb"), new Tform_pgxxb);
    add(QStringLiteral("Tform_sccxd"), new Tform_sccxd);
    add(QStringLiteral("Tform_bqxx"), new Tform_bqxx);
    add(QStringLiteral("Tform_sjbf"), new Tform_sjbf);
    add(QStringLiteral("Tform_wjlj"), new Tform_wjlj);
    add(QStringLiteral("Tform_sjhf"), new Tform_sjhf);
    add(QStringLiteral("Tform_ztzh"), new Tform_ztzh);
    add(QStringLiteral("Tform_bghs"), new Tform_bghs);
    add(QStringLiteral("Tform_yhsq"), new Tform_yhsq);
    add(QStringLiteral("Tform_zzcx"), new Tform_zzcx);
    add(QStringLiteral("Tform_cxcx"), new Tform_cxcx);
}

void destroyWindows() {
    Registry& r = registry();
    for (int i = int(r.order.size()) - 1; i >= 0; --i)
        delete r.order.at(i).data();
    r.order.clear();
    r.byClass.clear();
}

QWidget* window(const QString& className) {
    return registry().byClass.value(className).data();
}

QStringList windowNames() {
    QStringList out;
    for (const QPointer<QWidget>& w : registry().order)
        for (auto it = registry().byClass.cbegin(); it != registry().byClass.cend(); ++it)
            if (it.value() == w)
                out << it.key();
    return out;
}

Tform_ztgl* chooser() {
    return typed<Tform_ztgl>(QStringLiteral("Tform_ztgl"));
}

Tform_user* loginWindow() {
    return typed<Tform_user>(QStringLiteral("Tform_user"));
}

Tform_main_scgl* mainWindow() {
    return typed<Tform_main_scgl>(QStringLiteral("Tform_main_scgl"));
}

Tform_yhsq* rightsWindow() {
    return typed<Tform_yhsq>(QStringLiteral("Tform_yhsq"));
}

void endProgram() {
    if (endHandler())
        endHandler()();
    else
        QApplication::quit();
}

void setEndProgramHandler(std::function<void()> handler) {
    endHandler() = std::move(handler);
}

bool gate(QWidget* parent, const QString& key) {
    const Session& s = Session::instance();
    bool allowed = false;
    try {
        allowed = Rights(Tform_data::instance().sc()).allowed(s.user(), s.set(), key);
    } catch (const sql::Error& e) {
        dialogs::beep();
        dialogs::error(parent, e.text());
        return false;
    }
    if (allowed)
        return true;
    dialogs::beep();
    dialogs::show(parent, QStringLiteral("警告"), QStringLiteral("你未被授权使用此功能！"), dialogs::Icon::Information,
                  dialogs::Buttons::Ok);
    return false;
}

} // namespace zelmar
