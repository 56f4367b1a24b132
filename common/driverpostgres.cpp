#include "driver.h"
#include "sqlarrays.h"

namespace sql {

namespace {

class PostgresDriver final : public Driver {
public:
    bool writersSideBySide() const override { return true; }
    QString lockRead() const override { return QStringLiteral(" for update"); }
    bool statementsLocal() const override { return false; }
    QString textParameter() const override { return QStringLiteral("?::citext"); }

    QString rowsTable(const QList<ValuesColumn>& columns, const QString& alias, QVariantList& values) const override {
        QStringList arrays, names;
        for (const ValuesColumn& c : columns) {
            const bool integer = c.type == ValuesColumn::Type::Integer;
            ArrayText array;
            for (const QVariant& v : c.values) {
                if (v.isNull())
                    array.addNull();
                else if (integer)
                    array.add(v.toLongLong());
                else
                    array.add(v.toString());
            }
            values << array.value();
            arrays << (integer ? QStringLiteral("?::bigint[]") : QStringLiteral("?::citext[]"));
            names << c.name;
        }
        return QStringLiteral("(SELECT n_ - 1 AS i, %1 FROM unnest(%2) WITH ORDINALITY AS a_(%1, n_)) AS %3")
            .arg(names.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")), alias);
    }

    QString summedRows(const QString& keys, int keyCount, const QStringList& sums, const QString& from) const override {
        QStringList summed, groups;
        for (const QString& s : sums)
            summed << QStringLiteral("sum((%1)::numeric)").arg(s);
        for (int k = 1; k <= keyCount; ++k)
            groups << QString::number(k);
        return QStringLiteral("select ") + keys + QLatin1Char(',') + summed.join(QLatin1Char(',')) + from +
               QStringLiteral(" group by ") + groups.join(QLatin1Char(','));
    }

    QString dateTerm(const QSqlDatabase&, const QString&, const QString& column, const QDate&,
                     const QDate&) const override {
        return column;
    }
};

} // namespace

const Driver& postgresDriver() {
    static const PostgresDriver driver;
    return driver;
}

} // namespace sql
