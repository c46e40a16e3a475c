// Every limit the program accepts, with the game's stock value. The windows and the
// command line validate against this one table.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace quindle {

template <typename T>
struct Range {
    T lowest;   // inclusive
    T highest;  // inclusive
    constexpr bool Contains(T v) const { return lowest <= v && v <= highest; }
};

inline constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// World boundaries, compared as single-precision floats.
inline constexpr Range<float> kNorthRange{2000.0f, 1000000.0f};
inline constexpr Range<float> kSouthRange{-1000000.0f, -2000.0f};
inline constexpr Range<float> kEastRange{1600.0f, 1000000.0f};
inline constexpr Range<float> kWestRange{-1000000.0f, -2400.0f};
inline constexpr Range<float> kHeightRange{80.0f, 80000.0f};

// Stock boundaries of the game.
inline constexpr float kStockNorth = 2000.0f;
inline constexpr float kStockSouth = -2000.0f;
inline constexpr float kStockEast = 1600.0f;
inline constexpr float kStockWest = -2400.0f;
inline constexpr float kStockHeight = 80.0f;

// Map limits: the lower bound is the game's own count.
inline constexpr Range<std::int32_t> kIdeRange{3885, 32768};
inline constexpr Range<std::int32_t> kTobjRange{385, 32768};
inline constexpr Range<std::int32_t> kTwoDfxRange{1210, 100000};
inline constexpr Range<std::int32_t> kIdRange{6500, 32768};
inline constexpr Range<std::int32_t> kTxdRange{1385, 30000};

// IPL limits: static objects, dynamic objects and the draw distance of map objects.
inline constexpr Range<std::int32_t> kIplStaticRange{7000, kIntMax};
inline constexpr Range<std::int32_t> kIplDynamicRange{2340, kIntMax};
inline constexpr Range<float> kDrawDistanceRange{300.0f, 10000.0f};

// Streaming memory in megabytes; the game's own value is 45.
inline constexpr Range<std::int32_t> kStreamingRange{45, 2048};

// Node pools: no upper bound beyond the 32-bit range.
inline constexpr Range<std::int32_t> kPtrNodeRange{50000, kIntMax};
inline constexpr Range<std::int32_t> kEntryNodeRange{3200, kIntMax};
inline constexpr Range<std::int32_t> kColModelRange{4400, kIntMax};
inline constexpr Range<std::int32_t> kObjectNodeRange{460, kIntMax};

}  // namespace quindle

namespace quindle {

// Stock values that are not the lower end of a range above.
inline constexpr float kStockDrawDistance = 300.0f;
inline constexpr std::int32_t kStockStreamingMb = 45;

}  // namespace quindle

namespace quindle {

// A field's text as the window reads it: converted (EConvertError on text that is not a
// number), narrowed to the nearest single-precision float, then checked against the range
// on the narrowed value (EConvertError with an empty message when outside).
float ToCheckedFloat(std::string_view text, char decimalSeparator, Range<float> range);
// The same for an integer field.
std::int32_t ToCheckedInt(std::string_view text, Range<std::int32_t> range);

}  // namespace quindle
