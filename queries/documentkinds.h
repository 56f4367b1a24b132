#pragma once
#include "printhook.h"
#include "querycriteria.h"

#include <QPair>

// The five members of the document query family (goods in, goods out, transfer, loss, stocktake): everything in
// which their header and line windows differ, as data.
namespace queries {

enum class Member { GoodsIn, GoodsOut, Transfer, Loss, Stocktake };

struct HeaderQuery {
    Member member;
    QString className; // "Tform_rkcx"
    QString shortName; // "rkcx": names of the sort radios and the print menu
    QString rightKey;  // menu command and right, "N41"
    QString table, lineTable, key, dateColumn, dataset;
    QList<GridColumn> columns;
    QList<Criterion> criteria; // in the order of the condition pieces
    bool hasAudit = true;
    QList<SortEntry> sort;
    bool sortChangeRuns = false; // every change of the sort text runs the query
    QStringList sums;            // summed by the count
    QString status;              // status template ("{n}", "{column}")
    QStringList totalControls;   // hidden controls keeping the sums, one per sum
    QString entryWindow;
    QString editCaption; // empty: no 修改&E
    QString viewCaption;
    QString viewButton; // the tool button of 单一&O
    bool checkState = true;
    bool deleteQueue = true;
    bool printMenuRuns = false; // opening the print menu runs the criteria query first
    QString lineWindow, lineCaption;
    PrintJob print;
};

struct LineQuery {
    Member member;
    QString className; // "Tform_rkcx_qb"
    QString headerWindow;
    QString caption; // the mode given by the header window
    QString rightKey;
    QString table, headerTable, key, dataset;
    QList<GridColumn> columns;
    QString findCaption; // caption of the find dialog for this window
    QList<FindField> find;
    QStringList sums; // criteria query and find
    QString criteriaStatus, findStatus;
    QString findEmptyStatus; // shown with a beep when a find matches nothing; empty: the find status
    QStringList refreshSums;
    QString refreshStatus;
    bool totalsInHeader = false;                 // the criteria query also writes the header window's hidden totals
    QString remarkColumn;                        // empty: no remark viewer
    QList<QPair<QString, QString>> headerTotals; // header column lowered by the line column on a line delete
    bool queueOnLast = true;
    QString printMenu;
    PrintJob print;
};

const QList<Member>& members();
const HeaderQuery& headerQuery(Member m);
const LineQuery& lineQuery(Member m);

} // namespace queries
