#pragma once
#include <QFont>
#include <QStringList>

namespace platform {

// The regular-script (楷体) face the windows name as "楷体_GB2312". Debian ships no such face, so the first
// installed of the usual regular-script faces is taken, else the Song-style serif CJK face: its brush-formed
// strokes come nearest to a regular script, where the default sans face would be a different kind of letter.
QFont kaiFont();
// The candidates in order of preference; the last is the serif face fonts-noto-cjk installs.
QStringList kaiFamilies();

} // namespace platform
