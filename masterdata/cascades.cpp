#include "cascades.h"

namespace cascades {

void warehouseRenamed(const QSqlDatabase&, const QString&, const QString&) {}

void goodsChanged(const QSqlDatabase&, const QString&) {}

} // namespace cascades
