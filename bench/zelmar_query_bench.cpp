// The assembly query on a generated sc_model.mdb: 200,000 assembly headers with 5 lines each over 3 sets, dates
// spread over 3 years, 10 warehouses, fixed seed (--quick: 20,000). Each measure is timed in turn with the fastest
// hand-written version of the same work: the sqlite3 library on a connection of its own to its own copy of the
// file (same journal and durability), statements prepared once, only the columns shown. The totals text and every
// row and cell shown must agree, and after the deletes both files must hold as many headers and lines with the same
// total amount and none of the deleted document's; a difference ends the run with exit code 2.
//   zelmar_query_bench [--quick] [--docs N] [--folder DIR]
// The run ends with one line per measure: RATIO <measure> project=<ms> baseline=<ms> ratio=<project/baseline>.
#include "benchutil.h"
#include "handcells.h"
#include "handqueries.h"
#include "handsqlite.h"

#include "assembly/documentquery.h"
#include "assembly/documents.h"
#include "assembly/scmodelschema.h"

#include "common/dates.h"
#include "common/listmodel.h"
#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

using namespace zelmar;

namespace {

// Every progress line, the DIFFERENT line, the error lines and the RATIO lines go to standard
// output through this stream.
QTextStream out(stdout);

// Thrown by check when the two sides disagree; main catches it apart from other failures, so that
// it can print DIFFERENT and exit with 2.
struct Different : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fills the empty schema in one transaction, using two statements prepared once. The fixed seed
// makes every run produce the same documents, so both copies and every run see the same data. A
// failed insert throws sql::Error.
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
    // Dates are spread evenly back from newest over three years: with 200,000 documents, document
    // 100,000 lands 100000*1095/200000 = 547 days back, so later documents are older.
    const int days = 3 * 365;
    for (int i = 0; i < docs; ++i) {
        // The product is taken in 64 bits so that a large --docs count cannot overflow int; above
        // about 1.96 million documents, i*1095 would no longer fit.
        const QDate day = newest.addDays(-(qint64(i) * days / docs));
        const QString number = Documents::numberFor(QStringLiteral("ZZD-"), day, i);
        const QString set = sets[rng.bounded(3)];
        // bounded(1, 11) excludes its upper bound, so warehouses run from 1 to 10; bounded(3)
        // above picks one of the three sets.
        const QString out = QStringLiteral("仓库%1").arg(rng.bounded(1, 11));
        const QString in = QStringLiteral("仓库%1").arg(rng.bounded(1, 11));
        const double sl = rng.bounded(1, 20);
        const double price = rng.bounded(10, 500);
        // The header's fourteen values in column order. The amount is quantity times price, e.g. 7
        // × 120 = 840, and the value after it is a tenth of that (84).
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
        // Each line repeats the header's fourteen values at places 0 to 13, then adds its own part
        // columns at 14 to 18: one unit, priced at a tenth of the header price.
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
    // Nothing is written for good until this single commit.
    tx.commit();
}

// The window's first screen: its totals text and the cells of the rows its model fetches at once.
struct Shown {
    QString totals;
    QList<QStringList> rows;
};

// How many leading rows of the window the two sides compare; projectWindow stops earlier if the
// model holds fewer rows.
constexpr int kFirstRows = 256;

// 刷新 as the window does it: the list query on its model, its totals text read with its keys, the first rows' shown
// cells.
Shown projectWindow(const QSqlDatabase&, const DocumentQuery& query, sql::ListModel& model) {
    Shown s;
    s.totals = query.listInto(model, nullptr);
    for (int r = 0; r < kFirstRows && r < model.rowCount(); ++r) {
        QStringList cells;
        // Column 0 is left out, matching the hand side, which starts at column 1 of its list
        // statement, after id.
        for (int c = 1; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        s.rows << cells;
    }
    return s;
}

// The hand-written query: the set's totals and its headers in id order, each by one statement prepared once, the
// date range by the set's date index.
class HandQuery {
public:
    // Prepares every statement once on the given connection; %1 and %2 in each text become the
    // kind's header and lines table names. The connection and the kind are held by reference and
    // must outlive this object.
    HandQuery(hand::Connection& c, const DocKind& kind, const std::string& set)
        : m_db(c), m_kind(kind), m_set(set),
          m_totals(
              c.get(),
              sqlText("SELECT count(*),hand_sum(zzsl),hand_sum(zzje),hand_sum(syje) FROM %1 WHERE ztmc=?1").c_str()),
          m_list(c.get(), sqlText(kListColumns + " WHERE ztmc=?1 ORDER BY id").c_str()),
          m_rangeTotals(
              c.get(), sqlText("SELECT count(*),hand_sum(zzsl),hand_sum(zzje),hand_sum(syje) FROM %1 WHERE ztmc=?1 AND "
                               "zzrq>=?2 AND zzrq<=?3")
                           .c_str()),
          m_range(c.get(), sqlText(kListColumns + " WHERE ztmc=?1 AND zzrq>=?2 AND zzrq<=?3 ORDER BY id").c_str()),
          m_removeLines(c.get(), sqlText("DELETE FROM %2 WHERE ztmc=?1 AND zzbh=?2").c_str()),
          m_removeHeader(c.get(), sqlText("DELETE FROM %1 WHERE id=?1").c_str()),
          m_keys(c.get(), sqlText("SELECT id FROM %1 WHERE ztmc=?1 ORDER BY id").c_str()),
          m_batches(c.get(), sqlText(QString::fromStdString(hand::KeyedRows::withPlaces(
                                 kListColumns.toStdString() + " WHERE id IN (", ") ORDER BY id")))) {}

    // The totals and the keys of the list read together, then the first batch of rows by key, as the project's
    // lists read a long list.
    Shown window() {
        Shown s;
        // One read transaction, so that the totals, the key list and the first batch all come from
        // the same state of the file.
        m_db.exec("BEGIN");
        s.totals = totals(m_totals, false);
        // The key statement is bound here; the totals statement gets its set inside totals().
        m_keys.bind(1, m_set);
        m_batches.list(m_keys);
        m_batches.readBatch(m_first);
        m_db.exec("COMMIT");
        for (int r = 0; r < m_first.size(); ++r) {
            QStringList cells;
            cells.reserve(11);
            // Columns 1 to 11 skip the id at column 0 and take zzbh through zy.
            for (int c = 1; c <= 11; ++c)
                cells << shown(m_first, r, c);
            s.rows << cells;
        }
        return s;
    }

    // No explicit transaction here: the totals and the list are two separate reads, each by one
    // statement.
    QueryResult refresh() {
        QueryResult r;
        r.totals = totals(m_totals, false);
        m_list.bind(1, m_set);
        rows(m_list, r.rows);
        return r;
    }

    QueryResult find(const std::string& from, const std::string& to) {
        QueryResult r;
        // Places 2 and 3 carry the date range. totals() binds place 1 to the set and passes true,
        // which picks the wording the project uses for a query with criteria.
        m_rangeTotals.bind(2, from).bind(3, to);
        r.totals = totals(m_rangeTotals, true);
        m_range.bind(1, m_set).bind(2, from).bind(3, to);
        rows(m_range, r.rows);
        return r;
    }

    void remove(const QueryRow& row) {
        const std::string number = row.zzbh.toStdString();
        // BEGIN IMMEDIATE takes the write lock before the first delete, so both deletes commit
        // together; any failure rolls back and rethrows, leaving the document whole.
        m_db.exec("BEGIN IMMEDIATE");
        try {
            // Lines are matched by set and document number, the header by its id.
            m_removeLines.bind(1, m_set).bind(2, number).run();
            m_removeHeader.bind(1, double(row.id)).run();
            m_db.exec("COMMIT");
        } catch (...) {
            m_db.exec("ROLLBACK");
            throw;
        }
    }

private:
    // Twelve columns with id first; rows() and shown() read them by these positions, so a change
    // here must be followed there.
    inline static const QString kListColumns =
        QStringLiteral("SELECT id,zzbh,zzrq,shck,chck,zzbm,zzjm,zzsl,zzdj,zzje,syje,zy FROM %1");

    // Takes the text by value so that replace works on the copy.
    std::string sqlText(QString t) const {
        return t.replace(QStringLiteral("%1"), m_kind.header).replace(QStringLiteral("%2"), m_kind.lines).toStdString();
    }
    // Binds place 1 to the set, reads the single row, builds the text from the count and the three
    // sums, then resets the statement so it can run again. criteria chooses the wording of the
    // last total.
    QString totals(hand::Statement& st, bool criteria) {
        st.bind(1, m_set);
        st.step();
        const QString& v = m_kind.verb;
        const QString n = hand::plain(double(st.integer(0)));
        // A query names its loss-or-gain total in its own word; both read with one comma between the totals.
        QString out = n + QStringLiteral("条记录,合计总") + v + QStringLiteral("数") + hand::plain(st, 1) +
                      QStringLiteral(",合计总") + v + QStringLiteral("金额") + hand::plain(st, 2) +
                      (criteria ? QStringLiteral("元,合计总溢金额") : QStringLiteral("元,合计总损溢金额")) +
                      hand::plain(st, 3) + QStringLiteral("元");
        st.reset();
        return out;
    }

    // Every row of a list statement as the result lists it: texts as written, numbers as plain number texts.
    static void rows(hand::Statement& st, QList<QueryRow>& into) {
        // Steps to the end, then resets, so the prepared statement can be bound and run again on
        // the next call.
        while (st.step())
            into << QueryRow{st.integer(0),     hand::text(st, 1), hand::text(st, 2), hand::text(st, 3),
                             hand::text(st, 4), hand::text(st, 5), hand::text(st, 6), number(st, 7),
                             number(st, 8),     number(st, 9),     number(st, 10),    hand::text(st, 11)};
        st.reset();
    }

    // The number columns are REAL: a value is a number or NULL.
    static QString number(const hand::Statement& st, int c) {
        return st.isNull(c) ? QString() : hand::plain(st.real(c));
    }

    // A cell as the grid shows a value: texts as written, numbers in their shortest form.
    static QString shown(const hand::Rows& rows, int r, int c) {
        const hand::Rows::Cell& cell = rows.at(r, c);
        // A REAL 0.1 shows as "0.1" rather than its full 17-digit expansion, and an INTEGER 5
        // shows as "5".
        switch (cell.type) {
        case SQLITE_NULL:
            return {};
        case SQLITE_FLOAT:
            return QString::number(cell.real, 'g', QLocale::FloatingPointShortest);
        case SQLITE_INTEGER:
            return QString::number(cell.integer);
        // TEXT, and any other storage type, is read as UTF-8 bytes.
        default: {
            const std::string_view t = rows.text(cell);
            return QString::fromUtf8(t.data(), qsizetype(t.size()));
        }
        }
    }

    // Borrowed: the caller's connection must outlive this object.
    hand::Connection& m_db;
    const DocKind& m_kind;
    // A copy of the set name, bound at place 1 of every statement filtered by set.
    std::string m_set;
    hand::Statement m_totals, m_list, m_rangeTotals, m_range, m_removeLines, m_removeHeader, m_keys;
    hand::KeyedRows m_batches;
    // Holds the first batch read by window() and is reused on each call.
    hand::Rows m_first;
};

// Returns an empty text when both sides agree. Otherwise it describes the first difference,
// checked in this order: totals, row count, then the first differing row, numbered from 1 with its
// cells joined by |.
QString compareShown(const Shown& p, const Shown& h) {
    if (p.totals != h.totals)
        return QStringLiteral("totals: project \"%1\", hand \"%2\"").arg(p.totals, h.totals);
    if (p.rows.size() != h.rows.size())
        return QStringLiteral("%1 rows shown against %2").arg(p.rows.size()).arg(h.rows.size());
    for (qsizetype r = 0; r < p.rows.size(); ++r)
        if (p.rows.at(r) != h.rows.at(r))
            return QStringLiteral("row %1: project [%2], hand [%3]")
                .arg(r + 1)
                .arg(p.rows.at(r).join('|'), h.rows.at(r).join('|'));
    return {};
}

// A full result row as cells with the id included, so comparing results also checks ids, unlike
// the window comparison.
QStringList cells(const QueryRow& r) {
    return {
        QString::number(r.id), r.zzbh, r.zzrq, r.shck, r.chck, r.zzbm, r.zzjm, r.zzsl, r.zzdj, r.zzje, r.syje, r.zy};
}

// Reuses compareShown by turning both results into Shown values; every row is compared, not only
// the first 256.
QString compareResults(const QueryResult& p, const QueryResult& h) {
    Shown a{p.totals, {}}, b{h.totals, {}};
    for (const QueryRow& r : p.rows)
        a.rows << cells(r);
    for (const QueryRow& r : h.rows)
        b.rows << cells(r);
    return compareShown(a, b);
}

// An empty difference means the sides agree; anything else ends the run through Different, which
// main catches with exit code 2.
void check(const QString& what, const QString& difference) {
    if (!difference.isEmpty())
        throw Different((what + QStringLiteral(": ") + difference).toStdString());
}

// A document's header and lines as the untouched file holds them, to put back after a delete with their own keys.
struct SavedDocument {
    QList<QSqlRecord> header, lines;

    // Reads from the untouched copy, which no delete reaches, so the saved rows are the document
    // as generated. Lines are taken from setA only, the set both queries use.
    SavedDocument(const QString& path, const QueryRow& row) {
        SqliteFile f = SqliteFile::open(path);
        header = sql::rows(f.db(), QStringLiteral("SELECT * FROM sczzd WHERE id=?"), {row.id});
        lines = sql::rows(f.db(), QStringLiteral("SELECT * FROM sczzd_xx WHERE ztmc='setA' AND zzbh=? ORDER BY seq"),
                          {row.zzbh});
    }
    // Writes the saved rows back in one transaction, in SELECT * column order and with their own
    // keys. INSERT OR IGNORE leaves a row that is still present as it is, so restoring a document
    // that was not deleted changes nothing.
    void restore(const QSqlDatabase& db) const {
        sql::Transaction tx(db);
        for (const auto& [table, rows] :
             {std::pair{QStringLiteral("sczzd"), &header}, {QStringLiteral("sczzd_xx"), &lines}})
            for (const QSqlRecord& r : *rows) {
                QStringList marks;
                QVariantList values;
                // One place per column of the record, in the record's own order.
                for (int c = 0; c < r.count(); ++c) {
                    marks << QStringLiteral("?");
                    values << r.value(c);
                }
                sql::run(db, QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (%2)").arg(table, marks.join(',')),
                         values);
            }
        tx.commit();
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = bench::quick(args);
    // --docs N replaces the default count. The loop stops one short of the end, so the flag needs
    // a value after it, and a value that is not a number gives 0.
    int docs = quick ? 20000 : 200000;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("--docs"))
            docs = args.at(i + 1).toInt();
    const int runs = quick ? 5 : 9;
    QTemporaryDir temp;
    const QString folder = bench::setPath(args, temp, QString()).chopped(1);
    paths::setProgramFolder(folder);
    const QString path = ScModelSchema::path();
    const QString handPath = path + QStringLiteral(".hand");
    const QString untouched = path + QStringLiteral(".untouched");
    QStringList ratios;
    try {
        // Files left from an earlier run are removed first, because QFile::copy below does not
        // overwrite an existing file.
        for (const QString& f : {path, handPath, untouched})
            QFile::remove(f);
        // A fixed newest date keeps the data and the 30-day window the same on every run.
        const QDate newest(2026, 12, 13);
        {
            // The creating SqliteFile lives only in this block, so it is destroyed before the file
            // is copied.
            SqliteFile file = SqliteFile::create(path);
            ScModelSchema::create(file.db());
            QElapsedTimer t;
            t.start();
            generate(file.db(), docs, newest);
            out << "generated " << docs << " assembly documents in " << QString::number(t.elapsed() / 1000.0, 'f', 1)
                << " s" << Qt::endl;
        }
        // Each side deletes from a copy of its own; a third copy gives the deleted documents back between runs.
        if (!QFile::copy(path, handPath) || !QFile::copy(path, untouched))
            throw sql::Error(QStringLiteral("cannot copy the file"));
        SqliteFile file = SqliteFile::open(path);
        // The hand side opens its own copy, so neither side's deletes show up in the other's file.
        hand::Connection handDb(QFile::encodeName(handPath).toStdString());
        hand::decimalSums(handDb); // its totals are decimal sums, as the lists' are
        const DocKind& kind = DocKind::assembly();
        DocumentQuery query(kind, file.db(), QStringLiteral("setA"));
        HandQuery hand(handDb, kind, "setA");

        sql::ListModel model;
        Shown p, h;
        // Each side's result from the timed calls is kept and compared afterwards.
        const bench::PairMs window = bench::pairedMedianMs(
            runs, [&] { p = projectWindow(file.db(), query, model); }, [&] { h = hand.window(); });
        check(QStringLiteral("window"), compareShown(p, h));
        out << "刷新 as the window shows it (totals and the first " << p.rows.size()
            << " rows): " << QString::number(window.project, 'f', 2) << " ms; hand "
            << QString::number(window.baseline, 'f', 2) << " ms" << Qt::endl;
        ratios << bench::ratioLine(QStringLiteral("window_first_rows"), window.project, window.baseline);

        QueryResult all, handAll;
        const bench::PairMs refresh = bench::pairedMedianMs(
            runs, [&] { all = query.refresh(); }, [&] { handAll = hand.refresh(); });
        check(QStringLiteral("刷新"), compareResults(all, handAll));
        out << "刷新 reading every row of the set (" << all.rows.size()
            << " documents): " << QString::number(refresh.project, 'f', 1) << " ms; hand "
            << QString::number(refresh.baseline, 'f', 1) << " ms" << Qt::endl;
        ratios << bench::ratioLine(QStringLiteral("refresh_all"), refresh.project, refresh.baseline);

        QueryCriteria c;
        c.byDate = true;
        // 29 days back plus the newest day itself make 30 days.
        c.from = newest.addDays(-29);
        c.to = newest;
        // The hand side gets the same bounds as short date texts, the form the generator wrote
        // into zzrq.
        const std::string from = dates::shortDate(c.from).toStdString(), to = dates::shortDate(c.to).toStdString();
        QueryResult recent, handRecent;
        const bench::PairMs find = bench::pairedMedianMs(
            runs, [&] { recent = query.find(c); }, [&] { handRecent = hand.find(from, to); });
        check(QStringLiteral("30-day query"), compareResults(recent, handRecent));
        out << "30-day query (" << recent.rows.size() << " documents): " << QString::number(find.project, 'f', 2)
            << " ms; hand " << QString::number(find.baseline, 'f', 2) << " ms" << Qt::endl;
        ratios << bench::ratioLine(QStringLiteral("find_30_days"), find.project, find.baseline);

        // The delete measure needs a document; a run with none in range fails with exit code 1.
        if (recent.rows.isEmpty())
            throw sql::Error(QStringLiteral("no document in the last 30 days"));
        // The first document of the project's range result is the one both sides delete on every
        // run.
        const QueryRow doomed = recent.rows.first();
        const SavedDocument saved(untouched, doomed);
        const bench::PairMs remove = bench::pairedMedianMs(
            runs, [&] { query.remove(doomed); }, [&] { hand.remove(doomed); },
            [&](bool project) {
                if (project) {
                    saved.restore(file.db());
                } else {
                    SqliteFile handFile = SqliteFile::open(handPath);
                    saved.restore(handFile.db());
                }
            });
        {
            SqliteFile handFile = SqliteFile::open(handPath);
            // After the timing, both files must match per table in row count and amount total, and
            // neither may still hold a row with the deleted document's number; check throws on the
            // first mismatch.
            for (const char* table : {"sczzd", "sczzd_xx"}) {
                // total() gives 0.0 rather than NULL on an empty table, so the sums still compare
                // as numbers.
                const QString count = QStringLiteral("SELECT count(*), total(zzje) FROM %1").arg(table);
                const QString documentRows = QStringLiteral("SELECT count(*) FROM %1 WHERE zzbh=?").arg(table);
                QSqlQuery qa = sql::exec(file.db(), count), qb = sql::exec(handFile.db(), count);
                qa.next();
                qb.next();
                // Adds both files' remaining rows for the number; a row left in either file makes
                // it nonzero.
                const qint64 left = sql::scalar(file.db(), documentRows, {doomed.zzbh}).toLongLong() +
                                    sql::scalar(handFile.db(), documentRows, {doomed.zzbh}).toLongLong();
                if (qa.value(0) != qb.value(0) || qa.value(1) != qb.value(1) || left != 0)
                    check(QStringLiteral("delete"),
                          QStringLiteral("%1: project %2 rows, hand %3, rows of the deleted document left %4")
                              .arg(QLatin1String(table))
                              .arg(qa.value(0).toLongLong())
                              .arg(qb.value(0).toLongLong())
                              .arg(left));
            }
        }
        out << "delete one document: " << QString::number(remove.project, 'f', 2) << " ms; hand "
            << QString::number(remove.baseline, 'f', 2) << " ms" << Qt::endl;
        ratios << bench::ratioLine(QStringLiteral("delete_one"), remove.project, remove.baseline);
    } catch (const Different& e) {
        out << "DIFFERENT " << e.what() << Qt::endl;
        return 2;
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << Qt::endl;
        return 1;
    } catch (const hand::Failure& e) {
        out << "hand version failed: " << e.what() << Qt::endl;
        return 1;
    }
    for (const QString& line : ratios)
        out << line;
    // The generated file itself stays in the folder; only the two copies are removed.
    for (const QString& f : {handPath, untouched})
        QFile::remove(f);
    return 0;
}
