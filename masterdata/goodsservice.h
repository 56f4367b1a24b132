#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <optional>

// The goods dialog's fields as typed.
struct GoodsInput {
    QString bm, jm, qm, xh, gg, dw, dj, rbdj, cshw, sslb, jjsx, jjxx, bz;
};

// Why a save is refused: the text shown and the dialog field that gets the focus.
struct GoodsRefusal {
    QString message;
    QString field;
};

// Adding and changing goods: checks, stored values (prices rounded to the set's amount format, pinyin initials of
// the short name) and the change with its cascade in one transaction.
class GoodsService {
public:
    GoodsService(const QSqlDatabase& db, const QString& mask) : m_db(db), m_mask(mask) {}

    // The first reason the save cannot go ahead, nothing when it can. Nothing is written.
    std::optional<GoodsRefusal> validate(const GoodsInput& input, bool adding) const;
    // The values written: dj/rbdj rounded (0 when empty), jjsx (0 when empty), jjxx only when filled, py.
    QVariantMap values(const GoodsInput& input) const;

    // Both validate first and throw Failure with the refusal text (or sql::Error with the database's) without
    // writing.
    void add(const GoodsInput& input) const;
    // The goods with code input.bm: its row, py and the cascade into documents and stock in one transaction.
    void modify(const GoodsInput& input) const;

private:
    QSqlDatabase m_db;
    QString m_mask;
};
