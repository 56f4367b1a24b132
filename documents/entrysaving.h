#pragma once
#include "documentsave.h"

#include <QSqlDatabase>
#include <QString>

// What an entry window's save needs apart from its widgets: the options the set gives it, and what the window is
// to show and do after each outcome. The window hands over its draft and mode and shows what it is told.
namespace documents {

struct EntryTexts;
struct EntryShape;

namespace entrysaving {

// The options of a save, posted at once when `direct`, amounts in `mask`: the set's negative-stock rule, and a
// number taken meanwhile replaced where clerks save side by side.
SaveOptions options(const QSqlDatabase& db, bool direct, const QString& mask);

// The save as the window asked it.
struct Asked {
    bool modify = false;    // a stored document changed, else a new one
    bool direct = false;    // 直接过帐
    bool fromQuery = false; // opened by the kind's query for a change
    QString number;         // the number on screen
};

// What the window shows and does after a save.
struct Shown {
    enum class Box { Information, Plain, Warning }; // an information box, one titled as the program, "警告"
    bool beep = false;
    bool renumber = false;   // a new document saved under the outcome's number instead of the one on screen
    bool endEditing = false; // the document leaves the clerk's hands
    Box box = Box::Information;
    QString text;
};
Shown after(const EntryTexts& texts, const EntryShape& shape, const Asked& asked, const SaveOutcome& outcome);

} // namespace entrysaving

} // namespace documents
