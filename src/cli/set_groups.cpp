#include "cli/set_groups.h"

#include <cmath>

#include "text/text.h"

namespace quindle::cli {

std::vector<std::unique_ptr<SetGroup>> MakeSetGroups() {
    std::vector<std::unique_ptr<SetGroup>> groups;
    groups.push_back(MakeBoundsGroup());
    groups.push_back(MakeMapGroup());
    return groups;
}

double ParseNumber(const std::string& text) { return StrToFloat(text, '.'); }

std::int32_t ParseInteger(const std::string& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        const double value = ParseNumber(text);
        if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0) {
            throw EConvertError("'" + text + "' is not a whole number in the 32-bit range");
        }
        return static_cast<std::int32_t>(value);
    }
}

}  // namespace quindle::cli
