/*
 * Checks and writes the opening balances of one warehouse. checkPick tests a single picked line,
 * and checkSave tests the header and first line before any database work. save() repeats the
 * per-line checks inside one transaction, runs the name check, then inserts each complete line
 * into both the stock table and csrk. A Failure thrown on the way becomes Outcome::Failed before
 * commit() is reached.
 */
#include "initialstock.h"
#include "namecheck.h"

#include "common/dberror.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/stocksteps.h"

namespace documents {
namespace {

// True when the warehouse already has any stock row for the code. LIMIT 1 stops at the first
// match, and the result is valid only when a row matched.
bool stocked(const QSqlDatabase& db, const QString& warehouse, const QString& code) {
    return sql::scalar(db, QStringLiteral("SELECT 1 FROM 库存信息表 WHERE ckmc=? AND bm=? LIMIT 1"), {warehouse, code})
        .isValid();
}

// The earlier line holding the code, or 0. Codes compare without letter case, as the account set compares them:
// "G1" and "g1" would be two stock rows with one key.
int earlierLine(const GridLines& lines, int line, const QString& code) {
    for (int l = 1; l < line; ++l)
        if (cellText(lines, l, cell::Code).compare(code, Qt::CaseInsensitive) == 0)
            return l;
    return 0;
}

// Throwing Failure here ends the whole save as Failed, so one cell that is not a number means
// nothing is written.
double figure(const QString& text) {
    const std::optional<double> v = num::parseNumber(text);
    if (!v)
        throw Failure(QStringLiteral("“%1”不是有效的数字").arg(dberror::cutForMessage(text)));
    return *v;
}

} // namespace

std::optional<QString> InitialStock::checkPick(const QSqlDatabase& db, const QString& warehouse, const GridLines& lines,
                                               int line) {
    const QString code = cellText(lines, line, cell::Code);
    // A line without a code is not a pick yet, so there is nothing to refuse.
    if (code.isEmpty())
        return std::nullopt;
    // The stock check runs before the duplicate check, so goods that are both stocked and repeated
    // get the stocked text.
    if (stocked(db, warehouse, code))
        return stockedText();
    if (earlierLine(lines, line, code))
        return duplicateText();
    return std::nullopt;
}

std::optional<EntryFailure> InitialStock::checkSave(const GridLines& lines, const QString& warehouse) {
    // The control name makes the window focus the warehouse box. Column -1 leaves the grid cursor
    // where it is.
    if (warehouse.isEmpty())
        return EntryFailure{QStringLiteral("收货仓库不可以为空！"), EntryFailure::Box::Hint, 0, -1,
                            QStringLiteral("ComboBox3")};
    if (!isComplete(lines.value(0)))
        return EntryFailure{QStringLiteral("请录入完整数据后再保存！"), EntryFailure::Box::Hint, 1, cell::Name};
    return std::nullopt;
}

InitialStock::Outcome InitialStock::save(const QSqlDatabase& db, const QString& warehouse, const GridLines& lines) {
    Outcome out;
    try {
        sql::Transaction tx(db);
        stock::lockForPosting(db); // a posting or a rename under way ends first
        // Every line with a code is checked, complete or not. The first failing line returns
        // before any insert, so commit() is not reached.
        for (int line = 1; line <= lines.size(); ++line) {
            const QString code = cellText(lines, line, cell::Code);
            if (code.isEmpty())
                continue;
            if (stocked(db, warehouse, code)) {
                out.status = Outcome::Refused;
                out.failure = {QStringLiteral("第【%1】行的货品【%2】在仓库【%3】中已存在，无法进行初始录入！")
                                   .arg(line)
                                   .arg(quotedName(cellText(lines, line, cell::Name)), quotedName(warehouse)),
                               EntryFailure::Box::Hint, line, -1};
                return out;
            }
            // Two lines of one code would make two stock rows with one key.
            if (earlierLine(lines, line, code)) {
                out.status = Outcome::Refused;
                out.beep = true;
                out.failure = {duplicateText(), EntryFailure::Box::Hint, line, cell::Name};
                return out;
            }
        }
        // Opening balances name a warehouse and goods as a goods-in's lines do.
        QList<PostingLine> named;
        // Only lines that isComplete accepts are name-checked and written. A line with a code but
        // missing cells passes the checks above and is then skipped.
        for (const QStringList& l : lines) {
            if (!isComplete(l))
                continue;
            PostingLine p;
            p.warehouse = warehouse;
            p.jm = l.value(cell::Name);
            p.bm = l.value(cell::Code);
            named << p;
        }
        if (const QString refusal = NameCheck(db).refusal(kind(Kind::GoodsIn), named, NameCheck::saveEnding());
            !refusal.isEmpty()) {
            out.status = Outcome::Refused;
            out.failure = {refusal, EntryFailure::Box::Hint, 0, -1};
            return out;
        }
        struct Row {
            QString jm, bm, xh, gg, dw;
            double sl, pjdj, je;
        };
        QList<Row> rows;
        // All figures are parsed before the first insert, so a bad quantity, price or amount fails
        // the save before any row is written.
        for (const QStringList& l : lines) {
            if (!isComplete(l))
                continue;
            // Quantity and unit price are stored as parsed, while the amount is rounded to the
            // 0.00 format.
            rows << Row{
                l.value(cell::Name),          l.value(cell::Code),
                l.value(cell::Model),         l.value(cell::Size),
                l.value(cell::Unit),          figure(l.value(cell::Quantity)),
                figure(l.value(cell::Price)), num::roundAmount(figure(l.value(cell::Amount)), QStringLiteral("0.00"))};
        }
        // The same rows go first to the stock table and then to csrk, with one statement per table
        // run once per row. The table name comes only from this fixed pair.
        for (const QString& table : {QStringLiteral("库存信息表"), QStringLiteral("csrk")}) {
            sql::Statement insert(
                db, QStringLiteral("INSERT INTO %1 (jm, bm, xh, gg, dw, sl, pjdj, je, ckmc) VALUES (?,?,?,?,?,?,?,?,?)")
                        .arg(table));
            for (const Row& r : rows)
                insert.run(r.jm, r.bm, r.xh, r.gg, r.dw, r.sl, r.pjdj, r.je, warehouse);
        }
        // commit() is reached only when every insert succeeded. written counts rows per table, so
        // three complete lines give 3 rows in each table and written = 3.
        tx.commit();
        out.written = int(rows.size());
    } catch (const Failure& e) {
        // Any Failure thrown above lands here before commit(). written stays 0 and the cause is
        // kept in text.
        out.status = Outcome::Failed;
        out.text = e.text();
    }
    return out;
}

} // namespace documents
