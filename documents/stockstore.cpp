/*
 * Builds the SQL texts that both stock stores share and binds a draft's values in the column order
 * those texts list. There are texts for the stock and lent-goods row tables, texts per document
 * kind for posting, and texts per kind for saving. Each set is built once, in a function-local
 * static, on its first call. of picks the engine's store from the connection. eachMark hands a
 * store the posted documents table by table, so each engine can write its marks its own way.
 */
#include "stockstore.h"

#include "masterdata/codes.h"

#include "common/number.h"
#include "common/schema.h"
#include "common/sql.h"

namespace documents {

std::unique_ptr<StockStore> StockStore::of(const QSqlDatabase& db) {
    return sql::isPostgres(db) ? postgresStockStore(db) : sqliteStockStore(db);
}

namespace store {

const QString stockTable = QStringLiteral("库存信息表");
const QString lentTable = QStringLiteral("借货统计表");
const QString queueTable = QStringLiteral("单据审核表");
const QString openState = QStringLiteral("未审核");
const QString postedState = QStringLiteral("已审核");

// Entry 0 is the stock table keyed by ckmc and entry 1 is the lent-goods table keyed by dwjc. Each
// entry's read, update and insert texts are built from that pair.
const RowTexts& textsOf(StockTable t) {
    static const std::array<RowTexts, 2> all = [] {
        std::array<RowTexts, 2> out;
        const QString keys[] = {QStringLiteral("ckmc"), QStringLiteral("dwjc")};
        const QString tables[] = {stockTable, lentTable};
        for (int i = 0; i < 2; ++i) {
            RowTexts& r = out[i];
            r.table = tables[i];
            r.keyColumn = keys[i];
            // With ORDER BY seq LIMIT 1, duplicate rows of one key and code always resolve to the
            // lowest seq, the same row the update later targets by seq.
            r.read = QStringLiteral("SELECT seq, sl, je, pjdj FROM %1 WHERE %2=? AND bm=? ORDER BY seq LIMIT 1")
                         .arg(r.table, r.keyColumn);
            r.update = QStringLiteral("UPDATE %1 SET sl=?, je=?, pjdj=? WHERE seq=?").arg(r.table);
            r.insert =
                QStringLiteral("INSERT INTO %1 (%2, bm, jm, xh, gg, dw, sl, je, pjdj) VALUES (?,?,?,?,?,?,?,?,?)")
                    .arg(r.table, r.keyColumn);
        }
        return out;
    }();
    // Any value other than Stock selects the lent-goods texts.
    return all[t == StockTable::Stock ? 0 : 1];
}

// The list is built by walking kinds() and read back by int(kind.kind), so kinds() must list the
// kinds in the order of their Kind values.
const KindTexts& textsOf(const DocumentKind& kind) {
    static const QList<KindTexts> all = [] {
        QList<KindTexts> out;
        for (const DocumentKind& k : kinds()) {
            const QString header = schema::quoteIdentifier(k.headerTable);
            const QString lines = schema::quoteIdentifier(k.lineTable);
            KindTexts t;
            // The select always returns eleven columns, so readers use fixed positions. A transfer
            // gives chck and shck, any other kind gives ckmc and NULL, and a kind without a
            // partner gives NULL for dwjc.
            t.lines =
                QStringLiteral("SELECT %1, %2, %3, jm, bm, xh, gg, dw, sl, je, %4 FROM %5 WHERE djbh=? ORDER BY %6")
                    .arg(k.transfer ? QStringLiteral("chck") : QStringLiteral("ckmc"),
                         k.transfer ? QStringLiteral("shck") : QStringLiteral("NULL"),
                         k.hasPartner ? QStringLiteral("dwjc") : QStringLiteral("NULL"), k.priceColumn, lines,
                         k.orderedLines ? QStringLiteral("bh") : QStringLiteral("seq"));
            t.markHeader = QStringLiteral("UPDATE %1 SET shbz=? WHERE djbh=?").arg(header);
            t.markLines = QStringLiteral("UPDATE %1 SET shbz=? WHERE djbh=?").arg(lines);
            t.audited = QStringLiteral("SELECT shbz FROM %1 WHERE djbh=?").arg(header);
            t.summary = QStringLiteral("SELECT zy FROM %1 WHERE djbh=? ORDER BY seq LIMIT 1").arg(header);
            t.lineOrder = k.orderedLines ? QStringLiteral("bh") : QStringLiteral("seq");
            // Entry false has six columns and entry true adds the four names, ten in all. Here the
            // partner depends on the lent step rather than hasPartner.
            for (const bool named : {false, true})
                t.postColumns[named] =
                    QStringLiteral("l.%1, %2, %3, l.bm, l.sl, l.je")
                        .arg(k.transfer ? QStringLiteral("chck") : QStringLiteral("ckmc"),
                             k.transfer ? QStringLiteral("l.shck") : QStringLiteral("NULL"),
                             k.lent != LentStep::None ? QStringLiteral("l.dwjc") : QStringLiteral("NULL")) +
                    (named ? QStringLiteral(", l.jm, l.xh, l.gg, l.dw") : QString());
            out << t;
        }
        return out;
    }();
    return all.at(int(kind.kind));
}

const SaveTexts& saveTextsOf(const DocumentKind& kind) {
    static const QList<SaveTexts> all = [] {
        QList<SaveTexts> out;
        for (const DocumentKind& k : kinds()) {
            // This order must match addLine followed by addDocumentValues value for value. A plain
            // kind with no optional flags gets 14 columns plus ckmc, 15 placeholders in all.
            QStringList lines{"djbh",        "jm", "bm", "xh",           "gg",   "dw",  "sl",
                              k.priceColumn, "je", "hw", k.remarkColumn, "rdrq", "jsr", "zy"};
            if (k.hasPartner)
                lines << "dwjc";
            if (k.linesCarryOperator)
                lines << "czy";
            lines << (k.transfer ? QStringList{"chck", "shck"} : QStringList{"ckmc"});
            if (k.linesCarryState)
                lines << "shbz";
            if (k.linesCarryType)
                lines << "djlx";
            if (k.hasGhbz)
                lines << "ghbz";
            QStringList header{"djbh", "bh", "czy", "shbz"};
            if (k.hasPartner)
                header << "dwjc";
            header << (k.transfer ? QStringList{"chck", "shck"} : QStringList{"ckmc"});
            header << QStringList{"rdrq", "jsr", "zy", "hjsl", "hjje"};
            if (k.headerHasType)
                header << "djlx";
            // For example, marks(3) yields "?,?,?".
            const auto marks = [](qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')); };
            SaveTexts t;
            t.lineTable = schema::quoteIdentifier(k.lineTable);
            t.lineColumns = lines.join(QLatin1Char(','));
            t.lineColumnCount = int(lines.size());
            t.insertLine =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.lineTable, t.lineColumns, marks(lines.size()));
            t.insertHeader =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(schema::quoteIdentifier(k.headerTable), header.join(QLatin1Char(',')), marks(header.size()));
            // A count above zero means a header with that number is already saved.
            t.exists =
                QStringLiteral("SELECT count(*) FROM %1 WHERE djbh=?").arg(schema::quoteIdentifier(k.headerTable));
            out << t;
        }
        return out;
    }();
    return all.at(int(kind.kind));
}

// Every posted index is first passed to the queue table. Then each kind gets only its own indexes,
// so a kind with no posted documents issues no statement.
void eachMark(const QList<QueueEntry>& posted,
              const std::function<void(const QString&, const std::vector<qsizetype>&)>& mark) {
    std::vector<qsizetype> all(posted.size());
    for (qsizetype i = 0; i < posted.size(); ++i)
        all[i] = i;
    mark(queueTable, all);
    std::vector<const DocumentKind*> kindOf(posted.size()); // each named once, not once per kind
    for (qsizetype i = 0; i < posted.size(); ++i)
        kindOf[size_t(i)] = kindByName(posted.at(i).djmc);
    // For posted kinds X, Y, X this gives mark(queue,{0,1,2}), mark(X header,{0,2}), then mark(Y
    // header,{1}). An entry whose name matches no listed kind is marked in the queue only.
    for (const DocumentKind& k : kinds()) {
        std::vector<qsizetype> ofKind;
        for (qsizetype i = 0; i < posted.size(); ++i)
            if (kindOf[size_t(i)] == &k)
                ofKind.push_back(i);
        if (ofKind.empty())
            continue;
        mark(k.headerTable, ofKind);
        if (k.linesCarryState)
            mark(k.lineTable, ofKind);
    }
}

// This returns false only when all four hold: stock is checked, the kind has a checkEnding, it
// issues, and it moves no lent goods. Such rows must already exist, so their names are never read.
bool namesWanted(const DocumentKind& kind, bool checkStock) {
    return !(checkStock && !kind.checkEnding.isEmpty() && kind.step == StockStep::Issue && kind.lent == LentStep::None);
}

// The result stays empty when no row matches. A found row is flagged true, followed by sl, je and
// pjdj.
std::optional<FoundRow> readFirst(const QSqlDatabase& db, StockTable table, const QString& key, const QString& code) {
    std::optional<FoundRow> out;
    sql::Statement(db, textsOf(table).read)
        .each(
            [&out](const sql::Row& r) {
                out = FoundRow{r.integer(0), {true, r.real(1), r.real(2), r.real(3)}};
            },
            key, code);
    return out;
}

// The kinds posted in the amount format keep their amounts in it; the others store them as typed.
double stored(const DocumentKind& kind, double amount, const QString& mask) {
    return kind.directMasked ? num::roundAmount(amount, mask) : amount;
}

// An empty text is bound as NULL, so the column stays NULL rather than holding an empty string.
void addFilled(sql::Statement& s, const QString& text) {
    if (text.isEmpty())
        s.add(sql::null);
    else
        s.add(text);
}

void addFilled(sql::Statement& s, const QVariant& value) {
    if (records::filled(value))
        s.add(value);
    else
        s.add(sql::null);
}

// These values fill the tail of saveTextsOf's line columns: rdrq, jsr, zy, then the optional dwjc
// and czy, the warehouse, target, state, type and ghbz. Each optional value is added under the
// same flag that added its column.
void addDocumentValues(sql::Statement& s, const DocumentKind& kind, const Draft& d, const QString& state) {
    addFilled(s, d.date);
    addFilled(s, d.handler);
    addFilled(s, d.summary);
    if (kind.hasPartner)
        addFilled(s, d.partner);
    if (kind.linesCarryOperator)
        addFilled(s, d.operatorName);
    addFilled(s, d.warehouse);
    if (kind.transfer)
        addFilled(s, d.target);
    if (kind.linesCarryState)
        s.add(state);
    // A kind's fixedType, when set, replaces whatever type the draft carries.
    if (kind.linesCarryType)
        addFilled(s, kind.fixedType.isEmpty() ? d.type : kind.fixedType);
    // Every newly saved line of such a kind starts as not returned.
    if (kind.hasGhbz)
        s.add(QVariant(QStringLiteral("未归还")));
}

void addLine(sql::Statement& s, const DocumentKind& kind, const Draft& d, const DraftLine& l, const QString& mask,
             const QString& state) {
    addFilled(s, d.number);
    addFilled(s, l.jm);
    addFilled(s, l.bm);
    addFilled(s, l.xh);
    addFilled(s, l.gg);
    addFilled(s, l.dw);
    // Quantity and price are bound as typed, even when zero. Only the amount passes through stored
    // and its mask.
    s.add(l.sl).add(l.price).add(stored(kind, l.je, mask));
    addFilled(s, l.hw);
    addFilled(s, l.remark);
    addDocumentValues(s, kind, d, state);
}

} // namespace store

} // namespace documents
