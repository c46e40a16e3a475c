#include "limits/limits.h"

#include <cmath>

#include "text/text.h"

namespace quindle {

float ToCheckedFloat(std::string_view text, char decimalSeparator, Range<float> range) {
    const double exact = StrToFloat(text, decimalSeparator);
    // Beyond the float range no limit can hold it (and narrowing it would be undefined).
    if (!(std::fabs(exact) <= std::numeric_limits<float>::max())) throw EConvertError();
    const auto value = static_cast<float>(exact);
    if (!range.Contains(value)) throw EConvertError();
    return value;
}

}  // namespace quindle
