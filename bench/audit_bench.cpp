// The audit centre on a generated set: 500,000 queue rows of which 10,000 are unaudited goods-out documents of 5
// lines, 1,000,000 goods-out lines, 5,000 goods in 5 warehouses (--quick: 50,000 queue rows, 2,000 unaudited,
// 100,000 lines). Times 刷新 (count and list) and 全部过帐, the latter side by side with a hand-written baseline
// (one transaction, a savepoint per document, statements prepared once) on a copy of the same file.
//   audit_bench [--quick] [--folder DIR]
// The run ends with: RATIO postall project=<documents/s> baseline=<documents/s> ratio=<baseline/project>.
#include "handsave.h"

#include "documents/auditservice.h"

#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTextStream>

using namespace documents;

namespace {

QTextStream out(stdout);

constexpr int goodsCount = 5000;
constexpr int warehouses = 5;
constexpr int linesPerDocument = 5;
int queueRows = 500000;
int pending = 10000;
int documentCount = 1000000 / linesPerDocument;

// One prepared insert run for many rows.
class Inserter {
public:
    Inserter(const QSqlDatabase& db, const QString& statement) : m_query(db) {
        if (!m_query.prepare(statement))
            throw sql::Error(m_query.lastError().text());
    }
    void operator()(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            throw sql::Error(m_query.lastError().text());
    }

private:
    QSqlQuery m_query;
};

QString goods(int g) {
    return QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0'));
}

QString warehouse(int w) {
    return QStringLiteral("仓库%1").arg(w);
}

void generate(const QSqlDatabase& db) {
    sql::Transaction tx(db);
    Inserter stock(db, "INSERT INTO 库存信息表 (ckmc, bm, jm, dw, sl, je, pjdj) VALUES (?, ?, ?, '个', ?, ?, ?)");
    for (int w = 1; w <= warehouses; ++w) {
        sql::insertRow(db, "仓库信息表", {{"ckmc", warehouse(w)}});
        for (int g = 1; g <= goodsCount; ++g)
            stock({warehouse(w), goods(g), QStringLiteral("货品%1").arg(g), 1e6, 1e7, 10.0});
    }
    Inserter goodsRow(db, "INSERT INTO 货品信息表 (bm, jm, dw, rbdj) VALUES (?, ?, '个', 10)");
    for (int g = 1; g <= goodsCount; ++g)
        goodsRow({goods(g), QStringLiteral("货品%1").arg(g)});

    Inserter header(db, "INSERT INTO 出库信息表 (djbh, bh, dwjc, ckmc, czy, rdrq, hjsl, hjje, shbz) "
                        "VALUES (?, ?, '客户', ?, '超级管理员', ?, 5, 50, ?)");
    Inserter line(db, "INSERT INTO 出库信息详表 (djbh, dwjc, czy, ckmc, rdrq, shbz, jm, bm, dw, sl, chdj, je) "
                      "VALUES (?, '客户', '超级管理员', ?, ?, ?, ?, ?, '个', 1, 10, 10)");
    Inserter queue(db, "INSERT INTO 单据审核表 (djbh, djmc, shbz, zy) VALUES (?, ?, ?, ?)");
    for (int d = 0; d < documentCount; ++d) {
        const bool open = d >= documentCount - pending;
        const QString number = QStringLiteral("CKD-%1").arg(d, 7, 10, QLatin1Char('0'));
        const QString state = open ? QStringLiteral("未审核") : QStringLiteral("已审核");
        const QString day = QStringLiteral("2025-%1-%2")
                                .arg(1 + d % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + d % 28, 2, 10, QLatin1Char('0'));
        const QString w = warehouse(1 + d % warehouses);
        header({number, d + 1, w, day, state});
        for (int l = 0; l < linesPerDocument; ++l) {
            const int g = 1 + (d * linesPerDocument + l) % goodsCount;
            line({number, w, day, state, QStringLiteral("货品%1").arg(g), goods(g)});
        }
        queue({number, QStringLiteral("出库单据"), state, QStringLiteral("发货")});
    }
    // The rest of the queue: posted documents of the other kinds.
    for (int q = documentCount; q < queueRows; ++q)
        queue({QStringLiteral("RKD-%1").arg(q, 7, 10, QLatin1Char('0')), QStringLiteral("入库单据"),
               QStringLiteral("已审核"), QString()});
    tx.commit();
}

// 刷新: the count of the status bar and the whole list as the grid would read it.
double refresh(const QSqlDatabase& db, int* listed) {
    QElapsedTimer t;
    t.start();
    const AuditService audit(db);
    audit.unauditedCount(AuditService::allKinds());
    QSqlQueryModel model;
    QSqlQuery q(db);
    q.prepare(AuditService::listStatement(AuditService::allKinds()));
    q.exec();
    model.setQuery(std::move(q));
    while (model.canFetchMore())
        model.fetchMore();
    *listed = model.rowCount();
    return t.nsecsElapsed() / 1e6;
}

// 全部过帐 as the audit centre runs it on the listed worklist; returns how many were posted.
int projectPostAll(const QSqlDatabase& db, const QList<QueueEntry>& worklist) {
    const BatchOutcome outcome = AuditService(db).postBatch(worklist, true, false, {});
    if (outcome.stopped)
        throw sql::Error("全部过帐 stopped: " + outcome.stopText);
    return outcome.posted;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == "--folder")
            folder = args.at(i + 1);
    if (args.contains("--quick")) {
        queueRows = 50000;
        pending = 2000;
        documentCount = 20000;
    }
    QTemporaryDir temp;
    const QString base = folder.isEmpty() ? temp.path() : folder;
    const QString setPath = base + "/audit.mdb";
    const QString projectPath = base + "/audit-project.mdb";
    const QString baselinePath = base + "/audit-baseline.mdb";
    try {
        QElapsedTimer t;
        for (const QString& p : {setPath, projectPath, baselinePath})
            QFile::remove(p);
        {
            SqliteFile set = SqliteFile::create(setPath);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
            t.start();
            generate(set.db());
            out << QStringLiteral("generated in %1 s\n").arg(t.nsecsElapsed() / 1e9, 0, 'f', 1);
            out.flush();
        }
        for (const QString& p : {projectPath, baselinePath})
            if (!QFile::copy(setPath, p))
                throw sql::Error("cannot copy the set to " + p);
        SqliteFile project = SqliteFile::open(projectPath);
        SqliteFile baseline = SqliteFile::open(baselinePath);

        int listed = 0;
        refresh(project.db(), &listed); // warm-up
        QList<double> runs;
        for (int i = 0; i < 5; ++i)
            runs << refresh(project.db(), &listed);
        std::sort(runs.begin(), runs.end());
        out << QStringLiteral("刷新 (count and list of %1 unaudited rows), median of 5: %2 ms\n")
                   .arg(listed)
                   .arg(runs.at(2), 0, 'f', 1);

        QList<QueueEntry> worklist;
        QStringList numbers;
        for (const QSqlRecord& r : sql::rows(project.db(), AuditService::listStatement(AuditService::allKinds()))) {
            worklist << QueueEntry{r.value("djbh").toString(), r.value("djmc").toString()};
            numbers << worklist.last().djbh;
        }
        t.restart();
        const int posted = projectPostAll(project.db(), worklist);
        const double seconds = t.nsecsElapsed() / 1e9;
        t.restart();
        const int handPosted = handsave::postGoodsOut(baseline.db(), numbers);
        const double handSeconds = t.nsecsElapsed() / 1e9;
        if (handPosted != posted)
            throw sql::Error(QStringLiteral("the baseline posted %1, the project %2").arg(handPosted).arg(posted));
        const double rate = worklist.size() / seconds;
        const double handRate = worklist.size() / handSeconds;
        out << QStringLiteral("全部过帐 of %1 documents (%2 posted, stock checked): %3 s, %4 documents per second "
                              "(baseline %5 s, %6 per second)\n")
                   .arg(worklist.size())
                   .arg(posted)
                   .arg(seconds, 0, 'f', 2)
                   .arg(rate, 0, 'f', 1)
                   .arg(handSeconds, 0, 'f', 2)
                   .arg(handRate, 0, 'f', 1);
        out << QStringLiteral("RATIO postall project=%1 baseline=%2 ratio=%3\n")
                   .arg(rate, 0, 'f', 1)
                   .arg(handRate, 0, 'f', 1)
                   .arg(handRate / rate, 0, 'f', 2);
        project.close();
        baseline.close();
        for (const QString& p : {setPath, projectPath, baselinePath})
            QFile::remove(p);
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
