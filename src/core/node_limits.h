// Node pools: four 32-bit limits at fixed sites.
#pragma once

#include <array>
#include <cstdint>

#include "core/image.h"
#include "core/limits.h"

namespace quindle {

struct NodeSite {
    const char* name;          // as the command line and JSON call it
    std::int32_t address;      // reference layout
    Range<std::int32_t> range; // lower end is the game's own value
};

// In the order the window lists them and the update writes them.
inline constexpr std::array<NodeSite, 4> kNodeSites{{
    {"ptr", 0x4C0284, kPtrNodeRange},       // pointer nodes
    {"entry", 0x4C02A6, kEntryNodeRange},   // entry info nodes
    {"col", 0x4C03B0, kColModelRange},      // collision models
    {"obj", 0x4C034A, kObjectNodeRange},    // object pointers
}};

using NodeLimits = std::array<std::int32_t, kNodeSites.size()>;

// Uses game addresses: the section table must have been read.
NodeLimits ReadNodeLimits(const ExecutableImage& image);

// Writes four values that passed their checks, in the order of kNodeSites. Runs as a
// transaction: a site outside the image (InvalidOffsetAbort) leaves every site as it was.
void WriteNodeLimits(ExecutableImage& image, const NodeLimits& limits);

}  // namespace quindle
