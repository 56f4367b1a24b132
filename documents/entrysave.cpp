/*
 * Runs EntryWindow's save, load and print handlers by gathering what is on screen into a draft and
 * passing it to DocumentSave, DocumentLoad and entryprint. A save first runs checkBeforeSave, then
 * save() picks a new or a modifying save. entrysaving::after then decides the beep, renumbering,
 * end of editing and message, and the window carries that out in a fixed order.
 */
#include "entrycontrols.h"
#include "entryprint.h"
#include "entrysaving.h"
#include "entrywindow.h"

#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"

#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

// The entry window's handlers of saving, loading and printing: what is on screen handed to the jobs apart from it,
// and what they answer shown.
namespace documents {

using namespace entrycontrols;

// ---- saving and loading ----

Draft EntryWindow::draft() const {
    // The header fills the number, serial and boxes first, then the operator from the login state,
    // then the lines.
    Draft d;
    m_header->writeTo(d);
    d.operatorName = LoginState::instance().operatorName();
    m_lines->writeTo(d, !shape().saveChecksLines);
    return d;
}

// A failure points at a control, which is focused by object name, or else at a grid cell; a column
// below zero points at neither.
void EntryWindow::showFailure(const EntryFailure& f) {
    dialogs::beep();
    if (f.box == EntryFailure::Box::RowError)
        dialogs::show(this, QStringLiteral("确认"), f.text, dialogs::Icon::Question, dialogs::Buttons::Ok);
    else
        dialogs::information(this, f.text);
    if (!f.control.isEmpty()) {
        focusControl(this, f.control);
    } else if (f.column >= 0) {
        grid()->setFocus();
        grid()->setCurrent(f.line, f.column);
    }
}

// View mode ignores the button. Finishing the grid edit first commits the cell being typed into,
// so the check and the draft both see it.
void EntryWindow::ToolButton2Click() {
    if (isViewMode())
        return;
    grid()->finishEditing();
    // The lines and the ActsspdExecute action are passed as callables, not as values.
    if (const auto f = checkBeforeSave([this] { return grid()->lines(); }, shape().saveChecksLines,
                                       [this] { ActsspdExecute(); }, m_header->number()->text(), requiredBoxes())) {
        showFailure(*f);
        return;
    }
    // Only new and modify modes save; in any other mode the checks run and nothing more happens.
    if (isNewMode() || isModifyMode())
        save(isModifyMode());
}

// A new document, or a stored one changed.
void EntryWindow::save(bool modify) {
    const SaveOptions options = entrysaving::options(db(), m_direct->isChecked(), amountFormat());
    const Draft d = draft();
    const SaveOutcome o =
        modify ? DocumentSave::saveModify(db(), kind(), d, options) : DocumentSave::saveNew(db(), kind(), d, options);
    // fromQuery is read off the window title: the query's modify caption marks a window opened
    // from the kind's query.
    const entrysaving::Asked asked{modify, options.mode == SaveMode::Direct,
                                   windowTitle() == texts().queryModifyCaption, d.number};
    const entrysaving::Shown shown = entrysaving::after(texts(), shape(), asked, o);
    if (shown.beep)
        dialogs::beep();
    // The new number and the end of editing are applied before the message box is shown.
    if (shown.renumber)
        m_header->setNumber(o.number, o.serial);
    if (shown.endEditing)
        endEditing(modify);
    switch (shown.box) {
    case entrysaving::Shown::Box::Information:
        dialogs::information(this, shown.text);
        break;
    case entrysaving::Shown::Box::Plain:
        dialogs::show(this, platform::Application::title(), shown.text, dialogs::Icon::None, dialogs::Buttons::Ok);
        break;
    case entrysaving::Shown::Box::Warning:
        dialogs::show(this, QStringLiteral("警告"), shown.text, dialogs::Icon::Error, dialogs::Buttons::Ok);
        break;
    }
}

// The document leaves the user's hands: a new one leaves only 新单, a changed one no 保存; the panel is disabled.
void EntryWindow::endEditing(bool modify) {
    if (modify)
        m_saveButton->setEnabled(false);
    else
        setButtons(true, false, false);
    setPanelEnabled(false);
}

void EntryWindow::ActdisplayExecute() {
    // Nothing changes when no document is found under the number on screen.
    if (const std::optional<LoadedDocument> doc = DocumentLoad::load(db(), kind(), m_header->number()->text()))
        fillFromLoad(*doc);
}

void EntryWindow::fillFromLoad(const LoadedDocument& doc) {
    m_header->load(doc);
    // The kind's loadFormat wins over the window's amount format where it is set; the totals and
    // the lines use the same format.
    const QString format = shape().loadFormat.isEmpty() ? amountFormat() : shape().loadFormat;
    m_lines->showTotals(num::plainNumber(doc.totalQuantity), num::formatAmount(doc.totalAmount, format));
    m_lines->load(doc.lines, format);
}

// ---- printing ----

QString EntryWindow::printDataset() const {
    // Only the kind's dataset is wanted, so the number is left empty.
    return entryprint::job(kind(), {}).dataset;
}

void EntryWindow::ToolButton10Click() {
    printentry::showFaceHint(this);
}

void EntryWindow::PopupMenuhprkPopup() {
    printentry::stampOperator();
}

void EntryWindow::N15Click() {
    entryprint::standardReport(this, kind(), printDataset(), m_header->number()->text());
}

void EntryWindow::N16Click() {
    entryprint::reportSettings(this, kind(), printDataset(), m_header->number()->text());
}

} // namespace documents
