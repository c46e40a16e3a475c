// The built images tests run on: the reference layout, the four variants, and the executable
// told by its length. Tests over them are parameterised by these rows, one test per layout.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "pe/image.h"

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

// Every variant at its natural length, for what the length does not change.
inline constexpr std::array<Layout, 5> kVariantLayouts{{
    kLayouts[0],
    kLayouts[1],
    kLayouts[2],
    kLayouts[3],
    kLayouts[4],
}};

// Every variant at its natural length and at the length that tells one executable apart.
inline constexpr std::array<Layout, 10> kVariantsAndLengths{{
    kLayouts[0],
    kLayouts[1],
    kLayouts[2],
    kLayouts[3],
    kLayouts[4],
    {"ReferenceLong", Variant::Reference, kSizeVariantLength},
    {"Variant1Long", Variant::Variant1, kSizeVariantLength},
    {"Variant2Long", Variant::Variant2, kSizeVariantLength},
    {"Variant3Long", Variant::Variant3, kSizeVariantLength},
    {"Variant4Long", Variant::Variant4, kSizeVariantLength},
}};

inline void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

struct LayoutName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

// A test run once per layout of a list.
class InLayouts : public ::testing::TestWithParam<Layout> {
protected:
    Variant variant() const { return GetParam().variant; }
    std::int32_t length() const { return GetParam().length; }
};

}  // namespace quindle::test
