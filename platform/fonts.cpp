#include "fonts.h"

#include <QFontDatabase>

namespace platform {

QStringList kaiFamilies() {
    return {QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
            QStringLiteral("AR PL KaitiM GB"),
            // the fallback: a Song-style face, no regular script
            QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif CJK")};
}

QStringList uiFamilies() {
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")};
}

QFont kaiFont() {
    QStringList installed;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : kaiFamilies())
        if (families.contains(family, Qt::CaseInsensitive))
            installed << family;
    QFont font;
    // Asked by name even when absent, so that a face installed later is found the same way.
    font.setFamilies(installed.isEmpty() ? kaiFamilies() : installed);
    return font;
}

} // namespace platform
