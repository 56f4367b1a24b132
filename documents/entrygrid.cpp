/*
 * Binds a LineGrid to its window through EntryGridHooks. Each grid key reaches key() through the
 * grid's keyHandler, which records m_keptLine and posts the GridEcho before Enter's walk. Changes
 * in the hidden echo Edit6 drive echoChanged: in the name column it runs the live goods search,
 * and in the quantity and price columns it computes the amount and totals. Picks from the
 * drop-down go through takeGoods, and the floating button and location list follow the current
 * cell. writeTo and load convert between grid texts and DraftLines.
 */
#include "entrygrid.h"
#include "entrycontrols.h"
#include "widgets/gridecho.h"

#include "common/exactsum.h"
#include "common/number.h"
#include "common/stocksteps.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace documents {

using namespace entrycontrols;

// The method buttons share one QButtonGroup, which is exclusive, so setSearchMethod leaves exactly
// one of them checked.
EntryGrid::EntryGrid(const GridRules& rules, EntryGridHooks& hooks, QWidget* panel)
    : QObject(panel), m_rules(rules), m_hooks(hooks), m_panel(panel) {
    const auto label = [panel](const char* name, const QString& text) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_searchLabel = label("Label9", QStringLiteral("货品检索方法："));
    const auto method = [panel](const char* name, const QString& caption) {
        auto* b = new QRadioButton(caption, panel);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_byName = method("radiohprk1", QStringLiteral("汉字"));
    m_byPinyin = method("radiohprk2", QStringLiteral("拼音"));
    m_byCode = method("radiohprk3", QStringLiteral("编码"));
    auto* methods = new QButtonGroup(this);
    for (QRadioButton* b : {m_byName, m_byPinyin, m_byCode}) {
        methods->addButton(b);
        connect(b, &QRadioButton::clicked, this, &EntryGrid::searchChosen);
    }
    setSearchMethod(rules.search);

    m_grid = new LineGrid(panel);
    m_grid->setColumns(rules.columns);
    m_grid->setLineCount(rules.lines);
    m_grid->keyHandler = [this](QKeyEvent* e) { return key(e); };
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_deleteLine = new QAction(QStringLiteral("删除光标所在行"), m_grid);
    m_deleteLine->setObjectName(QStringLiteral("N1"));
    // N1 is always created, so deleteLineAction() is never null. Under ActionsContextMenu it
    // appears in the grid's menu only when the rules allow deletion.
    if (rules.line.lineDeletion)
        m_grid->addAction(m_deleteLine);

    m_totalsRow = new QHBoxLayout;
    m_totalsRow->addWidget(label("Label11", QStringLiteral("合计数量：")));
    m_totalQuantity = label("Label7", QString());
    m_totalQuantity->setMinimumWidth(100);
    m_totalsRow->addWidget(m_totalQuantity);
    m_totalsRow->addWidget(label("Label12", QStringLiteral("合计金额：")));
    m_totalAmount = label("Label8", QString());
    m_totalAmount->setMinimumWidth(100);
    m_totalsRow->addWidget(m_totalAmount);

    m_echo = new QLineEdit(panel);
    m_echo->setObjectName(QStringLiteral("Edit6"));
    m_echo->hide();
    m_gridEcho = new widgets::GridEcho(m_grid, m_echo, this);
    // A figure put into a cell without a key (pasted, an input method, dropped) is worked out for its own line too.
    connect(m_gridEcho, &widgets::GridEcho::posted, this, [this] { m_keptLine = m_grid->currentLine(); });
    // Without floatingControls, m_goodsButton and m_locations stay null, which is why the code
    // below tests them before use.
    if (rules.floatingControls) {
        m_goodsButton = new QToolButton(m_grid);
        m_goodsButton->setObjectName(QStringLiteral("SButton"));
        m_goodsButton->setText(QStringLiteral("…"));
        m_goodsButton->setToolTip(QStringLiteral("选择货品"));
    }
    m_dropDown = new GoodsDropDown(panel);
    m_dropDown->hide();
    m_dropDown->resize(rules.dropDownSize);
    if (rules.floatingControls) {
        m_locations = new LocationList(panel);
        m_locations->hide();
        connect(m_grid, &QTableWidget::currentCellChanged, this, &EntryGrid::placeFloatingControls);
        // A chosen location fills the current line's location cell and moves the cursor to remark.
        connect(m_locations, &LocationList::chosen, this, [this](const QString& text) {
            const int line = m_grid->currentLine();
            m_grid->setText(line, cell::Location, text);
            m_grid->setCurrent(line, cell::Remark);
            m_grid->setFocus();
            hideLocations();
        });
    }
    platform::connectGuarded(m_echo, &QLineEdit::textChanged, this, &EntryGrid::echoChanged);
    platform::connectGuarded(m_dropDown, &GoodsDropDown::taken, this, &EntryGrid::takeGoods);
    connect(m_dropDown, &GoodsDropDown::dismissed, m_dropDown, &QWidget::hide);
}

QList<QWidget*> EntryGrid::searchControls() const {
    return {m_searchLabel, m_byName, m_byPinyin, m_byCode};
}

// Code is also the answer when neither of the first two buttons is checked.
SearchMethod EntryGrid::searchMethod() const {
    if (m_byName->isChecked())
        return SearchMethod::Name;
    return m_byPinyin->isChecked() ? SearchMethod::Pinyin : SearchMethod::Code;
}

void EntryGrid::setSearchMethod(SearchMethod method) {
    (method == SearchMethod::Name     ? m_byName
     : method == SearchMethod::Pinyin ? m_byPinyin
                                      : m_byCode)
        ->setChecked(true);
}

void EntryGrid::focusFirstEmptyName(bool lastWhenFull) {
    m_grid->setFocus();
    // firstEmptyLine gives 0 when every line is named, and lines count from 1.
    if (const int line = m_grid->firstEmptyLine(cell::Name))
        m_grid->setCurrent(line, cell::Name);
    else if (lastWhenFull)
        m_grid->setCurrent(m_grid->lineCount(), cell::Name);
}

// ---- keys ----

bool EntryGrid::key(QKeyEvent* event) {
    // The line is kept before the echo is posted, so echoChanged works on the line the key was
    // typed in.
    m_keptLine = m_grid->currentLine();
    m_gridEcho->post();
    // Any key other than Enter goes on to the grid unconsumed.
    if (!isEnter(event))
        return false;
    m_grid->finishEditing();
    if (m_grid->isReadOnly())
        return true;
    const int line = m_keptLine;
    // Enter typed before the echo of the name's last keys: the lookup answers for the name as it stands first.
    if (m_grid->currentColumn() == cell::Name && m_echo->text() != text(line, cell::Name))
        m_echo->setText(text(line, cell::Name));
    const LineRules& r = m_rules.line;
    const auto column = [this] { return m_grid->currentColumn(); };
    // moveOn stays on the kept line, and column() is read anew at each use, so several moves
    // chain.
    const auto moveOn = [this, line, &column] { m_grid->setCurrent(line, column() + 1); };
    // The price is rewritten in the amount format; a price that is no number keeps the cursor where it is.
    if (!m_grid->rewritePrice(line, m_hooks.amountFormat()))
        return true;
    // With the default rules, Enter at amount (7) moves to location (8) and opens the list. Enter
    // at location reopens it, because 8 is not below 8. Enter at remark moves to Stop and checks
    // the filled lines, after which the cursor goes to the next line's name.
    if (r.checkLeaving.contains(column())) {
        moveOn();
        checkFilledLines();
    } else {
        if (column() < r.advanceBelow) {
            moveOn();
            if (!m_grid->rewritePrice(line, m_hooks.movedPriceFormat()))
                return true;
        }
        if (column() == cell::Location && !r.checkAfter.contains(cell::Location))
            enterAtLocation(line);
        if (r.checkAfter.contains(column())) {
            moveOn();
            checkFilledLines();
        }
    }
    // On the last line the cursor returns to that same line's name.
    if (column() == cell::Stop)
        m_grid->setCurrent(line < m_grid->lineCount() ? line + 1 : line, cell::Name);
    // Enter from the name cell with goods in the drop-down has arrived in the code column: take them.
    if (!m_dropDown->isHidden() && column() == cell::Code)
        takeGoods();
    return true;
}

// ---- the echo ----

void EntryGrid::echoChanged() {
    // After the name column's search, the column test below returns, so only quantity and price go
    // on.
    const int column = m_grid->currentColumn();
    if (column == cell::Name) {
        if (m_grid->isReadOnly() || !connected())
            return;
        if (m_dropDown->searchAndShow(searchMethod(), m_echo->text()))
            placeFloatingControls();
    }
    if (column != cell::Quantity && column != cell::Price)
        return;
    const LineRules& r = m_rules.line;
    const int line = m_keptLine;
    const int current = m_grid->currentLine();
    // A refused line returns at once, because the hook has already emptied the quantity and
    // amount.
    if (!m_hooks.quantityAllowed(line))
        return;
    const QString q = text(line, cell::Quantity);
    const QString p = text(line, cell::Price);
    const auto qv = num::parseNumber(q);
    // An empty quantity passes only when the rules do not require one.
    bool ok = qv || (!r.quantityRequired && q.isEmpty());
    if (ok && qv) {
        std::optional<TypedCheck> c;
        try {
            c = m_hooks.typedCheck(line, *qv);
        } catch (...) {
            // A quantity that could not be checked (the database gone meanwhile) is not kept; the failure is said
            // where the handler was called.
            emptyQuantity(current);
            recomputeTotals(false);
            throw;
        }
        // Both sides go through stock::round15 before the comparison, and only wanted strictly
        // above balance refuses: 5 against 5 passes.
        if (c && stock::round15(c->wanted) > stock::round15(c->balance)) {
            dialogs::beep();
            dialogs::show(m_grid->window(), platform::Application::title(), c->refusal, dialogs::Icon::None,
                          dialogs::Buttons::Ok);
            // On a stock refusal the totals are not recomputed, unlike after a conversion failure.
            emptyQuantity(current);
            return;
        }
    }
    // The amount is written only when both quantity and price hold text, so an empty price leaves
    // the amount as it is. Quantity 3 and price 2.5 give 7.5 in the amount format.
    if (ok && !q.isEmpty() && !p.isEmpty()) {
        const auto pv = num::parseNumber(p);
        ok = qv && pv;
        if (ok)
            m_grid->setText(line, cell::Amount, num::formatAmount(*qv * *pv, m_hooks.amountFormat()));
    }
    // A bad cell on any other line also fails here, because the totals parse every line.
    if (ok)
        ok = recomputeTotals(false);
    if (!ok) {
        dialogs::beep();
        if (r.reportInvalidNumber)
            dialogs::information(m_grid->window(), invalidNumberText());
        // The emptied line is the current one, not the kept line.
        emptyQuantity(current);
        if (!r.keepTotalsOnRefusal)
            recomputeTotals(false);
    }
}

// The amount is emptied together with the quantity, because it is derived from it.
void EntryGrid::emptyQuantity(int line) {
    m_grid->setText(line, cell::Quantity, QString());
    m_grid->setText(line, cell::Amount, QString());
}

void EntryGrid::takeGoods() {
    const QSqlRecord goods = m_dropDown->currentRecord();
    if (goods.isEmpty())
        return;
    m_grid->finishEditing();
    // On a refusal the drop-down closes and the line is left untouched.
    if (!m_hooks.mayTakeGoods()) {
        m_dropDown->hide();
        return;
    }
    const int line = m_grid->currentLine();
    m_grid->takeGoods(line, goods, m_hooks.pickPrice(goods));
    // The kept line is set so that later echo work targets the line just filled.
    m_keptLine = line;
    m_dropDown->hide();
    m_echo->clear();
    m_hooks.goodsTaken();
}

// ---- totals and checks ----

bool EntryGrid::recomputeTotals(bool quantityAsAmount) {
    // Exact sums of the figures as typed, each rounded once when shown.
    num::ExactSum quantity;
    num::ExactSum amount;
    bool ok = true;
    // An unparsable cell marks the result false, but the parseable cells of every line are still
    // summed.
    for (int line = 1; line <= m_grid->lineCount(); ++line) {
        for (auto [column, sum] : {std::pair{cell::Quantity, &quantity}, std::pair{cell::Amount, &amount}}) {
            const QString t = text(line, column);
            if (t.isEmpty())
                continue;
            if (const auto v = num::parseNumber(t))
                sum->add(*v);
            else
                ok = false;
        }
    }
    // With keepTotalsOnRefusal, one bad cell leaves both labels as they were. Otherwise the sums
    // of the parseable cells are shown.
    if (ok || !m_rules.line.keepTotalsOnRefusal) {
        const int places = num::maskDecimals(m_hooks.amountFormat());
        // quantityAsAmount shows the quantity with the amount's decimals, and otherwise it uses
        // totalText(-1).
        showTotals(quantityAsAmount ? quantity.fixed(places) : quantity.totalText(-1), amount.fixed(places));
    }
    return ok;
}

void EntryGrid::recomputeAmounts() {
    // A line whose quantity or price does not parse keeps its amount.
    for (int line = 1; line <= m_grid->lineCount(); ++line) {
        const auto q = num::parseNumber(text(line, cell::Quantity));
        const auto p = num::parseNumber(text(line, cell::Price));
        if (q && p)
            m_grid->setText(line, cell::Amount, num::formatAmount(*q * *p, m_hooks.amountFormat()));
    }
    recomputeTotals(false);
}

void EntryGrid::showTotals(const QString& quantity, const QString& amount) {
    m_totalQuantity->setText(quantity);
    m_totalAmount->setText(amount);
}

// Codes are compared exactly, with case counting, unlike goodsQuantity. An empty code is never a
// duplicate. The first match clears only the current line.
bool EntryGrid::refuseDuplicate() {
    const int current = m_grid->currentLine();
    const QString code = text(current, cell::Code);
    if (code.isEmpty())
        return false;
    for (int line = 1; line <= m_grid->lineCount(); ++line) {
        if (line == current || text(line, cell::Code) != code)
            continue;
        dialogs::beep();
        dialogs::information(m_grid->window(), QStringLiteral("你要录入的商品信息单据中已经存在！"));
        m_grid->clearLine(current);
        recomputeTotals(false);
        return true;
    }
    return false;
}

void EntryGrid::checkFilledLines() {
    if (const auto f = documents::checkFilledLines(m_grid->lines(), m_grid->currentLine())) {
        dialogs::beep();
        dialogs::information(m_grid->window(), f->text);
        m_grid->setFocus();
        m_grid->setCurrent(f->line, f->column);
    }
}

void EntryGrid::removeCurrentLine() {
    m_grid->finishEditing();
    m_grid->removeLine(m_grid->currentLine());
}

// The given quantity stands for the cell of `line`. Every other line whose code matches, ignoring
// case, adds its parsed quantity, with each term and the running sum rounded: "A01" passed 3 plus
// "a01" holding 2 gives 5. An empty code gives only the quantity, and unparsable quantities are
// skipped.
double EntryGrid::goodsQuantity(int line, double quantity) const {
    const QString code = text(line, cell::Code);
    double sum = stock::round15(quantity);
    for (int other = 1; other <= m_grid->lineCount(); ++other) {
        if (other == line || code.isEmpty() || text(other, cell::Code).compare(code, Qt::CaseInsensitive) != 0)
            continue;
        if (const auto q = num::parseNumber(text(other, cell::Quantity)))
            sum = stock::round15(sum + stock::round15(*q));
    }
    return sum;
}

// ---- floating controls ----

void EntryGrid::placeFloatingControls() {
    // When no row is current, -1 becomes row 0.
    const int row = qMax(m_grid->currentRow(), 0);
    // The location list and drop-down are children of the panel, so they need the viewport's
    // origin in panel coordinates. The goods button, a child of the grid, does not.
    const QPoint origin = m_grid->viewport()->mapTo(m_panel, QPoint(0, 0));
    const int y = m_grid->rowViewportPosition(row);
    const int h = m_grid->rowHeight(row);
    if (m_goodsButton) {
        // The button sits over the vertical header, below the column header and frame, and is at
        // least 18 wide.
        m_goodsButton->setGeometry(0, m_grid->horizontalHeader()->height() + m_grid->frameWidth() + y,
                                   qMax(m_grid->verticalHeader()->width(), 18), h);
        m_goodsButton->raise();
    }
    if (m_locations) {
        const int x = m_grid->columnViewportPosition(cell::Location);
        m_locations->setGeometry(origin.x() + x, origin.y() + y, m_grid->columnWidth(cell::Location), h + 4);
    }
    // The drop-down opens just under the current row, at the viewport's left edge.
    m_dropDown->move(origin.x(), origin.y() + y + h);
}

void EntryGrid::showLocations(int line) {
    m_locations->setEditText(text(line, cell::Location));
    m_locations->show();
    m_locations->raise();
}

void EntryGrid::enterAtLocation(int line) {
    // The list is placed before it is shown, so it opens over the current location cell.
    if (!m_rules.locationList)
        return;
    placeFloatingControls();
    showLocations(line);
    m_locations->setFocus();
}

void EntryGrid::cellClicked() {
    placeFloatingControls();
    // The list opens only over a location cell of an editable grid whose rules allow it, and any
    // other click hides it.
    if (m_grid->currentColumn() == cell::Location && !m_grid->isReadOnly() && m_rules.locationList)
        showLocations(m_grid->currentLine());
    else
        hideLocations();
}

void EntryGrid::fillLocations(const QString& warehouse) {
    // Filling needs the list, a warehouse name and a connection, and otherwise the list keeps its
    // items.
    if (m_locations && !warehouse.isEmpty() && connected())
        m_locations->fill(db(), warehouse);
}

void EntryGrid::hideLocations() {
    if (m_locations)
        m_locations->hide();
}

void EntryGrid::hidePopups() {
    m_grid->finishEditing();
    m_dropDown->hide();
    hideLocations();
}

void EntryGrid::clear() {
    m_grid->finishEditing();
    if (m_locations)
        m_locations->setEditText(QString());
    m_totalQuantity->clear();
    m_totalAmount->clear();
    m_grid->clearAll();
    m_grid->setCurrent(1, cell::Name);
    m_dropDown->hide();
    // The blocker keeps the emptying of the echo from running echoChanged and its live search.
    const QSignalBlocker quiet(m_echo);
    m_echo->clear();
}

void EntryGrid::setReadOnly(bool readOnly) {
    m_grid->setReadOnly(readOnly);
    if (m_goodsButton)
        m_goodsButton->setEnabled(!readOnly);
    // Every grid action, N1 included, follows the read-only state. Leaving read-only does not
    // reopen the popups.
    for (QAction* a : m_grid->actions())
        a->setEnabled(!readOnly);
    if (readOnly) {
        m_dropDown->hide();
        hideLocations();
    }
}

// ---- drafts and stored documents ----

void EntryGrid::writeTo(Draft& d, bool shownTotals) const {
    // Every named line goes into namedLines, complete or not. Only complete lines go into lines,
    // and figures that do not parse become 0.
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
    if (shownTotals) {
        d.shownQuantity = num::parseNumber(m_totalQuantity->text());
        d.shownAmount = num::parseNumber(m_totalAmount->text());
    }
}

void EntryGrid::load(const QList<DraftLine>& lines, const QString& amountFormat) {
    // The grid grows to fit, and it never shrinks. Cells of lines beyond those loaded are not
    // touched here.
    if (lines.size() > m_grid->lineCount())
        m_grid->setLineCount(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const DraftLine& l = lines.at(i);
        // The ten texts fill columns Name to Remark in order, leaving Stop alone. Quantity and
        // price are written plain, and the amount in the given format.
        const QStringList cells{l.jm,
                                l.bm,
                                l.xh,
                                l.gg,
                                l.dw,
                                num::plainNumber(l.sl),
                                num::plainNumber(l.price),
                                num::formatAmount(l.je, amountFormat),
                                l.hw,
                                l.remark};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setText(i + 1, c, cells.at(c));
    }
}

} // namespace documents
