#pragma once
#include "common/exactsum.h"

#include "documents.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

namespace sql {
class ListModel;
}

namespace zelmar {

// The criteria of a query window; a ticked number or warehouse box with an empty field adds nothing.
struct QueryCriteria {
    bool byNumber = false;
    QString number;
    bool byOutbound = false;
    QString outbound;
    bool byInbound = false;
    QString inbound;
    bool byDate = false;
    QDate from, to;
    bool anyTicked() const { return byNumber || byOutbound || byInbound || byDate; }
};

// A listed document header.
struct QueryRow {
    qint64 id = 0;
    QString zzbh, zzrq, shck, chck, zzbm, zzjm, zzsl, zzdj, zzje, syje, zy;
};

struct QueryResult {
    QString totals;
    QList<QueryRow> rows;
};

// The assembly and dismantling queries over the open set's documents.
class DocumentQuery {
public:
    DocumentQuery(const DocKind& kind, const QSqlDatabase& sc, const QString& set);
    // 刷新: every document of the set with the totals text.
    QueryResult refresh() const;
    // 查询: the documents the criteria pick, with the query's own totals text.
    QueryResult find(const QueryCriteria& criteria) const;
    // The document's lines and its header, in one transaction; the stock stays as it is. Throws sql::Error.
    void remove(const QueryRow& row);

    // For a window's model that fetches rows as they are shown: the totals text, and the list of 刷新 (no criteria)
    // or 查询 run on the model, with the totals text of the rows it listed, read with their keys. Throws sql::Error.
    QString totals(const QueryCriteria* criteria) const;
    QString listInto(sql::ListModel& model, const QueryCriteria* criteria) const;
    static QueryRow rowOf(const QSqlRecord& record);

private:
    struct Filter {
        QString condition;
        QVariantList values;
    };
    Filter filterOf(const QueryCriteria* criteria) const;
    QString listText(const Filter& filter) const;
    // The totals text of a count and the sums of zzsl, zzje and syje.
    QString totalsText(const QueryCriteria* criteria, qint64 count, const std::vector<num::ExactSum>& sums) const;
    QueryResult list(const QueryCriteria* criteria) const;
    const DocKind& m_kind;
    QSqlDatabase m_sc;
    QString m_set;
};

} // namespace zelmar
