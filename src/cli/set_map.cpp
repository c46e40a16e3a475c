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
        try {
            values_ = {Value(Text(0), current.objects.ide), Value(Text(1), current.objects.tobj),
                       Value(Text(2), current.objects.twoDfx), Value(Text(3), current.ids.ids),
                       Value(Text(4), current.ids.txds)};
            CheckMapLimitRanges(values_);
        } catch (const EConvertError&) {
            throw UsageError(InvalidMessage({}));
        }
    }

    void Apply(ExecutableImage& image) override {
        PatchMapLimits(image, values_.ide, values_.tobj, values_.twoDfx, values_.id, values_.txd);
    }

    std::string ReportSuffix(const ExecutableImage& before, const ExecutableImage& after) const override {
        return ", image grown by " + std::to_string(std::int64_t{after.ImageEnd()} - before.ImageEnd()) + " bytes";
    }

private:
    static std::int32_t Value(const std::optional<std::string>& given, const std::optional<std::int32_t>& kept) {
        return given ? ParseInteger(*given) : kept.value_or(0);
    }

    MapLimitValues values_{};
};

}  // namespace

std::unique_ptr<SetGroup> MakeMapGroup() { return std::make_unique<MapGroup>(); }

}  // namespace quindle::cli
