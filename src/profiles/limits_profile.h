// Limits profiles: the JSON files in which mods say which limits they need (docs/profiles.md).
// A profile holds any of the value keys of `show --json`; it is read into the value each limit's
// group would hold, one place per row of the limits table. Used by `quindle-cli set --profile`.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "limits/limit_table.h"

namespace quindle {

// A profile that cannot be used: the file cannot be read, or it holds what the format does not
// allow (a value out of range included). The message names the file and, where there is one,
// the key.
class ProfileError : public std::runtime_error {
public:
    enum class Kind { Unreadable, Invalid };
    ProfileError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The values of one profile: for each row of the limits table, the value its group would hold
// (a float limit's value narrowed to single precision), where the profile gives one.
using ProfileValues = LimitValues;

// Reads the profile in the file named `file` (UTF-8).
ProfileValues ReadProfile(const std::string& file);

// The furthest out, the way `row` says, of `from` and every value given.
double FurthestOut(const LimitRow& row, double from, std::span<const double> given);

// The shortest text that reads back as exactly `value`.
std::string NumberText(double value);

}  // namespace quindle
