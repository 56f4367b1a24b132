#pragma once
#include "shell/datamodule.h"

#include <QKeyEvent>
#include <QSqlDatabase>

// What the document window's source files share.
namespace documents::entryparts {

inline bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

inline QSqlDatabase db() {
    return Tform_data::current()->conn();
}

inline bool connected() {
    return Tform_data::current() && Tform_data::current()->isConnected();
}

} // namespace documents::entryparts
