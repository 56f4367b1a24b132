#include "printstaging.h"

#include "reportmodel.h"

#include "shell/loginstate.h"

#include "common/exactsum.h"
#include "common/listmodel.h"
#include "common/number.h"
#include "common/printcatalogue.h"
#include "common/printcontentsettings.h"
#include "common/sql.h"

#include <QHash>
#include <QSqlRecord>

namespace {

const QString kTotalLabel = QStringLiteral(" 合  计");

// The line table whose je a document's total sums, by print key.
QString lineTableOf(const QString& key) {
    if (key == QLatin1String("hprk"))
        return QStringLiteral("入库信息详表");
    if (key == QLatin1String("hpck"))
        return QStringLiteral("出库信息详表");
    if (key == QLatin1String("hptk"))
        return QStringLiteral("调库信息详表");
    if (key == QLatin1String("hpsh"))
        return QStringLiteral("损耗信息详表");
    return {};
}

// The number of leading non-empty names of a column-name row.
int mappedColumns(const QStringList& names) {
    int n = 0;
    while (n < names.size() && n < printcat::kMaxColumns && !names.at(n).isEmpty())
        ++n;
    return n;
}

} // namespace

PrintStaging::PrintStaging(const QSqlDatabase& db, Datasets datasets) : m_db(db), m_datasets(std::move(datasets)) {}

QString PrintStaging::valueText(const QVariant& value) {
    return reports::plainText(value);
}

void PrintStaging::append(const QStringList& cells) {
    QVariantMap row;
    for (int i = 0; i < cells.size() && i < printcat::kMaxColumns; ++i)
        row.insert(QString::number(i + 1), cells.at(i));
    if (row.isEmpty())
        row.insert(QStringLiteral("1"), QVariant(QMetaType(QMetaType::QString)));
    sql::insertRow(m_db, QStringLiteral("打印内容表"), row);
}

void PrintStaging::stage(const Run& run) {
    QAbstractItemModel* source = m_datasets ? m_datasets(run.dataset) : nullptr;
    if (!source)
        throw sql::Error(QStringLiteral("%1: 数据集不存在").arg(run.dataset));
    sql::fetchAll(*source);

    const QStringList captions = PrintContentSettings::readRow(m_db, run.key + QStringLiteral("zw"));
    const QStringList names = PrintContentSettings::readRow(m_db, run.key + QStringLiteral("yw"));
    const int n = mappedColumns(names);

    // A field the source lacks ends the run before anything is written.
    const QSqlRecord shape = sql::recordOf(*source);
    QList<int> fields;
    for (int i = 0; i < n; ++i) {
        const int f = shape.indexOf(names.at(i));
        if (f < 0)
            throw sql::Error(QStringLiteral("%1: 找不到字段 '%2'").arg(run.dataset, names.at(i)));
        fields << f;
    }
    // The total goes into the first column named by the total field.
    const QString totalField =
        run.total == Total::Document || run.total == Total::Stocktake ? QStringLiteral("je") : run.totalField;
    const int totalColumn = totalField.isEmpty() ? -1 : int(names.indexOf(totalField));

    QString documentSum;
    if (run.total == Total::Document && totalColumn >= 0) {
        num::ExactSum sum;
        sum.add(sql::scalar(m_db,
                            QStringLiteral("SELECT %1 FROM %2 WHERE djbh=?")
                                .arg(sql::exactSum(m_db, QStringLiteral("je")), lineTableOf(run.key)),
                            {run.documentNumber}));
        documentSum = sum.totalText(-1);
    }

    // A list's total is the sum of the rows staged, read with them, never a total kept from an earlier read; a
    // window that passes no total prints none.
    const int summed = run.total == Total::List && !run.listTotal.isEmpty() ? shape.indexOf(totalField) : -1;
    num::ExactSum listSum;

    sql::Transaction t(m_db);
    append(captions);
    for (int r = 0; r < source->rowCount(); ++r) {
        const QSqlRecord record = sql::recordOf(*source, r);
        QStringList cells;
        for (int f : fields)
            cells << valueText(record.value(f));
        append(cells);
        if (summed >= 0)
            listSum.add(record.value(summed));
    }
    if (run.total != Total::None && totalColumn >= 0) {
        QStringList cells(totalColumn + 1);
        cells[0] = kTotalLabel;
        if (run.total == Total::Document) {
            cells[totalColumn] = documentSum;
        } else if (run.total == Total::List) {
            // Written as the window writes the total beside its amount column.
            cells[totalColumn] =
                summed >= 0 ? listSum.totalText(num::maskDecimals(LoginState::instance().xsdcd())) : run.listTotal;
        } else {
            cells[totalColumn] = run.stocktake.je;
            for (const auto& [field, text] : {std::pair{QStringLiteral("sjje"), run.stocktake.sjje},
                                              std::pair{QStringLiteral("syje"), run.stocktake.syje}}) {
                const int m = int(names.indexOf(field));
                if (m < 0)
                    continue;
                while (cells.size() <= m)
                    cells << QString();
                cells[m] = text;
            }
        }
        append(cells);
    }
    t.commit();
}

void PrintStaging::stageRows(const QList<QStringList>& rows) {
    // A wider grid would lose its last columns without a word.
    for (const QStringList& row : rows)
        if (row.size() > printcat::kMaxColumns)
            throw sql::Error(
                QStringLiteral("打印内容表最多只有%1列，不能打印%2列。").arg(printcat::kMaxColumns).arg(row.size()));
    sql::Transaction t(m_db);
    for (const QStringList& row : rows)
        append(row);
    t.commit();
}

void PrintStaging::ActwldwExecute() {
    stage({QStringLiteral("wldw"), QStringLiteral("ADOgys")});
}
void PrintStaging::ActhpExecute() {
    stage({QStringLiteral("hpzl"), QStringLiteral("ADOhp")});
}
void PrintStaging::ActkcjjxExecute() {
    stage({QStringLiteral("kcjjx"), QStringLiteral("ADOkcjjx")});
}
void PrintStaging::ActwplxExecute() {
    stage({QStringLiteral("wplx"), QStringLiteral("ADOwplx")});
}

#define DOCUMENT_ACTION(name, key)                                                                                     \
    void PrintStaging::name(const QString& djbh) {                                                                     \
        Run r{QStringLiteral(key), QStringLiteral("ADO" key), Total::Document};                                        \
        r.documentNumber = djbh;                                                                                       \
        stage(r);                                                                                                      \
    }
DOCUMENT_ACTION(ActhprkExecute, "hprk")
DOCUMENT_ACTION(ActhpckExecute, "hpck")
DOCUMENT_ACTION(ActhptkExecute, "hptk")
DOCUMENT_ACTION(ActhpshExecute, "hpsh")
#undef DOCUMENT_ACTION

#define LIST_ACTION(name, key, dataset, field)                                                                         \
    void PrintStaging::name(const QString& total) {                                                                    \
        Run r{QStringLiteral(key), QStringLiteral(dataset), Total::List, QStringLiteral(field)};                       \
        r.listTotal = total;                                                                                           \
        stage(r);                                                                                                      \
    }
LIST_ACTION(ActrkcxExecute, "rkcx", "ADOrkcx", "hjje")
LIST_ACTION(ActckcxExecute, "ckcx", "ADOckcx", "hjje")
LIST_ACTION(ActtkcxExecute, "tkcx", "ADOtkcx", "hjje")
LIST_ACTION(ActshcxExecute, "shcx", "ADOshcx", "hjje")
LIST_ACTION(Acthprk1Execute, "hprk", "ADOhprk", "je")
LIST_ACTION(Acthpck1Execute, "hpck", "ADOhpck", "je")
LIST_ACTION(Acthptk1Execute, "hptk", "ADOhptk", "je")
LIST_ACTION(Acthpsh1Execute, "hpsh", "ADOhpsh", "je")
LIST_ACTION(ActkccxExecute, "kccx", "ADOkccx", "je")
#undef LIST_ACTION

#define STOCKTAKE_ACTION(name, key, dataset)                                                                           \
    void PrintStaging::name(const StocktakeTotals& totals) {                                                           \
        Run r{QStringLiteral(key), QStringLiteral(dataset), Total::Stocktake};                                         \
        r.stocktake = totals;                                                                                          \
        stage(r);                                                                                                      \
    }
STOCKTAKE_ACTION(ActhppdExecute, "hppd", "ADOhppd")
STOCKTAKE_ACTION(ActpdcxExecute, "pdcx", "ADOpdcx")
STOCKTAKE_ACTION(Acthppd1Execute, "hppd", "ADOhppd")
#undef STOCKTAKE_ACTION

QStringList PrintStaging::actionNames() {
    return {"ActwldwExecute",  "ActhpExecute",    "ActhprkExecute",  "ActhpckExecute",  "ActhptkExecute",
            "ActhpshExecute",  "ActrkcxExecute",  "ActckcxExecute",  "ActtkcxExecute",  "ActshcxExecute",
            "Acthprk1Execute", "Acthpck1Execute", "Acthptk1Execute", "Acthpsh1Execute", "ActkccxExecute",
            "ActkcjjxExecute", "ActhppdExecute",  "ActpdcxExecute",  "Acthppd1Execute", "ActwplxExecute"};
}

bool PrintStaging::run(const QString& action, const QStringList& values) {
    const QString first = values.value(0);
    const StocktakeTotals st{values.value(0), values.value(1), values.value(2)};
    using Plain = void (PrintStaging::*)();
    using WithText = void (PrintStaging::*)(const QString&);
    using WithTotals = void (PrintStaging::*)(const StocktakeTotals&);
    static const QHash<QString, Plain> plain{{"ActwldwExecute", &PrintStaging::ActwldwExecute},
                                             {"ActhpExecute", &PrintStaging::ActhpExecute},
                                             {"ActkcjjxExecute", &PrintStaging::ActkcjjxExecute},
                                             {"ActwplxExecute", &PrintStaging::ActwplxExecute}};
    static const QHash<QString, WithText> withText{
        {"ActhprkExecute", &PrintStaging::ActhprkExecute},   {"ActhpckExecute", &PrintStaging::ActhpckExecute},
        {"ActhptkExecute", &PrintStaging::ActhptkExecute},   {"ActhpshExecute", &PrintStaging::ActhpshExecute},
        {"ActrkcxExecute", &PrintStaging::ActrkcxExecute},   {"ActckcxExecute", &PrintStaging::ActckcxExecute},
        {"ActtkcxExecute", &PrintStaging::ActtkcxExecute},   {"ActshcxExecute", &PrintStaging::ActshcxExecute},
        {"Acthprk1Execute", &PrintStaging::Acthprk1Execute}, {"Acthpck1Execute", &PrintStaging::Acthpck1Execute},
        {"Acthptk1Execute", &PrintStaging::Acthptk1Execute}, {"Acthpsh1Execute", &PrintStaging::Acthpsh1Execute},
        {"ActkccxExecute", &PrintStaging::ActkccxExecute}};
    static const QHash<QString, WithTotals> withTotals{{"ActhppdExecute", &PrintStaging::ActhppdExecute},
                                                       {"ActpdcxExecute", &PrintStaging::ActpdcxExecute},
                                                       {"Acthppd1Execute", &PrintStaging::Acthppd1Execute}};
    if (auto it = plain.find(action); it != plain.end())
        (this->*it.value())();
    else if (auto it2 = withText.find(action); it2 != withText.end())
        (this->*it2.value())(first);
    else if (auto it3 = withTotals.find(action); it3 != withTotals.end())
        (this->*it3.value())(st);
    else
        return false;
    return true;
}
