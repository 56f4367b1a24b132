#pragma once
#include "documentkind.h"
#include "stockposting.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

namespace documents {

// A name quoted in a refusal ("仓库【…】"), cut with "…" past the length of a master name, so that a pasted page of
// text still gives a message that can be read.
inline constexpr int quotedNameLimit = 50;
QString quotedName(const QString& name);

// Whether the warehouses and goods that documents write stock under are still master rows (a partner is a copy of
// what the clerk typed, never checked). A save, a posting and an
// un-audit ask it inside their own transaction, after the posting lock (which renames and deletes of master rows
// take too), so that no document or stock row is written under a name that a rename or a delete has just taken
// away. The names of many documents may be given first: every name not yet known is then read together (on
// PostgreSQL in one statement per 500 names; on SQLite, where a statement costs no round trip, each by its index
// through one statement made once), and each document's refusal asked afterwards reads nothing more.
//
//     NameCheck names(db);
//     for (const Doc& d : chunk)
//         names.add(*d.kind, d.lines);
//     for (const Doc& d : chunk)
//         if (const QString why = names.refusal(*d.kind, d.lines, NameCheck::postingEnding()); !why.isEmpty())
//             ... // refused: nothing of d is written
class NameCheck {
public:
    explicit NameCheck(const QSqlDatabase& db);
    ~NameCheck();
    NameCheck(const NameCheck&) = delete;
    NameCheck& operator=(const NameCheck&) = delete;

    // The names a document of `kind` with these lines carries: each line's warehouse, a transfer's target and the
    // goods code. Empty names are not master rows and are left out.
    void add(const DocumentKind& kind, const QList<PostingLine>& lines);
    // The refusal for such a document ("仓库【X】不存在，" + `ending`), the first missing name in line order; empty
    // when every name is there. Names not added before are read now (all of them in one statement).
    QString refusal(const DocumentKind& kind, const QList<PostingLine>& lines, const QString& ending);

    // A new document's save: the next read of the names also asks whether `kind`'s header table and the audit queue
    // hold `number`, so that the save sends no statements of its own for them.
    void askNumber(const DocumentKind& kind, const QString& number);
    struct NumberUse {
        bool taken = false;  // a header of the kind has the number
        bool queued = false; // the audit queue has a row of it
    };
    // What that read found (read now when no names were read since it was asked); nothing found when not asked.
    NumberUse numberUse();

    // The endings of the refusal at the three moments.
    static QString saveEnding() { return QStringLiteral("请修改后再保存！"); }
    static QString postingEnding() { return QStringLiteral("无法过帐！"); }
    static QString unauditEnding() { return QStringLiteral("无法反审核！"); }

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace documents
