// Where the game keeps the sizes of its node pools: four 32-bit values (reference layout).
#pragma once

#include <array>
#include <cstdint>

#include "limits/limit_table.h"

namespace quindle {

struct NodeSite {
    Limit limit;
    std::int32_t address;  // reference layout
};

// In the order the window lists them and the update writes them.
inline constexpr std::array<NodeSite, 4> kNodeSites{{
    {Limit::PtrNodes, 0x4C0284},
    {Limit::EntryNodes, 0x4C02A6},
    {Limit::ColModels, 0x4C03B0},
    {Limit::ObjectNodes, 0x4C034A},
}};

}  // namespace quindle
