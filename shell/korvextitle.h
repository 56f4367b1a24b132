/*
 * The product title shared by the window captions.
 */
#pragma once
#include <QString>

inline QString korvexTitle() {
    return QStringLiteral("VordaKorvex3000标准版");
}
