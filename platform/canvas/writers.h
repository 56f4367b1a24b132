#pragma once
#include "printcanvas.h"

#include <QByteArray>
#include <QString>

// The file forms of a recorded document, written from the same page operations that the painter draws.
namespace canvas {

// One HTML file: each page a box of the paper's size, every text and line at its place (UTF-8).
QByteArray toHtml(const Document& doc);
// RTF with each text in a frame at its place; non-ASCII characters as \uN? escapes.
QByteArray toRtf(const Document& doc);
// UTF-8 text on a grid of 10 characters and 6 lines per inch, a CJK character two cells wide; pages end in a
// form feed.
QByteArray toText(const Document& doc);

// Cells a character takes in the text form: 2 for wide (CJK) characters, else 1.
int cellWidth(char32_t c);

} // namespace canvas
