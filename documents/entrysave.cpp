#include "entrycontrols.h"
#include "entrywindow.h"
#include "stockposting.h"

#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"

#include "common/driver.h"
#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

// The document window's saving, loading and printing.
namespace documents {

using namespace entrycontrols;

// ---- saving and loading ----

SaveOptions EntryWindow::saveOptions() const {
    SaveOptions o;
    o.mode = m_direct->isChecked() ? SaveMode::Direct : SaveMode::AfterAudit;
    o.mask = amountFormat();
    o.checkStock = stockCheckRequired(LoginState::instance().fkc());
    // On a server set clerks save at the same time: a number taken meanwhile is replaced by the next free one.
    o.retakeNumber = sql::Driver::of(db()).writersSideBySide();
    return o;
}

Draft EntryWindow::draft() const {
    Draft d;
    m_header->writeTo(d);
    d.operatorName = LoginState::instance().operatorName();
    m_lines->writeTo(d, !shape().saveChecksLines);
    return d;
}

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

void EntryWindow::ToolButton2Click() {
    if (isViewMode())
        return;
    grid()->finishEditing();
    if (shape().saveChecksLines) {
        if (const auto f = checkLines(grid()->lines())) {
            showFailure(*f);
            return;
        }
        ActsspdExecute();
    }
    if (const auto f = checkHeader(grid()->lines(), m_header->number()->text(), requiredBoxes())) {
        showFailure(*f);
        return;
    }
    if (isNewMode() || isModifyMode())
        save(isModifyMode());
}

// A new document, or a stored one changed.
void EntryWindow::save(bool modify) {
    const EntryTexts& t = texts();
    const SaveOptions options = saveOptions();
    const bool direct = options.mode == SaveMode::Direct;
    const SaveOutcome o = modify ? DocumentSave::saveModify(db(), kind(), draft(), options)
                                 : DocumentSave::saveNew(db(), kind(), draft(), options);
    switch (o.status) {
    case SaveOutcome::Saved:
        // A new document may have been saved under the next free number.
        if (!modify && !o.number.isEmpty() && o.number != m_header->number()->text())
            m_header->setNumber(o.number, o.serial);
        // A new document is done; a changed one once it is posted.
        if (!modify || direct)
            endEditing(modify);
        dialogs::information(this, modify ? (direct ? t.modifiedDirect : t.modifiedQueued)
                                          : (direct ? t.savedDirect : t.savedQueued));
        break;
    case SaveOutcome::NumberTaken:
    case SaveOutcome::AlreadyAudited:
        dialogs::beep();
        dialogs::information(this, modify ? t.alreadyAudited : t.numberTaken);
        break;
    case SaveOutcome::NameRefused:
    case SaveOutcome::StockRefused:
        dialogs::show(this, platform::Application::title(), o.text, dialogs::Icon::None, dialogs::Buttons::Ok);
        break;
    case SaveOutcome::Failed:
        showSaveError(modify, o);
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

// The one place where a failed save is said: the database's error, everything rolled back.
void EntryWindow::showSaveError(bool modify, const SaveOutcome& o) {
    const EntryTexts& t = texts();
    dialogs::beep();
    if (!shape().keepToolBarOnFailure)
        endEditing(modify);
    // The window's own words, then the cause, for a new and a changed document alike.
    QString own = modify ? t.modifyFailed : t.saveFailed;
    if (modify && windowTitle() == t.queryModifyCaption && !t.queryModifyFailed.isEmpty())
        own = t.queryModifyFailed;
    dialogs::show(this, QStringLiteral("警告"), own + o.text, dialogs::Icon::Error, dialogs::Buttons::Ok);
}

void EntryWindow::ActdisplayExecute() {
    if (const std::optional<LoadedDocument> doc = DocumentLoad::load(db(), kind(), m_header->number()->text()))
        fillFromLoad(*doc);
}

void EntryWindow::fillFromLoad(const LoadedDocument& doc) {
    m_header->load(doc);
    const QString format = shape().loadFormat.isEmpty() ? amountFormat() : shape().loadFormat;
    m_lines->showTotals(num::plainNumber(doc.totalQuantity), num::formatAmount(doc.totalAmount, format));
    m_lines->load(doc.lines, format);
}

// ---- printing ----

printentry::Job EntryWindow::printJob() const {
    using printentry::Rows;
    const QString number = m_header->number()->text();
    switch (kind().kind) {
    case Kind::GoodsIn:
        return {QStringLiteral("rehprk"),
                QStringLiteral("ActhprkExecute"),
                QStringLiteral("ADOhprk"),
                {number},
                Rows::DocumentIn};
    case Kind::GoodsOut:
        return {QStringLiteral("rehpck"),
                QStringLiteral("ActhpckExecute"),
                QStringLiteral("ADOhpck"),
                {number},
                Rows::DocumentOut};
    case Kind::Transfer:
        return {QStringLiteral("rehptk"),
                QStringLiteral("ActhptkExecute"),
                QStringLiteral("ADOhptk"),
                {number},
                Rows::DocumentOut};
    case Kind::Loss:
        return {QStringLiteral("rehpsh"),
                QStringLiteral("ActhpshExecute"),
                QStringLiteral("ADOhpsh"),
                {number},
                Rows::DocumentIn};
    case Kind::ReturnIn:
        return {QStringLiteral("rethrk"), {}, QStringLiteral("ADOthrk"), {number}, Rows::DocumentIn};
    case Kind::ReturnOut:
        return {QStringLiteral("rethck"), {}, QStringLiteral("ADOthck"), {number}, Rows::DocumentIn};
    case Kind::LendOut:
        return {QStringLiteral("rehpjc"), {}, QStringLiteral("ADOhpjc"), {number}, Rows::DocumentIn};
    case Kind::ReturnLent:
        return {QStringLiteral("rehphr"), {}, QStringLiteral("ADOhphr"), {number}, Rows::DocumentIn};
    }
    return {{}, {}, QStringLiteral("ADOhprk"), {number}, Rows::DocumentIn};
}

bool EntryWindow::printableRows() {
    const QString order = kind().orderedLines ? QStringLiteral("bh") : QStringLiteral("seq");
    Tform_data::current()->reopen(
        printDataset(), QStringLiteral("SELECT * FROM %1 WHERE djbh=? ORDER BY %2").arg(kind().lineTable, order),
        {m_header->number()->text()});
    return printentry::rowCount(printDataset()) > 0;
}

void EntryWindow::ToolButton10Click() {
    printentry::showFaceHint(this);
}

void EntryWindow::PopupMenuhprkPopup() {
    printentry::stampOperator();
}

void EntryWindow::N15Click() {
    // The lines are read again for every print.
    printableRows();
    printentry::Job job = printJob();
    job.dataset = printDataset();
    printentry::runStandardReport(this, job);
}

void EntryWindow::N16Click() {
    printableRows();
    printentry::Job job = printJob();
    job.dataset = printDataset();
    printentry::runReportSettings(this, job);
}

} // namespace documents
