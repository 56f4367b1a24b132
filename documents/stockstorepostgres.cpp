#include "stockstore.h"

#include "common/schema.h"
#include "common/sql.h"
#include "common/sqlarrays.h"

#include <QHash>
#include <array>

// PostgreSQL, where every statement costs a round trip: the rows, in-prices and queued documents a posting will use
// are read beforehand, many in one statement of one text whatever their count (the names go as arrays and each row
// comes back with its place), and the changes go in one statement per table, their values as arrays.
namespace documents {
namespace {

using namespace store;

// A text array of PostgreSQL, bound as one value: one statement text for any count of items.
QVariant textArray(const QStringList& items) {
    sql::ArrayText out;
    for (const QString& item : items)
        out.add(item);
    return out.value();
}

// The statements of one table of rows that take many rows at once, their values as arrays, made once.
struct ManyRowTexts {
    QString read, update, insert;
};

const ManyRowTexts& manyTextsOf(StockTable table) {
    static const std::array<ManyRowTexts, 2> all = [] {
        std::array<ManyRowTexts, 2> out;
        for (const StockTable t : {StockTable::Stock, StockTable::Lent}) {
            const RowTexts& r = textsOf(t);
            ManyRowTexts& m = out[t == StockTable::Stock ? 0 : 1];
            m.read = QStringLiteral("SELECT v.i, t.seq, t.sl, t.je, t.pjdj FROM unnest(?::citext[], ?::citext[]) "
                                    "WITH ORDINALITY AS v(k, c, i) CROSS JOIN LATERAL (SELECT seq, sl, je, pjdj "
                                    "FROM %1 WHERE %2 = v.k AND bm = v.c ORDER BY seq LIMIT 1) AS t")
                         .arg(r.table, r.keyColumn);
            m.update = QStringLiteral("UPDATE %1 AS t SET sl = v.sl, je = v.je, pjdj = v.pjdj FROM "
                                      "unnest(?::bigint[], ?::float8[], ?::float8[], ?::float8[]) AS v(seq, sl, "
                                      "je, pjdj) WHERE t.seq = v.seq")
                           .arg(r.table);
            m.insert =
                QStringLiteral("INSERT INTO %1 (%2, bm, jm, xh, gg, dw, sl, je, pjdj) SELECT k, c, jm, xh, gg, dw, sl, "
                               "je, pjdj FROM unnest(?::citext[], ?::citext[], ?::citext[], ?::citext[], ?::citext[], "
                               "?::citext[], ?::float8[], ?::float8[], ?::float8[]) WITH ORDINALITY AS v(k, c, jm, xh, "
                               "gg, dw, sl, je, pjdj, n) ORDER BY n")
                    .arg(r.table, r.keyColumn);
        }
        return out;
    }();
    return all[table == StockTable::Stock ? 0 : 1];
}

// The statements of one kind of document that take many documents at once, made once: its lines as a batch posts
// them, of the numbers of an array in its order ([1] with the names a new stock row takes); and every line of a save
// in one statement, the document's values once each and the lines' own as arrays.
struct KindManyTexts {
    std::array<QString, 2> chunkLines;
    QString insertLines;
};

const KindManyTexts& manyTextsOf(const DocumentKind& kind) {
    static const QList<KindManyTexts> all = [] {
        QList<KindManyTexts> out;
        for (const DocumentKind& k : kinds()) {
            const KindTexts& t = textsOf(k);
            const SaveTexts& save = saveTextsOf(k);
            KindManyTexts m;
            for (const bool named : {false, true})
                m.chunkLines[named] = QStringLiteral("SELECT v.i, %1 FROM unnest(?::citext[]) WITH ORDINALITY AS "
                                                     "v(n, i) JOIN %2 AS l ON l.djbh = v.n ORDER BY v.i, l.%3")
                                          .arg(t.postColumns[named], save.lineTable, t.lineOrder);
            // The columns a line fills itself (jm … the remark) from the arrays; the document's values once each.
            QStringList select{QStringLiteral("?::text")};
            for (const char* c : {"jm", "bm", "xh", "gg", "dw", "sl", "pr", "je", "hw", "bz"})
                select << QStringLiteral("u.") + QLatin1String(c);
            while (select.size() < save.lineColumnCount)
                select << QStringLiteral("?::text");
            m.insertLines =
                QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM unnest(?::text[],?::text[],?::text[],?::text[],"
                               "?::text[],?::float8[],?::float8[],?::float8[],?::text[],?::text[]) WITH ORDINALITY "
                               "AS u(jm,bm,xh,gg,dw,sl,pr,je,hw,bz,n) ORDER BY u.n")
                    .arg(save.lineTable, save.lineColumns, select.join(QLatin1Char(',')));
            out << m;
        }
        return out;
    }();
    return all.at(int(kind.kind));
}

// The mark of a table's rows whose number is one of an array.
QString markText(const QString& table) {
    return QStringLiteral("UPDATE %1 SET shbz=? WHERE djbh = ANY(?::citext[])").arg(schema::quoteIdentifier(table));
}

// A line as a batch posts it: warehouse, target, partner, code, quantity, amount and, where asked, the names.
PostingLine postedLine(const sql::Row& r, int first, bool named) {
    PostingLine l;
    l.warehouse = r.text(first);
    if (!r.isNull(first + 1))
        l.target = r.text(first + 1);
    if (!r.isNull(first + 2))
        l.partner = r.text(first + 2);
    l.bm = r.text(first + 3);
    l.sl = r.real(first + 4);
    l.je = r.real(first + 5);
    if (named) {
        l.jm = r.text(first + 6);
        l.xh = r.text(first + 7);
        l.gg = r.text(first + 8);
        l.dw = r.text(first + 9);
    }
    return l;
}

bool pendingRow(const sql::Row& r, int first, bool batchOnly) {
    return r.text(first) == openState &&
           (!batchOnly || r.text(first + 1).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
}

class PostgresStockStore : public StockStore {
public:
    explicit PostgresStockStore(const QSqlDatabase& db) : m_db(db) {}

    qsizetype mostPerSlice() const override { return 20000; }

    // citext folds through lower().
    bool sameName(const QString& a, const QString& b) const override { return a.compare(b, Qt::CaseInsensitive) == 0; }

    std::optional<FoundRow> readRow(StockTable table, const QString& key, const QString& code) override {
        return readFirst(m_db, table, key, code);
    }

    std::vector<std::optional<FoundRow>> readRows(StockTable table, const QStringList& names,
                                                  const QStringList& goods) override {
        sql::ArrayText keys, codes;
        for (qsizetype i = 0; i < names.size(); ++i) {
            keys.add(names.at(i));
            codes.add(goods.at(i));
        }
        std::vector<std::optional<FoundRow>> found(names.size());
        sql::Statement(m_db, manyTextsOf(table).read)
            .each(
                [&](const sql::Row& r) {
                    found[size_t(r.integer(0) - 1)] = FoundRow{r.integer(1), {true, r.real(2), r.real(3), r.real(4)}};
                },
                keys.value(), codes.value());
        return found;
    }

    void readPrices(const QStringList& codes, QHash<QString, double>& prices) override {
        sql::ArrayText asked;
        for (const QString& code : codes) {
            prices.insert(code, 0);
            asked.add(code);
        }
        sql::Statement(m_db, QStringLiteral("SELECT v.i, t.rbdj FROM unnest(?::citext[]) WITH ORDINALITY AS v(c, i) "
                                            "CROSS JOIN LATERAL (SELECT rbdj FROM 货品信息表 WHERE bm = v.c ORDER BY "
                                            "seq LIMIT 1) AS t"))
            .each([&](const sql::Row& r) { prices.insert(codes.at(r.integer(0) - 1), r.real(1)); }, asked.value());
    }

    // The changed rows of each table in one UPDATE and the new ones in one INSERT, their figures as arrays.
    void writeRows(const std::vector<HeldRow>& held) override {
        for (const StockTable table : {StockTable::Stock, StockTable::Lent}) {
            const ManyRowTexts& t = manyTextsOf(table);
            sql::ArrayText seqs, sl, je, pjdj;
            sql::ArrayText keys, codes, jm, xh, gg, dw, newSl, newJe, newPjdj;
            for (const HeldRow& s : held) {
                if (!s.changed || s.table != table)
                    continue;
                if (s.inTable) {
                    seqs.add(s.seq);
                    sl.add(s.row.sl);
                    je.add(s.row.je);
                    pjdj.add(s.row.pjdj);
                } else {
                    keys.add(s.key);
                    codes.add(s.code);
                    jm.add(s.jm.toString());
                    xh.add(s.xh.toString());
                    gg.add(s.gg.toString());
                    dw.add(s.dw.toString());
                    newSl.add(s.row.sl);
                    newJe.add(s.row.je);
                    newPjdj.add(s.row.pjdj);
                }
            }
            if (seqs.size() > 0)
                sql::Statement(m_db, t.update).run(seqs.value(), sl.value(), je.value(), pjdj.value());
            if (keys.size() > 0)
                sql::Statement(m_db, t.insert)
                    .run(keys.value(), codes.value(), jm.value(), xh.value(), gg.value(), dw.value(), newSl.value(),
                         newJe.value(), newPjdj.value());
        }
    }

    // The queue rows and lines of work[from, end) in one statement for the queue and one per kind.
    std::vector<Queued> readQueued(const QList<QueueEntry>& work, qsizetype from, qsizetype end, bool checkStock,
                                   bool batchOnly) override {
        std::vector<Queued> out(end - from);
        QStringList numbers;
        QHash<QString, std::vector<qsizetype>> chunkAt; // by the number as citext compares it
        for (qsizetype i = from; i < end; ++i) {
            numbers << work.at(i).djbh;
            chunkAt[work.at(i).djbh.toLower()].push_back(i - from);
        }
        // "= ANY" takes the queue's index from the first run; a join on unnest scans the queue while plans are custom.
        sql::Statement(
            m_db, QStringLiteral("SELECT q.djbh, q.shbz, q.plgz FROM 单据审核表 AS q WHERE q.djbh = ANY(?::citext[])"))
            .each(
                [&](const sql::Row& r) {
                    if (pendingRow(r, 1, batchOnly))
                        for (const qsizetype at : chunkAt.value(r.text(0).toLower()))
                            out[at].pending = true;
                },
                textArray(numbers));
        for (const DocumentKind& k : kinds()) {
            QStringList ofKind;
            std::vector<qsizetype> at; // the chunk's document of each number asked
            for (qsizetype i = from; i < end; ++i)
                if (out[i - from].pending && kindByName(work.at(i).djmc) == &k) {
                    ofKind << work.at(i).djbh;
                    at.push_back(i - from);
                }
            if (ofKind.isEmpty())
                continue;
            const bool named = namesWanted(k, checkStock);
            sql::Statement(m_db, manyTextsOf(k).chunkLines[named])
                .each([&](const sql::Row& r) { out[at[r.integer(0) - 1]].lines << postedLine(r, 1, named); },
                      textArray(ofKind));
        }
        return out;
    }

    // Each table's marks in one statement, the numbers as an array.
    void markAllPosted(const QList<QueueEntry>& posted) override {
        if (posted.isEmpty())
            return;
        // The numbers at `which` (indexes into posted).
        const auto mark = [&](const QString& table, const std::vector<qsizetype>& which) {
            QStringList all;
            for (const qsizetype i : which)
                all << posted.at(i).djbh;
            sql::Statement(m_db, markText(table)).run(postedState, textArray(all));
        };
        eachMark(posted, mark);
    }

    // Up to 500 lines in one statement of one text, whatever their count: the document's values once, each column
    // of the lines as one array (NULL where the column is empty on every line).
    void writeLines(const DocumentKind& kind, const Draft& d, const QString& mask, const QString& state) override {
        sql::Statement insert(m_db, manyTextsOf(kind).insertLines);
        for (qsizetype from = 0; from < d.lines.size(); from += 500) {
            const qsizetype to = std::min<qsizetype>(from + 500, d.lines.size());
            sql::ArrayText jm, bm, xh, gg, dw, sl, price, je, hw, remark;
            for (qsizetype i = from; i < to; ++i) {
                const DraftLine& l = d.lines.at(i);
                jm.addFilled(l.jm);
                bm.addFilled(l.bm);
                xh.addFilled(l.xh);
                gg.addFilled(l.gg);
                dw.addFilled(l.dw);
                sl.add(l.sl);
                price.add(l.price);
                je.add(stored(kind, l.je, mask));
                hw.addFilled(l.hw);
                remark.addFilled(l.remark);
            }
            addFilled(insert, d.number);
            addDocumentValues(insert, kind, d, state);
            for (const sql::ArrayText* a : {&jm, &bm, &xh, &gg, &dw, &sl, &price, &je, &hw, &remark})
                insert.add(a->value());
            insert.run();
        }
    }

private:
    QSqlDatabase m_db;
};

} // namespace

std::unique_ptr<StockStore> postgresStockStore(const QSqlDatabase& db) {
    return std::make_unique<PostgresStockStore>(db);
}

} // namespace documents
