#pragma once
#include "shell/datamodule.h"

#include <QKeyEvent>
#include <QSqlDatabase>

class QComboBox;
class QToolBar;
class QToolButton;
class QWidget;

// The controls every entry window builds alike (tool buttons, header boxes, pick buttons), and the connection and
// Enter key their parts share.
namespace documents::entrycontrols {

inline bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

inline QSqlDatabase db() {
    return Tform_data::current()->conn();
}

inline bool connected() {
    return Tform_data::current() && Tform_data::current()->isConnected();
}

// A text button of the tool bar ("新单&A"); the button carries its tool-bar action in the property "toolAction".
QToolButton* addTool(QToolBar* toolBar, const char* name, const char* caption);
// An editable header box that offers the items of a list without adding what is typed.
QComboBox* headerBox(const char* name, QWidget* parent);
// The "…" button beside a header box that opens its picker.
QToolButton* pickButton(const char* name, QWidget* parent);

} // namespace documents::entrycontrols
