#pragma once
#include "documentkind.h"

#include <QDate>
#include <QSqlDatabase>

namespace documents {

struct DocumentNumber {
    QString number; // prefix + yyyy-MM-dd + "-" + serial padded to five digits (unpadded from 10000)
    int serial = 0;
};

class DocumentNumbering {
public:
    // The next number of a kind: the largest serial of today's headers (or of all headers) + 1.
    static DocumentNumber next(const QSqlDatabase& db, const DocumentKind& kind, const QDate& today);
    // The same for any header table counted per day (the stocktake: 盘点信息表, pdrq).
    static DocumentNumber next(const QSqlDatabase& db, const QString& table, const QString& dateColumn,
                               const QString& prefix, bool perDay, const QDate& today);
    static QString format(const QString& prefix, const QDate& day, int serial);
};

} // namespace documents
