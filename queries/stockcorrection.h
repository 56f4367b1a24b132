#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The two changes the stock window's dialog makes to one listed stock row: a new average cost (logged in kctjb)
// or a corrected quantity and cost (not logged).
namespace queries {

// The listed row the dialog carries: its identity and the warehouse and goods it showed.
struct StockRowRef {
    qint64 seq = 0;
    QString ckmc;
    QString bm;
};

struct CorrectionInput {
    StockRowRef row;
    QString jm;       // short name as listed (the log row keeps it)
    QString quantity; // 数量 text
    QString cost;     // 成本均价 text
};

class StockCorrection {
public:
    enum class Mode { CostChange, Correction };

    // Why the dialog refuses before writing: the message and the edit to focus ("Edit3" or "Edit4").
    struct Refusal {
        QString text;
        QString focus;
    };
    static std::optional<Refusal> check(Mode mode, const CorrectionInput& input);

    // The right key of a mode: 改成本价 belongs to 库存记录 (N47), the correction to 库存量校正 (N54).
    static QString rightKey(Mode mode);
    // The mode the stock window offers an operator when a summary opens it: the cost change with its right, the
    // correction only to one who holds that right and not the other. Throws sql::Error.
    static Mode modeFor(const QSqlDatabase& db, const QString& user);

    enum class Result { Done, RowGone };
    // Both run in one transaction, after check() passed; `mask` is the set's amount format. Throws sql::Error.
    // The cost change logs the value before and after and rewrites pjdj and je from the row's stored quantity.
    static Result changeCost(const QSqlDatabase& db, const CorrectionInput& input, const QString& mask,
                             const QDate& today);
    static Result correct(const QSqlDatabase& db, const CorrectionInput& input, const QString& mask);
};

} // namespace queries
