// The fitting as it was first written: each line split into strings, each coordinate parsed
// and formatted by the general routines. Kept as the reference the fast fitting must equal.
#include "support/reference_paths_fit.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "text/comma_text.h"
#include "text/text.h"

namespace quindle::test {

namespace {

constexpr char kCommentMark = '#';
constexpr int kSignificantDigits = 7;
constexpr int kCommentDecimals = 5;
// A node line: the fields of one node, its coordinates at 3, 4 and 5.
constexpr std::size_t kNodeFields = 12;
constexpr std::array<std::size_t, 3> kCoordinateFields{3, 4, 5};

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

PathsFit ReferenceFitPathLines(std::span<const std::uint8_t> file, float imageMultiplier, float extent,
                               char decimalSeparator) {
    PathsFit fit;
    std::vector<std::string> lines = SplitPathLines(file);
    if (lines.empty()) {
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
    if (!TakeComment(fit, lines, imageMultiplier, decimalSeparator)) {
        return Refuse(std::move(fit),
                      "paths.ipl has no readable multiplier comment, and the path multiplier in "
                      "this executable (" +
                          Number(imageMultiplier, decimalSeparator) + ") cannot be used.");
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
    return fit;
}

}  // namespace quindle::test
