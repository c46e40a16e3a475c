#include <array>

#include "core/limits.h"
#include "core/streaming_memory.h"
#include "support/stock_plants.h"

namespace quindle::testing {

void PlantStockStreamingMemory(ImageBuilder& b) {
    // The short push of the stock game.
    const std::array<std::uint8_t, 2> push{kPushImm8, static_cast<std::uint8_t>(kStockStreamingMb)};
    b.PlantBytes(kStreamingPush, push);
}

}  // namespace quindle::testing
