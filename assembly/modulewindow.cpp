/*
 * Shared services for the module's windows: the run's end-program hook, closing the chooser,
 * handling a set list that cannot be read, and the rights gate. The gate asks Rights about the
 * session's user and set.
 */
#include "modulewindow.h"

#include "datamodule.h"
#include "rights.h"
#include "setchooser.h"

#include "common/sql.h"
#include "platform/dialogs.h"

#include <QApplication>

namespace zelmar {
namespace {

// One handler for the whole run. It stays empty until setEndProgramHandler is called, and setting
// it empty again means quit.
std::function<void()>& endHandler() {
    static std::function<void()> handler;
    return handler;
}

} // namespace

QString applicationTitle() {
    return QStringLiteral("Vorda组装拆卸通用模块");
}

void closeChooser() {
    // If the registry holds no Tform_ztgl, nothing happens.
    if (QWidget* z = forms::window(QStringLiteral("Tform_ztgl")))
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

void setListUnreadable(QWidget* window) {
    dialogs::beep();
    SetChooser::repairDataSource();
    dialogs::error(window, QStringLiteral("系统无法预知的错误,请重新启动本系统，如有问题请联系Vorda软件开发商！"));
    window->close();
}

bool gate(QWidget* parent, const QString& key) {
    const Session& s = Session::instance();
    bool allowed = false;
    // A failing query is treated as a refusal once its error text has been shown.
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
