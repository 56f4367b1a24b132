#include "printfont.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QMutex>

#include <algorithm>

// The print faces are made at build time (printface.py): the CJK font's characters split into faces in which every
// glyph is reached by one character, each character in one face. Whatever order they are asked in, every character
// is drawn with the CJK font's glyph and named as itself in a PDF.
namespace canvas {

namespace {

QMutex mutex;
QString folderOverride;
QStringList loadedFamilies;
bool loaded = false; // from the folder as it is set now

// "Vorda Print" is face 1, "Vorda Print 2" face 2, and so on; 0 for another family.
int faceNumber(const QString& family) {
    const QString base = QStringLiteral(PRINT_FACE_FAMILY);
    if (family == base)
        return 1;
    if (!family.startsWith(base + QLatin1Char(' ')))
        return 0;
    bool ok = false;
    const int n = family.mid(base.size() + 1).toInt(&ok);
    return ok && n > 1 ? n : 0;
}

QString folderLocked() {
    if (!folderOverride.isEmpty())
        return folderOverride;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
}
} // namespace

QString printFaceFolder() {
    QMutexLocker lock(&mutex);
    return folderLocked();
}

void setPrintFaceFolder(const QString& folder) {
    QMutexLocker lock(&mutex);
    folderOverride = folder;
    loaded = false;
}

QStringList loadPrintFaces(const QString& folder) {
    const QDir dir(folder);
    QStringList families;
    const QString pattern = QStringLiteral(PRINT_FACE_STEM "*.otf");
    for (const QString& file : dir.entryList({pattern}, QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        if (id < 0)
            continue;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (faceNumber(family) > 0 && !families.contains(family))
                families << family;
    }
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return faceNumber(a) < faceNumber(b); });
    // Without face 1 (ASCII and the first ideographs) the files are not the faces the build makes.
    if (families.isEmpty() || faceNumber(families.first()) != 1)
        return {};
    return families;
}

QStringList printFamilies() {
    QMutexLocker lock(&mutex);
    if (!loaded) {
        loadedFamilies = loadPrintFaces(folderLocked());
        loaded = true;
    }
    return loadedFamilies;
}

} // namespace canvas
