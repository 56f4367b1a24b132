#include "auditservice.h"

#include "common/driver.h"
#include "common/schema.h"
#include "common/sql.h"
#include "common/stocksteps.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <limits>
#include <optional>

namespace documents {
namespace {

const QString queue = QStringLiteral("单据审核表");

bool isAll(const QString& choice) {
    return choice.isEmpty() || choice == AuditService::allKinds();
}

} // namespace

QString AuditService::listStatement(const QString& choice) {
    // The columns the centre's grid shows and its rows are known by, no more: a long queue reads each of them.
    const QString list = QStringLiteral("SELECT djbh, djmc, shbz, plgz1, zy FROM 单据审核表 WHERE shbz='未审核'");
    return isAll(choice) ? list + QStringLiteral(" ORDER BY seq") : list + QStringLiteral(" AND djmc=? ORDER BY seq");
}

QVariantList AuditService::listValues(const QString& choice) {
    return isAll(choice) ? QVariantList() : QVariantList{choice};
}

QString AuditService::batchStatement() {
    return QStringLiteral("SELECT * FROM 单据审核表 WHERE shbz='未审核' AND plgz='true' ORDER BY seq");
}

int AuditService::unauditedCount(const QString& choice) const {
    const QString statement = isAll(choice)
                                  ? QStringLiteral("SELECT count(*) FROM 单据审核表 WHERE shbz='未审核'")
                                  : QStringLiteral("SELECT count(*) FROM 单据审核表 WHERE shbz='未审核' AND djmc=?");
    return sql::scalar(m_db, statement, listValues(choice)).toInt();
}

QString AuditService::countText(const QString& choice, int count) {
    if (isAll(choice))
        return QStringLiteral("  共有未审核单据  %1  条").arg(count);
    return QStringLiteral("  共有未审核%1  %2  条").arg(choice).arg(count);
}

void AuditService::mark(const QString& number, bool inBatch) const {
    // Unmarked rows hold empty texts, as the list shows them.
    sql::Statement(m_db, QStringLiteral("UPDATE 单据审核表 SET plgz=?, plgz1=? WHERE djbh=?"))
        .run(inBatch ? QStringLiteral("true") : QStringLiteral(""), inBatch ? QStringLiteral("√") : QStringLiteral(""),
             number);
}

PostResult AuditService::post(const QString& number, const QString& djmc, bool checkStock, bool batchOnly) const {
    return StockPosting::postQueued(m_db, number, djmc, checkStock, batchOnly);
}

QString AuditService::stoppedText(int posted, const QString& why) {
    return QStringLiteral("过帐中止，此前已过帐 %1 张单据。\n").arg(posted) + why;
}

void AuditService::letWaitingWritersIn(const QSqlDatabase& db) {
    // Where writers run side by side, one waiting for the posting lock is granted it in turn when the batch commits.
    // On a file there is no queue: a program waiting for it retries every few milliseconds (see SqliteFile), so a
    // short pause after the commit lets it in before the batch takes the file again.
    if (!sql::Driver::of(db).writersSideBySide())
        QThread::msleep(pauseMs);
}

// A chunk reads its documents in slices (StockPosting::postChunk), a later chunk's first as many as the hold takes at
// the pace seen (at most mostPerHold, and at most the store's own most per slice). The first slice of a batch: where a
// statement costs a round trip, a slice costs a few whatever its count, so it takes many documents; where it costs none
// a small slice costs nothing, and a slow file is then not held long before the pace is known.
constexpr int firstSliceLocal = 64;
constexpr int firstSliceRemote = 500;
constexpr int mostPerHold = 20000;

BatchOutcome AuditService::postBatch(const QList<QueueEntry>& worklist, bool checkStock, bool batchOnly,
                                     const std::function<void(const BatchStep&)>& tell,
                                     const std::function<void(int, int)>& progress, int chunk) const {
    BatchOutcome out;
    const int most = chunk > 0 ? chunk : std::numeric_limits<int>::max();
    int perHold = std::min(most, sql::Driver::of(m_db).statementsLocal() ? firstSliceLocal : firstSliceRemote);
    qsizetype next = 0;
    while (next < worklist.size() && !out.stopped) {
        QList<PostResult> results;
        int tried = 0;
        try {
            sql::Transaction tx(m_db);
            results =
                StockPosting::postChunk(m_db, worklist, next, most, checkStock, batchOnly, holdMs, &perHold, &tried);
            tx.commit();
        } catch (const sql::Error& e) {
            if (e.cause() != sql::Error::Cause::Other) {
                out.stopped = true;
                out.stopText = e.text();
                break;
            }
            // A document failed and the chunk was rolled back: its documents one by one, so that only that one
            // is left alone.
            postEach(worklist, next, std::max(tried, 1), checkStock, batchOnly, tell, progress, out);
            next += std::max(tried, 1);
            if (next < worklist.size() && !out.stopped)
                letWaitingWritersIn(m_db);
            continue;
        }
        for (qsizetype k = 0; k < results.size(); ++k) {
            const PostResult& r = results.at(k);
            out.posted += r.status == PostResult::Posted;
            if (tell && (r.status == PostResult::Refused || !r.message.isEmpty()))
                tell(BatchStep{worklist.at(next + k), r, {}});
            if (progress)
                progress(int(next + k + 1), int(worklist.size()));
        }
        next += results.size();
        // After a chunk cut short by a refusal or a notice the next one reads a few more than that one took, growing
        // again while none is cut short, so that a worklist of many refusals is not read many times over.
        const bool cut =
            !results.isEmpty() && (results.last().status == PostResult::Refused || !results.last().message.isEmpty());
        perHold = std::min({cut ? std::max(2 * int(results.size()), 8) : perHold, most, mostPerHold});
        if (next < worklist.size())
            letWaitingWritersIn(m_db);
    }
    return out;
}

void AuditService::postEach(const QList<QueueEntry>& worklist, qsizetype from, int count, bool checkStock,
                            bool batchOnly, const std::function<void(const BatchStep&)>& tell,
                            const std::function<void(int, int)>& progress, BatchOutcome& out) const {
    std::optional<sql::Transaction> tx;
    QElapsedTimer held;
    int postedInChunk = 0;
    const auto commit = [&] {
        if (tx) {
            tx->commit();
            tx.reset();
        }
        out.posted += postedInChunk;
        postedInChunk = 0;
    };
    const auto stop = [&](const sql::Error& e) {
        // What was posted before the failure is kept where the transaction can still commit.
        try {
            commit();
        } catch (const sql::Error&) {
            tx.reset();
        }
        out.stopped = true;
        out.stopText = e.text();
    };
    const qsizetype end = std::min<qsizetype>(worklist.size(), from + count);
    for (qsizetype i = from; i < end && !out.stopped; ++i) {
        const QueueEntry& entry = worklist.at(i);
        try {
            if (!tx) {
                tx.emplace(m_db);
                held.start();
            }
            BatchStep step{entry, {}, {}};
            try {
                step.result = StockPosting::postQueued(m_db, entry.djbh, entry.djmc, checkStock, batchOnly);
            } catch (const sql::Error& e) {
                if (e.cause() != sql::Error::Cause::Other)
                    throw;
                // The document's own savepoint is rolled back; the others go on.
                step.failure = e.text();
            }
            postedInChunk += step.result.status == PostResult::Posted && step.failure.isEmpty();
            const bool told = !step.failure.isEmpty() || step.result.status == PostResult::Refused ||
                              (step.result.status == PostResult::Posted && !step.result.message.isEmpty());
            // Also after holdMs, as a chunk commits, so that a long chunk posted again holds the set no longer.
            const bool heldLong = held.elapsed() >= holdMs;
            if (told || i + 1 == end || heldLong) {
                commit();
                if (told && tell)
                    tell(step);
                else if (i + 1 < end)
                    letWaitingWritersIn(m_db);
            }
        } catch (const sql::Error& e) {
            stop(e);
        }
        if (progress)
            progress(int(i + 1), int(worklist.size()));
    }
    if (!out.stopped) {
        try {
            commit();
        } catch (const sql::Error& e) {
            tx.reset();
            out.stopped = true;
            out.stopText = e.text();
        }
    }
}

VoidResult AuditService::voidDocument(const QString& number, const QString& djmc) const {
    sql::Transaction tx(m_db);
    stock::lockForPosting(m_db); // a posting of the same document waits, then finds it gone
    const DocumentKind* kind = kindByName(djmc);
    if (!kind || !StockPosting::isPending(m_db, number)) {
        tx.commit();
        return {VoidResult::NotPending, QString()};
    }
    for (const QString& table : {kind->lineTable, kind->headerTable, queue})
        sql::Statement(m_db, QStringLiteral("DELETE FROM %1 WHERE djbh=?").arg(schema::quoteIdentifier(table)))
            .run(number);
    tx.commit();
    return {VoidResult::Voided, kind->voidNotice};
}

UnauditResult AuditService::checkUnaudit(const QString& type, const QString& number) const {
    if (type.isEmpty())
        return {UnauditResult::Refused, QStringLiteral("请选择要反审核的单据类型！"), QString()};
    if (number.isEmpty())
        return {UnauditResult::Refused, QStringLiteral("请录入要反审核的单据编号！"), QStringLiteral("Edit1")};
    const DocumentKind* kind = kindByUnauditName(type);
    if (!kind)
        return {UnauditResult::Refused, failureText(), QString()};
    const QString header = schema::quoteIdentifier(kind->headerTable);
    if (sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM %1 WHERE djbh=?").arg(header), {number}).toInt() == 0)
        return {UnauditResult::Refused, QStringLiteral("你录入单据不存在，无法反审核！"), QStringLiteral("Edit1")};
    if (sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM %1 WHERE djbh=? AND shbz='已审核'").arg(header),
                    {number})
            .toInt() == 0)
        return {UnauditResult::Refused, QStringLiteral("你录入单据还没有审核，无法反审核！"), QStringLiteral("Edit1")};
    return {UnauditResult::Ready, QString(), QString(), kind};
}

UnauditResult AuditService::unaudit(const DocumentKind& kind, const QString& number) const {
    QString refused;
    if (!StockPosting::reverse(m_db, kind, number, &refused))
        return {UnauditResult::Refused,
                refused.isEmpty() ? QStringLiteral("你录入单据还没有审核，无法反审核！") : refused,
                QStringLiteral("Edit1")};
    return {UnauditResult::Reversed, QStringLiteral("此张单据反审核成功！"), QString(), &kind};
}

} // namespace documents
