// Map limits (IDE, TOBJ, 2dfx, ID, TXD): where the image keeps the current counts, and the
// update that moves the five arrays into memory added at the end of the game's image.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "limits/limit_table.h"
#include "patches/sites/map_limit_sites.h"
#include "pe/image.h"

namespace quindle {

inline constexpr char kMapLimitsInvalidMessage[] =
    "One or more limits are invalid or out of range.\n\nMake sure the values are correct and try again.";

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

// The five limits in the order the window reads its fields.
struct MapLimitValues {
    std::int32_t ide;
    std::int32_t tobj;
    std::int32_t twoDfx;
    std::int32_t id;
    std::int32_t txd;
};

// The five limits out of a checked group's values (limits/limit_checks.h).
MapLimitValues MapLimitValuesFrom(const PerLimit<double>& checked);

// The texts of the fields IDEs, Tobjs, Obj2dfx, IDs and TXDs, each at its limit (the other limits'
// texts are not read), checked as every group's values are (limits/limit_checks.h) in the order of
// the group's rows; the first that is not an integer or lies outside its range raises EConvertError.
MapLimitValues ToCheckedMapLimits(const PerLimit<std::string>& texts);

// The update of the Map Limits group: false (nothing written) when a text is rejected, true
// after the arrays have been moved. Refusal or InvalidOffsetAbort pass through, with nothing
// written.
bool ApplyMapLimits(ExecutableImage& image, const PerLimit<std::string>& texts);

// The growth asked for an array of `bytes` bytes: whole pages, always at least one more than
// the bytes need (an exact multiple of 4096 still gets a page more).
constexpr std::int32_t PagesFor(std::int32_t bytes) { return (bytes / 4096 + 1) * 4096; }

// True when an earlier update moved the arrays (the stored IDE count is not the game's own).
// Refusal when ObjectCountAnchor is missing.
bool AlreadyPatched(const ExecutableImage& image);

// The ID search code as it must stand in this image: the designed bytes with each call's
// displacement reaching its routine where the opened variant has it. The routines lie above the
// variants' first shift and the code below it, so in variants 1, 2 and 4 the designed
// displacements would land 80 bytes below, 80 and 64 bytes above the routines.
std::array<std::uint8_t, kIdSearchPatch.size()> IdSearchCodeFor(const ExecutableImage& image);

// Moves the three object pools and the two ID tables to new memory at ImageEnd and rewrites
// every site that holds their addresses, counts and sizes; installs the ID search code the
// first time. Expects counts within their ranges and the section table read. Runs as a
// transaction: a site that does not hold what the stock game holds (InvalidOffsetAbort naming
// it), or a reference that cannot be located (Refusal), leaves the image as it was. Returns
// the result of the last growth.
bool PatchMapLimits(ExecutableImage& image, std::int32_t ide, std::int32_t tobj, std::int32_t twoDfx, std::int32_t id,
                    std::int32_t txd);

}  // namespace quindle
