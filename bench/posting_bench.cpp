// Saving and posting goods-in documents on a generated account set that grows to years of documents, each measure
// side by side with a minimal hand-written baseline of the same rows (prepared statements reused, one transaction,
// the same connection settings) on a copy of the same file, and the same on a private PostgreSQL server.
//   posting_bench [--quick] [--docs N] [--folder DIR] [--no-pg]
// The run ends with one line per measure: RATIO <measure> project=<ms> baseline=<ms> ratio=<project/baseline>.
#include "benchset.h"
#include "benchutil.h"
#include "handsave.h"
#include "pgserver.h"

#include "documents/documentsave.h"
#include "documents/stockposting.h"

#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace documents;
using namespace benchset;

namespace {

QTextStream out(stdout);
QStringList ratios;

double median(QList<double> ms) {
    std::sort(ms.begin(), ms.end());
    const qsizetype mid = ms.size() / 2;
    return ms.size() % 2 ? ms.at(mid) : (ms.at(mid - 1) + ms.at(mid)) / 2;
}

void ratio(const QString& measure, double project, double baseline) {
    ratios << QStringLiteral("RATIO %1 project=%2 baseline=%3 ratio=%4")
                  .arg(measure)
                  .arg(project, 0, 'f', 3)
                  .arg(baseline, 0, 'f', 3)
                  .arg(project / baseline, 0, 'f', 2);
}

// 100-line direct saves alternating between the project (on `projectDb`) and the baseline (on `baselineDb`): the
// same drafts, numbered from the project's set (both sets hold the same documents). Medians of 20 after a warm-up.
QPair<double, double> saves(const QSqlDatabase& projectDb, const QSqlDatabase& baselineDb, QRandomGenerator& rng,
                            const QDate& day) {
    QList<double> project, baseline;
    for (int i = 0; i < 21; ++i) {
        const Draft d = makeDraft(projectDb, rng, day, 100, true);
        QElapsedTimer t;
        t.start();
        const SaveOutcome o =
            DocumentSave::saveNew(projectDb, kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true});
        const double p = t.nsecsElapsed() / 1e6;
        if (o.status != SaveOutcome::Saved)
            throw sql::Error("100-line save failed: " + o.text);
        t.restart();
        handsave::saveGoodsIn(baselineDb, d, "0.00");
        const double b = t.nsecsElapsed() / 1e6;
        if (i > 0) {
            project << p;
            baseline << b;
        }
    }
    return {median(project), median(baseline)};
}

// Grows the set to `docs` documents of 5 random lines, saved and posted one by one, a thousand to a transaction
// (the generation is not what is measured).
void grow(const QSqlDatabase& db, QRandomGenerator& rng, int from, int docs, int total) {
    const QDate first(2025, 1, 1);
    QElapsedTimer t;
    t.start();
    for (int start = from; start < docs; start += 1000) {
        sql::Transaction tx(db);
        for (int i = start; i < std::min(docs, start + 1000); ++i) {
            const QDate day = first.addDays(qint64(i) * 400 / total);
            const Draft d = makeDraft(db, rng, day, 5, false);
            const SaveOutcome o =
                DocumentSave::saveNew(db, kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true});
            if (o.status != SaveOutcome::Saved)
                throw sql::Error("save failed: " + o.text);
        }
        tx.commit();
    }
    out << QStringLiteral("documents %1-%2 generated: %3 per second\n")
               .arg(from + 1)
               .arg(docs)
               .arg((docs - from) / (t.nsecsElapsed() / 1e9), 0, 'f', 1);
    out.flush();
}

// Copies the closed set twice and measures 100-line saves on the copies.
QPair<double, double> measureCopies(const QString& base, const QString& setPath, const QString& tag,
                                    QRandomGenerator& rng, const QDate& day) {
    const QString projectPath = base + "/project-" + tag + ".mdb";
    const QString baselinePath = base + "/baseline-" + tag + ".mdb";
    for (const QString& p : {projectPath, baselinePath}) {
        QFile::remove(p);
        if (!QFile::copy(setPath, p))
            throw sql::Error("cannot copy the set to " + p);
    }
    SqliteFile project = SqliteFile::open(projectPath);
    SqliteFile baseline = SqliteFile::open(baselinePath);
    const auto r = saves(project.db(), baseline.db(), rng, day);
    project.close();
    baseline.close();
    QFile::remove(projectPath);
    QFile::remove(baselinePath);
    return r;
}

void postgres(QRandomGenerator& rng, const QDate& day) {
    QTemporaryDir stateDir;
    pgbench::Server server(stateDir.filePath("pg.state"));
    if (!server.ok()) {
        out << "PostgreSQL: " << server.whyNot() << "\n";
        return;
    }
    const QSqlDatabase project = server.createDatabase("bench_project");
    const QSqlDatabase baseline = server.createDatabase("bench_baseline");
    for (const QSqlDatabase& db : {project, baseline}) {
        datagen::createSchema(db, schema::Database::AccountSet);
        masterData(db);
    }
    const auto r = saves(project, baseline, rng, day);
    out << QStringLiteral("PostgreSQL 100-line direct save, median of 20: %1 ms (baseline %2 ms)\n")
               .arg(r.first, 0, 'f', 2)
               .arg(r.second, 0, 'f', 2);
    ratio("pg_save100", r.first, r.second);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains("--quick");
    int docs = quick ? 10000 : 200000;
    const int small = 2000; // 10,000 lines
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == "--docs")
            docs = std::max(small, args.at(i + 1).toInt());
    QTemporaryDir temp;
    const QString setPath = bench::setPath(args, temp, "bench.mdb");
    const QString base = setPath.section('/', 0, -2);
    try {
        QFile::remove(setPath);
        QRandomGenerator rng(20261213);
        const QDate later(2026, 2, 6);
        QPair<double, double> smallSet, largeSet;
        {
            SqliteFile set = SqliteFile::create(setPath);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
            masterData(set.db());
            grow(set.db(), rng, 0, small, docs);
        }
        smallSet = measureCopies(base, setPath, "small", rng, later);
        out << QStringLiteral("100-line direct save with %1 lines: %2 ms (baseline %3 ms)\n")
                   .arg(small * 5)
                   .arg(smallSet.first, 0, 'f', 2)
                   .arg(smallSet.second, 0, 'f', 2);
        out.flush();
        {
            SqliteFile set = SqliteFile::open(setPath);
            grow(set.db(), rng, small, docs, docs);

            const int queuedCount = quick ? 300 : 1000;
            QStringList queued;
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < queuedCount; ++i) {
                const Draft d = makeDraft(set.db(), rng, later.addDays(-1), 5, false);
                if (DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), d, {SaveMode::AfterAudit, "0.00", true})
                        .status != SaveOutcome::Saved)
                    throw sql::Error("queue save failed");
                queued << d.number;
            }
            out << QStringLiteral("%1 documents queued: %2 per second\n")
                       .arg(queuedCount)
                       .arg(queuedCount / (t.nsecsElapsed() / 1e9), 0, 'f', 1);
            t.restart();
            for (const QString& n : queued)
                if (StockPosting::postQueued(set.db(), n, "入库单据", true).status != PostResult::Posted)
                    throw sql::Error("posting failed");
            out << QStringLiteral("%1 documents posted one by one: %2 per second\n")
                       .arg(queuedCount)
                       .arg(queuedCount / (t.nsecsElapsed() / 1e9), 0, 'f', 1);
        }
        largeSet = measureCopies(base, setPath, "large", rng, later.addDays(1));
        out << QStringLiteral("100-line direct save with %1 lines: %2 ms (baseline %3 ms)\n")
                   .arg(docs * 5)
                   .arg(largeSet.first, 0, 'f', 2)
                   .arg(largeSet.second, 0, 'f', 2);
        ratio(QStringLiteral("save100_%1k_lines").arg(small * 5 / 1000), smallSet.first, smallSet.second);
        ratio(QStringLiteral("save100_%1k_lines").arg(docs * 5 / 1000), largeSet.first, largeSet.second);
        ratio("save100_growth", largeSet.first / smallSet.first, largeSet.second / smallSet.second);
        if (!args.contains("--no-pg"))
            postgres(rng, later.addDays(2));
        if (args.indexOf("--folder") < 0)
            QFile::remove(setPath);
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    for (const QString& line : ratios)
        out << line << "\n";
    return 0;
}
