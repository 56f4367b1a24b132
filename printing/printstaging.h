#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemModel;

// Tform_dyty's staging: the rows a window shows are appended to the set's 打印内容表 as text, under the captions
// and in the columns that 打印初始表 keeps for the print key, for the print manager to print. Each run (caption
// row, data rows, total row) is one transaction; a failure leaves the table as it was.
class PrintStaging {
public:
    // A dataset by name: a table model whose fields its record (sql::recordOf) names.
    using Datasets = std::function<QAbstractItemModel*(const QString& name)>;
    PrintStaging(const QSqlDatabase& db, Datasets datasets);

    // The totals a window shows. A staged page's total row is the exact sum of its rows as staged, each written to
    // the places of its total, so that the page adds up; the windows' totals are those sums where the amounts stored
    // hold no more places than the set shows.
    struct StocktakeTotals {
        QString je, sjje, syje; // book, counted and surplus amounts as the window shows them
    };

    // The twenty actions. The caller has loaded the source dataset with the rows to print.
    void ActwldwExecute();                               // partners, ADOgys
    void ActhpExecute();                                 // goods, ADOhp
    void ActhprkExecute(const QString& djbh);            // one goods-in document, ADOhprk
    void ActhpckExecute(const QString& djbh);            // goods out, ADOhpck
    void ActhptkExecute(const QString& djbh);            // transfer, ADOhptk
    void ActhpshExecute(const QString& djbh);            // loss, ADOhpsh
    void ActrkcxExecute(const QString& total);           // goods-in documents, ADOrkcx
    void ActckcxExecute(const QString& total);           // ADOckcx
    void ActtkcxExecute(const QString& total);           // ADOtkcx
    void ActshcxExecute(const QString& total);           // ADOshcx
    void Acthprk1Execute(const QString& total);          // goods-in line query, ADOhprk
    void Acthpck1Execute(const QString& total);          // ADOhpck
    void Acthptk1Execute(const QString& total);          // ADOhptk
    void Acthpsh1Execute(const QString& total);          // ADOhpsh
    void ActkccxExecute(const QString& total);           // stock and zero stock, ADOkccx
    void ActkcjjxExecute();                              // stock alert lines, ADOkcjjx
    void ActhppdExecute(const StocktakeTotals& totals);  // one stocktake, ADOhppd
    void ActpdcxExecute(const StocktakeTotals& totals);  // stocktake list, ADOpdcx
    void Acthppd1Execute(const StocktakeTotals& totals); // stocktake line query, ADOhppd
    void ActwplxExecute();                               // goods-flow ledger, ADOwplx

    // Runs an action by name with the texts the window passes (document number, list total, or the three
    // stocktake totals); false for an unknown name.
    bool run(const QString& action, const QStringList& values);
    static QStringList actionNames();

    // The summaries' own grids: rows appended as they are (first row the grid's captions); a row of more than 20
    // cells is refused before anything is written.
    void stageRows(const QList<QStringList>& rows);

    // The text a staged value takes: dates yyyy-MM-dd, numbers as plain numbers, NULL as nothing.
    static QString valueText(const QVariant& value);

private:
    enum class Total { None, Document, List, Stocktake };
    struct Run {
        Run(const QString& k, const QString& d, Total t = Total::None, const QString& f = {})
            : key(k), dataset(d), total(t), totalField(f) {}
        QString key;
        QString dataset;
        Total total = Total::None;
        QString totalField; // List: "hjje" or "je"
        QString documentNumber;
        QString listTotal;
        StocktakeTotals stocktake;
    };
    void stage(const Run& run);
    void append(const QStringList& cells);

    QSqlDatabase m_db;
    Datasets m_datasets;
};
