#include "modulewindow.h"

#include "datamodule.h"
#include "rights.h"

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

void registerWindow(const QString& className, QWidget* w) {
    registry().order << w;
    registry().byClass.insert(className, w);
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

void closeChooser() {
    if (QWidget* z = window(QStringLiteral("Tform_ztgl")))
        z->close();
}

void endProgram() {
    if (endHandler())
        endHandler()();
    else // queued: a run that ends while it starts (before the event loop runs) must still end
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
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
