// Any bytes read as waterpro.dat: the reader either refuses (WaterMapError) or returns two square
// maps whose sizes follow from the file's length and fit inside it, and four quarter turns
// give any map back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "gamedata/waterpro.h"

using namespace quindle;

namespace {

void CheckFourTurnsGiveBack(const ByteMap& map) {
    ByteMap turned = map;
    RotateMap(turned);
    QUINDLE_FUZZ_CHECK(turned.width == map.height && turned.height == map.width);
    QUINDLE_FUZZ_CHECK(turned.pixels.size() == map.pixels.size());
    for (int i = 0; i < 3; ++i) RotateMap(turned);
    QUINDLE_FUZZ_CHECK(turned == map);
}

// A map of any shape made of the input bytes, so turns are also tried on maps that are not square.
ByteMap OddShapedMap(const std::uint8_t* data, std::size_t size) {
    ByteMap map;
    if (size < 2) return map;
    map.width = data[0] % 13;
    map.height = data[1] % 11;
    map.pixels.resize(static_cast<std::size_t>(map.width * map.height));
    for (std::size_t i = 0; i < map.pixels.size(); ++i) map.pixels[i] = data[i % size];
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckFourTurnsGiveBack(OddShapedMap(data, size));
    WaterMaps maps;
    try {
        maps = ReadWaterMaps({data, size});
    } catch (const WaterMapError&) {
        // Only a file too short for two maps of at least one cell each.
        QUINDLE_FUZZ_CHECK(WaterMapSide(static_cast<std::int64_t>(size)) < 2);
        return 0;
    }
    const std::int64_t n = maps.n;
    const std::int64_t h = n / 2;
    QUINDLE_FUZZ_CHECK(n >= 1 && h >= 1);
    QUINDLE_FUZZ_CHECK(n == WaterMapSide(static_cast<std::int64_t>(size)));
    QUINDLE_FUZZ_CHECK(kWaterproHeaderSize + h * h + n * n <= static_cast<std::int64_t>(size));
    QUINDLE_FUZZ_CHECK(maps.fine.width == n && maps.fine.height == n);
    QUINDLE_FUZZ_CHECK(maps.coarse.width == h && maps.coarse.height == h);
    QUINDLE_FUZZ_CHECK(static_cast<std::int64_t>(maps.fine.pixels.size()) == n * n);
    QUINDLE_FUZZ_CHECK(static_cast<std::int64_t>(maps.coarse.pixels.size()) == h * h);
    CheckFourTurnsGiveBack(maps.coarse);
    CheckFourTurnsGiveBack(maps.fine);
    return 0;
}
