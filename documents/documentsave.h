#pragma once
#include "documentkind.h"
#include "postingdata.h"
#include "stockposting.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace documents {

enum class SaveMode { AfterAudit, Direct }; // "审核后过帐" / "直接过帐"

struct SaveOutcome {
    enum Status {
        Saved,
        NumberTaken,    // a header with this number was saved meanwhile
        AlreadyAudited, // the document was posted (or removed) meanwhile
        StockRefused,   // direct posting refused for want of stock; `text` says why
        NameRefused,    // a warehouse, goods or partner it names is no longer there; `text` says which
        Failed,         // a database error; everything rolled back; `text` is the error's own text
    };
    SaveOutcome(Status s = Saved, const QString& t = QString(), const QString& n = QString(), int sn = 0)
        : status(s), text(t), number(n), serial(sn) {}
    Status status = Saved;
    QString text;
    QString number; // the number saved under (Saved): the draft's, or the one taken in its place
    int serial = 0;
};

struct SaveOptions {
    SaveMode mode = SaveMode::AfterAudit;
    QString mask = QStringLiteral("0.00"); // the set's amount format
    bool checkStock = true;                // negative stock forbidden
    // A new document whose number another clerk saved meanwhile takes the next free number instead (once, under
    // the posting lock) rather than being refused.
    bool retakeNumber = false;
};

// Saving a stock document: lines, header and either a queue row or the posting, all in one transaction opened
// before the stock check (where the kind has one and the set forbids negative stock) and the re-check against the
// database, so that no other user's posting or number slips in between.
class DocumentSave {
public:
    static SaveOutcome saveNew(const QSqlDatabase& db, const DocumentKind& kind, const Draft& draft,
                               const SaveOptions& options);
    // Modify-save of an unaudited document: lines re-created in grid order, header rewritten (bh and shbz kept,
    // emptied optional fields kept), queue row updated or posting.
    static SaveOutcome saveModify(const QSqlDatabase& db, const DocumentKind& kind, const Draft& draft,
                                  const SaveOptions& options);
    // The posting lines of a draft (of its complete lines, or of the given ones).
    static QList<PostingLine> postingLines(const DocumentKind& kind, const Draft& draft);
    static QList<PostingLine> postingLines(const DocumentKind& kind, const Draft& draft, const QList<DraftLine>& lines);
};

// A stored document, read back for change or view.
struct LoadedDocument {
    QString date, partner, warehouse, target, handler, summary, type, state;
    double totalQuantity = 0;
    double totalAmount = 0;
    QList<DraftLine> lines; // in the order written
};

class DocumentLoad {
public:
    static std::optional<LoadedDocument> load(const QSqlDatabase& db, const DocumentKind& kind, const QString& number);
};

} // namespace documents
