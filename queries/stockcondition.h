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

// 货品编码, 仓库名称 and 单位 over the stock balance (the alert and zero-stock windows, the logs).
struct GoodsFilter {
    TextCriterion code;      // bm
    TextCriterion warehouse; // ckmc
    TextCriterion unit;      // dw
};

// The filter's pieces in that order, each column named with `prefix` ("库存信息表." where a join needs it).
inline void addGoodsFilter(Condition& w, const GoodsFilter& f, const QString& prefix = {}) {
    w.addEqual(prefix + QStringLiteral("bm"), f.code.ticked, f.code.text);
    w.addEqual(prefix + QStringLiteral("ckmc"), f.warehouse.ticked, f.warehouse.text);
    w.addEqual(prefix + QStringLiteral("dw"), f.unit.ticked, f.unit.text);
}

} // namespace queries
