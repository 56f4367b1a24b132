#pragma once
#include <QFont>
#include <QStringList>

namespace platform {

// The regular-script (楷体) face the windows name as "楷体_GB2312". The face that scripts/install-deps.sh brings
// is AR PL UKai (fonts-arphic-ukai, a regular script); a face of that name installed by hand comes first. Only as a
// fallback, on a machine without any regular-script face, the Song-style serif CJK face of fonts-noto-cjk is taken:
// it is no regular script, but nearer to one than the default sans face.
QFont kaiFont();
// The candidates in order of preference: the regular-script faces, then the serif fallback.
QStringList kaiFamilies();
// The sans CJK faces the windows' text is set in, in order of preference (the programs' font where one is
// installed).
QStringList uiFamilies();

} // namespace platform
