/*
 * Builds, once, the table of report connection names and the dataset each one reads, and looks a
 * connection up in it. Most pairs are one prefix plus a key and another prefix plus the same key;
 * two pairs are listed by hand.
 */
#include "reportconnections.h"

namespace reports {

const QList<ReportConnection>& reportConnections() {
    static const QList<ReportConnection> list = [] {
        QList<ReportConnection> l;
        for (const char* key : {"gys",  "yg",   "hp",   "hprk", "hpck", "hptk", "hpsh",   "hpjc", "hphr",
                                "thrk", "thck", "rkcx", "ckcx", "tkcx", "shcx", "thckcx", "kccx", "kcjjx",
                                "date", "ksmc", "pdcx", "hppd", "wplx", "xtxx", "csrkcx"})
            l.append({QStringLiteral("RvDataSet") + QLatin1String(key), QStringLiteral("ADO") + QLatin1String(key)});
        // Two names that do not follow the pattern.
        l.append({QStringLiteral("RvDataSetthrk_cx"), QStringLiteral("ADOthrkcx")});
        // This name is matched exactly as written: datasetOf compares names case-sensitively and
        // returns empty when no name matches.
        l.append({QStringLiteral("RvDatasetkctjb"), QStringLiteral("ADOkctjb")});
        return l;
    }();
    return list;
}

QString datasetOf(const QString& connection) {
    for (const ReportConnection& c : reportConnections())
        if (c.name == connection)
            return c.dataset;
    return {};
}

} // namespace reports
