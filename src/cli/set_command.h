#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/profile.h"
#include "cli/set_groups.h"
#include "cli/set_paths.h"
#include "io/file_io.h"

namespace quindle::cli {

// quindle-cli set EXE [--profile FILE ...] [--raise-only] [value options] [--backup FILE] [--output FILE]
//                 [--dry-run] [--fit-paths PATHS_IPL --paths-backup FILE]
class SetCommand {
public:
    // Every file the command writes goes through `fileOps` (tests make it fail at any step).
    explicit SetCommand(CLI::App& app, FileOps& fileOps = DefaultFileOps());
    bool Parsed() const { return command_->parsed(); }
    int Run(std::ostream& out, std::ostream& err);

private:
    // Validates and applies every given group, then the paths.ipl fitting, in memory, and prints
    // the report; true when no group has anything to change. Throws the failures Run reports.
    bool ApplyGiven(const std::vector<SetGroup*>& given, ExecutableImage& image, std::ostream& out);

    // The backups, paths.ipl and the executable, in that order: the exit code, each failure
    // printed with what it left on disk.
    int WriteFiles(const ExecutableImage& image, std::ostream& out, std::ostream& err);

    CLI::App* command_;
    FileOps& fileOps_;
    std::string exe_;
    std::optional<std::string> backup_;
    std::optional<std::string> output_;
    bool dryRun_ = false;
    std::vector<std::unique_ptr<SetGroup>> groups_;
    PathsFitting paths_;
    LimitsProfiles profiles_;
};

}  // namespace quindle::cli
