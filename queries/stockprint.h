#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

// The staging of a summary's text rows for the print manager (the caption row first): each row appended to
// 打印内容表, cells in the columns "1", "2" ..., in one transaction, after what the table already holds.
namespace queries {

// The printing side installs its staging of grid rows at start-up; without one the rows are written here.
using RowsStagingRunner = std::function<void(const QList<QStringList>& rows)>;
void setRowsStagingRunner(RowsStagingRunner runner);

void stageTextRows(const QSqlDatabase& db, const QList<QStringList>& rows);

} // namespace queries
