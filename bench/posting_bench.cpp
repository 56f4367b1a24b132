// Saving and posting goods-in documents on a generated account set that grows to years of documents.
//   posting_bench [--docs N] [--folder DIR]
#include "benchset.h"
#include "documents/documentsave.h"
#include "documents/numbering.h"
#include "documents/stockposting.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace documents;
using namespace benchset;

namespace {

QTextStream out(stdout);

double medianOfSaves(const QSqlDatabase& db, QRandomGenerator& rng, const QDate& day) {
    QList<double> ms;
    for (int i = 0; i < 21; ++i) {
        Draft d = makeDraft(db, rng, day, 100, true);
        QElapsedTimer t;
        t.start();
        const SaveOutcome o = DocumentSave::saveNew(db, kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true});
        const double elapsed = t.nsecsElapsed() / 1e6;
        if (o.status != SaveOutcome::Saved)
            throw sql::Error("100-line save failed: " + o.text);
        if (i > 0) // the first is the warm-up
            ms << elapsed;
    }
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int docs = 200000;
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == "--docs")
            docs = args.at(i + 1).toInt();
        else if (args.at(i) == "--folder")
            folder = args.at(i + 1);
    }
    QTemporaryDir temp;
    const QString base = folder.isEmpty() ? temp.path() : folder;
    try {
        SqliteFile set = SqliteFile::create(base + "/bench.mdb");
        datagen::createSchema(set.db(), schema::Database::AccountSet);
        masterData(set.db());
        SqliteFile empty = SqliteFile::create(base + "/empty.mdb");
        datagen::createSchema(empty.db(), schema::Database::AccountSet);
        masterData(empty.db());

        QRandomGenerator rng(20261213);
        const QDate first(2025, 1, 1);
        const int perBlock = std::max(1, std::min(20000, docs / 10));
        QList<double> rates;
        QElapsedTimer block;
        block.start();
        for (int i = 0; i < docs; ++i) {
            const QDate day = first.addDays(qint64(i) * 400 / docs);
            Draft d = makeDraft(set.db(), rng, day, 5, false);
            const SaveOutcome o =
                DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true});
            if (o.status != SaveOutcome::Saved)
                throw sql::Error("save failed: " + o.text);
            if ((i + 1) % perBlock == 0) {
                rates << perBlock / (block.nsecsElapsed() / 1e9);
                out << QStringLiteral("documents %1-%2: %3 saved and posted per second\n")
                           .arg(i + 1 - perBlock + 1)
                           .arg(i + 1)
                           .arg(rates.last(), 0, 'f', 1);
                out.flush();
                block.restart();
            }
        }
        if (rates.size() >= 2)
            out << QStringLiteral("last block / first block: %1%\n").arg(100 * rates.last() / rates.first(), 0, 'f', 1);

        const QDate later = first.addDays(401);
        QStringList queued;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 1000; ++i) {
            Draft d = makeDraft(set.db(), rng, later, 5, false);
            if (DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), d, {SaveMode::AfterAudit, "0.00", true}).status !=
                SaveOutcome::Saved)
                throw sql::Error("queue save failed");
            queued << d.number;
        }
        out << QStringLiteral("1000 documents queued: %1 per second\n").arg(1000 / (t.nsecsElapsed() / 1e9), 0, 'f', 1);
        t.restart();
        for (const QString& n : queued)
            if (StockPosting::postQueued(set.db(), n, "入库单据", true).status != PostResult::Posted)
                throw sql::Error("posting failed");
        out << QStringLiteral("1000 documents posted by the audit centre: %1 per second\n")
                   .arg(1000 / (t.nsecsElapsed() / 1e9), 0, 'f', 1);

        const double full = medianOfSaves(set.db(), rng, later.addDays(1));
        const double bare = medianOfSaves(empty.db(), rng, later.addDays(1));
        out << QStringLiteral("100-line direct save, median of 20: %1 ms with %2 documents, %3 ms without (ratio %4)\n")
                   .arg(full, 0, 'f', 2)
                   .arg(docs)
                   .arg(bare, 0, 'f', 2)
                   .arg(full / bare, 0, 'f', 2);
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
