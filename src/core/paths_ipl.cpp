#include "core/paths_ipl.h"

#include <array>
#include <cmath>
#include <system_error>

#include "core/sector_redirects.h"
#include "text/comma_text.h"
#include "text/plain_numbers.h"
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
constexpr char kQuote = '"';
constexpr std::string_view kLineEnd = "\r\n";

std::int32_t SizeVariantAddress(const ExecutableImage& image, std::int32_t address) {
    return address + (image.IsSizeVariant() ? kSizeVariantShift : 0);
}

bool Usable(double multiplier) { return std::isfinite(multiplier) && multiplier != 0; }

std::string Number(double value, char decimalSeparator) {
    return FloatToStrF(value, FloatFormat::General, kSignificantDigits, 0, decimalSeparator);
}

// The lines of the text in turn: each ends at CR LF, a lone CR or a lone LF, and a NUL ends the text.
class LineReader {
public:
    explicit LineReader(std::span<const std::uint8_t> bytes)
        : at_(reinterpret_cast<const char*>(bytes.data())), end_(at_ + bytes.size()) {}

    bool Next(std::string_view& line) {
        if (at_ == end_ || *at_ == '\0') return false;
        const char* const start = at_;
        while (at_ != end_ && *at_ != '\0' && *at_ != '\r' && *at_ != '\n') ++at_;
        line = std::string_view(start, static_cast<std::size_t>(at_ - start));
        if (at_ != end_ && *at_ == '\r') ++at_;
        if (at_ != end_ && *at_ == '\n') ++at_;
        return true;
    }

private:
    const char* at_;
    const char* end_;
};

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
std::string_view RescaleCoordinate(std::string_view field, double ratio, char decimalSeparator, FixedText& buffer) {
    const double value = ReadPlainFloat(field, decimalSeparator);
    if (value == 0) return field;
    const double scaled = value * ratio;
    if (!std::isfinite(scaled) || scaled == 0) throw EConvertError();
    const int k = static_cast<int>(std::ceil(std::log10(std::fabs(scaled))));
    return WriteFixed(buffer, scaled, kSignificantDigits, kSignificantDigits - k, decimalSeparator);
}

// Blanks are the characters 1 to 32 (the lines hold no NUL); a field runs up to a blank or a comma.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool EndsField(char c) { return IsBlank(c) || c == ','; }

// The comma-text fields of a line that holds no double quote, as views into it: the count of
// every field, the first kNodeFields of them kept (SplitCommaText's rule without quoted fields).
std::size_t SplitPlainFields(std::string_view text, std::array<std::string_view, kNodeFields>& fields) {
    std::size_t count = 0;
    const auto add = [&](std::string_view field) {
        if (count < kNodeFields) fields[count] = field;
        ++count;
    };
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && IsBlank(text[i])) ++i;
    };
    skipBlanks();
    while (i < n) {
        const std::size_t start = i;
        while (i < n && !EndsField(text[i])) ++i;
        add(text.substr(start, i - start));
        skipBlanks();
        if (i < n && text[i] == ',') {
            if (i + 1 == n) add({});
            ++i;
            skipBlanks();
        }
    }
    return count;
}

// The fitted file, written line by line into one buffer.
class FittedText {
public:
    FittedText(double ratio, char decimalSeparator, std::size_t sizeRead)
        : ratio_(ratio),
          separator_(decimalSeparator),
          // A rescaled coordinate, and so its text, needs no quotes unless the separator does.
          plainSeparator_(!IsBlank(decimalSeparator) && decimalSeparator != ',' && decimalSeparator != kQuote) {
        // Node lines grow as their coordinates gain decimals and their separators a space.
        bytes_.reserve(2 * sizeRead + 64);
    }

    void AppendLine(std::string_view line) {
        Append(line);
        Append(kLineEnd);
    }

    // A line as the fitting writes it: false when it goes (no field), EConvertError from a
    // coordinate that is no number.
    bool AppendFitted(std::string_view line, std::size_t& rescaled) {
        if (!plainSeparator_ || line.find(kQuote) != std::string_view::npos) return AppendQuoted(line, rescaled);
        std::array<std::string_view, kNodeFields> fields;
        const std::size_t count = SplitPlainFields(line, fields);
        if (count == 0) return false;
        if (count != kNodeFields) {
            AppendLine(line);
            return true;
        }
        std::array<FixedText, kCoordinateFields.size()> texts;
        for (std::size_t c = 0; c < kCoordinateFields.size(); ++c) {
            std::string_view& field = fields[kCoordinateFields[c]];
            field = RescaleCoordinate(field, ratio_, separator_, texts[c]);
        }
        bytes_.push_back('\t');
        for (std::size_t f = 0; f < kNodeFields; ++f) {
            if (f > 0) Append(", ");
            Append(fields[f]);
        }
        Append(kLineEnd);
        ++rescaled;
        return true;
    }

    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    void Append(std::string_view text) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
        bytes_.insert(bytes_.end(), data, data + text.size());
    }

    // Lines with quoted fields, and every node line when the separator must be quoted: the
    // fields split and joined by the comma-text rules, the node line's ", " reaching inside quotes.
    bool AppendQuoted(std::string_view line, std::size_t& rescaled) {
        SplitCommaText(line, fields_);
        if (fields_.empty()) return false;
        if (fields_.size() != kNodeFields) {
            AppendLine(line);
            return true;
        }
        for (const std::size_t f : kCoordinateFields) {
            FixedText text;
            fields_[f] = std::string(RescaleCoordinate(fields_[f], ratio_, separator_, text));
        }
        bytes_.push_back('\t');
        for (const char c : JoinCommaText(fields_)) {
            bytes_.push_back(static_cast<std::uint8_t>(c));
            if (c == ',') bytes_.push_back(' ');
        }
        Append(kLineEnd);
        ++rescaled;
        return true;
    }

    double ratio_;
    char separator_;
    bool plainSeparator_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::string> fields_;
};

PathsMessage Information(std::string_view text) { return {PathsMessage::Kind::Information, {}, std::string(text)}; }
PathsMessage Error(std::string text, std::string_view caption = {}) {
    return {PathsMessage::Kind::Error, std::string(caption), std::move(text)};
}

PathsFit Refuse(PathsFit fit, std::string text) {
    fit.outcome = PathsOutcome::Refused;
    fit.messages.push_back(Error(std::move(text) + "\n\nNothing was changed."));
    return fit;
}

// Reads the multiplier comment of the first line, or takes the image's multiplier with a
// message; true when the first line is that comment (the new comment replaces it, otherwise
// the old first line stays below the new one).
bool TakeComment(PathsFit& fit, std::string_view first, float imageMultiplier, char decimalSeparator) {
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
    fit.oldMultiplier = imageMultiplier;
    return false;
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
    LineReader reader(bytes);
    for (std::string_view line; reader.Next(line);) lines.emplace_back(line);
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
    LineReader reader(file);
    std::string_view first;
    if (!reader.Next(first)) {
        fit.outcome = PathsOutcome::NoLines;
        fit.messages.push_back(Error(std::string(kNoPathLinesMessage)));
        return fit;
    }
    fit.newMultiplier = MultiplierForExtent(extent);
    if (!(fit.newMultiplier > 0) || !std::isfinite(fit.newMultiplier)) {
        return Refuse(std::move(fit), "The world extent cannot be worked out from this executable (SectorScale "
                                      "gives " + Number(extent, decimalSeparator) + ").");
    }
    const bool firstIsComment = TakeComment(fit, first, imageMultiplier, decimalSeparator);
    if (!Usable(fit.oldMultiplier)) {
        return Refuse(std::move(fit), "paths.ipl has no readable multiplier comment, and the path multiplier in "
                                      "this executable (" + Number(imageMultiplier, decimalSeparator) +
                                      ") cannot be used.");
    }
    FittedText text(fit.oldMultiplier / fit.newMultiplier, decimalSeparator, file.size());
    text.AppendLine(kCommentMark + FloatToStrF(1.0 / fit.newMultiplier, FloatFormat::Fixed, kSignificantDigits,
                                               kCommentDecimals, decimalSeparator));
    std::string_view line = first;
    for (bool more = !firstIsComment || reader.Next(line); more; more = reader.Next(line)) {
        try {
            if (!text.AppendFitted(line, fit.rescaledLines)) ++fit.removedLines;
        } catch (const EConvertError&) {
            fit.outcome = PathsOutcome::SyntaxError;
            fit.badLine = std::string(line);
            fit.messages.push_back(Error(SyntaxErrorMessage(line), kSyntaxErrorCaption));
            return fit;
        }
    }
    fit.bytes = text.Take();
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
