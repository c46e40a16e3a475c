// The five map limits as the window's fields give them: checked as every group is, then applied.
#include "limits/limit_checks.h"
#include "patches/map_limits.h"

namespace quindle {

MapLimitValues ToCheckedMapLimits(const PerLimit<std::string>& texts) {
    std::vector<GivenOrKept> given;
    for (const LimitRow& row : RowsOf(LimitGroup::Map)) given.push_back({texts[row.limit]});
    return MapLimitValuesFrom(CheckedGroup(LimitGroup::Map, given, NumberSyntax{}));
}

// Values are picked by limit, so row order does not matter here. The cast drops any fraction and
// is defined only for values that fit 32 bits, hence the need for checked input.
MapLimitValues MapLimitValuesFrom(const PerLimit<double>& checked) {
    const auto count = [&](Limit limit) { return static_cast<std::int32_t>(checked[limit]); };
    return {count(Limit::Ide), count(Limit::Tobj), count(Limit::TwoDfx), count(Limit::Ids), count(Limit::Txds)};
}

bool ApplyMapLimits(ExecutableImage& image, const PerLimit<std::string>& texts) {
    MapLimitValues v{};
    try {
        // All five texts are converted before the image is touched, so a bad last field cannot
        // leave the first four applied.
        v = ToCheckedMapLimits(texts);
    } catch (const EConvertError&) {
        return false;
    }
    PatchMapLimits(image, v.ide, v.tobj, v.twoDfx, v.id, v.txd);
    return true;
}

}  // namespace quindle
