/*
 * Checks the five map limits together and patches them into the image. Validate stores the
 * converted values that Apply passes on, so it must run first; ReportSuffix then tells how far the
 * image end moved.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "cli/set_groups.h"
#include "patches/map_limits.h"
#include "text/text.h"

namespace quindle::cli {

namespace {

class MapGroup : public SetGroup {
public:
    MapGroup() : SetGroup(LimitGroup::Map) {}

    std::string InvalidMessage(const std::string& /*text*/) const override { return kMapLimitsInvalidMessage; }

    void Validate(const CurrentValues& current) override {
        const auto rows = RowsOf(LimitGroup::Map);
        const bool readable = std::all_of(rows.begin(), rows.end(),
                                          [&](const LimitRow& r) { return current.values[r.limit].has_value(); });
        const bool allGiven =
            std::all_of(rows.begin(), rows.end(), [&](const LimitRow& r) { return Text(r.limit).has_value(); });
        // Stricter than the bounds group: one unreadable value calls for all five options, even
        // when that very value is given. With txd unreadable, giving txd alone is still refused.
        if (!readable && !allGiven) {
            throw Refusal(
                "The current map limits cannot be read from this executable (an anchor was not found); "
                "give all five map options.");
        }
        values_ = MapLimitValuesFrom(CheckedValues(current));
    }

    void Apply(ExecutableImage& image) override {
        PatchMapLimits(image, values_.ide, values_.tobj, values_.twoDfx, values_.id, values_.txd);
    }

    std::string ReportSuffix(const ExecutableImage& before, const ExecutableImage& after) const override {
        // Widened to 64 bits before subtracting, so the difference is signed; an end moving from
        // 7000000 to 7004096 gives 4096.
        return ", image grown by " + std::to_string(std::int64_t{after.ImageEnd()} - before.ImageEnd()) + " bytes";
    }

private:
    MapLimitValues values_{};
};

}  // namespace

std::unique_ptr<SetGroup> MakeMapGroup() { return std::make_unique<MapGroup>(); }

}  // namespace quindle::cli
