// Everything the main window shows after an open, read in the one order that works:
// the searched values first, then the section table, then the fixed game addresses.
#pragma once

#include "core/current_values.h"
#include "core/image.h"

namespace quindle {

// Runs the readers in order after checking the section table (Refusal); reading the section table sets the windows and adds
// the page every open adds. Throws InvalidOffsetAbort when a fixed game address is
// not in the image.
CurrentValues ReadCurrentValues(ExecutableImage& image);

}  // namespace quindle
