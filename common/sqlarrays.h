#pragma once
#include <QString>
#include <QVariant>

// PostgreSQL array values, each bound as one text ("… FROM unnest(?::text[], ?::float8[]) …"): a statement over
// many rows keeps one text whatever their count, so the server prepares it once and parses two values, not two
// hundred.
namespace sql {

// One array's literal, built an element at a time.
class ArrayText {
public:
    // A text as the driver binds a QString: a null QString is NULL, any other its characters (the empty text too).
    ArrayText& add(const QString& text);
    // A text that is NULL when empty, as the windows leave an empty field.
    ArrayText& addFilled(const QString& text);
    ArrayText& add(double value);
    ArrayText& add(qint64 value);
    ArrayText& addNull();
    int size() const { return m_count; }
    // The literal ("{…}"), or NULL when every element is NULL: a column empty on every row costs one NULL.
    QVariant value() const;

private:
    void next();
    QString m_text = QStringLiteral("{");
    int m_count = 0;
    bool m_anyValue = false;
};

} // namespace sql
