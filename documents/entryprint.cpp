/*
 * Gives each document kind its print job and runs the shared standard-report and report-settings
 * actions for one document. job() is a fixed table by kind. readLines first reopens the given
 * dataset with the document's stored lines, so each print reads them fresh, then points the job at
 * that dataset.
 */
#include "entryprint.h"

#include "shell/datamodule.h"

namespace documents::entryprint {

namespace {

// The lines of the document, read again into `dataset`; the job over them.
printentry::Job readLines(const DocumentKind& kind, const QString& dataset, const QString& number) {
    // Kinds with orderedLines sort by bh and the rest by seq; the document number is bound as the
    // query's parameter.
    const QString order = kind.orderedLines ? QStringLiteral("bh") : QStringLiteral("seq");
    Tform_data::current()->reopen(
        dataset, QStringLiteral("SELECT * FROM %1 WHERE djbh=? ORDER BY %2").arg(kind.lineTable, order), {number});
    // The job's own dataset is overwritten with the one just reopened, so the report reads those
    // rows.
    printentry::Job out = job(kind, number);
    out.dataset = dataset;
    return out;
}

} // namespace

printentry::Job job(const DocumentKind& kind, const QString& number) {
    using printentry::Rows;
    // Each job lists the report, the staging handler, the dataset, the parameters and the row
    // rule; the last four kinds have no staging handler.
    switch (kind.kind) {
    case Kind::GoodsIn:
        return {QStringLiteral("rehprk"),
                QStringLiteral("ActhprkExecute"),
                QStringLiteral("ADOhprk"),
                {number},
                Rows::DocumentIn};
    case Kind::GoodsOut:
        return {QStringLiteral("rehpck"),
                QStringLiteral("ActhpckExecute"),
                QStringLiteral("ADOhpck"),
                {number},
                Rows::DocumentOut};
    case Kind::Transfer:
        return {QStringLiteral("rehptk"),
                QStringLiteral("ActhptkExecute"),
                QStringLiteral("ADOhptk"),
                {number},
                Rows::DocumentOut};
    case Kind::Loss:
        return {QStringLiteral("rehpsh"),
                QStringLiteral("ActhpshExecute"),
                QStringLiteral("ADOhpsh"),
                {number},
                Rows::DocumentIn};
    case Kind::ReturnIn:
        return {QStringLiteral("rethrk"), {}, QStringLiteral("ADOthrk"), {number}, Rows::DocumentIn};
    case Kind::ReturnOut:
        return {QStringLiteral("rethck"), {}, QStringLiteral("ADOthck"), {number}, Rows::DocumentIn};
    case Kind::LendOut:
        return {QStringLiteral("rehpjc"), {}, QStringLiteral("ADOhpjc"), {number}, Rows::DocumentIn};
    case Kind::ReturnLent:
        return {QStringLiteral("rehphr"), {}, QStringLiteral("ADOhphr"), {number}, Rows::DocumentIn};
    }
    // Reached only for a Kind value not listed above; the job names no report and no handler.
    return {{}, {}, QStringLiteral("ADOhprk"), {number}, Rows::DocumentIn};
}

// Both actions read the lines again before running, so lines saved since the last print are
// included.
void standardReport(QWidget* window, const DocumentKind& kind, const QString& dataset, const QString& number) {
    printentry::runStandardReport(window, readLines(kind, dataset, number));
}

void reportSettings(QWidget* window, const DocumentKind& kind, const QString& dataset, const QString& number) {
    printentry::runReportSettings(window, readLines(kind, dataset, number));
}

} // namespace documents::entryprint
