// The ID tables' address sites are too many to list: they are found in the image by the values
// they hold, within the file bytes of the two section windows.
#pragma once

#include <cstdint>
#include <vector>

#include "patches/sites/map_limit_sites.h"
#include "pe/image.h"

namespace quindle {

// The address sites of one ID table as they are found in the image: the base its sites hold
// now, the 0 or 8 that every stock site adds to it, and the buffer offsets of each group's
// sites in ascending order (groups as in `table.groups`; the tail groups are listed sites).
struct LocatedTable {
    std::int32_t base = 0;
    std::int32_t shift = 0;
    std::vector<std::vector<std::int32_t>> groups;
};

// Finds the table's sites within the file bytes of the two section windows, reading the image
// as it stands with the ID search code in place. Refusal when a group has another number of
// sites than listed or misses a telling row.
LocatedTable LocateIdTable(const ExecutableImage& image, const IdTable& table, bool alreadyPatched);

}  // namespace quindle
