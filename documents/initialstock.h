#pragma once
#include "entrychecks.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace documents {

// Opening balances: one new stock row per complete line of one warehouse, logged in csrk. Goods that already have
// a stock row in the warehouse are refused; existing balances are never added to.
class InitialStock {
public:
    // The check of a picked line: goods already stocked in the warehouse, or already on an earlier line.
    static std::optional<QString> checkPick(const QSqlDatabase& db, const QString& warehouse, const GridLines& lines,
                                            int line);
    // The checks before anything is read: the warehouse, and a complete first line.
    static std::optional<EntryFailure> checkSave(const GridLines& lines, const QString& warehouse);

    struct Outcome {
        enum Status {
            Saved,
            Refused, // `failure` says why and where; nothing written
            Failed,  // a database error or a figure that is no number; nothing written; `text` the cause
        };
        Status status = Saved;
        EntryFailure failure{};
        bool beep = false; // the grid-duplicate refusal beeps; the refusal of stocked goods does not
        QString text;
        int written = 0; // lines written to each table
    };
    // The save: every line with a code re-checked against the stock and the lines above it, then the stock rows
    // and the csrk rows of the complete lines, in one transaction.
    static Outcome save(const QSqlDatabase& db, const QString& warehouse, const GridLines& lines);

    static QString stockedText() { return QStringLiteral("你要录入的商品信息此仓库中已经存在！"); }
    static QString duplicateText() { return QStringLiteral("你要录入的商品信息单据中已经存在！"); }
};

} // namespace documents
