// Everything the main window shows after an open, read in the one order that works:
// the searched values first, then the section table, then the fixed game addresses.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bounds.h"
#include "core/image.h"
#include "core/ipl_limits.h"
#include "core/map_limits.h"
#include "core/node_limits.h"

namespace quindle {

struct CurrentValues {
    Variant variant = Variant::Reference;
    bool sizeVariant = false;
    bool redirected = false;
    ObjectLimits objects;          // absent where ObjectCountAnchor is missing
    std::optional<Bounds> bounds;  // absent where BoundsAnchor is missing
    std::optional<float> height;   // absent where HeightAnchor is missing
    IdLimits ids;                  // absent where their anchors are missing
    IplLimits ipl;
    std::int32_t streamingMb = 0;
    NodeLimits nodes{};
};

// Runs the readers in order after checking the section table (Refusal); reading the section table sets the windows and adds
// the page every open adds. Throws InvalidOffsetAbort when a fixed game address is
// not in the image.
CurrentValues ReadCurrentValues(ExecutableImage& image);

}  // namespace quindle
