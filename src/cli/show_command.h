#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

#include "limits/limit_table.h"
#include "patches/current_values.h"

namespace quindle::cli {

// quindle-cli show EXE [--json]: prints every value the main window would show.
int RunShow(const std::string& path, bool json, std::ostream& out, std::ostream& err);

// What `show --json` prints for an opened executable.
nlohmann::ordered_json ShowJson(const std::string& path, const ExecutableImage& image, const CurrentValues& values);

// A limit's value as `show --json` and profiles write it: a whole number for an integer limit, a
// float limit's value as the double it is.
nlohmann::ordered_json LimitJson(const LimitRow& row, double value);

}  // namespace quindle::cli
