#pragma once
#include "mainscgl.h"
#include "modulewindow.h"
#include "user.h"
#include "yhsq.h"
#include "ztgl.h"

namespace zelmar {

// Builds the windows of the run once, in the documented order, and registers them by class name.
void createWindows();

} // namespace zelmar
