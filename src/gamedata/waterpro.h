// waterpro.dat as the water adjustment reads it: a 964-byte header, the coarse water map of
// h × h cells, the fine water map of n × n cells (h = n / 2), and whatever follows, ignored.
// The file is only read (and backed up); nothing here ever writes it.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace quindle {

// waterpro.dat does not hold two water maps; what() says why, for the user.
class WaterMapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::int64_t kWaterproHeaderSize = 964;

// A map of one byte per cell, stored row by row from the first row.
struct ByteMap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width × height

    std::uint8_t At(std::int32_t row, std::int32_t column) const;
    bool operator==(const ByteMap&) const = default;
};

struct WaterMaps {
    std::int64_t n = 0;  // side of the fine map; the coarse map's side is n / 2
    ByteMap coarse;
    ByteMap fine;
};

// The fine map's side for a file of `fileSize` bytes: the integer square root of
// (fileSize − 964) × 4 / 5, since the two maps take 1.25 × n² bytes. Sizes that do not fit
// exactly round n down. Expects a file that holds at least the header.
std::int64_t WaterMapSide(std::int64_t fileSize);

// The two maps of a file read whole. A file too short for the header and two maps of at
// least one cell each is refused (WaterMapError) with a message for the user.
WaterMaps ReadWaterMaps(std::span<const std::uint8_t> file);

// Turns the map a quarter counter-clockwise: the old first row, read from right to left,
// becomes the new first column, read from top to bottom.
void RotateMap(ByteMap& bitmap);

}  // namespace quindle
