// Saving and posting goods-in documents, and then goods-out documents that issue part of what they received at the
// moving average, on a generated account set that grows to years of documents, each measure timed in turn with the
// fastest hand-written version of the same rows (bench/handsave: the sqlite3 C API on a copy of the same file, same
// journal and durability; libpq with batched round trips on a private PostgreSQL server). The hands compute with
// their own arithmetic, so a fault in the project's stock steps or rounding shows as a difference. Both results are
// compared row by row (lines, headers, every stock row) before a ratio is printed; a difference ends the run with
// exit code 2.
// What counting costs a writer: the project's 100-line saves on a copy that counts its commits and on one that does
// not (no 改动计数表, none of its triggers or function), in turn, their processor time; on the server this program's
// and the server process's for the connection (read from /proc, as the scheduler counts it).
//   posting_bench [--quick] [--docs N] [--folder DIR] [--no-pg | --pg-only] [--without-counts] [--counts-table-only]
// The project's copy counts its commits per table as a clerk's program keeps it; the hand's copy does not
// (--without-counts: the project's does not either; --counts-table-only: a counted file keeps 改动计数表 without the
// triggers that kept it, the least a writer can pay for being counted).
// The run ends with one line per measure: RATIO <measure> project=<ms> baseline=<ms> ratio=<project/baseline>.
#include "benchset.h"
#include "benchutil.h"
#include "handnumber.h"
#include "handsave.h"
#include "pgserver.h"

#include "documents/documentsave.h"
#include "documents/numbering.h"
#include "documents/stockposting.h"

#include "common/dates.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

using namespace documents;
using namespace benchset;

namespace {

QTextStream out(stdout);
QStringList ratios;
constexpr int runs = 20;

struct Different : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `count` 100-line drafts numbered one after the other from the set's next number.
QList<Draft> drafts(const QSqlDatabase& db, QRandomGenerator& rng, const QDate& day, int count) {
    QList<Draft> out;
    const DocumentNumber first = DocumentNumbering::next(db, kind(Kind::GoodsIn), day);
    for (int i = 0; i < count; ++i) {
        Draft d = makeDraft(db, rng, day, 100, true);
        d.serial = first.serial + i;
        d.number = DocumentNumbering::format(kind(Kind::GoodsIn).prefix, day, d.serial);
        out << d;
    }
    return out;
}

// Goods-out drafts numbered one after the other from the set's next number, one for each goods-in draft: its
// warehouse and goods, each line a part of what that draft received (in tenths, so that the quantities' decimal
// rounding counts), sold at a quarter over the in price. None draws beyond the stock once the goods-in are saved.
QList<Draft> issuing(const QSqlDatabase& db, QRandomGenerator& rng, const QDate& day, const QList<Draft>& received) {
    QList<Draft> out;
    const DocumentNumber first = DocumentNumbering::next(db, kind(Kind::GoodsOut), day);
    for (qsizetype i = 0; i < received.size(); ++i) {
        Draft d = received.at(i);
        d.serial = first.serial + int(i);
        d.number = DocumentNumbering::format(kind(Kind::GoodsOut).prefix, day, d.serial);
        d.date = dates::shortDate(day);
        d.partner = QStringLiteral("客户%1").arg(rng.bounded(1, 51));
        for (DraftLine& l : d.lines) {
            l.sl = rng.bounded(1, int(l.sl) * 10 + 1) / 10.0;
            l.price = hand::roundAmount(l.price * 1.25, 2);
            l.je = hand::roundAmount(l.sl * l.price, 2);
        }
        out << d;
    }
    return out;
}

QString numberList(const QList<Draft>& ds) {
    QStringList marks;
    for (int i = 0; i < ds.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("djbh IN (%1)").arg(marks.join(QLatin1Char(',')));
}

QStringList numbers(const QList<Draft>& ds) {
    QStringList out;
    for (const Draft& d : ds)
        out << d.number;
    return out;
}

QVariantList numberValues(const QList<Draft>& ds) {
    QVariantList out;
    for (const Draft& d : ds)
        out << d.number;
    return out;
}

void saveProject(const QSqlDatabase& db, const Draft& d, Kind k = Kind::GoodsIn) {
    const SaveOutcome o = DocumentSave::saveNew(db, kind(k), d, {SaveMode::Direct, "0.00", true});
    if (o.status != SaveOutcome::Saved)
        throw sql::Error("100-line save failed: " + o.text);
}

template <typename Hand> void saveHand(Hand& db, const Draft& d, Kind k) {
    if (k == Kind::GoodsIn)
        handsave::saveGoodsIn(db, d, "0.00");
    else
        handsave::saveGoodsOut(db, d, "0.00");
}

void compare(const QString& measure, const QStringList& project, const QStringList& baseline) {
    const QString difference = handsave::firstDifference(project, baseline);
    if (!difference.isEmpty())
        throw Different(
            QStringLiteral("%1: the project and the baseline differ: %2").arg(measure, difference).toStdString());
}

// What both sides wrote: the lines and headers of the work (of kind `k`, by `where` and its `values`) and every
// stock row.
template <typename Db, typename Values>
void compareSaved(const QString& tag, Db& project, Db& baseline, Kind k, const QString& where, const Values& values) {
    const DocumentKind& dk = kind(k);
    compare(tag + " lines", handsave::tableRows(project, dk.lineTable, "bh", where, values),
            handsave::tableRows(baseline, dk.lineTable, "bh", where, values));
    compare(tag + " headers", handsave::tableRows(project, dk.headerTable, "seq", where, values),
            handsave::tableRows(baseline, dk.headerTable, "seq", where, values));
    compare(tag + " stock", handsave::tableRows(project, "库存信息表", "seq"),
            handsave::tableRows(baseline, "库存信息表", "seq"));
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
            const SaveOutcome o = DocumentSave::saveNew(db, kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true});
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

// The set as the programs open it, in the rollback journal whatever the build's default.
SqliteFile openSet(const QString& path) {
    SqliteFile f = SqliteFile::open(path);
    sql::exec(f.db(), "PRAGMA journal_mode=DELETE");
    return f;
}

// Times 100-line saves of `work` (of kind `k`) on the two copies, the project and the baseline in turn; then
// compares what both wrote.
bench::PairMs timeSaves(const QString& projectPath, const QString& baselinePath, const QString& tag, Kind k,
                        const QList<Draft>& work) {
    bench::PairMs r;
    {
        SqliteFile project = openSet(projectPath);
        handsave::Lite baseline(baselinePath);
        int p = 0, b = 0;
        r = bench::pairedMedianMs(
            runs, [&] { saveProject(project.db(), work.at(p++), k); }, [&] { saveHand(baseline, work.at(b++), k); });
    }
    handsave::Lite project(projectPath);
    handsave::Lite baseline(baselinePath);
    compareSaved(tag, project, baseline, k, numberList(work), numbers(work));
    return r;
}

struct Saves {
    bench::PairMs goodsIn, goodsOut;
    bench::PairMs counted; // the project's goods-in saves on a copy that counts its commits, against one that does not
};

// Times the project's saves of `work` on a copy that counts its commits per table (as a clerk's program keeps a set
// it opens for writing) and on one that does not, in turn: what counting costs a writer.
bench::PairMs timeCounting(const QString& countedPath, const QString& uncountedPath, Kind k, const QList<Draft>& work) {
    SqliteFile counted = openSet(countedPath);
    addCounts(counted.db(), bench::countsTableOnly(QCoreApplication::arguments()));
    SqliteFile uncounted = openSet(uncountedPath);
    dropCounts(uncounted.db());
    int c = 0, u = 0;
    return bench::pairedMedianMs(
        runs, [&] { saveProject(counted.db(), work.at(c++), k); },
        [&] { saveProject(uncounted.db(), work.at(u++), k); });
}

void report(const Saves& s, int lines) {
    for (const auto& [what, pair] :
         {std::pair{QStringLiteral("goods-in"), s.goodsIn}, std::pair{QStringLiteral("goods-out"), s.goodsOut}})
        out << QStringLiteral("100-line direct %1 save with %2 lines: %3 ms (baseline %4 ms); processor %5 ms "
                              "(baseline %6 ms)\n")
                   .arg(what)
                   .arg(lines)
                   .arg(pair.project, 0, 'f', 2)
                   .arg(pair.baseline, 0, 'f', 2)
                   .arg(pair.projectCpu, 0, 'f', 2)
                   .arg(pair.baselineCpu, 0, 'f', 2);
    out.flush();
}

// Copies the closed set twice and times 100-line saves on the copies: goods in, then goods out of part of what they
// received.
Saves measureCopies(const QString& base, const QString& setPath, const QString& tag, QRandomGenerator& rng,
                    const QDate& day) {
    const QString projectPath = base + "/project-" + tag + ".mdb";
    const QString baselinePath = base + "/baseline-" + tag + ".mdb";
    const QString countedPath = base + "/counted-" + tag + ".mdb";
    const QString uncountedPath = base + "/uncounted-" + tag + ".mdb";
    for (const QString& p : {projectPath, baselinePath, countedPath, uncountedPath}) {
        QFile::remove(p);
        if (!QFile::copy(setPath, p))
            throw sql::Error("cannot copy the set to " + p);
    }
    QList<Draft> received, issued;
    {
        SqliteFile set = openSet(projectPath);
        if (bench::countsCommits(QCoreApplication::arguments())) // as a clerk's program keeps a set it opens for writing
            addCounts(set.db(), bench::countsTableOnly(QCoreApplication::arguments()));
        received = drafts(set.db(), rng, day, runs + 1);
        QRandomGenerator sold(20261214); // its own, so that the set grown after this is as it was before goods out
        issued = issuing(set.db(), sold, day, received);
    }
    const Saves r{timeSaves(projectPath, baselinePath, tag, Kind::GoodsIn, received),
                  timeSaves(projectPath, baselinePath, tag + " goods-out", Kind::GoodsOut, issued),
                  timeCounting(countedPath, uncountedPath, Kind::GoodsIn, received)};
    for (const QString& p : {projectPath, baselinePath, countedPath, uncountedPath})
        QFile::remove(p);
    return r;
}

// What the server ran for one session over a few saves, as its own log gives it: each statement message (a round
// trip) with the median of its durations on the server.
struct ServerView {
    double roundTripsPerSave = 0;
    QStringList statements; // "<times run> <median server ms>  <text>", in the order first run
};

// The server's log of every statement of the sessions while `step(i)` runs saves i = 0 … saves - 1: `logging(true)`
// makes the sessions log every statement with its duration, `logging(false)` stops it.
QString serverLog(const pgbench::Server& server, const std::function<void(bool)>& logging,
                  const std::function<void(int)>& step, int saves) {
    QFile log(server.logFile());
    const qint64 from = log.exists() ? log.size() : 0;
    logging(true);
    for (int i = 0; i < saves; ++i)
        step(i);
    logging(false);
    QThread::msleep(200); // the server writes its log as it goes; let it land
    if (!log.open(QIODevice::ReadOnly))
        return {};
    log.seek(from);
    return QString::fromUtf8(log.readAll());
}

// What session `pid` ran for `saves` saves in `log`. `prepared` gives the text of a statement prepared by name
// through SQL (EXECUTE name (...)).
ServerView serverStatements(const QString& log, int pid, int saves, const QHash<QString, QString>& prepared) {
    ServerView view;
    const QString tag = QStringLiteral("[%1] LOG:  duration: ").arg(pid);
    QStringList order;
    QHash<QString, QList<double>> ms;
    QHash<QString, QString> shown;
    QHash<QString, double> bound; // a statement's bind, until its execute
    int count = 0;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(tag);
        if (at < 0)
            continue;
        const QString rest = line.mid(at + tag.size()); // "0.123 ms  statement: ..." or "... execute name: ..."
        const qsizetype gap = rest.indexOf(QLatin1String(" ms  "));
        if (gap < 0)
            continue;
        const QString what = rest.mid(gap + 5);
        const double duration = rest.left(gap).toDouble();
        if (what.startsWith(QLatin1String("bind "))) {
            // Planning of an extended-protocol statement happens at its bind: counted with its execute.
            bound[what.section(QLatin1Char(':'), 0, 0).mid(5)] += duration;
            continue;
        }
        if (what.startsWith(QLatin1String("parse ")) || what.contains(QLatin1String("log_min_duration_statement")))
            continue;
        QString key = what, text = what;
        if (what.startsWith(QLatin1String("statement: EXECUTE "))) {
            key = what.section(QLatin1Char(' '), 2, 2);
            text = QStringLiteral("EXECUTE ") + prepared.value(key, key);
        } else if (what.startsWith(QLatin1String("execute "))) {
            key = what.section(QLatin1Char(':'), 0, 0);
        }
        if (!ms.contains(key)) {
            order << key;
            shown.insert(key, text.simplified().left(120));
        }
        ms[key] << duration + (what.startsWith(QLatin1String("execute ")) ? bound.take(key.mid(8)) : 0.0);
        ++count;
    }
    view.roundTripsPerSave = double(count) / saves;
    for (const QString& key : order) {
        QList<double> m = ms.value(key);
        std::sort(m.begin(), m.end());
        view.statements << QStringLiteral("%1x %2 ms  %3")
                               .arg(m.size(), 3)
                               .arg(m.at(m.size() / 2), 7, 'f', 3)
                               .arg(shown.value(key));
    }
    return view;
}

void postgres(QRandomGenerator& rng, const QDate& day, int runs) {
    QTemporaryDir stateDir;
    pgbench::Server server(stateDir.filePath("pg.state"));
    if (!server.ok()) {
        out << "PostgreSQL: " << server.whyNot() << "\n";
        return;
    }
    const QSqlDatabase project = server.createDatabase("bench_project");
    const QSqlDatabase baselineSchema = server.createDatabase("bench_baseline");
    for (const QSqlDatabase& db : {project, baselineSchema}) {
        datagen::createSchema(db, schema::Database::AccountSet);
        masterData(db);
    }
    if (bench::countsCommits(QCoreApplication::arguments())) // as a clerk's program keeps a set it opens for writing
        addCounts(project);
    handsave::Pq baseline(server.socket(), server.port(), server.user(), "bench_baseline");
    const int projectPid = sql::scalar(project, "SELECT pg_backend_pid()").toInt();
    // The goods' stock rows made by a first save on both sides, so that the measured saves update rows; the last
    // drafts are saved on each side with the server logging their statements.
    constexpr int logged = 10;
    const QList<Draft> work = drafts(project, rng, day, runs + 2 + logged);
    saveProject(project, work.first());
    handsave::saveGoodsIn(baseline, work.first(), "0.00");
    // Two server processes doing the same work run up to a quarter apart for a whole run on whichever processors
    // they were given (seen hand against hand); on one processor with this one they meet the same machine.
    if (const QString why = pgbench::pinTogether({0, projectPid, baseline.backendPid()}); !why.isEmpty())
        out << "PostgreSQL: the server processes are not pinned (" << why << "): expect more noise\n";
    // Saves of `work` from its second on, in turn, with the server process's processor time of each timed save.
    const auto timed = [&](Kind k, const QList<Draft>& work, QList<double>& projectCpu, QList<double>& baselineCpu) {
        const auto onServer = [](int pid, QList<double>& ms, const std::function<void()>& save) {
            const qint64 before = pgbench::cpuNs(pid);
            save();
            ms << (pgbench::cpuNs(pid) - before) / 1e6;
        };
        int p = 1, b = 1;
        return bench::pairedMedianMs(
            runs, [&] { onServer(projectPid, projectCpu, [&] { saveProject(project, work.at(p++), k); }); },
            [&] { onServer(baseline.backendPid(), baselineCpu, [&] { saveHand(baseline, work.at(b++), k); }); });
    };
    QList<double> projectCpu, baselineCpu;
    const bench::PairMs r = timed(Kind::GoodsIn, work, projectCpu, baselineCpu);
    int p = runs + 2, b = runs + 2;
    QHash<QString, QString> prepared;
    for (const QVariantList& row : sql::rowValues(project, "SELECT name, statement FROM pg_prepared_statements"))
        prepared.insert(row.at(0).toString(), row.at(1).toString().mid(row.at(1).toString().indexOf(" AS ") + 4));
    // Both sides in turn, as timed.
    const QString log = serverLog(
        server,
        [&](bool on) {
            sql::exec(project, on ? QStringLiteral("SET log_min_duration_statement = 0")
                                  : QStringLiteral("RESET log_min_duration_statement"));
            baseline.exec(on ? "SET log_min_duration_statement = 0" : "RESET log_min_duration_statement");
        },
        [&](int i) {
            if (i % 2 == 0)
                saveProject(project, work.at(p++));
            else
                handsave::saveGoodsIn(baseline, work.at(b++), "0.00");
        },
        2 * logged);
    const ServerView projectStatements = serverStatements(log, projectPid, logged, prepared);
    const ServerView baselineStatements =
        serverStatements(log, baseline.backendPid(), logged, baseline.preparedTexts());
    compareSaved("pg", project, baselineSchema, Kind::GoodsIn, numberList(work), numberValues(work));
    for (const auto& [side, view] : {std::pair{QStringLiteral("project"), projectStatements},
                                     std::pair{QStringLiteral("baseline"), baselineStatements}}) {
        out << QStringLiteral("PostgreSQL 100-line save, %1: %2 round trips a save as the server logs them (times "
                              "run, median ms on the server, statement)\n")
                   .arg(side)
                   .arg(view.roundTripsPerSave, 0, 'f', 1);
        for (const QString& s : view.statements)
            out << "  " << s << "\n";
    }
    const auto median = [](QList<double> ms) {
        std::sort(ms.begin(), ms.end());
        return ms.isEmpty() ? 0.0 : ms.at(ms.size() / 2);
    };
    out << QStringLiteral("PostgreSQL 100-line direct save, median of %1 pairs: %2 ms in %3 round trips, %4 ms of the "
                          "server's processor (baseline %5 ms in %6, %7 ms)\n")
               .arg(runs)
               .arg(r.project, 0, 'f', 2)
               .arg(projectStatements.roundTripsPerSave, 0, 'f', 1)
               .arg(median(projectCpu), 0, 'f', 2)
               .arg(r.baseline, 0, 'f', 2)
               .arg(baselineStatements.roundTripsPerSave, 0, 'f', 1)
               .arg(median(baselineCpu), 0, 'f', 2);
    ratios << bench::ratioLine("pg_save100", r.project, r.baseline).trimmed();

    // Goods out of part of what the timed goods-in received; the first on both sides untimed.
    QRandomGenerator sold(20261214);
    const QList<Draft> issued = issuing(project, sold, day, work.mid(0, runs + 2));
    saveProject(project, issued.first(), Kind::GoodsOut);
    handsave::saveGoodsOut(baseline, issued.first(), "0.00");
    QList<double> projectOutCpu, baselineOutCpu;
    const bench::PairMs o = timed(Kind::GoodsOut, issued, projectOutCpu, baselineOutCpu);
    compareSaved("pg goods-out", project, baselineSchema, Kind::GoodsOut, numberList(issued), numberValues(issued));
    out << QStringLiteral("PostgreSQL 100-line direct goods-out save, median of %1 pairs: %2 ms, %3 ms of the server's "
                          "processor (baseline %4 ms, %5 ms)\n")
               .arg(runs)
               .arg(o.project, 0, 'f', 2)
               .arg(median(projectOutCpu), 0, 'f', 2)
               .arg(o.baseline, 0, 'f', 2)
               .arg(median(baselineOutCpu), 0, 'f', 2);
    ratios << bench::ratioLine("pg_saveout100", o.project, o.baseline).trimmed();

    // What counting costs the server's save: the project's saves of the same drafts on a database that counts its
    // commits and on one that does not, in turn; the processor time of this program and of the server's process for
    // the connection. The first save on each untimed, so that the measured ones update stock rows.
    const QSqlDatabase counted = server.createDatabase("bench_counted");
    const QSqlDatabase uncounted = server.createDatabase("bench_uncounted");
    for (const QSqlDatabase& db : {counted, uncounted}) {
        datagen::createSchema(db, schema::Database::AccountSet);
        masterData(db);
        saveProject(db, work.first());
    }
    addCounts(counted);
    dropCounts(uncounted);
    const int countedPid = sql::scalar(counted, "SELECT pg_backend_pid()").toInt();
    const int uncountedPid = sql::scalar(uncounted, "SELECT pg_backend_pid()").toInt();
    if (const QString why = pgbench::pinTogether({0, countedPid, uncountedPid}); !why.isEmpty())
        out << "PostgreSQL: the server processes are not pinned (" << why << "): expect more noise\n";
    int c = 1, u = 1;
    const bench::PairMs cost = bench::pairedMedianMs(
        runs, [&] { saveProject(counted, work.at(c++)); }, [&] { saveProject(uncounted, work.at(u++)); }, {},
        [&](bool forCounted) { return pgbench::cpuNs(forCounted ? countedPid : uncountedPid) / 1e6; });
    if (!hasCounts(counted) || hasCounts(uncounted))
        throw sql::Error("the counted and uncounted databases are not so");
    compareSaved("pg counted", counted, uncounted, Kind::GoodsIn, numberList(work), numberValues(work));
    out << QStringLiteral("PostgreSQL 100-line direct save on a counted database, median of %1 pairs: %2 ms, processor "
                          "of this program and the server's process %3 ms (uncounted %4 ms, %5 ms)\n")
               .arg(runs)
               .arg(cost.project, 0, 'f', 2)
               .arg(cost.projectCpu, 0, 'f', 2)
               .arg(cost.baseline, 0, 'f', 2)
               .arg(cost.baselineCpu, 0, 'f', 2);
    ratios << bench::ratioLine("counted_over_uncounted_pg_save100_cpu", cost.projectCpu, cost.baselineCpu).trimmed();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = bench::quick(args);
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
        if (!args.contains("--pg-only")) {
            {
                SqliteFile set = SqliteFile::create(setPath);
                datagen::createSchema(set.db(), schema::Database::AccountSet);
                masterData(set.db());
                grow(set.db(), rng, 0, small, docs);
            }
            const Saves smallSet = measureCopies(base, setPath, "small", rng, later);
            report(smallSet, small * 5);
            {
                SqliteFile set = openSet(setPath);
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
            const Saves largeSet = measureCopies(base, setPath, "large", rng, later.addDays(1));
            report(largeSet, docs * 5);
            for (const auto& [name, set, lines] : {std::tuple{QStringLiteral("save100"), smallSet.goodsIn, small},
                                                   std::tuple{QStringLiteral("save100"), largeSet.goodsIn, docs},
                                                   std::tuple{QStringLiteral("saveout100"), smallSet.goodsOut, small},
                                                   std::tuple{QStringLiteral("saveout100"), largeSet.goodsOut, docs}}) {
                ratios << bench::ratioLine(QStringLiteral("%1_%2k_lines").arg(name).arg(lines * 5 / 1000), set.project,
                                           set.baseline)
                              .trimmed();
                // The processor's part apart: the wall clock of a save is mostly the disk's flushes.
                ratios << bench::ratioLine(QStringLiteral("%1_cpu_%2k_lines").arg(name).arg(lines * 5 / 1000),
                                           set.projectCpu, set.baselineCpu)
                              .trimmed();
            }
            for (const auto& [set, lines] : {std::pair{smallSet, small}, std::pair{largeSet, docs}})
                ratios << bench::ratioLine(
                              QStringLiteral("counted_over_uncounted_save100_cpu_%1k_lines").arg(lines * 5 / 1000),
                              set.counted.projectCpu, set.counted.baselineCpu)
                              .trimmed();
            ratios << bench::ratioLine("save100_growth", largeSet.goodsIn.project / smallSet.goodsIn.project,
                                       largeSet.goodsIn.baseline / smallSet.goodsIn.baseline)
                          .trimmed();
        }
        if (!args.contains("--no-pg"))
            postgres(rng, later.addDays(2), quick ? 60 : 200);
        if (args.indexOf("--folder") < 0)
            QFile::remove(setPath);
    } catch (const Different& e) {
        out << "DIFFERENT " << e.what() << "\n";
        return 2;
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    for (const QString& line : ratios)
        out << line << "\n";
    return 0;
}
