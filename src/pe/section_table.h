// The PE section table: the two windows that translate game addresses, the last
// section's normalisation, and growing the game's memory by whole pages.
#pragma once

#include <cstdint>

#include "pe/image.h"
#include "pe/pe_format.h"

namespace quindle {

inline constexpr std::int32_t kPageSize = 4096;
// SizeOfImage sits at this fixed offset (the game's PE header at 0x880); it is not found through
// the DOS header.
inline constexpr std::int32_t kSizeOfImageOffset = pe::kGameSizeOfImage;
// A section becomes a window only when its raw data is larger than this.
inline constexpr std::int32_t kWindowMinRawSize = 0x50000;
// Initialised data, executable, readable, writable: the last section must allow all of it
// once it carries the enlarged pools.
inline constexpr std::int32_t kLastSectionCharacteristics = static_cast<std::int32_t>(0xE0000040u);

// Buffer offsets of the ".text" header and of the last section's header, as the walk finds them.
struct SectionWalk {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// Walks the headers from ".text" while the next header's VirtualAddress is page-like
// (a multiple of 256) and ascending. Throws Refusal when ".text" is missing or the walk
// would leave the image.
SectionWalk WalkSectionTable(const ExecutableImage& image);

// Refuses (Refusal) a file whose PE header or section table cannot be used, before
// anything is read or changed, so a front end can keep its start state.
void CheckSectionTable(const ExecutableImage& image);

// Sets the windows and ImageEnd, normalises the last section and adds one page.
// Returns the result of that growth.
bool ReadSectionTable(ExecutableImage& image);

// Adds `bytes` (a multiple of 4096, negative to shrink) to SizeOfImage, the last
// section's VirtualSize and ImageEnd. Returns false and changes nothing otherwise.
bool GrowImage(ExecutableImage& image, std::int32_t bytes);

}  // namespace quindle
