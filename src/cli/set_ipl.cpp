#include "cli/set_groups.h"
#include "core/ipl_limits.h"

namespace quindle::cli {

namespace {

class IplGroup : public SetGroup {
public:
    const char* Name() const override { return "ipl"; }

    void AddOptions(CLI::App& command) override {
        command.add_option("--ipl-static", static_, "static IPL objects (7000 or more)")->group("ipl");
        command.add_option("--ipl-dynamic", dynamic_, "dynamic IPL objects (2340 or more)")->group("ipl");
        command.add_option("--draw-distance", drawDistance_, "draw distance of map objects (300 .. 10000)")
            ->group("ipl");
    }

    bool Given() const override { return static_ || dynamic_ || drawDistance_; }

    std::vector<OptionText> OptionTexts() override {
        return {{"--ipl-static", &static_}, {"--ipl-dynamic", &dynamic_}, {"--draw-distance", &drawDistance_}};
    }

    std::string InvalidMessage(const std::string& text) const override { return "ipl: " + text + kValueInvalid; }

    // In the window's order; the first failure ends the check and names its text.
    void Validate(const CurrentValues& current) override {
        try {
            values_.shownStatic = CheckedInteger(static_, current.ipl.shownStatic, kIplStaticRange);
            values_.shownDynamic = CheckedInteger(dynamic_, current.ipl.shownDynamic, kIplDynamicRange);
            values_.drawDistance = CheckedFloat(drawDistance_, current.ipl.drawDistance, kDrawDistanceRange);
        } catch (const InvalidValue& invalid) {
            throw UsageError(InvalidMessage(invalid.what()));
        }
    }

    void Apply(ExecutableImage& image) override { WriteIplLimits(image, values_); }

private:
    std::optional<std::string> static_, dynamic_, drawDistance_;
    IplLimits values_;
};

}  // namespace

std::unique_ptr<SetGroup> MakeIplGroup() { return std::make_unique<IplGroup>(); }

}  // namespace quindle::cli
