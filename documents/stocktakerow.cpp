#include "stocktakerow.h"

#include "common/number.h"

namespace documents {

StocktakeRow::StocktakeRow(std::initializer_list<QString> texts) {
    int column = 0;
    for (const QString& t : texts) {
        if (column >= pd::Columns)
            break;
        setText(column++, t);
    }
}

QString StocktakeRow::text(int column) const {
    if (column < 0 || column >= pd::Columns)
        return {};
    if (!isFigure(column))
        return m_texts[textSlot(column)];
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
    if (!isFigure(column))
        return m_texts[textSlot(column)].isEmpty();
    const int f = figureSlot(column);
    return m_forms[f] == Form::Empty || (m_forms[f] == Form::Typed && m_typed.at(f).isEmpty());
}

std::optional<double> StocktakeRow::number(int column) const {
    if (!isFigure(column))
        return std::nullopt;
    const int f = figureSlot(column);
    switch (m_forms[f]) {
    case Form::Empty:
        return std::nullopt;
    case Form::Plain:
    case Form::Amount:
        return m_values[f];
    case Form::Typed:
        return num::parseNumber(m_typed.at(f));
    }
    return std::nullopt;
}

void StocktakeRow::setText(int column, const QString& text) {
    if (column < 0 || column >= pd::Columns)
        return;
    if (!isFigure(column)) {
        m_texts[textSlot(column)] = text;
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

void StocktakeRow::clear(int column) {
    if (!isFigure(column)) {
        if (column >= 0 && column < pd::Columns)
            m_texts[textSlot(column)].clear();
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
    w.date = m_texts[textSlot(pd::Date)];
    w.typed = m_typed;
    return w;
}

bool StocktakeRow::sameWork(const Work& before) const {
    const int first = figureSlot(pd::Quantity);
    for (int i = 0; i < 5; ++i) {
        const Form form = m_forms[first + i];
        if (quint8(form) != before.forms[i])
            return false;
        if (form == Form::Typed ? m_typed.at(first + i) != before.typed.value(first + i)
                                : m_values[first + i] != before.values[i] || m_decimals[first + i] != before.decimals[i])
            return false;
    }
    return m_texts[textSlot(pd::Date)] == before.date;
}

bool StocktakeRow::operator==(const StocktakeRow& other) const {
    for (int c = 0; c < pd::Columns; ++c)
        if (text(c) != other.text(c))
            return false;
    return true;
}

} // namespace documents
