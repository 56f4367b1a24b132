#pragma once
#include "chartmodel.h"

#include "queries/querycriteria.h"

#include <QSqlDatabase>
#include <QStringList>

// The analysis charts as data: each member of the chart family names its table, what it groups by and its
// conditions; the service lists the values to compare and sums quantities and amounts into a chart model.
namespace charts {

// A grouping item of ComboBox1: its text, the column it groups by and the condition box it disables.
struct Grouping {
    QString item;
    QString column;
    QString disables; // empty: none
};

struct ChartMember {
    QString className; // "Tform_rkfx"
    QString rightKey;  // "N55"
    QString title;     // chart title
    QString table;     // the lines (or the stock) summed
    QList<Grouping> groupings;
    QList<queries::Criterion> conditions; // in the order their pieces are joined
    bool hasState = true;                 // the audit-state radios
    bool busyOverBoxes = false;           // 金额 and 数量 show the wait cursor over themselves
};

const QList<ChartMember>& chartMembers();
const ChartMember* chartMember(const QString& className);
// The conditions of the overall chart: the period and the goods code.
const QList<queries::Criterion>& overallConditions();

class ChartAnalysis {
public:
    explicit ChartAnalysis(const QSqlDatabase& db) : m_db(db) {}

    // The column of a grouping text; empty for a text that is no item.
    static QString columnOf(const ChartMember& member, const QString& text);
    // The distinct values of the grouping column, in order. Throws sql::Error.
    QStringList candidates(const ChartMember& member, const QString& column) const;

    struct Sums {
        double quantity = 0;
        double amount = 0;
    };
    // The sums of the lines whose grouping column holds `value`, narrowed by the conditions. Throws sql::Error.
    Sums sums(const ChartMember& member, const QString& column, const QString& value,
              const queries::CriteriaValues& conditions) const;

    // One chart kind: a point per listed value from the first down to `selected` (none when it is -1), coloured
    // by position, into the amount and/or the quantity series. Throws sql::Error (the points so far stay).
    void draw(const ChartMember& member, const QString& column, const QStringList& values, int selected,
              const queries::CriteriaValues& conditions, Kind kind, bool amount, bool quantity,
              ChartModel& model) const;
    // The overall chart's kind: goods in, goods out, transfer, loss, then the stock (goods code only).
    void drawOverall(const queries::CriteriaValues& conditions, Kind kind, bool amount, bool quantity,
                     ChartModel& model) const;

private:
    Sums sumsWhere(const QString& table, const queries::Bound& where) const;
    QSqlDatabase m_db;
};

} // namespace charts
