#include "stocktakerow.h"

#include "common/number.h"

#include <cstring>
#include <limits>

namespace documents {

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

QString StocktakeRow::text(int column) const {
    if (column < 0 || column >= pd::Columns)
        return {};
    if (column == pd::Date)
        return m_date;
    if (isName(column)) {
        if (nullName(column))
            return {};
        const QByteArrayView bytes = nameBytes(column);
        // An empty name that is not null stays so, as it was read.
        return bytes.isEmpty() ? QStringLiteral("") : QString::fromUtf8(bytes);
    }
    const int f = figureSlot(column);
    switch (m_forms[f]) {
    case Form::Empty:
        return {};
    case Form::Plain:
        return num::plainNumber(m_values[f]);
    case Form::Amount:
        return num::formatAmount(m_values[f], int(m_decimals[f]));
    case Form::Typed:
        return m_typed.at(f);
    }
    return {};
}

bool StocktakeRow::isEmpty(int column) const {
    if (column < 0 || column >= pd::Columns)
        return true;
    if (column == pd::Date)
        return m_date.isEmpty();
    if (isName(column))
        return m_at[column + 1] == m_at[column];
    const int f = figureSlot(column);
    return m_forms[f] == Form::Empty || (m_forms[f] == Form::Typed && m_typed.at(f).isEmpty());
}

std::optional<double> StocktakeRow::typedNumber(int figure) const {
    if (m_forms[figure] == Form::Typed)
        return num::parseNumber(m_typed.at(figure));
    return std::nullopt;
}

void StocktakeRow::setText(int column, const QString& text) {
    if (column < 0 || column >= pd::Columns)
        return;
    if (column == pd::Date) {
        m_date = text;
        return;
    }
    if (isName(column)) {
        std::array<QString, kNames> names;
        for (int i = 0; i < kNames; ++i)
            names[i] = i == column ? text : this->text(i);
        setNames(names);
        return;
    }
    const int f = figureSlot(column);
    if (text.isEmpty()) {
        clear(column);
        return;
    }
    if (m_typed.isEmpty())
        m_typed.resize(8);
    m_typed[f] = text;
    m_forms[f] = Form::Typed;
    m_values[f] = 0;
}

void StocktakeRow::setNumber(int column, double value) {
    if (!isFigure(column))
        return;
    const int f = figureSlot(column);
    if (m_forms[f] == Form::Typed)
        m_typed[f].clear();
    m_forms[f] = Form::Plain;
    m_decimals[f] = 0;
    m_values[f] = value;
}

void StocktakeRow::setAmount(int column, double value, int decimals) {
    if (!isFigure(column))
        return;
    const int f = figureSlot(column);
    if (m_forms[f] == Form::Typed)
        m_typed[f].clear();
    decimals = qBound(0, decimals, 6);
    m_forms[f] = Form::Amount;
    m_decimals[f] = quint8(decimals);
    m_values[f] = num::roundAmount(value, decimals);
}

void StocktakeRow::setListedFigures(const std::array<double, 8>& values, quint8 nulls, int decimals) {
    decimals = qBound(0, decimals, 6);
    for (int f = 0; f < 8; ++f) {
        if (m_forms[f] == Form::Typed)
            m_typed[f].clear();
        const int column = pd::BookQuantity + f;
        if (column == pd::BookAmount || column == pd::Amount || column == pd::DiffAmount) {
            m_forms[f] = Form::Amount;
            m_decimals[f] = quint8(decimals);
            m_values[f] = num::roundAmount(values[f], decimals);
        } else {
            const bool null = nulls & (1u << f);
            m_forms[f] = null ? Form::Empty : Form::Plain;
            m_decimals[f] = 0;
            m_values[f] = null ? 0 : values[f];
        }
    }
}

void StocktakeRow::clear(int column) {
    if (!isFigure(column)) {
        if (column >= 0 && column < pd::Columns)
            setText(column, QString());
        return;
    }
    const int f = figureSlot(column);
    if (m_forms[f] == Form::Typed)
        m_typed[f].clear();
    m_forms[f] = Form::Empty;
    m_values[f] = 0;
}

void StocktakeRow::copyCell(int column, const StocktakeRow& from, int fromColumn) {
    if (isFigure(column) && isFigure(fromColumn)) {
        const int f = figureSlot(fromColumn);
        switch (from.m_forms[f]) {
        case Form::Empty:
            clear(column);
            return;
        case Form::Plain:
            setNumber(column, from.m_values[f]);
            return;
        case Form::Amount:
            setAmount(column, from.m_values[f], from.m_decimals[f]);
            return;
        case Form::Typed:
            setText(column, from.m_typed.at(f));
            return;
        }
    }
    setText(column, from.text(fromColumn));
}

bool StocktakeRow::sameCell(int column, const StocktakeRow& other) const {
    if (isName(column))
        return nullName(column) == other.nullName(column) && nameBytes(column) == other.nameBytes(column);
    if (!isFigure(column))
        return text(column) == other.text(column);
    const int f = figureSlot(column);
    if (m_forms[f] != other.m_forms[f])
        return false;
    switch (m_forms[f]) {
    case Form::Empty:
        return true;
    case Form::Plain:
        return m_values[f] == other.m_values[f];
    case Form::Amount:
        return m_values[f] == other.m_values[f] && m_decimals[f] == other.m_decimals[f];
    case Form::Typed:
        return m_typed.at(f) == other.m_typed.at(f);
    }
    return false;
}

bool StocktakeRow::sameText(int column, int otherColumn) const {
    if (isFigure(column) && isFigure(otherColumn)) {
        const int a = figureSlot(column), b = figureSlot(otherColumn);
        // Equal numbers in one form are written alike; anything else is compared as written.
        if (m_forms[a] == m_forms[b] && m_forms[a] != Form::Typed &&
            (m_forms[a] == Form::Empty || (m_values[a] == m_values[b] && m_decimals[a] == m_decimals[b])))
            return true;
    }
    return text(column) == text(otherColumn);
}

StocktakeRow::Work StocktakeRow::work() const {
    Work w;
    const int first = figureSlot(pd::Quantity);
    for (int i = 0; i < 5; ++i) {
        w.values[i] = m_values[first + i];
        w.forms[i] = quint8(m_forms[first + i]);
        w.decimals[i] = m_decimals[first + i];
    }
    w.date = m_date;
    w.typed = m_typed;
    return w;
}

bool StocktakeRow::sameWork(const Work& before) const {
    const int first = figureSlot(pd::Quantity);
    for (int i = 0; i < 5; ++i) {
        const Form form = m_forms[first + i];
        if (quint8(form) != before.forms[i])
            return false;
        if (form == Form::Typed
                ? m_typed.at(first + i) != before.typed.value(first + i)
                : m_values[first + i] != before.values[i] || m_decimals[first + i] != before.decimals[i])
            return false;
    }
    return m_date == before.date;
}

bool StocktakeRow::resetWork(int decimals, const QString& today) {
    decimals = qBound(0, decimals, 6);
    // As setNumber(), setAmount() and setText() would leave them, compared as sameWork() compares.
    constexpr Form kForms[5] = {Form::Plain, Form::Amount, Form::Amount, Form::Plain, Form::Amount};
    const double zero = num::roundAmount(0, decimals);
    const int first = figureSlot(pd::Quantity);
    bool changed = m_date != today;
    for (int i = 0; i < 5; ++i) {
        const int f = first + i;
        const quint8 places = kForms[i] == Form::Amount ? quint8(decimals) : quint8(0);
        const double value = kForms[i] == Form::Amount ? zero : 0.0;
        if (m_forms[f] == Form::Typed)
            m_typed[f].clear();
        if (m_forms[f] != kForms[i] || m_values[f] != value || m_decimals[f] != places)
            changed = true;
        m_forms[f] = kForms[i];
        m_values[f] = value;
        m_decimals[f] = places;
    }
    m_date = today;
    return changed;
}

bool StocktakeRow::operator==(const StocktakeRow& other) const {
    for (int c = 0; c < pd::Columns; ++c)
        if (text(c) != other.text(c))
            return false;
    return true;
}

void StocktakeNames::set(StocktakeRow& row, const std::array<QByteArrayView, StocktakeRow::kNames>& names) {
    if (!m_block)
        m_block = new StocktakeRow::Block;
    size_t total = 0;
    for (const QByteArrayView& n : names)
        total += size_t(n.size());
    if (m_block->bytes.size() + total > std::numeric_limits<quint32>::max())
        m_block = new StocktakeRow::Block; // the rows' offsets are 32 bits
    std::string& bytes = m_block->bytes;
    size_t at = bytes.size();
    bytes.resize(at + total);
    quint8 nulls = 0;
    for (int i = 0; i < StocktakeRow::kNames; ++i) {
        row.m_at[i] = quint32(at);
        if (!names[i].isEmpty())
            std::memcpy(bytes.data() + at, names[i].data(), size_t(names[i].size()));
        at += size_t(names[i].size());
        if (names[i].isNull())
            nulls |= quint8(1u << i);
    }
    row.m_at[StocktakeRow::kNames] = quint32(at);
    row.m_nullNames = nulls;
    if (row.m_block != m_block)
        row.m_block = m_block;
}

void StocktakeNames::restart() {
    if (m_block && m_block->ref.loadRelaxed() == 1)
        m_block->bytes.clear();
    else
        m_block.reset();
}

} // namespace documents
