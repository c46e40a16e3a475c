#include "gamedata/waterpro.h"

#include <cmath>
#include <string>

namespace quindle {

namespace {

// The smallest file with both maps: n = 2 gives a coarse map of one cell and a fine map of four.
constexpr std::int64_t kSmallestSide = 2;

std::int64_t IntegerSquareRoot(std::int64_t value) {
    // The floating root is only a first guess: near large squares it can be one off.
    auto root = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(value)));
    while (root > 0 && root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
}

ByteMap TakeMap(std::span<const std::uint8_t> file, std::int64_t& at, std::int64_t side) {
    const std::int64_t cells = side * side;
    // Cannot fail for a side worked out from the file's size; kept so no size can lead outside.
    if (at + cells > static_cast<std::int64_t>(file.size()))
        throw WaterMapError("waterpro.dat ends inside a water map.");
    ByteMap map;
    map.width = static_cast<std::int32_t>(side);
    map.height = static_cast<std::int32_t>(side);
    const auto first = file.begin() + static_cast<std::ptrdiff_t>(at);
    map.pixels.assign(first, first + static_cast<std::ptrdiff_t>(cells));
    at += cells;
    return map;
}

}  // namespace

std::uint8_t ByteMap::At(std::int32_t row, std::int32_t column) const {
    return pixels.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(column));
}

std::int64_t WaterMapSide(std::int64_t fileSize) {
    const std::int64_t maps = fileSize - kWaterproHeaderSize;
    if (maps <= 0) return 0;
    // maps × 4 / 5 without the product, which could overflow for absurd sizes.
    return IntegerSquareRoot(maps / 5 * 4 + maps % 5 * 4 / 5);
}

WaterMaps ReadWaterMaps(std::span<const std::uint8_t> file) {
    const auto size = static_cast<std::int64_t>(file.size());
    WaterMaps maps;
    maps.n = WaterMapSide(size);
    if (maps.n < kSmallestSide) {
        throw WaterMapError("The file has " + std::to_string(size) +
                            " bytes: too short for waterpro.dat, which holds a " + std::to_string(kWaterproHeaderSize) +
                            "-byte header and two water maps (at least " +
                            std::to_string(kWaterproHeaderSize + kSmallestSide * kSmallestSide * 5 / 4) + " bytes).");
    }
    std::int64_t at = kWaterproHeaderSize;
    maps.coarse = TakeMap(file, at, maps.n / 2);
    maps.fine = TakeMap(file, at, maps.n);
    return maps;
}

void RotateMap(ByteMap& bitmap) {
    ByteMap turned;
    turned.width = bitmap.height;
    turned.height = bitmap.width;
    turned.pixels.resize(bitmap.pixels.size());
    const auto newWidth = static_cast<std::size_t>(turned.width);
    for (std::int32_t r = 0; r < bitmap.height; ++r) {
        for (std::int32_t i = 0; i < bitmap.width; ++i) {
            const auto newRow = static_cast<std::size_t>(bitmap.width - 1 - i);
            turned.pixels[newRow * newWidth + static_cast<std::size_t>(r)] = bitmap.At(r, i);
        }
    }
    bitmap = std::move(turned);
}

}  // namespace quindle
