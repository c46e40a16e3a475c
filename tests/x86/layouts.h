// The images every processor check runs on: the reference layout, a variant, and the
// executable told by its length.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/image.h"

namespace quindle::testing {

struct Layout {
    const char* name;  // letters and digits only: it names the test
    Variant variant;
    std::int32_t length;  // 0: the builder's natural length
};

inline constexpr std::array<Layout, 3> kLayouts{{
    {"Reference", Variant::Reference, 0},
    {"Variant3", Variant::Variant3, 0},
    {"Length4395987", Variant::Reference, kSizeVariantLength},
}};

struct LayoutName {
    template <typename Info>
    std::string operator()(const Info& info) const { return info.param.name; }
};

}  // namespace quindle::testing
