#pragma once
#include "moduleloginwindow.h"
#include "modulemainwindow.h"
#include "modulerightswindow.h"
#include "modulewindow.h"
#include "setchooserwindow.h"

namespace zelmar {

// Builds the windows of the run once, in the documented order, into the window registry (forms::).
void createWindows();
// Destroys them, newest first (the end of the run, tests).
void destroyWindows();

} // namespace zelmar
