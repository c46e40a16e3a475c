// Many searches for patterns that begin with the same byte (the boundary update's grid
// instructions all begin with 0xD8) need not each pass over the whole image: the offsets of
// that byte are taken once, and each search walks them instead, with the same matching rule.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pe/image.h"

namespace quindle {

struct ByteOffsets {
    std::uint8_t value;
    std::vector<std::int32_t> offsets;  // ascending buffer offsets
};

// Every buffer offset that holds `value` now.
ByteOffsets FindByteOffsets(const ExecutableImage& image, std::uint8_t value);

// The hits image.FindAllBytes(pattern) gives, found through the index. The pattern must begin
// with the indexed byte, and the index must list every offset that holds it now: offsets that
// no longer hold it are skipped, and NoteWrite adds those a write gave it.
std::vector<std::int32_t> FindAllBytes(const ExecutableImage& image, const ByteOffsets& index,
                                       std::span<const std::uint8_t> pattern);

// Keeps the index complete after `bytes` were written at buffer offset `offset`.
void NoteWrite(ByteOffsets& index, std::int32_t offset, std::span<const std::uint8_t> bytes);

}  // namespace quindle
