// The value groups of `quindle-cli set`, each applied exactly as the window's update of
// that group. Each group lives in a file of its own (set_<group>.cpp).
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"
#include "core/limits.h"
#include "core/open_sequence.h"

namespace quindle::cli {

// Bad usage or an invalid value: exit 1, nothing written.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One option of a group and the text it holds: what the command line gave, or the value the
// limits profiles resolve to (cli/profile.h). The group reads its values from these texts alone.
struct OptionText {
    std::string_view option;  // as on the command line: "--north"
    std::optional<std::string>* text;
};

class SetGroup {
public:
    virtual ~SetGroup() = default;
    // As the report line names it: "bounds", "map", "ipl", "streaming", "nodes".
    virtual const char* Name() const = 0;
    virtual void AddOptions(CLI::App& command) = 0;
    virtual bool Given() const = 0;
    virtual std::vector<OptionText> OptionTexts() = 0;
    // The window's message for the group when `text` is not a number or out of range (some
    // groups name the text, some do not).
    virtual std::string InvalidMessage(const std::string& text) const = 0;
    // Converts and checks the group's values, taking the current ones for options not
    // given; throws UsageError with the window's message for the group.
    virtual void Validate(const CurrentValues& current) = 0;
    // Applies the validated values (Refusal or InvalidOffsetAbort when the executable does
    // not hold what the patch expects).
    virtual void Apply(ExecutableImage& image) = 0;
    // Added to the report line, e.g. the map group's growth of the image.
    virtual std::string ReportSuffix(const ExecutableImage& /*before*/, const ExecutableImage& /*after*/) const {
        return {};
    }
};

// Every group, in the order they are applied.
std::vector<std::unique_ptr<SetGroup>> MakeSetGroups();

std::unique_ptr<SetGroup> MakeBoundsGroup();
std::unique_ptr<SetGroup> MakeMapGroup();
std::unique_ptr<SetGroup> MakeIplGroup();
std::unique_ptr<SetGroup> MakeStreamingGroup();
std::unique_ptr<SetGroup> MakeNodesGroup();

// Numbers on the command line: C locale, optional sign and exponent ("4e3", "+2000").
// Throw EConvertError on anything else.
double ParseNumber(const std::string& text);
// An integer option: a whole number in the 32-bit range, exponent form included.
std::int32_t ParseInteger(const std::string& text);

// What follows the failing text in the message of a group whose fields each name it.
inline constexpr char kValueInvalid[] = ": Value invalid or out of range";

// A value that failed its conversion or range check; what() is the text that failed: the
// option as given, or the kept value as the window shows it.
class InvalidValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A group's value: the option when given (read as the window reads its field), else the kept
// current value; either must lie in the range, or InvalidValue is thrown.
std::int32_t CheckedInteger(const std::optional<std::string>& given, std::int32_t kept, Range<std::int32_t> range);
float CheckedFloat(const std::optional<std::string>& given, float kept, Range<float> range);

}  // namespace quindle::cli
