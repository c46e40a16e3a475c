// The hidden test action: points the listed readers of one game constant at two new
// constants and stores those.
#pragma once

#include "pe/image.h"

namespace quindle {

// Rewrites every listed site and the optional one, then stores the two constants. A listed
// site that does not hold the old target is the fatal InvalidOffsetAbort naming that site
// (so a second run ends there). Runs as a transaction: on any failure nothing is written.
void RunTestAction(ExecutableImage& image);

}  // namespace quindle
