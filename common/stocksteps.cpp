/*
 * Pure arithmetic for moving-average stock posting: each step takes a Row by value and returns the
 * updated copy, which the caller must store. Precision decides per call whether the stored figures
 * go through num::roundAmount with the set's mask or stay unrounded. Receipts recompute pjdj from
 * je and sl. Issues, removals and returns on an existing row keep pjdj and revalue je as pjdj ×
 * sl. lockForPosting is the only step that touches the database.
 */
#include "stocksteps.h"

#include "driver.h"
#include "number.h"
#include "sql.h"

#include <cmath>

namespace stock {

double Precision::apply(double value) const {
    return masked ? num::roundAmount(value, mask) : value;
}

double average(double value, double quantity) {
    return quantity == 0 ? 0 : value / quantity;
}

double round15(double value) {
    // A whole number below 10^15 is its own fifteen digits (and -0 reads back as 0): no text needed.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return value + 0.0;
    // So are whole millionths below 10^9 (a typed quantity): their text is those digits, which read back as the value.
    if (std::fabs(value) < 1e9 && std::nearbyint(value * 1e6) / 1e6 == value)
        return value;
    return num::plainNumber(value).toDouble();
}

Row receipt(Row row, double q, double a, const Precision& p) {
    if (!row.exists) {
        row.exists = true;
        row.sl = q;
        row.je = p.apply(a);
        // With a mask the average is taken from the already rounded je and then rounded again.
        row.pjdj = p.apply(average(row.je, row.sl));
        return row;
    }
    row.sl += q;
    row.je = p.apply(row.je + a);
    // For example, sl 10 and je 100 with a receipt of 5 at 60 give sl 15, je 160 and pjdj 160/15 ≈
    // 10.667 unrounded.
    row.pjdj = p.apply(average(row.je, row.sl));
    return row;
}

Row issue(Row row, double q, double a, const Precision& p) {
    if (!row.exists) {
        row.exists = true;
        // A first issue leaves both sl and je negative, so pjdj = -a / -q comes out positive.
        row.sl = -round15(q);
        row.je = p.apply(-a);
        row.pjdj = p.apply(average(row.je, row.sl));
        return row;
    }
    // Both operands and the result pass through round15, so 0.7 − 0.4 stays 0.3 and repeated
    // issues do not drift. pjdj is left unchanged.
    row.sl = round15(round15(row.sl) - round15(q));
    row.je = p.apply(row.pjdj * row.sl);
    return row;
}

Row returnedReceipt(Row row, double q, double inPrice, const Precision& p) {
    if (!row.exists) {
        row.exists = true;
        row.sl = q;
        row.je = p.apply(inPrice * q);
        row.pjdj = p.apply(average(row.je, row.sl));
        return row;
    }
    row.sl += q;
    row.je = p.apply(row.sl * row.pjdj);
    return row;
}

Row removal(Row row, double q, const Precision& p) {
    if (!row.exists)
        return row;
    row.sl -= q;
    row.je = p.apply(row.pjdj * row.sl);
    return row;
}

Row lend(Row row, double q, double a, const Precision& p) {
    return receipt(row, q, a, p);
}

Row giveBack(Row row, double q, const Precision& p) {
    return removal(row, q, p);
}

Row reverseReceipt(Row row, double q, double a, double linePrice) {
    if (!row.exists) {
        row.exists = true;
        row.sl = -q;
        row.pjdj = linePrice;
        row.je = row.pjdj * row.sl;
        return row;
    }
    // No Precision is applied here, and pjdj is recomputed from the reduced figures, giving 0 when
    // sl reaches 0.
    row.je -= a;
    row.sl -= q;
    row.pjdj = average(row.je, row.sl);
    return row;
}

Row reverseIssue(Row row, double q, double inPrice) {
    if (!row.exists) {
        row.exists = true;
        row.sl = q;
        row.pjdj = inPrice;
        row.je = row.pjdj * row.sl;
        return row;
    }
    row.sl += q;
    row.je = row.pjdj * row.sl;
    return row;
}

void lockForPosting(const QSqlDatabase& db) {
    sql::Driver::of(db).lockStockWriters(db);
}

} // namespace stock
