#pragma once
#include "models.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zelmar {

// The two kinds of production document: their tables, number prefix and texts.
struct DocKind {
    enum Id { Assembly, Dismantling } id = Assembly;
    QString header;      // sczzd / sccxd
    QString lines;       // sczzd_xx / sccxd_xx
    QString prefix;      // "ZZD-" / "CXD-"
    QString verb;        // 组装 / 拆卸
    QString caption;     // 商品组装单 / 商品拆卸单
    QString viewCaption; // …查询详细
    static const DocKind& assembly();
    static const DocKind& dismantling();
    static const DocKind& of(Id id);
};

// What the document window holds when 开始组装 / 开始拆卸 is pressed.
struct DocDraft {
    QString zzbh;          // Edit13
    QString proposed;      // the number the window proposed: taken meanwhile, the next free one replaces it
    QString zzrq;          // Edit14
    QString chck;          // ComboBox4: outbound warehouse
    QString shck;          // ComboBox5: inbound warehouse
    QString zy;            // Edit19
    QString zzbm;          // Edit1
    QString zzjm;          // Edit2
    QString xh;            // Edit4
    QString gg;            // Edit5
    QString dw;            // ComboBox1
    QString zzsl;          // Edit15
    QString zzdj;          // Edit16
    QString zzje;          // Edit17
    QString syje;          // Edit18
    QString pjzs;          // Label19
    QString pjje;          // Label17
    QList<PartLine> lines; // rows 1 to last
};

struct SaveOutcome {
    bool saved = false;
    QList<Message> messages; // in the order shown
    QString number;          // saved: the number the document got
};

struct EvaluationOutcome {
    bool filled = false;     // pgxxb holds the evaluation; the question to view it follows
    QList<Message> messages; // refusals or warnings
};

// A stored document as the view loads it.
struct StoredDocument {
    DocDraft draft;
    Model model; // empty when the model has been deleted since
};

// One row of `pgxxb` and a listing of the evaluation window.
struct EvaluationRow {
    QString jm, bm, xh, gg, dw, sl, sxsl, slce;
};
struct EvaluationListing {
    QList<EvaluationRow> rows;
    QString totals; // the status text
};

// A stock row of the server set.
struct StockRow {
    QString ckmc;
    double sl = 0;
    double pjdj = 0;
    double je = 0;
};

// The points of a save between its two commits, where tests stop it.
enum class SaveStep {
    BeforeLocalCommit, // the stock moved on the server, the document written in sc_model.mdb, neither committed
    BetweenCommits,    // the document committed, the server not yet
    AfterCommits,      // both committed, the pending record not yet removed
};

// Assembly and dismantling documents in sc_model.mdb and their moves of the server set's stock. The two databases
// cannot share one commit: the document is committed first, together with a pending record that names the server
// transaction and its set (the cluster's identifier and the database's oid); once the server has committed, the
// record goes. A save cut off in between leaves the record, and settlePending() asks the server what became of that
// transaction: committed, the record goes; rolled back, the document goes with it; no answer (another cluster, an id
// the server has not given or no longer remembers), the record stays and the clerk is told once. Each save settles
// first, and the program settles when a clerk logs in.
class Documents {
public:
    Documents(const DocKind& kind, const QSqlDatabase& sc, const QSqlDatabase& server, const QString& set,
              const QString& user);

    // "ZZD-2026-12-13-00001": the highest counter of the documents that exist, over every set, plus one, padded to
    // five digits.
    QString nextNumber(const QDate& day) const;
    static QString numberFor(const QString& prefix, const QDate& day, qint64 lastId);

    // The part's stock in a warehouse; nothing without a row.
    std::optional<StockRow> stock(const QString& warehouse, const QString& bm) const;
    // The stock box of the goods chooser: every row of the goods (at most `limit`) and the total, empty when none.
    QList<StockRow> stockRows(const QString& bm, int limit, QString* total) const;
    // Line prices from the outbound warehouse's average cost; the warnings for parts without a stock row there.
    QList<Message> pricesFromStock(QList<PartLine>& lines, const QString& warehouse) const;

    // The amount box: quantity × price ("0.00"); empty when either is empty or not a number.
    static QString amount(const QString& quantity, const QString& price);
    // The loss/gain box by the kind's rule; empty when the amount is empty. Arithmetic only: the window's boxes ask
    // it while the clerk types, where nothing may be thrown.
    static QString lossGain(const DocKind& kind, const QString& quantity, const QString& amount,
                            const QString& partsAmount);
    QString lossGain(const QString& quantity, const QString& amount, const QString& partsAmount) const {
        return lossGain(m_kind, quantity, amount, partsAmount);
    }

    // Checks, then one change of both databases: the document written, the stock moved. `beforeCommit` runs
    // between the two commits (tests force failures there).
    SaveOutcome save(DocDraft draft, const std::function<void()>& beforeCommit = {});
    // Runs at each step of the next saves (tests stop the program there).
    void onStep(std::function<void(SaveStep)> hook) { m_step = std::move(hook); }
    // Settles the pending records of saves on this server set that were cut off between their commits. Returns how
    // many records wait for a server transaction still running. Records of `set` that the server cannot answer for
    // add one notice each to `notices`, once. Throws sql::Error only for a lost connection or sc_model.mdb.
    static int settlePending(const QSqlDatabase& sc, const QSqlDatabase& server, const QString& set = QString(),
                             QList<Message>* notices = nullptr);
    // Empties and fills `pgxxb` in one transaction.
    EvaluationOutcome evaluate(const DocDraft& draft);
    static EvaluationListing listEvaluation(const QSqlDatabase& sc, int filter); // 0 all, 1 short, 2 sufficient

    std::optional<StoredDocument> load(const QString& zzbh) const;

    // The model stored under a code: the set's own, else any set's (as Enter in the code box finds it).
    std::optional<Model> storedModel(const QString& zzbm) const;
    // "没有此组装编码的配料单信息，请先登记配料单资料！" and its dismantling twin.
    QString missingModelText() const;

private:
    std::optional<Message> firstChecks(const DocDraft& d, bool forSave) const;
    Message plain(const QString& text) const { return {Message::Plain, text, QString(), false}; }
    const DocKind& m_kind;
    QSqlDatabase m_sc, m_server;
    QString m_set, m_user;
    std::function<void(SaveStep)> m_step;
};

// ZELMAR's moving-average steps: amounts to 2 decimals, the average to 3 from the rounded amount.
struct StockFigures {
    bool exists = false;
    double sl = 0, je = 0, pjdj = 0;
};
StockFigures receiptStep(StockFigures row, double q, double a);
StockFigures issueStep(StockFigures row, double q);

} // namespace zelmar
