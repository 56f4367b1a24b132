/*
 * Inserts categories, goods and stock rows through sql::insertRow, filling in a fixed unit and a
 * derived short name, and reads one field of a statement's rows back as text. The functions share
 * no state and can be called in any order.
 */
#pragma once
#include "common/sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

// Small stock fixtures: categories in three levels, goods filed under them and stock rows.
namespace stockdata {

inline void category(const QSqlDatabase& db, const QString& name, const QString& parent, const QString& level) {
    sql::insertRow(db, "货品类别表", {{"hplb", name}, {"csy", parent}, {"bs", level}});
}

// jm defaults to 名 followed by the code; null lower and upper limits are stored as given.
inline void goods(const QSqlDatabase& db, const QString& bm, const QString& category, const QVariant& lower = {},
                  const QVariant& upper = {}, const QString& jm = {}) {
    sql::insertRow(db, "货品信息表",
                   {{"bm", bm},
                    {"jm", jm.isEmpty() ? "名" + bm : jm},
                    {"dw", "个"},
                    {"sslb", category},
                    {"jjxx", lower},
                    {"jjsx", upper}});
}

// Returns the new row's seq.
inline qint64 stock(const QSqlDatabase& db, const QString& ckmc, const QString& bm, double sl, double pjdj, double je,
                    const QString& dw = "个") {
    sql::insertRow(db, "库存信息表",
                   {{"ckmc", ckmc}, {"bm", bm}, {"jm", "名" + bm}, {"dw", dw}, {"sl", sl}, {"pjdj", pjdj}, {"je", je}});
    // The largest seq in the table after the insert is taken as the new row's.
    return sql::scalar(db, "select max(seq) from 库存信息表").toLongLong();
}

// One field of a statement's rows, as text.
inline QStringList column(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {},
                          const QString& field = "bm") {
    QStringList out;
    QSqlQuery q = sql::exec(db, statement, values);
    // An empty field reads the first column; a name the statement does not return gives index -1.
    const int index = field.isEmpty() ? 0 : q.record().indexOf(field);
    while (q.next())
        out << q.value(index).toString();
    return out;
}

} // namespace stockdata
