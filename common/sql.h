#pragma once
// The data layer in one include, for code that runs statements, guards transactions or writes by name. Each part is
// a unit of its own; code that needs one part only may include that one.
#include "catalogwrites.h" // insertRow, updateWhere, editFirstOrAppend: writes by name through the schema catalogue
#include "dberror.h"       // sql::Error: a failure of the database, as a clerk reads it
#include "likepatterns.h"  // likePrefix, likeContains, likeLiteral: patterns from typed text
#include "statements.h"    // exec, scalar, rows, run, Statement, RowStream: running statements, prepared once
#include "transactions.h"  // Transaction: one transaction per change, guards nested as savepoints
