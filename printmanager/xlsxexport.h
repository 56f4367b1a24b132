#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace qxprinter {

// The rows to print as a new spreadsheet file: one worksheet named after the template, every non-empty field as
// text (codes such as "000123" stay whole), rows in the order given.
class XlsxExport {
public:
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
};

} // namespace qxprinter
