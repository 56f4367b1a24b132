#pragma once
#include "textgrid.h"

#include <QSqlDatabase>
#include <QString>

// 库存汇总: the stock balance summed per goods code or per warehouse, with the master's description columns,
// an empty row and the 合计 row.
namespace queries {

class StockSummary {
public:
    enum class Mode { ByGoods, ByWarehouse };

    struct Criteria {
        bool warehouseTicked = false;
        QString warehouse; // 仓库名称
        bool codeTicked = false;
        QString code; // 货品编码
    };

    // Mode of a window caption: by warehouse when it names 按仓库, else by goods.
    static Mode modeOf(const QString& caption);
    static QStringList captions(Mode mode);
    static QList<int> widths();

    // The stock rows summed per key (NULL first, then in the set's order of keys), each key described by its first
    // master row; amounts in the set's format `mask`, quantities as plain
    // numbers, zero texts emptied, the 合计 row after an empty row when there is a group. Throws sql::Error.
    static TextGrid summarize(const QSqlDatabase& db, Mode mode, const Criteria& criteria, const QString& mask);
};

} // namespace queries
