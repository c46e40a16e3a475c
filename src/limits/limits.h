// The range a limit accepts, and the check of a float field's text against it.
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

// The upper end of the limits that have none beyond the 32-bit range.
inline constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// A field's text as the window reads it: converted (EConvertError on text that is not a
// number), narrowed to the nearest single-precision float, then checked against the range
// on the narrowed value (EConvertError with an empty message when outside).
float ToCheckedFloat(std::string_view text, char decimalSeparator, Range<float> range);

}  // namespace quindle
