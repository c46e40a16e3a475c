// One check of every group's values, for the window and the command line alike: each value is
// converted as its front end writes numbers, narrowed to what the group holds, and held to its
// row's range, in the order of the group's rows; the first that fails ends the check.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "limits/limit_table.h"
#include "text/text.h"

namespace quindle {

// How a front end writes numbers: the window in the user's decimal separator, whole numbers as
// StrToInt reads them; the command line with '.', whole numbers also in exponent form ("4e3").
struct NumberSyntax {
    char decimalSeparator = '.';
    bool exponentIntegers = false;
};
inline constexpr NumberSyntax kCommandLineNumbers{'.', true};

// A value as a front end has it: the text of its field or option; or, for an option the command
// line does not give, the value the executable holds now, which must lie in the range too.
struct GivenOrKept {
    std::optional<std::string> text;
    double kept = 0;
};

// The value that failed its conversion or range check; what() is its text, or the kept value as
// the window shows it.
class InvalidValue : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// What follows the failing text in the messages of the groups whose fields each name it.
inline constexpr char kValueInvalid[] = ": Value invalid or out of range";

// A whole number in the 32-bit range as `syntax` writes it; EConvertError otherwise.
std::int32_t ToInteger(std::string_view text, NumberSyntax syntax);

// The value `row` holds for `value` (a float limit's value narrowed to single precision);
// InvalidValue when it is not a number or lies outside the row's range.
double CheckedValue(const LimitRow& row, const GivenOrKept& value, NumberSyntax syntax);

// A value as the window's field shows it: a bound with at most two decimals, the draw distance
// to 7 significant digits, a count whole.
std::string FieldText(const LimitRow& row, double value, char decimalSeparator);

// The checked values of a group, given one per row in the order of its rows; the result holds
// them at their limits (the other limits' places stay 0).
PerLimit<double> CheckedGroup(LimitGroup group, std::span<const GivenOrKept> values, NumberSyntax syntax);

}  // namespace quindle
