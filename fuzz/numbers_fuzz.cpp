// The number conversions on any text: StrToInt agrees with a plain reading of its syntax,
// everything StrToFloat accepts comes back exactly through FloatToStrF, and the fixed and
// custom formats stay within their rounding of the value and can be read back. The range
// checks of the limits never let a value outside the range through. The direct routines for
// plain decimals give exactly what the general ones give.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "limits/limit_checks.h"
#include "limits/limit_table.h"
#include "text/comma_text.h"
#include "text/plain_numbers.h"
#include "text/text.h"

using namespace quindle;

namespace {

// StrToInt's syntax read the obvious way: blanks, a sign, digits, and the 32-bit range.
std::optional<std::int32_t> PlainInt(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    const std::string_view digits = text.substr(i);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const std::string_view significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    if (significant.size() > 10) return std::nullopt;
    std::int64_t magnitude = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

std::optional<double> TryStrToFloat(std::string_view text, char separator) {
    try {
        return StrToFloat(text, separator);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

std::optional<double> TryReadPlainFloat(std::string_view text, char separator) {
    try {
        return ReadPlainFloat(text, separator);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

void CheckInt(std::string_view text) {
    const auto value = TryStrToInt(text);
    QUINDLE_FUZZ_CHECK(value == PlainInt(text));
    if (value) QUINDLE_FUZZ_CHECK(StrToInt(std::to_string(*value)) == *value);
    for (const Limit limit : {Limit::Ide, Limit::StreamingMb, Limit::PtrNodes}) {
        const Range<std::int32_t> range = IntRangeOf(limit);
        try {
            const double checked = CheckedValue(RowOf(limit), {std::string(text)}, NumberSyntax{});
            QUINDLE_FUZZ_CHECK(value && checked == *value && range.Contains(*value));
        } catch (const InvalidValue&) {
            QUINDLE_FUZZ_CHECK(!value || !range.Contains(*value));
        }
    }
}

// Rounded to fewer digits, a value this close to the largest double can round past it and no
// longer be read back. The program formats only single-precision values, far below it.
bool ReadableWhenRounded(double value) { return std::fabs(value) <= 1e307; }

// |written - value| within half a unit of the last digit kept, plus the double's own rounding.
bool WithinRounding(double written, double value, double unit) {
    return std::fabs(written - value) <= 0.5 * unit * (1 + 1e-9) + std::fabs(value) * 4e-16;
}

void CheckFloat(std::string_view text, char separator, FuzzedDataProvider& input) {
    const auto value = TryStrToFloat(text, separator);
    QUINDLE_FUZZ_CHECK(TryReadPlainFloat(text, separator) == value);
    for (const Limit limit : {Limit::North, Limit::West, Limit::DrawDistance}) {
        const Range<float> range = FloatRangeOf(limit);
        try {
            const double checked = CheckedValue(RowOf(limit), {std::string(text)}, NumberSyntax{separator});
            QUINDLE_FUZZ_CHECK(range.Contains(static_cast<float>(checked)));
        } catch (const InvalidValue&) {
        }
    }
    if (!value) return;
    QUINDLE_FUZZ_CHECK(std::isfinite(*value));

    // Eighteen significant digits hold any double: the general form reads back exactly.
    const std::string general = FloatToStrF(*value, FloatFormat::General, 18, 0, separator);
    QUINDLE_FUZZ_CHECK(TryStrToFloat(general, separator) == *value);

    if (!ReadableWhenRounded(*value)) return;
    const int precision = input.ConsumeIntegralInRange(-2, 20);
    const int digits = input.ConsumeIntegralInRange(-2, 20);
    const std::string fixed = FloatToStrF(*value, FloatFormat::Fixed, precision, digits, separator);
    if (*value != 0) {
        const int k = static_cast<int>(std::ceil(std::log10(std::fabs(*value))));
        FixedText buffer;
        QUINDLE_FUZZ_CHECK(WriteSignificant(buffer, *value, precision, separator) ==
                           FloatToStrF(*value, FloatFormat::Fixed, precision, precision - k, separator));
    }
    const auto readBack = TryStrToFloat(fixed, separator);
    QUINDLE_FUZZ_CHECK(readBack.has_value());
    const int p = std::clamp(precision, 1, 18);
    const int d = std::clamp(digits, 0, 18);
    const double unit = std::max(std::pow(10.0, -d), std::fabs(*value) * std::pow(10.0, 1 - p));
    QUINDLE_FUZZ_CHECK(WithinRounding(*readBack, *value, unit));
}

void CheckFormat(std::string_view format, double value, char separator) {
    std::string text;
    try {
        text = FormatFloat(format, value, separator);
    } catch (const std::invalid_argument&) {
        const bool onlyPlaceholders = format.find_first_not_of("#0.") == std::string_view::npos;
        QUINDLE_FUZZ_CHECK(!onlyPlaceholders || format.find('.') != format.rfind('.'));
        return;
    }
    if (!std::isfinite(value) || !ReadableWhenRounded(value)) return;
    if (format.empty() || std::fabs(value) >= 1e18) {
        QUINDLE_FUZZ_CHECK(
            WithinRounding(TryStrToFloat(text, separator).value_or(NAN), value, std::fabs(value) * 1e-14));
        return;
    }
    const std::size_t point = format.find('.');
    const auto decimals = point == std::string_view::npos ? 0 : std::min<std::size_t>(format.size() - point - 1, 18);
    const double unit = std::pow(10.0, -static_cast<double>(decimals));
    if (text.empty()) {
        // Nothing to show is only right for a value that rounds to zero under an all-'#' format.
        QUINDLE_FUZZ_CHECK(format.find('0') == std::string_view::npos);
        QUINDLE_FUZZ_CHECK(WithinRounding(0, value, unit));
        return;
    }
    QUINDLE_FUZZ_CHECK(text.find_first_not_of(std::string("-0123456789") + separator) == std::string::npos);
    const auto readBack = TryStrToFloat(text, separator);
    QUINDLE_FUZZ_CHECK(readBack.has_value());
    QUINDLE_FUZZ_CHECK(WithinRounding(*readBack, value, unit));
}

// A line split into fields and joined again splits into the same fields: what the data files
// write back reads as what was read. The one exception is a single empty field (from a line
// such as "" or a lone quote), which joins to an empty line, one without fields.
void CheckCommaText(std::string_view line) {
    const std::vector<std::string> fields = SplitCommaText(line);
    if (fields == std::vector<std::string>{""}) {
        QUINDLE_FUZZ_CHECK(JoinCommaText(fields).empty());
        return;
    }
    QUINDLE_FUZZ_CHECK(SplitCommaText(JoinCommaText(fields)) == fields);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const char separator = input.ConsumeBool() ? ',' : '.';
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: CheckInt(input.ConsumeRemainingBytesAsString()); break;
        case 3: CheckCommaText(input.ConsumeRemainingBytesAsString()); break;
        case 1: {
            const std::string text = input.ConsumeRandomLengthString(64);
            CheckFloat(text, separator, input);
            break;
        }
        default: {
            const double value = input.ConsumeFloatingPoint<double>();
            CheckFormat(input.ConsumeRemainingBytesAsString(), value, separator);
            break;
        }
    }
    return 0;
}
