#include "xlsxexport.h"

#include "common/dberror.h"
#include "common/filecopy.h"
#include "common/sql.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <xlsxwriter.h>

namespace qxprinter {

bool XlsxExport::validSheetName(const QString& name) {
    const qsizetype length = name.toUcs4().size();
    if (length < 1 || length > 31)
        return false;
    for (const QChar c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            return false;
    return !name.startsWith(QLatin1Char('\'')) && !name.endsWith(QLatin1Char('\''));
}

QString XlsxExport::write(const QList<QStringList>& rows, const QString& sheetName, const QString& folder) {
    if (!validSheetName(sheetName))
        throw Failure(QStringLiteral("工作表名称无效：") + dberror::cutForMessage(sheetName));
    QString path;
    try {
        path = filecopy::createUniqueFile(folder, QStringLiteral("qxprinter-"), QStringLiteral(".xlsx"));
    } catch (const filecopy::Error&) {
        throw Failure(QStringLiteral("无法建立文件：") +
                      QDir(folder).filePath(QStringLiteral("qxprinter-XXXXXX.xlsx")));
    }
    const QByteArray file = QFile::encodeName(path);
    const QByteArray sheet = sheetName.toUtf8();
    lxw_workbook* book = workbook_new(file.constData());
    lxw_worksheet* ws = book ? workbook_add_worksheet(book, sheet.constData()) : nullptr;
    bool ok = ws != nullptr;
    for (int r = 0; ok && r < rows.size(); ++r)
        for (int c = 0; ok && c < rows[r].size() && c < 20; ++c) {
            if (rows[r][c].isEmpty())
                continue;
            const QByteArray value = rows[r][c].toUtf8();
            ok = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), value.constData(), nullptr) == LXW_NO_ERROR;
        }
    const lxw_error closed = book ? workbook_close(book) : LXW_ERROR_CREATING_XLSX_FILE;
    if (!ok || closed != LXW_NO_ERROR) {
        QFile::remove(path);
        throw Failure(QStringLiteral("无法写入文件：") + path + QStringLiteral(" (") +
                      QString::fromUtf8(lxw_strerror(closed)) + QLatin1Char(')'));
    }
    return path;
}

QString XlsxExport::workbookFolder() {
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("workbooks"));
    QDir().mkpath(folder);
    return folder;
}

void XlsxExport::clearWorkbookFolder() {
    QDir folder(workbookFolder());
    // Only the workbooks this program names: nothing else is touched.
    for (const QString& name : folder.entryList({QStringLiteral("qxprinter-*.xlsx")}, QDir::Files))
        folder.remove(name);
}

} // namespace qxprinter
