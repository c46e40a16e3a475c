// The five map limits as the window's fields give them: checked as every group is, then applied.
#include "core/limit_checks.h"
#include "core/map_limits.h"

namespace quindle {

MapLimitValues ToCheckedMapLimits(const std::array<std::string_view, 5>& texts) {
    std::vector<GivenOrKept> given;
    for (const std::string_view text : texts) given.push_back({std::string(text)});
    const std::vector<double> v = CheckedGroup(LimitGroup::Map, given, NumberSyntax{});
    return {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]),
            static_cast<std::int32_t>(v[3]), static_cast<std::int32_t>(v[4])};
}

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
