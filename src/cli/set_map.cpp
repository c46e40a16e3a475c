#include <optional>
#include <string>

#include "cli/set_groups.h"
#include "core/map_limits.h"
#include "text/text.h"

namespace quindle::cli {

namespace {

// Its values in the order of its rows: IDE, TOBJ, 2dfx, ID, TXD.
class MapGroup : public SetGroup {
public:
    MapGroup() : SetGroup(LimitGroup::Map) {}

    std::string InvalidMessage(const std::string& /*text*/) const override { return kMapLimitsInvalidMessage; }

    void Validate(const CurrentValues& current) override {
        const bool readable = current.objects.ide && current.objects.tobj && current.objects.twoDfx &&
                              current.ids.ids && current.ids.txds;
        if (!readable && !(Text(0) && Text(1) && Text(2) && Text(3) && Text(4))) {
            throw Refusal("The current map limits cannot be read from this executable (an anchor was not found); "
                          "give all five map options.");
        }
        const std::vector<double> v = CheckedValues(current);
        values_ = {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]),
                   static_cast<std::int32_t>(v[3]), static_cast<std::int32_t>(v[4])};
    }

    void Apply(ExecutableImage& image) override {
        PatchMapLimits(image, values_.ide, values_.tobj, values_.twoDfx, values_.id, values_.txd);
    }

    std::string ReportSuffix(const ExecutableImage& before, const ExecutableImage& after) const override {
        return ", image grown by " + std::to_string(std::int64_t{after.ImageEnd()} - before.ImageEnd()) + " bytes";
    }

private:
    MapLimitValues values_{};
};

}  // namespace

std::unique_ptr<SetGroup> MakeMapGroup() { return std::make_unique<MapGroup>(); }

}  // namespace quindle::cli
