#include "documentsave.h"

#include "masterdata/codes.h"

#include "namecheck.h"
#include "numbering.h"
#include "stockstore.h"

#include "common/dates.h"
#include "common/dberror.h"
#include "common/number.h"
#include "common/schema.h"
#include "common/sql.h"

#include <QDate>
#include <optional>

namespace documents {

namespace {

using namespace store;

const QString open = QStringLiteral("未审核");
const QString posted = QStringLiteral("已审核");

QVariant total(const std::optional<std::optional<double>>& shown, double sum) {
    if (!shown)
        return sum;
    return *shown ? QVariant(**shown) : QVariant();
}

// A typed entry date must be a date; an empty one is not written.
void checkDate(const Draft& d) {
    if (!d.date.isEmpty() && !QDate::fromString(d.date, QStringLiteral("yyyy-MM-dd")).isValid())
        throw Failure(QStringLiteral("录单日期不是日期：") + dberror::cutForMessage(d.date));
}

QVariantMap headerValues(const DocumentKind& kind, const Draft& d, const QString& mask) {
    QVariantMap v;
    if (kind.hasPartner)
        v.insert("dwjc", d.partner);
    if (kind.transfer) {
        v.insert("chck", d.warehouse);
        v.insert("shck", d.target);
    } else {
        v.insert("ckmc", d.warehouse);
    }
    v.insert("rdrq", d.date);
    v.insert("jsr", d.handler);
    v.insert("zy", d.summary);
    v.insert("hjsl", total(d.shownQuantity, d.totalQuantity()));
    const QVariant amount = total(d.shownAmount, d.totalAmount());
    v.insert("hjje", amount.isNull() ? amount : QVariant(stored(kind, amount.toDouble(), mask)));
    if (kind.headerHasType)
        v.insert("djlx", kind.fixedType.isEmpty() ? d.type : kind.fixedType);
    return v;
}

// The header of a new document: number, serial, operator and state as they are, the window's fields where filled.
void insertHeader(const QSqlDatabase& db, const DocumentKind& kind, const Draft& d, const QString& mask,
                  const QString& state) {
    sql::Statement insert(db, saveTextsOf(kind).insertHeader);
    insert.add(QVariant(d.number)).add(d.serial).add(QVariant(d.operatorName)).add(state);
    if (kind.hasPartner)
        addFilled(insert, d.partner);
    addFilled(insert, d.warehouse);
    if (kind.transfer)
        addFilled(insert, d.target);
    addFilled(insert, d.date);
    addFilled(insert, d.handler);
    addFilled(insert, d.summary);
    addFilled(insert, total(d.shownQuantity, d.totalQuantity()));
    const QVariant amount = total(d.shownAmount, d.totalAmount());
    addFilled(insert, amount.isNull() ? amount : QVariant(stored(kind, amount.toDouble(), mask)));
    if (kind.headerHasType)
        addFilled(insert, kind.fixedType.isEmpty() ? d.type : kind.fixedType);
    insert.run();
}

void fixEmptyCodes(const QSqlDatabase& db) {
    sql::run(db, QStringLiteral("UPDATE 货品信息表 SET bm='000000' WHERE bm=''"));
}

stock::Precision precisionOf(const DocumentKind& kind, const QString& mask) {
    return kind.directMasked ? stock::Precision::amounts(mask) : stock::Precision::full();
}

// The queue row of a document saved for the audit.
void queue(const QSqlDatabase& db, const DocumentKind& kind, const Draft& d) {
    sql::Statement insert(db, QStringLiteral("INSERT INTO 单据审核表 (djbh, djmc, shbz, zy) VALUES (?,?,?,?)"));
    insert.add(QVariant(d.number)).add(QVariant(kind.djmc)).add(open);
    addFilled(insert, d.summary);
    insert.run();
}

// The draft as posting lines, made once per save: every complete line (the name check and the posting), and the
// lines the stock check reads (the named ones where the window keeps them apart).
struct SaveLines {
    QList<PostingLine> all, checked;
};

SaveLines saveLines(const DocumentKind& kind, const Draft& d) {
    SaveLines out;
    out.all = DocumentSave::postingLines(kind, d);
    out.checked = d.namedLines.isEmpty() ? out.all : DocumentSave::postingLines(kind, d, d.namedLines);
    return out;
}

// Reads beforehand (one statement on PostgreSQL) the stock rows the check and the posting will use.
void prefetch(const DocumentKind& kind, const SaveLines& l, const SaveOptions& o, StockRows& rows) {
    QList<PostingLine> lines;
    if (o.checkStock && !kind.checkEnding.isEmpty())
        lines = l.checked;
    if (o.mode == SaveMode::Direct)
        lines += l.all;
    rows.prefetch(kind, lines);
}

// The refusal of the stock check over every named row; empty when the draft may be written. The rows read are
// kept in `rows` for the posting.
QString stockRefusal(const QSqlDatabase& db, const DocumentKind& kind, const SaveLines& l, const SaveOptions& o,
                     StockRows& rows) {
    if (!o.checkStock)
        return {};
    return StockPosting::checkStock(db, kind, l.checked, &rows);
}

// The refusal when the draft names a warehouse, goods or partner that is no longer there; empty when it may be
// written. A draft without lines still names its header's warehouse and partner.
QString nameRefusal(NameCheck& names, const DocumentKind& kind, const Draft& d, const SaveLines& l) {
    if (!l.all.isEmpty())
        return names.refusal(kind, l.all, NameCheck::saveEnding());
    PostingLine header;
    header.warehouse = d.warehouse;
    header.target = kind.transfer ? d.target : QString();
    header.partner = d.partner;
    return names.refusal(kind, {header}, NameCheck::saveEnding());
}

// Direct posting of the draft's lines, already checked and written "已审核" with their header: the stock steps
// (the queue row follows: markQueued).
void post(const QSqlDatabase& db, const DocumentKind& kind, const SaveLines& l, const SaveOptions& o, StockRows& rows) {
    StockPosting::applyLines(db, kind, l.all, precisionOf(kind, o.mask), &rows);
}

// The queue row of a document posted at its save, where there is one, is posted with it and stays: the audit
// centre must not post the document again.
void markQueued(const QSqlDatabase& db, const QString& number) {
    sql::Statement(db, QStringLiteral("UPDATE 单据审核表 SET shbz=? WHERE djbh=?")).run(posted, number);
}

// A repair after a failed save runs only where the failure was the statement's own: after a busy or lost
// database it would wait (or fail) a second time.
bool worthRepair(const sql::Error& e) {
    return e.cause() == sql::Error::Cause::Other;
}

} // namespace

double Draft::totalQuantity() const {
    double sum = 0;
    for (const DraftLine& l : lines)
        sum += l.sl;
    return sum;
}

double Draft::totalAmount() const {
    double sum = 0;
    for (const DraftLine& l : lines)
        sum += l.je;
    return sum;
}

QList<PostingLine> DocumentSave::postingLines(const DocumentKind& kind, const Draft& d) {
    return postingLines(kind, d, d.lines);
}

QList<PostingLine> DocumentSave::postingLines(const DocumentKind& kind, const Draft& d, const QList<DraftLine>& lines) {
    QList<PostingLine> out;
    for (const DraftLine& l : lines)
        out << PostingLine{
            d.warehouse, kind.transfer ? d.target : QString(), d.partner, l.jm, l.bm, l.xh, l.gg, l.dw, l.sl, l.je,
            l.price};
    return out;
}

SaveOutcome DocumentSave::saveNew(const QSqlDatabase& db, const DocumentKind& kind, const Draft& draft,
                                  const SaveOptions& o) {
    Draft d = draft;
    try {
        checkDate(d);
        sql::Transaction tx(db);
        stock::lockForPosting(db);
        const SaveLines lines = saveLines(kind, d);
        NameCheck names(db);
        names.askNumber(kind, d.number); // in the same statement as the names
        if (const QString refusal = nameRefusal(names, kind, d, lines); !refusal.isEmpty())
            return {SaveOutcome::NameRefused, refusal}; // nothing written; the transaction rolls back
        StockRows rows(db);
        prefetch(kind, lines, o, rows);
        if (const QString refusal = stockRefusal(db, kind, lines, o, rows); !refusal.isEmpty())
            return {SaveOutcome::StockRefused, refusal}; // nothing written; the transaction rolls back
        const auto exists = [&](const QString& number) {
            return sql::Statement(db, saveTextsOf(kind).exists).scalar(number).toInt() > 0;
        };
        const NameCheck::NumberUse use = names.numberUse();
        bool queued = use.queued; // a queue row of the number, left by a purge of its old document
        if (use.taken) {
            // Another clerk saved this number first. Where the window may renumber, the next number is taken
            // here, under the posting lock, once.
            const DocumentNumber next =
                o.retakeNumber ? DocumentNumbering::next(db, kind, dates::Clock::today()) : DocumentNumber{};
            if (next.number.isEmpty() || exists(next.number)) {
                tx.commit();
                return {SaveOutcome::NumberTaken, QString()};
            }
            d.number = next.number;
            d.serial = next.serial;
            queued = true;
        }
        const bool direct = o.mode == SaveMode::Direct;
        StockStore::of(db)->writeLines(kind, d, o.mask, direct ? posted : open);
        insertHeader(db, kind, d, o.mask, direct ? posted : open);
        if (!direct) {
            queue(db, kind, d);
        } else {
            post(db, kind, lines, o, rows);
            if (queued)
                markQueued(db, d.number);
        }
        tx.commit();
        return {SaveOutcome::Saved, QString(), d.number, d.serial};
    } catch (const sql::Error& e) {
        if (kind.fixesEmptyCodes && worthRepair(e)) {
            try {
                fixEmptyCodes(db);
            } catch (const sql::Error&) {
            }
        }
        return {SaveOutcome::Failed, e.text()};
    } catch (const Failure& e) { // what was typed, before anything was written
        return {SaveOutcome::Failed, e.text()};
    }
}

SaveOutcome DocumentSave::saveModify(const QSqlDatabase& db, const DocumentKind& kind, const Draft& d,
                                     const SaveOptions& o) {
    try {
        checkDate(d);
        sql::Transaction tx(db);
        stock::lockForPosting(db);
        const SaveLines lines = saveLines(kind, d);
        NameCheck names(db);
        if (const QString refusal = nameRefusal(names, kind, d, lines); !refusal.isEmpty())
            return {SaveOutcome::NameRefused, refusal};
        StockRows rows(db);
        prefetch(kind, lines, o, rows);
        if (const QString refusal = stockRefusal(db, kind, lines, o, rows); !refusal.isEmpty())
            return {SaveOutcome::StockRefused, refusal};
        const QVariant state = sql::scalar(db,
                                           QStringLiteral("SELECT shbz FROM %1 WHERE djbh=? ORDER BY seq LIMIT 1")
                                               .arg(schema::quoteIdentifier(kind.headerTable)),
                                           {d.number});
        if (!state.isValid() || state.toString() != open) {
            tx.commit();
            return {SaveOutcome::AlreadyAudited, QString()};
        }
        sql::run(db, QStringLiteral("DELETE FROM %1 WHERE djbh=?").arg(schema::quoteIdentifier(kind.lineTable)),
                 {d.number});
        if (kind.fixesEmptyCodes)
            fixEmptyCodes(db);
        const bool direct = o.mode == SaveMode::Direct;
        StockStore::of(db)->writeLines(kind, d, o.mask, direct ? posted : open);
        QVariantMap always{{"djbh", d.number}, {"czy", d.operatorName}};
        if (direct)
            always.insert("shbz", posted);
        records::modifyFilled(db, kind.headerTable, headerValues(kind, d, o.mask), {{"djbh", d.number}}, always);
        if (o.mode == SaveMode::AfterAudit) {
            const int queued =
                sql::scalar(db, QStringLiteral("SELECT count(*) FROM 单据审核表 WHERE djbh=?"), {d.number}).toInt();
            if (queued == 0)
                queue(db, kind, d);
            else
                records::modifyFilled(db, QStringLiteral("单据审核表"), {{"zy", d.summary}}, {{"djbh", d.number}});
        } else {
            post(db, kind, lines, o, rows);
            markQueued(db, d.number);
        }
        tx.commit();
        return {SaveOutcome::Saved, QString()};
    } catch (const Failure& e) {
        return {SaveOutcome::Failed, e.text()};
    }
}

std::optional<LoadedDocument> DocumentLoad::load(const QSqlDatabase& db, const DocumentKind& kind,
                                                 const QString& number) {
    const auto headers = sql::rows(db,
                                   QStringLiteral("SELECT * FROM %1 WHERE djbh=? ORDER BY seq LIMIT 1")
                                       .arg(schema::quoteIdentifier(kind.headerTable)),
                                   {number});
    if (headers.isEmpty())
        return std::nullopt;
    const QSqlRecord& h = headers.first();
    LoadedDocument doc;
    doc.date = h.value("rdrq").toString();
    doc.partner = kind.hasPartner ? h.value("dwjc").toString() : QString();
    doc.warehouse = h.value(kind.transfer ? "chck" : "ckmc").toString();
    doc.target = kind.transfer ? h.value("shck").toString() : QString();
    doc.handler = h.value("jsr").toString();
    doc.summary = h.value("zy").toString();
    doc.type = kind.headerHasType ? h.value("djlx").toString() : QString();
    doc.state = h.value("shbz").toString();
    doc.totalQuantity = h.value("hjsl").toDouble();
    doc.totalAmount = h.value("hjje").toDouble();
    const QString order = kind.orderedLines ? QStringLiteral("bh") : QStringLiteral("seq");
    for (const QSqlRecord& r : sql::rows(db,
                                         QStringLiteral("SELECT * FROM %1 WHERE djbh=? ORDER BY %2")
                                             .arg(schema::quoteIdentifier(kind.lineTable), order),
                                         {number})) {
        DraftLine l;
        l.jm = r.value("jm").toString();
        l.bm = r.value("bm").toString();
        l.xh = r.value("xh").toString();
        l.gg = r.value("gg").toString();
        l.dw = r.value("dw").toString();
        l.sl = r.value("sl").toDouble();
        l.price = r.value(kind.priceColumn).toDouble();
        l.je = r.value("je").toDouble();
        l.hw = r.value("hw").toString();
        l.remark = r.value(kind.remarkColumn).toString();
        doc.lines << l;
    }
    return doc;
}

} // namespace documents
