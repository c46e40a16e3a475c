#include "cli/set_groups.h"
#include "core/bounds.h"
#include "core/limits.h"
#include "text/text.h"

namespace quindle::cli {

namespace {

class BoundsGroup : public SetGroup {
public:
    const char* Name() const override { return "bounds"; }

    void AddOptions(CLI::App& command) override {
        command.add_option("--north", north_, "north bound (2000 .. 1000000)")->group("bounds");
        command.add_option("--south", south_, "south bound (-1000000 .. -2000)")->group("bounds");
        command.add_option("--east", east_, "east bound (1600 .. 1000000)")->group("bounds");
        command.add_option("--west", west_, "west bound (-1000000 .. -2400)")->group("bounds");
        command.add_option("--height", height_, "aircraft height limit (80 .. 80000)")->group("bounds");
    }

    bool Given() const override { return north_ || south_ || east_ || west_ || height_; }

    std::vector<OptionText> OptionTexts() override {
        return {{"--north", &north_}, {"--south", &south_}, {"--east", &east_}, {"--west", &west_},
                {"--height", &height_}};
    }

    std::string InvalidMessage(const std::string& /*text*/) const override { return kBoundsInvalidMessage; }

    void Validate(const CurrentValues& current) override {
        const bool needsBounds = !north_ || !south_ || !east_ || !west_;
        if ((needsBounds && !current.bounds) || (!height_ && !current.height)) {
            throw Refusal("The current boundaries cannot be read from this executable (their anchor was not found); "
                          "give all five bound options.");
        }
        // In the window's order; the first failure ends the check.
        try {
            values_.north = Checked(north_, current.bounds ? current.bounds->north : 0, kNorthRange);
            values_.south = Checked(south_, current.bounds ? current.bounds->south : 0, kSouthRange);
            values_.east = Checked(east_, current.bounds ? current.bounds->east : 0, kEastRange);
            values_.west = Checked(west_, current.bounds ? current.bounds->west : 0, kWestRange);
            height_value_ = Checked(height_, current.height.value_or(0), kHeightRange);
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

    std::optional<std::string> north_, south_, east_, west_, height_;
    Bounds values_;
    float height_value_ = 0;
};

}  // namespace

std::unique_ptr<SetGroup> MakeBoundsGroup() { return std::make_unique<BoundsGroup>(); }

}  // namespace quindle::cli
