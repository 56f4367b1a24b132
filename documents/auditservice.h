#pragma once
#include "documentkind.h"
#include "stockposting.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>

namespace documents {

struct VoidResult {
    enum Status { Voided, NotPending };
    Status status = NotPending;
    QString notice; // the kind's notice after a void
};

// The outcome of an un-audit step: a refusal carries its text and the control that gets the focus.
struct UnauditResult {
    enum Status { Ready, Reversed, Refused };
    Status status = Refused;
    QString text;
    QString focus;
    const DocumentKind* kind = nullptr; // the kind named by the type text (Ready)
};

// One document of a batch as it went: its result, or why it failed (rolled back alone).
struct BatchStep {
    QueueEntry entry;
    PostResult result;
    QString failure; // non-empty: the document failed and was left as it was
};

// How a batch ended.
struct BatchOutcome {
    int posted = 0;       // documents posted and committed
    bool stopped = false; // the database could not be used (busy, lost ...): the rest was not tried
    QString stopText;     // why, for the clerk
};

// The audit centre's work on the queue 单据审核表, without widgets: the lists and counts by kind, batch marks,
// posting, voiding and un-audit. Posting and reversal are StockPosting's; each document commits on its own.
class AuditService {
public:
    explicit AuditService(const QSqlDatabase& db) : m_db(db) {}

    static QString allKinds() { return QStringLiteral("全部单据"); }
    // The unaudited rows of a choice (全部单据 or a djmc), in the order queued: the columns the centre shows.
    static QString listStatement(const QString& choice);
    static QVariantList listValues(const QString& choice);
    // The unaudited rows marked for the batch.
    static QString batchStatement();
    int unauditedCount(const QString& choice) const;
    // The status-bar text of a choice's count.
    static QString countText(const QString& choice, int count);

    void mark(const QString& number, bool inBatch) const;

    // Posts one queued document: its queue row re-read "未审核" (and batch-marked when batchOnly), the stock check
    // when required, the steps and the marks in one transaction. An unknown djmc is not pending.
    PostResult post(const QString& number, const QString& djmc, bool checkStock, bool batchOnly = false) const;
    // Posts a worklist as 批量过帐 / 全部过帐 do: in transactions that hold the set about holdMs while another clerk
    // waits for it (a chunk reads its documents in slices and takes no slice once the hold is over and a clerk waits;
    // on a file, which cannot tell, always), of up to `chunk` documents when given, each chunk
    // read and written together (StockPosting::postChunk), so that a refused one is left alone and the others go on; a
    // chunk in which a document fails is posted again one document at a time, each in a savepoint of its own, so that
    // only the failed one is left. After each commit a clerk waiting to save gets in before the next transaction
    // begins, so that a long batch keeps the set open to the others (a save waits about holdMs at most). Before a step
    // that the clerk is to be told of (a refusal, a kind's notice, a failure) is handed to `tell`, the work so far is
    // committed, so no lock is held while a message is read. `progress` gets the count done after each document. A busy
    // or lost database stops the batch; what was posted before stays posted.
    BatchOutcome postBatch(const QList<QueueEntry>& worklist, bool checkStock, bool batchOnly,
                           const std::function<void(const BatchStep&)>& tell,
                           const std::function<void(int done, int total)>& progress = {}, int chunk = 0) const;
    // How long a batch holds the set before it commits, and the pause after a commit on a file.
    static constexpr int holdMs = 400;
    static constexpr int pauseMs = 20;
    // Voids an unaudited document: lines, header and queue row in one transaction; no stock row changes.
    VoidResult voidDocument(const QString& number, const QString& djmc) const;

    // The checks of an un-audit before its question; a type that is none of the four items runs no SQL.
    // Throws sql::Error on a database failure.
    UnauditResult checkUnaudit(const QString& type, const QString& number) const;
    // The reversal after the question; refused when another user reversed it meanwhile. Throws sql::Error.
    UnauditResult unaudit(const DocumentKind& kind, const QString& number) const;

    static QString failureText() { return QStringLiteral("对不起，反审核除单据出错，请重新选择后再反审核！"); }
    // The text after a batch that stopped: how many documents were posted before, and why.
    static QString stoppedText(int posted, const QString& why);

private:
    static void letWaitingWritersIn(const QSqlDatabase& db);
    // Posts worklist[from, from + count) one document at a time, each in a savepoint of its own.
    void postEach(const QList<QueueEntry>& worklist, qsizetype from, int count, bool checkStock, bool batchOnly,
                  const std::function<void(const BatchStep&)>& tell, const std::function<void(int, int)>& progress,
                  BatchOutcome& out) const;
    QSqlDatabase m_db;
};

} // namespace documents
