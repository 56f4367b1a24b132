// The audit centre on a generated set: 500,000 queue rows, 200,000 goods-out documents of 5 lines (1,000,000 lines),
// 5,000 goods in 5 warehouses, of which the last 2,000, 10,000, 20,000, 40,000 and 80,000 documents are queued
// unaudited in turn (--quick: 20,000 documents, 50,000 queue rows, 500 / 1,000 / 2,000 queued; --sizes N,N,... for
// others). Times 刷新 through the audit centre itself (its handler on the data module opened on the set: the count of
// its status bar and the list its grid shows) against a hand reading the count and the five shown columns with the
// sqlite3 C API, both seeing the same status text and every cell alike; and 全部过帐, in turn with the fastest
// hand-written version (bench/handsave: the sqlite3 C API, statements prepared once, only the columns the posting
// uses, as UTF-8, committing after the time the project holds the set and pausing as it does) on fresh copies of the
// same file, rollback journal and synchronous=FULL on both. After the runs both files are compared row by row (every
// stock row, the queue rows, headers and lines of the queued documents); a difference ends the run with DIFFERENT
// and exit code 2. Beside the wall clock each 全部过帐 line gives the processor time of both sides.
// What counting costs the writer: 全部过帐 by the project on a copy that counts its commits (as a clerk's program keeps
// a set it opens for writing) and on one that does not (no 改动计数表, none of its triggers), in turn, their processor
// time, for the smallest and the largest batch (every size with --quick or --sizes); both posts compared as above.
// Then 全部过帐 of the largest queue once more while another program saves a document every 200 ms: its speed
// against the speed alone, and the longest wait of a save.
// With --postgres it times 全部过帐 on a private PostgreSQL server instead: 2,000, 10,000 and 50,000 of 50,000 queued
// documents (--quick: 500 and 1,000 of 5,000), against libpq posting 500 documents a transaction in a fixed count of
// round trips, then against libpq posting them all in one transaction, on fresh copies of one database, each side's
// server process bound to the bench's processor; both compared as above. There too what counting costs: the project on
// a counted copy and on an uncounted one, the processor time of this program and of the server's process for its
// connection (read from /proc, as the scheduler counts it).
//   audit_bench [--quick] [--postgres] [--folder DIR] [--reuse] [--runs N] [--sizes N,N,...] [--without-counts]
//               [--counts-table-only]
// The project's copy counts its commits per table as a clerk's program keeps it; the hand's copy does not
// (--without-counts: the project's does not either; --counts-table-only: a counted file keeps 改动计数表 without the
// triggers that kept it, the least a writer can pay for being counted).
// (--reuse: a set an earlier run left in DIR for the same sizes is used again.)
// The run ends with: RATIO refresh_<queued>, postall_<queued> and counted_over_uncounted_postall_cpu_<queued> (or
// pg_postall_<queued>, pg_postall_<queued>_one_transaction and counted_over_uncounted_pg_postall_cpu_<queued>)
// project=<ms> baseline=<ms> ratio=<project/baseline> (counted over uncounted: project=<counted> baseline=<uncounted>).
#include "benchset.h"
#include "benchutil.h"
#include "handsave.h"
#include "pgserver.h"

#include "handqueries.h"

#include "documents/auditcentre.h"
#include "documents/auditservice.h"
#include "documents/documentsave.h"
#include "shell/datamodule.h"
#include "widgets/windowregistry.h"

#include "common/setupgrade.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

using namespace documents;

namespace {

QTextStream out(stdout);

constexpr int goodsCount = 5000;
constexpr int warehouses = 5;
constexpr int linesPerDocument = 5;
int queueRows = 500000;
int documentCount = 1000000 / linesPerDocument;
QList<int> sizes{2000, 10000, 20000, 40000, 80000};

struct Different : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QString goods(int g) {
    return QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0'));
}

QString warehouse(int w) {
    return QStringLiteral("仓库%1").arg(w);
}

QString number(int d) {
    return QStringLiteral("CKD-%1").arg(d, 7, 10, QLatin1Char('0'));
}

// Runs one prepared statement with texts and numbers given as variants.
void put(handsave::Lite& db, const char* text, const QVariantList& values) {
    sqlite3_stmt* s = db.statement(text);
    QList<QByteArray> keep;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(s, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::Int)
            sqlite3_bind_int(s, i + 1, v.toInt());
        else {
            keep << v.toString().toUtf8();
            sqlite3_bind_text(s, i + 1, keep.last().constData(), int(keep.last().size()), SQLITE_STATIC);
        }
    }
    if (sqlite3_step(s) != SQLITE_DONE)
        throw sql::Error(QStringLiteral("generate: ") + QString::fromUtf8(sqlite3_errmsg(db.db())));
    sqlite3_reset(s);
}

// A goods' average cost of six places, so that an issue's amount at full precision has fractions of a cent and a
// figure a cent off shows when the stock rows are compared.
double averageOf(int g) {
    return 10 + (g % 997) * 0.001234;
}

// The documents from `firstOpen` on are unaudited.
void generate(const QString& path, int firstOpen) {
    {
        SqliteFile set = SqliteFile::create(path);
        datagen::createSchema(set.db(), schema::Database::AccountSet);
    }
    handsave::Lite db(path);
    db.exec("PRAGMA synchronous=OFF");
    db.exec("BEGIN");
    for (int w = 1; w <= warehouses; ++w) {
        put(db, "INSERT INTO 仓库信息表 (ckmc) VALUES (?)", {warehouse(w)});
        for (int g = 1; g <= goodsCount; ++g)
            put(db, "INSERT INTO 库存信息表 (ckmc, bm, jm, dw, sl, je, pjdj) VALUES (?, ?, ?, '个', ?, ?, ?)",
                {warehouse(w), goods(g), QStringLiteral("货品%1").arg(g), 1e6, 1e6 * averageOf(g), averageOf(g)});
    }
    for (int g = 1; g <= goodsCount; ++g)
        put(db, "INSERT INTO 货品信息表 (bm, jm, dw, rbdj) VALUES (?, ?, '个', 10)",
            {goods(g), QStringLiteral("货品%1").arg(g)});
    // The partners the documents name: a posting refuses a name that is not there.
    put(db, "INSERT INTO 往来单位信息表 (bs, bh, dwbh, dwjc) VALUES ('KH', 1, 'KH0001', '客户')", {});
    put(db, "INSERT INTO 往来单位信息表 (bs, bh, dwbh, dwjc) VALUES ('GYS', 1, 'GYS0001', '供应商')", {});
    for (int d = 0; d < documentCount; ++d) {
        const QString state = d >= firstOpen ? QStringLiteral("未审核") : QStringLiteral("已审核");
        const QString day = QStringLiteral("2025-%1-%2")
                                .arg(1 + d % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + d % 28, 2, 10, QLatin1Char('0'));
        const QString w = warehouse(1 + d % warehouses);
        put(db,
            "INSERT INTO 出库信息表 (djbh, bh, dwjc, ckmc, czy, rdrq, hjsl, hjje, shbz) "
            "VALUES (?, ?, '客户', ?, '超级管理员', ?, 5, 50, ?)",
            {number(d), d + 1, w, day, state});
        for (int l = 0; l < linesPerDocument; ++l) {
            const int g = 1 + (d * linesPerDocument + l) % goodsCount;
            put(db,
                "INSERT INTO 出库信息详表 (djbh, dwjc, czy, ckmc, rdrq, shbz, jm, bm, dw, sl, chdj, je) "
                "VALUES (?, '客户', '超级管理员', ?, ?, ?, ?, ?, '个', ?, 10, ?)",
                {number(d), w, day, state, QStringLiteral("货品%1").arg(g), goods(g), 1.0 + l % 3, 10.0 * (1 + l % 3)});
        }
        put(db, "INSERT INTO 单据审核表 (djbh, djmc, shbz, zy) VALUES (?, '出库单据', ?, '发货')", {number(d), state});
    }
    // The rest of the queue: posted documents of the other kinds.
    for (int q = documentCount; q < queueRows; ++q)
        put(db, "INSERT INTO 单据审核表 (djbh, djmc, shbz, zy) VALUES (?, '入库单据', '已审核', NULL)",
            {QStringLiteral("RKD-%1").arg(q, 7, 10, QLatin1Char('0'))});
    db.exec("COMMIT");
}

// The documents before `firstOpen` are marked audited (of a set whose documents from `allOpen` on were unaudited).
void auditBefore(const QString& path, int allOpen, int firstOpen) {
    if (firstOpen <= allOpen)
        return;
    handsave::Lite db(path);
    db.exec("BEGIN IMMEDIATE");
    const QByteArray from = number(allOpen).toUtf8(), to = number(firstOpen).toUtf8();
    for (const char* table : {"单据审核表", "出库信息表", "出库信息详表"}) {
        const QByteArray text =
            QByteArray("UPDATE ") + table + " SET shbz='已审核' WHERE djbh >= '" + from + "' AND djbh < '" + to + "'";
        db.exec(text.constData());
    }
    db.exec("COMMIT");
}

// A byte copy made durable before anything is timed on it.
void copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw sql::Error("cannot copy the set to " + to);
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDWR);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The set as the programs open it, in the rollback journal whatever the build's default.
SqliteFile openSet(const QString& path) {
    SqliteFile f = SqliteFile::open(path);
    sql::exec(f.db(), "PRAGMA journal_mode=DELETE");
    return f;
}

// 刷新 as the audit centre runs it: the window's handler, on the data module opened on the set (the count for its
// status bar, the list through the dataset the grid shows).
class Centre {
public:
    explicit Centre(const QString& path) {
        forms::createAll({forms::entry<Tform_data>(), forms::entry<Tform_shzx>()});
        Tform_data::current()->openSet(path);
        m_window = forms::get<Tform_shzx>();
    }
    ~Centre() {
        forms::clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Centre(const Centre&) = delete;
    Centre& operator=(const Centre&) = delete;
    void refresh() { m_window->ToolButton8Click(); }
    // What the window shows: its status text, then every row of the grid, cell by cell.
    QStringList shown() const {
        QStringList out{m_window->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text()};
        const QAbstractItemModel* grid = m_window->findChild<QTableView*>(QStringLiteral("DBGrid1"))->model();
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << grid->data(grid->index(r, c)).toString();
            out << cells.join(QChar(0x1f));
        }
        return out;
    }

private:
    Tform_shzx* m_window = nullptr;
};

// The hand's 刷新: the count and the five shown columns of the unaudited rows in queue order, each by a statement
// prepared once on a connection of its own, the rows kept as SQLite gives them.
class HandRefresh {
public:
    explicit HandRefresh(const QString& path)
        : m_db(QFile::encodeName(path).toStdString()),
          m_count(m_db.get(), "SELECT count(*) FROM 单据审核表 WHERE shbz='未审核'"),
          m_list(m_db.get(), "SELECT djbh, djmc, shbz, plgz1, zy FROM 单据审核表 WHERE shbz='未审核' ORDER BY seq") {}
    void refresh() {
        m_count.step();
        m_counted = m_count.integer(0);
        m_count.reset();
        hand::readRows(m_list, m_rows);
    }
    // The same as the window words it.
    QStringList shown() const {
        QStringList out{QStringLiteral("  共有未审核单据  %1  条").arg(m_counted)};
        for (int r = 0; r < m_rows.size(); ++r) {
            QStringList cells;
            for (int c = 0; c < m_rows.columns(); ++c) {
                const std::string_view t = m_rows.text(m_rows.at(r, c));
                cells << QString::fromUtf8(t.data(), qsizetype(t.size()));
            }
            out << cells.join(QChar(0x1f));
        }
        return out;
    }

private:
    hand::Connection m_db;
    hand::Statement m_count, m_list;
    hand::Rows m_rows;
    long long m_counted = 0;
};

QList<QueueEntry> worklistOf(const QSqlDatabase& db) {
    QList<QueueEntry> worklist;
    QSqlQuery q = sql::exec(db, AuditService::listStatement(AuditService::allKinds()));
    while (q.next())
        worklist << QueueEntry{q.value("djbh").toString(), q.value("djmc").toString()};
    return worklist;
}

// 全部过帐 as the audit centre runs it on the listed worklist; returns how many were posted.
int projectPostAll(const QSqlDatabase& db, const QList<QueueEntry>& worklist) {
    const BatchOutcome outcome = AuditService(db).postBatch(worklist, true, false, {});
    if (outcome.stopped)
        throw sql::Error("全部过帐 stopped: " + outcome.stopText);
    return outcome.posted;
}

void compare(const QString& measure, const QStringList& project, const QStringList& baseline) {
    const QString difference = handsave::firstDifference(project, baseline);
    if (!difference.isEmpty())
        throw Different(
            QStringLiteral("%1: the project and the baseline differ: %2").arg(measure, difference).toStdString());
}

// The stock, and the queue's audit rows, headers and lines from `first` on: what the posting changed, alike on both.
template <class Db, class Values> void comparePosted(Db& project, Db& baseline, const Values& first) {
    const QString where = QStringLiteral("djbh >= ? AND djbh < 'D'");
    compare("stock", handsave::tableRows(project, "库存信息表", "seq"),
            handsave::tableRows(baseline, "库存信息表", "seq"));
    for (const QString& table : {QStringLiteral("单据审核表"), QStringLiteral("出库信息表")})
        compare(table, handsave::tableRows(project, table, "seq", where, first),
                handsave::tableRows(baseline, table, "seq", where, first));
    compare("lines", handsave::tableRows(project, "出库信息详表", "bh", where, first),
            handsave::tableRows(baseline, "出库信息详表", "bh", where, first));
}

// The other program: saves a one-line goods-in document every 200 ms until its input closes; then prints the
// count, the failures and the longest save.
int clerk(const QString& path) {
    SqliteFile set = openSet(path);
    ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
    out << "READY\n";
    out.flush();
    double longest = 0;
    int saves = 0, failed = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0;; ++i) {
        char c;
        const ssize_t n = ::read(0, &c, 1);
        if (n == 0 || (n > 0 && c == 'q'))
            break;
        Draft d;
        d.number = QStringLiteral("RKX-%1").arg(i);
        d.serial = i + 1;
        d.warehouse = warehouse(1 + i % warehouses);
        d.partner = "供应商";
        d.date = "2025-12-31";
        d.operatorName = "超级管理员";
        DraftLine l;
        l.jm = QStringLiteral("货品%1").arg(1 + i % goodsCount);
        l.bm = goods(1 + i % goodsCount);
        l.dw = "个";
        l.sl = 1;
        l.price = 10;
        l.je = 10;
        d.lines << l;
        QElapsedTimer t;
        t.start();
        const SaveOutcome o = DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true});
        longest = std::max(longest, t.nsecsElapsed() / 1e6);
        ++saves;
        failed += o.status != SaveOutcome::Saved;
        const qint64 next = qint64(i + 1) * 200;
        if (clock.elapsed() < next)
            QThread::msleep(next - clock.elapsed());
    }
    out << QStringLiteral("CLERK saves=%1 failed=%2 longest=%3\n").arg(saves).arg(failed).arg(longest, 0, 'f', 1);
    return 0;
}

// What counting costs a writer: 全部过帐 by the project of `worklist` on fresh copies of `countedPath` (a set that
// counts its commits) and of `uncountedPath` (one that does not), in turn (the copies at `countedCopy` and
// `uncountedCopy`); both must post the same.
bench::PairMs countingCost(int runs, const QList<QueueEntry>& worklist, const QString& countedPath,
                           const QString& uncountedPath, const QString& countedCopy, const QString& uncountedCopy) {
    std::optional<SqliteFile> counted, uncounted;
    int countedPosted = 0, uncountedPosted = 0;
    const bench::PairMs r = bench::pairedMedianMs(
        runs, [&] { countedPosted = projectPostAll(counted->db(), worklist); },
        [&] { uncountedPosted = projectPostAll(uncounted->db(), worklist); },
        [&](bool forCounted) {
            std::optional<SqliteFile>& side = forCounted ? counted : uncounted;
            side.reset();
            copyFile(forCounted ? countedPath : uncountedPath, forCounted ? countedCopy : uncountedCopy);
            side.emplace(openSet(forCounted ? countedCopy : uncountedCopy));
        });
    counted.reset();
    uncounted.reset();
    if (countedPosted != uncountedPosted || countedPosted != worklist.size())
        throw Different(QStringLiteral("on the counted copy the project posted %1, on the uncounted %2 of %3")
                            .arg(countedPosted)
                            .arg(uncountedPosted)
                            .arg(worklist.size())
                            .toStdString());
    handsave::Lite c(countedCopy), u(uncountedCopy);
    comparePosted(c, u, QStringList{worklist.first().djbh});
    return r;
}

// What counting cost `what` (a pair of `runs` timed on a counted and an uncounted copy): its line, and its RATIO line
// of the processor time (`processor` says whose), counted over uncounted, under `measure`.
void tellCountingCost(const QString& what, const QString& processor, const QString& measure, int runs,
                      const bench::PairMs& c, QStringList& ratios) {
    out << QStringLiteral("%1 on a counted copy, median of %2: %3 ms (uncounted %4 ms); %5 %6 ms against %7 ms (%8)\n")
               .arg(what)
               .arg(runs)
               .arg(c.project, 0, 'f', 1)
               .arg(c.baseline, 0, 'f', 1)
               .arg(processor)
               .arg(c.projectCpu, 0, 'f', 1)
               .arg(c.baselineCpu, 0, 'f', 1)
               .arg(c.projectCpu / c.baselineCpu, 0, 'f', 2);
    out.flush();
    ratios << bench::ratioLine(measure, c.projectCpu, c.baselineCpu).trimmed();
}

// The sizes after "--sizes" (N,N,...), in order; else `otherwise`.
QList<int> sizesAsked(const QStringList& args, QList<int> otherwise) {
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("--sizes")) {
            otherwise.clear();
            for (const QString& n : args.at(i + 1).split(QLatin1Char(',')))
                if (n.toInt() > 0)
                    otherwise << n.toInt();
            std::sort(otherwise.begin(), otherwise.end());
        }
    return otherwise;
}

// ---- 全部过帐 on a server set ----

// The server set: the stock of 5,000 goods in 5 warehouses and `queued` unaudited goods-out documents of 5 lines,
// behind as many audited queue rows of other documents; made by the server itself.
void generateOnServer(const QSqlDatabase& db, int queued) {
    datagen::createSchema(db, schema::Database::AccountSet);
    const QString n = QString::number(queued - 1);
    const QString goodsCode = QStringLiteral("'G' || lpad(g::text, 4, '0')");
    const QString docNumber = QStringLiteral("'CKD-' || lpad(d::text, 7, '0')");
    for (const QString& statement : {
             QStringLiteral("INSERT INTO 仓库信息表 (ckmc) SELECT '仓库' || w FROM generate_series(1, 5) AS w"),
             QStringLiteral("INSERT INTO 往来单位信息表 (bs, bh, dwbh, dwjc) VALUES ('KH', 1, 'KH0001', '客户')"),
             QStringLiteral(
                 "INSERT INTO 库存信息表 (ckmc, bm, jm, dw, sl, je, pjdj) SELECT '仓库' || w, %1, '货品' || g, "
                 "'个', 1e6, 1e6 * (10 + (g % 997) * 0.001234), 10 + (g % 997) * 0.001234 FROM "
                 "generate_series(1, 5) AS w, generate_series(1, 5000) AS g ORDER BY w, g")
                 .arg(goodsCode),
             QStringLiteral("INSERT INTO 货品信息表 (bm, jm, dw, rbdj) SELECT %1, '货品' || g, '个', 10 FROM "
                            "generate_series(1, 5000) AS g")
                 .arg(goodsCode),
             QStringLiteral("INSERT INTO 单据审核表 (djbh, djmc, shbz, zy) SELECT 'RKD-' || lpad(q::text, 7, '0'), "
                            "'入库单据', '已审核', NULL FROM generate_series(0, %1) AS q")
                 .arg(n),
             QStringLiteral(
                 "INSERT INTO 出库信息表 (djbh, bh, dwjc, ckmc, czy, rdrq, hjsl, hjje, shbz) SELECT %1, d + 1, "
                 "'客户', '仓库' || (1 + d % 5), '超级管理员', '2025-01-01', 5, 50, '未审核' FROM "
                 "generate_series(0, %2) AS d")
                 .arg(docNumber, n),
             QStringLiteral(
                 "INSERT INTO 出库信息详表 (djbh, dwjc, czy, ckmc, rdrq, shbz, jm, bm, dw, sl, chdj, je) "
                 "SELECT %1, '客户', '超级管理员', '仓库' || (1 + d % 5), '2025-01-01', '未审核', '货品' || g, "
                 "%2, '个', 1.0 + l % 3, 10, 10.0 * (1 + l % 3) FROM generate_series(0, %3) AS d, "
                 "generate_series(0, 4) AS l, LATERAL (SELECT 1 + (d * 5 + l) % 5000 AS g) AS x "
                 "ORDER BY d, l")
                 .arg(docNumber, goodsCode, n),
             QStringLiteral("INSERT INTO 单据审核表 (djbh, djmc, shbz, zy) SELECT %1, '出库单据', '未审核', '发货' "
                            "FROM generate_series(0, %2) AS d ORDER BY d")
                 .arg(docNumber, n),
         })
        sql::exec(db, statement);
    sql::exec(db, QStringLiteral("VACUUM ANALYZE"));
}

int postgresMain(const QStringList& args, int runs) {
    const bool small = bench::quick(args);
    const QList<int> serverSizes = sizesAsked(args, small ? QList<int>{500, 1000} : QList<int>{2000, 10000, 50000});
    const int queued = std::max(small ? 5000 : 50000, serverSizes.last());
    QTemporaryDir temp;
    pgbench::Server server(temp.filePath(QStringLiteral("pgstate")));
    if (!server.ok()) {
        out << "no PostgreSQL server: " << server.whyNot() << "\n";
        return 1;
    }
    QStringList ratios;
    try {
        QElapsedTimer t;
        t.start();
        {
            const QSqlDatabase source = server.createDatabase(QStringLiteral("audit_source"));
            generateOnServer(source, queued);
            benchset::dropCounts(source); // the hand's, and the uncounted side of what counting costs
        }
        server.closeDatabase(QStringLiteral("audit_source"));
        // The same counted, as a clerk's program keeps a set it opens for writing.
        benchset::addCounts(server.copyDatabase(QStringLiteral("audit_source"), QStringLiteral("audit_counted_source")));
        server.closeDatabase(QStringLiteral("audit_counted_source"));
        out << QStringLiteral("generated %1 queued documents on the server in %2 s\n")
                   .arg(queued)
                   .arg(t.nsecsElapsed() / 1e9, 0, 'f', 1);
        out.flush();
        for (const int size : serverSizes) {
            QList<QueueEntry> worklist;
            QStringList numbers;
            for (int d = 0; d < size; ++d) {
                worklist << QueueEntry{number(d), QStringLiteral("出库单据")};
                numbers << number(d);
            }
            // Against a hand that commits every 500 documents and one that posts them all in one transaction (the same
            // hand for 500 or fewer).
            for (const int chunk : size > 500 ? QList<int>{500, size} : QList<int>{size}) {
                QSqlDatabase project;
                std::optional<handsave::Pq> baseline;
                int posted = 0, handPosted = 0;
                // Each side's server process on this one's processor, so that both meet the same machine (two
                // server processes doing the same work run up to a quarter apart on the processors they were first
                // given).
                QString notPinned;
                const auto pin = [&](int pid) {
                    if (const QString why = pgbench::pinTogether({0, pid}); !why.isEmpty())
                        notPinned = why;
                };
                const bench::PairMs r = bench::pairedMedianMs(
                    runs, [&] { posted = projectPostAll(project, worklist); },
                    [&] { handPosted = handsave::postGoodsOut(*baseline, numbers, chunk); },
                    [&](bool forProject) {
                        if (forProject) {
                            project = QSqlDatabase();
                            project = server.copyDatabase(bench::countsCommits(args)
                                                              ? QStringLiteral("audit_counted_source")
                                                              : QStringLiteral("audit_source"),
                                                          QStringLiteral("audit_project"));
                            pin(sql::scalar(project, QStringLiteral("SELECT pg_backend_pid()")).toInt());
                        } else {
                            baseline.reset();
                            server.copyDatabase(QStringLiteral("audit_source"), QStringLiteral("audit_baseline"));
                            server.closeDatabase(QStringLiteral("audit_baseline"));
                            baseline.emplace(server.socket(), server.port(), server.user(), "audit_baseline");
                            pin(baseline->backendPid());
                        }
                    });
                if (!notPinned.isEmpty())
                    out << "the server processes are not pinned (" << notPinned << "): expect more noise\n";
                baseline.reset();
                if (handPosted != posted || posted != size)
                    throw Different(QStringLiteral("on the server the baseline posted %1, the project %2 of %3")
                                        .arg(handPosted)
                                        .arg(posted)
                                        .arg(size)
                                        .toStdString());
                QSqlDatabase hand = server.openDatabase(QStringLiteral("audit_baseline"));
                comparePosted(project, hand, QVariantList{numbers.first()});
                hand = QSqlDatabase();
                server.closeDatabase(QStringLiteral("audit_baseline"));
                project = QSqlDatabase();
                server.closeDatabase(QStringLiteral("audit_project"));
                const bool oneTransaction = chunk == size;
                out << QStringLiteral("server 全部过帐 of %1 of %2 queued documents (stock checked), median of %3: "
                                      "%4 ms (baseline %5 ms, %6)\n")
                           .arg(size)
                           .arg(queued)
                           .arg(runs)
                           .arg(r.project, 0, 'f', 1)
                           .arg(r.baseline, 0, 'f', 1)
                           .arg(oneTransaction ? QStringLiteral("one transaction")
                                               : QStringLiteral("a commit every %1").arg(chunk));
                out.flush();
                ratios << bench::ratioLine(QStringLiteral("pg_postall_%1%2")
                                               .arg(size)
                                               .arg(oneTransaction ? QStringLiteral("_one_transaction") : QString()),
                                           r.project, r.baseline)
                              .trimmed();
            }
            // What counting costs the server's 全部过帐: the project on a counted copy and on an uncounted one, in turn,
            // the processor time of this program and of the server's process for its connection.
            {
                QSqlDatabase sides[2];
                int pids[2] = {0, 0}, posted[2] = {0, 0};
                const QString names[2] = {QStringLiteral("audit_counted"), QStringLiteral("audit_uncounted")};
                const QString sources[2] = {QStringLiteral("audit_counted_source"), QStringLiteral("audit_source")};
                QString notPinned;
                const bench::PairMs c = bench::pairedMedianMs(
                    runs, [&] { posted[0] = projectPostAll(sides[0], worklist); },
                    [&] { posted[1] = projectPostAll(sides[1], worklist); },
                    [&](bool forCounted) {
                        const int i = forCounted ? 0 : 1;
                        sides[i] = QSqlDatabase();
                        sides[i] = server.copyDatabase(sources[i], names[i]);
                        pids[i] = sql::scalar(sides[i], QStringLiteral("SELECT pg_backend_pid()")).toInt();
                        if (const QString why = pgbench::pinTogether({0, pids[i]}); !why.isEmpty())
                            notPinned = why;
                    },
                    [&](bool forCounted) { return pgbench::cpuNs(pids[forCounted ? 0 : 1]) / 1e6; });
                if (!notPinned.isEmpty())
                    out << "the server processes are not pinned (" << notPinned << "): expect more noise\n";
                if (posted[0] != posted[1] || posted[0] != size)
                    throw Different(QStringLiteral("on the server the counted copy posted %1, the uncounted %2 of %3")
                                        .arg(posted[0])
                                        .arg(posted[1])
                                        .arg(size)
                                        .toStdString());
                if (!benchset::hasCounts(sides[0]) || benchset::hasCounts(sides[1]))
                    throw sql::Error(QStringLiteral("the counted and uncounted server copies are not so"));
                comparePosted(sides[0], sides[1], QVariantList{numbers.first()});
                for (int i = 0; i < 2; ++i) {
                    sides[i] = QSqlDatabase();
                    server.closeDatabase(names[i]);
                }
                tellCountingCost(QStringLiteral("server 全部过帐 of %1").arg(size),
                                 QStringLiteral("processor of this program and the server's process"),
                                 QStringLiteral("counted_over_uncounted_pg_postall_cpu_%1").arg(size), runs, c, ratios);
            }
        }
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

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--clerk") == 0) {
        QCoreApplication app(argc, argv);
        return clerk(app.arguments().at(2));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = 3;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == "--runs")
            runs = std::max(1, args.at(i + 1).toInt());
    if (args.contains(QStringLiteral("--postgres")))
        return postgresMain(args, runs);
    if (bench::quick(args)) {
        queueRows = 50000;
        documentCount = 20000;
        sizes = {500, 1000, 2000};
    }
    sizes = sizesAsked(args, sizes);
    QTemporaryDir temp;
    const int mostOpen = sizes.last();
    // Named by what it holds, so that --reuse takes only a set made for the same sizes.
    const QString setPath =
        bench::setPath(args, temp, QStringLiteral("audit-%1-of-%2.mdb").arg(mostOpen).arg(documentCount));
    const bool reuse = args.contains(QStringLiteral("--reuse")) && QFile::exists(setPath);
    const QString base = setPath.section('/', 0, -2);
    const QString sizePath = base + "/audit-size.mdb";
    const QString projectPath = base + "/audit-project.mdb";
    const QString baselinePath = base + "/audit-baseline.mdb";
    const QString countedPath = base + "/audit-size-counted.mdb";
    const bool sizesGiven = args.contains(QStringLiteral("--sizes"));
    const bool quick = bench::quick(args);
    const int allOpen = documentCount - mostOpen;
    QStringList ratios;
    try {
        QElapsedTimer t;
        t.start();
        if (!reuse) {
            QFile::remove(setPath);
            generate(setPath, allOpen);
            out << QStringLiteral("generated in %1 s\n").arg(t.nsecsElapsed() / 1e9, 0, 'f', 1);
        }
        out.flush();
        double aloneMs = 0;
        for (const int size : sizes) {
            copyFile(setPath, sizePath);
            auditBefore(sizePath, allOpen, documentCount - size);
            QList<QueueEntry> worklist;
            {
                // Both warm, as a clerk's second 刷新 meets them: the warm-up run prepared the statements.
                std::optional<Centre> centre(sizePath);
                std::optional<HandRefresh> hand(sizePath);
                const bench::PairMs r = bench::pairedMedianMs(
                    runs, [&] { centre->refresh(); }, [&] { hand->refresh(); });
                const QStringList shown = centre->shown();
                compare(QStringLiteral("刷新"), shown.mid(1), hand->shown().mid(1));
                if (shown.first() != hand->shown().first())
                    throw Different(QStringLiteral("刷新: the window says \"%1\", the hand \"%2\"")
                                        .arg(shown.first(), hand->shown().first())
                                        .toStdString());
                out << QStringLiteral("刷新 (count and list of %1 unaudited rows), median of %2: %3 ms (baseline %4 "
                                      "ms); processor %5 ms against %6 ms (%7)\n")
                           .arg(shown.size() - 1)
                           .arg(runs)
                           .arg(r.project, 0, 'f', 1)
                           .arg(r.baseline, 0, 'f', 1)
                           .arg(r.projectCpu, 0, 'f', 1)
                           .arg(r.baselineCpu, 0, 'f', 1)
                           .arg(r.projectCpu / r.baselineCpu, 0, 'f', 2);
                ratios << bench::ratioLine(QStringLiteral("refresh_%1").arg(size), r.project, r.baseline).trimmed();
                centre.reset();
                SqliteFile set = openSet(sizePath);
                worklist = worklistOf(set.db());
            }
            QStringList numbers;
            for (const QueueEntry& e : worklist)
                numbers << e.djbh;
            // The set as it is, uncounted (the hand's, and the uncounted side of what counting costs), and a copy
            // counted as a clerk's program keeps a set it opens for writing.
            {
                SqliteFile uncounted = openSet(sizePath);
                benchset::dropCounts(uncounted.db());
            }
            copyFile(sizePath, countedPath);
            {
                SqliteFile counted = openSet(countedPath);
                benchset::addCounts(counted.db(), bench::countsTableOnly(args));
            }
            const QString& projectSource = bench::countsCommits(args) ? countedPath : sizePath;
            std::optional<SqliteFile> project;
            std::optional<handsave::Lite> baseline;
            int posted = 0, handPosted = 0;
            const bench::PairMs r = bench::pairedMedianMs(
                runs, [&] { posted = projectPostAll(project->db(), worklist); },
                [&] {
                    handPosted =
                        handsave::postGoodsOut(*baseline, numbers, AuditService::holdMs, AuditService::pauseMs);
                },
                [&](bool forProject) {
                    if (forProject) {
                        project.reset();
                        copyFile(projectSource, projectPath);
                        project.emplace(openSet(projectPath));
                    } else {
                        baseline.reset();
                        copyFile(sizePath, baselinePath);
                        baseline.emplace(baselinePath);
                    }
                });
            project.reset();
            baseline.reset();
            if (handPosted != posted || posted != worklist.size())
                throw Different(QStringLiteral("the baseline posted %1, the project %2 of %3")
                                    .arg(handPosted)
                                    .arg(posted)
                                    .arg(worklist.size())
                                    .toStdString());
            {
                handsave::Lite p(projectPath), b(baselinePath);
                comparePosted(p, b, QStringList{numbers.first()});
            }
            out << QStringLiteral("全部过帐 of %1 documents (stock checked), median of %2: %3 ms, %4 documents per "
                                  "second (baseline %5 ms, %6 per second); processor %7 ms against %8 ms (%9)\n")
                       .arg(worklist.size())
                       .arg(runs)
                       .arg(r.project, 0, 'f', 1)
                       .arg(worklist.size() / (r.project / 1000), 0, 'f', 0)
                       .arg(r.baseline, 0, 'f', 1)
                       .arg(worklist.size() / (r.baseline / 1000), 0, 'f', 0)
                       .arg(r.projectCpu, 0, 'f', 1)
                       .arg(r.baselineCpu, 0, 'f', 1)
                       .arg(r.projectCpu / r.baselineCpu, 0, 'f', 2);
            out.flush();
            ratios << bench::ratioLine(QStringLiteral("postall_%1").arg(size), r.project, r.baseline).trimmed();
            aloneMs = r.project;
            if (quick || sizesGiven || size == sizes.first() || size == sizes.last()) {
                // A few per cent told apart on a shared machine: more pairs than the other measures.
                const int countedRuns = std::max(runs, 7);
                const bench::PairMs c =
                    countingCost(countedRuns, worklist, countedPath, sizePath, projectPath, baselinePath);
                tellCountingCost(QStringLiteral("全部过帐 of %1 documents").arg(worklist.size()),
                                 QStringLiteral("processor"),
                                 QStringLiteral("counted_over_uncounted_postall_cpu_%1").arg(size), countedRuns, c,
                                 ratios);
            }
        }

        // The largest batch while another program saves every 200 ms.
        copyFile(sizePath, projectPath);
        QList<QueueEntry> worklist;
        {
            SqliteFile set = openSet(projectPath);
            worklist = worklistOf(set.db());
        }
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {"--clerk", projectPath});
        if (!other.waitForStarted() || !other.waitForReadyRead(30000))
            throw sql::Error("the other program did not start");
        other.readLine();
        double sharedMs = 0;
        BatchOutcome shared;
        {
            SqliteFile set = openSet(projectPath);
            QElapsedTimer batch;
            batch.start();
            shared = AuditService(set.db()).postBatch(worklist, true, false, {});
            sharedMs = batch.nsecsElapsed() / 1e6;
        }
        other.write("q");
        other.closeWriteChannel();
        other.waitForFinished(60000);
        QString clerkLine = QString::fromUtf8(other.readAllStandardOutput()).trimmed();
        if (shared.stopped)
            clerkLine +=
                QStringLiteral("; the batch stopped after %1 documents: %2").arg(shared.posted).arg(shared.stopText);
        out << QStringLiteral("全部过帐 of %1 documents alone %2 ms (%3 per second), while another program saves every "
                              "200 ms %4 ms (%5 per second, %6% of alone); %7\n")
                   .arg(worklist.size())
                   .arg(aloneMs, 0, 'f', 1)
                   .arg(worklist.size() / (aloneMs / 1000), 0, 'f', 0)
                   .arg(sharedMs, 0, 'f', 1)
                   .arg(worklist.size() / (sharedMs / 1000), 0, 'f', 0)
                   .arg(100 * aloneMs / sharedMs, 0, 'f', 0)
                   .arg(clerkLine);
        if (args.indexOf("--folder") < 0)
            for (const QString& p : {setPath, sizePath, projectPath, baselinePath, countedPath})
                QFile::remove(p);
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
