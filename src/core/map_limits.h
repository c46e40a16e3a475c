// Map limits (IDE, TOBJ, 2dfx, ID, TXD): where the image keeps the current counts.
#pragma once

#include <optional>

#include "core/image.h"

namespace quindle {

inline constexpr Anchor kObjectCountAnchor{0x00003443, static_cast<std::int32_t>(0xC35B42A0u)};
inline constexpr Anchor kIdCountAnchor{0x0FFFFD83, 0x00013084};
inline constexpr Anchor kTxdCountAnchor{0x0C244489, static_cast<std::int32_t>(0xC1891074u)};

inline constexpr std::int32_t kIdeCountAt = 19;     // after ObjectCountAnchor
inline constexpr std::int32_t kTobjCountAt = 82;    // after ObjectCountAnchor
inline constexpr std::int32_t kTwoDfxCountAt = 391; // after ObjectCountAnchor
inline constexpr std::int32_t kIdCountAt = 30;      // after IdCountAnchor
inline constexpr std::int32_t kTxdCountAt = 9;      // after TxdCountAnchor

struct ObjectLimits {
    std::optional<std::int32_t> ide;
    std::optional<std::int32_t> tobj;
    std::optional<std::int32_t> twoDfx;
};

struct IdLimits {
    std::optional<std::int32_t> ids;
    std::optional<std::int32_t> txds;
};

// Both readers use searched buffer offsets only, so they work before the section table is read.
ObjectLimits ReadObjectLimits(const ExecutableImage& image);
IdLimits ReadIdLimits(const ExecutableImage& image);

}  // namespace quindle
