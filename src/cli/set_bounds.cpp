#include "cli/set_groups.h"
#include "core/bounds.h"
#include "core/limits.h"
#include "text/text.h"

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
        // In the window's order; the first failure ends the check.
        try {
            values_.north = Checked(Text(0), current.bounds ? current.bounds->north : 0, kNorthRange);
            values_.south = Checked(Text(1), current.bounds ? current.bounds->south : 0, kSouthRange);
            values_.east = Checked(Text(2), current.bounds ? current.bounds->east : 0, kEastRange);
            values_.west = Checked(Text(3), current.bounds ? current.bounds->west : 0, kWestRange);
            height_value_ = Checked(Text(4), current.height.value_or(0), kHeightRange);
        } catch (const EConvertError&) {
            throw UsageError(InvalidMessage({}));
        }
    }

    void Apply(ExecutableImage& image) override {
        WriteBounds(image, values_.north, values_.south, values_.east, values_.west, height_value_);
    }

private:
    // A given option is read as the window reads a field; a kept value is the stored float.
    static float Checked(const std::optional<std::string>& given, float kept, Range<float> range) {
        if (!given) {
            if (!range.Contains(kept)) throw EConvertError();
            return kept;
        }
        return ToCheckedFloat(*given, '.', range);
    }

    Bounds values_;
    float height_value_ = 0;
};

}  // namespace

std::unique_ptr<SetGroup> MakeBoundsGroup() { return std::make_unique<BoundsGroup>(); }

}  // namespace quindle::cli
