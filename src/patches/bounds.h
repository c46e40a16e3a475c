// World boundaries: reading them back, and the update that writes them everywhere the game keeps
// them (the places are data, in bounds_sites.h).
#pragma once

#include <array>
#include <optional>

#include "patches/sites/bounds_sites.h"
#include "pe/image.h"

namespace quindle {

// The one message for a boundary group with any value not a number or out of range; the
// window and the command line show it alike.
inline constexpr char kBoundsInvalidMessage[] =
    "One or more boundaries are invalid or out of range.\n\nMake sure all the values are entered\ncorrectly and try "
    "again.";

// The four bounds at BoundsAnchor, or nothing when the anchor is absent.
std::optional<Bounds> ReadBounds(const ExecutableImage& image);
// The aircraft height limit at HeightAnchor, or nothing when the anchor is absent.
std::optional<float> ReadHeight(const ExecutableImage& image);
// True once the grid instructions read the shared constants (the probe is gone).
bool IsRedirected(const ExecutableImage& image);

// The smaller extent widened to the larger one, half on each side (single precision).
Bounds SquareBounds(const Bounds& bounds);

// Writes new bounds and the aircraft height limit everywhere the game keeps them,
// redirecting the grid instructions first when the image has not been redirected yet.
// Expects values that passed the range checks. Runs as a transaction: when an anchor or
// a grid instruction is missing (Refusal) nothing is written.
void WriteBounds(ExecutableImage& image, float north, float south, float east, float west, float height);

// Points every listed grid instruction at the shared triple (once per image).
void RedirectSectorConstants(ExecutableImage& image);

}  // namespace quindle
