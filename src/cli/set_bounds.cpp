#include "cli/set_groups.h"
#include "core/bounds.h"

namespace quindle::cli {

namespace {

// Its values in the order of its rows: north, south, east, west, height.
class BoundsGroup : public SetGroup {
public:
    BoundsGroup() : SetGroup(LimitGroup::Bounds) {}

    std::string InvalidMessage(const std::string& /*text*/) const override { return kBoundsInvalidMessage; }

    void Validate(const CurrentValues& current) override {
        const bool needsBounds = !Text(0) || !Text(1) || !Text(2) || !Text(3);
        if ((needsBounds && !current.bounds) || (!Text(4) && !current.height)) {
            throw Refusal("The current boundaries cannot be read from this executable (their anchor was not found); "
                          "give all five bound options.");
        }
        const std::vector<double> v = CheckedValues(current);
        values_ = {.north = static_cast<float>(v[0]), .south = static_cast<float>(v[1]),
                   .east = static_cast<float>(v[2]), .west = static_cast<float>(v[3])};
        height_ = static_cast<float>(v[4]);
    }

    void Apply(ExecutableImage& image) override {
        WriteBounds(image, values_.north, values_.south, values_.east, values_.west, height_);
    }

private:
    Bounds values_;
    float height_ = 0;
};

}  // namespace

std::unique_ptr<SetGroup> MakeBoundsGroup() { return std::make_unique<BoundsGroup>(); }

}  // namespace quindle::cli
