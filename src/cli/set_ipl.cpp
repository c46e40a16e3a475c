#include "cli/set_groups.h"
#include "patches/ipl_limits.h"

namespace quindle::cli {

namespace {

class IplGroup : public SetGroup {
public:
    IplGroup() : SetGroup(LimitGroup::Ipl) {}

    std::string InvalidMessage(const std::string& text) const override { return "ipl: " + text + kValueInvalid; }

    // In the window's order; the first failure ends the check and names its text.
    void Validate(const CurrentValues& current) override {
        const PerLimit<double> v = CheckedValues(current);
        values_ = {static_cast<std::int32_t>(v[Limit::IplStatic]), static_cast<std::int32_t>(v[Limit::IplDynamic]),
                   static_cast<float>(v[Limit::DrawDistance])};
    }

    void Apply(ExecutableImage& image) override { WriteIplLimits(image, values_); }

private:
    IplLimits values_;
};

}  // namespace

std::unique_ptr<SetGroup> MakeIplGroup() { return std::make_unique<IplGroup>(); }

}  // namespace quindle::cli
