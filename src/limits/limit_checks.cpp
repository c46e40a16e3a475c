/*
 * Turns what a front end supplies for a group into checked numbers. CheckedGroup pairs each value
 * with its row and hands it to CheckedValue, which tests a kept number directly and sends text
 * through Checked, where the type of the row's range picks the float or the integer conversion.
 * Conversion and range failures both travel as EConvertError until CheckedValue rethrows them as
 * InvalidValue.
 */
#include "limits/limit_checks.h"

#include <cmath>
#include <stdexcept>

namespace quindle {

namespace {

// The kept value as the window would show it in the field.
std::string KeptText(const LimitRow& row, double kept) {
    return row.IsFloat() ? FloatToStrF(static_cast<float>(kept), FloatFormat::General, 7, 3, '.')
                         : std::to_string(static_cast<std::int64_t>(kept));
}

double Checked(const LimitRow& row, const std::string& text, NumberSyntax syntax) {
    if (const auto* range = std::get_if<Range<float>>(&row.range)) {
        return ToCheckedFloat(text, syntax.decimalSeparator, *range);
    }
    const std::int32_t value = ToInteger(text, syntax);
    if (!std::get<Range<std::int32_t>>(row.range).Contains(value)) throw EConvertError();
    return value;
}

}  // namespace

// Tries StrToInt first and falls back to a float reading when exponents are allowed: "4e3" becomes
// 4000.0, passes the whole-number test and returns 4000, while "45e-1" gives 4.5 and is refused.
std::int32_t ToInteger(std::string_view text, NumberSyntax syntax) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        if (!syntax.exponentIntegers) throw;
        const double value = StrToFloat(text, syntax.decimalSeparator);
        // NaN differs from its own floor and infinity fails a bound, so the cast below stays
        // defined.
        if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0) {
            throw EConvertError("'" + std::string(text) + "' is not a whole number in the 32-bit range");
        }
        return static_cast<std::int32_t>(value);
    }
}

std::string FieldText(const LimitRow& row, double value, char decimalSeparator) {
    if (!row.IsFloat()) return std::to_string(static_cast<std::int64_t>(value));
    if (row.group == LimitGroup::Bounds) return FormatFloat(".##", static_cast<float>(value), decimalSeparator);
    return FloatToStrF(static_cast<float>(value), FloatFormat::General, 7, 3, decimalSeparator);
}

double CheckedValue(const LimitRow& row, const GivenOrKept& value, NumberSyntax syntax) {
    if (!value.text) {
        if (!row.Holds(value.kept)) throw InvalidValue(KeptText(row, value.kept));
        return value.kept;
    }
    try {
        return Checked(row, *value.text, syntax);
    } catch (const EConvertError&) {
        // The caught message may be empty, as for a range failure, so the given text replaces it.
        throw InvalidValue(*value.text);
    }
}

PerLimit<double> CheckedGroup(LimitGroup group, std::span<const GivenOrKept> values, NumberSyntax syntax) {
    const auto rows = RowsOf(group);
    if (values.size() != rows.size()) throw std::logic_error("CheckedGroup: one value per row of the group");
    PerLimit<double> checked;
    // Stored by limit, not by position: the first Ipl value lands at index 10.
    for (std::size_t i = 0; i < rows.size(); ++i) checked[rows[i].limit] = CheckedValue(rows[i], values[i], syntax);
    return checked;
}

}  // namespace quindle
