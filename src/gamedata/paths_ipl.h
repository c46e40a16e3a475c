// Fitting paths.ipl to the boundaries: the game multiplies the node coordinates of paths.ipl by
// PathMultiplier, so after the world grows the nodes are rescaled to a new multiplier that keeps
// each of them in its place, and the file's first line records the multiplier in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

// The north-south extent of the squared world: 80 / SectorScale, in single precision.
float WorldExtent(float sectorScale);
// The multiplier that fits the paths to a world of that extent: extent / 64000.
double MultiplierForExtent(float extent);

// Lines end at CR LF, a lone CR or a lone LF; a last line without an end is a line too, and a
// NUL ends the text (so an empty file, or one that starts with a NUL, has no line at all).
std::vector<std::string> SplitPathLines(std::span<const std::uint8_t> bytes);
// Every line followed by CR LF, the last one included.
std::vector<std::uint8_t> JoinPathLines(const std::vector<std::string>& lines);
bool HasPathLines(std::span<const std::uint8_t> bytes);

// The texts the fitting shows, exactly as the user sees them.
inline constexpr std::string_view kInvalidMultiplierMessage =
    "Invalid path multiplier on first line.\nUsing current gta-vc.exe value.";
inline constexpr std::string_view kMissingMultiplierMessage =
    "Missing path multiplier on first line!\n\n To make sure your paths are the same elsewhere,\n comment the first "
    "line of paths.ipl with the multiplier you are using.";
inline constexpr std::string_view kSyntaxErrorCaption = "Syntax errors found";
inline constexpr std::string_view kNoPathLinesMessage =
    "paths.ipl holds no lines: the file is empty or begins with a NUL byte.\n\nNothing was changed.";
std::string SyntaxErrorMessage(std::string_view line);

enum class PathsOutcome {
    Fitted,       // the new lines are ready; the multiplier goes into the image
    SyntaxError,  // a coordinate is not a number: no file may be written, the multiplier still goes in
    NoLines,      // nothing to fit: nothing changes
    Refused,      // the executable's values cannot give a usable ratio: nothing changes
};

enum class MultiplierComment { Read, Missing, Unreadable };

struct PathsMessage {
    enum class Kind { Information, Error };
    Kind kind = Kind::Information;
    std::string caption;  // empty: the kind's own
    std::string text;
};

struct PathsFit {
    PathsOutcome outcome = PathsOutcome::Fitted;
    MultiplierComment comment = MultiplierComment::Missing;
    double oldMultiplier = 0;
    double newMultiplier = 0;
    // In the order they are shown; an error, if any, comes last.
    std::vector<PathsMessage> messages;
    // Fitted: the file as it is written.
    std::vector<std::uint8_t> bytes;
    // SyntaxError: the line as it was read.
    std::string badLine;
    std::size_t rescaledLines = 0;
    std::size_t removedLines = 0;

    bool WritesMultiplier() const { return outcome == PathsOutcome::Fitted || outcome == PathsOutcome::SyntaxError; }
    float MultiplierToWrite() const { return static_cast<float>(newMultiplier); }
    // The lines written (no written line is empty or holds a line end).
    std::vector<std::string> Lines() const { return SplitPathLines(bytes); }
};

// The game reads paths.ipl with '.' as its decimal separator, whatever the user's locale. With a
// comma, a rescaled coordinate would be quoted by the comma-text join and then split by the ", "
// separators ("18, 00000"): a file the game cannot read. Both front ends therefore use this one.
inline constexpr char kPathsDecimalSeparator = '.';

// The whole rescaling of a paths.ipl, without touching anything: `file` as read from disk, the
// multiplier the executable holds now (used when the first line has no readable comment), the
// world extent and the decimal separator of the numbers in the file.
PathsFit FitPathLines(std::span<const std::uint8_t> file, float imageMultiplier, float extent, char decimalSeparator);

// True when writing `backup` would replace `paths` itself (the same file by another name).
bool BackupWouldReplace(const std::filesystem::path& paths, const std::filesystem::path& backup);

}  // namespace quindle
