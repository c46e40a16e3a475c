/*
 * Runs the set subcommand: collects the wanted limits, patches the executable in memory and saves
 * it only afterwards. Run loads the profiles, picks the groups that have a value, checks the
 * target and loads the image; ApplyGiven resolves, validates and applies; WriteFiles saves.
 * Failures in profiles, values and patches travel as exceptions to ReportFailure, which turns them
 * into an exit code, while WriteFiles works with FileResult values.
 */
#include "cli/set_command.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "cli/exit_codes.h"
#include "io/file_io.h"
#include "io/path_text.h"
#include "patches/open_sequence.h"
#include "pe/image_journal.h"
#include "text/text.h"

namespace quindle::cli {

namespace {

// The windows and ImageEnd of the image, without its bytes: what a group's report compares
// with the image after the group.
ExecutableImage LayoutOf(const ExecutableImage& image) {
    ExecutableImage layout;
    layout.SetWindows(image.FirstWindow(), image.SecondWindow());
    layout.SetImageEnd(image.ImageEnd());
    return layout;
}

// A failed write in plain words, then the system's own.
std::string WriteFailure(const FileResult& result) { return PlainCause(result) + " (" + result.error + ")"; }

// What a failed write left of the file: its old bytes, or damage the user must repair.
std::string StateAfter(const FileResult& result, const std::string& file, const std::string& repair) {
    // Damaged alone means the old content is lost; any other state is told as unchanged, and the
    // repair advice is then left out.
    if (result.state == FileState::Damaged) {
        return file + " is damaged: writing its old bytes back failed too; " + repair;
    }
    return file + " is unchanged";
}

// Inside a catch block: the failure being handled, printed, and the exit code it gives.
// Anything else goes on to the caller.
int ReportFailure(std::ostream& err) {
    const auto report = [&err](const std::exception& e, int code) {
        err << "quindle-cli set: " << e.what() << "\n";
        return code;
    };
    try {
        // A bare throw raises the exception being handled again, so the handlers below can sort it
        // by type; outside a catch block it would end the program.
        throw;
    } catch (const FileError& e) {
        return report(e, kFileError);
    } catch (const UsageError& e) {
        return report(e, kBadUsage);
    } catch (const Refusal& e) {
        return report(e, kNotSupported);
    } catch (const InvalidOffsetAbort& e) {
        return report(e, kNotSupported);
    }
}

}  // namespace

// CLI11 keeps references to the variables bound here, so this object must stay where it is until
// parsing is over. groups_ is filled before the body because the loop below binds each group's
// texts.
SetCommand::SetCommand(CLI::App& app, FileOps& fileOps) : fileOps_(fileOps), groups_(MakeSetGroups()) {
    command_ = app.add_subcommand("set", "Write new limits into the executable (all given groups, or nothing)");
    command_->add_option("EXE", exe_, "the game executable")->required();
    command_->add_option("--backup", backup_, "copy EXE as it is on disk to FILE before writing");
    command_->add_option("--output", output_, "write the result to FILE instead of over EXE");
    command_->add_flag("--dry-run", dryRun_, "apply everything in memory and write no file");
    for (auto& group : groups_) group->AddOptions(*command_);
    paths_.AddOptions(*command_);
    profiles_.AddOptions(*command_);
}

bool SetCommand::ApplyGiven(const std::vector<SetGroup*>& given, ExecutableImage& image, std::ostream& out) {
    // Read once, before any patch, so all groups are resolved and validated against the executable
    // as loaded.
    const CurrentValues current = ReadCurrentValues(image);
    const std::vector<SetGroup*> changing = profiles_.Resolve(given, current);
    // All groups to apply are validated before the first one patches the image. A group that
    // Resolve left out is not validated here.
    for (SetGroup* group : changing) {
        try {
            group->Validate(current);
        } catch (const EConvertError& e) {
            // The group's name is put in front, and the error becomes one that ReportFailure
            // handles.
            throw UsageError(std::string(group->Name()) + ": " + e.what());
        }
    }
    // Loaded before the first Apply, so an unusable paths.ipl ends the run before any patching.
    if (paths_.Given()) paths_.Load();
    std::vector<std::string> report;
    // Each group's count comes from the bytes its writes replaced, not from a scan of the image.
    for (SetGroup* group : given) {
        if (std::find(changing.begin(), changing.end(), group) == changing.end()) {
            report.push_back(std::string(group->Name()) + ": unchanged");
            continue;
        }
        // Taken before Apply because the suffix may compare both layouts, as the map group does
        // for its growth.
        const ExecutableImage before = LayoutOf(image);
        ImageJournal journal(image);
        group->Apply(image);
        journal.Commit();
        report.push_back(std::string(group->Name()) + ": " + std::to_string(journal.ChangedBytes()) + " bytes changed" +
                         group->ReportSuffix(before, image));
    }
    if (paths_.Given()) {
        // Runs after the groups, since the fitting works on the image with the new boundaries in
        // it; its own journal keeps its byte count apart from theirs.
        ImageJournal journal(image);
        for (const std::string& note : paths_.Apply(image)) report.push_back("paths: " + note);
        journal.Commit();
        report.push_back("paths: " + std::to_string(journal.ChangedBytes()) + " bytes changed" + paths_.ReportSuffix());
    }
    // The lines are held back until here, so a group that fails halfway through leaves no report
    // of patches that will not be saved.
    for (const auto& line : report) out << line << "\n";
    // Without --raise-only Resolve returns each given group, so this can be true only with that
    // flag.
    return changing.empty() && !paths_.Given();
}

int SetCommand::Run(std::ostream& out, std::ostream& err) {
    try {
        // Must precede the loop below, where Gives looks into the loaded profiles.
        profiles_.Load();
    } catch (...) {
        return ReportFailure(err);
    }
    std::vector<SetGroup*> given;
    for (auto& group : groups_) {
        // Given must be asked before Resolve fills in texts; a group with profile values alone is
        // taken in by Gives. The pointers stay owned by groups_.
        if (group->Given() || profiles_.Gives(*group)) given.push_back(group.get());
    }
    if (given.empty() && !paths_.Given()) {
        err << "quindle-cli set: give at least one value (an option or a profile) or --fit-paths "
               "(see quindle-cli set --help)\n";
        return kBadUsage;
    }

    // The file to be saved over must be one that the save can write, now, as the window's open
    // checks: before any work.
    const bool inPlace = !output_ && !dryRun_;
    if (!dryRun_) {
        // With --output the target is that file, and EXE is opened just for reading; a dry run
        // skips the test.
        const std::string& target = output_.value_or(exe_);
        if (const FileResult writable = CheckWritable(PathFromUtf8(target), fileOps_); !writable) {
            err << "quindle-cli set: cannot write " << target << ": " << PlainCause(writable) << "; nothing written\n";
            return kFileError;
        }
    }
    ExecutableImage image;
    std::string why;
    if (!image.LoadImage(PathFromUtf8(exe_), inPlace ? FileAccess::ReadWrite : FileAccess::ReadOnly, &why)) {
        err << "quindle-cli: cannot open " << exe_ << (inPlace ? " for writing" : "") << ": " << why << "\n";
        return kFileError;
    }

    bool nothingToChange = false;
    try {
        nothingToChange = ApplyGiven(given, image, out);
    } catch (...) {
        return ReportFailure(err);
    }

    if (nothingToChange) {
        // Every open adds a page, so even a save of the same values would change the file.
        out << "nothing to change\n";
        return kDone;
    }
    if (dryRun_) {
        out << "dry run: nothing written\n";
        return kDone;
    }
    return WriteFiles(image, out, err);
}

// Makes up to four writes and stops at the first failure. Earlier ones are not undone, so the
// messages have to tell what is already on disk.
int SetCommand::WriteFiles(const ExecutableImage& image, std::ostream& out, std::ostream& err) {
    // Both backups come first: until they are complete, nothing is replaced.
    if (paths_.Given()) {
        if (const FileResult r = paths_.WriteBackup(fileOps_); !r) {
            err << "quindle-cli set: paths backup not written, nothing written: " << WriteFailure(r) << "\n";
            if (r.state == FileState::Damaged)
                err << "quindle-cli set: " << StateAfter(r, paths_.BackupName(), "do not rely on it") << "\n";
            return kFileError;
        }
    }
    if (backup_) {
        // Copied from disk, because the image in memory already holds the patches.
        if (const FileResult r = CopyWholeFile(PathFromUtf8(exe_), PathFromUtf8(*backup_), fileOps_); !r) {
            err << "quindle-cli set: backup not written, nothing written: " << WriteFailure(r) << "\n";
            if (r.state == FileState::Damaged)
                err << "quindle-cli set: " << StateAfter(r, *backup_, "do not rely on it") << "\n";
            return kFileError;
        }
    }
    if (paths_.Given()) {
        // Comes before the executable: if this fails, EXE has not been replaced, and both messages
        // below can say so.
        if (const FileResult r = paths_.WritePaths(fileOps_); !r) {
            err << "quindle-cli set: " << paths_.PathsName() << " not written: " << WriteFailure(r) << "\n";
            if (r.state == FileState::Damaged) {
                err << "quindle-cli set: "
                    << StateAfter(r, paths_.PathsName(), "restore it from its backup " + paths_.BackupName())
                    << "; the executable is unchanged\n";
            } else {
                err << "quindle-cli set: " << paths_.PathsName()
                    << " and the executable are unchanged (the backups were written)\n";
            }
            return kFileError;
        }
        out << "paths written to " << paths_.PathsName() << " (backup: " << paths_.BackupName() << ")\n";
    }
    const std::string target = output_.value_or(exe_);
    if (const FileResult r = WriteWholeFile(PathFromUtf8(target), image.ImageData(), fileOps_); !r) {
        err << "quindle-cli set: " << target << " not written: " << WriteFailure(r) << "\n";
        // The backup holds the old EXE, so it is offered as a cure only when EXE was the target
        // and not a file named by --output.
        err << "quindle-cli set: "
            << StateAfter(r, target,
                          backup_ && !output_
                              ? "run set again once this is fixed, or restore it from the backup " + *backup_
                              : "run set again once this is fixed")
            << "\n";
        // paths.ipl is not rolled back when the executable fails, so the user is told where its
        // old bytes are.
        if (paths_.Given()) {
            err << "quindle-cli set: " << paths_.PathsName() << " was already rewritten; its backup is "
                << paths_.BackupName() << "\n";
        }
        return kFileError;
    }
    out << "written to " << target << (backup_ ? " (backup: " + *backup_ + ")" : "") << "\n";
    return kDone;
}

}  // namespace quindle::cli
