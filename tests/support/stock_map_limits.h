// Where the builder puts the address sites of the two ID tables, which the game does not list:
// the telling rows at their own addresses, every other site at a place of its own in two
// regions the stock plantings leave free, one in each section window.
#pragma once

#include <cstdint>
#include <vector>

#include "patches/sites/map_limit_sites.h"

namespace quindle::test {

inline constexpr std::int32_t kBuiltIdTableRegionCode = 0x460000;  // below every variant's first shift
inline constexpr std::int32_t kBuiltIdTableRegionData = 0x6C0000;
inline constexpr std::int32_t kBuiltIdTableSlot = 0x40;

struct PlantedTableSite {
    std::int32_t address;      // reference-layout game address
    std::int32_t groupOffset;  // the stock site holds the table's old base + this
};

// Every site of the table, tail groups included, in no particular order.
std::vector<PlantedTableSite> IdTableLayout(const IdTable& table);

}  // namespace quindle::test
