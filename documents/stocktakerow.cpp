/*
 * Keeps one stocktake row in little memory and converts its cells to and from the texts the grid
 * shows. Names are UTF-8 bytes appended to a shared Block through StocktakeNames, located by the
 * m_at offsets and a null bit per name. The date is a Julian day or one of three marker values.
 * Each of the eight figures is a kind byte plus a double, and typed figure or date texts live in a
 * Typed block made on first use. text() formats a cell from its form, and setText and the setters
 * choose the form. Reset, work() and sameWork() set and compare the working cells of many rows
 * cheaply.
 */
#include "stocktakerow.h"
#include "entrychecks.h"

#include "common/number.h"

#include <QDate>
#include <algorithm>
#include <cstring>

namespace documents {
namespace {

// The day of a text of the yyyy-MM-dd form (which it gives back written out again); nothing for any other text.
template <typename Char> std::optional<qint32> dayOf(const Char* text, qsizetype size) {
    // Only the exact shape dddd-dd-dd is read. The length and both dashes are checked before any
    // digit is looked at, so the indices used below are always in range.
    if (size != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // parts holds year, month and day, taken from the half-open spans [0,4), [5,7) and [8,10).
    // Each digit shifts its part by ten, so "0042" gives 42.
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, to[3] = {4, 7, 10};
    for (int p = 0; p < 3; ++p)
        for (int i = from[p]; i < to[p]; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    // The range is checked before a QDate is built, so an impossible month such as 13 gives
    // nothing rather than the day of an invalid date.
    if (!QDate::isValid(parts[0], parts[1], parts[2]))
        return std::nullopt;
    return qint32(QDate(parts[0], parts[1], parts[2]).toJulianDay());
}

// Reads the string's UTF-16 units directly, with no conversion to bytes.
std::optional<qint32> dayOf(const QString& text) {
    return dayOf(text.utf16(), text.size());
}

// The inverse of dayOf: a four-digit year, month and day, each zero-padded. For example, y=987,
// m=3, d=5 gives "0987-03-05", so a day read by dayOf is written back as the same text.
QString dayText(qint32 day) {
    int y = 0, m = 0, d = 0;
    QDate::fromJulianDay(day).getDate(&y, &m, &d);
    const char16_t text[10] = {char16_t('0' + y / 1000),
                               char16_t('0' + y / 100 % 10),
                               char16_t('0' + y / 10 % 10),
                               char16_t('0' + y % 10),
                               u'-',
                               char16_t('0' + m / 10),
                               char16_t('0' + m % 10),
                               u'-',
                               char16_t('0' + d / 10),
                               char16_t('0' + d % 10)};
    // char16_t and QChar share one 16-bit layout, so the array can be taken as ten QChars.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// A null text that typedText can return by reference while the row has no Typed block.
const QString kNoText;

} // namespace

// Texts past pd::Columns are ignored, and names not given stay null. Names are gathered first so
// that setNames appends all six at once, while the date and the figures are set as they come.
StocktakeRow::StocktakeRow(std::initializer_list<QString> texts) {
    std::array<QString, kNames> names;
    int column = 0;
    for (const QString& t : texts) {
        if (column >= pd::Columns)
            break;
        if (isName(column))
            names[column] = t;
        else
            setText(column, t);
        ++column;
    }
    setNames(names);
}

// Each name goes to a new StocktakeNames as UTF-8, so the row gets a block holding only its own
// six names. A null QString becomes a null view, which keeps its null bit. An empty one becomes a
// zero-length view, which does not set the bit. bytes must outlive set(), which copies the views.
void StocktakeRow::setNames(const std::array<QString, kNames>& names) {
    StocktakeNames block;
    std::array<QByteArray, kNames> bytes;
    std::array<QByteArrayView, kNames> views;
    for (int i = 0; i < kNames; ++i) {
        bytes[i] = names[i].toUtf8();
        views[i] = names[i].isNull() ? QByteArrayView() : QByteArrayView(bytes[i].constData(), bytes[i].size());
    }
    block.set(*this, views);
}

const QString& StocktakeRow::typedText(int slot) const {
    return m_typed ? m_typed->texts[slot] : kNoText;
}

// The block is created on first write. Writing through the QSharedDataPointer detaches a block
// that is shared with a copied row or a Work, so those keep their texts.
void StocktakeRow::setTypedText(int slot, const QString& text) {
    if (!m_typed)
        m_typed = new Typed;
    m_typed->texts[slot] = text;
}

// The three markers sit at the very bottom of qint32, so the switch catches them and any other
// value is a day.
QString StocktakeRow::dateText() const {
    switch (m_day) {
    case kNoDate:
        return {};
    case kEmptyDate:
        // Empty but not null, unlike the null text that kNoDate gives, so text() returns the date
        // the way it came.
        return QStringLiteral("");
    case kDateText:
        return typedText(kDateSlot);
    }
    return dayText(m_day);
}

// A null text, an empty text, a yyyy-MM-dd day and any other text each get their own state. Only
// the last keeps its text, in kDateSlot, and marks the day kDateText.
void StocktakeRow::setDate(const QString& text) {
    if (text.isNull()) {
        m_day = kNoDate;
    } else if (text.isEmpty()) {
        m_day = kEmptyDate;
    } else if (const std::optional<qint32> day = dayOf(text)) {
        m_day = *day;
    } else {
        setTypedText(kDateSlot, text);
        m_day = kDateText;
    }
}

// Parses the listed bytes directly, so the common case of a day needs no QString. Only other texts
// are decoded and passed to setDate, which re-checks them and ends at kDateText.
void StocktakeRow::setListedDate(QByteArrayView text) {
    if (text.isNull())
        m_day = kNoDate;
    else if (text.isEmpty())
        m_day = kEmptyDate;
    else if (const std::optional<qint32> day = dayOf(text.data(), text.size()))
        m_day = *day;
    else
        setDate(QString::fromUtf8(text));
}

// A column out of range reads as a null text.
QString StocktakeRow::text(int column) const {
    if (column < 0 || column >= pd::Columns)
        return {};
    if (column == pd::Date)
        return dateText();
    if (isName(column)) {
        if (nullName(column))
            return {};
        const QByteArrayView bytes = nameBytes(column);
        // An empty name that is not null stays so, as it was read.
        return bytes.isEmpty() ? QStringLiteral("") : QString::fromUtf8(bytes);
    }
    const int f = figureSlot(column);
    switch (form(f)) {
    case Form::Empty:
        return {};
    case Form::Plain:
        return num::plainNumber(m_values[f]);
    case Form::Amount:
        return num::formatAmount(m_values[f], places(f));
    case Form::Typed:
        return typedText(f);
    }
    return {};
}

// The date is empty only as kNoDate or kEmptyDate. A name is empty when its two offsets meet,
// whether it is null or not. A typed figure counts as empty when its text is empty.
bool StocktakeRow::isEmpty(int column) const {
    if (column < 0 || column >= pd::Columns)
        return true;
    if (column == pd::Date)
        return m_day == kNoDate || m_day == kEmptyDate;
    if (isName(column))
        return m_at[column + 1] == m_at[column];
    const int f = figureSlot(column);
    return form(f) == Form::Empty || (form(f) == Form::Typed && typedText(f).isEmpty());
}

// number() sends only Typed figures here, and parseNumber's result is returned only after
// keepsEveryDigit has accepted the text.
std::optional<double> StocktakeRow::typedNumber(int figure) const {
    // A number the stock cannot hold to its last digit reads as none, so that it is never kept rounded.
    if (form(figure) == Form::Typed && keepsEveryDigit(typedText(figure)))
        return num::parseNumber(typedText(figure));
    return std::nullopt;
}

// Columns out of range are ignored. The date and the names have their own paths, and any non-blank
// figure text is kept as Typed.
void StocktakeRow::setText(int column, const QString& text) {
    if (column < 0 || column >= pd::Columns)
        return;
    if (column == pd::Date) {
        setDate(text);
        return;
    }
    // All six names are rebuilt from their current texts, with this one replaced, and appended
    // again to a new block. The old bytes stay where they were for any row still sharing them.
    if (isName(column)) {
        std::array<QString, kNames> names;
        for (int i = 0; i < kNames; ++i)
            names[i] = i == column ? text : this->text(i);
        setNames(names);
        return;
    }
    const int f = figureSlot(column);
    // A blank figure is an empty one, as a clerk means it.
    if (text.trimmed().isEmpty()) {
        clear(column);
        return;
    }
    // A typed figure keeps its text with a zero value, and number() reads it through typedNumber.
    setTypedText(f, text);
    m_kinds[f] = kind(Form::Typed, 0);
    m_values[f] = 0;
}

void StocktakeRow::setNumber(int column, double value) {
    if (!isFigure(column))
        return;
    const int f = figureSlot(column);
    m_kinds[f] = kind(Form::Plain, 0);
    m_values[f] = value;
}

void StocktakeRow::setAmount(int column, double value, int decimals) {
    if (!isFigure(column))
        return;
    const int f = figureSlot(column);
    // Places are bounded to 0..6 so they fit above the form bits of the kind byte. The value is
    // stored already rounded, so it equals what its text reads as.
    decimals = qBound(0, decimals, 6);
    m_kinds[f] = kind(Form::Amount, decimals);
    m_values[f] = num::roundAmount(value, decimals);
}

// values[f] belongs to column BookQuantity + f, from the book quantity to the difference amount.
void StocktakeRow::setListedFigures(const std::array<double, 8>& values, quint8 nulls, int decimals) {
    decimals = qBound(0, decimals, 6);
    // A row without a counted quantity is not counted: its counted amount and differences read empty, as the grid
    // shows a row whose counted quantity is emptied, whatever the stock row keeps of them.
    const bool uncounted = nulls & (1u << figureSlot(pd::Quantity));
    for (int f = 0; f < 8; ++f) {
        const int column = pd::BookQuantity + f;
        if (uncounted && (column == pd::Amount || column == pd::DiffQuantity || column == pd::DiffAmount)) {
            m_kinds[f] = kind(Form::Empty, 0);
            m_values[f] = 0;
        } else if (column == pd::BookAmount || column == pd::Amount || column == pd::DiffAmount) {
            m_kinds[f] = kind(Form::Amount, decimals);
            m_values[f] = num::roundAmount(values[f], decimals);
        } else {
            const bool null = nulls & (1u << f);
            m_kinds[f] = kind(null ? Form::Empty : Form::Plain, 0);
            m_values[f] = null ? 0 : values[f];
        }
    }
}

// A cell that is not a figure is cleared by a null text, which gives a null name or kNoDate. A
// column out of range does nothing.
void StocktakeRow::clear(int column) {
    if (!isFigure(column)) {
        if (column >= 0 && column < pd::Columns)
            setText(column, QString());
        return;
    }
    const int f = figureSlot(column);
    m_kinds[f] = kind(Form::Empty, 0);
    m_values[f] = 0;
}

// Between two figures the source's form, value and places are copied exactly, without re-reading
// its text. Any other pairing copies the shown text and lets setText choose the form.
void StocktakeRow::copyCell(int column, const StocktakeRow& from, int fromColumn) {
    if (isFigure(column) && isFigure(fromColumn)) {
        const int f = figureSlot(fromColumn);
        switch (from.form(f)) {
        case Form::Empty:
            clear(column);
            return;
        case Form::Plain:
            setNumber(column, from.m_values[f]);
            return;
        case Form::Amount:
            setAmount(column, from.m_values[f], from.places(f));
            return;
        case Form::Typed:
            setText(column, from.typedText(f));
            return;
        }
    }
    setText(column, from.text(fromColumn));
}

// Figures compare the whole kind byte first. So a Plain 5 differs from an Amount 5, and an amount
// with 2 places differs from one with 3 even at equal values.
bool StocktakeRow::sameCell(int column, const StocktakeRow& other) const {
    if (isName(column))
        return nullName(column) == other.nullName(column) && nameBytes(column) == other.nameBytes(column);
    if (!isFigure(column))
        return text(column) == other.text(column);
    const int f = figureSlot(column);
    if (m_kinds[f] != other.m_kinds[f])
        return false;
    switch (form(f)) {
    case Form::Empty:
        return true;
    case Form::Plain:
    case Form::Amount:
        return m_values[f] == other.m_values[f];
    case Form::Typed:
        return typedText(f) == other.typedText(f);
    }
    return false;
}

bool StocktakeRow::sameText(int column, int otherColumn) const {
    if (isFigure(column) && isFigure(otherColumn)) {
        const int a = figureSlot(column), b = figureSlot(otherColumn);
        // Equal numbers in one form are written alike; anything else is compared as written.
        if (m_kinds[a] == m_kinds[b] && form(a) != Form::Typed &&
            (form(a) == Form::Empty || m_values[a] == m_values[b]))
            return true;
        // A figure that is filled is never written empty (a typed one emptied is empty).
        if ((form(a) == Form::Empty) != (form(b) == Form::Empty))
            return false;
    }
    return text(column) == text(otherColumn);
}

// Copies slots 3..7 (counted quantity, price, amount, difference quantity, difference amount) and
// the date. Typed is shared rather than copied, and a later setTypedText on the row detaches the
// row, so the Work keeps the texts as they were.
StocktakeRow::Work StocktakeRow::work() const {
    Work w;
    const int first = figureSlot(pd::Quantity);
    for (int i = 0; i < 5; ++i) {
        w.values[i] = m_values[first + i];
        w.kinds[i] = m_kinds[first + i];
    }
    w.day = m_day;
    w.typed = m_typed;
    return w;
}

// Kinds are compared first, then the text for a typed figure and the value otherwise. The date
// compares as sameDate does.
bool StocktakeRow::sameWork(const Work& before) const {
    const auto typedBefore = [&](int slot) -> const QString& {
        return before.typed ? before.typed->texts[slot] : kNoText;
    };
    const int first = figureSlot(pd::Quantity);
    for (int i = 0; i < 5; ++i) {
        const int f = first + i;
        if (m_kinds[f] != before.kinds[i])
            return false;
        if (form(f) == Form::Typed ? typedText(f) != typedBefore(f) : m_values[f] != before.values[i])
            return false;
    }
    return sameDate(m_day, typedText(kDateSlot), before.day, typedBefore(kDateSlot));
}

// Static so that a Work's saved day and typed text compare the same way as a row's own.
bool StocktakeRow::sameDate(qint32 a, const QString& aText, qint32 b, const QString& bText) {
    // As texts compare: no date reads as an empty one.
    if (a == kEmptyDate)
        a = kNoDate;
    if (b == kEmptyDate)
        b = kNoDate;
    // Only kDateText needs its texts compared; a day or another marker is equal by value alone.
    return a == b && (a != kDateText || aText == bText);
}

// The kinds and values are built once. The counted quantity and difference quantity are plain 0,
// and the price, amount and difference amount are zero amounts rounded to decimals. The date goes
// through a scratch row's setDate, so today becomes a day, or kDateText with its text kept in
// m_text.
StocktakeRow::Reset::Reset(int decimals, const QString& today) : m_text(today) {
    // As setNumber(), setAmount() and setText() leave them.
    decimals = qBound(0, decimals, 6);
    const double zero = num::roundAmount(0, decimals);
    m_kinds = {kind(Form::Plain, 0), kind(Form::Amount, decimals), kind(Form::Amount, decimals), kind(Form::Plain, 0),
               kind(Form::Amount, decimals)};
    m_values = {0.0, zero, zero, 0.0, zero};
    StocktakeRow r;
    r.setDate(today);
    m_day = r.m_day;
}

// Only slots 3 and 4 (the two differences) are overwritten, and only when the quantity and price
// read the same as the book's. changed records whether either kind or value differed.
bool StocktakeRow::zeroUnchanged(const Reset& reset, bool dated) {
    bool changed = false;
    if (sameText(pd::Quantity, pd::BookQuantity) && sameText(pd::Price, pd::BookPrice)) {
        // The differences as `reset` makes them.
        const int first = figureSlot(pd::Quantity);
        for (int i = 3; i < 5; ++i) {
            changed |= m_kinds[first + i] != reset.m_kinds[i] || m_values[first + i] != reset.m_values[i];
            m_kinds[first + i] = reset.m_kinds[i];
            m_values[first + i] = reset.m_values[i];
        }
    }
    if (dated && (m_day != reset.m_day || m_day == kDateText))
        changed = resetDate(reset) || changed;
    return changed;
}

// Compares before writing. A typed reset date goes through setDate, which puts its text in this
// row's kDateSlot.
bool StocktakeRow::resetDate(const Reset& reset) {
    const bool changed = !sameDate(m_day, typedText(kDateSlot), reset.m_day, reset.m_text);
    if (reset.m_day == kDateText)
        setDate(reset.m_text);
    else
        m_day = reset.m_day;
    return changed;
}

// Compares all fifteen texts, so rows whose forms differ but read the same are equal.
bool StocktakeRow::operator==(const StocktakeRow& other) const {
    for (int c = 0; c < pd::Columns; ++c)
        if (text(c) != other.text(c))
            return false;
    return true;
}

// Returns the place for count more bytes. When they do not fit, the buffer becomes max(2×capacity,
// size+count, 4096) and the used bytes are copied. For example, capacity 4096, size 4000 and count
// 200 give 8192. Rows hold offsets, not pointers, so they stay valid.
char* StocktakeRow::Block::grow(size_t count) {
    if (size + count > capacity) {
        const size_t wanted = std::max({capacity * 2, size + count, size_t(4096)});
        std::unique_ptr<char[]> more(new char[wanted]);
        if (size)
            std::memcpy(more.get(), bytes.get(), size);
        bytes = std::move(more);
        capacity = wanted;
    }
    char* at = bytes.get() + size;
    size += count;
    return at;
}

// Appends the six names one after another and records their start offsets. m_at[kNames] closes the
// last span, so name i runs from m_at[i] to m_at[i+1]. A null name adds no bytes and sets its bit.
void StocktakeNames::set(StocktakeRow& row, const std::array<QByteArrayView, StocktakeRow::kNames>& names) {
    if (!m_block)
        m_block = new StocktakeRow::Block;
    size_t total = 0;
    for (const QByteArrayView& n : names)
        total += size_t(n.size());
    // Past 32-bit offsets a fresh block is started. Rows on the old block keep it through their
    // own references.
    if (m_block->size + total > std::numeric_limits<quint32>::max())
        m_block = new StocktakeRow::Block; // the rows' offsets are 32 bits
    size_t at = m_block->size;
    // Grown before the loop, so `to` points into the buffer as it stands after any reallocation.
    char* to = m_block->grow(total);
    quint8 nulls = 0;
    for (int i = 0; i < StocktakeRow::kNames; ++i) {
        row.m_at[i] = quint32(at);
        const size_t size = size_t(names[i].size());
        if (size)
            std::memcpy(to, names[i].data(), size);
        to += size;
        at += size;
        if (names[i].isNull())
            nulls |= quint8(1u << i);
    }
    row.m_at[StocktakeRow::kNames] = quint32(at);
    row.m_nullNames = nulls;
    // Assigns only when the row is not already on this block, which saves reference counting for
    // consecutive rows.
    if (row.m_block != m_block)
        row.m_block = m_block;
}

// A repeat of the last remembered text reuses its day. A null view and an empty one compare equal
// as bytes, so m_lastNull tells them apart.
void StocktakeDates::set(StocktakeRow& row, QByteArrayView text) {
    if (m_known && text.isNull() == m_lastNull && text == QByteArrayView(m_last.data(), qsizetype(m_last.size()))) {
        row.m_day = m_day;
        return;
    }
    row.setListedDate(text);
    // A date kept as typed text is not remembered, because its text lives in the row's own Typed
    // block. The next row is parsed again.
    m_known = row.m_day != StocktakeRow::kDateText;
    if (m_known) {
        // An empty view may have no data pointer, so it is cleared instead of assigned.
        if (text.isEmpty())
            m_last.clear();
        else
            m_last.assign(text.data(), size_t(text.size()));
        m_lastNull = text.isNull();
        m_day = row.m_day;
    }
}

// With a reference count of 1, only this object holds the block, so its bytes are reused from the
// start. Otherwise rows still point into it, so it is dropped and set() starts a new one.
void StocktakeNames::restart() {
    if (m_block && m_block->ref.loadRelaxed() == 1)
        m_block->size = 0;
    else
        m_block.reset();
}

} // namespace documents
