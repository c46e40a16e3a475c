// What an opened executable holds of every limit, as the main window shows it and the command
// line prints and keeps it: the values read by the open (core/open_sequence.h).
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

}  // namespace quindle
