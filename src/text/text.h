// Number conversions shared by the windows, the command line and the data files.
// Every routine takes the decimal separator from its caller: the windows pass the
// user's locale separator, the command line always passes '.'.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quindle {

// Raised when a text is not a number, and by the range checks of the update
// handlers (with an empty message), so both failures meet in one handler.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& message = {}) : std::runtime_error(message) {}
};

// Decimal signed 32-bit integer: optional leading blanks, optional sign, digits.
// Anything else, or a value outside the 32-bit range, raises EConvertError.
std::int32_t StrToInt(std::string_view text);

// Number syntax of the data files and the fields: optional leading spaces, optional
// sign, digits with an optional decimal separator and fraction, optional exponent
// ("E"/"e", optional sign, digits), optional trailing spaces, nothing else.
// The result keeps double precision; callers narrow it where they store a float.
double StrToFloat(std::string_view text, char decimalSeparator);

// Custom number format made of '#' and '0' digit placeholders around an optional
// decimal point, e.g. ".##": rounded to the given decimals, trailing optional zeros
// dropped, no thousands separator. Other format characters raise std::invalid_argument;
// an empty format, or a magnitude of 1e18 and above, gives the General form (precision 15).
std::string FormatFloat(std::string_view format, double value, char decimalSeparator);

enum class FloatFormat { General, Fixed };

// General: shortest form with `precision` significant digits, scientific with at
// least `digits` exponent digits when the value does not fit (300.0 gives "300").
// Fixed: rounded to `precision` significant digits, exactly `digits` decimals.
std::string FloatToStrF(double value, FloatFormat format, int precision, int digits, char decimalSeparator);

}  // namespace quindle
