/*
 * Checks and writes the five boundary values as one group. Validate merges the option texts with
 * the values read from the executable and stores them as floats; Apply writes those stored values,
 * so it must come after a successful Validate.
 */
#include "cli/set_groups.h"
#include "patches/bounds.h"

namespace quindle::cli {

namespace {

// Its values in the order of its rows: north, south, east, west, height.
class BoundsGroup : public SetGroup {
public:
    BoundsGroup() : SetGroup(LimitGroup::Bounds) {}

    std::string InvalidMessage(const std::string& /*text*/) const override { return kBoundsInvalidMessage; }

    void Validate(const CurrentValues& current) override {
        // A limit is missing only when it has neither a text nor a current value. This test comes
        // before CheckedValues, which puts 0 in place of a missing value: with only north given
        // and south unreadable, south would go in as 0.
        const auto unreadable = [&](Limit limit) { return !Text(limit) && !current.values[limit]; };
        if (unreadable(Limit::North) || unreadable(Limit::South) || unreadable(Limit::East) ||
            unreadable(Limit::West) || unreadable(Limit::Height)) {
            throw Refusal(
                "The current boundaries cannot be read from this executable (their anchor was not found); "
                "give all five bound options.");
        }
        const PerLimit<double> v = CheckedValues(current);
        values_ = {.north = static_cast<float>(v[Limit::North]),
                   .south = static_cast<float>(v[Limit::South]),
                   .east = static_cast<float>(v[Limit::East]),
                   .west = static_cast<float>(v[Limit::West])};
        height_ = static_cast<float>(v[Limit::Height]);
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
