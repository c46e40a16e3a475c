// The grid-conversion instructions that the first boundary update points at one shared
// triple of constants. Each row is one copy of the constants: the operand addresses of its
// multiply (fmul dword [a]) and of its x and y adds (fadd dword [a]), each with the hit
// numbers that are rewritten (hits counted from 0 in ascending offset order, by the
// search's own matching rule, at the moment of the search). Stock addresses.
#pragma once

#include <array>
#include <cstdint>

namespace quindle {

struct HitRange {
    std::int16_t first;  // inclusive
    std::int16_t last;   // inclusive
};

struct RedirectPattern {
    std::int32_t operand;
    std::array<HitRange, 2> ranges;  // a second range only where a row needs one
    std::int8_t rangeCount;
};

struct RedirectRow {
    RedirectPattern multiply;
    RedirectPattern addX;
    RedirectPattern addY;
};

inline constexpr std::uint8_t kFmul[2] = {0xD8, 0x0D};
inline constexpr std::uint8_t kFadd[2] = {0xD8, 0x05};

// The shared triple the redirected instructions read.
inline constexpr std::int32_t kSectorScale = 0x69124C;
inline constexpr std::int32_t kSectorOffsetX = 0x691250;
inline constexpr std::int32_t kSectorOffsetY = 0x691254;

// In the executable told by its length, every operand from this address up lies 8 higher.
inline constexpr std::int32_t kSizeVariantOperandsFrom = 0x68F660;

constexpr RedirectPattern P(std::int32_t operand, int first, int last) {
    return {operand, {{{static_cast<std::int16_t>(first), static_cast<std::int16_t>(last)}, {0, -1}}}, 1};
}

// Rows 1 to 9, then row 10 (below), then rows 11 to 20.
inline constexpr std::array<RedirectRow, 9> kRedirectRowsBefore{{
    {P(0x686B9C, 0, 17), P(0x686BA0, 0, 8), P(0x686BA4, 0, 8)},      // row 1
    {P(0x6871B0, 0, 11), P(0x6871B4, 0, 5), P(0x687138, 0, 5)},      // row 2
    {P(0x6876B4, 0, 3), P(0x6876B8, 0, 1), P(0x6876BC, 0, 1)},       // row 3
    {P(0x68AE88, 6, 9), P(0x68AECC, 0, 1), P(0x68ADFC, 0, 1)},       // row 4
    {P(0x68B348, 0, 5), P(0x68B34C, 0, 2), P(0x68B350, 0, 2)},       // row 5
    {P(0x68B4C8, 0, 11), P(0x68B4CC, 0, 5), P(0x68B4D0, 0, 5)},      // row 6
    {P(0x68F660, 0, 11), P(0x68F664, 0, 5), P(0x68F668, 0, 5)},      // row 7
    {P(0x68F74C, 13, 16), P(0x68F768, 0, 1), P(0x68F76C, 0, 1)},     // row 8
    {P(0x690230, 0, 30), P(0x690234, 0, 15), P(0x690238, 0, 14)},    // row 9
}};

// Row 10: after rows 1 to 9, the multiplies that read SectorScale (its own readers and the
// ones just redirected); hits 147 and 148 are pointed at row 4's scale copy, which keeps
// the stock scale, so those two instructions keep the stock grid.
inline constexpr RedirectPattern kRow10Multiply = P(kSectorScale, 147, 148);
inline constexpr std::int32_t kRow10Target = 0x68AE88;

inline constexpr std::array<RedirectRow, 10> kRedirectRowsAfter{{
    {P(0x691A8C, 0, 7), P(0x691A90, 0, 3), P(0x691A94, 0, 3)},       // row 11
    {{0x691EDC, {{{0, 3}, {6, 9}}}, 2}, P(0x691EE0, 0, 3), P(0x691EE4, 0, 3)},  // row 12
    {P(0x69282C, 0, 3), P(0x692904, 0, 1), P(0x692908, 0, 1)},       // row 13
    {P(0x694EA0, 0, 3), P(0x694EA4, 0, 1), P(0x694DDC, 0, 1)},       // row 14
    {P(0x6974A4, 0, 3), P(0x6974A8, 0, 1), P(0x6974AC, 0, 1)},       // row 15
    {P(0x698DE8, 0, 7), P(0x698DEC, 0, 3), P(0x698DC0, 0, 3)},       // row 16
    {P(0x69A65C, 0, 7), P(0x69A660, 0, 3), P(0x69A664, 0, 3)},       // row 17
    {P(0x69B284, 0, 3), P(0x69B288, 0, 1), P(0x69B28C, 0, 1)},       // row 18
    {P(0x69C704, 0, 3), P(0x69C708, 0, 1), P(0x69C70C, 0, 1)},       // row 19
    {P(0x69CC9C, 0, 1), P(0x69CCA0, 0, 0), P(0x69CCA4, 0, 0)},       // row 20
}};

// Instructions rewritten by a first update: 316 in all.
constexpr int CountRewritten(const RedirectPattern& p) {
    int n = 0;
    for (int i = 0; i < p.rangeCount; ++i) n += p.ranges[static_cast<std::size_t>(i)].last - p.ranges[static_cast<std::size_t>(i)].first + 1;
    return n;
}
constexpr int CountRewritten() {
    int n = CountRewritten(kRow10Multiply);
    for (const auto& r : kRedirectRowsBefore) n += CountRewritten(r.multiply) + CountRewritten(r.addX) + CountRewritten(r.addY);
    for (const auto& r : kRedirectRowsAfter) n += CountRewritten(r.multiply) + CountRewritten(r.addX) + CountRewritten(r.addY);
    return n;
}
static_assert(CountRewritten() == 316);

}  // namespace quindle
