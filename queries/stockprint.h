#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

// The staging of a summary's text rows for the print manager: each row appended to 打印内容表, cells in the
// columns "1", "2" ... in one transaction, after what the table already holds.
namespace queries {

void stageTextRows(const QSqlDatabase& db, const QList<QStringList>& rows);

} // namespace queries
