/*
 * Fits a paths.ipl to the boundaries in the image and keeps both versions in memory until the
 * save. Load reads the original bytes, Apply derives the fitted ones and the line counts, and the
 * two write methods put them on disk. They must be called in that order, with WriteBackup ahead of
 * WritePaths so that the old bytes are stored before they are replaced.
 */
#include "cli/set_paths.h"

#include "cli/set_groups.h"
#include "io/path_text.h"
#include "patches/path_multiplier.h"
#include "pe/errors.h"

namespace quindle::cli {

void PathsFitting::AddOptions(CLI::App& command) {
    CLI::Option* paths =
        command.add_option("--fit-paths", paths_, "rescale the node lines of this paths.ipl to the boundaries")
            ->group("paths");
    CLI::Option* backup =
        command.add_option("--paths-backup", backup_, "where the backup of paths.ipl is written first (required)")
            ->group("paths");
    // Each option demands the other, so *backup_ can be read wherever paths_ is given.
    paths->needs(backup);
    backup->needs(paths);
}

void PathsFitting::Load() {
    if (const FileResult read = ReadWholeFile(PathFromUtf8(*paths_), original_); !read) {
        throw FileError("cannot read " + *paths_ + ": " + read.error);
    }
    if (!HasPathLines(original_)) throw UsageError(*paths_ + ": " + std::string(kNoPathLinesMessage));
    // A backup onto the same file would be overwritten by the fitted lines.
    if (BackupWouldReplace(PathFromUtf8(*paths_), PathFromUtf8(*backup_))) {
        throw UsageError("--paths-backup must name another file than --fit-paths");
    }
}

std::vector<std::string> PathsFitting::Apply(ExecutableImage& image) {
    PathsFit fit = FitPathsToImage(image, original_, kPathsDecimalSeparator);
    std::vector<std::string> notes;
    for (const PathsMessage& message : fit.messages) {
        // Other kinds of message are not returned as notes; a refusal takes its text from the last
        // message.
        if (message.kind == PathsMessage::Kind::Information) notes.push_back(message.text);
    }
    switch (fit.outcome) {
        case PathsOutcome::Fitted: break;
        case PathsOutcome::SyntaxError: throw UsageError(*paths_ + ": " + SyntaxErrorMessage(fit.badLine));
        case PathsOutcome::NoLines: throw UsageError(*paths_ + ": " + std::string(kNoPathLinesMessage));
        case PathsOutcome::Refused: throw Refusal(fit.messages.back().text);
    }
    // Reached for a Fitted outcome, as the other cases throw.
    fitted_ = std::move(fit.bytes);
    rescaled_ = fit.rescaledLines;
    removed_ = fit.removedLines;
    return notes;
}

std::string PathsFitting::ReportSuffix() const {
    return ", " + std::to_string(rescaled_) + " node lines rescaled, " + std::to_string(removed_) +
           " empty lines removed";
}

FileResult PathsFitting::WriteBackup(FileOps& ops) const {
    // Writes the bytes Load read, the very input of the fitting, rather than copying the file
    // again.
    return WriteWholeFile(PathFromUtf8(*backup_), original_, ops);
}
FileResult PathsFitting::WritePaths(FileOps& ops) const { return WriteWholeFile(PathFromUtf8(*paths_), fitted_, ops); }

}  // namespace quindle::cli
