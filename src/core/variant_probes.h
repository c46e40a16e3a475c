// Probe bytes that tell the executable variants apart (reference-layout game addresses).
#pragma once

#include <cstdint>

namespace quindle {

struct Probe {
    std::int32_t address;
    std::uint8_t value;
};

inline constexpr Probe kProbeAnyVariant{0x489D48, 0x44};   // 'D' in every variant, not in the reference layout
inline constexpr Probe kProbeVariants12{0x4A7FFF, 0x84};   // variants 1 and 2
inline constexpr Probe kProbeVariant1{0x60474D, 0x81};     // variant 1 rather than 2
inline constexpr Probe kProbeVariant3{0x538000, 0x08};     // variant 3 rather than 4

}  // namespace quindle
