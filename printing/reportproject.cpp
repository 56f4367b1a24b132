/*
 * Runs one named report of a project file. execute reads and parses the file, picks the definition
 * by name, copies every row of the dataset that the report's connection names into records, then
 * reads the settings row and period with readHeader and, for document reports, the header table's
 * rows with readHeaderRows. All of it goes to buildReport, and the pages go to the canvas output.
 * While the canvas is in Recorder mode each run is also appended to one program-wide list, which
 * recordedRuns reads and clearRecordedRuns empties.
 */
#include "reportproject.h"

#include "reportconnections.h"

#include "common/listmodel.h"
#include "common/schema.h"
#include "common/sql.h"
#include "platform/canvas/output.h"
#include "platform/dialogs.h"
#include "widgets/windowplacement.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace reports {

namespace {

// A function-local static: the list is made on first use and shared by every ReportProject.
QList<ReportRun>& runs() {
    static QList<ReportRun> r;
    return r;
}

} // namespace

const QList<ReportRun>& recordedRuns() {
    return runs();
}

void clearRecordedRuns() {
    runs().clear();
}

ReportProject::ReportProject(ReportData data) : m_data(std::move(data)) {}

ReportHeader ReportProject::readHeader(const QSqlDatabase& db) {
    ReportHeader h;
    // An sql::Error from either query is caught below, so fields read before it keep their values
    // and the rest stay empty.
    try {
        const auto settings =
            sql::rows(db, QStringLiteral("SELECT ksmc, yhmc, xsdcd FROM 系统信息表 ORDER BY seq LIMIT 1"));
        if (!settings.isEmpty()) {
            h.company = settings.first().value(0).toString();
            h.operatorName = settings.first().value(1).toString();
            h.amountMask = settings.first().value(2).toString();
        }
        const auto period = sql::rows(db, QStringLiteral("SELECT date1, date2 FROM 日期表 ORDER BY seq LIMIT 1"));
        if (!period.isEmpty()) {
            h.date1 = period.first().value(0).toString();
            h.date2 = period.first().value(1).toString();
        }
    } catch (const sql::Error& e) {
        // A report still prints without its heading values.
        qWarning("report heading not read: %s", qUtf8Printable(e.text()));
    }
    // An empty mask, whether unread or stored empty, falls back to two decimals, so amounts always
    // get a format.
    if (h.amountMask.isEmpty())
        h.amountMask = QStringLiteral("0.00");
    return h;
}

QHash<QString, QSqlRecord> ReportProject::readHeaderRows(const QSqlDatabase& db, const HeaderBlock& block,
                                                         const QList<QSqlRecord>& lines) {
    QHash<QString, QSqlRecord> rows;
    // With no fields or no table there is nothing to look up; the header then comes from the lines
    // alone.
    if (block.isEmpty() || block.table.isEmpty())
        return rows;
    // The table and key come from the project file: only a table and column of the account set are read.
    const schema::Table* table = schema::findTable(schema::Database::AccountSet, block.table);
    const schema::Column* key = table ? table->column(block.key) : nullptr;
    if (!key) {
        qWarning("report header table %s.%s unknown", qUtf8Printable(block.table), qUtf8Printable(block.key));
        return rows;
    }
    QSqlQuery q(db);
    // One prepared query serves every document; only its single bound value changes from pass to
    // pass.
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2=?")
                  .arg(schema::quoteIdentifier(table->name), schema::quoteIdentifier(key->name)));
    for (const QSqlRecord& line : lines) {
        const int at = line.indexOf(block.key);
        // A line without the key field gives an empty value and is skipped.
        const QString value = at >= 0 ? plainText(line.value(at)) : QString();
        // Each key's text is queried once: lines of one document share it, so 30 lines of 3
        // documents make 3 queries.
        if (value.isEmpty() || rows.contains(value))
            continue;
        q.addBindValue(value);
        if (!q.exec()) {
            // The document still prints, with its header from its lines.
            qWarning("report header not read: %s", qUtf8Printable(q.lastError().text()));
            // The rows read before the failure are kept; documents after it take their header from
            // their lines.
            return rows;
        }
        // A key without a header row maps to an empty record, which also keeps it from being
        // queried again.
        rows.insert(value, q.next() ? q.record() : QSqlRecord());
    }
    return rows;
}

bool ReportProject::execute(const QString& name, QWidget* parent) {
    QFile file(m_projectFile);
    const auto unreadable = [&] {
        dialogs::error(parent, QStringLiteral("无法读取报表文件“%1”，不能打印。").arg(m_projectFile));
        return false;
    };
    // An unset path and a file that will not open give the same box.
    if (m_projectFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return unreadable();
    const auto defs = parseProject(file.readAll());
    if (!defs)
        return unreadable();
    const ReportDef* def = nullptr;
    // If the file repeats a name, the last definition of it wins.
    for (const ReportDef& d : *defs)
        if (d.name == name)
            def = &d;
    // An unknown name returns false without a box.
    if (!def)
        return false;

    // No dataset callback, or no dataset for the connection, prints nothing.
    QAbstractItemModel* model = m_data.dataset ? m_data.dataset(datasetOf(def->connection)) : nullptr;
    if (!model)
        return false;
    sql::fetchAll(*model);
    QList<QSqlRecord> records;
    records.reserve(model->rowCount());
    for (int r = 0; r < model->rowCount(); ++r)
        records << sql::recordOf(*model, r);
    // Without a connection callback the header stays default, so its mask is empty rather than
    // "0.00".
    const ReportHeader header = m_data.connection ? readHeader(m_data.connection()) : ReportHeader{};
    const QHash<QString, QSqlRecord> headerRows = m_data.connection
                                                      ? readHeaderRows(m_data.connection(), def->headerBlock, records)
                                                      : QHash<QString, QSqlRecord>{};
    ReportModel built = buildReport(*def, header, records, headerRows, sql::printNote(*model));
    // The recorder keeps the run with its row count, header and built model.
    if (canvas::outputMode().mode == canvas::Mode::Recorder)
        runs().append({m_projectFile, name, int(records.size()), header, built});
    // The result is what canvas::output returns.
    return canvas::output(parent, built.document, widgets::centreOnScreen);
}

} // namespace reports
