// The executable variants: the probe bytes that tell them apart and the steps by which the
// translation shifts a reference-layout game address onto each (reference-layout addresses).
#pragma once

#include <cstdint>

namespace quindle {

struct Probe {
    std::int32_t address;
    std::uint8_t value;
};

inline constexpr Probe kProbeAnyVariant{0x489D48, 0x44};  // 'D' in every variant, not in the reference layout
inline constexpr Probe kProbeVariants12{0x4A7FFF, 0x84};  // variants 1 and 2
inline constexpr Probe kProbeVariant1{0x60474D, 0x81};    // variant 1 rather than 2
inline constexpr Probe kProbeVariant3{0x538000, 0x08};    // variant 3 rather than 4

// The translation's steps (ExecutableImage::ShiftForVariant): an address above a step's
// boundary, as already shifted by the steps before, moves by the step's amount. Every variant
// takes the first step (above the first probe). The builder of the tests lays its variants out
// by a table of its own, the net shift from each address on (tests/support/image_builder.cpp,
// kVariant1Shifts ...), worked out independently: what these steps add up to must match it.
struct ShiftStep {
    std::int32_t above;
    std::int32_t by;
};
inline constexpr ShiftStep kShiftEveryVariant{kProbeAnyVariant.address, 16};
inline constexpr ShiftStep kShiftCode{0x4A8000, 16};      // variants 1 and 2
inline constexpr ShiftStep kShiftData{0x603000, -64};     // variants 1, 2 and 4
inline constexpr std::int32_t kShiftVariant1Data = -160;  // variant 1, with kShiftData
inline constexpr ShiftStep kShiftLate{0x629000, 112};     // variants 1, 2 and 4
inline constexpr ShiftStep kShiftVariant3{kProbeVariant3.address, -16};

}  // namespace quindle
