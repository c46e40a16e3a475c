// The images the processor checks run on: built stock images of the reference layout, the
// variants, and the executable told by its length.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "core/image.h"

namespace quindle::test {

struct Layout {
    const char* name;  // letters and digits only: it names the test
    Variant variant;
    std::int32_t length;  // 0: the builder's natural length
};

inline constexpr std::array<Layout, 6> kLayouts{{
    {"Reference", Variant::Reference, 0},
    {"Variant1", Variant::Variant1, 0},
    {"Variant2", Variant::Variant2, 0},
    {"Variant3", Variant::Variant3, 0},
    {"Variant4", Variant::Variant4, 0},
    {"Length4395987", Variant::Reference, kSizeVariantLength},
}};

// Some code an update writes names a game data place by its reference-layout address, as the
// game's own instructions name it: the shared triple in the redirected grid instructions, the
// test action's two constants. The updates store the values there through the translation,
// which leaves those places unshifted only in these layouts; in variants 1, 2 and 4 (as the
// builder lays them out) the values land 80, 80 and 64 bytes away from what the code reads.
// A real variant's own instructions would name the shifted places, so there the updates would
// find nothing they look for and refuse (docs/architecture.md, "Code the updates write").
inline constexpr std::array<Layout, 3> kReferenceAddressLayouts{{
    {"Reference", Variant::Reference, 0},
    {"Variant3", Variant::Variant3, 0},
    {"Length4395987", Variant::Reference, kSizeVariantLength},
}};

inline void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

struct LayoutName {
    template <typename Info>
    std::string operator()(const Info& info) const { return info.param.name; }
};

}  // namespace quindle::test
