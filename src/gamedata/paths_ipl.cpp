#include "gamedata/paths_ipl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <system_error>

#include "io/file_io.h"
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
constexpr std::string_view kCrLf = "\r\n";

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

// The coordinate times `ratio`, or 0 for a coordinate that is exactly 0 (it keeps its text).
// Throws EConvertError for a text that is not a number, or a result that has no written form
// (overflow, underflow to 0).
double ScaledCoordinate(std::string_view field, double ratio, char decimalSeparator) {
    const double value = ReadPlainFloat(field, decimalSeparator);
    if (value == 0) return 0;
    const double scaled = value * ratio;
    if (!std::isfinite(scaled) || scaled == 0) throw EConvertError();
    return scaled;
}

// What a byte is to the comma-text rules within a line: CR, LF and NUL end it, the other codes
// up to 32 are blanks.
enum ByteClass : std::uint8_t { kText, kBlank, kComma, kQuoteByte, kLineEnd };
constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (int c = 1; c <= 32; ++c) classes[static_cast<std::size_t>(c)] = kBlank;
    for (const char c : {'\0', '\r', '\n'}) classes[static_cast<std::size_t>(c)] = kLineEnd;
    classes[static_cast<unsigned char>(',')] = kComma;
    classes[static_cast<unsigned char>(kQuote)] = kQuoteByte;
    return classes;
}();

// One line of the text and, when it holds no double quote, its comma-text fields as views into
// it: how many there are and the first kNodeFields of them.
struct ScannedLine {
    std::string_view text;
    bool quoted = false;
    std::size_t fieldCount = 0;
    std::array<std::string_view, kNodeFields + 1> fields;  // the last one takes every field after those
};

// The lines of the text in turn, each split as it is read: a line ends at CR LF, a lone CR or a
// lone LF, and a NUL ends the text. The fields follow SplitCommaText's rule for a line without
// quotes: blanks are skipped, a field runs up to a blank or a comma, and a comma that is the
// line's last character adds an empty field.
class LineScanner {
public:
    explicit LineScanner(std::span<const std::uint8_t> bytes)
        : at_(reinterpret_cast<const char*>(bytes.data())), end_(at_ + bytes.size()), lastEnd_(end_) {
        // A line that starts before the text's last line end stops at a line end before the
        // text does: it is read without checking for the end of the bytes.
        while (lastEnd_ != at_ && kByteClasses[static_cast<unsigned char>(lastEnd_[-1])] != kLineEnd) --lastEnd_;
    }

    bool Next(ScannedLine& line) {
        if (at_ == end_ || *at_ == '\0') return false;
        const char* const p = at_ < lastEnd_ ? Scan<false>(line) : Scan<true>(line);
        at_ = p;
        if (at_ != end_ && *at_ == '\r') ++at_;
        if (at_ != end_ && *at_ == '\n') ++at_;
        return true;
    }

private:
    template <bool kCheckEnd>
    const char* Scan(ScannedLine& line) const {
        const char* const start = at_;
        const char* p = at_;
        line.quoted = false;
        line.fieldCount = 0;
        const auto classOf = [&] {
            return kCheckEnd && p == end_ ? kLineEnd : kByteClasses[static_cast<unsigned char>(*p)];
        };
        const auto skipBlanks = [&] {
            while (classOf() == kBlank) ++p;
        };
        const auto add = [&](const char* from) {
            line.fields[std::min(line.fieldCount, kNodeFields)] = {from, static_cast<std::size_t>(p - from)};
            ++line.fieldCount;
        };
        skipBlanks();
        for (ByteClass c = classOf(); c != kLineEnd; c = classOf()) {
            const char* const field = p;
            while ((c = classOf()) == kText) ++p;
            if (c == kQuoteByte) {
                line.quoted = true;
                while (classOf() != kLineEnd) ++p;
                break;
            }
            add(field);
            skipBlanks();
            if (classOf() == kComma) {
                ++p;
                if (classOf() == kLineEnd) {
                    add(p);
                    break;
                }
                skipBlanks();
            }
        }
        line.text = {start, static_cast<std::size_t>(p - start)};
        return p;
    }

    const char* at_;
    const char* end_;
    const char* lastEnd_;  // just after the text's last CR, LF or NUL (the start when there is none)
};

// The fitted file, written line by line into one buffer reserved for twice the file read (node
// lines grow as their coordinates gain decimals and their separators a space); only a file of
// far shorter lines than the game's can outgrow it.
class FittedText {
public:
    FittedText(double ratio, char decimalSeparator, std::span<const std::uint8_t> file)
        : fileEnd_(reinterpret_cast<const char*>(file.data()) + file.size()),
          ratio_(ratio),
          separator_(decimalSeparator),
          // A rescaled coordinate, and so its text, needs no quotes unless the separator does.
          plainSeparator_(kByteClasses[static_cast<unsigned char>(decimalSeparator)] == kText) {
        // Laid out as a file's buffer (few page faults in a fresh process), and handed over as it
        // is at the end: the fitted file is never copied.
        SizeForFile(bytes_, 2 * file.size() + 256);
    }

    void AppendLine(std::string_view line) {
        char* out = Room(line.size() + kCrLf.size());
        out = Copy(line, out);
        used_ = static_cast<std::size_t>(Copy(kCrLf, out) - Start());
    }

    // A line as the fitting writes it: false when it goes (no field), EConvertError from a
    // coordinate that is no number.
    bool AppendFitted(const ScannedLine& line, std::size_t& rescaled) {
        if (line.quoted || !plainSeparator_) return AppendQuoted(line.text, rescaled);
        if (line.fieldCount == 0) return false;
        if (line.fieldCount != kNodeFields) {
            AppendLine(line.text);
            return true;
        }
        // A tab, the fields joined with ", ", the line end; each coordinate written in its place
        // (written elsewhere and copied, its bytes would be read back before they are stored,
        // which stalls the processor). A coordinate that is no number leaves the line unfinished:
        // the fitting stops there and takes nothing of the buffer.
        char* out =
            Room(line.text.size() + kCoordinateFields.size() * sizeof(FixedText) + 2 * kNodeFields + 8 + kChunk);
        *out++ = '\t';
        for (std::size_t f = 0; f < kNodeFields; ++f) {
            if (f > 0) {
                *out++ = ',';
                *out++ = ' ';
            }
            const bool coordinate = f >= kCoordinateFields.front() && f <= kCoordinateFields.back();
            out = coordinate ? WriteCoordinate(line.fields[f], out) : CopyField(line.fields[f], fileEnd_, out);
        }
        used_ = static_cast<std::size_t>(Copy(kCrLf, out) - Start());
        ++rescaled;
        return true;
    }

    std::vector<std::uint8_t> Take() {
        bytes_.resize(used_);
        return std::move(bytes_);
    }

private:
    static char* Copy(std::string_view text, char* out) {
        for (const char c : text) *out++ = c;
        return out;
    }

    // A field is short: it is moved as one chunk of fixed size when that much can be read before
    // `readableEnd` (the end of the file's bytes, or of a coordinate's own buffer); the room
    // asked for each line leaves space for the chunk's excess.
    static char* CopyField(std::string_view field, const char* readableEnd, char* out) {
        if (field.size() <= kChunk && static_cast<std::size_t>(readableEnd - field.data()) >= kChunk) {
            std::memcpy(out, field.data(), kChunk);
            return out + field.size();
        }
        return Copy(field, out);
    }

    // The coordinate rescaled with 7 significant digits, or its own text for a 0, written at `out`.
    char* WriteCoordinate(std::string_view field, char* out) const {
        const double scaled = ScaledCoordinate(field, ratio_, separator_);
        if (scaled == 0) return CopyField(field, fileEnd_, out);
        return out + WriteSignificantAt(out, scaled, kSignificantDigits, separator_);
    }

    char* Start() { return reinterpret_cast<char*>(bytes_.data()); }

    // Where `bytes` more can be written.
    char* Room(std::size_t bytes) {
        if (bytes_.size() - used_ < bytes) bytes_.resize(std::max(2 * bytes_.size(), used_ + bytes));
        return Start() + used_;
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
            const double scaled = ScaledCoordinate(fields_[f], ratio_, separator_);
            FixedText text;
            if (scaled != 0) fields_[f] = std::string(WriteSignificant(text, scaled, kSignificantDigits, separator_));
        }
        std::string node = "\t";
        for (const char c : JoinCommaText(fields_)) {
            node.push_back(c);
            if (c == ',') node.push_back(' ');
        }
        AppendLine(node);
        ++rescaled;
        return true;
    }

    static constexpr std::size_t kChunk = 16;

    const char* fileEnd_;
    double ratio_;
    char separator_;
    bool plainSeparator_;
    std::vector<std::uint8_t> bytes_;  // sized for the whole fitted file; the first used_ bytes written
    std::size_t used_ = 0;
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

float WorldExtent(float sectorScale) { return kSectorCells / sectorScale; }
double MultiplierForExtent(float extent) { return static_cast<double>(extent) / kExtentPerMultiplier; }

std::vector<std::string> SplitPathLines(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> lines;
    LineScanner scanner(bytes);
    for (ScannedLine line; scanner.Next(line);) lines.emplace_back(line.text);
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
    LineScanner scanner(file);
    ScannedLine line;
    if (!scanner.Next(line)) {
        fit.outcome = PathsOutcome::NoLines;
        fit.messages.push_back(Error(std::string(kNoPathLinesMessage)));
        return fit;
    }
    fit.newMultiplier = MultiplierForExtent(extent);
    if (!(fit.newMultiplier > 0) || !std::isfinite(fit.newMultiplier)) {
        return Refuse(std::move(fit),
                      "The world extent cannot be worked out from this executable (SectorScale "
                      "gives " +
                          Number(extent, decimalSeparator) + ").");
    }
    const bool firstIsComment = TakeComment(fit, line.text, imageMultiplier, decimalSeparator);
    if (!Usable(fit.oldMultiplier)) {
        return Refuse(std::move(fit),
                      "paths.ipl has no readable multiplier comment, and the path multiplier in "
                      "this executable (" +
                          Number(imageMultiplier, decimalSeparator) + ") cannot be used.");
    }
    FittedText text(fit.oldMultiplier / fit.newMultiplier, decimalSeparator, file);
    text.AppendLine(kCommentMark + FloatToStrF(1.0 / fit.newMultiplier, FloatFormat::Fixed, kSignificantDigits,
                                               kCommentDecimals, decimalSeparator));
    for (bool more = !firstIsComment || scanner.Next(line); more; more = scanner.Next(line)) {
        try {
            if (!text.AppendFitted(line, fit.rescaledLines)) ++fit.removedLines;
        } catch (const EConvertError&) {
            fit.outcome = PathsOutcome::SyntaxError;
            fit.badLine = std::string(line.text);
            fit.messages.push_back(Error(SyntaxErrorMessage(line.text), kSyntaxErrorCaption));
            return fit;
        }
    }
    fit.bytes = text.Take();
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
