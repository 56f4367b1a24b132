#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The check boxes the print-content settings window offers per printable list; the same in both programs.
namespace printcat {

// Printed columns "1".."20" of a row of 打印初始表; a ticked box beyond the last one is not written.
inline constexpr int kMaxColumns = 20;

struct Box {
    int pos;            // catalogue order, 1-based
    QString caption;    // written into the caption row
    QString label;      // shown on the check box; equals caption unless the catalogue says otherwise
    QString column;     // field name written into the column-name row
    bool defaultTicked; // what 默认值 gives
    bool fixed;         // always ticked, cannot be cleared
};

struct PrintList {
    QString title;       // as in the list chooser, e.g. "供应商信息表"
    QString key;         // print key, e.g. "wldw"
    QString sourceTable; // table whose fields the columns name
    QList<Box> boxes;
};

const QList<PrintList>& printLists();               // the fifteen lists in chooser order
const PrintList* findPrintList(const QString& key); // nullptr when unknown

// Captions and column names of the ticked boxes in catalogue order (fixed boxes always included).
// ticked[i] belongs to boxes[i]; missing entries count as cleared; at most kMaxColumns names are returned.
QStringList tickedCaptions(const PrintList& list, const QList<bool>& ticked);
QStringList tickedColumns(const PrintList& list, const QList<bool>& ticked);

// The default 打印初始表 rows of a list as 默认值 would save them: {key+"zw", captions...} and
// {key+"yw", columns...}; the unused columns after the last name are empty and not part of the list.
QStringList defaultCaptionRow(const PrintList& list);
QStringList defaultColumnRow(const PrintList& list);

} // namespace printcat
