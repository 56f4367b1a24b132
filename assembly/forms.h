#pragma once
#include "modulemainwindow.h"
#include "modulewindow.h"
#include "moduleloginwindow.h"
#include "modulerightswindow.h"
#include "setchooserwindow.h"

namespace zelmar {

// Builds the windows of the run once, in the documented order, and registers them by class name.
void createWindows();

} // namespace zelmar
