// Return-in documents on a generated set: 200,000 documents of 5 lines over 5,000 goods, each code on 200 lines
// (a shuffle with a fixed seed); `--quick` 20,000 documents, each code on 20 lines. Times 新单's numbering and the
// line list's search 货品编码 "=" one code as the window runs it, each a hundred times a timed call (the list through
// the data module's dataset, every row fetched, then the totals of its rows). The hand, the sqlite3 C API on a
// connection of its own with the project's durability and statements prepared once: the numbering's one max(bh) and the
// number's text; the search as one statement over the code's lines in list order, every column of each row kept, the
// count and the amount total summed from the same rows, and the window's two texts. Both must give the same number,
// texts, rows and cells.
//   returns_bench [--quick] [--folder DIR]
#include "benchutil.h"
#include "handqueries.h"

#include "documents/numbering.h"
#include "documents/returnlines.h"
#include "shell/datamodule.h"

#include "common/number.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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
constexpr int linesPerDocument = 5;
constexpr int kRepeats = 100; // each timed call does the work this many times: one is well under a millisecond

QString goods(int g) {
    return QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0'));
}

void run(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw sql::Error(q.lastError().text());
}

void generate(const QSqlDatabase& db, int documentCount) {
    std::vector<int> codes;
    codes.reserve(size_t(documentCount) * linesPerDocument);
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

// The hand's 新单 number of the return-in documents (one serial over all headers).
class HandNumbering {
public:
    explicit HandNumbering(hand::Connection& db) : m_last(db.get(), "SELECT max(bh) FROM 退货入库信息表") {}
    std::string next(int year, int month, int day) {
        const long long serial = m_last.step() && !m_last.isNull(0) ? m_last.integer(0) + 1 : 1;
        m_last.reset();
        char buf[64];
        std::snprintf(buf, sizeof buf, "THRKD-%04d-%02d-%02d-%05lld", year, month, day, serial);
        return buf;
    }

private:
    hand::Statement m_last;
};

// The hand's line search by code: the rows as the list shows them, and the window's amount and status texts.
class HandSearch {
public:
    explicit HandSearch(hand::Connection& db)
        : m_list(db.get(), "SELECT * FROM 退货入库信息详表 WHERE bm=? ORDER BY seq") {
        hand::Statement je(db.get(), "SELECT cid FROM pragma_table_info('退货入库信息详表') WHERE name='je'");
        if (!je.step())
            throw hand::Failure("no je");
        m_je = int(je.integer(0));
    }
    void find(std::string_view code) {
        m_list.bind(1, code);
        rows.clear(m_list.columns());
        double amount = 0;
        while (m_list.step()) {
            rows.add(m_list);
            if (!m_list.isNull(m_je))
                amount += m_list.real(m_je);
        }
        m_list.reset();
        const int count = rows.size();
        total = hand::plainNumber(amount);
        status = count == 0 ? std::string("0条记录,合计总金额0元。")
                            : std::to_string(count) + "条记录,合计总金额" + total + "元";
    }
    hand::Rows rows;
    std::string total, status;

private:
    hand::Statement m_list;
    int m_je = -1;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = bench::quick(args);
    const int documentCount = quick ? 20000 : 200000, runs = quick ? 11 : 21;
    QTemporaryDir temp;
    try {
        const QString path = bench::setPath(args, temp, "returns.mdb");
        QFile::remove(path);
        {
            SqliteFile set = SqliteFile::create(path);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
            QElapsedTimer t;
            t.start();
            generate(set.db(), documentCount);
            out << QStringLiteral("generated %1 documents in %2 s\n")
                       .arg(documentCount)
                       .arg(t.nsecsElapsed() / 1e9, 0, 'f', 1);
            out.flush();
        }
        // The project's side as the window has it: the data module's connection and datasets.
        Tform_data data;
        data.openSet(path);
        const QSqlDatabase db = data.conn();
        hand::Connection lite(path.toStdString());
        int failures = 0;
        const auto differs = [&](const QString& what, const QString& project, const QString& baseline) {
            if (project == baseline)
                return;
            out << QStringLiteral("DIFFERENT %1: project [%2] baseline [%3]\n").arg(what, project, baseline);
            ++failures;
        };

        const QDate today(2026, 12, 13);
        DocumentNumber number;
        HandNumbering handNumbering(lite);
        std::string handNumber;
        const bench::PairMs numbering = bench::pairedMedianMs(
            runs,
            [&] {
                for (int i = 0; i < kRepeats; ++i)
                    number = DocumentNumbering::next(db, kind(Kind::ReturnIn), today);
            },
            [&] {
                for (int i = 0; i < kRepeats; ++i)
                    handNumber = handNumbering.next(today.year(), today.month(), today.day());
            });
        out << QStringLiteral("新单 numbering (%1) ×%5, median of %2: %3 ms (hand %4 ms)\n")
                   .arg(number.number)
                   .arg(runs)
                   .arg(numbering.project, 0, 'f', 3)
                   .arg(numbering.baseline, 0, 'f', 3)
                   .arg(kRepeats);
        differs("新单 number", number.number, QString::fromStdString(handNumber));

        // The window's search: the list, every row fetched, then its amount and status texts.
        const QString code = goods(2613);
        const ReturnLineFilter f = *ReturnLines::filter(Kind::ReturnIn, {"货品编码", "=", code});
        const QString dataset = QStringLiteral("ADOthrk");
        QString total, status;
        HandSearch handSearch(lite);
        const std::string handCode = code.toStdString();
        const bench::PairMs search = bench::pairedMedianMs(
            runs,
            [&] {
                for (int i = 0; i < kRepeats; ++i) {
                    data.reopen(dataset, ReturnLines::listStatement(Kind::ReturnIn, f), {f.value});
                    const ReturnLineTotals t = ReturnLines::totalsOf(*data.dataset(dataset));
                    total = t.amount;
                    status = t.status;
                }
            },
            [&] {
                for (int i = 0; i < kRepeats; ++i)
                    handSearch.find(handCode);
            });
        out << QStringLiteral("line search 货品编码 = %1 (%2 lines listed; %3) ×%7, median of %4: %5 ms (hand %6 ms)\n")
                   .arg(code)
                   .arg(data.dataset(dataset)->rowCount())
                   .arg(status)
                   .arg(runs)
                   .arg(search.project, 0, 'f', 3)
                   .arg(search.baseline, 0, 'f', 3)
                   .arg(kRepeats);
        differs("search amount", total, QString::fromStdString(handSearch.total));
        differs("search status", status, QString::fromStdString(handSearch.status));
        differs("search rows", hand::rowsDifference(*data.dataset(dataset), handSearch.rows), {});
        if (failures)
            return 2;
        out << "the number, texts, rows and cells agree\n";
        out << bench::ratioLine(QStringLiteral("new_number_x%1").arg(kRepeats), numbering.project, numbering.baseline);
        out << bench::ratioLine(QStringLiteral("line_search_by_code_x%1").arg(kRepeats), search.project,
                                search.baseline);
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    } catch (const std::exception& e) { // the hand's failures
        out << "error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
