// The layouts the processor's checks run on (support/layouts.h), and those where the code an
// update writes can name the game's data by its reference-layout address.
#pragma once

#include <array>

#include "support/layouts.h"

namespace quindle::test {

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

}  // namespace quindle::test
