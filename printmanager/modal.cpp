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

WaitCursor::WaitCursor(QWidget* over) : m_over(over) {
    if (m_over)
        m_over->setCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    if (m_over)
        m_over->unsetCursor();
}

} // namespace qxprinter
