// Streaming memory: the megabyte count pushed by the game's instruction at 0x410788.
#pragma once

#include <cstdint>

#include "core/image.h"

namespace quindle {

inline constexpr std::int32_t kStreamingPush = 0x410788;         // opcode
inline constexpr std::int32_t kStreamingOperand = 0x410789;      // megabytes
inline constexpr std::uint8_t kPushImm8 = 0x6A;                  // push of a sign-extended byte
inline constexpr std::uint8_t kPushImm32 = 0x68;                 // push of a 32-bit operand

// The megabyte count: the operand's low byte (0..255) while the push has the short form.
std::int32_t ReadStreamingMemory(const ExecutableImage& image);

}  // namespace quindle
