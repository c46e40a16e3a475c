#include <algorithm>
#include <array>

#include "patches/water_patch.h"
#include "support/stock_plants.h"

namespace quindle::test {

namespace {

// The game's own water code is not reproduced here: each block's place is filled with bytes
// that differ from the patch at every position (so a test sees every byte the patch writes),
// with the compares with 31 where the unpatched test looks for them.
template <std::size_t N>
std::array<std::uint8_t, N> StockWaterCode(const std::array<std::uint8_t, N>& patch, std::int32_t blockAddress,
                                           std::int32_t stockProbe) {
    std::array<std::uint8_t, N> stock{};
    std::transform(patch.begin(), patch.end(), stock.begin(),
                   [](std::uint8_t b) { return static_cast<std::uint8_t>(~b); });
    stock[static_cast<std::size_t>(stockProbe - blockAddress)] = kWaterStockValue;
    return stock;
}

}  // namespace

void PlantStockWater(ImageBuilder& b) {
    b.PlantBytes(kWaterBlockA, StockWaterCode(kWaterBlockABytes, kWaterBlockA, kWaterStockProbeA));
    b.PlantBytes(kWaterBlockB, StockWaterCode(kWaterBlockBBytes, kWaterBlockB, kWaterStockProbeB));
}

}  // namespace quindle::test
