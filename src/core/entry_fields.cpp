#include "core/entry_fields.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace quindle {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; }

template <typename Number>
std::optional<Number> FromChars(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

ByteClasses ClassifyOneByOne(const char* bytes) {
    ByteClasses classes;
    for (std::size_t i = 0; i < entry_detail::kBlock; ++i) {
        if (bytes[i] == '#' || bytes[i] == '\n') {
            classes.mark |= 1u << i;
        } else if (!IsSeparator(bytes[i])) {
            classes.field |= 1u << i;
        }
    }
    return classes;
}

std::optional<std::int32_t> GeneralInteger(std::string_view text) { return FromChars<std::int32_t>(text); }

std::optional<double> GeneralNumber(std::string_view text) {
    const std::optional<double> value = FromChars<double>(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace quindle
