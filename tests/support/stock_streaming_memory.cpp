#include <algorithm>
#include <array>

#include "core/limits.h"
#include "core/streaming_memory.h"
#include "support/stock_plants.h"

namespace quindle::testing {

namespace {

std::array<std::uint8_t, 4> Le(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// The code behind the short push, as far as the widening moves it: a push of the byte count
// and three calls whose displacements the widening adjusts. The displacements are chosen so
// that subtracting 3 borrows across bytes, and one goes below zero.
std::array<std::uint8_t, kStreamingBlockLength> StockBlock() {
    constexpr std::int32_t first = kStreamingBlockLast - kStreamingBlockLength + 1;
    std::array<std::uint8_t, kStreamingBlockLength> block{};
    // Filler that differs from byte to byte, so a move by the wrong distance shows.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0x31 + 7 * i);
    const auto put = [&](std::int32_t address, std::uint8_t opcode, std::uint32_t operand) {
        const auto at = static_cast<std::size_t>(address - first);
        block[at - 1] = opcode;
        const auto bytes = Le(operand);
        std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // push imm32, right after the short push's place in the short layout.
    put(kStreamingByteCount - kPushWidening, kPushImm32, static_cast<std::uint32_t>(kStockStreamingMb) << 20);
    constexpr std::uint8_t call = 0xE8;
    constexpr std::array<std::uint32_t, 3> displacements{0x00012301u, 0xFFFEF5C0u, 0x00000002u};
    for (std::size_t i = 0; i < displacements.size(); ++i) put(kStreamingDisplacements[i], call, displacements[i]);
    return block;
}

}  // namespace

void PlantStockStreamingMemory(ImageBuilder& b) {
    // The short push of the stock game, the code the widening moves, and the padding the
    // moved code's last three bytes land on.
    const std::array<std::uint8_t, 2> push{kPushImm8, static_cast<std::uint8_t>(kStockStreamingMb)};
    b.PlantBytes(kStreamingPush, push);
    b.PlantBytes(kStreamingPush + static_cast<std::int32_t>(push.size()), StockBlock());
    const std::array<std::uint8_t, kPushWidening> padding{0xCC, 0xCC, 0xCC};
    b.PlantBytes(kStreamingBlockLast + 1, padding);
}

}  // namespace quindle::testing
