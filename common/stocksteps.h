#pragma once
#include <QSqlDatabase>
#include <QString>

// The moving-average steps on one stock row (or lent-goods row), as pure arithmetic, and the lock that serialises
// writers of the stock balance. KORVEX's documents and ZELMAR's assembly both post through these.
namespace stock {

// A stock or lent-goods row's figures; `exists` false for a row not yet in the table.
struct Row {
    bool exists = false;
    double sl = 0;
    double je = 0;
    double pjdj = 0;
};

// How values are stored: at full precision (the audit centre, lend and return), or rounded to the set's amount
// format (direct posting from the goods-in, goods-out, transfer and loss windows; the average then comes from the
// rounded value).
struct Precision {
    bool masked = false;
    QString mask;
    static Precision full() { return {}; }
    static Precision amounts(const QString& mask) { return {true, mask}; }
    double apply(double value) const;
};

// value / quantity, 0 at quantity 0.
double average(double value, double quantity);
// The number through its 15-significant-digit decimal form (0.7 - 0.4 compares equal to 0.3).
double round15(double value);

// Receipt of q at amount a.
Row receipt(Row row, double q, double a, const Precision& p);
// Issue of q (amount a prices a row that does not exist yet).
Row issue(Row row, double q, double a, const Precision& p);
// Returned goods received at the row's average; a new row is valued at the goods' in price.
Row returnedReceipt(Row row, double q, double inPrice, const Precision& p);
// Removal of q at the row's average; a missing row stays missing (returns it unchanged).
Row removal(Row row, double q, const Precision& p);
// Lent goods: lend adds like a receipt, giving back removes like a removal.
Row lend(Row row, double q, double a, const Precision& p);
Row giveBack(Row row, double q, const Precision& p);
// Un-audit: the reverse of a receipt (a missing row priced at the line's unit price) and of an issue (a missing
// row priced at the goods' in price); the value of a created row is average × quantity.
Row reverseReceipt(Row row, double q, double a, double linePrice);
Row reverseIssue(Row row, double q, double inPrice);

// Takes the stock writers' lock for the current transaction (sql::Driver::lockStockWriters).
void lockForPosting(const QSqlDatabase& db);

} // namespace stock
