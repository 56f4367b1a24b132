#pragma once
#include <QList>
#include <QString>
#include <optional>

// The plain data that saving and posting hand to each other and to the stock stores: lines, drafts, queue rows and
// results.
namespace documents {

// The two tables of rows a posting changes: the stock balance and the lent-goods balance.
enum class StockTable { Stock, Lent };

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

// A queue row as the audit centre works on it.
struct QueueEntry {
    QString djbh;
    QString djmc;
};

// A complete line of an entry window, in grid order.
struct DraftLine {
    QString jm, bm, xh, gg, dw;
    double sl = 0;
    double price = 0;
    double je = 0; // quantity × price, in the amount format
    QString hw;
    QString remark;
};

// What an entry window holds when 保存 is pressed.
struct Draft {
    QString number;
    int serial = 0;
    QString partner;   // dwjc
    QString warehouse; // ckmc, or the source chck of a transfer
    QString target;    // shck of a transfer
    QString date;      // rdrq, yyyy-MM-dd
    QString handler;   // jsr
    QString summary;   // zy
    QString type;      // djlx
    QString operatorName;
    QList<DraftLine> lines;
    // The totals as the window last showed them, where a kind saves those instead of the lines' sums; an empty
    // total is not written.
    std::optional<std::optional<double>> shownQuantity, shownAmount;
    // Every grid row with a goods name, complete or not: the stock check covers them; empty: the lines.
    QList<DraftLine> namedLines;
    double totalQuantity() const;
    double totalAmount() const;
};

} // namespace documents
