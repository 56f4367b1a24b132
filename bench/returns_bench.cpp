// Return-in documents on a generated set: 200,000 documents of 5 lines over 5,000 goods, each code on 200 lines
// (a shuffle with a fixed seed). Times 新单's numbering and the line list's search 货品编码 "=" one code.
//   returns_bench [--folder DIR]
#include "benchutil.h"

#include "documents/numbering.h"
#include "documents/returnlines.h"

#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <random>

using namespace documents;

namespace {

QTextStream out(stdout);

constexpr int goodsCount = 5000;
constexpr int documentCount = 200000;
constexpr int linesPerDocument = 5;
constexpr int runs = 20;

QString goods(int g) {
    return QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0'));
}

void run(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw sql::Error(q.lastError().text());
}

void generate(const QSqlDatabase& db) {
    std::vector<int> codes;
    codes.reserve(documentCount * linesPerDocument);
    for (int i = 0; i < documentCount * linesPerDocument; ++i)
        codes.push_back(1 + i % goodsCount);
    std::shuffle(codes.begin(), codes.end(), std::mt19937(20261213));

    sql::Transaction tx(db);
    QSqlQuery header(db), line(db);
    header.prepare("INSERT INTO 退货入库信息表 (djbh, bh, dwjc, ckmc, czy, rdrq, hjsl, hjje, shbz) "
                   "VALUES (?, ?, '客户', '总仓库', '超级管理员', ?, 5, 50, '未审核')");
    line.prepare("INSERT INTO 退货入库信息详表 (djbh, dwjc, rdrq, ckmc, jm, bm, dw, sl, chdj, je) "
                 "VALUES (?, '客户', ?, '总仓库', ?, ?, '个', 1, 10, 10)");
    for (int d = 0; d < documentCount; ++d) {
        const QDate day = QDate(2020, 1, 1).addDays(d / 100);
        const QString date = day.toString(Qt::ISODate);
        const QString number = DocumentNumbering::format(QStringLiteral("THRKD-"), day, d + 1);
        run(header, {number, d + 1, date});
        for (int l = 0; l < linesPerDocument; ++l) {
            const int g = codes[size_t(d) * linesPerDocument + l];
            run(line, {number, date, QStringLiteral("货品%1").arg(g), goods(g)});
        }
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == "--folder")
            folder = args.at(i + 1);
    QTemporaryDir temp;
    const QString base = folder.isEmpty() ? temp.path() : folder;
    try {
        SqliteFile set = SqliteFile::create(base + "/returns.mdb");
        const QSqlDatabase db = set.db();
        datagen::createSchema(db, schema::Database::AccountSet);
        QElapsedTimer t;
        t.start();
        generate(db);
        out << QStringLiteral("generated in %1 s\n").arg(t.nsecsElapsed() / 1e9, 0, 'f', 1);

        DocumentNumber number;
        const double numbering = bench::medianMs(
            runs, [&] { number = DocumentNumbering::next(db, kind(Kind::ReturnIn), QDate(2026, 12, 13)); });
        out << QStringLiteral("新单 numbering (%1), median of %2: %3 ms\n")
                   .arg(number.number)
                   .arg(runs)
                   .arg(numbering, 0, 'f', 3);

        const ReturnLineFilter f = *ReturnLines::filter(Kind::ReturnIn, {"货品编码", "=", goods(2613)});
        ReturnLineTotals totals;
        int listed = 0;
        const double search = bench::medianMs(runs, [&] {
            totals = ReturnLines::totals(db, Kind::ReturnIn, f);
            listed = int(sql::rows(db, ReturnLines::listStatement(Kind::ReturnIn, f), {f.value}).size());
        });
        out << QStringLiteral("line search 货品编码 = %1 (%2 lines listed; %3), median of %4: %5 ms\n")
                   .arg(goods(2613))
                   .arg(listed)
                   .arg(totals.status)
                   .arg(runs)
                   .arg(search, 0, 'f', 3);
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
