// Everything the main window shows after an open, read in the one order that works:
// the searched values first, then the section table, then the fixed game addresses.
#pragma once

#include "patches/current_values.h"
#include "pe/image.h"

namespace quindle {

// Runs the readers in order after checking the section table (Refusal); reading the section table sets the windows and
// adds the page every open adds. Throws InvalidOffsetAbort when a fixed game address is not in the image.
CurrentValues ReadCurrentValues(ExecutableImage& image);

}  // namespace quindle
