// The assembly query on a generated sc_model.mdb: 200,000 assembly headers with 5 lines each over 3 sets,
// dates spread over 3 years, 10 warehouses, fixed seed.
//   zelmar_query_bench [--docs N] [--folder DIR]
#include "assembly/documentquery.h"
#include "assembly/documents.h"
#include "assembly/scmodelschema.h"

#include "common/dates.h"
#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace zelmar;

namespace {

QTextStream out(stdout);

void generate(const QSqlDatabase& db, int docs, const QDate& newest) {
    QRandomGenerator rng(20261213);
    const QString sets[] = {QStringLiteral("setA"), QStringLiteral("setB"), QStringLiteral("setC")};
    sql::Transaction tx(db);
    QSqlQuery head(db);
    head.prepare(QStringLiteral("INSERT INTO sczzd (zzbh, ztmc, czy, chck, shck, zzrq, zzjm, zzbm, zzsl, zzdj, zzje, "
                                "syje, pjzs, pjje) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    QSqlQuery line(db);
    line.prepare(
        QStringLiteral("INSERT INTO sczzd_xx (zzbh, ztmc, czy, chck, shck, zzrq, zzjm, zzbm, zzsl, zzdj, zzje, "
                       "syje, pjzs, pjje, jm, bm, sl, dj, je) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const int days = 3 * 365;
    for (int i = 0; i < docs; ++i) {
        const QDate day = newest.addDays(-(qint64(i) * days / docs));
        const QString number = Documents::numberFor(QStringLiteral("ZZD-"), day, i);
        const QString set = sets[rng.bounded(3)];
        const QString out = QStringLiteral("仓库%1").arg(rng.bounded(1, 11));
        const QString in = QStringLiteral("仓库%1").arg(rng.bounded(1, 11));
        const double sl = rng.bounded(1, 20);
        const double price = rng.bounded(10, 500);
        const QVariantList values{number,
                                  set,
                                  QStringLiteral("张三"),
                                  out,
                                  in,
                                  dates::shortDate(day),
                                  QStringLiteral("组件"),
                                  QStringLiteral("M%1").arg(rng.bounded(1, 200)),
                                  sl,
                                  price,
                                  sl * price,
                                  sl * price / 10,
                                  5,
                                  price / 2};
        for (int v = 0; v < values.size(); ++v)
            head.bindValue(v, values.at(v));
        if (!head.exec())
            throw sql::Error(QStringLiteral("insert failed"));
        for (int l = 0; l < 5; ++l) {
            for (int v = 0; v < values.size(); ++v)
                line.bindValue(v, values.at(v));
            line.bindValue(14, QStringLiteral("零件%1").arg(l));
            line.bindValue(15, QStringLiteral("P%1").arg(l));
            line.bindValue(16, 1);
            line.bindValue(17, price / 10);
            line.bindValue(18, price / 10);
            if (!line.exec())
                throw sql::Error(QStringLiteral("insert failed"));
        }
    }
    tx.commit();
}

template <class F> double timed(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int docs = 200000;
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--docs"))
            docs = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--folder"))
            folder = args.at(i + 1);
    }
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();
    paths::setProgramFolder(folder);
    const QString path = ScModelSchema::path();
    QFile::remove(path);
    SqliteFile file = SqliteFile::create(path);
    ScModelSchema::create(file.db());
    const QDate newest(2026, 12, 13);
    out << "generating " << docs << " assembly documents ... " << Qt::flush;
    out << QString::number(timed([&] { generate(file.db(), docs, newest); }) / 1000, 'f', 1) << " s" << Qt::endl;

    DocumentQuery query(DocKind::assembly(), file.db(), QStringLiteral("setA"));
    // What the query window does: the totals, then the list query whose rows the grid fetches as they are shown.
    int firstPage = 0;
    const double window = timed([&] {
        query.totals(nullptr);
        QSqlQuery q = query.listQuery(nullptr);
        while (firstPage < 256 && q.next())
            ++firstPage;
    });
    out << "刷新 as the window shows it (totals and the first " << firstPage
        << " rows): " << QString::number(window, 'f', 1) << " ms" << Qt::endl;
    QueryResult all;
    const double refresh = timed([&] { all = query.refresh(); });
    out << "刷新 reading every row of the set (" << all.rows.size()
        << " documents): " << QString::number(refresh, 'f', 1) << " ms" << Qt::endl;
    QueryCriteria c;
    c.byDate = true;
    c.from = newest.addDays(-29);
    c.to = newest;
    QueryResult recent;
    const double find = timed([&] { recent = query.find(c); });
    out << "30-day query (" << recent.rows.size() << " documents): " << QString::number(find, 'f', 2) << " ms"
        << Qt::endl;
    const double remove = timed([&] { query.remove(recent.rows.first()); });
    out << "delete one document: " << QString::number(remove, 'f', 2) << " ms" << Qt::endl;
    return 0;
}
