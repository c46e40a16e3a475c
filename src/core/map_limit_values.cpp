// The five map limits as the window's fields give them: converted, range-checked, applied.
#include "core/limits.h"
#include "core/map_limits.h"
#include "text/text.h"

namespace quindle {

namespace {

// The order is that of InFieldOrder and of the texts: an index stands for the same limit in all
// three.
constexpr std::array<Range<std::int32_t>, 5> kMapLimitRanges{kIdeRange, kTobjRange, kTwoDfxRange, kIdRange,
                                                             kTxdRange};

std::array<std::int32_t, 5> InFieldOrder(const MapLimitValues& v) { return {v.ide, v.tobj, v.twoDfx, v.id, v.txd}; }

}  // namespace

// The first text that ToCheckedInt rejects ends the conversion with its exception, so a result has
// all five values in range.
MapLimitValues ToCheckedMapLimits(const std::array<std::string_view, 5>& texts) {
    std::array<std::int32_t, 5> v{};
    for (std::size_t i = 0; i < texts.size(); ++i) v[i] = ToCheckedInt(texts[i], kMapLimitRanges[i]);
    return {v[0], v[1], v[2], v[3], v[4]};
}

void CheckMapLimitRanges(const MapLimitValues& values) {
    const auto v = InFieldOrder(values);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!kMapLimitRanges[i].Contains(v[i])) throw EConvertError();
    }
}

// False means that a text was rejected, before the image was touched. Exceptions from
// PatchMapLimits pass through to the caller, and true does not tell whether the image grew.
bool ApplyMapLimits(ExecutableImage& image, const std::array<std::string_view, 5>& texts) {
    MapLimitValues v{};
    try {
        v = ToCheckedMapLimits(texts);
    } catch (const EConvertError&) {
        return false;
    }
    PatchMapLimits(image, v.ide, v.tobj, v.twoDfx, v.id, v.txd);
    return true;
}

}  // namespace quindle

