#include "documentsave.h"

#include "masterdata/codes.h"

#include "numbering.h"

#include "common/dates.h"
#include "common/dberror.h"
#include "common/number.h"
#include "common/schema.h"
#include "common/sql.h"

#include <QDate>

namespace documents {
namespace {

const QString open = QStringLiteral("未审核");
const QString posted = QStringLiteral("已审核");

// The kinds posted in the amount format keep their amounts in it; the others store them as typed.
double stored(const DocumentKind& kind, double amount, const QString& mask)
{
    return kind.directMasked ? num::roundAmount(amount, mask) : amount;
}

QVariant total(const std::optional<std::optional<double>>& shown, double sum)
{
    if (!shown)
        return sum;
    return *shown ? QVariant(**shown) : QVariant();
}

// A typed entry date must be a date; an empty one is not written.
void checkDate(const Draft& d)
{
    if (!d.date.isEmpty() && !QDate::fromString(d.date, QStringLiteral("yyyy-MM-dd")).isValid())
        throw Failure(QStringLiteral("录单日期不是日期：") + dberror::cutForMessage(d.date));
}

QVariantMap headerValues(const DocumentKind& kind, const Draft& d, const QString& mask)
{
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

// The lines as they are to stay: "未审核" when queued, "已审核" when posted with the save.
void writeLines(const QSqlDatabase& db, const DocumentKind& kind, const Draft& d, const QString& mask,
                const QString& state)
{
    for (const DraftLine& l : d.lines) {
        QVariantMap v{{"djbh", d.number}, {"jm", l.jm}, {"bm", l.bm}, {"xh", l.xh}, {"gg", l.gg}, {"dw", l.dw},
                      {"sl", l.sl}, {kind.priceColumn, l.price}, {"je", stored(kind, l.je, mask)},
                      {"hw", l.hw}, {kind.remarkColumn, l.remark}, {"rdrq", d.date}, {"jsr", d.handler},
                      {"zy", d.summary}};
        if (kind.hasPartner)
            v.insert("dwjc", d.partner);
        if (kind.linesCarryOperator)
            v.insert("czy", d.operatorName);
        if (kind.transfer) {
            v.insert("chck", d.warehouse);
            v.insert("shck", d.target);
        } else {
            v.insert("ckmc", d.warehouse);
        }
        if (kind.linesCarryState)
            v.insert("shbz", state);
        if (kind.linesCarryType)
            v.insert("djlx", kind.fixedType.isEmpty() ? d.type : kind.fixedType);
        QVariantMap always;
        if (kind.hasGhbz)
            always.insert("ghbz", QStringLiteral("未归还"));
        records::addFilled(db, kind.lineTable, v, always);
    }
}

void fixEmptyCodes(const QSqlDatabase& db)
{
    sql::exec(db, QStringLiteral("UPDATE 货品信息表 SET bm='000000' WHERE bm=''"));
}

stock::Precision precisionOf(const DocumentKind& kind, const QString& mask)
{
    return kind.directMasked ? stock::Precision::amounts(mask) : stock::Precision::full();
}

// The refusal of the stock check over every named row; empty when the draft may be written. The rows read are
// kept in `rows` for the posting.
QString stockRefusal(const QSqlDatabase& db, const DocumentKind& kind, const Draft& d, const SaveOptions& o,
                     StockRows& rows)
{
    if (!o.checkStock)
        return {};
    const QList<DraftLine>& checked = d.namedLines.isEmpty() ? d.lines : d.namedLines;
    return StockPosting::checkStock(db, kind, DocumentSave::postingLines(kind, d, checked), &rows);
}

// Direct posting of the draft's lines, already checked and written "已审核" with their header: the stock steps
// and the queue row (where the document was queued before).
void post(const QSqlDatabase& db, const DocumentKind& kind, const Draft& d, const SaveOptions& o, StockRows& rows)
{
    StockPosting::applyLines(db, kind, DocumentSave::postingLines(kind, d), precisionOf(kind, o.mask), &rows);
    sql::updateWhere(db, QStringLiteral("单据审核表"), {{"shbz", posted}}, {{"djbh", d.number}});
}

// A repair after a failed save runs only where the failure was the statement's own: after a busy or lost
// database it would wait (or fail) a second time.
bool worthRepair(const sql::Error& e)
{
    return e.cause() == sql::Error::Cause::Other;
}

} // namespace

double Draft::totalQuantity() const
{
    double sum = 0;
    for (const DraftLine& l : lines)
        sum += l.sl;
    return sum;
}

double Draft::totalAmount() const
{
    double sum = 0;
    for (const DraftLine& l : lines)
        sum += l.je;
    return sum;
}

QList<PostingLine> DocumentSave::postingLines(const DocumentKind& kind, const Draft& d)
{
    return postingLines(kind, d, d.lines);
}

QList<PostingLine> DocumentSave::postingLines(const DocumentKind& kind, const Draft& d, const QList<DraftLine>& lines)
{
    QList<PostingLine> out;
    for (const DraftLine& l : lines)
        out << PostingLine{d.warehouse, kind.transfer ? d.target : QString(), d.partner, l.jm, l.bm, l.xh, l.gg,
                           l.dw, l.sl, l.je, l.price};
    return out;
}

SaveOutcome DocumentSave::saveNew(const QSqlDatabase& db, const DocumentKind& kind, const Draft& draft,
                                  const SaveOptions& o)
{
    Draft d = draft;
    try {
        checkDate(d);
        sql::Transaction tx(db);
        stock::lockForPosting(db);
        StockRows rows(db);
        if (const QString refusal = stockRefusal(db, kind, d, o, rows); !refusal.isEmpty())
            return {SaveOutcome::StockRefused, refusal}; // nothing written; the transaction rolls back
        const QString exists = QStringLiteral("SELECT count(*) FROM %1 WHERE djbh=?")
                                   .arg(schema::quoteIdentifier(kind.headerTable));
        if (sql::scalar(db, exists, {d.number}).toInt() > 0) {
            // Another clerk saved this number first. Where the window may renumber, the next number is taken
            // here, under the posting lock, once.
            const DocumentNumber next =
                o.retakeNumber ? DocumentNumbering::next(db, kind, dates::Clock::today()) : DocumentNumber{};
            if (next.number.isEmpty() || sql::scalar(db, exists, {next.number}).toInt() > 0) {
                tx.commit();
                return {SaveOutcome::NumberTaken, QString()};
            }
            d.number = next.number;
            d.serial = next.serial;
        }
        const bool direct = o.mode == SaveMode::Direct;
        writeLines(db, kind, d, o.mask, direct ? posted : open);
        records::addFilled(db, kind.headerTable, headerValues(kind, d, o.mask),
                           {{"djbh", d.number}, {"bh", d.serial}, {"czy", d.operatorName},
                            {"shbz", direct ? posted : open}});
        if (!direct)
            records::addFilled(db, QStringLiteral("单据审核表"), {{"zy", d.summary}},
                               {{"djbh", d.number}, {"djmc", kind.djmc}, {"shbz", open}});
        else
            post(db, kind, d, o, rows);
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
                                     const SaveOptions& o)
{
    try {
        checkDate(d);
        sql::Transaction tx(db);
        stock::lockForPosting(db);
        StockRows rows(db);
        if (const QString refusal = stockRefusal(db, kind, d, o, rows); !refusal.isEmpty())
            return {SaveOutcome::StockRefused, refusal};
        const QVariant state = sql::scalar(
            db, QStringLiteral("SELECT shbz FROM %1 WHERE djbh=? ORDER BY seq LIMIT 1")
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
        writeLines(db, kind, d, o.mask, direct ? posted : open);
        QVariantMap always{{"djbh", d.number}, {"czy", d.operatorName}};
        if (direct)
            always.insert("shbz", posted);
        records::modifyFilled(db, kind.headerTable, headerValues(kind, d, o.mask), {{"djbh", d.number}}, always);
        if (o.mode == SaveMode::AfterAudit) {
            const int queued = sql::scalar(db, QStringLiteral("SELECT count(*) FROM 单据审核表 WHERE djbh=?"),
                                           {d.number})
                                   .toInt();
            if (queued == 0)
                records::addFilled(db, QStringLiteral("单据审核表"), {{"zy", d.summary}},
                                   {{"djbh", d.number}, {"djmc", kind.djmc}, {"shbz", open}});
            else
                records::modifyFilled(db, QStringLiteral("单据审核表"), {{"zy", d.summary}}, {{"djbh", d.number}});
        } else {
            post(db, kind, d, o, rows);
        }
        tx.commit();
        return {SaveOutcome::Saved, QString()};
    } catch (const Failure& e) {
        return {SaveOutcome::Failed, e.text()};
    }
}

std::optional<LoadedDocument> DocumentLoad::load(const QSqlDatabase& db, const DocumentKind& kind,
                                                 const QString& number)
{
    const auto headers = sql::rows(
        db, QStringLiteral("SELECT * FROM %1 WHERE djbh=? ORDER BY seq LIMIT 1").arg(schema::quoteIdentifier(kind.headerTable)),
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
    for (const QSqlRecord& r :
         sql::rows(db, QStringLiteral("SELECT * FROM %1 WHERE djbh=? ORDER BY %2").arg(schema::quoteIdentifier(kind.lineTable), order),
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
