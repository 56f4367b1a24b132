/*
 * Stages the rows of a named dataset as text into a database table for printing. stage finds the
 * dataset through the Datasets callback and reads the caption row and field-name row kept for the
 * run's key. It maps each name to a source field, then in one transaction appends the caption row,
 * one row per source record, an optional total row and an optional note. Each named action fills a
 * Run with a fixed key, dataset and Total kind, and run dispatches an action name to it by
 * signature. stageRows appends ready-made grids through the same append.
 */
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

// Label put in the first cell of a staged total row, kept with its inner spaces.
const QString kTotalLabel = QStringLiteral(" 合  计");

// The number of leading non-empty names of a column-name row.
int mappedColumns(const QStringList& names) {
    // Counts up to the first empty name and no further than printcat::kMaxColumns. For example,
    // names {"a","b","","c"} give 2, so "c" is never staged.
    int n = 0;
    while (n < names.size() && n < printcat::kMaxColumns && !names.at(n).isEmpty())
        ++n;
    return n;
}

} // namespace

// The Datasets callback may be empty; stage then treats every dataset as missing.
PrintStaging::PrintStaging(const QSqlDatabase& db, Datasets datasets) : m_db(db), m_datasets(std::move(datasets)) {}

QString PrintStaging::valueText(const QVariant& value) {
    // Shares its formatting with the report renderer, so staged text and on-screen report text
    // agree.
    return reports::plainText(value);
}

void PrintStaging::append(const QStringList& cells) {
    // Cells become columns keyed "1", "2", … in order; cells past printcat::kMaxColumns are
    // dropped here.
    QVariantMap row;
    for (int i = 0; i < cells.size() && i < printcat::kMaxColumns; ++i)
        row.insert(QString::number(i + 1), cells.at(i));
    // An empty cell list still inserts one row, with a NULL first column, so a blank line keeps
    // its place in the printed order.
    if (row.isEmpty())
        row.insert(QStringLiteral("1"), QVariant(QMetaType(QMetaType::QString)));
    sql::insertRow(m_db, QStringLiteral("打印内容表"), row);
}

void PrintStaging::stage(const Run& run) {
    // A missing callback and a callback that returns null both raise the same error, before
    // anything is written.
    QAbstractItemModel* source = m_datasets ? m_datasets(run.dataset) : nullptr;
    if (!source)
        throw sql::Error(QStringLiteral("%1: 数据集不存在").arg(run.dataset));
    sql::fetchAll(*source);

    // The caption row and the field-name row are stored under the run's key with two different
    // suffixes. Only the names decide which fields are staged; captions are appended as they
    // stand.
    const QStringList captions = PrintContentSettings::readRow(m_db, run.key + QStringLiteral("zw"));
    const QStringList names = PrintContentSettings::readRow(m_db, run.key + QStringLiteral("yw"));
    const int n = mappedColumns(names);

    // A field the source lacks ends the run before anything is written.
    const QSqlRecord shape = sql::recordOf(*source);
    QList<int> fields;
    for (int i = 0; i < n; ++i) {
        // Each name is looked up in the source's record by name. The first unknown one throws
        // here, outside the transaction, so the table is left untouched.
        const int f = shape.indexOf(names.at(i));
        if (f < 0)
            throw sql::Error(QStringLiteral("%1: 找不到字段 '%2'").arg(run.dataset, names.at(i)));
        fields << f;
    }
    // The total goes into the first column named by the total field.
    const QString totalField =
        run.total == Total::Document || run.total == Total::Stocktake ? QStringLiteral("je") : run.totalField;
    // Document and stocktake runs always total the "je" column, while a list uses the field its
    // action passes. If that name is not among the column names, totalColumn is -1 and no total
    // row is written.
    const int totalColumn = totalField.isEmpty() ? -1 : int(names.indexOf(totalField));

    // The columns that carry a total, with the places they are written to: a stocktake's three amounts and a list's
    // total to the places the window shows its amounts with, a document's lines as plain numbers (-1). A list whose
    // window passes no total prints none.
    struct Summed {
        int column = -1; // in the staged row
        int field = -1;  // in the source's record
        int places = -1;
        num::ExactSum sum;
    };
    std::vector<Summed> summed;
    // Number of decimal places used for list and stocktake amounts, taken from the logged-in
    // user's amount mask.
    const int amountPlaces = num::maskDecimals(LoginState::instance().xsdcd());
    const auto sum = [&](int column, int places) {
        // The source field is looked up again by the column's name, because a total column found
        // by indexOf may lie beyond the mapped columns and so have no entry in fields.
        summed.push_back({column, shape.indexOf(names.at(column)), places, {}});
    };
    if (totalColumn >= 0) {
        if (run.total == Total::Document)
            sum(totalColumn, -1);
        else if (run.total == Total::List && !run.listTotal.isEmpty())
            sum(totalColumn, amountPlaces);
        else if (run.total == Total::Stocktake)
            for (const QString& field : {QStringLiteral("je"), QStringLiteral("sjje"), QStringLiteral("syje")})
                if (const int m = int(names.indexOf(field)); m >= 0)
                    sum(m, amountPlaces);
    }

    // A page adds up: each row's figure in a summed column is written to its total's places, and the total row is
    // the exact sum of the figures as written, so that the paper and a spreadsheet's sum of the rows give the total.
    sql::Transaction t(m_db);
    // The caption row always comes first, even when the source has no rows.
    append(captions);
    for (int r = 0; r < source->rowCount(); ++r) {
        const QSqlRecord record = sql::recordOf(*source, r);
        QStringList cells;
        for (int f : fields)
            cells << valueText(record.value(f));
        for (Summed& s : summed) {
            const QVariant value = record.value(s.field);
            QString text = valueText(value);
            // Only columns with places >= 0 are reformatted. A number stored as text is parsed
            // after trimming. If it cannot be parsed, the plain text is kept and still added to
            // the sum.
            if (s.places >= 0 && !value.isNull())
                if (const std::optional<double> n = reports::isNumber(value)
                                                        ? std::optional<double>(value.toDouble())
                                                        : num::parseNumber(value.toString().trimmed()))
                    text = num::formatAmount(*n, s.places);
            // The sum takes the text as written, not the raw value. For example, three rows of
            // 0.333 written to two places show 0.33 each and total 0.99, which matches the paper
            // rather than the 1.00 that rounding 0.999 would give.
            s.sum.add(QVariant(text));
            if (s.column < cells.size()) // a total named past the staged columns has no figures on the page
                cells[s.column] = text;
        }
        append(cells);
    }
    // With no summed columns (a list whose total text is empty), the row still holds the label and
    // empty cells up to the total column.
    if (run.total != Total::None && totalColumn >= 0) {
        // Starts with empty cells up to the total column. For example, totalColumn 3 gives four
        // cells, and a stocktake amount at column 5 extends the row to six.
        QStringList cells(totalColumn + 1);
        cells[0] = kTotalLabel;
        for (const Summed& s : summed) {
            while (cells.size() <= s.column)
                cells << QString();
            // Document totals use the sum's own text, because their lines are plain numbers. The
            // others are fixed to the places their lines were written with.
            cells[s.column] = s.places >= 0 ? s.sum.fixed(s.places) : s.sum.text();
        }
        append(cells);
    }
    // A list changed since it was listed says so under its rows, in the first column, as its status line does.
    if (const QString note = sql::printNote(*source); !note.isEmpty())
        append({note});
    // Nothing is committed until the caption, data, total and note rows have all been appended.
    t.commit();
}

void PrintStaging::stageRows(const QList<QStringList>& rows) {
    // A wider grid would lose its last columns without a word.
    for (const QStringList& row : rows)
        if (row.size() > printcat::kMaxColumns)
            throw sql::Error(
                QStringLiteral("打印内容表最多只有%1列，不能打印%2列。").arg(printcat::kMaxColumns).arg(row.size()));
    sql::Transaction t(m_db);
    // Rows go in as given, captions included. append turns an empty row into a blank line.
    for (const QStringList& row : rows)
        append(row);
    t.commit();
}

void PrintStaging::ActwldwExecute() {
    // The first two fields of each Run are the print key and the dataset name; these four actions
    // stage without a total.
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

// The dataset name is "ADO" followed by the key, joined at compile time. Each generated action
// records the document number it is given.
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
    // Lists every action that run accepts; the three dispatch tables below cover the same twenty
    // names.
    return {"ActwldwExecute",  "ActhpExecute",    "ActhprkExecute",  "ActhpckExecute",  "ActhptkExecute",
            "ActhpshExecute",  "ActrkcxExecute",  "ActckcxExecute",  "ActtkcxExecute",  "ActshcxExecute",
            "Acthprk1Execute", "Acthpck1Execute", "Acthptk1Execute", "Acthpsh1Execute", "ActkccxExecute",
            "ActkcjjxExecute", "ActhppdExecute",  "ActpdcxExecute",  "Acthppd1Execute", "ActwplxExecute"};
}

bool PrintStaging::run(const QString& action, const QStringList& values) {
    // A missing value becomes an empty string. The first value serves both as the text argument
    // and as the stocktake's book amount, depending on which table matches.
    const QString first = values.value(0);
    const StocktakeTotals st{values.value(0), values.value(1), values.value(2)};
    using Plain = void (PrintStaging::*)();
    using WithText = void (PrintStaging::*)(const QString&);
    using WithTotals = void (PrintStaging::*)(const StocktakeTotals&);
    // Built on the first call and then shared. Each table matches one member signature, so a name
    // selects both the function and the arguments it receives.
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
    // The tables are tried in order. No name appears in two of them, so at most one call is made.
    if (auto it = plain.find(action); it != plain.end())
        (this->*it.value())();
    else if (auto it2 = withText.find(action); it2 != withText.end())
        (this->*it2.value())(first);
    else if (auto it3 = withTotals.find(action); it3 != withTotals.end())
        (this->*it3.value())(st);
    else
        return false;
    // True means the action was found and ran; a staging failure throws instead of returning
    // false.
    return true;
}
