#pragma once

#include <iosfwd>
#include <string>

namespace quindle::cli {

// quindle-cli show EXE [--json]: prints every value the main window would show.
int RunShow(const std::string& path, bool json, std::ostream& out, std::ostream& err);

}  // namespace quindle::cli
