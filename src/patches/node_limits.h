// Node pools: four 32-bit limits at fixed sites.
#pragma once

#include <array>
#include <cstdint>

#include "limits/limit_table.h"
#include "patches/sites/node_limit_sites.h"
#include "pe/image.h"

namespace quindle {

using NodeLimits = std::array<std::int32_t, kNodeSites.size()>;

// Uses game addresses: the section table must have been read.
NodeLimits ReadNodeLimits(const ExecutableImage& image);

// Writes four values that passed their checks, in the order of kNodeSites. Runs as a
// transaction: a site outside the image (InvalidOffsetAbort) leaves every site as it was.
void WriteNodeLimits(ExecutableImage& image, const NodeLimits& limits);

}  // namespace quindle
