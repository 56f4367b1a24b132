/*
 * Writes grid rows to a new .xlsx file with libxlsxwriter. The first row holds captions. Each
 * caption is matched, through the print catalogue and the account-set schema, to a column kind.
 * The kind and the text's form then decide whether a field becomes a fixed-decimal number or a
 * string. A second set of helpers manages the cache folder of exported workbooks: files there
 * named qxprinter-*.xlsx are removed at start, while keepWorkbook renames a file out of that
 * pattern.
 */
#include "xlsxexport.h"

#include "common/dberror.h"
#include "common/filecopy.h"
#include "common/printcatalogue.h"
#include "common/schema.h"
#include "common/sql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <xlsxwriter.h>

namespace qxprinter {

// The caption table is built once, on first use. A box whose table or column the schema lacks is
// skipped, so its caption stays Unknown unless another box names it.
XlsxExport::ColumnKind XlsxExport::columnKind(const QString& caption) {
    static const QHash<QString, ColumnKind> kinds = [] {
        QHash<QString, ColumnKind> k;
        for (const printcat::PrintList& list : printcat::printLists()) {
            const schema::Table* table = schema::findTable(schema::Database::AccountSet, list.sourceTable);
            for (const printcat::Box& box : list.boxes) {
                const schema::Column* column = table ? table->column(box.column) : nullptr;
                if (!column)
                    continue;
                const ColumnKind kind = column->isNumeric() ? ColumnKind::Number : ColumnKind::Text;
                // A caption that names a text field anywhere stays text everywhere.
                for (const QString& name : {box.caption, box.label})
                    if (k.value(name, ColumnKind::Unknown) != ColumnKind::Text)
                        k.insert(name, kind);
            }
        }
        return k;
    }();
    // Lookup trims the caption, so " 数量 " finds the entry for 数量.
    return kinds.value(caption.trimmed(), ColumnKind::Unknown);
}

// Unknown columns may still hold numbers. For example, "10.50" gives group 1 "10" and group 3
// "50", so 4 digits and 2 decimals are returned. "000123", "1." and "+5" do not match and stay
// text.
std::optional<int> XlsxExport::numberDecimals(const QString& text, ColumnKind kind) {
    if (kind == ColumnKind::Text)
        return std::nullopt;
    // The grid's own number forms: an optional minus, no leading zero, optional decimals; no more digits than a
    // spreadsheet keeps (15), so that the number shows the text it came from.
    static const QRegularExpression form(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The minus sign is not counted. "-123.45" has 5 digits.
    const qsizetype digits = m.capturedLength(1) + m.capturedLength(3);
    if (digits > 15)
        return std::nullopt;
    return int(m.capturedLength(3));
}

bool XlsxExport::validSheetName(const QString& name) {
    // Length is counted in code points, so a character outside the BMP counts once, not as two
    // UTF-16 units.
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
    // When no unique file can be made, the message shows the name pattern, because there is no
    // path to report.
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
    // A null book or worksheet makes ok false. The row loop is then skipped and the failure is
    // raised after the close step.
    lxw_worksheet* ws = book ? workbook_add_worksheet(book, sheet.constData()) : nullptr;
    bool ok = ws != nullptr;
    QList<ColumnKind> kinds;
    // Kinds come from the caption row only. A column past the caption row's end reads as Unknown
    // through kinds.value.
    if (!rows.isEmpty())
        for (const QString& caption : rows.first())
            kinds << columnKind(caption);
    QHash<int, lxw_format*> numberFormats; // by decimals: "0", "0.0", "0.00" ...
    // One format is added to the book per decimal count and reused. For example, 3 decimals gives
    // the code "0.000" and 0 gives "0".
    const auto numberFormat = [&](int decimals) {
        lxw_format*& f = numberFormats[decimals];
        if (!f) {
            f = workbook_add_format(book);
            const QByteArray code = decimals > 0 ? "0." + QByteArray(decimals, '0') : QByteArray("0");
            format_set_num_format(f, code.constData());
        }
        return f;
    };
    // At most the first 20 columns of a row are written. The first failed write ends both loops.
    for (int r = 0; ok && r < rows.size(); ++r)
        for (int c = 0; ok && c < rows[r].size() && c < 20; ++c) {
            const QString& text = rows[r][c];
            if (text.isEmpty())
                continue;
            // The first row holds the captions.
            const std::optional<int> decimals =
                r == 0 ? std::nullopt : numberDecimals(text, kinds.value(c, ColumnKind::Unknown));
            // Row 0 is never numeric, so a caption such as "2024" stays a string. An empty field
            // was skipped above and leaves the cell blank.
            if (decimals) {
                ok = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), text.toDouble(),
                                            numberFormat(*decimals)) == LXW_NO_ERROR;
            } else {
                const QByteArray value = text.toUtf8();
                ok = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), value.constData(), nullptr) ==
                     LXW_NO_ERROR;
            }
        }
    // The close step runs whenever a book exists, whether or not a write failed. On any failure
    // the half-written file is removed before the throw.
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

QString XlsxExport::keepWorkbook(const QString& path, const QString& sheetName) {
    const QFileInfo info(path);
    // The new name is the sheet name, the current time and an optional "-n". A second keep in the
    // same second gets "-2", then "-3", up to "-99". None of these names matches qxprinter-*.xlsx,
    // so clearWorkbookFolder leaves them alone.
    const QString stem = sheetName + QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 100; ++n) {
        const QString target = info.dir().filePath(stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) +
                                                   QStringLiteral(".xlsx"));
        if (QFile::exists(target))
            continue;
        // The first free name is the only one tried. A failed rename returns the old path, as does
        // running out of suffixes.
        return QFile::rename(path, target) ? target : path;
    }
    return path;
}

void XlsxExport::clearWorkbookFolder() {
    QDir folder(workbookFolder());
    // Only the workbooks this program names: nothing else is touched.
    for (const QString& name : folder.entryList({QStringLiteral("qxprinter-*.xlsx")}, QDir::Files))
        folder.remove(name);
}

} // namespace qxprinter
