#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

// The text layer of the PDFs the canvas writes. Qt's PDF writer names each drawn glyph by one character of the Basic
// Multilingual Plane only, so a character of the CJK Extension planes would be read back as nothing. The print
// faces reach each such glyph from an alias (a surrogate code point, printface.py); the names Qt wrote for those
// glyphs are put right here.
namespace canvas {

// Alias code point to character, from a print face's character map (a font file's bytes); empty when the face has
// no characters beyond the BMP.
QHash<char16_t, char32_t> faceAliases(const QByteArray& font);

// `pdf` with every glyph that a font of it names by an alias named by the character instead. `aliasesOf` gives the
// aliases of a font by its PostScript name (empty for a font without). Anything it cannot read leaves the PDF as
// it is.
QByteArray restoreTextLayer(const QByteArray& pdf,
                            const std::function<QHash<char16_t, char32_t>(const QString&)>& aliasesOf);

// The same for the print faces in their folder (printFaceFolder()).
QByteArray restoreTextLayer(const QByteArray& pdf);

} // namespace canvas
