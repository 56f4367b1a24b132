#include "entrywindow.h"
#include "entrywindowparts.h"
#include "numbering.h"
#include "stockposting.h"

#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/messages.h"
#include "shell/windowregistry.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

// The document window's saving, loading and printing.
namespace documents {

using namespace entryparts;

// ---- saving and loading ----

SaveOptions EntryWindow::saveOptions() const {
    SaveOptions o;
    o.mode = m_direct->isChecked() ? SaveMode::Direct : SaveMode::AfterAudit;
    o.mask = amountFormat();
    o.checkStock = stockCheckRequired(LoginState::instance().fkc());
    // On a server set clerks save at the same time: a number taken meanwhile is replaced by the next free one.
    o.retakeNumber = sql::isPostgres(db());
    return o;
}

Draft EntryWindow::draft() const {
    Draft d;
    d.number = m_number->text();
    d.serial = m_serial;
    d.partner = kind().hasPartner ? m_partner->currentText() : QString();
    d.warehouse = issuingBox()->currentText();
    d.target = receivingBox() ? receivingBox()->currentText() : QString();
    d.date = m_date->text();
    d.handler = m_handler->currentText();
    d.summary = m_summary->text();
    d.type = m_type->currentText();
    d.operatorName = LoginState::instance().operatorName();
    for (const QStringList& l : m_grid->lines()) {
        if (!l.value(cell::Name).isEmpty()) {
            DraftLine named;
            named.jm = l.value(cell::Name);
            named.bm = l.value(cell::Code);
            named.sl = num::parseNumber(l.value(cell::Quantity)).value_or(0);
            d.namedLines << named;
        }
        if (!isComplete(l))
            continue;
        DraftLine line;
        line.jm = l.value(cell::Name);
        line.bm = l.value(cell::Code);
        line.xh = l.value(cell::Model);
        line.gg = l.value(cell::Size);
        line.dw = l.value(cell::Unit);
        line.sl = num::parseNumber(l.value(cell::Quantity)).value_or(0);
        line.price = num::parseNumber(l.value(cell::Price)).value_or(0);
        line.je = num::parseNumber(l.value(cell::Amount)).value_or(0);
        line.hw = l.value(cell::Location);
        line.remark = l.value(cell::Remark);
        d.lines << line;
    }
    if (!shape().saveChecksLines) {
        d.shownQuantity = num::parseNumber(m_totalQuantity->text());
        d.shownAmount = num::parseNumber(m_totalAmount->text());
    }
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
        m_grid->setFocus();
        m_grid->setCurrent(f.line, f.column);
    }
}

void EntryWindow::ToolButton2Click() {
    if (isViewMode())
        return;
    m_grid->finishEditing();
    if (shape().saveChecksLines) {
        if (const auto f = checkLines(m_grid->lines())) {
            showFailure(*f);
            return;
        }
        ActsspdExecute();
    }
    if (const auto f = checkHeader(m_grid->lines(), m_number->text(), requiredBoxes())) {
        showFailure(*f);
        return;
    }
    if (isNewMode())
        saveNew();
    else if (isModifyMode())
        saveModify();
}

void EntryWindow::saveNew() {
    const EntryTexts& t = texts();
    const SaveOptions options = saveOptions();
    const SaveOutcome o = DocumentSave::saveNew(db(), kind(), draft(), options);
    switch (o.status) {
    case SaveOutcome::Saved:
        if (!o.number.isEmpty() && o.number != m_number->text()) {
            m_number->setText(o.number);
            m_serial = o.serial;
        }
        setButtons(true, false, false);
        setPanelEnabled(false);
        dialogs::information(this, options.mode == SaveMode::Direct ? t.savedDirect : t.savedQueued);
        break;
    case SaveOutcome::NumberTaken:
    case SaveOutcome::AlreadyAudited:
        dialogs::beep();
        dialogs::information(this, t.numberTaken);
        break;
    case SaveOutcome::StockRefused:
        dialogs::show(this, platform::Application::title(), o.text, dialogs::Icon::None, dialogs::Buttons::Ok);
        break;
    case SaveOutcome::Failed:
        dialogs::beep();
        if (!shape().keepToolBarOnFailure) {
            setButtons(true, false, false);
            setPanelEnabled(false);
        }
        dialogs::show(this, QStringLiteral("警告"), t.saveFailed + o.text, dialogs::Icon::Error, dialogs::Buttons::Ok);
        break;
    }
}

void EntryWindow::saveModify() {
    const EntryTexts& t = texts();
    const SaveOptions options = saveOptions();
    const SaveOutcome o = DocumentSave::saveModify(db(), kind(), draft(), options);
    switch (o.status) {
    case SaveOutcome::Saved:
        if (options.mode == SaveMode::Direct) {
            m_saveButton->setEnabled(false);
            setPanelEnabled(false);
            dialogs::information(this, t.modifiedDirect);
        } else {
            dialogs::information(this, t.modifiedQueued);
        }
        break;
    case SaveOutcome::AlreadyAudited:
    case SaveOutcome::NumberTaken:
        dialogs::beep();
        dialogs::information(this, t.alreadyAudited);
        break;
    case SaveOutcome::StockRefused:
        dialogs::show(this, platform::Application::title(), o.text, dialogs::Icon::None, dialogs::Buttons::Ok);
        break;
    case SaveOutcome::Failed:
        dialogs::beep();
        if (!shape().keepToolBarOnFailure) {
            setPanelEnabled(false);
            m_saveButton->setEnabled(false);
        }
        // The cause line follows as after a failed new save.
        dialogs::show(this, QStringLiteral("警告"),
                      (windowTitle() == t.queryModifyCaption && !t.queryModifyFailed.isEmpty() ? t.queryModifyFailed
                                                                                               : t.modifyFailed) +
                          o.text,
                      dialogs::Icon::Error, dialogs::Buttons::Ok);
        break;
    }
}

void EntryWindow::ActdisplayExecute() {
    if (const std::optional<LoadedDocument> doc = DocumentLoad::load(db(), kind(), m_number->text()))
        fillFromLoad(*doc);
}

void EntryWindow::fillFromLoad(const LoadedDocument& doc) {
    m_date->setText(doc.date);
    if (kind().hasPartner)
        m_partner->setEditText(doc.partner);
    m_handler->setEditText(doc.handler);
    issuingBox()->setEditText(doc.warehouse);
    if (receivingBox())
        receivingBox()->setEditText(doc.target);
    m_summary->setText(doc.summary);
    m_totalQuantity->setText(num::plainNumber(doc.totalQuantity));
    const QString format = shape().loadFormat.isEmpty() ? amountFormat() : shape().loadFormat;
    m_totalAmount->setText(num::formatAmount(doc.totalAmount, format));
    m_type->setEditText(doc.type);
    if (doc.lines.size() > m_grid->lineCount())
        m_grid->setLineCount(int(doc.lines.size()));
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DraftLine& l = doc.lines.at(i);
        const QStringList cells{l.jm,
                                l.bm,
                                l.xh,
                                l.gg,
                                l.dw,
                                num::plainNumber(l.sl),
                                num::plainNumber(l.price),
                                num::formatAmount(l.je, format),
                                l.hw,
                                l.remark};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setText(i + 1, c, cells.at(c));
    }
}

// ---- printing ----

printentry::Job EntryWindow::printJob() const {
    using printentry::Rows;
    const QString number = m_number->text();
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
    case Kind::ReturnLent:
        break;
    }
    return {{}, {}, QStringLiteral("ADOhprk"), {number}, Rows::DocumentIn};
}

bool EntryWindow::printableRows() {
    const QString order = kind().orderedLines ? QStringLiteral("bh") : QStringLiteral("seq");
    Tform_data::current()->reopen(
        printDataset(), QStringLiteral("SELECT * FROM %1 WHERE djbh=? ORDER BY %2").arg(kind().lineTable, order),
        {m_number->text()});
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
