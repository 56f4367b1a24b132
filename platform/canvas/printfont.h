#pragma once
#include <QString>

namespace canvas {

// The family the canvas draws its text in: the CJK family's glyphs, each reached by one ordinary character, so that
// a PDF names every drawn character as it was written. The CJK family itself when its font cannot be read.
QString printFamily(bool bold = false);

} // namespace canvas
