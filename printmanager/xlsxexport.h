#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qxprinter {

// The rows to print as a new spreadsheet file: one worksheet named after the template, rows in the order given.
// A field whose text is a number in the grid's own forms ("12", "-3", "10.50") is a numeric cell shown with as many
// decimals as the text has, so that a spreadsheet sums and sorts it; codes stay text: every field of a column whose
// caption names a text field (货品编码, 单据编号, 手机 ...), and texts a number would not show the same ("000123").
class XlsxExport {
public:
    enum class ColumnKind { Unknown, Text, Number };
    // The kind of a column by its caption in the first row: what the print-content lists name by it.
    static ColumnKind columnKind(const QString& caption);
    // The decimals a field is written with as a number; nothing for a field written as text.
    static std::optional<int> numberDecimals(const QString& text, ColumnKind kind);
    // 1 to 31 characters, none of [ ] : * ? / \, not starting or ending with "'".
    static bool validSheetName(const QString& name);
    // Writes a file with a new unique name in `folder` (an earlier export is never overwritten) and returns its
    // path. Throws Failure, leaving no file, on a bad sheet name or any write failure.
    static QString write(const QList<QStringList>& rows, const QString& sheetName, const QString& folder);

    // The print manager's own folder for the workbooks it hands to the spreadsheet program (in the user's cache
    // folder, made when missing). The spreadsheet program may read a workbook after the print manager has ended, so
    // the folder is emptied when the print manager next starts.
    static QString workbookFolder();
    static void clearWorkbookFolder();
    // Keeps a workbook that no program opened: it gets a name of its own in its folder, which the next start does
    // not empty. Returns its path (the old one when it cannot be renamed).
    static QString keepWorkbook(const QString& path, const QString& sheetName);
};

} // namespace qxprinter
