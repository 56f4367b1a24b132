#include "entrywindow.h"
#include "entrywindowparts.h"
#include "gridecho.h"

#include "masterdata/goodslistservice.h"
#include "masterdata/listwindow.h"
#include "shell/datamodule.h"
#include "shell/windowregistry.h"
#include "shell/loginstate.h"
#include "shell/messages.h"

#include "common/number.h"
#include "common/sql.h"
#include "common/stocksteps.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QToolButton>

// The document window's line grid: its keys, the echo of goods under the typed text, the totals and the pickers.
namespace documents {

using namespace entryparts;

// ---- the grid ----

SearchMethod EntryWindow::searchMethod() const {
    if (m_byName->isChecked())
        return SearchMethod::Name;
    return m_byPinyin->isChecked() ? SearchMethod::Pinyin : SearchMethod::Code;
}

void EntryWindow::searchMethodClick() {
    m_grid->setFocus();
    if (const int line = m_grid->firstEmptyLine(cell::Name))
        m_grid->setCurrent(line, cell::Name);
}

bool EntryWindow::gridKey(QKeyEvent* event) {
    m_keptLine = m_grid->currentLine();
    m_keptColumn = m_grid->currentColumn();
    m_gridEcho->post();
    if (!isEnter(event))
        return false;
    m_grid->finishEditing();
    if (m_grid->isReadOnly())
        return true;
    const int line = m_keptLine;
    // The price is rewritten in the amount format; a price that is no number keeps the cursor where it is.
    const auto rewritePrice = [this, line] { return m_grid->rewritePrice(line, amountFormat()); };
    if (!rewritePrice())
        return true;
    const EntryShape& sh = shape();
    // Without the location list the default walk goes on to the remark.
    const int advanceBelow =
        !hasLocationList() && sh.advanceBelow == cell::Location ? int(cell::Remark) : sh.advanceBelow;
    if (sh.checkLeaving.contains(m_grid->currentColumn())) {
        m_grid->setCurrent(line, m_grid->currentColumn() + 1);
        ActbdbgkxExecute();
    } else {
        if (m_grid->currentColumn() < advanceBelow) {
            m_grid->setCurrent(line, m_grid->currentColumn() + 1);
            if (!rewritePrice())
                return true;
        }
        if (m_grid->currentColumn() == cell::Location && !sh.checkAfter.contains(cell::Location))
            enterAtLocation(line);
        if (sh.checkAfter.contains(m_grid->currentColumn())) {
            m_grid->setCurrent(line, m_grid->currentColumn() + 1);
            ActbdbgkxExecute();
        }
    }
    if (m_grid->currentColumn() == cell::Stop)
        m_grid->setCurrent(line < m_grid->lineCount() ? line + 1 : line, cell::Name);
    // Enter from the name cell with goods in the drop-down has arrived in the code column: take them.
    if (!m_dropDown->isHidden() && m_grid->currentColumn() == cell::Code)
        DBGrid1DblClick();
    return true;
}

void EntryWindow::enterAtLocation(int line) {
    if (!hasLocationList())
        return;
    placeFloatingControls();
    m_locations->setEditText(text(line, cell::Location));
    m_locations->show();
    m_locations->raise();
    m_locations->setFocus();
}

void EntryWindow::hideLocationList() {
    m_locations->hide();
}

void EntryWindow::placeFloatingControls() {
    const int row = qMax(m_grid->currentRow(), 0);
    const QPoint origin = m_grid->viewport()->mapTo(m_panel, QPoint(0, 0));
    const int y = m_grid->rowViewportPosition(row);
    const int h = m_grid->rowHeight(row);
    m_goodsButton->setGeometry(0, m_grid->horizontalHeader()->height() + m_grid->frameWidth() + y,
                               qMax(m_grid->verticalHeader()->width(), 18), h);
    m_goodsButton->raise();
    const int x = m_grid->columnViewportPosition(cell::Location);
    m_locations->setGeometry(origin.x() + x, origin.y() + y, m_grid->columnWidth(cell::Location), h + 4);
    m_dropDown->move(origin.x(), origin.y() + y + h);
}

void EntryWindow::StringGrid1Click() {
    placeFloatingControls();
    if (m_grid->currentColumn() == cell::Location && !m_grid->isReadOnly() && hasLocationList()) {
        m_locations->setEditText(text(m_grid->currentLine(), cell::Location));
        m_locations->show();
        m_locations->raise();
    } else {
        hideLocationList();
    }
}

void EntryWindow::StringGrid1Exit() {
    if (!m_grid->isReadOnly())
        ActsspdExecute();
}

void EntryWindow::Edit6Change() {
    const int column = m_grid->currentColumn();
    if (column == cell::Name) {
        if (m_grid->isReadOnly() || !connected())
            return;
        if (m_dropDown->searchAndShow(searchMethod(), m_echo->text()))
            placeFloatingControls();
    }
    if (column == cell::Quantity || column == cell::Price) {
        const int line = m_keptLine;
        const int current = m_grid->currentLine();
        if (!stockAllows(line)) {
            quantityTyped(line);
            return;
        }
        const QString q = text(line, cell::Quantity);
        const QString p = text(line, cell::Price);
        const auto qv = num::parseNumber(q);
        bool ok = qv || (!shape().quantityRequired && q.isEmpty());
        if (ok && qv) {
            if (const std::optional<TypedCheck> c = typedCheck(line, *qv);
                c && stock::round15(c->wanted) > stock::round15(c->balance)) {
                plainWarning(c->refusal);
                m_grid->setText(current, cell::Quantity, QString());
                m_grid->setText(current, cell::Amount, QString());
                return;
            }
        }
        if (ok && !q.isEmpty() && !p.isEmpty()) {
            const auto pv = num::parseNumber(p);
            ok = qv && pv;
            if (ok)
                m_grid->setText(line, cell::Amount, num::formatAmount(*qv * *pv, amountFormat()));
        }
        if (ok)
            ok = recomputeTotals(false);
        if (!ok) {
            dialogs::beep();
            if (shape().reportInvalidNumber)
                dialogs::information(this, invalidNumberText());
            m_grid->setText(current, cell::Quantity, QString());
            m_grid->setText(current, cell::Amount, QString());
            recomputeTotals(false);
        }
        quantityTyped(line);
    }
}

bool EntryWindow::recomputeTotals(bool quantityAsAmount) {
    double quantity = 0;
    double amount = 0;
    bool ok = true;
    for (int line = 1; line <= m_grid->lineCount(); ++line) {
        for (auto [column, sum] : {std::pair{cell::Quantity, &quantity}, std::pair{cell::Amount, &amount}}) {
            const QString t = text(line, column);
            if (t.isEmpty())
                continue;
            if (const auto v = num::parseNumber(t))
                *sum += *v;
            else
                ok = false;
        }
    }
    m_totalQuantity->setText(quantityAsAmount ? num::formatAmount(quantity, amountFormat())
                                              : num::plainNumber(quantity));
    m_totalAmount->setText(num::formatAmount(amount, amountFormat()));
    return ok;
}

void EntryWindow::ActsspdExecute() {
    for (int line = 1; line <= m_grid->lineCount(); ++line) {
        const auto q = num::parseNumber(text(line, cell::Quantity));
        const auto p = num::parseNumber(text(line, cell::Price));
        if (q && p)
            m_grid->setText(line, cell::Amount, num::formatAmount(*q * *p, amountFormat()));
    }
    recomputeTotals(false);
}

void EntryWindow::DBGrid1DblClick() {
    const QSqlRecord goods = m_dropDown->currentRecord();
    if (goods.isEmpty())
        return;
    m_grid->finishEditing();
    const int line = m_grid->currentLine();
    m_grid->takeGoods(line, goods, pickPrice(goods));
    m_keptLine = line;
    m_dropDown->hide();
    m_echo->clear();
    ActbdExecute();
    ActpdcfExecute();
}

void EntryWindow::ActpdcfExecute() {
    if (!shape().duplicateCheck)
        return;
    const int current = m_grid->currentLine();
    const QString code = text(current, cell::Code);
    if (code.isEmpty())
        return;
    QList<int> others;
    for (int line = current - 1; line >= 1; --line)
        others << line;
    for (int line = current + 1; line <= m_grid->lineCount(); ++line)
        others << line;
    for (int line : others) {
        if (text(line, cell::Code) != code)
            continue;
        dialogs::beep();
        dialogs::information(this, QStringLiteral("你要录入的商品信息单据中已经存在！"));
        m_grid->clearLine(current);
        recomputeTotals(false);
        return;
    }
}

void EntryWindow::ActbdbgkxExecute() {
    if (const auto f = checkFilledLines(m_grid->lines(), m_grid->currentLine())) {
        dialogs::beep();
        dialogs::information(this, f->text);
        m_grid->setFocus();
        m_grid->setCurrent(f->line, f->column);
    }
}

void EntryWindow::N1Click() {
    if (m_grid->isReadOnly() || !shape().lineDeletion)
        return;
    m_grid->finishEditing();
    m_grid->removeLine(m_grid->currentLine());
    recomputeTotals(true);
}

// ---- pickers ----

void EntryWindow::openPicker(const QString& className, const QString& caption, const QStringList& tools) {
    openListPicker(this, className, caption, tools);
}

void EntryWindow::SpeedButton1Click() {
    if (shape().customerPicker)
        LoginState::instance().tickCustomer();
    Tform_data::current()->reopen(QStringLiteral("ADOgys"), QStringLiteral("SELECT * FROM 往来单位信息表"));
    openPicker(QStringLiteral("Tform_gyszl"), texts().partnerPicker);
}

void EntryWindow::SpeedButton2Click() {
    openPicker(QStringLiteral("Tform_ygzl"), texts().employeePicker, {QStringLiteral("ToolButton14")});
}

void EntryWindow::SpeedButton3Click() {
    openPicker(QStringLiteral("TForm_ckzl"), texts().warehousePicker, {QStringLiteral("ToolButton9")});
}

void EntryWindow::SpeedButton4Click() {
    openPicker(QStringLiteral("Tform_djlx"), texts().typePicker);
}

void EntryWindow::SButtonClick() {
    if (m_grid->isReadOnly())
        return;
    m_grid->finishEditing();
    m_echo->clear();
    openPicker(QStringLiteral("Tform_hpzl"), texts().goodsPicker);
}

} // namespace documents
