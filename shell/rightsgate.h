#pragma once
#include "rights.h"

class QWidget;

// The right to use a menu command, asked for the logged-in operator on the open set.
namespace rights {

// The gate of a menu command for the logged-in operator: refused beeps and says why (title "警告").
// shortMessage: the text without "！". Throws sql::Error when the set cannot be asked.
bool check(QWidget* parent, const QString& key, bool shortMessage = false);

} // namespace rights
