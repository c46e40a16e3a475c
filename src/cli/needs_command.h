// quindle-cli needs FOLDER [--exe EXE] [--json] [--profile-out FILE]: what a game folder's data
// needs of each limit, beside what the executable holds, and as a profile `set` applies.
#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <optional>
#include <string>

#include "io/file_io.h"

namespace quindle::cli {

class NeedsCommand {
public:
    explicit NeedsCommand(CLI::App& app, FileOps& fileOps = DefaultFileOps());
    bool Parsed() const { return command_->parsed(); }
    int Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* command_;
    FileOps& fileOps_;
    std::string folder_;
    std::optional<std::string> exe_;
    std::optional<std::string> profileOut_;
    bool json_ = false;
};

}  // namespace quindle::cli
