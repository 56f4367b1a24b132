#include "stockstore.h"

#include "common/schema.h"
#include "common/sql.h"

#include <QHash>
#include <array>
#include <optional>

// SQLite, where a statement costs no round trip: the rows, in-prices and queued documents asked for together are
// read each by its key, through statements made once, with the names bound and read as UTF-8 (the file's own
// encoding, so that SQLite compares and returns them without translating them). The rows are written one statement
// each.
namespace documents {
namespace {

using namespace store;

// The kinds of document (Kind's values count from 0).
constexpr size_t kindCount = size_t(Kind::ReturnOut) + 1;

// The numbers one mark statement takes (a shorter list is filled up with its last number), so that each table's mark
// of a chunk is one text, prepared once.
constexpr int marksPerStatement = 64;

// The mark of a table's rows whose number is one of marksPerStatement.
QString markText(const QString& table) {
    return QStringLiteral("UPDATE %1 SET shbz=? WHERE djbh IN (%2)")
        .arg(schema::quoteIdentifier(table), sql::valuesRows(marksPerStatement, QStringLiteral("?")));
}

class SqliteStockStore : public StockStore {
public:
    explicit SqliteStockStore(const QSqlDatabase& db) : m_db(db) {}

    qsizetype mostPerSlice() const override { return 256; }

    // SQLite's NOCASE folds ASCII letters only.
    bool sameName(const QString& a, const QString& b) const override {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            const char16_t x = a.at(i).unicode();
            const char16_t y = b.at(i).unicode();
            if (x == y)
                continue;
            const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
            if (fold(x) != fold(y))
                return false;
        }
        return true;
    }

    // The first row of a key and goods, its names bound as UTF-8.
    std::optional<FoundRow> readRow(StockTable table, const QString& key, const QString& code) override {
        std::optional<sql::Statement>& read = m_reads[table == StockTable::Stock ? 0 : 1];
        if (!read)
            read.emplace(m_db, textsOf(table).read);
        std::optional<FoundRow> out;
        read->each(
            [&out](const sql::Row& r) {
                out = FoundRow{r.integer(0), {true, r.real(1), r.real(2), r.real(3)}};
            },
            key.toUtf8(), code.toUtf8());
        return out;
    }

    std::vector<std::optional<FoundRow>> readRows(StockTable table, const QStringList& keys,
                                                  const QStringList& codes) override {
        std::vector<std::optional<FoundRow>> out;
        for (qsizetype i = 0; i < keys.size(); ++i)
            out.push_back(readRow(table, keys.at(i), codes.at(i)));
        return out;
    }

    void readPrices(const QStringList& codes, QHash<QString, double>& prices) override {
        sql::Statement read(m_db, QStringLiteral("SELECT rbdj FROM 货品信息表 WHERE bm=? ORDER BY seq LIMIT 1"));
        for (const QString& code : codes) {
            const QVariant v = read.scalar(code);
            prices.insert(code, v.isValid() ? v.toDouble() : 0);
        }
    }

    void writeRows(const std::vector<HeldRow>& held) override {
        std::array<std::optional<sql::Statement>, 2> update, insert;
        for (const HeldRow& s : held) {
            if (!s.changed)
                continue;
            const int t = s.table == StockTable::Stock ? 0 : 1;
            if (s.inTable) {
                if (!update[t])
                    update[t].emplace(m_db, textsOf(s.table).update);
                update[t]->run(s.row.sl, s.row.je, s.row.pjdj, s.seq);
            } else {
                if (!insert[t])
                    insert[t].emplace(m_db, textsOf(s.table).insert);
                insert[t]->run(QVariant(s.key), QVariant(s.code), s.jm, s.xh, s.gg, s.dw, s.row.sl, s.row.je,
                               s.row.pjdj);
            }
        }
    }

    std::vector<Queued> readQueued(const QList<QueueEntry>& work, qsizetype from, qsizetype end, bool checkStock,
                                   bool batchOnly) override {
        std::vector<Queued> out;
        out.reserve(size_t(end - from));
        for (qsizetype i = from; i < end; ++i) {
            const DocumentKind* kind = kindByName(work.at(i).djmc);
            out.push_back(kind ? readOne(work.at(i), *kind, checkStock, batchOnly) : Queued{});
        }
        return out;
    }

    // Each table's marks marksPerStatement documents a statement, the numbers in UTF-8.
    void markAllPosted(const QList<QueueEntry>& posted) override {
        if (posted.isEmpty())
            return;
        QList<QByteArray> numbers;
        for (const QueueEntry& e : posted)
            numbers << e.djbh.toUtf8();
        // The numbers at `which` (indexes into posted).
        const auto mark = [&](const QString& table, const std::vector<qsizetype>& which) {
            sql::Statement statement(m_db, markText(table));
            for (size_t from = 0; from < which.size(); from += marksPerStatement) {
                statement.add(postedState);
                for (size_t k = from; k < from + marksPerStatement; ++k)
                    statement.add(numbers.at(which[std::min(k, which.size() - 1)]));
                statement.run();
            }
        };
        eachMark(posted, mark);
    }

    // The one prepared INSERT per line.
    void writeLines(const DocumentKind& kind, const Draft& d, const QString& mask, const QString& state) override {
        sql::Statement insert(m_db, saveTextsOf(kind).insertLine);
        for (const DraftLine& l : d.lines) {
            addLine(insert, kind, d, l, mask, state);
            insert.run();
        }
    }

private:
    // The queue row and lines of one document, by statements made once per store; the number goes and the names
    // come as UTF-8, and a name read again is the same shared QString.
    Queued readOne(const QueueEntry& entry, const DocumentKind& kind, bool checkStock, bool batchOnly) {
        const QByteArray number = entry.djbh.toUtf8();
        Queued out;
        if (!m_queue)
            m_queue.emplace(m_db, QStringLiteral("SELECT shbz, plgz FROM 单据审核表 WHERE djbh=?"));
        // Read by the number's own index and judged here, as isPending does.
        m_queue->each(
            [&](const sql::Row& r) {
                if (r.utf8(0) == openUtf8() &&
                    (!batchOnly || r.text(1).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0))
                    out.pending = true;
            },
            number);
        if (!out.pending)
            return out;
        const bool named = namesWanted(kind, checkStock);
        std::optional<sql::Statement>& lines = m_lines[2 * size_t(kind.kind) + named];
        if (!lines) {
            const KindTexts& t = textsOf(kind);
            lines.emplace(m_db, QStringLiteral("SELECT %1 FROM %2 AS l WHERE l.djbh=? ORDER BY l.%3")
                                    .arg(t.postColumns[named], saveTextsOf(kind).lineTable, t.lineOrder));
        }
        // One pointer captured, so that the run's callable is held without an allocation.
        struct Fill {
            SqliteStockStore* store;
            Queued* out;
            bool named;
        } fill{this, &out, named};
        lines->each(
            [f = &fill](const sql::Row& r) {
                PostingLine& l = f->out->lines.emplaceBack(); // filled where it stays: no copy of its texts
                l.warehouse = f->store->text(r, 0);
                l.target = f->store->text(r, 1);
                l.partner = f->store->text(r, 2);
                l.bm = f->store->text(r, 3);
                l.sl = r.real(4);
                l.je = r.real(5);
                if (f->named) {
                    l.jm = f->store->text(r, 6);
                    l.xh = f->store->text(r, 7);
                    l.gg = f->store->text(r, 8);
                    l.dw = f->store->text(r, 9);
                }
            },
            number);
        return out;
    }

    static QByteArrayView openUtf8() {
        static const QByteArray bytes = openState.toUtf8();
        return bytes;
    }

    // A text column as Row::text reads it (NULL a null QString), made once per store for each text; the lines of a
    // document mostly repeat the text above them in a column, which is taken without a look-up.
    QString text(const sql::Row& r, int column) {
        const QByteArrayView bytes = r.utf8(column);
        if (bytes.isNull())
            return QString();
        Last& last = m_last[size_t(column)];
        if (!last.text.isNull() && QByteArrayView(last.bytes) == bytes)
            return last.text;
        const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
        auto it = m_texts.constFind(key);
        if (it == m_texts.constEnd())
            it = m_texts.insert(bytes.toByteArray(), QString::fromUtf8(bytes));
        last = {it.key(), *it};
        return last.text;
    }

    QSqlDatabase m_db;
    std::array<std::optional<sql::Statement>, 2> m_reads; // the read of one row of each table
    std::optional<sql::Statement> m_queue;
    std::array<std::optional<sql::Statement>, 2 * kindCount> m_lines; // per kind, without and with the names
    QHash<QByteArray, QString> m_texts;
    struct Last {
        QByteArray bytes;
        QString text;
    };
    std::array<Last, 10> m_last; // per column of the lines read
};

} // namespace

std::unique_ptr<StockStore> sqliteStockStore(const QSqlDatabase& db) {
    return std::make_unique<SqliteStockStore>(db);
}

} // namespace documents
