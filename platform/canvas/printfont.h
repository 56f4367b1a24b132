#pragma once
#include <QString>
#include <QStringList>

namespace canvas {

// The families the canvas draws its text in, in the order asked: the print faces shipped in the program folder's
// fonts/ (each glyph of the CJK font reached by one character, so that a PDF names every drawn character as it was
// written), loaded when first asked for. Empty when the faces are missing: the canvas then draws in the CJK family.
QStringList printFamilies();
// Where the print faces are looked for: the program folder's fonts/ unless set (tests, before the first print).
QString printFaceFolder();
void setPrintFaceFolder(const QString& folder);
// Loads the print faces of a folder; their families, face 1 first, or nothing when face 1 is not there.
QStringList loadPrintFaces(const QString& folder);

} // namespace canvas
