#include <optional>
#include <string>

#include "cli/set_groups.h"
#include "core/map_limits.h"
#include "text/text.h"

namespace quindle::cli {

namespace {

class MapGroup : public SetGroup {
public:
    const char* Name() const override { return "map"; }

    void AddOptions(CLI::App& command) override {
        command.add_option("--ide", ide_, "IDE object definitions (3885 .. 32768)")->group("map");
        command.add_option("--tobj", tobj_, "time objects (385 .. 32768)")->group("map");
        command.add_option("--2dfx", twoDfx_, "2dfx objects (1210 .. 100000)")->group("map");
        command.add_option("--ids", id_, "ID numbers (6500 .. 32768)")->group("map");
        command.add_option("--txds", txd_, "TXD numbers (1385 .. 30000)")->group("map");
    }

    bool Given() const override { return ide_ || tobj_ || twoDfx_ || id_ || txd_; }

    std::vector<OptionText> OptionTexts() override {
        return {{"--ide", &ide_}, {"--tobj", &tobj_}, {"--2dfx", &twoDfx_}, {"--ids", &id_}, {"--txds", &txd_}};
    }

    std::string InvalidMessage(const std::string& /*text*/) const override { return kMapLimitsInvalidMessage; }

    void Validate(const CurrentValues& current) override {
        const bool readable = current.objects.ide && current.objects.tobj && current.objects.twoDfx &&
                              current.ids.ids && current.ids.txds;
        if (!readable && !(ide_ && tobj_ && twoDfx_ && id_ && txd_)) {
            throw Refusal("The current map limits cannot be read from this executable (an anchor was not found); "
                          "give all five map options.");
        }
        try {
            values_ = {Value(ide_, current.objects.ide), Value(tobj_, current.objects.tobj),
                       Value(twoDfx_, current.objects.twoDfx), Value(id_, current.ids.ids),
                       Value(txd_, current.ids.txds)};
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

    std::optional<std::string> ide_, tobj_, twoDfx_, id_, txd_;
    MapLimitValues values_{};
};

}  // namespace

std::unique_ptr<SetGroup> MakeMapGroup() { return std::make_unique<MapGroup>(); }

}  // namespace quindle::cli
