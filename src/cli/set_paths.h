// `set ... --fit-paths PATHS_IPL --paths-backup FILE`: the window's paths.ipl fitting, run after
// the value groups on the image they produced.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "io/file_io.h"
#include "pe/image.h"

namespace quindle::cli {

class PathsFitting {
public:
    void AddOptions(CLI::App& command);
    bool Given() const { return paths_.has_value(); }

    // Reads PATHS_IPL. FileError when it cannot be read; UsageError when it holds no line or the
    // backup would replace it.
    void Load();
    // Rescales the lines and writes the new multiplier into `image`. Returns the notes the window
    // would show on the way; UsageError on a syntax error, Refusal when the executable gives no
    // usable ratio.
    std::vector<std::string> Apply(ExecutableImage& image);
    // Added to the report line: what happened to the lines.
    std::string ReportSuffix() const;
    // The backup of PATHS_IPL as read, then the rescaled file.
    FileResult WriteBackup(FileOps& ops) const;
    FileResult WritePaths(FileOps& ops) const;

    const std::string& PathsName() const { return *paths_; }
    const std::string& BackupName() const { return *backup_; }

private:
    std::optional<std::string> paths_;
    std::optional<std::string> backup_;
    std::vector<std::uint8_t> original_;
    std::vector<std::uint8_t> fitted_;
    std::size_t rescaled_ = 0;
    std::size_t removed_ = 0;
};

}  // namespace quindle::cli
