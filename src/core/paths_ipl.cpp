#include "core/paths_ipl.h"

#include <array>
#include <cmath>
#include <system_error>

#include "core/sector_redirects.h"
#include "text/comma_text.h"
#include "text/text.h"

namespace quindle {

namespace {

// Extent 4000 (the stock world) gives 0.0625, the multiplier of the game's own paths.ipl.
constexpr double kExtentPerMultiplier = 64000.0;
constexpr float kSectorCells = 80.0f;
constexpr char kCommentMark = '#';
constexpr int kSignificantDigits = 7;
constexpr int kCommentDecimals = 5;
// A node line: the fields of one node, its coordinates at 3, 4 and 5.
constexpr std::size_t kNodeFields = 12;
constexpr std::array<std::size_t, 3> kCoordinateFields{3, 4, 5};

std::int32_t SizeVariantAddress(const ExecutableImage& image, std::int32_t address) {
    return address + (image.IsSizeVariant() ? kSizeVariantShift : 0);
}

bool Usable(double multiplier) { return std::isfinite(multiplier) && multiplier != 0; }

std::string Number(double value, char decimalSeparator) {
    return FloatToStrF(value, FloatFormat::General, kSignificantDigits, 0, decimalSeparator);
}

// 1 / the number after the mark, or nothing when that is not a number or gives no usable
// multiplier (0 would divide by zero).
bool ReadComment(std::string_view line, char decimalSeparator, double& multiplier) {
    try {
        const double c = StrToFloat(line.substr(1), decimalSeparator);
        const double candidate = 1.0 / c;
        if (c == 0 || !Usable(candidate)) return false;
        multiplier = candidate;
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

// The coordinate rescaled by `ratio` with 7 significant digits; a coordinate that is exactly 0
// keeps its text. Throws EConvertError for a text that is not a number, or a result that has no
// written form (overflow, underflow to 0).
void RescaleCoordinate(std::string& field, double ratio, char decimalSeparator) {
    const double value = StrToFloat(field, decimalSeparator);
    if (value == 0) return;
    const double scaled = value * ratio;
    if (!std::isfinite(scaled) || scaled == 0) throw EConvertError();
    const int k = static_cast<int>(std::ceil(std::log10(std::fabs(scaled))));
    field = FloatToStrF(scaled, FloatFormat::Fixed, kSignificantDigits, kSignificantDigits - k, decimalSeparator);
}

// The node line written back: a tab, then the fields joined with ", ".
std::string NodeLine(const std::vector<std::string>& fields) {
    const std::string joined = JoinCommaText(fields);
    std::string line = "\t";
    line.reserve(joined.size() + fields.size() + 1);
    for (const char c : joined) {
        line.push_back(c);
        if (c == ',') line.push_back(' ');
    }
    return line;
}

PathsMessage Information(std::string_view text) { return {PathsMessage::Kind::Information, {}, std::string(text)}; }
PathsMessage Error(std::string text, std::string_view caption = {}) {
    return {PathsMessage::Kind::Error, std::string(caption), std::move(text)};
}

PathsFit Refuse(PathsFit fit, std::string text) {
    fit.outcome = PathsOutcome::Refused;
    fit.messages.push_back(Error(std::move(text) + "\n\nNothing was changed."));
    return fit;
}

// Sets up line 0 and the multipliers; false when the work cannot go on.
bool TakeComment(PathsFit& fit, std::vector<std::string>& lines, float imageMultiplier, char decimalSeparator) {
    const std::string& first = lines.front();
    if (!first.empty() && first.front() == kCommentMark) {
        if (ReadComment(first, decimalSeparator, fit.oldMultiplier)) {
            fit.comment = MultiplierComment::Read;
            return true;
        }
        fit.comment = MultiplierComment::Unreadable;
        fit.messages.push_back(Information(kInvalidMultiplierMessage));
    } else {
        fit.comment = MultiplierComment::Missing;
        fit.messages.push_back(Information(kMissingMultiplierMessage));
    }
    // The old first line stays, below the new comment.
    lines.insert(lines.begin(), std::string());
    fit.oldMultiplier = imageMultiplier;
    return Usable(fit.oldMultiplier);
}

}  // namespace

std::int32_t PathMultiplierAddress(const ExecutableImage& image) { return SizeVariantAddress(image, kPathMultiplier); }
std::int32_t SectorScaleAddress(const ExecutableImage& image) { return SizeVariantAddress(image, kSectorScale); }

float ReadPathMultiplier(const ExecutableImage& image) { return image.ReadFloat(PathMultiplierAddress(image)); }
void WritePathMultiplier(ExecutableImage& image, float multiplier) {
    image.WriteFloat(PathMultiplierAddress(image), multiplier);
}
float ReadSectorScale(const ExecutableImage& image) { return image.ReadFloat(SectorScaleAddress(image)); }

float WorldExtent(float sectorScale) { return kSectorCells / sectorScale; }
double MultiplierForExtent(float extent) { return static_cast<double>(extent) / kExtentPerMultiplier; }

std::vector<std::string> SplitPathLines(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> lines;
    const char* p = reinterpret_cast<const char*>(bytes.data());
    const char* const end = p + bytes.size();
    while (p != end && *p != '\0') {
        const char* const start = p;
        while (p != end && *p != '\0' && *p != '\r' && *p != '\n') ++p;
        lines.emplace_back(start, p);
        if (p != end && *p == '\r') ++p;
        if (p != end && *p == '\n') ++p;
    }
    return lines;
}

std::vector<std::uint8_t> JoinPathLines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    return bytes;
}

bool HasPathLines(std::span<const std::uint8_t> bytes) { return !bytes.empty() && bytes.front() != 0; }

std::string SyntaxErrorMessage(std::string_view line) {
    return "The following paths.ipl line contains syntax errors!\n\n" + std::string(line) +
           "\n\nIf the line displayed above is correct,this is a bug.";
}

PathsFit FitPathLines(std::span<const std::uint8_t> file, float imageMultiplier, float extent, char decimalSeparator) {
    PathsFit fit;
    std::vector<std::string> lines = SplitPathLines(file);
    if (lines.empty()) {
        fit.outcome = PathsOutcome::NoLines;
        fit.messages.push_back(Error(std::string(kNoPathLinesMessage)));
        return fit;
    }
    fit.newMultiplier = MultiplierForExtent(extent);
    if (!(fit.newMultiplier > 0) || !std::isfinite(fit.newMultiplier)) {
        return Refuse(std::move(fit), "The world extent cannot be worked out from this executable (SectorScale "
                                      "gives " + Number(extent, decimalSeparator) + ").");
    }
    if (!TakeComment(fit, lines, imageMultiplier, decimalSeparator)) {
        return Refuse(std::move(fit), "paths.ipl has no readable multiplier comment, and the path multiplier in "
                                      "this executable (" + Number(imageMultiplier, decimalSeparator) +
                                      ") cannot be used.");
    }
    const double ratio = fit.oldMultiplier / fit.newMultiplier;
    lines.front() = kCommentMark + FloatToStrF(1.0 / fit.newMultiplier, FloatFormat::Fixed, kSignificantDigits,
                                               kCommentDecimals, decimalSeparator);

    std::vector<std::string> written;
    written.reserve(lines.size());
    std::vector<std::string> fields;
    for (std::string& line : lines) {
        SplitCommaText(line, fields);
        if (fields.empty()) {
            ++fit.removedLines;
            continue;
        }
        if (fields.size() == kNodeFields) {
            try {
                for (const std::size_t f : kCoordinateFields) RescaleCoordinate(fields[f], ratio, decimalSeparator);
            } catch (const EConvertError&) {
                fit.outcome = PathsOutcome::SyntaxError;
                fit.badLine = line;
                fit.messages.push_back(Error(SyntaxErrorMessage(line), kSyntaxErrorCaption));
                return fit;
            }
            line = NodeLine(fields);
            ++fit.rescaledLines;
        }
        written.push_back(std::move(line));
    }
    fit.bytes = JoinPathLines(written);
    fit.lines = std::move(written);
    return fit;
}

PathsFit FitPathsToImage(ExecutableImage& image, std::span<const std::uint8_t> file, char decimalSeparator) {
    const float extent = WorldExtent(ReadSectorScale(image));
    PathsFit fit = FitPathLines(file, ReadPathMultiplier(image), extent, decimalSeparator);
    if (fit.WritesMultiplier()) WritePathMultiplier(image, fit.MultiplierToWrite());
    return fit;
}

bool BackupWouldReplace(const std::filesystem::path& paths, const std::filesystem::path& backup) {
    std::error_code error;
    if (std::filesystem::equivalent(paths, backup, error)) return true;
    // A backup that does not exist yet can still name the same place.
    const auto a = std::filesystem::weakly_canonical(paths, error);
    if (error) return false;
    const auto b = std::filesystem::weakly_canonical(backup, error);
    return !error && a == b;
}

}  // namespace quindle
