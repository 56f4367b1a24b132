#pragma once
#include "querycriteria.h"

#include <QString>
#include <QVariantList>

// A criteria condition as SQL text with its bound values: pieces start with " and" and follow a fixed guard.
namespace queries {

struct Condition : Bound {
    void add(const QString& piece, const QVariantList& pieceValues = {}) {
        text += QLatin1Char(' ') + piece;
        values += pieceValues;
    }
    // "and <column>=?" when the box is ticked and the value is not empty.
    void addEqual(const QString& column, bool ticked, const QString& value) {
        if (ticked && !value.isEmpty())
            add(QStringLiteral("and %1=?").arg(column), {value});
    }
};

// A grid column of the stock lists.
inline GridColumn column(const char* field, const char* title, int width, ColumnKind kind = ColumnKind::Text) {
    GridColumn c;
    c.field = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.kind = kind;
    return c;
}

// A text criterion: its check box and its value.
struct TextCriterion {
    bool ticked = false;
    QString text;
    bool applies() const { return ticked && !text.isEmpty(); }
};

} // namespace queries
