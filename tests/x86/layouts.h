// The images the processor checks run on: built stock images of the reference layout, the
// variants, and the executable told by its length.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "core/image.h"

namespace quindle::testing {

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

// The code the boundary and map-limit updates write names fixed reference addresses: the
// shared triple in the redirected grid instructions, the game's two routines in the ID search
// code's calls. The address translation leaves those places unshifted only in these layouts;
// in variants 1, 2 and 4 they lie 80, 80 and 64 bytes away (as the builder lays them out), so
// the code run there reaches other bytes.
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

}  // namespace quindle::testing
