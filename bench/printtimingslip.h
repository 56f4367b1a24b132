#pragma once
// The slip printtiming_bench prints, shared with its hand (printtiming_hand) so that both print the same texts.
#include <QLatin1Char>
#include <QString>
#include <QStringList>

namespace printtiming {

// The texts of the slip, line by line: a title, a header block and thirty lines of goods.
inline QStringList slipTexts() {
    QStringList out{
        QStringLiteral("演示公司入库单"),
        QStringLiteral("单据编号：RKD-2024-03-05-00001  日期：2024-03-05  供应商：华南文具批发  仓库：总仓")};
    for (int i = 0; i < 30; ++i)
        out << QStringLiteral("%1 胶装笔记本 电工胶布 透明胶带 A4复印纸 %2 本 12.50 %3")
                   .arg(i + 1, 3, 10, QLatin1Char('0'))
                   .arg(i + 2)
                   .arg(QString::number((i + 2) * 12.5, 'f', 2));
    return out;
}

} // namespace printtiming
