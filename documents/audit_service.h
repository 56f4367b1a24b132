#pragma once
#include "documentkind.h"
#include "stockposting.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace documents {

// A queue row as the audit centre works on it.
struct QueueEntry {
    QString djbh;
    QString djmc;
};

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

// The audit centre's work on the queue 单据审核表, without widgets: the lists and counts by kind, batch marks,
// posting, voiding and un-audit. Posting and reversal are StockPosting's; each document commits on its own.
class AuditService {
public:
    explicit AuditService(const QSqlDatabase& db) : m_db(db) {}

    static QString allKinds() { return QStringLiteral("全部单据"); }
    // The unaudited rows of a choice (全部单据 or a djmc), in the order queued.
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
    // Voids an unaudited document: lines, header and queue row in one transaction; no stock row changes.
    VoidResult voidDocument(const QString& number, const QString& djmc) const;

    // The checks of an un-audit before its question; a type that is none of the four items runs no SQL.
    // Throws sql::Error on a database failure.
    UnauditResult checkUnaudit(const QString& type, const QString& number) const;
    // The reversal after the question; refused when another user reversed it meanwhile. Throws sql::Error.
    UnauditResult unaudit(const DocumentKind& kind, const QString& number) const;

    static QString failureText() { return QStringLiteral("对不起，反审核除单据出错，请重新选择后再反审核！"); }

private:
    QSqlDatabase m_db;
};

} // namespace documents
