// Where the game keeps the sizes of its node pools: four 32-bit values (reference layout).
#pragma once

#include <array>
#include <cstdint>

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

}  // namespace quindle
