#include "cli/set_groups.h"
#include "core/ipl_limits.h"

namespace quindle::cli {

namespace {

// Its values in the order of its rows: static objects, dynamic objects, draw distance.
class IplGroup : public SetGroup {
public:
    IplGroup() : SetGroup(LimitGroup::Ipl) {}

    std::string InvalidMessage(const std::string& text) const override { return "ipl: " + text + kValueInvalid; }

    // In the window's order; the first failure ends the check and names its text.
    void Validate(const CurrentValues& current) override {
        const std::vector<double> v = CheckedValues(current);
        values_ = {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<float>(v[2])};
    }

    void Apply(ExecutableImage& image) override { WriteIplLimits(image, values_); }

private:
    IplLimits values_;
};

}  // namespace

std::unique_ptr<SetGroup> MakeIplGroup() { return std::make_unique<IplGroup>(); }

}  // namespace quindle::cli
