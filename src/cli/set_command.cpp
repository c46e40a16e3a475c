#include "cli/set_command.h"

#include <ostream>

#include "cli/exit_codes.h"
#include "core/file_io.h"
#include "core/path_text.h"
#include "text/text.h"

namespace quindle::cli {

namespace {

// A failed write in plain words, then the system's own.
std::string WriteFailure(const FileResult& result) { return PlainCause(result) + " (" + result.error + ")"; }

// What a failed write left of the file: its old bytes, or damage the user must repair.
std::string StateAfter(const FileResult& result, const std::string& file, const std::string& repair) {
    if (result.state == FileState::Damaged) {
        return file + " is damaged: writing its old bytes back failed too; " + repair;
    }
    return file + " is unchanged";
}

std::size_t BytesChanged(const ExecutableImage& before, const ExecutableImage& after) {
    const auto& a = before.ImageData();
    const auto& b = after.ImageData();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
    return changed;
}

}  // namespace

SetCommand::SetCommand(CLI::App& app, FileOps& fileOps) : fileOps_(fileOps), groups_(MakeSetGroups()) {
    command_ = app.add_subcommand("set", "Write new limits into the executable (all given groups, or nothing)");
    command_->add_option("EXE", exe_, "the game executable")->required();
    command_->add_option("--backup", backup_, "copy EXE as it is on disk to FILE before writing");
    command_->add_option("--output", output_, "write the result to FILE instead of over EXE");
    command_->add_flag("--dry-run", dryRun_, "apply everything in memory and write no file");
    for (auto& group : groups_) group->AddOptions(*command_);
    paths_.AddOptions(*command_);
}

int SetCommand::Run(std::ostream& out, std::ostream& err) {
    std::vector<SetGroup*> given;
    for (auto& group : groups_) {
        if (group->Given()) given.push_back(group.get());
    }
    if (given.empty() && !paths_.Given()) {
        err << "quindle-cli set: give at least one value option or --fit-paths (see quindle-cli set --help)\n";
        return kBadUsage;
    }

    // The file to be saved over must be one that the save can write, now, as the window's open
    // checks: before any work.
    const bool inPlace = !output_ && !dryRun_;
    if (!dryRun_) {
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

    try {
        const CurrentValues current = ReadCurrentValues(image);
        for (SetGroup* group : given) {
            try {
                group->Validate(current);
            } catch (const EConvertError& e) {
                throw UsageError(std::string(group->Name()) + ": " + e.what());
            }
        }
        if (paths_.Given()) paths_.Load();
        std::vector<std::string> report;
        for (SetGroup* group : given) {
            const ExecutableImage before = image;
            group->Apply(image);
            report.push_back(std::string(group->Name()) + ": " + std::to_string(BytesChanged(before, image)) +
                             " bytes changed" + group->ReportSuffix(before, image));
        }
        if (paths_.Given()) {
            const ExecutableImage before = image;
            for (const std::string& note : paths_.Apply(image)) report.push_back("paths: " + note);
            report.push_back("paths: " + std::to_string(BytesChanged(before, image)) + " bytes changed" +
                             paths_.ReportSuffix());
        }
        for (const auto& line : report) out << line << "\n";
    } catch (const FileError& e) {
        err << "quindle-cli set: " << e.what() << "\n";
        return kFileError;
    } catch (const UsageError& e) {
        err << "quindle-cli set: " << e.what() << "\n";
        return kBadUsage;
    } catch (const Refusal& e) {
        err << "quindle-cli set: " << e.what() << "\n";
        return kNotSupported;
    } catch (const InvalidOffsetAbort& e) {
        err << "quindle-cli set: " << e.what() << "\n";
        return kNotSupported;
    }

    if (dryRun_) {
        out << "dry run: nothing written\n";
        return kDone;
    }
    // Both backups come first: until they are complete, nothing is replaced.
    if (paths_.Given()) {
        if (const FileResult r = paths_.WriteBackup(fileOps_); !r) {
            err << "quindle-cli set: paths backup not written, nothing written: " << WriteFailure(r) << "\n";
            if (r.state == FileState::Damaged) err << "quindle-cli set: " << StateAfter(r, paths_.BackupName(), "do not rely on it") << "\n";
            return kFileError;
        }
    }
    if (backup_) {
        if (const FileResult r = CopyWholeFile(PathFromUtf8(exe_), PathFromUtf8(*backup_), fileOps_); !r) {
            err << "quindle-cli set: backup not written, nothing written: " << WriteFailure(r) << "\n";
            if (r.state == FileState::Damaged) err << "quindle-cli set: " << StateAfter(r, *backup_, "do not rely on it") << "\n";
            return kFileError;
        }
    }
    if (paths_.Given()) {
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
        err << "quindle-cli set: "
            << StateAfter(r, target,
                          backup_ && !output_ ? "run set again once this is fixed, or restore it from the backup " +
                                                    *backup_
                                              : "run set again once this is fixed")
            << "\n";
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
