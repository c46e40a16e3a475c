/*
 * Works out what a game folder's data needs of each limit, sets that beside an executable's values
 * when there is one, and prints a text table or a single JSON object. Run goes in a fixed order:
 * folder, executable, profile file, then output. A failure in the first three returns its exit
 * code with a message on err before anything reaches out. The text and JSON helpers walk the same
 * limit tables, so both forms follow the table's order. The options land in members during the
 * parse, so Run means something only after it.
 */
#include "cli/needs_command.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/show_command.h"
#include "gamedata/game_folder.h"
#include "io/path_text.h"
#include "patches/open_sequence.h"
#include "pe/errors.h"
#include "profiles/limits_profile.h"

namespace quindle::cli {

namespace {

using Json = nlohmann::ordered_json;

// The executable the folder's needs are set beside, as it was opened.
struct Opened {
    // UTF-8 text, either as typed after --exe or as found in the folder; messages and both output
    // forms show it.
    std::string path;
    ExecutableImage image;
    CurrentValues values;
};

// The rows the folder's data derives a need for, keyed as `show --json` keys them.
Json Keyed(const FolderNeeds& folder, double (*value)(const LimitRow&, double)) {
    // Starts as an object so that a folder with no needs gives {} and not null.
    Json json = Json::object();
    for (const LimitRow& row : kLimitTable) {
        const auto need = folder.needs[row.limit];
        if (!need) continue;
        // A row with an object name goes one level down, into an object created at its first row.
        // The reference is taken afresh for each row, because a later insertion into json may move
        // its elements.
        Json& holder = row.object ? json[row.object] : json;
        holder[row.key] = LimitJson(row, value(row, *need));
    }
    return json;
}

// Has the same signature as ProfileValueOf, so Keyed can take either: this one for the raw needs,
// the other for the profile.
double AsNeeded(const LimitRow&, double need) { return need; }

// Whole-number limits go through an integer, so 1200.0 prints as "1200" and not "1200.000000". The
// float branch names its namespace because this function hides the other one.
std::string NumberText(const LimitRow& row, double value) {
    return row.IsFloat() ? quindle::NumberText(value) : std::to_string(static_cast<std::int64_t>(value));
}

void PrintTable(std::ostream& out, const FolderNeeds& folder, const std::optional<Opened>& exe) {
    // std::left stays set on the stream, and PrintFixed relies on it; setw lasts for one field
    // only, hence its repetition.
    out << std::left << std::setw(30) << "limit" << std::setw(10) << "need" << std::setw(10) << "stock";
    if (exe) out << std::setw(10) << "current";
    out << "\n";
    for (const LimitRow& row : kLimitTable) {
        const auto need = folder.needs[row.limit];
        if (!need) continue;
        out << std::setw(30) << row.meaning << std::setw(10) << NumberText(row, *need) << std::setw(10)
            << NumberText(row, row.stock);
        if (exe) {
            const auto current = exe->values.values[row.limit];
            // A limit the executable gave no value for shows "-" and counts as "raise"; testing
            // current first also keeps the empty optional from being read.
            const bool ok = current && row.AsFarOut(*current, *need);
            out << std::setw(10) << (current ? NumberText(row, *current) : std::string("-")) << (ok ? "ok" : "raise");
        }
        // Tests the value the profile would carry, not the raw need printed in the column.
        if (!row.Holds(ProfileValueOf(row, *need))) out << "  beyond what can be set";
        out << "\n";
    }
    // Limits without a derived need come last, with a dash, so every row of the table appears
    // once.
    for (const LimitRow& row : kLimitTable) {
        if (!folder.needs[row.limit]) out << std::setw(30) << row.meaning << "-\n";
    }
}

// The limits no setting raises: the need, the game's limit, and whether the data goes past it.
void PrintFixed(std::ostream& out, const FolderNeeds& folder) {
    out << std::setw(30) << "fixed limit" << std::setw(10) << "need" << std::setw(10) << "limit"
        << "\n";
    for (const FixedLimitRow& row : kFixedLimits) {
        const std::int64_t need = folder.Fixed(row.limit);
        // A need equal to the limit still fits: with a limit of 100, 100 is "ok" and 101 is
        // "over".
        out << std::setw(30) << row.meaning << std::setw(10) << need << std::setw(10) << row.most
            << (need > row.most ? "over: no setting raises it" : "ok") << "\n";
    }
}

// The warnings, alike ones (of one kind) together: the first few of each kind, then how many more.
void PrintWarnings(std::ostream& out, const std::vector<FolderWarning>& warnings) {
    constexpr std::size_t kShownOfAKind = 3;
    if (warnings.empty()) return;
    out << "warnings:\n";
    // Kinds keep the order of their first warning, so the groups follow the order in which the
    // folder's reading reported them.
    std::vector<WarningKind> kinds;
    for (const FolderWarning& warning : warnings) {
        if (std::find(kinds.begin(), kinds.end(), warning.kind) == kinds.end()) kinds.push_back(warning.kind);
    }
    for (const WarningKind kind : kinds) {
        std::size_t ofKind = 0;
        for (const FolderWarning& warning : warnings) {
            if (warning.kind != kind) continue;
            // Counting goes on past the shown ones: five of a kind print three lines and "and 2
            // more like it", while exactly three print no such line.
            if (++ofKind <= kShownOfAKind) out << "  " << warning.Shown() << "\n";
        }
        if (ofKind > kShownOfAKind) out << "  and " << ofKind - kShownOfAKind << " more like it\n";
    }
}

Json FixedJson(const FolderNeeds& folder) {
    Json json = Json::object();
    for (const FixedLimitRow& row : kFixedLimits)
        json[row.key] = {{"need", folder.Fixed(row.limit)}, {"limit", row.most}};
    return json;
}

Json WarningsJson(const std::vector<FolderWarning>& warnings) {
    Json json = Json::array();
    // Every warning is listed here, without the text form's cut at three of a kind.
    for (const FolderWarning& warning : warnings)
        json.push_back({{"file", warning.file}, {"line", warning.line}, {"text", warning.text}});
    return json;
}

}  // namespace

// fileOps is kept by reference and must outlive the command. The two optional strings stay empty
// unless their option is given, which is how Run tells a default from a choice.
NeedsCommand::NeedsCommand(CLI::App& app, FileOps& fileOps) : fileOps_(fileOps) {
    command_ =
        app.add_subcommand("needs", "What a game folder's data needs of each limit; writes nothing but --profile-out");
    command_->add_option("FOLDER", folder_, "the game folder (it holds data/ and models/)")->required();
    command_->add_option("--exe", exe_, "the executable to compare with (default: FOLDER/gta-vc.exe when there)");
    command_->add_flag("--json", json_, "one JSON object on stdout");
    command_->add_option("--profile-out", profileOut_, "also write the needs as a limits profile to this file");
}

int NeedsCommand::Run(std::ostream& out, std::ostream& err) const {
    FolderNeeds folder;
    try {
        folder = ReadGameFolder(PathFromUtf8(folder_));
    } catch (const GameFolderError& error) {
        err << "quindle-cli: " << error.what() << "\n";
        return kFileError;
    }
    std::optional<Opened> exe;
    std::optional<std::string> exePath = exe_;
    // Without --exe a folder lacking the executable is no error: the comparison is just left out.
    // Once a path is known, from either source, failing to read it ends the run.
    if (!exePath) {
        if (const auto found = FindInFolder(PathFromUtf8(folder_), "gta-vc.exe")) exePath = PathToUtf8(*found);
    }
    if (exePath) {
        Opened opened{*exePath, {}, {}};
        std::string why;
        if (!opened.image.LoadImage(PathFromUtf8(*exePath), FileAccess::ReadOnly, &why)) {
            err << "quindle-cli: cannot read " << *exePath << ": " << why << "\n";
            return kFileError;
        }
        try {
            opened.values = ReadCurrentValues(opened.image);
        } catch (const Refusal& refusal) {
            err << "quindle-cli: " << *exePath << ": " << refusal.what() << "\n";
            return kNotSupported;
        } catch (const InvalidOffsetAbort& abort) {
            err << "quindle-cli: " << *exePath << ": " << abort.what() << "\n";
            return kNotSupported;
        }
        // Set only after the values were read, so a filled exe always has an image and values that
        // belong together.
        exe = std::move(opened);
    }

    // Built even without --profile-out, since the JSON output carries it as well.
    const Json profile = Keyed(folder, &ProfileValueOf);
    if (profileOut_) {
        const std::string text = profile.dump(2) + "\n";
        // Written before any output, so the closing "profile written" line appears only after a
        // successful write.
        const FileResult written =
            WriteWholeFile(PathFromUtf8(*profileOut_), std::vector<std::uint8_t>(text.begin(), text.end()), fileOps_);
        if (!written) {
            err << "quindle-cli: " << written.error << "\n";
            return kFileError;
        }
    }
    if (json_) {
        // "executable" stays present as null when there is none, so readers find the same keys in
        // each case.
        Json json{
            {"folder", folder_},
            {"needs", Keyed(folder, &AsNeeded)},
            {"profile", profile},
            {"fixed", FixedJson(folder)},
            {"counts",
             {{"ide_files", folder.counts.ideFiles},
              {"ipl_files", folder.counts.iplFiles},
              {"archives", folder.counts.archives},
              {"inst", folder.counts.inst}}},
            {"executable", exe ? ShowJson(exe->path, exe->image, exe->values) : Json(nullptr)},
            {"warnings", WarningsJson(folder.warnings)},
        };
        out << json.dump(2) << "\n";
    } else {
        out << "folder:      " << folder_ << "\n"
            << "executable:  " << (exe ? exe->path : std::string("none")) << "\n";
        PrintTable(out, folder, exe);
        PrintFixed(out, folder);
        PrintWarnings(out, folder.warnings);
        if (profileOut_) out << "profile written to " << *profileOut_ << "\n";
    }
    return kDone;
}

}  // namespace quindle::cli
