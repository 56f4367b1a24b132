#pragma once
#include "widgets/formkit.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Modal dialogs of the print manager run through here, so that tests can answer them without showing them.
namespace qxprinter {

// Called instead of exec() while set; returns the dialog's result.
using ModalHook = std::function<int(QDialog& dialog)>;
void setModalHook(ModalHook hook); // an empty function restores exec()
int execModal(QDialog& dialog);

// The hourglass over a widget for one step, put back however the step ends.
using WaitCursor = widgets::BusyCursor;

} // namespace qxprinter
