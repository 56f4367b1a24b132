#pragma once
#include "documentkind.h"

#include "common/stocksteps.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace documents {

// One line as posting sees it.
struct PostingLine {
    QString warehouse; // ckmc, or the source chck of a transfer
    QString target;    // the target shck of a transfer
    QString partner;   // dwjc of lend-out and return-of-lent-goods lines
    QString jm, bm, xh, gg, dw;
    double sl = 0;
    double je = 0;
    double price = 0; // the line's unit price
};

struct PostResult {
    enum Status { Posted, Refused, NotPending };
    Status status = Posted;
    QString message; // the refusal text, or the kind's notice after a posting ("借货单过帐成功！" ...)
};

// Negative stock is allowed only when the set says "true"; any other text forbids it.
bool stockCheckRequired(const QString& fkc);

// How stock documents change the stock balance and the lent-goods balance at moving average cost.
class StockPosting {
public:
    // The refusal text when the lines would take a warehouse's goods below zero (running total per warehouse and
    // goods over the lines, against the balance before posting); empty when they may be posted.
    static QString checkStock(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines);
    // Applies each line's stock and lent-goods steps, in order, inside the caller's transaction.
    static void applyLines(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines,
                           const stock::Precision& precision);
    // The stored lines of a document, in the order written.
    static QList<PostingLine> storedLines(const QSqlDatabase& db, const DocumentKind& kind, const QString& number);
    // Marks header, lines (where they carry a state) and the queue row (when there is one) "已审核".
    static void markPosted(const QSqlDatabase& db, const DocumentKind& kind, const QString& number);

    // Posts a queued document: re-reads its queue row (still "未审核", and batch-marked when batchOnly), checks
    // stock when required, applies the stored lines at full precision and marks everything, in one transaction.
    static PostResult postQueued(const QSqlDatabase& db, const QString& number, const QString& djmc,
                                 bool checkStock, bool batchOnly = false);
    // Un-audit: queue row back to "未审核" (made when missing), header and lines "未审核", every line reversed; one
    // transaction. Only goods in, goods out, transfer and loss can be reversed. False (nothing written) when the
    // header is not "已审核" inside the transaction: another user reversed it first.
    static bool reverse(const QSqlDatabase& db, const DocumentKind& kind, const QString& number);

    static stock::Row readStock(const QSqlDatabase& db, const QString& warehouse, const QString& code);
    // What a unit still holds of a goods (借货统计表).
    static stock::Row readLent(const QSqlDatabase& db, const QString& partner, const QString& code);
};

} // namespace documents
