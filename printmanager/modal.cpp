/*
 * Keeps one hook in a function-local static; execModal hands each dialog to it when set, else
 * calls exec().
 */
#include "modal.h"

#include <QDialog>
#include <QWidget>

namespace qxprinter {
namespace {
ModalHook& hook() {
    static ModalHook h;
    return h;
}
} // namespace

void setModalHook(ModalHook h) {
    hook() = std::move(h);
}

int execModal(QDialog& dialog) {
    if (hook())
        return hook()(dialog);
    return dialog.exec();
}

} // namespace qxprinter
