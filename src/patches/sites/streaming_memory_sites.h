// Where the game keeps its streaming memory size: the push of the megabyte count at 0x410788,
// the byte count behind it, and the code the first update moves to widen the push.
#pragma once

#include <array>
#include <cstdint>

namespace quindle {

inline constexpr std::int32_t kStreamingPush = 0x410788;         // opcode
inline constexpr std::int32_t kStreamingOperand = 0x410789;      // megabytes
inline constexpr std::uint8_t kPushImm8 = 0x6A;                  // push of a sign-extended byte
inline constexpr std::uint8_t kPushImm32 = 0x68;                 // push of a 32-bit operand

// The byte count (megabytes << 20), where it lies once the push has its long form.
inline constexpr std::int32_t kStreamingByteCount = 0x4107A2;

// Widening the push from 2 to 5 bytes moves the code behind it 3 bytes up: the block from
// just after the short push up to its last byte, while the push still has the short form.
inline constexpr std::int32_t kPushWidening = 3;
inline constexpr std::int32_t kStreamingBlockLast = 0x4107F2;
inline constexpr std::int32_t kStreamingBlockLength = 105;  // 0x41078A..0x4107F2
// Relative displacements inside the block (short-form addresses) whose targets stay where
// they are, so they shrink by the distance the block moves.
inline constexpr std::array<std::int32_t, 3> kStreamingDisplacements{0x4107A4, 0x4107D7, 0x4107E8};

}  // namespace quindle
