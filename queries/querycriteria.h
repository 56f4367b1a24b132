#pragma once
#include "common/exactsum.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

// The criteria side of the query windows, without widgets: what a window's criteria controls mean as a bound
// condition, the remembered sort column, the find condition, and the counts and sums shown in the status bar.
namespace queries {

// A statement piece or whole statement with its bound values, in order.
struct Bound {
    QString text;
    QVariantList values;
};

// How a grid column shows its value.
enum class ColumnKind { Text, Date, Quantity, Amount };

struct GridColumn {
    QString field;
    QString title;
    int width = 70;
    ColumnKind kind = ColumnKind::Text;
    bool centred = false;
    QString sample; // text the column is widened to fit whatever the font; dates fit a date
};

// One criterion of a query window: a tick box and its value control, giving one condition on a column.
struct Criterion {
    enum Kind { Equals, Period };
    QString box;     // "CheckBox1"
    QString caption; // "单据编号"
    QString control; // "Edit1", "ComboBox1"; a period reads the two date pickers
    QString column;  // "djbh"
    Kind kind = Equals;
    bool countsForQuery = true;    // one ticked of these lets 查询&F run
    bool linesOnly = false;        // applied by the line window only
    bool hint = false;             // shown with the blue hint "（仅用于详表查询）"
    QString listTable, listColumn; // the value list filled when the window is shown
};

enum class AuditFilter { All, Unaudited, Audited };

// What the criteria controls hold at one moment.
struct CriteriaValues {
    QSet<QString> ticked;          // the ticked boxes
    QHash<QString, QString> texts; // value control -> text as typed
    QDate from, to;                // the period
    AuditFilter audit = AuditFilter::All;
};

// The pieces of the ticked criteria with a value, as " AND column=?" ... (both ends of a period included).
// Lines-only criteria count only when `forLines`; the audit piece only when `withAudit`.
Bound criteriaCondition(const QList<Criterion>& criteria, const CriteriaValues& values, bool forLines, bool withAudit);

// True when one of the criteria that count for 查询&F is ticked.
bool anyQueryBoxTicked(const QList<Criterion>& criteria, const CriteriaValues& values);

// A sort entry: the text offered and the column it sorts by; an empty column is an entry that sorts by nothing.
struct SortEntry {
    QString caption;
    QString column;
};

// The sort column of a window: the column of the last text that matched an entry, the first entry's before any.
class SortMemory {
public:
    QString columnFor(const QList<SortEntry>& entries, const QString& text);
    QString column() const { return m_column; }

private:
    QString m_column;
};

// A caption of the find dialog and the column it names.
struct FindField {
    QString caption;
    QString column;
};

// The condition of a find: "=" compares exactly, anything else is a prefix match with the value taken literally.
// Nothing when the caption names none of the fields.
std::optional<Bound> findCondition(const QList<FindField>& fields, const QString& caption, const QString& comparison,
                                   const QString& value);

// A count and its exact sums, by column.
struct Totals {
    qint64 count = 0;
    QHash<QString, num::ExactSum> sums;
    // The places of the columns the grid shows with a fixed number of them; the others are plain numbers.
    QHash<QString, int> places;
    // The one text of a column's total: to its column's places, or in plain number form; "0" when empty.
    QString sum(const QString& column) const;
    // Every summed column shown with `decimals` places.
    void showFixed(const QStringList& columns, int decimals);
};

// Fills a status template: "{n}" is the count, "{column}" the text of that column's total.
QString statusText(const QString& templ, const Totals& totals);

} // namespace queries
